/*
 * Stores view, projection and world matrices in three slots that start as identity. Failure codes
 * can be injected for one slot or for every GetTransform call, and GetTransform calls are counted.
 * Only GetTransform consults the injected failures; SetTransform ignores them.
 */
#include "corviel/render_device.h"

#include "corviel/channel_kinds.h"

IRenderDevice::~IRenderDevice() = default;

KelRenderDevice::KelRenderDevice() noexcept
    : transforms_{KelIdentityMatrix(), KelIdentityMatrix(), KelIdentityMatrix()},
      failures_{S_OK, S_OK, S_OK},
      failureAll_(S_OK),
      getCalls_(0) {}

KelRenderDevice::~KelRenderDevice() = default;

// Any other transform state maps to -1, which the callers reject as an invalid argument.
int KelRenderDevice::Slot(TRANSFORMSTATETYPE state) noexcept {
    switch (state) {
        case TS_VIEW:
            return 0;
        case TS_PROJECTION:
            return 1;
        case TS_WORLD:
            return 2;
    }
    return -1;
}

HRESULT KelRenderDevice::GetTransform(TRANSFORMSTATETYPE state, MXMATRIX* matrix) {
    // The count rises before any check, so failing calls are counted too.
    ++getCalls_;
    // The shared failure wins over a bad state, which wins over a slot's failure, which wins over
    // a null matrix.
    if (FAILED(failureAll_)) return failureAll_;
    const int slot = Slot(state);
    if (slot < 0) return E_INVALIDARG;
    if (FAILED(failures_[slot])) return failures_[slot];
    if (matrix == nullptr) return E_POINTER;
    *matrix = transforms_[slot];
    return S_OK;
}

HRESULT KelRenderDevice::SetTransform(TRANSFORMSTATETYPE state, const MXMATRIX* matrix) {
    const int slot = Slot(state);
    if (slot < 0) return E_INVALIDARG;
    if (matrix == nullptr) return E_POINTER;
    transforms_[slot] = *matrix;
    return S_OK;
}

// Setting S_OK clears a slot's failure, since only FAILED codes are returned.
void KelRenderDevice::SetFailure(TRANSFORMSTATETYPE state, HRESULT hr) noexcept {
    const int slot = Slot(state);
    if (slot >= 0) failures_[slot] = hr;
}

void KelRenderDevice::SetFailureAll(HRESULT hr) noexcept {
    failureAll_ = hr;
}

int KelRenderDevice::GetTransformCallCount() const noexcept {
    return getCalls_;
}
