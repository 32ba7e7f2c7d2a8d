// The channel graph: operators depend on their children, operators of the device codes on
// the device state they read, and a device state fed from a channel on that channel. It
// must be free of cycles, or evaluation would never end.
#ifndef CORVIEL_HOST_SCENE_GRAPH_H
#define CORVIEL_HOST_SCENE_GRAPH_H

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "op_codes.h"
#include "scene_description.h"

namespace tool {

class SceneGraph {
public:
    // Nodes 0 to channelCount - 1 are channels; then one node per device state.
    explicit SceneGraph(std::size_t channelCount);

    std::size_t StateNode(DeviceState state) const {
        return channels_ + static_cast<std::size_t>(state);
    }
    void SetName(std::size_t node, std::string name);
    // `from` depends on `to`; `place` (may be empty) is where the dependency was written.
    void AddEdge(std::size_t from, std::size_t to, std::string place);

    // Throws ToolError "place: cycle in the channel graph: a -> b -> a" for the first cycle
    // found (a long one shortened to "a -> b -> c -> ... -> z -> a (N links; ...)").
    // Otherwise returns every node, each after all the nodes it depends on.
    std::vector<std::size_t> DependencyOrder() const;

private:
    struct Edge {
        std::size_t to;
        std::string place;
    };
    // A node on the depth-first path, with the next of its edges to follow.
    struct Frame {
        std::size_t node;
        std::size_t next;
    };

    // The names along `cycle` (nodes of the path, the first depending on the last).
    std::string CyclePath(std::span<const Frame> cycle) const;

    std::size_t channels_;
    std::vector<std::string> names_;
    std::vector<std::vector<Edge>> edges_;
};

// The checks of a scene read from JSON (the places are its lines and columns).
void CheckSceneGraph(const SceneDescription& scene);

}  // namespace tool

#endif
