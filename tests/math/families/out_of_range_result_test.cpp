// Results carried wider than float and beyond its range when rounded: the
// reference routines (behind the public functions here) and the x86 family
// give the IEEE outcome, an infinity of the result's sign, and keep FLT_MAX
// for values that round down to it. NaN stays NaN.
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "families.h"
#include "mx/mx.h"
#include "test_support.h"

#if MX_HAVE_X86_FAMILIES
#include "simd/x86/x86_routines.h"
#endif

namespace {

using mxtest::Identity;

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kBig = 1e30f;  // its square is far beyond float's range

MXMATRIX Diagonal(float a, float b, float c, float d) {
    MXMATRIX m{};
    m._11 = a;
    m._22 = b;
    m._33 = c;
    m._44 = d;
    return m;
}

// Row 1 = (FLT_MAX, extra, 0, 0) times the identity with _21 = 1: the product's
// _11 is FLT_MAX + extra, exact in double.
struct PastMax {
    MXMATRIX a = Identity();
    MXMATRIX b = Identity();
    explicit PastMax(float extra) {
        a._11 = FLT_MAX;
        a._12 = extra;
        b._21 = 1.0f;
    }
};

using MatrixRoutine = MXMATRIX* (*)(MXMATRIX*, const MXMATRIX*, const MXMATRIX*);
using TransformRoutine = MXVECTOR4* (*)(MXVECTOR4*, const MXVECTOR3*, const MXMATRIX*);

float ProductElement11(MatrixRoutine multiply, const MXMATRIX& a, const MXMATRIX& b) {
    MXMATRIX out;
    multiply(&out, &a, &b);
    return out._11;
}

float TransformedX(TransformRoutine transform, const MXVECTOR3& v, const MXMATRIX& m) {
    MXVECTOR4 out;
    transform(&out, &v, &m);
    return out.x;
}

struct Case {
    std::string name;
    std::function<float()> result;
    float expected;  // compared bit for bit, or any NaN
};

void Check(const Case& c) {
    SCOPED_TRACE(c.name);
    const float r = c.result();
    if (std::isnan(c.expected)) {
        EXPECT_TRUE(std::isnan(r)) << r;
    } else {
        EXPECT_EQ(std::bit_cast<std::uint32_t>(r), std::bit_cast<std::uint32_t>(c.expected))
            << std::hexfloat << r << " expected " << c.expected;
    }
}

// The same situations for every routine that forms a matrix product.
std::vector<Case> ProductCases(const char* family, MatrixRoutine multiply,
                               MatrixRoutine transposed) {
    const PastMax roundsDown(0x1p102f);  // below half of FLT_MAX's last place
    const PastMax halfway(0x1p103f);     // the tie: FLT_MAX's last bit is odd
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<Case> cases;
    struct Named {
        const char* name;
        MatrixRoutine routine;
    };
    for (const Named& n : {Named{"product", multiply}, Named{"transposed product", transposed}}) {
        const std::string label = std::string(family) + " " + n.name;
        const MatrixRoutine routine = n.routine;
        cases.push_back({label + ": positive overflow",
                         [=] {
                             return ProductElement11(routine, Diagonal(kBig, 1, 1, 1),
                                                     Diagonal(kBig, 1, 1, 1));
                         },
                         kInf});
        cases.push_back({label + ": negative overflow",
                         [=] {
                             return ProductElement11(routine, Diagonal(kBig, 1, 1, 1),
                                                     Diagonal(-kBig, 1, 1, 1));
                         },
                         -kInf});
        cases.push_back({label + ": just past FLT_MAX",
                         [=] { return ProductElement11(routine, roundsDown.a, roundsDown.b); },
                         FLT_MAX});
        cases.push_back({label + ": halfway past FLT_MAX",
                         [=] { return ProductElement11(routine, halfway.a, halfway.b); }, kInf});
        cases.push_back(
            {label + ": NaN",
             [=] { return ProductElement11(routine, Diagonal(nan, 1, 1, 1), Identity()); }, nan});
    }
    return cases;
}

TEST(OutOfRangeResult, MatrixProductsRoundToInfinity) {
    for (const Case& c : ProductCases("reference", MxMatrixMultiply, MxMatrixMultiplyTranspose))
        Check(c);
#if MX_HAVE_X86_FAMILIES
    for (const Case& c :
         ProductCases("x86", mx::x86::MatrixMultiply, mx::x86::MatrixMultiplyTranspose)) {
        Check(c);
    }
#endif
}

// One function each whose sums, products or quotients are formed in double.
TEST(OutOfRangeResult, ReferenceFunctionsRoundToInfinity) {
    const Case cases[] = {
        {"vector transform",
         [] {
             return TransformedX(MxVec3Transform, {kBig, 0, 0}, Diagonal(kBig, 1, 1, 1));
         },
         kInf},
        {"vector transform, negative",
         [] {
             return TransformedX(MxVec3Transform, {-kBig, 0, 0}, Diagonal(kBig, 1, 1, 1));
         },
         -kInf},
        {"four-component transform",
         [] {
             const MXVECTOR4 v{0, 0, 0, -kBig};
             const MXMATRIX m = Diagonal(1, 1, 1, kBig);
             MXVECTOR4 out;
             MxVec4Transform(&out, &v, &m);
             return out.w;
         },
         -kInf},
        {"determinant",
         [] {
             const MXMATRIX m = Diagonal(1e20f, 1e20f, 1e20f, 1e20f);
             return MxMatrixfDeterminant(&m);
         },
         kInf},
        {"determinant, negative",
         [] {
             const MXMATRIX m = Diagonal(1e20f, -1e20f, 1e20f, 1e20f);
             return MxMatrixfDeterminant(&m);
         },
         -kInf},
        {"determinant written by the inverse",
         [] {
             const MXMATRIX m = Diagonal(1e20f, 1e20f, 1e20f, 1e20f);
             MXMATRIX out;
             float det = 0.0f;
             MxMatrixInverse(&out, &det, &m);
             return det;
         },
         kInf},
        {"quaternion product",
         [] {
             const MXQUATERNION q{0, 0, 0, kBig};
             MXQUATERNION out;
             MxQuaternionMultiply(&out, &q, &q);
             return out.w;
         },
         kInf},
        {"Hermite curve",
         [] {
             // At s = 2 the first point's weight is 5.
             const MXVECTOR3 v{FLT_MAX, 0, 0}, zero{0, 0, 0};
             MXVECTOR3 out;
             MxVec3Hermite(&out, &v, &zero, &zero, &zero, 2.0f);
             return out.x;
         },
         kInf},
        {"plane transform",
         [] {
             const MXPLANE p{kBig, 0, 0, 0};
             const MXMATRIX m = Diagonal(-kBig, 1, 1, 1);
             MXPLANE out;
             MxPlaneTransform(&out, &p, &m);
             return out.a;
         },
         -kInf},
        {"orthographic projection of a subnormal width",
         [] {
             MXMATRIX out;
             MxMatrixOrthoLH(&out, 0x1p-140f, 1.0f, 0.0f, 1.0f);
             return out._11;
         },
         kInf},
    };
    for (const Case& c : cases) Check(c);
}

// The reciprocal of a determinant too small for float's range has none, and
// the inverse is refused rather than filled from an undefined conversion.
TEST(OutOfRangeResult, InverseOfAVanishingDeterminantIsRefused) {
    const MXMATRIX m = Diagonal(1e-20f, 1e-20f, 1e-20f, 1.0f);
    MXMATRIX out = Identity();
    float det = 7.0f;
    EXPECT_EQ(MxMatrixInverse(&out, &det, &m), nullptr);
    EXPECT_EQ(det, 0.0f);  // 1e-60 underflows, which is in range
}

#if MX_HAVE_X86_FAMILIES
TEST(OutOfRangeResult, X86TransformsRoundToInfinity) {
    const Case cases[] = {
        {"vector transform",
         [] {
             return TransformedX(mx::x86::Vec3Transform, {kBig, 0, 0}, Diagonal(kBig, 1, 1, 1));
         },
         kInf},
        {"vector transform, negative",
         [] {
             return TransformedX(mx::x86::Vec3Transform, {kBig, 0, 0}, Diagonal(-kBig, 1, 1, 1));
         },
         -kInf},
    };
    for (const Case& c : cases) Check(c);
}
#endif

}  // namespace
