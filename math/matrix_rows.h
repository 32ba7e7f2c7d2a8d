// Writing a matrix a whole row at a time. A row stored by one copy can come
// back in one wide load (the tuned products read whole rows) straight from
// the store, where a row written element by element makes that load wait
// until the narrow stores have reached the cache.
#pragma once

#include <cstddef>
#include <cstring>

#include "mx/mx.h"

namespace mx {
namespace {

static_assert(sizeof(MXMATRIX) == 16 * sizeof(float));

inline void StoreRow(MXMATRIX* m, int row, float a, float b, float c, float d) {
    const float r[4] = {a, b, c, d};
    std::memcpy(reinterpret_cast<unsigned char*>(m) + static_cast<std::size_t>(row) * sizeof r, r,
                sizeof r);
}

}  // namespace
}  // namespace mx
