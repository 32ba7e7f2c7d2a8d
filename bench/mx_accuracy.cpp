// Accuracy of the Mx routines against double-precision oracles (Eigen, GLM):
// the inputs, oracles and error bounds of tests/math/oracle_test.cpp, shared
// through tests/math/oracle_support.h, run on many more inputs than the test
// (normalisation: vector_test.cpp) and summarised as a Markdown table. Each
// row starts from its test's seed; where it draws as the test does, its first
// inputs are the test's own.
//
// Usage: mx_accuracy [inputs per row, default 100000]
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "oracle_support.h"

namespace {

using namespace mxoracle;
using mxtest::Random;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// The outputs of one call beside the oracle's values and the test's bounds.
// A call that adds nothing was an input the test skips.
struct Outcome {
    std::array<double, 16> got{}, want{}, bound{};
    std::size_t size = 0;

    void Add(float actual, double expected, double b) {
        got[size] = actual;
        want[size] = expected;
        bound[size] = b;
        ++size;
    }
    template <typename T>
    void Add(const T& actual, const Doubles<T>& expected, const Doubles<T>& b) {
        const auto a = Elements(actual);
        for (std::size_t i = 0; i < a.size(); ++i) Add(a[i], expected[i], b[i]);
    }
    template <typename T>
    void Add(const T& actual, const Doubles<T>& expected, double b) {
        Doubles<T> bounds;
        bounds.fill(b);
        Add(actual, expected, bounds);
    }
    template <typename T>
    void Add(const T& actual, const Expected<T>& e) {
        Add(actual, e.value, e.bound);
    }
};

struct Case {
    const char* function;
    const char* inputs;
    const char* bound;  // as the tests state it
    std::uint32_t seed;
    void (*run)(Random&, int, Outcome&);
};

// ---- Shared pieces of the rows ----

void Product(Random& r, float lo, float hi, Outcome& o) {
    const MXMATRIX a = r.AnyMatrix(lo, hi);
    const MXMATRIX b = r.AnyMatrix(lo, hi);
    MXMATRIX out;
    MxMatrixMultiply(&out, &a, &b);
    // In row form "a then b" is the plain product a*b.
    const Eigen::Matrix4d scale = RowForm(a).cwiseAbs() * RowForm(b).cwiseAbs();
    o.Add(out, Flat(Eigen::Matrix4d(RowForm(a) * RowForm(b))),
          Flat(Eigen::Matrix4d(kDot4 * scale)));
}

void Determinant(const MXMATRIX& m, Outcome& o) {
    const Eigen::Matrix4d e = RowForm(m);
    o.Add(MxMatrixfDeterminant(&m), e.determinant(), DeterminantBound(e));
}

void Inverse(const MXMATRIX& m, Outcome& o) {
    // A null return leaves out untouched: NaN then counts against the bound.
    MXMATRIX inv;
    std::array<float, 16> nans;
    nans.fill(kNaN);
    std::memcpy(&inv, nans.data(), sizeof inv);
    float det = 0.0f;
    MxMatrixInverse(&inv, &det, &m);
    const Eigen::Matrix4d e = RowForm(m);
    o.Add(inv, Flat(Eigen::Matrix4d(e.inverse())), Flat(InverseBound(e)));
}

void AxisRotation(MXMATRIX* (*build)(MXMATRIX*, float), const Eigen::Vector3d& axis, Random& r,
                  Outcome& o) {
    const float angle = r.Uniform(-10.0f, 10.0f);
    MXMATRIX out;
    build(&out, angle);
    const Eigen::Matrix4d expected =
        RowFormOfRotation(Eigen::AngleAxisd(angle, axis).toRotationMatrix());
    o.Add(out, Flat(expected), Flat(Eigen::Matrix4d(2.0 * kEps * expected.cwiseAbs())));
}

struct AxisAngle {
    MXVECTOR3 axis;
    float angle;
    Eigen::AngleAxisd oracle;
};

AxisAngle MakeAxisAngle(Random& r) {
    const MXVECTOR3 axis = RotationAxis(r);
    const float angle = r.Uniform(-10.0f, 10.0f);
    return {axis, angle, Eigen::AngleAxisd(angle, ToEigen(axis).normalized())};
}

struct Ypr {
    float yaw, pitch, roll;
    Eigen::Quaterniond oracle;
};

Ypr MakeYpr(Random& r) {
    const float yaw = r.Uniform(-4.0f, 4.0f);
    const float pitch = r.Uniform(-4.0f, 4.0f);
    const float roll = r.Uniform(-4.0f, 4.0f);
    return {yaw, pitch, roll, YawPitchRoll(yaw, pitch, roll)};
}

void QuaternionProduct(MXQUATERNION (*make)(Random&), Random& r, Outcome& o) {
    const MXQUATERNION q1 = make(r);
    const MXQUATERNION q2 = make(r);
    MXQUATERNION out;
    MxQuaternionMultiply(&out, &q1, &q2);
    o.Add(out, Flat(Eigen::Quaterniond(ToEigen(q2) * ToEigen(q1))),
          kDot4 * ToEigen(q1).norm() * ToEigen(q2).norm());
}

MXQUATERNION Unit(Random& r) {
    return r.UnitQuaternion();
}

void Slerp(float maxTurn, Random& r, Outcome& o) {
    const MXQUATERNION q1 = r.UnitQuaternion();
    const MXQUATERNION q2 = maxTurn > 0.0f ? NearbyRotation(r, q1, maxTurn) : r.UnitQuaternion();
    // Skipped like the test: at a right angle the shorter arc is undecided.
    if (std::fabs(ToEigen(q1).dot(ToEigen(q2))) < 1e-5) return;
    const float t = r.Uniform(0.0f, 1.0f);
    MXQUATERNION out;
    MxQuaternionSlerp(&out, &q1, &q2, t);
    o.Add(out, Flat(ToEigen(q1).slerp(t, ToEigen(q2))), 8.0 * kEps);
}

void TransformCoord(bool affine, Random& r, Outcome& o) {
    const MXMATRIX m = TransformMatrix(r, affine);
    const MXVECTOR3 v = r.Vec3();
    MXVECTOR3 out;
    MxVec3TransformCoord(&out, &v, &m);
    o.Add(out, ExpectedTransformCoord(m, v));
}

// vector_test.cpp holds these within 4 ulps of the exact result rounded to
// float: that distance, as a bound on the unrounded error.
template <typename V>
void Normalize(V* (*normalize)(V*, const V*), Random& r, Outcome& o) {
    const auto four = Elements(r.Vec4());
    V in;
    std::memcpy(&in, four.data(), sizeof in);
    const auto a = Elements(in);
    double len2 = 0.0;
    for (float x : a) len2 += static_cast<double>(x) * x;
    Doubles<V> want, bound;
    for (std::size_t k = 0; k < a.size(); ++k) {
        want[k] = a[k] / std::sqrt(len2);
        const float rounded = std::fabs(static_cast<float>(want[k]));
        const double ulp = static_cast<double>(
            std::nextafter(rounded, std::numeric_limits<float>::infinity()) - rounded);
        bound[k] = 4.0 * ulp + std::fabs(std::fabs(want[k]) - static_cast<double>(rounded));
    }
    V out;
    normalize(&out, &in);
    o.Add(out, want, bound);
}

// ---- The rows ----

// Bounds of a line restate oracle_test.cpp's (keep them in step); the longer
// ones come from oracle_support.h, as in the test.

const Case kRows[] = {
    {"MxMatrixMultiply", "entries in [-1, 1]", "3 eps (\\|A\\| \\|B\\|)ij", 1001,
     [](Random& r, int, Outcome& o) { Product(r, -1.0f, 1.0f, o); }},
    {"MxMatrixMultiply", "entries in [-1e4, 1e4]", "3 eps (\\|A\\| \\|B\\|)ij", 1001,
     [](Random& r, int, Outcome& o) { Product(r, -1e4f, 1e4f, o); }},
    {"MxMatrixMultiply", "entries in [-1e-4, 1e-4]", "3 eps (\\|A\\| \\|B\\|)ij", 1001,
     [](Random& r, int, Outcome& o) { Product(r, -1e-4f, 1e-4f, o); }},
    {"MxMatrixfDeterminant", "well conditioned", "6 eps per(\\|M\\|)", 1002,
     [](Random& r, int, Outcome& o) { Determinant(r.WellConditionedMatrix(), o); }},
    {"MxMatrixfDeterminant", "affine, translation x10", "6 eps per(\\|M\\|)", 1002,
     [](Random& r, int, Outcome& o) { Determinant(AffineMatrix(r), o); }},
    {"MxMatrixfDeterminant", "entries in [-10, 10]", "6 eps per(\\|M\\|)", 1002,
     [](Random& r, int, Outcome& o) { Determinant(r.AnyMatrix(), o); }},
    {"MxMatrixInverse", "well conditioned", "InverseBound (adjugate)", 1002,
     [](Random& r, int, Outcome& o) { Inverse(r.WellConditionedMatrix(), o); }},
    {"MxMatrixInverse", "affine, translation x10", "InverseBound (adjugate)", 1002,
     [](Random& r, int, Outcome& o) { Inverse(AffineMatrix(r), o); }},
    {"MxMatrixInverse", "entries in [-10, 10]", "InverseBound (adjugate)", 1002,
     [](Random& r, int, Outcome& o) { Inverse(r.AnyMatrix(), o); }},
    {"MxMatrixRotationX", "angle in [-10, 10]", "2 eps \\|Rij\\|", 1003,
     [](Random& r, int, Outcome& o) {
         AxisRotation(MxMatrixRotationX, Eigen::Vector3d::UnitX(), r, o);
     }},
    {"MxMatrixRotationY", "angle in [-10, 10]", "2 eps \\|Rij\\|", 1003,
     [](Random& r, int, Outcome& o) {
         AxisRotation(MxMatrixRotationY, Eigen::Vector3d::UnitY(), r, o);
     }},
    {"MxMatrixRotationZ", "angle in [-10, 10]", "2 eps \\|Rij\\|", 1003,
     [](Random& r, int, Outcome& o) {
         AxisRotation(MxMatrixRotationZ, Eigen::Vector3d::UnitZ(), r, o);
     }},
    {"MxMatrixRotationAxis", "axis length >= 0.5, angle in [-10, 10]", "12 eps", 1004,
     [](Random& r, int, Outcome& o) {
         const AxisAngle in = MakeAxisAngle(r);
         MXMATRIX m;
         MxMatrixRotationAxis(&m, &in.axis, in.angle);
         o.Add(m, Flat(RowFormOfRotation(in.oracle.toRotationMatrix())), 12.0 * kEps);
     }},
    {"MxQuaternionRotationAxis", "axis length >= 0.5, angle in [-10, 10]", "4 eps", 1004,
     [](Random& r, int, Outcome& o) {
         const AxisAngle in = MakeAxisAngle(r);
         MXQUATERNION q;
         MxQuaternionRotationAxis(&q, &in.axis, in.angle);
         o.Add(q, Flat(Eigen::Quaterniond(in.oracle)), 4.0 * kEps);
     }},
    {"MxQuaternionRotationYawPitchRoll", "angles in [-4, 4]", "5 eps", 1005,
     [](Random& r, int, Outcome& o) {
         const Ypr in = MakeYpr(r);
         MXQUATERNION q;
         MxQuaternionRotationYawPitchRoll(&q, in.yaw, in.pitch, in.roll);
         o.Add(q, Flat(in.oracle), 5.0 * kEps);
     }},
    {"MxMatrixRotationYawPitchRoll", "angles in [-4, 4]", "28 eps", 1005,
     [](Random& r, int, Outcome& o) {
         const Ypr in = MakeYpr(r);
         MXMATRIX m;
         MxMatrixRotationYawPitchRoll(&m, in.yaw, in.pitch, in.roll);
         o.Add(m, Flat(RowFormOfRotation(in.oracle.toRotationMatrix())), 28.0 * kEps);
     }},
    {"MxMatrixRotationQuaternion", "unit quaternion", "4 eps", 1006,
     [](Random& r, int, Outcome& o) {
         const MXQUATERNION q = r.UnitQuaternion();
         MXMATRIX m;
         MxMatrixRotationQuaternion(&m, &q);
         o.Add(m, Flat(RowFormOfRotation(ToEigen(q).toRotationMatrix())), 4.0 * kEps);
     }},
    {"MxQuaternionRotationMatrix", "float rotation of a unit quaternion", "4 eps", 1006,
     [](Random& r, int, Outcome& o) {
         const MXQUATERNION q = r.UnitQuaternion();
         const MXMATRIX m = ToFloat(RowFormOfRotation(ToEigen(q).toRotationMatrix()));
         MXQUATERNION back;
         MxQuaternionRotationMatrix(&back, &m);
         // The oracle converts the same float matrix; q and -q are one rotation.
         Eigen::Quaterniond oracle(Eigen::Matrix3d(RowForm(m).topLeftCorner<3, 3>().transpose()));
         if (ToEigen(back).dot(oracle) < 0.0) oracle.coeffs() = -oracle.coeffs();
         o.Add(back, Flat(oracle), 4.0 * kEps);
     }},
    {"MxQuaternionMultiply", "unit quaternions", "3 eps \\|q1\\| \\|q2\\|", 1007,
     [](Random& r, int, Outcome& o) { QuaternionProduct(Unit, r, o); }},
    {"MxQuaternionMultiply", "components in [-10, 10]", "3 eps \\|q1\\| \\|q2\\|", 1007,
     [](Random& r, int, Outcome& o) { QuaternionProduct(AnyQuaternion, r, o); }},
    {"MxQuaternionSlerp", "independent unit pair, t in [0, 1]", "8 eps", 1008,
     [](Random& r, int, Outcome& o) { Slerp(0.0f, r, o); }},
    {"MxQuaternionSlerp", "pair at most 0.05 rad apart (or negated)", "8 eps", 1008,
     [](Random& r, int, Outcome& o) { Slerp(0.05f, r, o); }},
    {"MxQuaternionSlerp", "pair at most 2e-3 rad apart (or negated)", "8 eps", 1008,
     [](Random& r, int, Outcome& o) { Slerp(2e-3f, r, o); }},
    {"MxMatrixLookAtLH", "eye, at in [-10, 10]^3, up >= 30 deg off",
     "16 eps; row 4: 16 eps (1 + L1 norm of eye)", 1009,
     [](Random& r, int, Outcome& o) {
         const LookAtInput in = MakeLookAtInput(r);
         MXMATRIX m;
         MxMatrixLookAtLH(&m, &in.eye, &in.at, &in.up);
         o.Add(m, ExpectedLookAt(in));
     }},
    {"MxMatrixOrthoLH", "w, h in [0.01, 2000], zn in [-10, 100], \\|zf - zn\\| in [0.1, 5000]",
     "2 eps \\|Mij\\|", 1010,
     [](Random& r, int, Outcome& o) {
         const OrthoInput in = MakeOrthoInput(r);
         MXMATRIX m;
         MxMatrixOrthoLH(&m, in.w, in.h, in.zn, in.zf);
         o.Add(m, ExpectedOrtho(in));
     }},
    {"MxVec3TransformCoord", "affine M in [-3, 3], v in [-10, 10]^3",
     "3 eps of the terms over \\|w\\|, + 2 eps", 1011,
     [](Random& r, int, Outcome& o) { TransformCoord(true, r, o); }},
    {"MxVec3TransformCoord", "projective M, w' in [0.4, 2.6]",
     "3 eps of the terms over \\|w\\|, + 2 eps", 1011,
     [](Random& r, int, Outcome& o) { TransformCoord(false, r, o); }},
    {"MxVec3TransformNormal", "M in [-10, 10], v in [-10, 10]^3", "3 eps (\\|v\\| \\|M\\|)j", 1012,
     [](Random& r, int, Outcome& o) {
         const MXMATRIX m = r.AnyMatrix();
         const MXVECTOR3 v = r.Vec3();
         MXVECTOR3 out;
         MxVec3TransformNormal(&out, &v, &m);
         const glm::dmat3 g(ToGlm(m));
         o.Add(out, Flat(g * ToGlm(v)),
               Flat(kDot4 * (glm::dmat3(Abs(ToGlm(m))) * glm::abs(ToGlm(v)))));
     }},
    {"MxVec3Project", "point in the view volume, all 16 null combinations",
     "ExpectedProject (3 products, divide, viewport)", 1013,
     [](Random& r, int c, Outcome& o) {
         const Scene s = MakeScene(r, c);
         const MXVECTOR3 v = ProjectInput(r, s);
         MXVECTOR3 out;
         MxVec3Project(&out, &v, s.Viewport(), s.Projection(), s.View(), s.World());
         o.Add(out, ExpectedProject(s, v));
     }},
    {"MxVec3Unproject", "point of the viewport, all 16 null combinations",
     "ExpectedUnproject (inverse of the product, divide)", 1014,
     [](Random& r, int c, Outcome& o) {
         const Scene s = MakeScene(r, c);
         const MXVECTOR3 v = UnprojectInput(r, s);
         MXVECTOR3 out;
         MxVec3Unproject(&out, &v, s.Viewport(), s.Projection(), s.View(), s.World());
         o.Add(out, ExpectedUnproject(s, v));
     }},
    {"MxVec2Normalize", "components in [-10, 10]", "4 ulps (vector_test.cpp)", 11,
     [](Random& r, int, Outcome& o) { Normalize(MxVec2Normalize, r, o); }},
    {"MxVec3Normalize", "components in [-10, 10]", "4 ulps (vector_test.cpp)", 12,
     [](Random& r, int, Outcome& o) { Normalize(MxVec3Normalize, r, o); }},
    {"MxVec4Normalize", "components in [-10, 10]", "4 ulps (vector_test.cpp)", 13,
     [](Random& r, int, Outcome& o) { Normalize(MxVec4Normalize, r, o); }},
};

struct Stats {
    double maxErr = 0.0, sumErr = 0.0, maxRatio = 0.0;
    long long elements = 0, over = 0;

    void Add(const Outcome& o) {
        for (std::size_t i = 0; i < o.size; ++i) {
            const double diff = std::fabs(o.got[i] - o.want[i]);
            const double err = diff / std::fmax(1.0, std::fabs(o.want[i])) / kEps;
            const double ratio = diff == 0.0 ? 0.0 : diff / o.bound[i];
            // NaN counts as over the bound and as an infinite error.
            if (!(diff <= o.bound[i])) ++over;
            maxErr = std::isnan(err) ? HUGE_VAL : std::fmax(maxErr, err);
            maxRatio = std::isnan(ratio) ? HUGE_VAL : std::fmax(maxRatio, ratio);
            sumErr += err;
            ++elements;
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    long n = 100000;
    if (argc == 2) {
        char* end = nullptr;
        n = std::strtol(argv[1], &end, 10);
        if (end == argv[1] || *end != '\0') n = 0;
    }
    if (argc > 2 || n <= 0 || n > 100000000) {
        std::fprintf(stderr, "usage: %s [inputs per row, 1 to 1e8; default 100000]\n", argv[0]);
        return 2;
    }

    std::printf("Mx accuracy against double-precision oracles, %ld inputs per row.\n\n", n);
    std::printf(
        "err: |Mx - exact| / max(1, |exact|) per output element, in eps = 2^-23; the mean is\n"
        "over all elements of all inputs. bound: the tests' per-element bound on |Mx - exact|\n"
        "(oracle_test.cpp unless noted); err/bound is the largest ratio to it (1 = at the\n"
        "bound), over the number of elements beyond it. per(|M|) is the permanent of |M|, the\n"
        "sum of the magnitudes of the terms of det(M).\n\n");
    std::printf("| function | inputs | max err | mean err | max err/bound | over | bound |\n");
    std::printf("|---|---|---:|---:|---:|---:|---|\n");
    for (const Case& row : kRows) {
        Random rng(row.seed);
        Stats stats;
        for (long done = 0, c = 0; done < n; ++c) {
            Outcome o;
            row.run(rng, static_cast<int>(c), o);
            if (o.size == 0) continue;
            stats.Add(o);
            ++done;
        }
        std::printf("| %s | %s | %.3g | %.3g | %.3f | %lld | %s |\n", row.function, row.inputs,
                    stats.maxErr, stats.sumErr / static_cast<double>(stats.elements),
                    stats.maxRatio, stats.over, row.bound);
    }
    return 0;
}
