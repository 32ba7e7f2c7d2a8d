// Matrix products, transpose, inverse and determinant.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "test_support.h"

namespace {

using mxtest::BitEqual;
using mxtest::FromRows;
using mxtest::Identity;
using mxtest::Near;
using mxtest::WithinUlps;

// Integer matrices: their products and determinants are exact in float.
const MXMATRIX kA = FromRows({2, -1, 0, 3, 1, 4, -2, 0, 0, 5, 1, -1, 3, 0, 2, 1});
// kAB is kA times kB with row-by-column products, e.g. element (0,0) is 2*1 + (-1)*0 + 0*4 +
// 3*(-2) = -4; all three are exact in float, so results are compared bit for bit.
const MXMATRIX kB = FromRows({1, 0, 2, -1, 0, 3, -1, 2, 4, 1, 0, 1, -2, 1, 1, 0});
const MXMATRIX kAB = FromRows({-4, 0, 8, -4, -7, 10, -2, 5, 6, 15, -6, 11, 9, 3, 7, -1});

// Swaps element (i, j) with (j, i) of the row-ordered elements; MxMatrixMultiplyTranspose is
// checked against the transpose of the plain product built this way.
MXMATRIX Transposed(const MXMATRIX& m) {
    const auto e = mxtest::Elements(m);
    std::array<float, 16> t{};
    for (std::size_t i = 0; i < 4; ++i) {
        for (std::size_t j = 0; j < 4; ++j) t[i * 4 + j] = e[j * 4 + i];
    }
    return FromRows(t);
}

// Filled into outputs that must stay untouched.
MXMATRIX Sentinel() {
    // Sixteen distinct values, 100 to 115, none of which a tested result produces: any element
    // still equal to its sentinel shows a write that did not happen, and an output compared whole
    // to Sentinel() shows one that did.
    std::array<float, 16> e{};
    for (std::size_t i = 0; i < e.size(); ++i) e[i] = 100.0f + static_cast<float>(i);
    return FromRows(e);
}

// ---- Products ----

TEST(MatrixMultiply, ExactProducts) {
    struct Case {
        const char* name;
        MXMATRIX m1, m2, expected;
    };
    // Translation by (5, 6, 7) sits in the fourth row, as it does for row vectors transformed by
    // p*M.
    const MXMATRIX t = FromRows({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1});
    const MXMATRIX s = FromRows({2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1});
    // In "translate then scale" the fourth row becomes (5*2, 6*3, 7*4) = (10, 18, 28); the other
    // order leaves the translation as it was.
    const Case cases[] = {
        {"general", kA, kB, kAB},
        {"identity left", Identity(), kA, kA},
        {"identity right", kA, Identity(), kA},
        // Translation first, then scaling: the translation is scaled too.
        {"translate then scale", t, s,
         FromRows({2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 10, 18, 28, 1})},
        {"scale then translate", s, t, FromRows({2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 5, 6, 7, 1})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting from the sentinel, a bit-equal result proves every element was written.
        MXMATRIX out = Sentinel();
        EXPECT_EQ(MxMatrixMultiply(&out, &c.m1, &c.m2), &out);
        EXPECT_TRUE(BitEqual(out, c.expected)) << out;

        MXMATRIX outT = Sentinel();
        EXPECT_EQ(MxMatrixMultiplyTranspose(&outT, &c.m1, &c.m2), &outT);
        EXPECT_TRUE(BitEqual(outT, Transposed(c.expected))) << outT;
    }
}

// Each product function with the output as the first, the second or both
// inputs gives what it gives into a separate output.
TEST(MatrixMultiply, InPlace) {
    using Fn = MXMATRIX* (*)(MXMATRIX*, const MXMATRIX*, const MXMATRIX*);
    struct Function {
        const char* name;
        Fn fn;
    };
    const Function functions[] = {{"multiply", MxMatrixMultiply},
                                  {"multiply transpose", MxMatrixMultiplyTranspose}};
    // A fixed seed makes the twenty trials the same on every run.
    mxtest::Random random(7);
    for (const Function& f : functions) {
        SCOPED_TRACE(f.name);
        for (int trial = 0; trial < 20; ++trial) {
            const MXMATRIX a = random.AnyMatrix();
            const MXMATRIX b = random.AnyMatrix();
            MXMATRIX expected, expectedSquare;
            // Both expectations come from separate outputs before any aliased call, so they cannot
            // be disturbed by the aliasing under test.
            f.fn(&expected, &a, &b);
            f.fn(&expectedSquare, &a, &a);

            MXMATRIX m1 = a, m2 = b;
            EXPECT_EQ(f.fn(&m1, &m1, &m2), &m1);
            EXPECT_TRUE(BitEqual(m1, expected)) << "(A, A, B)";

            // The first aliased call overwrote m1 with the product, so it is restored to a before
            // a is read again.
            m1 = a;
            EXPECT_EQ(f.fn(&m2, &m1, &m2), &m2);
            EXPECT_TRUE(BitEqual(m2, expected)) << "(B, A, B)";

            m1 = a;
            f.fn(&m1, &m1, &m1);
            EXPECT_TRUE(BitEqual(m1, expectedSquare)) << "(A, A, A)";
        }
    }
}

// ---- Transpose ----

TEST(MatrixTranspose, SeparateAndInPlace) {
    const MXMATRIX expected = FromRows({2, 1, 0, 3, -1, 4, 5, 0, 0, -2, 1, 2, 3, 0, -1, 1});
    MXMATRIX out = Sentinel();
    EXPECT_EQ(MxMatrixTranspose(&out, &kA), &out);
    EXPECT_TRUE(BitEqual(out, expected)) << out;

    // The transpose is applied to its own input, then again, which must restore kA exactly.
    MXMATRIX m = kA;
    EXPECT_EQ(MxMatrixTranspose(&m, &m), &m);
    EXPECT_TRUE(BitEqual(m, expected)) << m;
    MxMatrixTranspose(&m, &m);
    EXPECT_TRUE(BitEqual(m, kA)) << m;
}

// ---- Determinant ----

TEST(MatrixDeterminant, KnownValues) {
    struct Case {
        const char* name;
        MXMATRIX m;
        float det;
    };
    // Determinants of these integer matrices are exact: the diagonal gives 2*3*4*5 = 120, and the
    // affine one gives 2*4*8 = 64 since its last column is (0, 0, 0, 1).
    const Case cases[] = {
        {"identity", Identity(), 1.0f},
        {"diagonal", FromRows({2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 5}), 120.0f},
        {"general", kA, -103.0f},
        {"general 2", kB, -8.0f},
        {"affine: translation plays no part",
         FromRows({2, 0, 0, 0, 0, 4, 0, 0, 0, 0, 8, 0, 1, 2, 3, 1}), 64.0f},
        {"rows 1 and 2 swapped", FromRows({0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}), -1.0f},
        {"rows 2 and 4 equal", FromRows({1, 2, 3, 4, 5, 6, 7, 8, 2, 0, 1, 3, 5, 6, 7, 8}), 0.0f},
        {"zero", MXMATRIX{}, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MxMatrixfDeterminant(&c.m), c.det);
        // The inverse reports the same determinant by its own expansion.
        float det = mxtest::kNaN;
        MXMATRIX out;
        MxMatrixInverse(&out, &det, &c.m);
        EXPECT_EQ(det, c.det);
    }
}

TEST(MatrixDeterminant, ProductRule) {
    mxtest::Random random(11);
    for (int trial = 0; trial < 50; ++trial) {
        const MXMATRIX a = random.WellConditionedMatrix();
        const MXMATRIX b = random.WellConditionedMatrix();
        MXMATRIX ab;
        MxMatrixMultiply(&ab, &a, &b);
        // The expected product is formed in double from the two float determinants; the product's
        // own rounding is covered by the relative tolerance of 1e-5.
        const double expected = static_cast<double>(MxMatrixfDeterminant(&a)) *
                                static_cast<double>(MxMatrixfDeterminant(&b));
        EXPECT_NEAR(MxMatrixfDeterminant(&ab), expected, 1e-5 * std::fabs(expected));
    }
}

// ---- Inverse ----

TEST(MatrixInverse, KnownInverses) {
    struct Case {
        const char* name;
        MXMATRIX m;
        std::array<double, 16> expected;
        float det;
    };
    // Expected inverses are exact rationals in double, rounded to float once; e.g. scaling (2, 4,
    // 8) with translation (1, 2, 3) inverts to scales (0.5, 0.25, 0.125) and translation -(1/2,
    // 2/4, 3/8).
    const Case cases[] = {
        {"identity", Identity(), {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, 1.0f},
        {"scale and translate",
         FromRows({2, 0, 0, 0, 0, 4, 0, 0, 0, 0, 8, 0, 1, 2, 3, 1}),
         {0.5, 0, 0, 0, 0, 0.25, 0, 0, 0, 0, 0.125, 0, -0.5, -0.5, -0.375, 1},
         64.0f},
        {"general",
         kA,
         {-22 / 103.0, 27 / 103.0, -26 / 103.0, 40 / 103.0, 9 / 103.0, 3 / 103.0, 20 / 103.0,
          -7 / 103.0, 7 / 103.0, -32 / 103.0, 27 / 103.0, 6 / 103.0, 52 / 103.0, -17 / 103.0,
          24 / 103.0, -29 / 103.0},
         -103.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::array<float, 16> e{};
        for (std::size_t i = 0; i < 16; ++i) e[i] = static_cast<float>(c.expected[i]);
        MXMATRIX out = Sentinel();
        float det = 0.0f;
        EXPECT_EQ(MxMatrixInverse(&out, &det, &c.m), &out);
        // Two ulps of slack cover the rounding of the adjugate and the division by the
        // determinant.
        EXPECT_TRUE(WithinUlps(out, FromRows(e), 2)) << out;
        EXPECT_EQ(det, c.det);

        // Without a determinant output, and in place: the same result.
        MXMATRIX m = c.m;
        EXPECT_EQ(MxMatrixInverse(&m, nullptr, &m), &m);
        // A null determinant pointer is accepted, and the in-place result must match the separate
        // one bit for bit.
        EXPECT_TRUE(BitEqual(m, out)) << m;
    }
}

TEST(MatrixInverse, TimesMatrixIsIdentity) {
    mxtest::Random random(3);
    for (int trial = 0; trial < 100; ++trial) {
        // Only well-conditioned matrices, so that both products can be held to 1e-6 of the
        // identity.
        const MXMATRIX m = random.WellConditionedMatrix();
        MXMATRIX inv = m;
        ASSERT_EQ(MxMatrixInverse(&inv, nullptr, &inv), &inv);
        MXMATRIX left, right;
        MxMatrixMultiply(&left, &m, &inv);
        MxMatrixMultiply(&right, &inv, &m);
        EXPECT_TRUE(Near(left, Identity(), 1e-6f)) << left;
        EXPECT_TRUE(Near(right, Identity(), 1e-6f)) << right;
    }
}

// No inverse: null, the output untouched, the determinant written all the same.
TEST(MatrixInverse, SingularReturnsNullAndLeavesOutput) {
    struct Case {
        const char* name;
        MXMATRIX m;
        bool detIsNaN;
        float det;
    };
    const float nan = mxtest::kNaN;
    // The reciprocal case: (1e-10)^4 = 1e-40 is below the smallest normal float, and 1e40 is above
    // the largest float, so the routine refuses it.
    const Case cases[] = {
        {"two equal rows", FromRows({1, 2, 3, 4, 5, 6, 7, 8, 1, 2, 3, 4, 0, 1, 0, 1}), false, 0.0f},
        {"zero column", FromRows({0, 2, 3, 4, 0, 6, 7, 8, 0, 1, 5, 4, 0, 1, 0, 1}), false, 0.0f},
        {"zero matrix", MXMATRIX{}, false, 0.0f},
        // det = 1e-40 is a subnormal float; its reciprocal overflows float.
        {"reciprocal overflows",
         FromRows({1e-10f, 0, 0, 0, 0, 1e-10f, 0, 0, 0, 0, 1e-10f, 0, 0, 0, 0, 1e-10f}), false,
         static_cast<float>(1e-40)},
        {"NaN element", FromRows({1, 0, 0, 0, 0, nan, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}), true, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MXMATRIX before = Sentinel();
        MXMATRIX out = before;
        // A start value no case produces, so the check below shows the determinant was written.
        float det = 12345.0f;
        EXPECT_EQ(MxMatrixInverse(&out, &det, &c.m), nullptr);
        EXPECT_TRUE(BitEqual(out, before)) << out;
        if (c.detIsNaN) {
            EXPECT_TRUE(std::isnan(det)) << det;
        } else {
            // EXPECT_FLOAT_EQ allows a few ulps, enough for the subnormal 1e-40, which float holds
            // with reduced precision.
            EXPECT_FLOAT_EQ(det, c.det);
        }

        // In place, the matrix is left as it was.
        MXMATRIX m = c.m;
        // The in-place call on a singular matrix must return null and leave the input as it was.
        EXPECT_EQ(MxMatrixInverse(&m, nullptr, &m), nullptr);
        EXPECT_TRUE(BitEqual(m, c.m)) << m;
    }
}

TEST(MatrixInverse, SmallButInvertibleDeterminant) {
    // det = 1e-24 is tiny but its reciprocal is a finite float.
    const MXMATRIX m = FromRows({1e-6f, 0, 0, 0, 0, 1e-6f, 0, 0, 0, 0, 1e-6f, 0, 0, 0, 0, 1e-6f});
    MXMATRIX out;
    float det = 0.0f;
    ASSERT_EQ(MxMatrixInverse(&out, &det, &m), &out);
    // Four ulps allowed, since the product of four rounded 1e-6 values need not land exactly on
    // 1e-24f.
    EXPECT_FLOAT_EQ(det, 1e-24f);
    const MXMATRIX expected =
        FromRows({1e6f, 0, 0, 0, 0, 1e6f, 0, 0, 0, 0, 1e6f, 0, 0, 0, 0, 1e6f});
    EXPECT_TRUE(Near(out, expected, 0.0f, 1e-6f)) << out;
}

}  // namespace
