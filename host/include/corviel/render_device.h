// The render device interface the device channel hands out, and a device of our own that
// holds the transforms the host sets.
#ifndef CORVIEL_RENDER_DEVICE_H
#define CORVIEL_RENDER_DEVICE_H

#include <mx/mx.h>

#include <cstdint>

#include "corviel/export.h"

using HRESULT = std::int32_t;
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT E_FAIL = -2147467259;        // 0x80004005
inline constexpr HRESULT E_POINTER = -2147467261;     // 0x80004003
inline constexpr HRESULT E_INVALIDARG = -2147024809;  // 0x80070057
constexpr bool SUCCEEDED(HRESULT hr) {
    return hr >= 0;
}
constexpr bool FAILED(HRESULT hr) {
    return hr < 0;
}

enum TRANSFORMSTATETYPE : std::int32_t {
    TS_VIEW = 2,
    TS_PROJECTION = 3,
    TS_WORLD = 256,
};

// Virtual operations in slot order: destructor, GetTransform, SetTransform.
class CORVIEL_API IRenderDevice {
  public:
    virtual ~IRenderDevice();
    // Fills `*matrix` with the transform currently set for `state`; S_OK, or a failure
    // HRESULT leaving `*matrix` untouched.
    virtual HRESULT GetTransform(TRANSFORMSTATETYPE state, MXMATRIX* matrix) = 0;
    // Sets the transform for `state`; S_OK, or a failure HRESULT changing nothing.
    virtual HRESULT SetTransform(TRANSFORMSTATETYPE state, const MXMATRIX* matrix) = 0;
};

// Holds view, projection and world (each the identity at first). Unknown states give
// E_INVALIDARG, a null matrix E_POINTER. A failure can be injected per state or for all.
class CORVIEL_API KelRenderDevice : public IRenderDevice {
  public:
    KelRenderDevice() noexcept;
    ~KelRenderDevice() override;

    HRESULT GetTransform(TRANSFORMSTATETYPE state, MXMATRIX* matrix) override;
    HRESULT SetTransform(TRANSFORMSTATETYPE state, const MXMATRIX* matrix) override;

    // From now on GetTransform(state) returns `hr` (S_OK clears); ignored for unknown states.
    void SetFailure(TRANSFORMSTATETYPE state, HRESULT hr) noexcept;
    // From now on every GetTransform returns `hr` (S_OK clears); takes precedence.
    void SetFailureAll(HRESULT hr) noexcept;
    // Number of GetTransform calls so far (any state, any outcome).
    int GetTransformCallCount() const noexcept;

  private:
    static int Slot(TRANSFORMSTATETYPE state) noexcept;  // -1 for unknown

    MXMATRIX transforms_[3];
    HRESULT failures_[3];
    HRESULT failureAll_;
    int getCalls_;
};

#endif
