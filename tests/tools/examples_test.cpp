// The bundled examples through the program: every printed matrix against values computed
// here independently, in double precision.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <nlohmann/json.hpp>
#include <numbers>
#include <string>

#include "oracle.h"
#include "program_runner.h"

namespace hosttest {
namespace {

using nlohmann::json;

// The program's --json output for a scene.
json RunJson(const std::string& scene, const std::vector<std::string>& more = {}) {
    std::vector<std::string> args{scene, "--json"};
    args.insert(args.end(), more.begin(), more.end());
    const RunResult r = RunHost(args);
    // EXPECT is used because this function returns a value. If the run fails, json::parse throws
    // on output that is not JSON, and that exception fails the test too.
    EXPECT_EQ(r.status, 0) << r.err;
    return json::parse(r.out);
}

M4 Printed(const json& doc, int pass, const std::string& name) {
    // The path followed is passes[pass].matrices[name]. Each at() throws on a missing pass or
    // name, which fails the test rather than reading a default value.
    const json& m = doc.at("passes").at(static_cast<std::size_t>(pass)).at("matrices").at(name);
    M4 out{};
    for (int r = 0; r < 4; ++r) {
        // The matrix is printed as four rows of four numbers, indexed here as [row][column].
        for (int c = 0; c < 4; ++c) out[r][c] = m.at(static_cast<std::size_t>(r)).at(static_cast<std::size_t>(c)).get<double>();
    }
    return out;
}

// Float results against double references: an absolute floor, and relative for large ones.
void ExpectMatrixNear(const M4& got, const M4& want, const std::string& what) {
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            // The tolerance combines an absolute floor with a relative part. A zero entry allows
            // 2e-5, while an entry of 10000 allows 2e-5 + 0.02 = 0.02002, which covers float
            // rounding in large lens and view terms. The failure message names the entry 1-based,
            // so "_23" means row 2, column 3.
            const double tolerance = 2e-5 + 2e-6 * std::fabs(want[r][c]);
            EXPECT_NEAR(got[r][c], want[r][c], tolerance)
                << what << " _" << r + 1 << c + 1;
        }
    }
}

float F(double v) {
    // Rounding to float and widening back to double gives the reference the same inputs the
    // program's float channels receive.
    return static_cast<float>(v);
}

TEST(TurningCubeExample, EveryPassMatchesIndependentMatrices) {
    const json doc = RunJson(Example("turning-cube.json"));
    // The example runs twelve passes; the loop below checks each one.
    ASSERT_EQ(doc.at("passes").size(), 12u);
    const double tau = 2.0 * std::numbers::pi;
    const M4 lift = Translation(0, 2, 0);
    const M4 reflect = Scaling(1, -1, 1);  // about the ground y = 0
    const M4 view = LookAt({300, 260, -420}, {0, 1.2, 0});
    const M4 lens = Ortho(28 / (10 * 0.1611), 28 / (10 * 0.21543333), 200, 10000);
    for (int p = 0; p < 12; ++p) {
        SCOPED_TRACE("pass " + std::to_string(p));
        // The channels' values: each rounded to float as the program hands them over.
        const double yaw = F(0.2617994 * p);
        const double pitch = F(0.35 * std::sin(tau * p / 12));
        const double roll = F(0.15);
        const std::array<double, 4> light{F(3 * std::cos(tau * p / 12)), 6,
                                          F(3 * std::sin(tau * p / 12)), 1};
        const M4 spin = YawPitchRoll(yaw, pitch, roll);
        const M4 cube = Mul(spin, lift);
        const M4 shadow = Shadow(light, {0, 1, 0, 0});

        // Matrices that do not depend on the pass, such as reflect, view and lens, are still
        // checked on every pass, so a value that drifts between passes is caught.
        ExpectMatrixNear(Printed(doc, p, "spin"), spin, "spin");
        ExpectMatrixNear(Printed(doc, p, "cube"), cube, "cube");
        ExpectMatrixNear(Printed(doc, p, "reflect"), reflect, "reflect");
        ExpectMatrixNear(Printed(doc, p, "mirror"), Mul(cube, reflect), "mirror");
        ExpectMatrixNear(Printed(doc, p, "shadow"), shadow, "shadow");
        ExpectMatrixNear(Printed(doc, p, "cubeShadow"), Mul(cube, shadow), "cubeShadow");
        ExpectMatrixNear(Printed(doc, p, "view"), view, "view");
        ExpectMatrixNear(Printed(doc, p, "lens"), lens, "lens");
    }
}

TEST(TurningCubeExample, TablePrintsEveryOperatorOfEveryPass) {
    const RunResult r = RunHost({Example("turning-cube.json"), "--passes", "2"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("pass 0\n"), std::string::npos);
    EXPECT_NE(r.out.find("pass 1\n"), std::string::npos);
    // --passes 2 means passes 0 and 1 are printed and there is no pass 2.
    EXPECT_EQ(r.out.find("pass 2\n"), std::string::npos);
    EXPECT_NE(r.out.find("  cube  OpMultiply (1)\n"), std::string::npos);
    EXPECT_NE(r.out.find("  view  OpLookAt (7)\n"), std::string::npos);
    // The cube's fourth row at pass 0: lifted by 2.
    EXPECT_NE(r.out.find("    0.000000    2.000000    0.000000    1.000000\n"), std::string::npos);
    EXPECT_TRUE(r.err.empty()) << r.err;
}

TEST(TurningCubeExample, SelectPrintsOnlyTheNamedOperatorsOnceEach) {
    // "lens" is selected twice; the checks below expect it to appear once, at the place of its
    // first mention.
    const RunResult r = RunHost({Example("turning-cube.json"), "--json", "-n", "1", "--select",
                                 "lens", "--select", "cube", "--select", "lens"});
    ASSERT_EQ(r.status, 0) << r.err;
    const json doc = json::parse(r.out);
    // Selection keeps the order of first mention (lens, then cube) and drops the repeat.
    ASSERT_EQ(doc.at("operators").size(), 2u);
    EXPECT_EQ(doc["operators"][0]["name"], "lens");
    EXPECT_EQ(doc["operators"][1]["name"], "cube");
    EXPECT_EQ(doc["passes"][0]["matrices"].size(), 2u);
    // The parser keeps one of two equal keys: count them in the text.
    EXPECT_EQ(r.out.find("\"lens\": ["), r.out.rfind("\"lens\": [")) << r.out;
}

struct Expected {
    const char* name;
    int code;
    M4 matrix;
};

// The argument is returned as an M4, so a table entry can spell out a matrix row by row with
// nested braces.
M4 Rows(std::array<std::array<double, 4>, 4> rows) {
    return rows;
}

TEST(AllOperationsExample, EachCodeYieldsItsMatrix) {
    const json doc = RunJson(Example("all-operations.json"));
    const M4 sample = Rows({{{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}}});
    M4 sampleT{};
    for (int r = 0; r < 4; ++r) {
        // The expected transpose swaps row and column indices of the sample.
        for (int c = 0; c < 4; ++c) sampleT[r][c] = sample[c][r];
    }
    M4 row3 = Identity();
    // Only the first two entries of the identity's third row are changed; everything else stays as
    // in the identity.
    row3[2][0] = -5;
    row3[2][1] = 6;
    M4 frame = Rows({{{0, 0, 1, 0}, {0, -1, 0, 0}, {1, 0, 0, 0}, {1, 2, 3, 1}}});
    // Each row gives an operator's name in the example, the operation code it must report and its
    // expected matrix for pass 0. Codes run from 0 to 23, and 99 lies outside that range.
    const Expected cases[] = {
        {"stored", 0, Identity()},
        {"multiply", 1, Mul(Translation(1, 0, 0), RotationZ(std::numbers::pi / 2))},
        {"inverse", 2, Scaling(0.5, 0.25, 0.125)},
        {"movement", 3, Translation(5, 6, 7)},
        {"rotation", 4, RotationZ(std::numbers::pi / 2)},
        {"deviceView", 5, Translation(0, 0, 10)},
        {"orthoZoom", 6, Ortho(2 / (10 * 0.1611), 2 / (10 * 0.21543333), 200, 10000)},
        {"lookAt", 7, LookAt({0, 0, -5}, {0, 0, 0})},
        {"reflect", 8, Scaling(1, 1, -1)},
        {"shadow", 9, Shadow({0, 10, 0, 1}, {0, 1, 0, 0})},
        {"transpose", 10, sampleT},
        {"deviceProjection", 11, Rows({{{1.5, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 1.0001, 1}, {0, 0, -0.10001, 0}}})},
        {"unassigned", 12, Identity()},
        {"deviceWorld", 13, Scaling(2, 2, 2)},
        {"deviceMatrix", 14, Rows({{{0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 1, 0}, {4, 5, 6, 1}}})},
        {"scaleDiagonal", 15, Scaling(2, 3, 4)},
        {"yawPitchRoll", 16, YawPitchRoll(F(0.3), F(0.2), F(0.1))},
        {"axisAngle", 17, RotationZ(F(0.7))},
        {"translation", 18, Translation(1, 2, 3)},
        {"rowLengths", 19, Scaling(2, 3, 4)},
        {"translationToRow3", 20, row3},
        {"basis", 21, Translation(10, 20, 30)},
        {"indexed", 22, Translation(7, 8, 9)},
        {"directionFrame", 23, frame},
        {"outOfRange", 99, Identity()},
    };
    std::map<std::string, int> codes;
    for (const json& op : doc.at("operators")) codes[op.at("name")] = op.at("code");
    // Checking that the counts match, before any lookups, makes sure each printed operator has
    // exactly one row here; otherwise codes[e.name] would silently insert 0 for a name that is
    // missing.
    ASSERT_EQ(codes.size(), std::size(cases));
    for (const Expected& e : cases) {
        SCOPED_TRACE(e.name);
        EXPECT_EQ(codes[e.name], e.code);
        // Every operator is compared at pass 0 only.
        ExpectMatrixNear(Printed(doc, 0, e.name), e.matrix, e.name);
    }
}

TEST(AllOperationsExample, OperatorsAreListedWithNameAndCode) {
    const json doc = RunJson(Example("all-operations.json"));
    for (const json& op : doc.at("operators")) {
        if (op["name"] == "lookAt") {
            EXPECT_EQ(op["op"], "OpLookAt");  // given by number
        }
        if (op["name"] == "outOfRange") {
            // Code 99 has no operation name, so the program prints null for "op" rather than
            // omitting the key or inventing a name.
            EXPECT_TRUE(op["op"].is_null());
        }
    }
}

}  // namespace
}  // namespace hosttest
