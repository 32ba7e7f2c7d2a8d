// Arbitrary text as a JSON scene: read and checked, built into engine
// channels with the MatrixOperator module, run for a few passes, saved and
// loaded again, which must give the same matrices.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "diagnostics.h"
#include "evaluation.h"
#include "fuzz_checks.h"
#include "fuzz_module.h"
#include "live_scene.h"
#include "scene_file.h"
#include "scene_json.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::unique_ptr<tool::LiveScene> scene;
    try {
        const tool::SceneDescription desc = tool::ReadSceneJson(text, "fuzz.json");
        scene = tool::BuildScene(desc, fuzz::Module());
    } catch (const tool::ToolError&) {
        return 0;  // refused with a message
    }
    std::vector<unsigned char> image;
    std::unique_ptr<tool::LiveScene> reloaded;
    try {
        image = tool::SaveSceneImage(*scene);
        reloaded = tool::LoadSceneImage(image, "(saved image)", fuzz::Module());
    } catch (const tool::ToolError& e) {
        fuzz::Broken("a scene read from JSON did not save and load again:", e.what());
    }
    fuzz::ExpectSameAfterReload(*scene, *reloaded);
    return 0;
}
