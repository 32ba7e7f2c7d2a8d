// Writes a generated scene of N operators as a binary scene file, for timing how the
// reference host loads and evaluates large scenes.
//
//   corviel_scene_generator N FILE
//
// The scene: a device channel, a few constant matrices and vectors, one vector that turns
// with the pass, and N operators in repeating groups of four: the product of the previous
// operator and a constant matrix, a yaw-pitch-roll rotation of the turning vector, a
// translation by a constant vector, and the product of the two operators before it.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>

#include "diagnostics.h"
#include "file_io.h"
#include "live_scene.h"
#include "module_loader.h"
#include "scene_file.h"

namespace {

tool::ChannelDescription Channel(std::string name, tool::ChannelKind kind) {
    tool::ChannelDescription c;
    c.name = std::move(name);
    c.kind = kind;
    return c;
}

void Link(tool::ChannelDescription& parent, const std::string& child, tool::LinkKind kind,
          int index) {
    parent.children.push_back(tool::LinkDescription{child, kind, index, "generated", {}});
}

tool::SceneDescription Generate(std::size_t operators) {
    using tool::ChannelKind;
    using tool::LinkKind;
    tool::SceneDescription scene;
    scene.file = "generated";
    scene.passes = 100;
    scene.channels.push_back(Channel("device", ChannelKind::Device));
    constexpr int kConstants = 8;
    for (int i = 0; i < kConstants; ++i) {
        tool::ChannelDescription m = Channel("m" + std::to_string(i), ChannelKind::Matrix);
        m.matrix = std::make_unique<tool::MatrixFunction>(tool::IdentityFunction());
        (*m.matrix)[12] = tool::ValueFunction::Constant(0.25 * i);  // a translation
        (*m.matrix)[0] = tool::ValueFunction::Constant(1.0 + 0.01 * i);
        scene.channels.push_back(std::move(m));
        tool::ChannelDescription v = Channel("v" + std::to_string(i), ChannelKind::Vector);
        v.vector = std::make_unique<tool::Vector3Function>(tool::Vector3Function{
            tool::ValueFunction::Constant(i), tool::ValueFunction::Constant(-i),
            tool::ValueFunction::Constant(0.5)});
        scene.channels.push_back(std::move(v));
    }
    tool::ChannelDescription turn = Channel("turn", ChannelKind::Vector);
    turn.vector = std::make_unique<tool::Vector3Function>();
    (*turn.vector)[0].kind = tool::ValueKind::Ramp;
    (*turn.vector)[0].p = {0.0, 0.01, 0.0, 0.0};
    (*turn.vector)[1].kind = tool::ValueKind::Sine;
    (*turn.vector)[1].p = {0.3, 50.0, 0.0, 0.0};
    scene.channels.push_back(std::move(turn));

    for (std::size_t i = 0; i < operators; ++i) {
        tool::ChannelDescription op = Channel("op" + std::to_string(i), ChannelKind::Operator);
        const std::string constant = std::to_string(i % kConstants);
        switch (i % 4) {
            case 0:
                op.opCode = 1;  // OpMultiply
                if (i > 0) Link(op, "op" + std::to_string(i - 1), LinkKind::Matrix, 0);
                Link(op, "m" + constant, LinkKind::Matrix, 1);
                break;
            case 1:
                op.opCode = 16;  // OpYawPitchRoll
                Link(op, "turn", LinkKind::Vector, 0);
                break;
            case 2:
                op.opCode = 18;  // OpTranslation
                Link(op, "v" + constant, LinkKind::Vector, 0);
                break;
            default:
                op.opCode = 1;
                Link(op, "op" + std::to_string(i - 2), LinkKind::Matrix, 0);
                Link(op, "op" + std::to_string(i - 1), LinkKind::Matrix, 1);
                break;
        }
        scene.channels.push_back(std::move(op));
    }
    return scene;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: corviel_scene_generator OPERATORS FILE\n");
        return 2;
    }
    try {
        const auto operators = static_cast<std::size_t>(std::strtoull(argv[1], nullptr, 10));
        auto module =
            std::make_shared<const tool::LoadedModule>(BENCH_MODULE_DIR, kGuidMatrixOperator);
        const tool::SceneDescription desc = Generate(operators);
        const std::unique_ptr<tool::LiveScene> scene = tool::BuildScene(desc, module);
        tool::WriteFileAtomically(argv[2], tool::SaveSceneImage(*scene));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "corviel_scene_generator: %s\n", e.what());
        return 1;
    }
    return 0;
}
