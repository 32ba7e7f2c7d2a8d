/*
 * Converts between a live scene and the bytes of its file: the engine writes its channel sections
 * and LINK blocks, then this code appends a HOST block of the program's own data and a CRCS block
 * of per-block CRC-32s. Loading reverses the steps in a fixed order: the engine loader's own
 * check, then the checksums, then each channel section through the channel's LoadChannel, then the
 * links, then the HOST block, which supplies names and values. A cycle check over links and device
 * sources follows, and finally the values of pass 0 are applied. Every problem found throws with
 * the byte offset where it lies.
 */
#include "scene_file.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "byte_io.h"
#include "diagnostics.h"
#include "scene_graph.h"
#include "utf8_check.h"

namespace tool {

namespace {

// Tags are four characters; Block::tag keeps a fifth byte, zeroed, so these compare with strcmp.
constexpr char kHostTag[] = "HOST";
constexpr char kChecksumTag[] = "CRCS";
constexpr char kLinkTag[] = "LINK";
constexpr char kBaseTag[] = "BASE";
// ReadHostBlock accepts only this exact version, so any change to the HOST layout needs a new
// number there too.
constexpr std::uint32_t kHostVersion = 1;
// LINK: parent number, child number, link GUID, link index.
constexpr std::size_t kLinkSize = 28;
// Bounds the matrix count of an animated table read from a file, before the count is compared with
// the channel's.
constexpr std::uint32_t kMaxTableSize = 1u << 20;
// In the HOST block: a function is its kind byte and four float64 parameters; a drawn
// object its channel number and style byte.
constexpr std::size_t kFunctionBytes = 1 + 4 * 8;
// 16 functions of 33 bytes each: 528 bytes, the smallest a stored matrix can be, used to reject
// counts the remaining bytes cannot hold.
constexpr std::size_t kMatrixFunctionBytes = 16 * kFunctionBytes;
constexpr std::size_t kDrawObjectBytes = 4 + 1;

// One top-level block as found by walking headers; offset and size together give the span that its
// checksum covers.
struct Block {
    char tag[5];
    std::size_t offset;  // of the block header
    std::size_t size;    // of the data
};

// The top-level blocks of a validated image.
std::vector<Block> TopLevelBlocks(std::span<const unsigned char> image) {
    std::vector<Block> blocks;
    // Each header's size field is trusted only while the data fits in the image: the walk stops at
    // the first block that would run past the end, so every returned block lies entirely inside
    // the image.
    std::size_t pos = kKelFileHeaderSize;
    while (pos + kKelBlockHeaderSize <= image.size()) {
        Block b{};
        std::memcpy(b.tag, image.data() + pos, 4);
        b.offset = pos;
        b.size = GetU32(image.data() + pos + 4);
        if (b.size > image.size() - pos - kKelBlockHeaderSize) break;
        blocks.push_back(b);
        pos += kKelBlockHeaderSize + b.size;
    }
    return blocks;
}

// Reads 16 bytes: the first three fields little-endian, as in the LINK and BASE data, and the last
// eight as raw bytes.
GUID GuidFromBytes(const unsigned char* b) {
    GUID g{};
    g.Data1 = GetU32(b);
    g.Data2 = static_cast<std::uint16_t>(b[4] | (b[5] << 8));
    g.Data3 = static_cast<std::uint16_t>(b[6] | (b[7] << 8));
    std::memcpy(g.Data4, b + 8, 8);
    return g;
}

std::string GuidText(const GUID& g) {
    char text[kGuidTextSize];
    GuidToString(g, text);
    return text;
}

// Linear search over the six kinds; a type that matches none gives nullopt, which the loader
// reports with the GUID as text.
std::optional<ChannelKind> KindOfType(const GUID& type) {
    for (const ChannelKind kind :
         {ChannelKind::Matrix, ChannelKind::Vector, ChannelKind::Scalar, ChannelKind::IndexedMatrix,
          ChannelKind::Device, ChannelKind::Operator}) {
        if (KindTypeGuid(kind) == type) return kind;
    }
    return std::nullopt;
}

// ---- The HOST block ----

void PutFunction(ByteWriter& w, const ValueFunction& f) {
    w.U8(static_cast<std::uint8_t>(f.kind));
    for (const double p : f.p) w.F64(p);
}

// Errors point at the function's kind byte, not at the bad parameter, so one offset names the
// whole 33-byte function.
ValueFunction GetFunction(ByteReader& r) {
    const std::size_t at = r.Offset();
    const std::uint8_t kind = r.U8();
    if (kind >= kValueKindCount) r.Fail(at, "unknown value function " + std::to_string(kind));
    ValueFunction f;
    f.kind = static_cast<ValueKind>(kind);
    for (double& p : f.p) {
        p = r.F64();
        // Checked per parameter, so a NaN or infinity anywhere, even in a parameter the kind
        // ignores, is rejected.
        if (!std::isfinite(p)) r.Fail(at, "value function with a non-finite number");
    }
    if (f.kind == ValueKind::Constant && !FitsFloat(f.p[0])) {
        r.Fail(at, "constant beyond the range of a float");
    }
    // A sine or cosine whose second parameter, the period, is zero is refused here, as it is for
    // scenes read from JSON.
    if ((f.kind == ValueKind::Sine || f.kind == ValueKind::Cosine) && f.p[1] == 0.0) {
        r.Fail(at, "value function with period 0");
    }
    return f;
}

void PutMatrix(ByteWriter& w, const MatrixFunction& m) {
    for (const ValueFunction& f : m) PutFunction(w, f);
}

MatrixFunction GetMatrix(ByteReader& r) {
    MatrixFunction m;
    for (ValueFunction& f : m) f = GetFunction(r);
    return m;
}

// The layout must match ReadHostBlock field for field: version, channel count, per channel its
// name, an animated flag and, if set, its functions; then passes, one record per device source,
// the drawn objects by channel number and style, and the drawing's mesh, size, pass and plane
// size.
std::vector<unsigned char> HostBlock(const LiveScene& scene) {
    ByteWriter w;
    w.U32(kHostVersion);
    w.U32(static_cast<std::uint32_t>(scene.channels.size()));
    for (const LiveChannel& c : scene.channels) {
        w.Text(c.name);
        w.U8(c.Animated() ? 1 : 0);
        if (!c.Animated()) continue;
        // Only value kinds carry functions; a table is preceded by its matrix count so the reader
        // can check it against the channel.
        switch (c.kind) {
            case ChannelKind::Matrix: PutMatrix(w, scene.matrixFunctions[c.functions]); break;
            case ChannelKind::Vector:
                for (const ValueFunction& f : scene.vectorFunctions[c.functions]) PutFunction(w, f);
                break;
            case ChannelKind::Scalar: PutFunction(w, scene.scalarFunctions[c.functions]); break;
            case ChannelKind::IndexedMatrix: {
                const std::vector<MatrixFunction>& table = scene.tableFunctions[c.functions];
                w.U32(static_cast<std::uint32_t>(table.size()));
                for (const MatrixFunction& m : table) PutMatrix(w, m);
                break;
            }
            case ChannelKind::Device:
            case ChannelKind::Operator: break;
        }
    }
    w.U32(scene.passes);
    for (const LiveSource& s : scene.sources) {
        w.U8(static_cast<std::uint8_t>(s.type));
        if (s.type == DeviceSource::Type::Value) {
            PutMatrix(w, s.value);
        } else {
            // A channel source is stored as the channel's number, the position in scene.channels
            // that the loader uses as well.
            w.U32(static_cast<std::uint32_t>(s.channel));
        }
    }
    w.U32(static_cast<std::uint32_t>(scene.draw.objects.size()));
    for (const DrawObject& o : scene.draw.objects) {
        // Drawn objects are stored by channel number rather than name, since names are held once,
        // in the channel list above.
        w.U32(static_cast<std::uint32_t>(scene.Find(o.channel)));
        w.U8(static_cast<std::uint8_t>(o.style));
    }
    w.U8(static_cast<std::uint8_t>(scene.draw.mesh));
    w.U32(scene.draw.width);
    w.U32(scene.draw.height);
    w.I64(scene.draw.pass);
    w.F64(scene.draw.planeSize);
    return w.Bytes();
}

// Any of the three steps failing throws with the saver's own message.
void SaveBlock(KelFileSaver& saver, const char* tag, const std::vector<unsigned char>& data) {
    if (!saver.SaveTag(tag) || !saver.SaveBlockSize(data.size()) ||
        !saver.SaveDataToFile(data.data(), data.size())) {
        Fail(std::string("cannot save the scene: ") + saver.GetError());
    }
}

// Reads a HOST block into `scene`, whose channels are loaded and linked.
void ReadHostBlock(ByteReader& r, LiveScene& scene, std::size_t blockOffset) {
    // Offsets are taken before each read so a failure reports the field's first byte.
    const std::size_t versionAt = r.Offset();
    if (r.U32() != kHostVersion) r.Fail(versionAt, "unsupported HOST block version");
    const std::size_t countAt = r.Offset();
    const std::uint32_t count = r.U32();
    // The HOST block names channels by position, so its count must equal the number of sections
    // loaded.
    if (count != scene.channels.size()) {
        r.Fail(countAt, "the HOST block names " + std::to_string(count) +
                            " channels but the file holds " +
                            std::to_string(scene.channels.size()) + " (corrupted)");
    }
    for (LiveChannel& c : scene.channels) {
        const std::size_t at = r.Offset();
        c.name = r.Text(kMaxNameLength);
        if (const char* problem = ChannelNameProblem(c.name)) r.Fail(at, problem);
        // Names go into JSON and SVG output as they are.
        if (const std::optional<std::size_t> bad = InvalidUtf8At(c.name)) {
            // The name's bytes start four bytes after `at`, so this points at the offending byte
            // itself.
            r.Fail(at + 4 + *bad, "a channel name must be valid UTF-8 (corrupted)");
        }
        const std::size_t flagAt = r.Offset();
        const std::uint8_t animated = r.U8();
        // A flag of 1 on a device or operator channel is refused: those kinds have no functions to
        // read.
        const bool valueKind = c.kind != ChannelKind::Device && c.kind != ChannelKind::Operator;
        if (animated > 1 || (animated == 1 && !valueKind)) r.Fail(flagAt, "bad animation flag");
        if (animated == 0) continue;
        switch (c.kind) {
            case ChannelKind::Matrix: scene.Animate(c, GetMatrix(r)); break;
            case ChannelKind::Vector: {
                Vector3Function v;
                for (ValueFunction& f : v) f = GetFunction(r);
                scene.Animate(c, v);
                break;
            }
            case ChannelKind::Scalar: scene.Animate(c, GetFunction(r)); break;
            case ChannelKind::IndexedMatrix: {
                const std::size_t sizeAt = r.Offset();
                const std::uint32_t size = r.U32();
                // For example, a channel of 10 matrices must state exactly 10; any other count, or
                // one above kMaxTableSize, fails before any allocation.
                if (size > kMaxTableSize ||
                    static_cast<int>(size) != c.IndexedMatrix().GetMatrixCount()) {
                    r.Fail(sizeAt, "animated table of " + std::to_string(size) +
                                       " matrices does not match its channel (corrupted)");
                }
                // Division instead of size * 528 cannot overflow; with 1,000 matrices at least
                // 528,000 bytes must remain, else the table vector is never allocated.
                if (r.Remaining() / kMatrixFunctionBytes < size) {
                    r.Fail(sizeAt, "animated table of " + std::to_string(size) +
                                       " matrices, but the block ends before them (truncated or corrupted)");
                }
                std::vector<MatrixFunction> table(size);
                for (MatrixFunction& m : table) m = GetMatrix(r);
                scene.Animate(c, std::move(table));
                break;
            }
            case ChannelKind::Device:
            case ChannelKind::Operator: break;
        }
    }
    // Runs once every name has been replaced, so the index sees the file's names and not the
    // generated ones.
    scene.IndexNames(BytePlace(scene.source, blockOffset));

    const std::size_t passesAt = r.Offset();
    scene.passes = r.U32();
    if (scene.passes > kMaxPasses) r.Fail(passesAt, "too many passes (corrupted)");

    // Reads a channel number and requires it to name an existing channel that delivers a matrix;
    // `at` is the field's offset, taken before the read.
    auto matrixChannel = [&](std::size_t at, const char* what) {
        const std::uint32_t index = r.U32();
        if (index >= scene.channels.size() || !DeliversMatrix(scene.channels[index].kind)) {
            r.Fail(at, std::string(what) + " names no matrix channel (corrupted)");
        }
        return static_cast<std::size_t>(index);
    };
    for (LiveSource& s : scene.sources) {
        const std::size_t at = r.Offset();
        const std::uint8_t type = r.U8();
        if (type > 1) r.Fail(at, "bad device source");
        s.type = static_cast<DeviceSource::Type>(type);
        if (s.type == DeviceSource::Type::Value) {
            s.value = GetMatrix(r);
        } else {
            s.channel = matrixChannel(r.Offset(), "a device source");
        }
    }

    const std::size_t objectsAt = r.Offset();
    const std::uint32_t objects = r.U32();
    // Bounded by the channel count the same way as a saved scene, so whatever was saved loads
    // again.
    if (objects > MaxDrawObjects(scene.channels.size())) {
        r.Fail(objectsAt, TooManyDrawObjects(scene.channels.size()) + " (corrupted)");
    }
    // Each object takes 5 bytes, so this rejects a large count before reserving room for it.
    if (r.Remaining() / kDrawObjectBytes < objects) {
        r.Fail(objectsAt, std::to_string(objects) +
                              " drawn objects, but the block ends before them (truncated or corrupted)");
    }
    // Resets the drawing so nothing from the scene's defaults survives past what the block states.
    scene.draw = DrawDescription{};
    scene.draw.objects.reserve(objects);
    for (std::uint32_t i = 0; i < objects; ++i) {
        DrawObject o;
        o.channel = scene.channels[matrixChannel(r.Offset(), "a drawn object")].name;
        const std::size_t styleAt = r.Offset();
        const std::uint8_t style = r.U8();
        if (style > 2) r.Fail(styleAt, "unknown drawing style");
        o.style = static_cast<DrawStyle>(style);
        o.place = BytePlace(scene.source, styleAt);
        scene.draw.objects.push_back(std::move(o));
    }
    const std::size_t meshAt = r.Offset();
    const std::uint8_t mesh = r.U8();
    if (mesh > 2) r.Fail(meshAt, "unknown mesh");
    scene.draw.mesh = static_cast<MeshKind>(mesh);
    const std::size_t sizeAt = r.Offset();
    scene.draw.width = r.U32();
    scene.draw.height = r.U32();
    if (scene.draw.width < kMinPictureSize || scene.draw.width > kMaxPictureSize ||
        scene.draw.height < kMinPictureSize || scene.draw.height > kMaxPictureSize) {
        r.Fail(sizeAt, "picture size out of range (corrupted)");
    }
    const std::size_t passAt = r.Offset();
    scene.draw.pass = r.I64();
    // -1 (kLastPass) means the last pass; otherwise the pass must be below kMaxPasses.
    if (scene.draw.pass < kLastPass || scene.draw.pass >= static_cast<std::int64_t>(kMaxPasses)) {
        r.Fail(passAt, "drawn pass out of range (corrupted)");
    }
    scene.draw.passPlace = BytePlace(scene.source, passAt);
    const std::size_t planeAt = r.Offset();
    scene.draw.planeSize = r.F64();
    // Written as !(x > 0) so that NaN, which fails every comparison, is rejected along with zero
    // and negatives.
    if (!(scene.draw.planeSize > 0.0) || scene.draw.planeSize > 1e6) {
        r.Fail(planeAt, "plane size out of range (corrupted)");
    }
    // Trailing bytes are an error, so a block longer than this layout is not quietly accepted.
    if (!r.AtEnd()) r.Fail(r.Offset(), "unexpected bytes at the end of the HOST block");
}

}  // namespace

// The CRCS block must be written last: its checksums cover every top-level block already in the
// saver, HOST included, each with its header.
std::vector<unsigned char> SaveSceneImage(LiveScene& scene) {
    KelFileSaver saver;
    if (!scene.engine->SaveScene(saver)) {
        Fail(std::string("cannot save the scene: ") + saver.GetError());
    }
    SaveBlock(saver, kHostTag, HostBlock(scene));

    const std::vector<Block> blocks = TopLevelBlocks(saver.GetBytes());
    ByteWriter sums;
    sums.U32(static_cast<std::uint32_t>(blocks.size()));
    for (const Block& b : blocks) {
        // Each checksum covers the block header and its data, so a damaged tag or size is caught
        // as well as damaged contents.
        sums.U32(Crc32(std::span(saver.GetBytes()).subspan(b.offset, kKelBlockHeaderSize + b.size)));
    }
    SaveBlock(saver, kChecksumTag, sums.Bytes());
    if (!saver.Finish()) Fail(std::string("cannot save the scene: ") + saver.GetError());
    return saver.GetBytes();
}

// Order matters: channels must exist before links and HOST names, and the cycle check needs both
// links and device sources.
std::unique_ptr<LiveScene> LoadSceneImage(std::span<const unsigned char> image,
                                          const std::string& file,
                                          std::shared_ptr<const LoadedModule> module) {
    KelFileLoader loader(image.data(), image.size());
    if (!loader.Ok()) {
        std::string what = loader.GetError();
        // The suffix is added only when the loader's message does not already say "truncated".
        if (what.find("truncated") == std::string::npos) what += " (truncated or corrupted)";
        FailAt(BytePlace(file, loader.GetErrorOffset()), what);
    }

    // Checksums first: a damaged block is reported as such, not by what it happens to say.
    std::vector<Block> blocks = TopLevelBlocks(image);
    const Block* host = nullptr;
    const Block* sums = nullptr;
    for (const Block& b : blocks) {
        // The first HOST block is the one checked for; sums ends on the last CRCS block, which
        // must also be the last block overall.
        if (std::strcmp(b.tag, kHostTag) == 0 && host == nullptr) host = &b;
        if (std::strcmp(b.tag, kChecksumTag) == 0) sums = &b;
    }
    // A file with neither block loads without a checksum check; one with HOST but no CRCS is
    // refused.
    if (host != nullptr && sums == nullptr) {
        FailAt(BytePlace(file, host->offset), "the file has no checksum block (truncated or corrupted)");
    }
    if (sums != nullptr) {
        // The number of blocks before CRCS, all of which it must cover; for instance 3 sections, 2
        // links and HOST give 6, a CRCS of 4 + 24 = 28 bytes, and 7 blocks in all.
        const auto covered = static_cast<std::size_t>(sums - blocks.data());
        ByteReader r(image.subspan(sums->offset + kKelBlockHeaderSize, sums->size),
                     sums->offset + kKelBlockHeaderSize, file);
        if (r.U32() != covered || sums->size != 4 + 4 * covered || covered + 1 != blocks.size()) {
            FailAt(BytePlace(file, sums->offset),
                   "the checksum block does not match the blocks of the file (corrupted)");
        }
        for (std::size_t i = 0; i < covered; ++i) {
            const Block& b = blocks[i];
            if (r.U32() != Crc32(image.subspan(b.offset, kKelBlockHeaderSize + b.size))) {
                FailAt(BytePlace(file, b.offset),
                       "block '" + std::string(b.tag) + "' (bytes " + std::to_string(b.offset) +
                           " to " + std::to_string(b.offset + kKelBlockHeaderSize + b.size - 1) +
                           ") does not match its checksum (corrupted)");
            }
        }
    }

    // The reservation counts channel sections among the top-level blocks, one channel each.
    auto scene = std::make_unique<LiveScene>(std::move(module), file);
    // One channel a section: room for all of them at once, not a list regrown
    // (and briefly held twice) as a large scene loads.
    scene->Reserve(static_cast<std::size_t>(
        std::count_if(blocks.begin(), blocks.end(), [](const Block& b) {
            return std::strcmp(b.tag, kKelChannelSectionTag) == 0;
        })));
    Kel_ChannelGroup group;
    std::size_t sectionNumber = 0;
    std::size_t sectionIndex = 0;  // position in `blocks` of the next section
    loader.RewindSection();
    while (loader.EnterChannel()) {
        // Each section the loader enters is paired with the next channel-section block in
        // `blocks`, only to get its byte offset for messages.
        while (sectionIndex < blocks.size() &&
               std::strcmp(blocks[sectionIndex].tag, kKelChannelSectionTag) != 0) {
            ++sectionIndex;
        }
        if (sectionIndex == blocks.size()) Fail(file + ": the file's sections are inconsistent");
        const Block& section = blocks[sectionIndex++];
        const std::string place = BytePlace(file, section.offset);
        const std::string what = "channel section " + std::to_string(sectionNumber);
        // The first 16 bytes of the BASE data are the channel's type GUID, so shorter data cannot
        // give a kind.
        if (!loader.GetInfoIfTag(kBaseTag) || loader.GetTagDataSize() < 16) {
            FailAt(place, what + " has no base block (corrupted)");
        }
        const GUID type = GuidFromBytes(loader.GetTagData().data());
        const std::optional<ChannelKind> kind = KindOfType(type);
        if (!kind) FailAt(place, what + " is of an unknown channel type " + GuidText(type));
        // Rewinds so that the channel's LoadChannel reads its section from the start, including
        // the BASE block just read.
        loader.RewindSection();

        // A placeholder name such as "scalar-2" until the HOST block supplies the real one.
        LiveChannel& c = scene->AddChannel(*kind, std::string(KindName(*kind)) + "-" +
                                                      std::to_string(sectionNumber),
                                           FilePlace::AtByte(section.offset));
        if (!group.Add(c.channel) || !c.channel->LoadChannel(loader, &group) || !loader.Ok()) {
            FailAt(place, what + " (a " + KindName(*kind) +
                              " channel) did not load: its data is missing or malformed");
        }
        // The code the module took from the section, not one read here a second time: a
        // section may hold more than one MAOT block, and only the module knows which counts.
        if (*kind == ChannelKind::Operator) c.opCode = ReadOperationType(*c.channel);
        loader.LeaveChannel();
        ++sectionNumber;
    }

    const auto links = static_cast<std::size_t>(
        std::count_if(blocks.begin(), blocks.end(),
                      [](const Block& b) { return std::strcmp(b.tag, kLinkTag) == 0; }));
    // Assigning a fresh vector releases the memory, which clear() would keep.
    blocks = std::vector<Block>();  // not needed past the sections: room for the links

    // The graph reads names only when reporting a cycle, which happens after the HOST block has
    // replaced the placeholders.
    const LiveScene& named = *scene;  // its names are final once the HOST block is read
    SceneGraph graph(
        scene->channels.size(), [&named](std::size_t i) { return named.channels[i].name; },
        &scene->source);
    // One edge per link plus at most one per device state from sources; operator edges may grow it
    // beyond this.
    graph.ReserveEdges(links + kDeviceStateCount);
    loader.RewindSection();
    while (loader.GetInfoIfTag(kLinkTag)) {
        const std::span<const unsigned char> data = loader.GetTagData();
        // The block's header offset, derived from where its data sits in the image.
        const auto offset = static_cast<std::size_t>(data.data() - image.data()) - kKelBlockHeaderSize;
        const auto place = [&] { return BytePlace(file, offset); };
        if (data.size() != kLinkSize) FailAt(place(), "LINK block of the wrong size (corrupted)");
        const std::uint32_t parent = GetU32(data.data());
        const std::uint32_t child = GetU32(data.data() + 4);
        const GUID linkGuid = GuidFromBytes(data.data() + 8);
        // Stored unsigned; the cast makes a positional link's index negative.
        const auto linkIndex = static_cast<std::int32_t>(GetU32(data.data() + 24));
        if (parent >= scene->channels.size() || child >= scene->channels.size()) {
            FailAt(place(), "link between channels that do not exist (corrupted)");
        }
        Kel_Channel* p = scene->channels[parent].channel;
        Kel_Channel* c = scene->channels[child].channel;
        bool linked = false;
        // A negative index with the null GUID is a positional link, any non-negative index a link
        // under the GUID; a negative index with another GUID leaves linked false and fails.
        if (linkIndex < 0 && linkGuid == kGuidNull) {
            linked = p->LinkChild(c);
        } else if (linkIndex >= 0) {
            linked = p->LinkChild(c, linkGuid, linkIndex);
        }
        if (!linked) {
            FailAt(place(), "the engine refused the link of channel " + std::to_string(child) +
                              " to channel " + std::to_string(parent) +
                              ": its link kind does not fit the child, or its index is taken");
        }
        // Recorded only after the engine accepted the link, so the graph holds exactly the links
        // made.
        graph.AddEdge(parent, child, FilePlace::AtByte(offset));
    }

    loader.RewindSection();
    // Stays default when the file has no HOST block; then the names stay the generated ones.
    FilePlace hostPlace;
    if (loader.GetInfoIfTag(kHostTag)) {
        const std::span<const unsigned char> data = loader.GetTagData();
        const auto offset = static_cast<std::size_t>(data.data() - image.data());
        hostPlace = FilePlace::AtByte(offset - kKelBlockHeaderSize);
        ByteReader r(data, offset, file);
        ReadHostBlock(r, *scene, offset - kKelBlockHeaderSize);
    }

    for (std::size_t i = 0; i < scene->channels.size(); ++i) {
        const LiveChannel& c = scene->channels[i];
        if (c.kind == ChannelKind::Operator) {
            // An operator whose code reads a device state depends on that state, just as a parent
            // depends on its children.
            if (const std::optional<DeviceState> s = DeviceStateReadBy(c.opCode)) {
                graph.AddEdge(i, graph.StateNode(*s), c.place);
            }
        }
    }
    if (scene->DeviceChannel() != nullptr) {
        for (int s = 0; s < kDeviceStateCount; ++s) {
            const LiveSource& source = scene->sources[static_cast<std::size_t>(s)];
            // A state fed by a channel depends on that channel, so a source that reaches back to
            // an operator reading the same state closes a cycle.
            if (source.type == DeviceSource::Type::Channel) {
                graph.AddEdge(graph.StateNode(static_cast<DeviceState>(s)), source.channel,
                              hostPlace);
            }
        }
    }
    // Called only for its cycle check, which throws; the order itself is not used here.
    graph.DependencyOrder();

    // Sets every channel and the device to pass 0 so the loaded scene is ready before any pass
    // runs.
    for (const LiveChannel& c : scene->channels) scene->ApplyValues(c, 0);
    scene->ApplyDeviceValues(0);
    return scene;
}

}  // namespace tool
