/*
 * Checks that a scene's channel dependencies have no cycle, and reports the first one found with
 * where it was given. Nodes are the channels, numbered 0 to count - 1, followed by one node per
 * device state; edges run from a dependent node to what it needs: parent to child, an operator to
 * a state it reads, a state to the channel that is its source. Edges are added in any order, then
 * DependencyOrder indexes them by source node and runs an iterative depth-first search. The same
 * graph is built both from a scene description and, in scene_file.cpp, from a loaded file.
 */
#include "scene_graph.h"

#include <span>

#include "diagnostics.h"
#include "name_index.h"

namespace tool {

SceneGraph::SceneGraph(std::size_t channelCount, NameOf channelName, const std::string* file)
    : channels_(channelCount), channelName_(std::move(channelName)), file_(file) {
    // Every node number must fit the 32-bit fields of Edge and Frame, which is why AddEdge can
    // cast without checking.
    if (channelCount + kDeviceStateCount > UINT32_MAX) Fail("too many channels");
}

void SceneGraph::AddEdge(std::size_t from, std::size_t to, FilePlace place) {
    edges_.push_back(Edge{place, static_cast<std::uint32_t>(from), static_cast<std::uint32_t>(to)});
}

std::string SceneGraph::NodeName(std::size_t node) const {
    // Numbers past the channels are device states: node channels_ + s is state s.
    if (node < channels_) return channelName_(node);
    return std::string("the device's ") +
           DeviceStateName(static_cast<DeviceState>(node - channels_));
}

std::string SceneGraph::CyclePath(std::span<const Frame> cycle) const {
    // A long cycle is shown by its first few names and its last one, with its length, so
    // that the message stays a line however many channels the cycle passes through.
    constexpr std::size_t kShownFirst = 3;
    // Cycles of up to 5 nodes are shown whole; for 7 nodes the line is "a -> b -> c -> ... -> g ->
    // a (7 links; 3 names not shown)".
    const bool shortened = cycle.size() > kShownFirst + 2;
    const std::size_t shown = shortened ? kShownFirst : cycle.size();
    std::string path;
    for (std::size_t i = 0; i < shown; ++i) path += Quoted(NodeName(cycle[i].node)) + " -> ";
    if (shortened) path += "... -> " + Quoted(NodeName(cycle.back().node)) + " -> ";
    // Repeats the first name so that the path visibly closes.
    path += Quoted(NodeName(cycle.front().node));
    if (shortened) {
        path += " (" + std::to_string(cycle.size()) + " links; " +
                std::to_string(cycle.size() - shown - 1) + " names not shown)";
    }
    return path;
}

std::vector<std::size_t> SceneGraph::DependencyOrder() const {
    // Depth first without recursion: chains of operators may be very long.
    // Each node's edges, in the order added: node k's are byNode[first[k]] to
    // byNode[first[k + 1] - 1].
    const std::size_t nodes = channels_ + kDeviceStateCount;
    if (edges_.size() > UINT32_MAX) Fail("too many links in the channel graph");
    // A counting sort by source node; with edges from 0, 2, 0 over three nodes, counts [0,2,0,1]
    // become offsets [0,2,2,3], and byNode is [0,2,1].
    std::vector<std::uint32_t> first(nodes + 1, 0);
    for (const Edge& e : edges_) ++first[e.from + 1];
    for (std::size_t k = 0; k < nodes; ++k) first[k + 1] += first[k];
    std::vector<std::uint32_t> byNode(edges_.size());
    {
        // Each node's write position, starting at its first slot; edges keep their order of
        // addition within a node.
        std::vector<std::uint32_t> next(first.begin(), first.end() - 1);
        for (std::size_t i = 0; i < edges_.size(); ++i) {
            byNode[next[edges_[i].from]++] = static_cast<std::uint32_t>(i);
        }
    }

    // Depth first without recursion: chains of operators may be very long.
    enum : unsigned char { kNew, kOpen, kDone };
    std::vector<unsigned char> state(nodes, kNew);
    std::vector<std::size_t> order;
    order.reserve(nodes);
    std::vector<Frame> stack;
    for (std::size_t start = 0; start < nodes; ++start) {
        if (state[start] != kNew) continue;
        state[start] = kOpen;
        stack.push_back(Frame{start, first[start]});
        while (!stack.empty()) {
            Frame& top = stack.back();
            // All of this node's edges are explored: it finishes after every node it reaches, so
            // the order lists dependencies before their dependents.
            if (top.next == first[top.node + 1]) {
                state[top.node] = kDone;
                order.push_back(top.node);
                stack.pop_back();
                continue;
            }
            // `top` is not used after the push below, which may reallocate the stack and
            // invalidate it.
            const Edge& edge = edges_[byNode[top.next++]];
            if (state[edge.to] == kNew) {
                state[edge.to] = kOpen;
                stack.push_back(Frame{edge.to, first[edge.to]});
            } else if (state[edge.to] == kOpen) {
                std::size_t at = 0;
                while (stack[at].node != edge.to) ++at;
                const std::string what = "cycle in the channel graph: " +
                                         CyclePath(std::span(stack).subspan(at));
                // Without a file there is no place to point at, so only the message is given.
                if (file_ == nullptr) Fail(what);
                FailAt(edge.place.In(*file_), what);
            }
        }
    }
    return order;
}

// Runs on a described scene, before anything is built from it, so a cycle is reported at the link
// or source that closes it.
void CheckSceneGraph(const SceneDescription& scene) {
    SceneGraph graph(
        scene.channels.size(), [&scene](std::size_t i) { return scene.channels[i].name; },
        &scene.file);
    // The names are unique: the scene's reader checked them.
    const auto nameOf = [&scene](std::size_t i) -> std::string_view { return scene.channels[i].name; };
    NameIndex index;
    index.Reserve(scene.channels.size());
    for (std::size_t i = 0; i < scene.channels.size(); ++i) index.Add(i, nameOf);
    for (std::size_t i = 0; i < scene.channels.size(); ++i) {
        const ChannelDescription& c = scene.channels[i];
        for (const LinkDescription& link : c.children) {
            // Each link's own place is kept, so a cycle message points at the link that closed it.
            graph.AddEdge(i, index.Find(link.child, nameOf), link.at);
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
                              index.Find(source.channel, nameOf), source.at);
            }
        }
    }
    graph.DependencyOrder();
}

}  // namespace tool
