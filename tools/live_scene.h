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
#include <unordered_map>
#include <vector>

#include "corviel/corviel.h"
#include "module_loader.h"
#include "scene_description.h"

namespace tool {

struct LiveChannel {
    std::string name;
    ChannelKind kind = ChannelKind::Matrix;
    std::string place;  // where it was described, for messages
    Kel_Channel* channel = nullptr;

    // The channel as its kind (one of these is set; matrix also for operators).
    Rux_MatrixChannel* matrix = nullptr;
    Kel_ConstantVectorChannel* vector = nullptr;
    Kel_ConstantScalarChannel* scalar = nullptr;
    Kel_ConstantIndexedMatrixChannel* indexed = nullptr;

    // Values that change with the pass, set into the channel at the start of each pass.
    // A constant value lives in the channel alone (and in its own saved block).
    bool animated = false;
    MatrixFunction matrixValue = IdentityFunction();
    Vector3Function vectorValue{};
    ValueFunction scalarValue{};
    std::vector<MatrixFunction> tableValue;

    std::int32_t opCode = 0;  // operators: as the module reports it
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
    LiveChannel& AddChannel(ChannelKind kind, std::string name, std::string place);
    // Sets the channel's values (its functions) for `pass`.
    void ApplyValues(LiveChannel& channel, std::uint64_t pass) const;
    // Sets the device's transforms and its channel's matrices that are values, for `pass`.
    void ApplyDeviceValues(std::uint64_t pass);
    // Puts `m` where the device holds `state`.
    void SetDeviceState(DeviceState state, const MXMATRIX& m);

    // Gives the channels (in order) these names; a duplicate throws ToolError at `place`.
    void ReplaceNames(std::vector<std::string> names, const std::string& place);
    // Index of the channel named `name`, or -1.
    int Find(std::string_view name) const;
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
    std::array<LiveSource, kDeviceStateCount> sources{};
    std::uint32_t passes = 1;
    DrawDescription draw;

private:
    std::unordered_map<std::string, std::size_t> index_;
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
