#include <cmath>
#include <cstdint>
#include <string>

#include "test_support.h"

namespace {

using mxtest::BitEqual;
using mxtest::FromRows;
using mxtest::Near;

const MXVIEWPORT kScreen{0, 0, 640, 480, 0.0f, 1.0f};

// ---- The viewport mapping on its own (no matrices) ----

struct MappingCase {
    MXVIEWPORT viewport;
    MXVECTOR3 point;   // after the matrices, before the mapping
    MXVECTOR3 pixels;  // after the mapping
};

TEST(Viewport, MapsToPixelsAndBack) {
    const MXVIEWPORT offset{10, 20, 100, 50, 0.25f, 0.75f};
    const MappingCase cases[] = {
        {kScreen, {0, 0, 0.5f}, {320, 240, 0.5f}},
        // y is turned over: +1 is the top row.
        {kScreen, {-1, 1, 0}, {0, 0, 0}},
        {kScreen, {1, -1, 1}, {640, 480, 1}},
        {offset, {0, 0, 0}, {60, 45, 0.25f}},
        {offset, {1, 1, 1}, {110, 20, 0.75f}},
        {offset, {-0.5f, -0.5f, 0.5f}, {35, 57.5f, 0.5f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.point << " in " << c.viewport.X << "," << c.viewport.Y << " "
                     << c.viewport.Width << "x" << c.viewport.Height);
        MXVECTOR3 out;
        EXPECT_EQ(MxVec3Project(&out, &c.point, &c.viewport, nullptr, nullptr, nullptr), &out);
        EXPECT_TRUE(Near(out, c.pixels, 0.0f)) << out;
        EXPECT_EQ(MxVec3Unproject(&out, &c.pixels, &c.viewport, nullptr, nullptr, nullptr), &out);
        EXPECT_TRUE(Near(out, c.point, 0.0f)) << out;
    }
}

TEST(Viewport, NothingGivenLeavesThePoint) {
    const MXVECTOR3 v{0.3f, -0.7f, 0.2f};
    MXVECTOR3 out;
    MxVec3Project(&out, &v, nullptr, nullptr, nullptr, nullptr);
    EXPECT_TRUE(BitEqual(out, v)) << out;
    MxVec3Unproject(&out, &v, nullptr, nullptr, nullptr, nullptr);
    EXPECT_TRUE(BitEqual(out, v)) << out;
}

// The pixel fields are unsigned: a value above 2^31 stays positive.
TEST(Viewport, PixelFieldsConvertAsUnsigned) {
    const std::uint32_t big = 4294967280u;
    const MXVIEWPORT corner{big, big, 0, 0, 0.0f, 1.0f};
    const MXVECTOR3 origin{0, 0, 0};
    MXVECTOR3 out;
    MxVec3Project(&out, &origin, &corner, nullptr, nullptr, nullptr);
    EXPECT_EQ(out.x, 4294967280.0f);
    EXPECT_EQ(out.y, 4294967280.0f);

    // 16 pixels right of X in a 64-pixel-wide viewport: x = 16/64*2 - 1. The
    // whole field takes part, not just the float nearest to it.
    const MXVIEWPORT wide{big, 0, 64, 2, 0.0f, 1.0f};
    const MXVECTOR3 pixel{4294967296.0f, 1.0f, 0.5f};
    MxVec3Unproject(&out, &pixel, &wide, nullptr, nullptr, nullptr);
    EXPECT_TRUE(Near(out, MXVECTOR3{-0.5f, 0, 0.5f}, 0.0f)) << out;
}

// A zero size or depth range is not guarded: IEEE-754 results.
TEST(Viewport, ZeroSizeGivesIeeeResults) {
    const MXVIEWPORT empty{5, 7, 0, 0, 0.5f, 0.5f};
    const MXVECTOR3 v{0.3f, 0.4f, 0.9f};
    MXVECTOR3 out;
    // Projection multiplies by the size: everything lands on the corner.
    MxVec3Project(&out, &v, &empty, nullptr, nullptr, nullptr);
    EXPECT_TRUE(BitEqual(out, MXVECTOR3{5, 7, 0.5f})) << out;

    // Unprojection divides by it: +inf, -inf and +inf, which the coordinate
    // transform (inf times the zeros of the identity) turns into NaN.
    const MXVECTOR3 pixel{6, 8, 1};
    MxVec3Unproject(&out, &pixel, &empty, nullptr, nullptr, nullptr);
    EXPECT_TRUE(std::isnan(out.x) && std::isnan(out.y) && std::isnan(out.z)) << out;
}

// ---- Which matrices take part, and in which order ----

MXMATRIX Translation(float x, float y, float z) {
    return FromRows({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1});
}
MXMATRIX Scaling(float s) {
    return FromRows({s, 0, 0, 0, 0, s, 0, 0, 0, 0, s, 0, 0, 0, 0, 1});
}

enum Given { kWorld = 1, kView = 2, kProjection = 4 };

struct Matrices {
    const MXMATRIX* world;
    const MXMATRIX* view;
    const MXMATRIX* projection;
};

Matrices Pick(int given, const MXMATRIX& world, const MXMATRIX& view, const MXMATRIX& projection) {
    return {(given & kWorld) ? &world : nullptr, (given & kView) ? &view : nullptr,
            (given & kProjection) ? &projection : nullptr};
}

// World, view and projection that do not commute: each order of the product
// gives another point.
TEST(Viewport, CombinesWorldThenViewThenProjection) {
    const MXMATRIX world = Translation(1, 2, 3);
    const MXMATRIX view = Scaling(2);
    const MXMATRIX projection = Translation(10, 0, 0);
    const MXVECTOR3 expected[8] = {
        {1, 1, 1},   // none: identity
        {2, 3, 4},   // world
        {2, 2, 2},   // view
        {4, 6, 8},   // world, view
        {11, 1, 1},  // projection
        {12, 3, 4},  // world, projection
        {12, 2, 2},  // view, projection
        {14, 6, 8},  // all three
    };
    const MXVECTOR3 v{1, 1, 1};
    for (int given = 0; given < 8; ++given) {
        SCOPED_TRACE(given);
        const Matrices m = Pick(given, world, view, projection);
        MXVECTOR3 out;
        MxVec3Project(&out, &v, nullptr, m.projection, m.view, m.world);
        EXPECT_TRUE(Near(out, expected[given], 0.0f)) << out;
        MxVec3Unproject(&out, &expected[given], nullptr, m.projection, m.view, m.world);
        EXPECT_TRUE(Near(out, v, 1e-6f)) << out;
    }
}

TEST(Viewport, ProjectDividesByW) {
    // w = z: a point twice as far lands half as far from the centre.
    const MXMATRIX perspective = FromRows({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0});
    const MXVECTOR3 v{1, -1, 2};
    MXVECTOR3 out;
    MxVec3Project(&out, &v, &kScreen, &perspective, nullptr, nullptr);
    EXPECT_TRUE(Near(out, MXVECTOR3{480, 360, 1}, 0.0f)) << out;
}

// Seeded world and view transforms and a projection with a perspective w,
// every combination of them given or missing, with and without a viewport.
class ProjectRoundTrip : public ::testing::TestWithParam<int> {};

MXMATRIX RandomAffine(mxtest::Random& rng, MXVECTOR3 translation) {
    MXMATRIX m = mxtest::Identity();
    for (float* e : {&m._11, &m._12, &m._13, &m._21, &m._22, &m._23, &m._31, &m._32, &m._33}) {
        *e += rng.Uniform(-0.3f, 0.3f);
    }
    m._41 = translation.x;
    m._42 = translation.y;
    m._43 = translation.z;
    return m;
}

TEST_P(ProjectRoundTrip, UnprojectUndoesProject) {
    const int given = GetParam() & 7;
    const bool withViewport = (GetParam() & 8) != 0;
    mxtest::Random rng(71 + static_cast<std::uint32_t>(GetParam()));
    const MXMATRIX world = RandomAffine(rng, rng.Vec3(-1, 1));
    const MXVECTOR3 shift = rng.Vec3(-1, 1);
    const MXMATRIX view = RandomAffine(rng, {shift.x, shift.y, shift.z + 5});
    // w = 0.1 z + 2 stays well away from zero for the points used here.
    const MXMATRIX projection =
        FromRows({1.5f, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1.2f, 0.1f, 0, 0, -0.5f, 2});
    const Matrices m = Pick(given, world, view, projection);
    const MXVIEWPORT* viewport = withViewport ? &kScreen : nullptr;

    for (int i = 0; i < 50; ++i) {
        const MXVECTOR3 v = rng.Vec3(-1, 1);
        MXVECTOR3 projected, back;
        MxVec3Project(&projected, &v, viewport, m.projection, m.view, m.world);
        MxVec3Unproject(&back, &projected, viewport, m.projection, m.view, m.world);
        ASSERT_TRUE(Near(back, v, 1e-5f)) << "from " << v << " via " << projected;

        // In place, the same results.
        MXVECTOR3 same = v;
        EXPECT_EQ(MxVec3Project(&same, &same, viewport, m.projection, m.view, m.world), &same);
        EXPECT_TRUE(BitEqual(same, projected)) << same;
        EXPECT_EQ(MxVec3Unproject(&same, &same, viewport, m.projection, m.view, m.world), &same);
        EXPECT_TRUE(BitEqual(same, back)) << same;
    }
}

std::string CombinationName(const ::testing::TestParamInfo<int>& param) {
    const int p = param.param;
    std::string name;
    if (p & kWorld) name += "World";
    if (p & kView) name += "View";
    if (p & kProjection) name += "Projection";
    if ((p & 7) == 0) name += "NoMatrix";
    name += (p & 8) ? "_Viewport" : "_NoViewport";
    return name;
}

INSTANTIATE_TEST_SUITE_P(EveryCombination, ProjectRoundTrip, ::testing::Range(0, 16),
                         CombinationName);

// Without an inverse no point maps back: NaN in all three components.
TEST(Viewport, UnprojectThroughASingularMatrixGivesNaN) {
    const MXMATRIX flat = FromRows({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1});
    const MXMATRIX view = Translation(0, 0, 5);
    const MXVECTOR3 v{100, 200, 0.5f};
    struct Case {
        const MXMATRIX *projection, *view, *world;
    };
    for (const Case& c :
         {Case{&flat, nullptr, nullptr}, Case{nullptr, &view, &flat}, Case{&view, &flat, &view}}) {
        for (const MXVIEWPORT* viewport : {&kScreen, static_cast<const MXVIEWPORT*>(nullptr)}) {
            MXVECTOR3 out{1, 2, 3};
            EXPECT_EQ(MxVec3Unproject(&out, &v, viewport, c.projection, c.view, c.world), &out);
            EXPECT_TRUE(std::isnan(out.x) && std::isnan(out.y) && std::isnan(out.z)) << out;
            MXVECTOR3 same = v;
            MxVec3Unproject(&same, &same, viewport, c.projection, c.view, c.world);
            EXPECT_TRUE(std::isnan(same.x) && std::isnan(same.y) && std::isnan(same.z)) << same;
        }
    }
}

}  // namespace
