// The test program's own global allocator: counts every allocation made in
// the process (the module's included, since it uses the global operator new)
// and can be switched to yield no memory.
#pragma once

#include <cstddef>

namespace plugintest {

// Allocations through the global operator new (any form) so far.
std::size_t AllocationCount() noexcept;

// While alive, every global operator new fails (throws or returns null).
class NoMemory {
  public:
    NoMemory() noexcept;
    ~NoMemory();
    NoMemory(const NoMemory&) = delete;
    NoMemory& operator=(const NoMemory&) = delete;
};

}  // namespace plugintest
