// The MatrixOperator module, loaded once per fuzzing process from the build's
// module directory, as the reference host loads it.
#pragma once

#include <memory>

#include "corviel/guid.h"
#include "module_loader.h"

namespace fuzz {

inline std::shared_ptr<const tool::LoadedModule> Module() {
    static const std::shared_ptr<const tool::LoadedModule> module =
        std::make_shared<const tool::LoadedModule>(FUZZ_MODULE_DIR, kGuidMatrixOperator);
    return module;
}

}  // namespace fuzz
