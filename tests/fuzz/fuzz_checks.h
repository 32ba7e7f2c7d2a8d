// What the scene fuzzers hold the host to beyond the sanitizers: a broken
// promise aborts the run, with a message, so that libFuzzer keeps the input.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "evaluation.h"

namespace fuzz {

[[noreturn]] inline void Broken(const char* what, const char* detail = "") {
    std::fprintf(stderr, "broken: %s %s\n", what, detail);
    std::abort();
}

// Passes enough to reach an animated value's second step and the cached
// results of an earlier pass; the scene's own count may be far larger.
inline constexpr std::uint64_t kPasses = 3;

inline std::uint64_t PassesToRun(const tool::LiveScene& scene) {
    return scene.passes < kPasses ? scene.passes : kPasses;
}

// Whether two runs of the same scene gave every operator the same bits.
inline bool SameResults(const tool::Evaluator& a, const tool::Evaluator& b) {
    if (a.Results().size() != b.Results().size()) return false;
    return a.Results().empty() ||
           std::memcmp(a.Results().data(), b.Results().data(),
                       a.Results().size() * sizeof(MXMATRIX)) == 0;
}

// Runs a scene and its saved-and-reloaded copy side by side; every pass must
// give every operator the same bits.
inline void ExpectSameAfterReload(tool::LiveScene& scene, tool::LiveScene& reloaded) {
    reloaded.passes = scene.passes;
    tool::Evaluator first(scene);
    tool::Evaluator second(reloaded);
    for (std::uint64_t pass = 0; pass < PassesToRun(scene); ++pass) {
        first.RunPass(pass);
        second.RunPass(pass);
        if (!SameResults(first, second)) Broken("the saved scene computes other matrices");
    }
}

}  // namespace fuzz
