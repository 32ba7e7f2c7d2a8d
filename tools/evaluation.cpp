/*
 * Turns a loaded scene into a fixed list of steps and runs them once per pass. The constructor
 * builds a graph whose first n nodes are the channels and whose further nodes stand for device
 * states. From its dependency order it records one step per channel call or state copy, and it
 * points each operator's matrix at its own slot in results_. RunPass applies animated and device
 * values, starts the engine's pass and runs the steps in order; the destructor detaches the result
 * slots again.
 */
#include "evaluation.h"

#include <unordered_map>

#include "scene_graph.h"

namespace tool {

Evaluator::Evaluator(LiveScene& scene) : scene_(scene) {
    const std::size_t n = scene.channels.size();
    SceneGraph graph(
        n, [&scene](std::size_t i) { return scene.channels[i].name; }, nullptr);
    // Maps each channel pointer to its index, so children known only as pointers become graph
    // nodes; index.at throws for a child outside the scene.
    std::unordered_map<const Kel_Channel*, std::size_t> index;
    index.reserve(n);
    std::size_t links = 0;
    for (std::size_t i = 0; i < n; ++i) {
        index.emplace(scene.channels[i].channel, i);
        links += static_cast<std::size_t>(scene.channels[i].channel->GetChildCount());
    }
    graph.ReserveEdges(links + kDeviceStateCount);
    for (std::size_t i = 0; i < n; ++i) {
        const LiveChannel& c = scene.channels[i];
        for (int position = 0; position < c.channel->GetChildCount(); ++position) {
            graph.AddEdge(i, index.at(c.channel->GetChild(position)));
        }
        if (c.kind == ChannelKind::Operator) {
            if (const std::optional<DeviceState> s = DeviceStateReadBy(c.opCode)) {
                graph.AddEdge(i, graph.StateNode(*s));
            }
        }
        if (c.Animated()) animated_.push_back(i);
    }
    if (scene.DeviceChannel() != nullptr) {
        for (int s = 0; s < kDeviceStateCount; ++s) {
            const LiveSource& source = scene.sources[static_cast<std::size_t>(s)];
            if (source.type == DeviceSource::Type::Channel) {
                graph.AddEdge(graph.StateNode(static_cast<DeviceState>(s)), source.channel);
            }
        }
    }
    const std::vector<std::size_t> order = graph.DependencyOrder();

    // The engine's dependency set-up: operators register their need of the device channel.
    scene.engine->PrepareScene();
    // The extra slot is for the device channel's step, which comes first whenever the scene has a
    // device and is skipped when met again in the order.
    steps_.reserve(order.size() + 1);
    if (scene.DeviceChannel() != nullptr) {
        steps_.push_back(Step{scene.DeviceChannel(), DeviceState::View, nullptr});
    }
    for (const std::size_t node : order) {
        if (node < n) {
            if (static_cast<int>(node) != scene.DeviceIndex()) {
                steps_.push_back(Step{scene.channels[node].channel, DeviceState::View, nullptr});
            }
            continue;
        }
        // Nodes from n up are state nodes, with node - n being the state: with 10 channels, node
        // 11 is state 1.
        const auto state = static_cast<DeviceState>(node - n);
        const LiveSource& source = scene.sources[static_cast<std::size_t>(state)];
        // A state step copies the supplying channel's matrix into the device when it runs; a state
        // fed by anything other than a channel gets no step.
        if (scene.DeviceChannel() != nullptr && source.type == DeviceSource::Type::Channel) {
            steps_.push_back(Step{nullptr, state, &scene.channels[source.channel].Matrix()});
        }
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (scene.channels[i].kind == ChannelKind::Operator) operators_.push_back(i);
    }
    // results_ is not resized after this point, because the operators keep pointers to its
    // elements.
    results_.assign(operators_.size(), KelIdentityMatrix());
    for (std::size_t k = 0; k < operators_.size(); ++k) {
        scene.channels[operators_[k]].Matrix().SetTargetMatrix(&results_[k]);
    }
}

Evaluator::~Evaluator() {
    for (const std::size_t i : operators_) scene_.channels[i].Matrix().SetTargetMatrix(nullptr);
}

void Evaluator::RunPass(std::uint64_t pass) {
    // Values are applied first so that every step of this pass sees them. Each step then either
    // calls a channel or copies a matrix into device state, depending on which field is set.
    for (const std::size_t i : animated_) scene_.ApplyValues(scene_.channels[i], pass);
    scene_.ApplyDeviceValues(pass);
    scene_.engine->BeginRenderPass();
    for (const Step& step : steps_) {
        if (step.call != nullptr) {
            step.call->CallChannel();
        } else {
            scene_.SetDeviceState(step.state, step.source->GetMatrix());
        }
    }
}

}  // namespace tool
