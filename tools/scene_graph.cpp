#include "scene_graph.h"

#include <span>
#include <unordered_map>

#include "diagnostics.h"

namespace tool {

SceneGraph::SceneGraph(std::size_t channelCount)
    : channels_(channelCount),
      names_(channelCount + kDeviceStateCount),
      edges_(channelCount + kDeviceStateCount) {
    for (int s = 0; s < kDeviceStateCount; ++s) {
        names_[channelCount + static_cast<std::size_t>(s)] =
            std::string("the device's ") + DeviceStateName(static_cast<DeviceState>(s));
    }
}

void SceneGraph::SetName(std::size_t node, std::string name) {
    names_[node] = std::move(name);
}

void SceneGraph::AddEdge(std::size_t from, std::size_t to, std::string place) {
    edges_[from].push_back(Edge{to, std::move(place)});
}

std::string SceneGraph::CyclePath(std::span<const Frame> cycle) const {
    // A long cycle is shown by its first few names and its last one, with its length, so
    // that the message stays a line however many channels the cycle passes through.
    constexpr std::size_t kShownFirst = 3;
    const bool shortened = cycle.size() > kShownFirst + 2;
    const std::size_t shown = shortened ? kShownFirst : cycle.size();
    std::string path;
    for (std::size_t i = 0; i < shown; ++i) path += Quoted(names_[cycle[i].node]) + " -> ";
    if (shortened) path += "... -> " + Quoted(names_[cycle.back().node]) + " -> ";
    path += Quoted(names_[cycle.front().node]);
    if (shortened) {
        path += " (" + std::to_string(cycle.size()) + " links; " +
                std::to_string(cycle.size() - shown - 1) + " names not shown)";
    }
    return path;
}

std::vector<std::size_t> SceneGraph::DependencyOrder() const {
    // Depth first without recursion: chains of operators may be very long.
    enum : unsigned char { kNew, kOpen, kDone };
    std::vector<unsigned char> state(edges_.size(), kNew);
    std::vector<std::size_t> order;
    order.reserve(edges_.size());
    std::vector<Frame> stack;
    for (std::size_t start = 0; start < edges_.size(); ++start) {
        if (state[start] != kNew) continue;
        state[start] = kOpen;
        stack.push_back(Frame{start, 0});
        while (!stack.empty()) {
            Frame& top = stack.back();
            if (top.next == edges_[top.node].size()) {
                state[top.node] = kDone;
                order.push_back(top.node);
                stack.pop_back();
                continue;
            }
            const Edge& edge = edges_[top.node][top.next++];
            if (state[edge.to] == kNew) {
                state[edge.to] = kOpen;
                stack.push_back(Frame{edge.to, 0});
            } else if (state[edge.to] == kOpen) {
                std::size_t first = 0;
                while (stack[first].node != edge.to) ++first;
                const std::string what = "cycle in the channel graph: " +
                                         CyclePath(std::span(stack).subspan(first));
                if (edge.place.empty()) Fail(what);
                FailAt(edge.place, what);
            }
        }
    }
    return order;
}

void CheckSceneGraph(const SceneDescription& scene) {
    SceneGraph graph(scene.channels.size());
    std::unordered_map<std::string, std::size_t> index;
    for (std::size_t i = 0; i < scene.channels.size(); ++i) {
        index.emplace(scene.channels[i].name, i);
        graph.SetName(i, scene.channels[i].name);
    }
    for (std::size_t i = 0; i < scene.channels.size(); ++i) {
        const ChannelDescription& c = scene.channels[i];
        for (const LinkDescription& link : c.children) {
            graph.AddEdge(i, index.at(link.child), link.place);
        }
        if (c.kind == ChannelKind::Operator) {
            if (const std::optional<DeviceState> s = DeviceStateReadBy(c.opCode)) {
                graph.AddEdge(i, graph.StateNode(*s), c.place);
            }
        }
        if (c.kind == ChannelKind::Device) {
            for (int s = 0; s < kDeviceStateCount; ++s) {
                const DeviceSource& source = c.device[static_cast<std::size_t>(s)];
                if (source.type != DeviceSource::Type::Channel) continue;
                graph.AddEdge(graph.StateNode(static_cast<DeviceState>(s)),
                              index.at(source.channel), source.place);
            }
        }
    }
    graph.DependencyOrder();
}

}  // namespace tool
