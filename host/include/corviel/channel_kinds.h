// The host's channel kinds other than the matrix channel (which the sibling module supplies):
// vector, scalar, indexed matrix and device channels, and plain constant channels.
// Each kind's value getter is the first virtual operation it adds after Kel_Channel's.
#ifndef CORVIEL_CHANNEL_KINDS_H
#define CORVIEL_CHANNEL_KINDS_H

#include <mx/mx.h>

#include <vector>

#include "corviel/export.h"
#include "corviel/kel_channel.h"

class IRenderDevice;

// Delivers a MXVECTOR3. Type and interface GUID: kGuidVectorChannel.
class CORVIEL_API Kel_VectorChannel : public Kel_Channel {
  public:
    Kel_VectorChannel() noexcept;
    Kel_VectorChannel(const Kel_VectorChannel& other);
    Kel_VectorChannel& operator=(const Kel_VectorChannel& other) = default;
    ~Kel_VectorChannel() override;
    // Reads the value (drops it).
    void CallChannel() override;
    // The value getter.
    virtual MXVECTOR3 GetVector() = 0;
};

// Delivers one float. Type and interface GUID: kGuidScalarChannel.
class CORVIEL_API Kel_ScalarChannel : public Kel_Channel {
  public:
    Kel_ScalarChannel() noexcept;
    Kel_ScalarChannel(const Kel_ScalarChannel& other);
    Kel_ScalarChannel& operator=(const Kel_ScalarChannel& other) = default;
    ~Kel_ScalarChannel() override;
    void CallChannel() override;
    // The value getter.
    virtual float GetScalar() = 0;
};

// Delivers a matrix for an integer index. Type and interface GUID: kGuidIndexedMatrixChannel.
class CORVIEL_API Kel_IndexedMatrixChannel : public Kel_Channel {
  public:
    Kel_IndexedMatrixChannel() noexcept;
    Kel_IndexedMatrixChannel(const Kel_IndexedMatrixChannel& other);
    Kel_IndexedMatrixChannel& operator=(const Kel_IndexedMatrixChannel& other) = default;
    ~Kel_IndexedMatrixChannel() override;
    // The matrix-for-index query (the value getter).
    virtual MXMATRIX GetMatrixForIndex(int index) = 0;
};

// The engine's device channel: hands out the render device and the camera and scene
// matrices the host publishes. Type and interface GUID: kGuidDeviceChannel.
// Virtual operations added, in order: GetDevice, GetCameraMatrix, GetMatrix.
class CORVIEL_API Kel_DeviceChannel : public Kel_Channel {
  public:
    // No device; camera and matrix the identity.
    Kel_DeviceChannel() noexcept;
    Kel_DeviceChannel(const Kel_DeviceChannel& other);
    Kel_DeviceChannel& operator=(const Kel_DeviceChannel& other) = default;
    ~Kel_DeviceChannel() override;

    // The device query: the render device, or null when none is attached.
    virtual IRenderDevice* GetDevice();
    // The camera matrix query.
    virtual MXMATRIX GetCameraMatrix();
    // The matrix query (the matrix the host publishes, e.g. its view-projection).
    virtual MXMATRIX GetMatrix();

    // Host side: attaches a device (borrowed, may be null), sets the two matrices.
    void SetDevice(IRenderDevice* device) noexcept;
    void SetCameraMatrix(const MXMATRIX& matrix) noexcept;
    void SetMatrix(const MXMATRIX& matrix) noexcept;

  private:
    IRenderDevice* device_;
    MXMATRIX camera_;
    MXMATRIX matrix_;
};

// ---- Constant channels: values the host sets; saved and loaded with the channel. ----

// Saves block "CVEC" (3 floats, little-endian) after the base block.
class CORVIEL_API Kel_ConstantVectorChannel : public Kel_VectorChannel {
  public:
    Kel_ConstantVectorChannel() noexcept;  // (0, 0, 0)
    explicit Kel_ConstantVectorChannel(const MXVECTOR3& value) noexcept;
    ~Kel_ConstantVectorChannel() override;
    bool SaveChannel(KelFileSaver& saver) override;
    bool LoadChannel(KelFileLoader& loader, Kel_ChannelGroup* group) override;
    MXVECTOR3 GetVector() override;
    void SetVector(const MXVECTOR3& value) noexcept;

  private:
    MXVECTOR3 value_;
};

// Saves block "CSCL" (1 float).
class CORVIEL_API Kel_ConstantScalarChannel : public Kel_ScalarChannel {
  public:
    Kel_ConstantScalarChannel() noexcept;  // 0
    explicit Kel_ConstantScalarChannel(float value) noexcept;
    ~Kel_ConstantScalarChannel() override;
    bool SaveChannel(KelFileSaver& saver) override;
    bool LoadChannel(KelFileLoader& loader, Kel_ChannelGroup* group) override;
    float GetScalar() override;
    void SetScalar(float value) noexcept;

  private:
    float value_;
};

// A table of matrices; an index outside the table yields the identity.
// Saves block "CIDX" (count * 16 floats).
class CORVIEL_API Kel_ConstantIndexedMatrixChannel : public Kel_IndexedMatrixChannel {
  public:
    Kel_ConstantIndexedMatrixChannel() noexcept;  // empty table
    ~Kel_ConstantIndexedMatrixChannel() override;
    bool SaveChannel(KelFileSaver& saver) override;
    bool LoadChannel(KelFileLoader& loader, Kel_ChannelGroup* group) override;
    MXMATRIX GetMatrixForIndex(int index) override;
    // Replaces the table; false (table unchanged) if `count` < 0, or out of memory.
    bool SetMatrices(const MXMATRIX* matrices, int count);
    int GetMatrixCount() const noexcept;

  private:
    std::vector<MXMATRIX> matrices_;
};

// The identity matrix (the host's own; does not need the math library's routines).
CORVIEL_API MXMATRIX KelIdentityMatrix() noexcept;

#endif
