// The picture: a well-formed SVG document with the planes and the placed meshes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "program_runner.h"

namespace hosttest {
namespace {

// A parsed XML element: attributes are keyed by name so a repeat is detected on insertion, and
// children keep their document order.
struct Element {
    std::string name;
    std::map<std::string, std::string> attributes;
    std::vector<Element> children;
};

// Just enough XML for what the program writes: a prolog, elements, attributes in double
// quotes, text between them. Any fault fails the test and returns what was read so far.
class XmlReader {
public:
    // s_ is a reference, so the text passed in must outlive the reader; the tests pass a named
    // local.
    explicit XmlReader(const std::string& text) : s_(text) {}

    // Requires the exact prolog at offset 0, then a single root element with nothing but
    // whitespace after it.
    Element Document() {
        Element root;
        const std::string prolog = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
        EXPECT_EQ(s_.compare(0, prolog.size(), prolog), 0) << "no XML prolog";
        pos_ = prolog.size();
        Space();
        root = ReadElement();
        Space();
        EXPECT_EQ(pos_, s_.size()) << "content after the root element";
        return root;
    }

private:
    void Space() {
        while (pos_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[pos_]))) ++pos_;
    }
    // Accepts letters, digits, '-', ':' and '_'. An empty name fails the test but still returns ""
    // and leaves pos_ unchanged.
    std::string Name() {
        const std::size_t start = pos_;
        while (pos_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[pos_])) ||
                                    s_[pos_] == '-' || s_[pos_] == ':' || s_[pos_] == '_')) {
            ++pos_;
        }
        EXPECT_GT(pos_, start) << "name expected at " << start;
        return s_.substr(start, pos_ - start);
    }
    // Expects pos_ at '<'. It reads attributes until "/>", which returns at once as an empty
    // element, or until '>'. After '>' it reads text and children up to the matching closing tag.
    Element ReadElement() {
        Element e;
        if (s_[pos_] != '<') {
            ADD_FAILURE() << "element expected at " << pos_;
            return e;
        }
        ++pos_;
        e.name = Name();
        for (;;) {
            Space();
            if (pos_ >= s_.size()) {
                ADD_FAILURE() << "document ends inside <" << e.name << ">";
                return e;
            }
            if (s_.compare(pos_, 2, "/>") == 0) {
                pos_ += 2;
                return e;
            }
            if (s_[pos_] == '>') break;
            const std::string key = Name();
            EXPECT_EQ(s_[pos_], '=');
            EXPECT_EQ(s_[pos_ + 1], '"');
            pos_ += 2;
            // A value runs to the next double quote, and entities are kept as raw text.
            const std::size_t end = s_.find('"', pos_);
            const std::string value = s_.substr(pos_, end - pos_);
            EXPECT_EQ(value.find('<'), std::string::npos);
            // emplace returns false as its second member when the key is already present, so a
            // repeated attribute is reported.
            EXPECT_TRUE(e.attributes.emplace(key, value).second) << "repeated attribute " << key;
            pos_ = end + 1;
        }
        ++pos_;
        for (;;) {
            while (pos_ < s_.size() && s_[pos_] != '<') ++pos_;  // text
            if (pos_ >= s_.size()) {
                ADD_FAILURE() << "<" << e.name << "> never closed";
                return e;
            }
            // "</" ends this element; any other '<' starts a child, which is read recursively.
            if (s_.compare(pos_, 2, "</") == 0) {
                pos_ += 2;
                EXPECT_EQ(Name(), e.name) << "mismatched closing tag";
                EXPECT_EQ(s_[pos_], '>');
                ++pos_;
                return e;
            }
            e.children.push_back(ReadElement());
        }
    }

    const std::string& s_;
    std::size_t pos_ = 0;
};

// True only when strtod reads the whole string as a finite number, so "12px", "" and "nan" all
// return false.
bool IsNumber(const std::string& text) {
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    return !text.empty() && *end == '\0' && std::isfinite(v);
}

TEST(Picture, TurningCubeIsWellFormedWithPlanesAndMeshes) {
    TempDir dir;
    const std::string svg = dir.Path("cube.svg").string();
    const RunResult r = RunHost({Example("turning-cube.json"), "--quiet", "--svg", svg});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string text = ReadText(svg);
    const Element root = XmlReader(text).Document();
    ASSERT_EQ(root.name, "svg");
    EXPECT_EQ(root.attributes.at("xmlns"), "http://www.w3.org/2000/svg");
    EXPECT_EQ(root.attributes.at("width"), "640");
    EXPECT_EQ(root.attributes.at("height"), "480");

    // Counts the line children of all g groups, per class.
    std::map<std::string, int> groups;  // class -> lines
    int planes = 0;
    for (const Element& e : root.children) {
        EXPECT_TRUE(e.name == "title" || e.name == "rect" || e.name == "g" || e.name == "circle" ||
                    e.name == "text")
            << e.name;
        if (e.name != "g") continue;
        const std::string cls = e.attributes.at("class");
        // The comparison adds 0 or 1.
        planes += cls == "plane";
        for (const Element& line : e.children) {
            ASSERT_EQ(line.name, "line");
            for (const char* k : {"x1", "y1", "x2", "y2"}) {
                ASSERT_TRUE(IsNumber(line.attributes.at(k))) << line.attributes.at(k);
            }
            ++groups[cls];
        }
    }
    // The reflection and the shadow each draw their plane: a grid of 9 + 9 lines.
    EXPECT_EQ(planes, 2);
    // Two planes of 9 + 9 lines each give 36 lines.
    EXPECT_EQ(groups["plane"], 36);
    // Every edge of the cube, its mirror image and its shadow is in view.
    EXPECT_EQ(groups["object solid"], 12);
    EXPECT_EQ(groups["object mirror"], 12);
    EXPECT_EQ(groups["object shadow"], 12);
    // This searches the raw text, not the parsed tree.
    EXPECT_NE(text.find("pass 11"), std::string::npos);  // the last pass by default
}

TEST(Picture, DrawOptionsChooseObjectMeshAndPass) {
    TempDir dir;
    const std::string svg = dir.Path("tetra.svg").string();
    const RunResult r = RunHost({Example("turning-cube.json"), "-q", "--svg", svg, "--draw",
                                 "cube", "--mesh", "tetrahedron", "--draw-pass", "3", "--size",
                                 "320x200"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string text = ReadText(svg);
    const Element root = XmlReader(text).Document();
    EXPECT_EQ(root.attributes.at("width"), "320");
    int objects = 0;
    for (const Element& e : root.children) {
        // Only groups whose class starts with "object" are counted, which leaves out the planes.
        // With one channel drawn, exactly one such group is expected.
        if (e.name == "g" && e.attributes.at("class").starts_with("object")) {
            ++objects;
            EXPECT_EQ(e.attributes.at("data-channel"), "cube");
            EXPECT_EQ(e.children.size(), 6u);  // a tetrahedron's edges
        }
    }
    EXPECT_EQ(objects, 1);
    EXPECT_NE(text.find("pass 3"), std::string::npos);
}

TEST(Picture, PassesOptionReachesTheScenesDrawnPass) {
    TempDir dir;
    // The scene asks for 1 pass but draws pass 3; "-n 4" raises the pass count so that pass 3
    // exists.
    WriteText(dir.Path("scene.json"),
              R"({"passes": 1, "channels": [{"name": "m", "kind": "matrix"}],
                  "draw": {"objects": ["m"], "pass": 3}})");
    const std::string svg = dir.Path("m.svg").string();
    const RunResult r = RunHost({dir.Path("scene.json").string(), "-q", "-n", "4", "--svg", svg});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(ReadText(svg).find("pass 3"), std::string::npos);
}

// A failed run leaves the previous picture and no temporary file, and prints nothing or a
// whole JSON document.
TEST(Picture, FailedRunLeavesThePreviousPictureAlone) {
    struct Case {
        std::vector<std::string> args;
        RunLimits limits;
        int status;
        const char* message;
    };
    // One case fails while the options are checked (exit 2), the other while the picture is
    // written (exit 1).
    const Case cases[] = {
        {{"--draw", "nope"}, {}, 2, "--draw: no channel named \"nope\""},
        // Room for the results but not for the picture, written after them.
        {{"-n", "1", "--select", "cube"}, RunLimits{1000}, 1, "keep.svg: File too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        TempDir dir;
        const std::string svg = dir.Path("keep.svg").string();
        // This text must still be there afterwards, showing that the picture was never replaced.
        WriteText(svg, "previous");
        std::vector<std::string> args{Example("turning-cube.json"), "--json", "--svg", svg};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const RunResult r = RunHost(args, c.limits);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_TRUE(r.out.empty() || nlohmann::json::accept(r.out)) << r.out;
        EXPECT_EQ(ReadText(svg), "previous");
        // The count of 1 is keep.svg alone.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Dir()),
                                std::filesystem::directory_iterator()),
                  1);
    }
}

}  // namespace
}  // namespace hosttest
