// Measures the heap that the engine, its channel classes and the module's operators take per
// channel, apart from what the reference host keeps about each channel: how far a large
// scene's memory can go down in the host program alone.
//
//   corviel_channel_memory [N]
//
// For each channel kind, N channels are made through the engine (operators through the
// module's InitDLL) in a fresh scene; then N OpMultiply operators, each with two matrix
// channels of its own linked as its matrices 0 and 1. Bytes are the C library's heap in use
// (mallinfo2: every allocation with its chunk header), measured before and after, so the
// figures include the engine's lists of channels at the capacity they grew to.
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <stdexcept>
#include <vector>

#include "live_scene.h"
#include "module_loader.h"
#include "op_codes.h"

namespace {

std::size_t HeapInUse() {
    return mallinfo2().uordblks;
}

std::shared_ptr<const tool::LoadedModule> Module() {
    return std::make_shared<const tool::LoadedModule>(BENCH_MODULE_DIR, kGuidMatrixOperator);
}

Kel_Channel* Make(tool::LiveScene& scene, tool::ChannelKind kind) {
    Kel_Channel* c = scene.engine->CreateChannel(tool::KindTypeGuid(kind));
    if (c == nullptr) throw std::runtime_error("the engine made no channel");
    return c;
}

void Report(const char* what, std::size_t before, std::size_t after, std::size_t n) {
    std::printf("| %s | %zu | %.1f |\n", what, n,
                static_cast<double>(after - before) / static_cast<double>(n));
}

}  // namespace

int main(int argc, char** argv) {
    const std::size_t n = argc > 1 ? static_cast<std::size_t>(std::strtoull(argv[1], nullptr, 10))
                                   : 100000;
    if (n == 0) {
        std::fprintf(stderr, "usage: corviel_channel_memory [N > 0]\n");
        return 2;
    }
    try {
        const auto module = Module();
        std::printf("| channels | N | heap bytes per channel |\n|---|---:|---:|\n");
        constexpr tool::ChannelKind kKinds[] = {
            tool::ChannelKind::Matrix, tool::ChannelKind::Vector, tool::ChannelKind::Scalar,
            tool::ChannelKind::IndexedMatrix, tool::ChannelKind::Operator};
        for (const tool::ChannelKind kind : kKinds) {
            tool::LiveScene scene(module, "measured");
            const std::size_t before = HeapInUse();
            for (std::size_t i = 0; i < n; ++i) Make(scene, kind);
            Report(tool::KindName(kind), before, HeapInUse(), n);
        }

        tool::LiveScene scene(module, "measured");
        const GUID matrixLink = tool::LinkKindGuid(tool::LinkKind::Matrix);
        const std::size_t before = HeapInUse();
        for (std::size_t i = 0; i < n; ++i) {
            Kel_Channel* op = Make(scene, tool::ChannelKind::Operator);
            tool::WriteOperationType(*op, tool::kOpMultiply, "measured");
            for (int operand = 0; operand < 2; ++operand) {
                if (!op->LinkChild(Make(scene, tool::ChannelKind::Matrix), matrixLink, operand)) {
                    throw std::runtime_error("the engine refused a link");
                }
            }
        }
        Report("OpMultiply with two linked matrix channels (per operator)", before, HeapInUse(),
               n);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "corviel_channel_memory: %s\n", e.what());
        return 1;
    }
    return 0;
}
