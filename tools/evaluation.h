// Render passes over a live scene, as the engine runs them.
#ifndef CORVIEL_HOST_EVALUATION_H
#define CORVIEL_HOST_EVALUATION_H

#include <cstdint>
#include <vector>

#include "live_scene.h"

namespace tool {

// Runs dependency set-up once, then one pass at a time:
//  1. the animated channels and the device's values take their values for the pass;
//  2. the engine starts a new render pass;
//  3. every channel is called, the device channel first, then each channel after the
//     channels it depends on; a device state fed from a channel takes that channel's matrix
//     as soon as the channel has been called, before any channel that reads the state.
// Calling children first keeps the module's evaluation from recursing down long chains of
// operators (each child's value is already cached for the pass when its parent asks).
// Each operator writes its result through the target matrix attached here.
class Evaluator {
public:
    explicit Evaluator(LiveScene& scene);
    Evaluator(const Evaluator&) = delete;
    Evaluator& operator=(const Evaluator&) = delete;
    ~Evaluator();

    void RunPass(std::uint64_t pass);

    // Indices (in scene.channels) of the operators, in the scene's order.
    const std::vector<std::size_t>& Operators() const {
        return operators_;
    }
    // Each operator's matrix of the last pass, in the order of Operators().
    const std::vector<MXMATRIX>& Results() const {
        return results_;
    }

private:
    LiveScene& scene_;
    std::vector<std::size_t> operators_;
    std::vector<MXMATRIX> results_;
    std::vector<std::size_t> animated_;
    // One step per channel call or device state binding, in dependency order.
    struct Step {
        Kel_Channel* call;     // null for a binding
        DeviceState state;     // a binding: the state, fed from `source`
        Rux_MatrixChannel* source;
    };
    std::vector<Step> steps_;
};

}  // namespace tool

#endif
