/*
 * Replaces every form of the global operator new and delete for the whole test program. Each
 * allocation goes through Allocate, which returns null while the shared g_fail flag is set and
 * otherwise counts the request and calls malloc. The throwing forms turn that null into
 * std::bad_alloc, NoMemory holds the flag set for its lifetime, and every delete form passes the
 * pointer to free.
 */
#include "alloc_hooks.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<std::size_t> g_allocations{0};
std::atomic<bool> g_fail{false};

void* Allocate(std::size_t size) noexcept {
    // A refused request returns before the counter is touched, so AllocationCount grows only while
    // memory is allowed.
    if (g_fail.load(std::memory_order_relaxed)) return nullptr;
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which AllocateOrThrow would report as bad_alloc; asking for one
    // byte gives a non-null pointer instead.
    return std::malloc(size == 0 ? 1 : size);
}

void* AllocateOrThrow(std::size_t size) {
    void* p = Allocate(size);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}

}  // namespace

namespace plugintest {

std::size_t AllocationCount() noexcept {
    return g_allocations.load(std::memory_order_relaxed);
}

NoMemory::NoMemory() noexcept {
    g_fail.store(true, std::memory_order_relaxed);
}

NoMemory::~NoMemory() {
    g_fail.store(false, std::memory_order_relaxed);
}

}  // namespace plugintest

// Replacements of the global allocation functions for the whole program.
void* operator new(std::size_t size) {
    return AllocateOrThrow(size);
}
void* operator new[](std::size_t size) {
    return AllocateOrThrow(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
