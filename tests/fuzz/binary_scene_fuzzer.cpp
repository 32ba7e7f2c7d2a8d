// Arbitrary bytes as a binary scene file, read the two ways a scene file is
// read: by the reference host's loader (every channel through its own
// LoadChannel, the MatrixOperator module's included) and by the engine's
// LoadScene. A scene that loads must run its passes, save, load again and give
// the same matrices as before. The reference host's loader checks a CRC of
// every block first, so it also reads each input with the checksums made to
// match: most mutations then reach the readers behind them.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "byte_io.h"
#include "corviel/corviel.h"
#include "diagnostics.h"
#include "evaluation.h"
#include "fuzz_checks.h"
#include "fuzz_module.h"
#include "live_scene.h"
#include "scene_file.h"

namespace {

// The image with a last block "CRCS" of the right size rewritten to hold the
// CRC-32 of each block before it; empty if the image has no such block.
std::vector<unsigned char> WithMatchingChecksums(std::span<const unsigned char> bytes) {
    struct Block {
        std::size_t offset;
        std::size_t size;
    };
    std::vector<Block> blocks;
    std::size_t pos = kKelFileHeaderSize;
    while (pos + kKelBlockHeaderSize <= bytes.size()) {
        const std::size_t size = tool::GetU32(bytes.data() + pos + 4);
        if (size > bytes.size() - pos - kKelBlockHeaderSize) break;
        blocks.push_back(Block{pos, size});
        pos += kKelBlockHeaderSize + size;
    }
    if (blocks.empty()) return {};
    const Block sums = blocks.back();
    const std::size_t covered = blocks.size() - 1;
    if (std::memcmp(bytes.data() + sums.offset, "CRCS", 4) != 0 || sums.size != 4 + 4 * covered) return {};
    std::vector<unsigned char> image(bytes.begin(), bytes.end());
    unsigned char* out = image.data() + sums.offset + kKelBlockHeaderSize;
    tool::PutU32(out, static_cast<std::uint32_t>(covered));
    for (std::size_t i = 0; i < covered; ++i) {
        tool::PutU32(out + 4 + 4 * i,
                     tool::Crc32(bytes.subspan(blocks[i].offset, kKelBlockHeaderSize + blocks[i].size)));
    }
    return image;
}

void ThroughTheReferenceHost(std::span<const unsigned char> bytes) {
    std::unique_ptr<tool::LiveScene> scene;
    try {
        scene = tool::LoadSceneImage(bytes, "fuzz.kelf", fuzz::Module());
    } catch (const tool::ToolError&) {
        return;  // refused with a message: what a damaged file should get
    }
    // The image is taken before any pass, as the reference host takes it.
    std::vector<unsigned char> image;
    try {
        image = tool::SaveSceneImage(*scene);
    } catch (const tool::ToolError& e) {
        fuzz::Broken("a loaded scene did not save:", e.what());
    }
    std::unique_ptr<tool::LiveScene> reloaded;
    try {
        reloaded = tool::LoadSceneImage(image, "(saved image)", fuzz::Module());
    } catch (const tool::ToolError& e) {
        fuzz::Broken("a saved scene did not load:", e.what());
    }
    fuzz::ExpectSameAfterReload(*scene, *reloaded);
}

bool RegisterTypes(Kel_Engine& engine) {
    const auto& module = fuzz::Module();
    return Rux_MatrixChannel::RegisterType(engine) &&
           engine.RegisterChannelType(*module->GetType()(), module->InitDll());
}

void ThroughTheEngine(std::span<const unsigned char> bytes) {
    Kel_Engine engine;
    if (!RegisterTypes(engine)) fuzz::Broken("the engine refused the channel types");
    KelFileLoader loader(bytes.data(), bytes.size());
    if (!loader.Ok() || !engine.LoadScene(loader)) return;
    for (std::uint64_t pass = 0; pass < fuzz::kPasses; ++pass) engine.RenderPass();

    KelFileSaver saver;
    if (!engine.SaveScene(saver) || !saver.Finish()) {
        fuzz::Broken("the engine did not save a scene it loaded:", saver.GetError());
    }
    Kel_Engine second;
    if (!RegisterTypes(second)) fuzz::Broken("the engine refused the channel types");
    KelFileLoader again(saver.GetBytes().data(), saver.GetBytes().size());
    if (!again.Ok() || !second.LoadScene(again)) {
        fuzz::Broken("the engine did not load a scene it saved:", again.GetError());
    }
    if (second.GetChannelCount() != engine.GetChannelCount()) {
        fuzz::Broken("the engine's reloaded scene has another number of channels");
    }
    second.RenderPass();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const unsigned char> bytes(data, size);
    ThroughTheReferenceHost(bytes);
    const std::vector<unsigned char> matching = WithMatchingChecksums(bytes);
    if (!matching.empty() && !std::equal(matching.begin(), matching.end(), bytes.begin())) {
        ThroughTheReferenceHost(matching);
    }
    ThroughTheEngine(bytes);
    return 0;
}
