/*
 * Captures one pass of a live scene and draws it as an SVG wireframe. CaptureFrame copies the
 * device's view and projection transforms, each drawn object's current world matrix and, for each
 * reflect or shadow operator, its plane and (for a shadow) its light. RenderSvg builds a Camera
 * from that frame and the picture size, then appends plane grids, object meshes by style, light
 * markers and a caption in that order, so later elements paint over earlier ones. Camera clips
 * each segment against the plane where clip w reaches zero before projecting, so points behind the
 * viewer never produce lines across the picture.
 */
#include "svg_drawing.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <utility>

#include "value_function.h"

namespace tool {

namespace {

// Vertex positions and the index pairs into them that form each drawn edge.
struct Mesh {
    std::vector<MXVECTOR3> vertices;
    std::vector<std::pair<int, int>> edges;
};

Mesh MakeMesh(MeshKind kind) {
    Mesh m;
    switch (kind) {
        case MeshKind::Cube:
            for (int i = 0; i < 8; ++i) {
                // Bit 0 picks x, bit 1 y, bit 2 z: e.g. i = 5 (binary 101) gives (1, -1, 1).
                m.vertices.push_back(MXVECTOR3{(i & 1) != 0 ? 1.0f : -1.0f,
                                               (i & 2) != 0 ? 1.0f : -1.0f,
                                               (i & 4) != 0 ? 1.0f : -1.0f});
            }
            // Corners differing in exactly one coordinate.
            for (int a = 0; a < 8; ++a) {
                for (const int bit : {1, 2, 4}) {
                    // Each edge is added once, from the corner whose bit is clear: 12 edges over
                    // the 8 corners.
                    if ((a & bit) == 0) m.edges.emplace_back(a, a | bit);
                }
            }
            break;
        case MeshKind::Tetrahedron:
            // Four alternate corners of the cube, joined in all six pairs.
            m.vertices = {{1, 1, 1}, {1, -1, -1}, {-1, 1, -1}, {-1, -1, 1}};
            m.edges = {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}};
            break;
        case MeshKind::Octahedron:
            m.vertices = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
            for (int a = 0; a < 2; ++a) {
                // The two x-axis tips join the four other vertices (8 edges), then the square
                // 2-4-3-5 closes the middle (4 more, 12 in all).
                for (int b = 2; b < 6; ++b) m.edges.emplace_back(a, b);
            }
            m.edges.insert(m.edges.end(), {{2, 4}, {4, 3}, {3, 5}, {5, 2}});
            break;
    }
    return m;
}

// Replaces the five XML special characters, so names and titles can go into element text and
// quoted attributes alike.
std::string Escape(const std::string& text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            default: out += c;
        }
    }
    return out;
}

MXPLANE PlaneOfMatrix(const MXMATRIX& m) {
    // Through the matrix's translation point, normal along its third row.
    return MXPLANE{m._31, m._32, m._33, -(m._43 * m._33 + m._42 * m._32 + m._41 * m._31)};
}

// Maps world-space points through the device's view and projection into the picture.
class Camera {
public:
    Camera(const DrawFrame& frame, std::uint32_t width, std::uint32_t height)
        : view_(frame.view), projection_(frame.projection), viewport_{0, 0, width, height, 0.0f, 1.0f} {}

    // The world point of `p` placed by `world`, or false when the placement sends it to
    // infinity or behind (w not positive, as a shadow does to points beyond its light).
    static bool Place(const MXVECTOR3& p, const MXMATRIX& world, MXVECTOR3* out) {
        MXVECTOR4 h;
        MxVec3Transform(&h, &p, &world);
        // The test is written as !(w > 1e-6) so a NaN w also fails.
        if (!(h.w > 1e-6f) || !std::isfinite(h.x) || !std::isfinite(h.y) || !std::isfinite(h.z)) {
            return false;
        }
        *out = MXVECTOR3{h.x / h.w, h.y / h.w, h.z / h.w};
        return true;
    }

    // Appends the visible part of the world-space segment a-b as an SVG line.
    void Segment(MXVECTOR3 a, MXVECTOR3 b, std::string& svg) const {
        // Clip against the plane where the projection's w vanishes (the camera's plane), in
        // world space: w is affine along the segment.
        constexpr float kNear = 1e-4f;
        float wa = ClipW(a);
        float wb = ClipW(b);
        if (!(wa > kNear) && !(wb > kNear)) return;
        // After the swap a is always the end in front of the camera.
        if (!(wa > kNear)) {
            std::swap(a, b);
            std::swap(wa, wb);
        }
        if (!(wb > kNear)) {
            // t places the cut where w falls to kNear; e.g. wa = 2, wb = -2 gives t just under
            // 0.5, so b moves to about the midpoint.
            const float t = (wa - kNear) / (wa - wb);
            b = MXVECTOR3{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
        }
        MXVECTOR3 sa;
        MXVECTOR3 sb;
        MxVec3Project(&sa, &a, &viewport_, &projection_, &view_, nullptr);
        MxVec3Project(&sb, &b, &viewport_, &projection_, &view_, nullptr);
        // A line with any screen coordinate past 1e6 or not finite is dropped whole, not cut at
        // the picture's edge.
        for (const float v : {sa.x, sa.y, sb.x, sb.y}) {
            if (!std::isfinite(v) || std::fabs(v) > 1e6f) return;
        }
        char line[160];
        std::snprintf(line, sizeof line, "<line x1=\"%.2f\" y1=\"%.2f\" x2=\"%.2f\" y2=\"%.2f\"/>\n",
                      static_cast<double>(sa.x), static_cast<double>(sa.y),
                      static_cast<double>(sb.x), static_cast<double>(sb.y));
        svg += line;
    }

    // The point's screen position, or false when it cannot be seen.
    bool Point(const MXVECTOR3& p, MXVECTOR3* screen) const {
        // The same near threshold as Segment, so a light is shown only where a line would be
        // drawn.
        if (!(ClipW(p) > 1e-4f)) return false;
        MxVec3Project(screen, &p, &viewport_, &projection_, &view_, nullptr);
        return std::isfinite(screen->x) && std::isfinite(screen->y) &&
               std::fabs(screen->x) < 1e6f && std::fabs(screen->y) < 1e6f;
    }

private:
    float ClipW(const MXVECTOR3& world) const {
        MXVECTOR4 v;
        MxVec3Transform(&v, &world, &view_);
        // The point is taken to view space, then the fourth column of the projection gives its
        // clip w.
        return v.x * projection_._14 + v.y * projection_._24 + v.z * projection_._34 +
               v.w * projection_._44;
    }

    MXMATRIX view_;
    MXMATRIX projection_;
    MXVIEWPORT viewport_;
};

const char* StrokeOf(DrawStyle style) {
    switch (style) {
        case DrawStyle::Solid: return "stroke=\"#1f5fbf\" stroke-width=\"2\"";
        case DrawStyle::Mirror:
            return "stroke=\"#6fa8dc\" stroke-width=\"1.5\" stroke-dasharray=\"6 4\"";
        case DrawStyle::Shadow: return "stroke=\"#555555\" stroke-width=\"2\" stroke-opacity=\"0.6\"";
    }
    // Reached only for a style value outside the three cases.
    return "stroke=\"#000000\"";
}

void DrawPlane(const Camera& camera, const DrawFrame::Plane& p, const MXVECTOR3& near,
               double halfSize, std::string& svg) {
    const double a = static_cast<double>(p.plane.a);
    const double b = static_cast<double>(p.plane.b);
    const double cc = static_cast<double>(p.plane.c);
    const double len = std::sqrt(a * a + b * b + cc * cc);
    // The test also rejects a NaN length.
    if (!(len > 1e-12) || !std::isfinite(len)) return;  // a degenerate plane has no place
    const double n[3] = {a / len, b / len, cc / len};
    const double d = static_cast<double>(p.plane.d) / len;
    // The point of the plane nearest to `near`, and two directions along the plane.
    const double q[3] = {static_cast<double>(near.x), static_cast<double>(near.y),
                        static_cast<double>(near.z)};
    const double dist = n[0] * q[0] + n[1] * q[1] + n[2] * q[2] + d;
    // E.g. plane y = 0 and near (2, 3, 1): dist = 3, so the grid centres on (2, 0, 1).
    const double c[3] = {q[0] - dist * n[0], q[1] - dist * n[1], q[2] - dist * n[2]};
    // The x axis is used unless the normal lies close to it, so u never nearly vanishes when the
    // normal is removed from it.
    const int axis = std::fabs(n[0]) < 0.9 ? 0 : 1;
    double u[3] = {axis == 0 ? 1.0 : 0.0, axis == 1 ? 1.0 : 0.0, 0.0};
    const double dot = u[0] * n[0] + u[1] * n[1] + u[2] * n[2];
    for (int i = 0; i < 3; ++i) u[i] -= dot * n[i];
    const double ul = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
    for (double& x : u) x /= ul;
    // v is n cross u, so u and v are unit directions along the plane at right angles.
    const double v[3] = {n[1] * u[2] - n[2] * u[1], n[2] * u[0] - n[0] * u[2],
                         n[0] * u[1] - n[1] * u[0]};
    auto at = [&](double s, double t) {
        // A plane far out puts its grid beyond float's range: infinite, not undefined.
        return MXVECTOR3{ToFloat(c[0] + s * u[0] + t * v[0]), ToFloat(c[1] + s * u[1] + t * v[1]),
                         ToFloat(c[2] + s * u[2] + t * v[2])};
    };
    constexpr int kLines = 8;
    for (int i = 0; i <= kLines; ++i) {
        // Nine lines each way, evenly spaced; e.g. halfSize 4 gives -4, -3, ..., 4.
        const double k = -halfSize + 2.0 * halfSize * i / kLines;
        camera.Segment(at(k, -halfSize), at(k, halfSize), svg);
        camera.Segment(at(-halfSize, k), at(halfSize, k), svg);
    }
}

}  // namespace

DrawFrame CaptureFrame(LiveScene& scene, std::uint64_t pass) {
    DrawFrame frame;
    frame.title = scene.source;
    frame.pass = pass;
    // Both start as identity before the device is asked for its transforms.
    frame.view = KelIdentityMatrix();
    frame.projection = KelIdentityMatrix();
    scene.device.GetTransform(TS_VIEW, &frame.view);
    scene.device.GetTransform(TS_PROJECTION, &frame.projection);
    for (const DrawObject& o : scene.draw.objects) {
        // The index from scene.Find is used without a check; drawn names were resolved when the
        // scene was read.
        const LiveChannel& c = scene.channels[static_cast<std::size_t>(scene.Find(o.channel))];
        frame.objects.push_back(DrawFrame::Object{c.name, o.style, c.Matrix().GetMatrix()});
    }
    for (const LiveChannel& c : scene.channels) {
        // Only operators with kOpReflect or kOpShadow as their code yield a plane.
        if (c.kind != ChannelKind::Operator || (c.opCode != kOpReflect && c.opCode != kOpShadow)) {
            continue;
        }
        DrawFrame::Plane p;
        p.name = c.name;
        p.code = c.opCode;
        p.plane = MXPLANE{0.0f, 1.0f, 0.0f, 0.0f};  // the operators' default: y = 0
        // The plane comes from matrix child 0; dynamic_cast gives null for a missing or other
        // child, which keeps the y = 0 default.
        auto* m = dynamic_cast<Rux_MatrixChannel*>(c.channel->GetChildFromLinkGuid(kGuidMatrixChannel, 0));
        if (m != nullptr) p.plane = PlaneOfMatrix(m->GetMatrix());
        if (c.opCode == kOpShadow) {
            // Set for every shadow even when no vector child is found; the light then keeps its
            // default.
            p.hasLight = true;
            auto* v = dynamic_cast<Kel_VectorChannel*>(c.channel->GetChildFromLinkGuid(kGuidVectorChannel, 0));
            if (v != nullptr) p.light = v->GetVector();
        }
        frame.planes.push_back(std::move(p));
    }
    return frame;
}

std::string RenderSvg(const DrawFrame& frame, const DrawDescription& draw) {
    const Camera camera(frame, draw.width, draw.height);
    const Mesh mesh = MakeMesh(draw.mesh);
    std::string svg;
    char buffer[256];
    std::snprintf(buffer, sizeof buffer,
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                  "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%u\" height=\"%u\" "
                  "viewBox=\"0 0 %u %u\">\n",
                  draw.width, draw.height, draw.width, draw.height);
    svg += buffer;
    svg += "<title>" + Escape(frame.title) + ", pass " + std::to_string(frame.pass) + "</title>\n";
    std::snprintf(buffer, sizeof buffer,
                  "<rect x=\"0\" y=\"0\" width=\"%u\" height=\"%u\" fill=\"#ffffff\"/>\n",
                  draw.width, draw.height);
    svg += buffer;

    // The planes centre on the point nearest to the first object.
    MXVECTOR3 focus{0.0f, 0.0f, 0.0f};
    // The first object's origin as placed by its world matrix; with no objects, or when Place
    // fails, the grids centre on the world origin.
    if (!frame.objects.empty()) {
        MXVECTOR3 placed;
        if (Camera::Place(MXVECTOR3{0, 0, 0}, frame.objects.front().world, &placed)) focus = placed;
    }
    for (const DrawFrame::Plane& p : frame.planes) {
        svg += "<g class=\"plane\" data-channel=\"" + Escape(p.name) + "\" data-op=\"" +
               (p.code == kOpReflect ? "OpReflect" : "OpShadow") +
               "\" stroke=\"#b0b0b0\" stroke-width=\"1\" fill=\"none\">\n";
        DrawPlane(camera, p, focus, draw.planeSize, svg);
        svg += "</g>\n";
    }
    // Shadows first, then reflections, then the objects themselves on top.
    for (const DrawStyle style : {DrawStyle::Shadow, DrawStyle::Mirror, DrawStyle::Solid}) {
        for (const DrawFrame::Object& o : frame.objects) {
            if (o.style != style) continue;
            svg += "<g class=\"object " + std::string(DrawStyleName(o.style)) +
                   "\" data-channel=\"" + Escape(o.name) + "\" " + StrokeOf(o.style) +
                   " fill=\"none\" stroke-linecap=\"round\">\n";
            // Vertices are placed once per object; an edge is drawn only when both its ends were
            // placed.
            std::vector<MXVECTOR3> placed(mesh.vertices.size());
            std::vector<bool> ok(mesh.vertices.size());
            for (std::size_t i = 0; i < mesh.vertices.size(); ++i) {
                ok[i] = Camera::Place(mesh.vertices[i], o.world, &placed[i]);
            }
            for (const auto& [a, b] : mesh.edges) {
                const auto ia = static_cast<std::size_t>(a);
                const auto ib = static_cast<std::size_t>(b);
                if (ok[ia] && ok[ib]) camera.Segment(placed[ia], placed[ib], svg);
            }
            svg += "</g>\n";
        }
    }
    for (const DrawFrame::Plane& p : frame.planes) {
        MXVECTOR3 screen;
        // Only shadow planes have a light, and it is shown only when Camera::Point can place it on
        // screen.
        if (!p.hasLight || !camera.Point(p.light, &screen)) continue;
        std::snprintf(buffer, sizeof buffer,
                      "<circle class=\"light\" cx=\"%.2f\" cy=\"%.2f\" r=\"5\" fill=\"#f2b600\" "
                      "stroke=\"#8a6a00\"/>\n",
                      static_cast<double>(screen.x), static_cast<double>(screen.y));
        svg += buffer;
    }
    svg += "<text x=\"10\" y=\"20\" font-family=\"sans-serif\" font-size=\"14\" fill=\"#333333\">" +
           Escape(frame.title) + " - pass " + std::to_string(frame.pass) + "</text>\n";
    svg += "</svg>\n";
    return svg;
}

}  // namespace tool
