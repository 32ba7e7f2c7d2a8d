/*
 * Turns a parsed JSON tree into a SceneDescription in two passes. Read walks the "channels" array
 * in order, and ReadChannel appends each ChannelDescription to channels_ and its unresolved parts
 * (name position, child links) to pending_ at the same index. Resolve then builds index_ from the
 * names, rejects duplicate names and a second device channel, and resolves operator links and
 * device sources against it, so a channel may name one written later in the array. "draw" is read
 * only after Resolve, because ReadObject looks names up in index_. Every fault ends in Error or
 * FailAt, which throw with the file place and never return.
 */
#include "scene_json.h"

#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <limits>
#include <memory>
#include <set>
#include <string_view>
#include <unordered_map>

#include "json_reader.h"
#include "name_index.h"
#include "scene_graph.h"

namespace tool {

namespace {

using Type = JsonValue::Type;

// The largest "index" a child may write; ReadLink rejects anything above it, and children without
// an index get one from ResolveLinks instead.
constexpr int kMaxLinkIndex = 65535;

// A child as written: the kind and index are settled once every channel is known.
struct PendingLink {
    // Copied out of the JSON, since the tree's channel items are emptied after each is read.
    std::string child;
    // Where the child was written: the string itself, or the "channel" value of the object form.
    SourcePos pos;
    // Empty when no "link" was written; ResolveLinks then uses the child's natural link kind.
    std::optional<LinkKind> kind;
    // Empty when no "index" was written; ResolveLinks then gives the lowest index still free under
    // the link kind.
    std::optional<int> index;
    // Set only together with index, so the "linked by position has no index" message can point at
    // the index itself.
    SourcePos indexPos;
};

// What a channel's description needs until the names are resolved; kept beside it, not in
// it, so that the descriptions are handed over whole at the end.
struct PendingChannel {
    // Kept so a duplicate name can be reported with the line and column of the first one.
    SourcePos namePos;
    // In the order written, which decides the indices that unnumbered children receive.
    std::vector<PendingLink> links;
};

// Holds the channels read so far, their pending parts and the name index; Read fills them,
// resolves them and then moves the channels out into the scene.
class SceneReader {
public:
    // file_ is kept by reference, so the string must outlive the reader; ReadSceneJson passes its
    // own parameter, which does.
    explicit SceneReader(const std::string& file) : file_(file) {}

    // Reads `root`, emptying each channel of it once read: the descriptions take the room of
    // the tree, not room beside it.
    SceneDescription Read(JsonValue& root) {
        Expect(root, Type::Object, "the scene");
        // "description" is accepted here but never read.
        CheckKeys(root, {"description", "passes", "channels", "draw"}, "the scene");
        SceneDescription scene;
        scene.file = file_;
        if (const JsonMember* m = root.Find("passes")) {
            // The range is checked before the cast, so it cannot wrap; when "passes" is absent the
            // scene keeps its default.
            scene.passes = static_cast<std::uint32_t>(ReadInteger(m->value, "\"passes\"", 0,
                                                                  kMaxPasses));
        }
        JsonMember* channels = root.Find("channels");
        // Error throws, so channels is never dereferenced while null.
        if (channels == nullptr) Error(root.pos, "the scene has no \"channels\" array");
        Expect(channels->value, Type::Array, "\"channels\"");
        // Both vectors are sized up front and grow index for index, one entry per channel.
        channels_.reserve(channels->value.items.size());
        pending_.reserve(channels->value.items.size());
        for (JsonValue& item : channels->value.items) {
            ReadChannel(item);
            // Replacing the item frees its subtree; ReadChannel keeps copies of what it needs,
            // never pointers into the item.
            item = JsonValue();
        }

        // Must precede ReadDraw: drawn objects are looked up in index_, which Resolve fills.
        Resolve();
        if (const JsonMember* m = root.Find("draw")) scene.draw = ReadDraw(m->value);

        scene.channels = std::move(channels_);
        pending_ = std::vector<PendingChannel>();  // freed before the graph is built
        // Runs the cycle check on the finished channels; a cycle throws before the scene is
        // returned.
        CheckSceneGraph(scene);
        return scene;
    }

private:
    // ---- Messages ----

    std::string Place(SourcePos pos) const {
        return TextPlace(file_, pos);
    }

    // Every caller relies on this never returning, e.g. dereferencing a Find result right after a
    // null check that ends in Error.
    [[noreturn]] void Error(SourcePos pos, const std::string& what) const {
        FailAt(Place(pos), what);
    }

    void Expect(const JsonValue& v, Type type, const std::string& what) const {
        if (v.type == type) return;
        // A throwaway value of the wanted type, made only so Describe can word the expected type
        // in the message.
        JsonValue wanted;
        wanted.type = type;
        Error(v.pos, what + " must be " + wanted.Describe() + ", not " + v.Describe());
    }

    void CheckKeys(const JsonValue& object, std::initializer_list<std::string_view> allowed,
                   const std::string& what) const {
        // Only the first unknown key is reported; the message lists every allowed key joined by ",
        // ", e.g. "(expected from, step)" for a ramp.
        for (const JsonMember& m : object.members) {
            bool known = false;
            for (std::string_view k : allowed) known = known || m.key == k;
            if (known) continue;
            std::string list;
            for (std::string_view k : allowed) {
                if (!list.empty()) list += ", ";
                list += k;
            }
            Error(m.keyPos, "unknown key " + Quoted(m.key) + " in " + what + " (expected " +
                                list + ")");
        }
    }

    // ---- Values ----

    std::int64_t ReadInteger(const JsonValue& v, const std::string& what, std::int64_t low,
                             std::int64_t high) const {
        // Both bounds are inclusive; a non-integral number such as 2.5 fails like a string would,
        // with the same message.
        if (v.type != Type::Number || !v.integral || v.integer < low || v.integer > high) {
            Error(v.pos, what + " must be an integer from " + std::to_string(low) + " to " +
                             std::to_string(high));
        }
        return v.integer;
    }

    double ReadNumber(const JsonValue& v, const std::string& what) const {
        Expect(v, Type::Number, what);
        return v.number;
    }

    std::string ReadString(const JsonValue& v, const std::string& what) const {
        Expect(v, Type::String, what);
        return v.text;
    }

    ValueFunction ReadValue(const JsonValue& v, const std::string& what) const {
        if (v.type == Type::Number) {
            // A number beyond float's range is refused rather than becoming infinite; %g fits any
            // double in the 32-byte buffer.
            if (!FitsFloat(v.number)) {
                char number[32];
                std::snprintf(number, sizeof number, "%g", v.number);
                Error(v.pos, what + ": " + number + " is beyond the range of a 32-bit float");
            }
            return ValueFunction::Constant(v.number);
        }
        // Exactly one member is allowed; its key picks the function and its value holds the
        // parameters.
        if (v.type != Type::Object || v.members.size() != 1) {
            Error(v.pos, what + " must be a number or an object with one of \"ramp\", "
                                "\"sine\", \"cosine\"");
        }
        const JsonMember& m = v.members.front();
        ValueFunction f;
        if (m.key == "ramp") {
            Expect(m.value, Type::Object, "\"ramp\"");
            CheckKeys(m.value, {"from", "step"}, "a ramp");
            // A ramp stores from in p[0] (0 when absent) and the required step in p[1].
            f.kind = ValueKind::Ramp;
            f.p[0] = Param(m.value, "from", 0.0);
            const JsonMember* step = m.value.Find("step");
            if (step == nullptr) Error(m.value.pos, "a ramp needs a \"step\"");
            f.p[1] = ReadNumber(step->value, "\"step\"");
            return f;
        }
        if (m.key == "sine" || m.key == "cosine") {
            Expect(m.value, Type::Object, Quoted(m.key));
            CheckKeys(m.value, {"amplitude", "period", "phase", "offset"}, "a " + m.key);
            // Sine and cosine share one layout: amplitude in p[0] (default 1), the required period
            // in p[1], phase in p[2] and offset in p[3] (both default 0).
            f.kind = m.key == "sine" ? ValueKind::Sine : ValueKind::Cosine;
            f.p[0] = Param(m.value, "amplitude", 1.0);
            const JsonMember* period = m.value.Find("period");
            if (period == nullptr) Error(m.value.pos, "a " + m.key + " needs a \"period\"");
            f.p[1] = ReadNumber(period->value, "\"period\"");
            // A period written as 0 is refused, with the message at the period's own position.
            if (f.p[1] == 0.0) Error(period->value.pos, "\"period\" must not be 0");
            f.p[2] = Param(m.value, "phase", 0.0);
            f.p[3] = Param(m.value, "offset", 0.0);
            return f;
        }
        Error(m.keyPos, "unknown value function " + Quoted(m.key) +
                            " (expected \"ramp\", \"sine\" or \"cosine\")");
    }

    // An absent key gives the fallback; a present one must be a number, else ReadNumber throws.
    double Param(const JsonValue& object, const char* key, double fallback) const {
        const JsonMember* m = object.Find(key);
        return m == nullptr ? fallback : ReadNumber(m->value, Quoted(key));
    }

    Vector3Function ReadVector(const JsonValue& v, const std::string& what) const {
        if (v.type != Type::Array || v.items.size() != 3) {
            Error(v.pos, what + " must be an array of 3 values");
        }
        Vector3Function out;
        // Each component goes through ReadValue, so any of the three may be a constant or a
        // function.
        for (std::size_t i = 0; i < 3; ++i) out[i] = ReadValue(v.items[i], what);
        return out;
    }

    MatrixFunction ReadMatrix(const JsonValue& v, const std::string& what) const {
        // Starting from identity lets the translation and scaling forms fill only their three
        // entries and leave the rest as identity.
        MatrixFunction out = IdentityFunction();
        if (v.type == Type::String && v.text == "identity") return out;
        if (v.type == Type::Array && v.items.size() == 16) {
            for (std::size_t i = 0; i < 16; ++i) out[i] = ReadValue(v.items[i], what);
            return out;
        }
        if (v.type == Type::Array && v.items.size() == 4) {
            for (std::size_t r = 0; r < 4; ++r) {
                const JsonValue& row = v.items[r];
                if (row.type != Type::Array || row.items.size() != 4) {
                    Error(row.pos, what + ": each row must be an array of 4 values");
                }
                // Rows are stored one after another: row r, column c lands at r * 4 + c, the same
                // order as the 16-value form.
                for (std::size_t c = 0; c < 4; ++c) out[r * 4 + c] = ReadValue(row.items[c], what);
            }
            return out;
        }
        if (v.type == Type::Object && v.members.size() == 1) {
            const JsonMember& m = v.members.front();
            if (m.key == "translation" || m.key == "scaling") {
                const Vector3Function t = ReadVector(m.value, Quoted(m.key));
                // Translation fills entries 12, 13, 14 (stride 1, the last row); scaling fills 0,
                // 5, 10 (stride 5, the diagonal). E.g. {"scaling": [2, 3, 4]} gives 2 at 0, 3 at 5
                // and 4 at 10.
                const std::size_t first = m.key == "translation" ? 12 : 0;
                const std::size_t stride = m.key == "translation" ? 1 : 5;
                for (std::size_t i = 0; i < 3; ++i) out[first + i * stride] = t[i];
                return out;
            }
        }
        Error(v.pos, what + " must be \"identity\", 16 values, 4 rows of 4 values, "
                            "{\"translation\": [x, y, z]} or {\"scaling\": [x, y, z]}");
    }

    // ---- Channels ----

    // Appends the channel to channels_, and what is left to resolve to pending_.
    void ReadChannel(const JsonValue& v) {
        // Name and kind are required and checked first; the kind then decides which other keys are
        // allowed.
        Expect(v, Type::Object, "a channel");
        ChannelDescription desc;
        PendingChannel p;
        const JsonMember* name = v.Find("name");
        if (name == nullptr) Error(v.pos, "a channel needs a \"name\"");
        desc.name = ReadString(name->value, "\"name\"");
        p.namePos = name->value.pos;
        // The channel's place is where its name was written, the same position used for
        // duplicate-name messages.
        desc.place = FilePlace::InText(p.namePos);
        CheckName(desc.name, p.namePos);

        const JsonMember* kind = v.Find("kind");
        if (kind == nullptr) Error(v.pos, "channel " + Quoted(desc.name) + " needs a \"kind\"");
        const std::string kindName = ReadString(kind->value, "\"kind\"");
        const std::optional<ChannelKind> k = KindFromName(kindName);
        if (!k) {
            Error(kind->value.pos, "unknown channel kind " + Quoted(kindName) +
                                       " (expected matrix, vector, scalar, indexed-matrix, "
                                       "device or operator)");
        }
        desc.kind = *k;
        // Names the channel and its kind as written in every key message below, e.g. channel "arm"
        // (matrix).
        const std::string what = "channel " + Quoted(desc.name) + " (" + kindName + ")";

        switch (*k) {
            case ChannelKind::Matrix:
                CheckKeys(v, {"name", "kind", "description", "value"}, what);
                if (const JsonMember* m = v.Find("value")) {
                    // "value" is optional for these kinds; when absent the pointer stays empty.
                    desc.matrix = std::make_unique<MatrixFunction>(ReadMatrix(m->value, "\"value\""));
                }
                break;
            case ChannelKind::Vector:
                CheckKeys(v, {"name", "kind", "description", "value"}, what);
                if (const JsonMember* m = v.Find("value")) {
                    desc.vector = std::make_unique<Vector3Function>(ReadVector(m->value, "\"value\""));
                }
                break;
            case ChannelKind::Scalar:
                CheckKeys(v, {"name", "kind", "description", "value"}, what);
                if (const JsonMember* m = v.Find("value")) {
                    desc.scalar = std::make_unique<ValueFunction>(ReadValue(m->value, "\"value\""));
                }
                break;
            case ChannelKind::IndexedMatrix:
                CheckKeys(v, {"name", "kind", "description", "matrices"}, what);
                if (const JsonMember* m = v.Find("matrices")) {
                    Expect(m->value, Type::Array, "\"matrices\"");
                    for (const JsonValue& item : m->value.items) {
                        // Matrices are appended in the order written, so each one's place in table
                        // is its position in the array.
                        desc.table.push_back(ReadMatrix(item, "each of \"matrices\""));
                    }
                }
                break;
            case ChannelKind::Device:
                CheckKeys(v, {"name", "kind", "description", "view", "projection", "world",
                              "camera", "matrix"},
                          what);
                // Each device state is looked up under the key DeviceStateName gives it; a state
                // without a key keeps a default DeviceSource.
                for (int s = 0; s < kDeviceStateCount; ++s) {
                    const auto state = static_cast<DeviceState>(s);
                    if (const JsonMember* m = v.Find(DeviceStateName(state))) {
                        desc.device[static_cast<std::size_t>(s)] = ReadSource(m->value, m->key);
                    }
                }
                break;
            case ChannelKind::Operator:
                CheckKeys(v, {"name", "kind", "description", "op", "children"}, what);
                if (const JsonMember* m = v.Find("op")) desc.opCode = ReadOperation(m->value);
                if (const JsonMember* m = v.Find("children")) {
                    Expect(m->value, Type::Array, "\"children\"");
                    // Children stay unresolved here because they may name channels later in the
                    // array.
                    for (const JsonValue& item : m->value.items) p.links.push_back(ReadLink(item));
                }
                break;
        }
        // Pushed together so pending_[i] always belongs to channels_[i]; Resolve depends on that
        // pairing.
        channels_.push_back(std::move(desc));
        pending_.push_back(std::move(p));
    }

    void CheckName(const std::string& name, SourcePos pos) const {
        if (const char* problem = ChannelNameProblem(name)) Error(pos, problem);
    }

    std::int32_t ReadOperation(const JsonValue& v) const {
        if (v.type == Type::String) {
            // A name is mapped by OperationFromName; a number is accepted as any 32-bit integer
            // and not checked against known codes.
            const std::optional<std::int32_t> code = OperationFromName(v.text);
            if (!code) {
                Error(v.pos, "unknown operation " + Quoted(v.text) +
                                 " (the names are OpStoredMatrix ... OpDirectionFrame, listed in "
                                 "docs/operations.md; or give the code as a number)");
            }
            return *code;
        }
        return static_cast<std::int32_t>(ReadInteger(v, "\"op\"",
                                                     std::numeric_limits<std::int32_t>::min(),
                                                     std::numeric_limits<std::int32_t>::max()));
    }

    PendingLink ReadLink(const JsonValue& v) const {
        PendingLink link;
        link.pos = v.pos;
        // A bare name leaves kind and index empty, to be settled by ResolveLinks.
        if (v.type == Type::String) {
            link.child = v.text;
            return link;
        }
        if (v.type != Type::Object) {
            Error(v.pos, "a child must be a channel name or an object with \"channel\", and "
                         "optionally \"link\" and \"index\"");
        }
        CheckKeys(v, {"channel", "link", "index"}, "a child");
        const JsonMember* channel = v.Find("channel");
        if (channel == nullptr) Error(v.pos, "a child needs a \"channel\"");
        link.child = ReadString(channel->value, "\"channel\"");
        // For the object form the position moves to the "channel" value, so messages point at the
        // name.
        link.pos = channel->value.pos;
        if (const JsonMember* m = v.Find("link")) {
            const std::string name = ReadString(m->value, "\"link\"");
            link.kind = LinkKindFromName(name);
            if (!link.kind) {
                Error(m->value.pos, "unknown link kind " + Quoted(name) +
                                        " (expected matrix, vector, scalar, indexed-matrix or "
                                        "position)");
            }
        }
        if (const JsonMember* m = v.Find("index")) {
            link.index = static_cast<int>(ReadInteger(m->value, "\"index\"", 0, kMaxLinkIndex));
            link.indexPos = m->value.pos;
        }
        return link;
    }

    DeviceSource ReadSource(const JsonValue& v, const std::string& key) const {
        DeviceSource source;
        // Both the text place and the file place are kept; ResolveSources reports through the text
        // one.
        source.place = Place(v.pos);
        source.at = FilePlace::InText(v.pos);
        // Only an object with exactly one member, "from", is a channel reference; anything else,
        // including other one-key objects such as {"translation": ...}, is read as a matrix.
        if (v.type == Type::Object && v.members.size() == 1 && v.members.front().key == "from") {
            source.type = DeviceSource::Type::Channel;
            source.channel = ReadString(v.members.front().value, "\"from\"");
            return source;
        }
        source.value = ReadMatrix(v, Quoted(key) + " (a matrix, or {\"from\": \"channel\"})");
        return source;
    }

    // ---- Drawing ----

    DrawDescription ReadDraw(const JsonValue& v) const {
        Expect(v, Type::Object, "\"draw\"");
        CheckKeys(v, {"objects", "mesh", "width", "height", "pass", "planeSize"}, "\"draw\"");
        DrawDescription draw;
        if (const JsonMember* m = v.Find("objects")) {
            Expect(m->value, Type::Array, "\"objects\"");
            for (const JsonValue& item : m->value.items) {
                // Checked before each push, so the first item beyond MaxDrawObjects for this
                // channel count is the one reported.
                if (draw.objects.size() == MaxDrawObjects(channels_.size())) {
                    Error(item.pos, TooManyDrawObjects(channels_.size()));
                }
                draw.objects.push_back(ReadObject(item));
            }
        }
        if (const JsonMember* m = v.Find("mesh")) {
            const std::string name = ReadString(m->value, "\"mesh\"");
            const std::optional<MeshKind> mesh = MeshFromName(name);
            if (!mesh) {
                Error(m->value.pos,
                      "unknown mesh " + Quoted(name) + " (expected cube, tetrahedron or octahedron)");
            }
            draw.mesh = *mesh;
        }
        if (const JsonMember* m = v.Find("width")) {
            draw.width = static_cast<std::uint32_t>(
                ReadInteger(m->value, "\"width\"", kMinPictureSize, kMaxPictureSize));
        }
        if (const JsonMember* m = v.Find("height")) {
            draw.height = static_cast<std::uint32_t>(
                ReadInteger(m->value, "\"height\"", kMinPictureSize, kMaxPictureSize));
        }
        if (const JsonMember* m = v.Find("pass")) {
            // A pass from 0 to kMaxPasses - 1; the place is saved as text so the later check
            // against the pass count can still name it.
            draw.pass = ReadInteger(m->value, "\"pass\"", 0, kMaxPasses - 1);
            // Checked against the passes once --passes has had its say.
            draw.passPlace = Place(m->value.pos);
        }
        if (const JsonMember* m = v.Find("planeSize")) {
            draw.planeSize = ReadNumber(m->value, "\"planeSize\"");
            // Written as !(> 0) so that every value not greater than 0, NaN included, fails along
            // with values above 1e6.
            if (!(draw.planeSize > 0.0) || draw.planeSize > 1e6) {
                Error(m->value.pos, "\"planeSize\" must be greater than 0 and at most 1e6");
            }
        }
        return draw;
    }

    DrawObject ReadObject(const JsonValue& v) const {
        DrawObject object;
        object.place = Place(v.pos);
        if (v.type == Type::String) {
            object.channel = v.text;
        } else {
            Expect(v, Type::Object, "a drawn object");
            CheckKeys(v, {"channel", "style"}, "a drawn object");
            const JsonMember* channel = v.Find("channel");
            if (channel == nullptr) Error(v.pos, "a drawn object needs a \"channel\"");
            object.channel = ReadString(channel->value, "\"channel\"");
            // The place moves from the object to its "channel" value, so a lookup failure below
            // points at the name.
            object.place = Place(channel->value.pos);
            if (const JsonMember* m = v.Find("style")) {
                const std::string name = ReadString(m->value, "\"style\"");
                const std::optional<DrawStyle> style = DrawStyleFromName(name);
                if (!style) {
                    Error(m->value.pos,
                          "unknown style " + Quoted(name) + " (expected solid, mirror or shadow)");
                }
                object.style = *style;
            }
        }
        // Relies on index_ being filled, which Read guarantees by calling Resolve before ReadDraw.
        const std::size_t at = index_.Find(object.channel, NameOf());
        if (at == NameIndex::kNone) FailAt(object.place, "no channel named " + Quoted(object.channel));
        const ChannelDescription& target = channels_[at];
        // Only kinds for which DeliversMatrix holds can place a drawn object; others fail with the
        // channel's kind named.
        if (!DeliversMatrix(target.kind)) {
            FailAt(object.place, Quoted(object.channel) + " is a " + KindName(target.kind) +
                                     " channel; a drawn object is placed by a matrix channel or "
                                     "an operator");
        }
        return object;
    }

    // ---- Names and links ----

    void Resolve() {
        const ChannelDescription* device = nullptr;
        index_.Reserve(channels_.size());
        for (std::size_t i = 0; i < channels_.size(); ++i) {
            const ChannelDescription& c = channels_[i];
            // Looked up before Add, so a hit is always an earlier channel. E.g. names a, b, a: at
            // i = 2 Find returns 0, and the message at the third name cites the first one's line
            // and column.
            const std::size_t taken = index_.Find(c.name, NameOf());
            if (taken != NameIndex::kNone) {
                const SourcePos first = pending_[taken].namePos;
                Error(pending_[i].namePos, "duplicate channel name " + Quoted(c.name) +
                                               " (first used at line " + std::to_string(first.line) +
                                               ", column " + std::to_string(first.column) + ")");
            }
            index_.Add(i, NameOf());
            if (c.kind == ChannelKind::Device) {
                if (device != nullptr) {
                    Error(pending_[i].namePos,
                          "a scene has at most one device channel (the first is " +
                              Quoted(device->name) + ")");
                }
                // Pointing into channels_ is stable here: nothing is appended while Resolve runs.
                device = &c;
            }
        }
        // A second pass, so every name is already in index_ when links and sources look theirs up.
        for (std::size_t i = 0; i < channels_.size(); ++i) {
            if (channels_[i].kind == ChannelKind::Operator) ResolveLinks(channels_[i], pending_[i]);
            if (channels_[i].kind == ChannelKind::Device) ResolveSources(channels_[i]);
        }
    }

    void ResolveLinks(ChannelDescription& parent, PendingChannel& pending) {
        // Indices in use under each link kind: an unnumbered child takes the lowest free one,
        // as the host does. Indices are only ever added, so the lowest free one never goes
        // down: the search resumes where the last one stopped, and each index is passed once.
        std::array<std::set<int>, 5> used;
        std::array<int, 5> lowestFree{};
        parent.children.reserve(pending.links.size());
        for (PendingLink& link : pending.links) {
            const std::size_t at = index_.Find(link.child, NameOf());
            if (at == NameIndex::kNone) {
                Error(link.pos, "no channel named " + Quoted(link.child) + " (a child of " +
                                    Quoted(parent.name) + ")");
            }
            const ChannelDescription& child = channels_[at];
            // A child written without "link" takes its natural kind; only that kind or Position is
            // accepted.
            const LinkKind natural = NaturalLinkKind(child.kind);
            const LinkKind kind = link.kind.value_or(natural);
            if (kind != LinkKind::Position && kind != natural) {
                Error(link.pos, "link kind " + Quoted(LinkKindName(kind)) + " does not fit " +
                                    Quoted(child.name) + ", a " + KindName(child.kind) +
                                    " channel" +
                                    (natural == LinkKind::Position
                                         ? std::string(" (link it by position)")
                                         : " (use " + Quoted(LinkKindName(natural)) +
                                               " or \"position\")"));
            }
            // Checked here, not where the child is read: a device channel is linked by
            // position without saying so.
            if (kind == LinkKind::Position && link.index) {
                Error(link.indexPos, "a child linked by position has no \"index\"");
            }
            LinkDescription resolved;
            // The name can be moved out: pending_ is discarded once Resolve is done.
            resolved.child = std::move(link.child);
            resolved.kind = kind;
            resolved.place = Place(link.pos);
            resolved.at = FilePlace::InText(link.pos);
            if (kind != LinkKind::Position) {
                std::set<int>& taken = used[static_cast<std::size_t>(kind)];
                int index = 0;
                // E.g. under one kind, children A (index 1), B, C: A takes 1; B finds 0 free and
                // takes 0; C steps past 0 and 1 and takes 2. A later explicit 0 or 2 would fail as
                // already taken.
                if (link.index) {
                    index = *link.index;
                    if (taken.contains(index)) {
                        Error(link.pos, "index " + std::to_string(index) + " under link kind " +
                                            Quoted(LinkKindName(kind)) + " of " +
                                            Quoted(parent.name) + " is already taken");
                    }
                } else {
                    int& lowest = lowestFree[static_cast<std::size_t>(kind)];
                    while (taken.contains(lowest)) ++lowest;
                    index = lowest;
                }
                taken.insert(index);
                resolved.index = index;
            }
            parent.children.push_back(std::move(resolved));
        }
    }

    // Only sources of type Channel are checked; inline matrices were fully read in ReadSource.
    void ResolveSources(const ChannelDescription& device) const {
        for (int s = 0; s < kDeviceStateCount; ++s) {
            const DeviceSource& source = device.device[static_cast<std::size_t>(s)];
            if (source.type != DeviceSource::Type::Channel) continue;
            const std::size_t at = index_.Find(source.channel, NameOf());
            if (at == NameIndex::kNone) FailAt(source.place, "no channel named " + Quoted(source.channel));
            const ChannelDescription& from = channels_[at];
            // As for drawn objects, the source must be a kind for which DeliversMatrix holds.
            if (!DeliversMatrix(from.kind)) {
                FailAt(source.place, Quoted(from.name) + " is a " + KindName(from.kind) +
                                         " channel; the device's " +
                                         DeviceStateName(static_cast<DeviceState>(s)) +
                                         " needs a matrix channel or an operator");
            }
        }
    }

    // A reference to the caller's string, not a copy.
    const std::string& file_;
    std::vector<ChannelDescription> channels_;
    std::vector<PendingChannel> pending_;  // beside channels_, index for index
    NameIndex index_;  // of channels_, filled once every channel is read

    // Gives index_ the names of channels_.
    struct Names {
        // A pointer, not a copy: index_ stores only indices and reads each name from channels_ as
        // it stands when Find or Add is called.
        const std::vector<ChannelDescription>* channels;
        std::string_view operator()(std::size_t i) const {
            return (*channels)[i].name;
        }
    };
    Names NameOf() const {
        return Names{&channels_};
    }
};

}  // namespace

SceneDescription ReadSceneJson(std::string_view text, const std::string& file) {
    // A parse failure throws from ParseJson before any reading starts.
    JsonValue root = ParseJson(text, file);
    return SceneReader(file).Read(root);
}

}  // namespace tool
