#include "live_scene.h"

#include <cstring>

#include "byte_io.h"
#include "diagnostics.h"

namespace tool {

namespace {

constexpr char kOperationTag[] = "MAOT";

template <class T>
T* As(Kel_Channel* channel, const LiveChannel& c) {
    T* typed = dynamic_cast<T*>(channel);
    if (typed == nullptr) {
        FailAt(c.place, "the engine made channel " + Quoted(c.name) + " of another class than a " +
                            KindName(c.kind) + " channel");
    }
    return typed;
}

}  // namespace

MXMATRIX MatrixAt(const MatrixFunction& f, std::uint64_t pass) {
    float values[16];
    for (std::size_t i = 0; i < 16; ++i) values[i] = f[i].At(pass);
    MXMATRIX m;
    static_assert(sizeof m == sizeof values);
    std::memcpy(&m, values, sizeof m);
    return m;
}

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
    if (ReadOperationType(op) != code) {
        FailAt(place, "the module did not take operation code " + std::to_string(code));
    }
}

LiveScene::LiveScene(std::shared_ptr<const LoadedModule> loaded, std::string file)
    : module(std::move(loaded)), engine(std::make_unique<Kel_Engine>()), source(std::move(file)) {
    if (!Rux_MatrixChannel::RegisterType(*engine) ||
        !engine->RegisterChannelType(*module->GetType()(), module->InitDll())) {
        Fail("cannot register the channel types with the engine");
    }
}

LiveScene::~LiveScene() {
    // The engine destroys the channels while the module is still loaded.
    engine.reset();
}

LiveChannel& LiveScene::AddChannel(ChannelKind kind, std::string name, std::string place) {
    LiveChannel c;
    c.name = std::move(name);
    c.kind = kind;
    c.place = std::move(place);
    c.channel = engine->CreateChannel(KindTypeGuid(kind));
    if (c.channel == nullptr) {
        FailAt(c.place, kind == ChannelKind::Operator
                            ? "the module's InitDLL made no operator (out of memory?)"
                            : "the engine cannot make a " + std::string(KindName(kind)) +
                                  " channel");
    }
    switch (kind) {
        case ChannelKind::Matrix:
        case ChannelKind::Operator: c.matrix = As<Rux_MatrixChannel>(c.channel, c); break;
        case ChannelKind::Vector: c.vector = As<Kel_ConstantVectorChannel>(c.channel, c); break;
        case ChannelKind::Scalar: c.scalar = As<Kel_ConstantScalarChannel>(c.channel, c); break;
        case ChannelKind::IndexedMatrix:
            c.indexed = As<Kel_ConstantIndexedMatrixChannel>(c.channel, c);
            break;
        case ChannelKind::Device:
            if (deviceChannel_ != nullptr) FailAt(c.place, "a second device channel");
            deviceChannel_ = As<Kel_DeviceChannel>(c.channel, c);
            deviceChannel_->SetDevice(&device);
            deviceIndex_ = static_cast<int>(channels.size());
            break;
    }
    if (!index_.emplace(c.name, channels.size()).second) {
        FailAt(c.place, "duplicate channel name " + Quoted(c.name));
    }
    channels.push_back(std::move(c));
    return channels.back();
}

void LiveScene::ApplyValues(LiveChannel& c, std::uint64_t pass) const {
    switch (c.kind) {
        case ChannelKind::Matrix: c.matrix->SetMatrix(MatrixAt(c.matrixValue, pass)); break;
        case ChannelKind::Vector:
            c.vector->SetVector(MXVECTOR3{c.vectorValue[0].At(pass), c.vectorValue[1].At(pass),
                                          c.vectorValue[2].At(pass)});
            break;
        case ChannelKind::Scalar: c.scalar->SetScalar(c.scalarValue.At(pass)); break;
        case ChannelKind::IndexedMatrix: {
            std::vector<MXMATRIX> table;
            table.reserve(c.tableValue.size());
            for (const MatrixFunction& f : c.tableValue) table.push_back(MatrixAt(f, pass));
            if (!c.indexed->SetMatrices(table.data(), static_cast<int>(table.size()))) {
                FailAt(c.place, "the engine refused the matrices of " + Quoted(c.name));
            }
            break;
        }
        case ChannelKind::Device:
        case ChannelKind::Operator: break;
    }
}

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
        case DeviceState::Camera:
            if (deviceChannel_ != nullptr) deviceChannel_->SetCameraMatrix(m);
            break;
        case DeviceState::Matrix:
            if (deviceChannel_ != nullptr) deviceChannel_->SetMatrix(m);
            break;
    }
}

void LiveScene::ReplaceNames(std::vector<std::string> names, const std::string& place) {
    index_.clear();
    for (std::size_t i = 0; i < names.size() && i < channels.size(); ++i) {
        if (!index_.emplace(names[i], i).second) {
            FailAt(place, "duplicate channel name " + Quoted(names[i]) + " (corrupted)");
        }
        channels[i].name = std::move(names[i]);
    }
}

int LiveScene::Find(std::string_view name) const {
    const auto it = index_.find(std::string(name));
    return it == index_.end() ? -1 : static_cast<int>(it->second);
}

std::unique_ptr<LiveScene> BuildScene(const SceneDescription& desc,
                                      std::shared_ptr<const LoadedModule> module) {
    auto scene = std::make_unique<LiveScene>(std::move(module), desc.file);
    scene->channels.reserve(desc.channels.size());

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
        live.animated = c->Animated();
        live.matrixValue = c->MatrixValue();
        live.vectorValue = c->VectorValue();
        live.scalarValue = c->ScalarValue();
        live.tableValue = c->table;
        scene->ApplyValues(live, 0);
        if (c->kind == ChannelKind::Operator) {
            WriteOperationType(*live.channel, c->opCode, c->place);
            live.opCode = c->opCode;
        }
    }

    for (const ChannelDescription* c : order) {
        if (c->kind != ChannelKind::Operator) continue;
        Kel_Channel* parent = scene->channels[static_cast<std::size_t>(scene->Find(c->name))].channel;
        for (const LinkDescription& link : c->children) {
            Kel_Channel* child =
                scene->channels[static_cast<std::size_t>(scene->Find(link.child))].channel;
            const bool linked = link.kind == LinkKind::Position
                                    ? parent->LinkChild(child)
                                    : parent->LinkChild(child, LinkKindGuid(link.kind), link.index);
            if (!linked) FailAt(link.place, "the engine refused to link " + Quoted(link.child));
        }
    }

    // Sources name channels made after the device channel.
    for (const ChannelDescription* c : order) {
        if (c->kind != ChannelKind::Device) continue;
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
    scene->ApplyDeviceValues(0);
    return scene;
}

}  // namespace tool
