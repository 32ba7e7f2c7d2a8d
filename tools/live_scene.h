// A scene made of engine channels: the host engine, the render device and its device
// channel, constant channels of the host's kinds, and MatrixOperator channels made by the
// module. The program drives it through the host layer's headers only.
#ifndef CORVIEL_HOST_LIVE_SCENE_H
#define CORVIEL_HOST_LIVE_SCENE_H

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "corviel/corviel.h"
#include "diagnostics.h"
#include "module_loader.h"
#include "name_index.h"
#include "scene_description.h"

namespace tool {

// One channel of a live scene. A scene may have millions of channels, so this holds what
// every kind needs and no more: the functions of a channel whose values change with the
// pass live in the scene's tables of its kind (LiveScene::matrixFunctions, ...).
struct LiveChannel {
    static constexpr std::uint32_t kConstant = UINT32_MAX;

    std::string name;
    Kel_Channel* channel = nullptr;
    FilePlace place;  // where it was described, for messages (LiveScene::PlaceOf)
    std::int32_t opCode = 0;  // operators: as the module reports it
    // Its row in the scene's table of functions of its kind, or kConstant: its value lives in
    // the channel alone (and in its own saved block).
    std::uint32_t functions = kConstant;
    ChannelKind kind = ChannelKind::Matrix;

    bool Animated() const {
        return functions != kConstant;
    }
    // The channel as its kind, which was checked when it was made: matrix also for operators.
    Rux_MatrixChannel& Matrix() const;
    Kel_ConstantVectorChannel& Vector() const;
    Kel_ConstantScalarChannel& Scalar() const;
    Kel_ConstantIndexedMatrixChannel& IndexedMatrix() const;
};

struct LiveSource {
    DeviceSource::Type type = DeviceSource::Type::Value;
    MatrixFunction value = IdentityFunction();
    std::size_t channel = 0;  // Type::Channel
};

class LiveScene {
public:
    LiveScene(std::shared_ptr<const LoadedModule> module, std::string source);
    LiveScene(const LiveScene&) = delete;
    LiveScene& operator=(const LiveScene&) = delete;
    ~LiveScene();

    // Creates a channel of `kind` in the engine (through the module's InitDLL for an
    // operator), appends it to `channels` and returns it. `place` names the description.
    LiveChannel& AddChannel(ChannelKind kind, std::string name, FilePlace place);
    // Room for `count` channels in all, and for their names: a large scene's lists are not
    // regrown (and briefly held twice) as it is made.
    void Reserve(std::size_t count) {
        channels.reserve(count);
        index_.Reserve(count);
    }
    // Makes the values of the channel (of the function's kind) change with the pass.
    void Animate(LiveChannel& channel, const MatrixFunction& value);
    void Animate(LiveChannel& channel, const Vector3Function& value);
    void Animate(LiveChannel& channel, const ValueFunction& value);
    void Animate(LiveChannel& channel, std::vector<MatrixFunction> table);
    // Sets the values of an animated channel (its functions) for `pass`.
    void ApplyValues(const LiveChannel& channel, std::uint64_t pass) const;
    // Sets the device's transforms and its channel's matrices that are values, for `pass`.
    void ApplyDeviceValues(std::uint64_t pass);
    // Puts `m` where the device holds `state`.
    void SetDeviceState(DeviceState state, const MXMATRIX& m);

    // Indexes the channels' names anew, after they were renamed in place; a duplicate throws
    // ToolError at `place`.
    void IndexNames(const std::string& place);
    // Index of the channel named `name`, or -1.
    int Find(std::string_view name) const;
    // Where the channel was described, as text for a message.
    std::string PlaceOf(const LiveChannel& channel) const {
        return channel.place.In(source);
    }
    Kel_DeviceChannel* DeviceChannel() const {
        return deviceChannel_;
    }
    int DeviceIndex() const {
        return deviceIndex_;
    }

    // Declared first so that it is destroyed last: channels the module made run its code
    // when the engine destroys them.
    const std::shared_ptr<const LoadedModule> module;
    KelRenderDevice device;
    std::unique_ptr<Kel_Engine> engine;
    const std::string source;  // the file the scene came from

    std::vector<LiveChannel> channels;  // in the engine's order, which is the file's
    // The functions of the animated channels, a table per kind, in the channels' order.
    std::vector<MatrixFunction> matrixFunctions;
    std::vector<Vector3Function> vectorFunctions;
    std::vector<ValueFunction> scalarFunctions;
    std::vector<std::vector<MatrixFunction>> tableFunctions;
    std::array<LiveSource, kDeviceStateCount> sources{};
    std::uint32_t passes = 1;
    DrawDescription draw;

private:
    // Gives NameIndex the channels' names.
    auto NameOf() const {
        return [this](std::size_t i) -> std::string_view { return channels[i].name; };
    }

    NameIndex index_;
    Kel_DeviceChannel* deviceChannel_ = nullptr;
    int deviceIndex_ = -1;
};

// The matrix of a function at a pass.
MXMATRIX MatrixAt(const MatrixFunction& f, std::uint64_t pass);

// The operator's code as the module saves it in its MAOT block.
std::int32_t ReadOperationType(Kel_Channel& op);
// Sets the operator's code the way a scene file does: through its LoadChannel with a
// MAOT block. The module has no other entry for it that a host may call.
void WriteOperationType(Kel_Channel& op, std::int32_t code, const std::string& place);

// Turns a checked scene description into engine channels: the device channel first (so that
// every operator finds it when it is made), then the others in the order written.
std::unique_ptr<LiveScene> BuildScene(const SceneDescription& desc,
                                      std::shared_ptr<const LoadedModule> module);

}  // namespace tool

#endif
