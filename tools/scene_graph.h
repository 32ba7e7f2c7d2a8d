// The channel graph: operators depend on their children, operators of the device codes on
// the device state they read, and a device state fed from a channel on that channel. It
// must be free of cycles, or evaluation would never end.
#ifndef CORVIEL_HOST_SCENE_GRAPH_H
#define CORVIEL_HOST_SCENE_GRAPH_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "diagnostics.h"
#include "op_codes.h"
#include "scene_description.h"

namespace tool {

class SceneGraph {
public:
    // Gives the name of a channel, for the message on a cycle.
    using NameOf = std::function<std::string(std::size_t channel)>;

    // Nodes 0 to channelCount - 1 are channels; then one node per device state. The edges'
    // places are in `file`, or have none when it is null.
    SceneGraph(std::size_t channelCount, NameOf channelName, const std::string* file);

    std::size_t StateNode(DeviceState state) const {
        return channels_ + static_cast<std::size_t>(state);
    }
    // Room for `count` edges in all, so that a large graph is not regrown as it is built.
    void ReserveEdges(std::size_t count) {
        edges_.reserve(count);
    }
    // `from` depends on `to`; `place` is where the dependency was written.
    void AddEdge(std::size_t from, std::size_t to, FilePlace place = {});

    // Throws ToolError "place: cycle in the channel graph: a -> b -> a" for the first cycle
    // found (a long one shortened to "a -> b -> c -> ... -> z -> a (N links; ...)").
    // Otherwise returns every node, each after all the nodes it depends on.
    std::vector<std::size_t> DependencyOrder() const;

private:
    // Kept flat, 24 bytes an edge, for graphs of millions of channels; grouped by node only
    // while the order is found.
    struct Edge {
        FilePlace place;
        std::uint32_t from;
        std::uint32_t to;
    };
    // A node on the depth-first path, with the next of its edges to follow.
    struct Frame {
        std::size_t node;
        std::size_t next;
    };

    std::string NodeName(std::size_t node) const;
    // The names along `cycle` (nodes of the path, the first depending on the last).
    std::string CyclePath(std::span<const Frame> cycle) const;

    std::size_t channels_;
    NameOf channelName_;
    const std::string* file_;
    std::vector<Edge> edges_;
};

// The checks of a scene read from JSON (the places are its lines and columns).
void CheckSceneGraph(const SceneDescription& scene);

}  // namespace tool

#endif
