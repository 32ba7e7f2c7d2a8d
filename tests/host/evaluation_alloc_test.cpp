// The evaluation path allocates nothing: child lookups, the render-count check, the channel
// lookup, value getters and prepared render passes. Counted by replacing the global allocator.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "corviel/corviel.h"

namespace {

// Counts every call to the replaced operator new. Relaxed order is enough, since only the total is
// read.
std::atomic<long> allocations{0};

void* Allocate(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, so 0 is raised to 1 and null then only means failure. Failure is
    // thrown as operator new requires.
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}

}  // namespace

// Replacing the global operators routes every allocation in the test binary, including those of
// the host library, through Allocate.
void* operator new(std::size_t size) {
    return Allocate(size);
}
void* operator new[](std::size_t size) {
    return Allocate(size);
}
// The nothrow forms turn bad_alloc into a null result.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
// Memory came from malloc, so every delete form, sized or not, frees it.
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

namespace {

// A product of matrix operands 0 and 1 with a vector at position 2, evaluated at most once a
// pass, through the same host services a module's channel uses.
class Product : public Rux_MatrixChannel {
  public:
    // Computes only on the pass's first call, otherwise it returns `cached_`. It exercises the
    // device lookup, the view transform (the result when operand 0 is missing), lookups by link
    // GUID and by position, and a ChannelType copy, none of which may allocate.
    MXMATRIX GetMatrix() override {
        if (CheckRenderCount()) {
            auto* device =
                static_cast<Kel_DeviceChannel*>(GetEngine()->FindChannel(kGuidDeviceChannel, 0));
            MXMATRIX view{};
            if (device != nullptr && device->GetDevice() != nullptr) {
                device->GetDevice()->GetTransform(TS_VIEW, &view);
            }
            auto* a = static_cast<Rux_MatrixChannel*>(GetChildFromLinkGuid(kGuidMatrixChannel, 0));
            auto* b = static_cast<Rux_MatrixChannel*>(GetChildFromLinkGuid(kGuidMatrixChannel, 1));
            auto* v = static_cast<Kel_VectorChannel*>(GetChild(2));
            MXMATRIX r = a != nullptr ? a->GetMatrix() : view;
            if (b != nullptr) r._11 += b->GetMatrix()._11;
            if (v != nullptr) r._41 += v->GetVector().x;
            const ChannelType t = a != nullptr ? a->GetChannelType() : ChannelType{};
            r._44 += static_cast<float>(t.params[0]);
            cached_ = r;
        }
        return cached_;
    }

  private:
    MXMATRIX cached_{};
};

// Fifty products share operands `a` and `b` and vector `v`. PrepareScene runs before the count is
// taken, so preparation may allocate but the twenty passes and the direct getters must not.
TEST(EvaluationAllocations, PreparedRenderPassesAllocateNothing) {
    Kel_Engine engine;
    KelRenderDevice device;
    auto* dc = engine.Create<Kel_DeviceChannel>();
    dc->SetDevice(&device);
    auto* a = engine.Create<Rux_MatrixChannel>();
    auto* b = engine.Create<Rux_MatrixChannel>();
    auto* v = engine.Create<Kel_ConstantVectorChannel>(MXVECTOR3{1, 2, 3});
    Kel_ConstantIndexedMatrixChannel* x = engine.Create<Kel_ConstantIndexedMatrixChannel>();
    const MXMATRIX table[2] = {KelIdentityMatrix(), KelIdentityMatrix()};
    x->SetMatrices(table, 2);
    MXMATRIX target{};
    for (int i = 0; i < 50; ++i) {
        auto* p = engine.Create<Product>();
        p->LinkChild(a, kGuidMatrixChannel);
        p->LinkChild(b, kGuidMatrixChannel);
        p->LinkChild(v);
        p->SetTargetMatrix(&target);
    }
    engine.PrepareScene();

    const long before = allocations.load();
    for (int pass = 0; pass < 20; ++pass) {
        engine.RenderPass();
        static_cast<void>(x->GetMatrixForIndex(pass));
        static_cast<void>(dc->GetCameraMatrix());
        static_cast<void>(dc->GetMatrix());
        static_cast<void>(engine.FindChannel(kGuidMatrixChannel, 1));
    }
    EXPECT_EQ(allocations.load() - before, 0);
}

// The hooks see allocations made inside the host library (scene building allocates).
TEST(EvaluationAllocations, CountingSeesTheHostLibrary) {
    // This shows the counter sees allocations inside the host library: LinkChild allocates at
    // least once. The zero above is therefore meaningful.
    Rux_MatrixChannel parent, child;
    const long before = allocations.load();
    ASSERT_TRUE(parent.LinkChild(&child));
    EXPECT_GE(allocations.load() - before, 1);
}

}  // namespace
