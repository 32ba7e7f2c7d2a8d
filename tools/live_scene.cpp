/*
 * Builds a live engine scene from a scene description and feeds it values for each pass.
 * BuildScene creates every channel through AddChannel, sets each constant value once, and records
 * each animated value as a row in a per-kind function table, whose row number the channel keeps in
 * `functions`. It then links operators to their children and copies the device's state sources.
 * For each pass, ApplyValues and ApplyDeviceValues evaluate those rows at the pass number and push
 * the results into the channels or the device. An operator's code is set and checked by writing
 * and reading the module's saved MAOT block.
 */
#include "live_scene.h"

#include <cstring>

#include "byte_io.h"
#include "diagnostics.h"

namespace tool {

namespace {

// Tag of the block that holds the operator's 4-byte operation code; ReadOperationType and
// WriteOperationType both find the code by this tag.
constexpr char kOperationTag[] = "MAOT";

template <class T>
T* As(Kel_Channel* channel, ChannelKind kind, const std::string& name, const std::string& place) {
    // Fails with the channel's place instead of returning null, so callers may use the result
    // without a check.
    T* typed = dynamic_cast<T*>(channel);
    if (typed == nullptr) {
        FailAt(place, "the engine made channel " + Quoted(name) + " of another class than a " +
                          KindName(kind) + " channel");
    }
    return typed;
}

// Matrix() casts without a check; this is sound because AddChannel verified the channel's class
// for its kind.
void SetMatrixAt(const LiveChannel& c, const MatrixFunction& f, std::uint64_t pass) {
    c.Matrix().SetMatrix(MatrixAt(f, pass));
}

void SetVectorAt(const LiveChannel& c, const Vector3Function& f, std::uint64_t pass) {
    c.Vector().SetVector(MXVECTOR3{f[0].At(pass), f[1].At(pass), f[2].At(pass)});
}

void SetScalarAt(const LiveChannel& c, const ValueFunction& f, std::uint64_t pass) {
    c.Scalar().SetScalar(f.At(pass));
}

void SetTableAt(const LiveScene& scene, const LiveChannel& c,
                const std::vector<MatrixFunction>& functions, std::uint64_t pass) {
    // The whole table for the pass is built first and handed to the engine in one call, which may
    // refuse it.
    std::vector<MXMATRIX> table;
    table.reserve(functions.size());
    for (const MatrixFunction& f : functions) table.push_back(MatrixAt(f, pass));
    if (!c.IndexedMatrix().SetMatrices(table.data(), static_cast<int>(table.size()))) {
        FailAt(scene.PlaceOf(c), "the engine refused the matrices of " + Quoted(c.name));
    }
}

// The next row of a table of functions, as a channel's index into it.
template <class T>
std::uint32_t NextRow(const std::vector<T>& table) {
    // Failing at kConstant means a row index never equals or exceeds that value.
    if (table.size() >= LiveChannel::kConstant) Fail("too many animated channels");
    return static_cast<std::uint32_t>(table.size());
}

}  // namespace

// Each accessor below casts without a check, so the caller must use the one that matches `kind`,
// as checked in AddChannel.
Rux_MatrixChannel& LiveChannel::Matrix() const {
    return *static_cast<Rux_MatrixChannel*>(channel);
}

Kel_ConstantVectorChannel& LiveChannel::Vector() const {
    return *static_cast<Kel_ConstantVectorChannel*>(channel);
}

Kel_ConstantScalarChannel& LiveChannel::Scalar() const {
    return *static_cast<Kel_ConstantScalarChannel*>(channel);
}

Kel_ConstantIndexedMatrixChannel& LiveChannel::IndexedMatrix() const {
    return *static_cast<Kel_ConstantIndexedMatrixChannel*>(channel);
}

// Element i of the matrix is f[i] at the pass, copied bytewise into MXMATRIX; the static_assert
// requires the matrix to be exactly 16 floats.
MXMATRIX MatrixAt(const MatrixFunction& f, std::uint64_t pass) {
    float values[16];
    for (std::size_t i = 0; i < 16; ++i) values[i] = f[i].At(pass);
    MXMATRIX m;
    static_assert(sizeof m == sizeof values);
    std::memcpy(&m, values, sizeof m);
    return m;
}

// Reads the code by saving the whole operator into an in-memory file and loading the MAOT block
// back. The result casts the unsigned value to signed, so 0xFFFFFFFF reads as -1.
std::int32_t ReadOperationType(Kel_Channel& op) {
    KelFileSaver saver;
    if (!op.SaveChannel(saver) || !saver.Finish()) {
        Fail("the module failed to save an operator: " + std::string(saver.GetError()));
    }
    const std::vector<unsigned char>& bytes = saver.GetBytes();
    KelFileLoader loader(bytes.data(), bytes.size());
    unsigned char data[4];
    if (!loader.GetInfoIfTag(kOperationTag) || !loader.CopyTagDataToPointer(data, sizeof data)) {
        Fail("the module saved an operator without a 4-byte MAOT block");
    }
    return static_cast<std::int32_t>(GetU32(data));
}

// Builds an in-memory file that the module then loads as if it were its own save.
void WriteOperationType(Kel_Channel& op, std::int32_t code, const std::string& place) {
    KelFileSaver saver;
    unsigned char data[4];
    PutU32(data, static_cast<std::uint32_t>(code));
    // The base block as the host writes it, then the module's own block.
    const bool saved = op.Kel_Channel::SaveChannel(saver) && saver.SaveTag(kOperationTag) &&
                       saver.SaveBlockSize(sizeof data) && saver.SaveDataToFile(data, sizeof data) &&
                       saver.Finish();
    if (!saved) FailAt(place, "cannot prepare the operation code: " + std::string(saver.GetError()));
    const std::vector<unsigned char>& bytes = saver.GetBytes();
    KelFileLoader loader(bytes.data(), bytes.size());
    if (!op.LoadChannel(loader, nullptr)) FailAt(place, "the module refused the operation code");
    // Reading back catches a module that accepts the load but keeps another code.
    if (ReadOperationType(op) != code) {
        FailAt(place, "the module did not take operation code " + std::to_string(code));
    }
}

LiveScene::LiveScene(std::shared_ptr<const LoadedModule> loaded, std::string file)
    : module(std::move(loaded)), engine(std::make_unique<Kel_Engine>()), source(std::move(file)) {
    // Both channel types must be registered before AddChannel asks the engine to create any
    // channel.
    if (!Rux_MatrixChannel::RegisterType(*engine) ||
        !engine->RegisterChannelType(*module->GetType()(), module->InitDll())) {
        Fail("cannot register the channel types with the engine");
    }
}

LiveScene::~LiveScene() {
    // The engine destroys the channels while the module is still loaded.
    engine.reset();
}

// The returned reference points into `channels`, so a later AddChannel may move it unless capacity
// was reserved, as BuildScene does.
LiveChannel& LiveScene::AddChannel(ChannelKind kind, std::string name, FilePlace place) {
    LiveChannel c;
    c.name = std::move(name);
    c.kind = kind;
    c.place = place;
    c.channel = engine->CreateChannel(KindTypeGuid(kind));
    if (c.channel == nullptr) {
        FailAt(PlaceOf(c), kind == ChannelKind::Operator
                               ? "the module's InitDLL made no operator (out of memory?)"
                               : "the engine cannot make a " + std::string(KindName(kind)) +
                                     " channel");
    }
    // Checked here once, so that LiveChannel's casts to the kind's class are sound.
    switch (kind) {
        case ChannelKind::Matrix:
        case ChannelKind::Operator:
            As<Rux_MatrixChannel>(c.channel, kind, c.name, PlaceOf(c));
            break;
        case ChannelKind::Vector:
            As<Kel_ConstantVectorChannel>(c.channel, kind, c.name, PlaceOf(c));
            break;
        case ChannelKind::Scalar:
            As<Kel_ConstantScalarChannel>(c.channel, kind, c.name, PlaceOf(c));
            break;
        case ChannelKind::IndexedMatrix:
            As<Kel_ConstantIndexedMatrixChannel>(c.channel, kind, c.name, PlaceOf(c));
            break;
        case ChannelKind::Device:
            // At most one device channel; deviceIndex_ is its position in `channels`, and the
            // device object is handed to it at once.
            if (deviceChannel_ != nullptr) FailAt(PlaceOf(c), "a second device channel");
            deviceChannel_ = As<Kel_DeviceChannel>(c.channel, kind, c.name, PlaceOf(c));
            deviceChannel_->SetDevice(&device);
            deviceIndex_ = static_cast<int>(channels.size());
            break;
    }
    // Checked before the push, so the name index never holds two entries for one name.
    if (Find(c.name) >= 0) FailAt(PlaceOf(c), "duplicate channel name " + Quoted(c.name));
    channels.push_back(std::move(c));
    index_.Add(channels.size() - 1, NameOf());
    return channels.back();
}

// Each overload appends the value to its kind's table and stores the row in c.functions: the third
// animated matrix channel gets row 2.
void LiveScene::Animate(LiveChannel& c, const MatrixFunction& value) {
    c.functions = NextRow(matrixFunctions);
    matrixFunctions.push_back(value);
}

void LiveScene::Animate(LiveChannel& c, const Vector3Function& value) {
    c.functions = NextRow(vectorFunctions);
    vectorFunctions.push_back(value);
}

void LiveScene::Animate(LiveChannel& c, const ValueFunction& value) {
    c.functions = NextRow(scalarFunctions);
    scalarFunctions.push_back(value);
}

void LiveScene::Animate(LiveChannel& c, std::vector<MatrixFunction> table) {
    c.functions = NextRow(tableFunctions);
    tableFunctions.push_back(std::move(table));
}

void LiveScene::ApplyValues(const LiveChannel& c, std::uint64_t pass) const {
    // Constant channels return here because BuildScene set their value once; device and operator
    // channels have no row.
    if (!c.Animated()) return;
    switch (c.kind) {
        case ChannelKind::Matrix: SetMatrixAt(c, matrixFunctions[c.functions], pass); break;
        case ChannelKind::Vector: SetVectorAt(c, vectorFunctions[c.functions], pass); break;
        case ChannelKind::Scalar: SetScalarAt(c, scalarFunctions[c.functions], pass); break;
        case ChannelKind::IndexedMatrix:
            SetTableAt(*this, c, tableFunctions[c.functions], pass);
            break;
        case ChannelKind::Device:
        case ChannelKind::Operator: break;
    }
}

// Only states given a fixed value are set here; a state fed from a channel is set through
// SetDeviceState after that channel has been called in the pass.
void LiveScene::ApplyDeviceValues(std::uint64_t pass) {
    for (int s = 0; s < kDeviceStateCount; ++s) {
        const LiveSource& from = sources[static_cast<std::size_t>(s)];
        if (from.type == DeviceSource::Type::Value) {
            SetDeviceState(static_cast<DeviceState>(s), MatrixAt(from.value, pass));
        }
    }
}

void LiveScene::SetDeviceState(DeviceState state, const MXMATRIX& m) {
    switch (state) {
        case DeviceState::View: device.SetTransform(TS_VIEW, &m); break;
        case DeviceState::Projection: device.SetTransform(TS_PROJECTION, &m); break;
        case DeviceState::World: device.SetTransform(TS_WORLD, &m); break;
        // The camera and matrix states go to the device channel, and are skipped when the scene
        // has none.
        case DeviceState::Camera:
            if (deviceChannel_ != nullptr) deviceChannel_->SetCameraMatrix(m);
            break;
        case DeviceState::Matrix:
            if (deviceChannel_ != nullptr) deviceChannel_->SetMatrix(m);
            break;
    }
}

// Rebuilds the index from `channels` in order, failing at `place` on the first repeated name.
void LiveScene::IndexNames(const std::string& place) {
    index_.Clear();
    index_.Reserve(channels.size());
    for (std::size_t i = 0; i < channels.size(); ++i) {
        if (!index_.Add(i, NameOf())) {
            FailAt(place, "duplicate channel name " + Quoted(channels[i].name) + " (corrupted)");
        }
    }
}

// -1 when no channel has the name.
int LiveScene::Find(std::string_view name) const {
    const std::size_t i = index_.Find(name, NameOf());
    return i == NameIndex::kNone ? -1 : static_cast<int>(i);
}

std::unique_ptr<LiveScene> BuildScene(const SceneDescription& desc,
                                      std::shared_ptr<const LoadedModule> module) {
    auto scene = std::make_unique<LiveScene>(std::move(module), desc.file);
    scene->Reserve(desc.channels.size());

    // Device channels are created first: a description ordered [operator A, device D, matrix M]
    // gives the channels D, A, M.
    std::vector<const ChannelDescription*> order;
    order.reserve(desc.channels.size());
    for (const ChannelDescription& c : desc.channels) {
        if (c.kind == ChannelKind::Device) order.push_back(&c);
    }
    for (const ChannelDescription& c : desc.channels) {
        if (c.kind != ChannelKind::Device) order.push_back(&c);
    }

    for (const ChannelDescription* c : order) {
        LiveChannel& live = scene->AddChannel(c->kind, c->name, c->place);
        // A constant value is set once, here; only an animated one is kept for the passes.
        const bool animated = c->Animated();
        switch (c->kind) {
            case ChannelKind::Matrix:
                if (animated) scene->Animate(live, c->MatrixValue());
                // The pass-0 value is set even for an animated channel, so it holds a value before
                // any pass runs.
                SetMatrixAt(live, c->MatrixValue(), 0);
                break;
            case ChannelKind::Vector:
                if (animated) scene->Animate(live, c->VectorValue());
                SetVectorAt(live, c->VectorValue(), 0);
                break;
            case ChannelKind::Scalar:
                if (animated) scene->Animate(live, c->ScalarValue());
                SetScalarAt(live, c->ScalarValue(), 0);
                break;
            case ChannelKind::IndexedMatrix:
                if (animated) scene->Animate(live, c->table);
                SetTableAt(*scene, live, c->table, 0);
                break;
            case ChannelKind::Device: break;
            case ChannelKind::Operator:
                WriteOperationType(*live.channel, c->opCode, scene->PlaceOf(live));
                live.opCode = c->opCode;
                break;
        }
    }

    // Links are made only after every channel exists, so a child may be described after its
    // parent.
    for (const ChannelDescription* c : order) {
        if (c->kind != ChannelKind::Operator) continue;
        Kel_Channel* parent = scene->channels[static_cast<std::size_t>(scene->Find(c->name))].channel;
        for (const LinkDescription& link : c->children) {
            Kel_Channel* child =
                scene->channels[static_cast<std::size_t>(scene->Find(link.child))].channel;
            // A Position link uses the plain call; any other kind passes its GUID and the link's
            // index.
            const bool linked = link.kind == LinkKind::Position
                                    ? parent->LinkChild(child)
                                    : parent->LinkChild(child, LinkKindGuid(link.kind), link.index);
            if (!linked) FailAt(link.place, "the engine refused to link " + Quoted(link.child));
        }
    }

    // Sources name channels made after the device channel.
    for (const ChannelDescription* c : order) {
        if (c->kind != ChannelKind::Device) continue;
        // Every state is copied, value and type alike; a channel source also stores the channel's
        // index in `channels`.
        for (std::size_t s = 0; s < kDeviceStateCount; ++s) {
            const DeviceSource& from = c->device[s];
            LiveSource& to = scene->sources[s];
            to.type = from.type;
            to.value = from.value;
            if (from.type == DeviceSource::Type::Channel) {
                to.channel = static_cast<std::size_t>(scene->Find(from.channel));
            }
        }
    }

    scene->passes = desc.passes;
    scene->draw = desc.draw;
    // Sets the fixed device values for pass 0, so the device holds them before the first pass.
    scene->ApplyDeviceValues(0);
    return scene;
}

}  // namespace tool
