// A picture of what the operators compute: a small wireframe mesh placed by chosen
// channels' matrices, seen through the device's view and projection, with the planes of the
// reflection and shadow operators.
#ifndef CORVIEL_HOST_SVG_DRAWING_H
#define CORVIEL_HOST_SVG_DRAWING_H

#include <cstdint>
#include <string>
#include <vector>

#include "live_scene.h"

namespace tool {

// What one pass shows, read from the scene once the pass has run.
struct DrawFrame {
    struct Object {
        std::string name;
        DrawStyle style = DrawStyle::Solid;
        MXMATRIX world{};
    };
    struct Plane {
        std::string name;  // the operator's
        std::int32_t code = 0;
        MXPLANE plane{};
        bool hasLight = false;
        MXVECTOR3 light{};
    };
    std::string title;
    std::uint64_t pass = 0;
    MXMATRIX view{};
    MXMATRIX projection{};
    std::vector<Object> objects;
    std::vector<Plane> planes;
};

// Reads the drawn objects' matrices, the device's view and projection, and the plane (and
// light) each reflection and shadow operator uses, as their operands give them now.
DrawFrame CaptureFrame(LiveScene& scene, std::uint64_t pass);

// The SVG document. Lines that cannot be seen (behind the camera, or sent to infinity by a
// shadow) are left out.
std::string RenderSvg(const DrawFrame& frame, const DrawDescription& draw);

}  // namespace tool

#endif
