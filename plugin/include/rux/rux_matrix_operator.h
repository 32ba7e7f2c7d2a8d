// Rux_MatrixOperator: a matrix channel whose matrix is computed from its child
// channels (or the render device) by the operation its operation type selects.
#pragma once

#include <cstdint>

#include "corviel/channel_kinds.h"
#include "corviel/rux_matrix_channel.h"
#include "mx/mx.h"
#include "rux/export.h"

class KelFileLoader;
class KelFileSaver;
class Kel_ChannelGroup;
class Kel_List;

// Exported whole: other modules call its virtual operations by slot and may
// derive from it. The order of the virtual operations below is part of that
// binary interface; new ones go at the end only.
class RUX_MATRIX_OPERATOR_API Rux_MatrixOperator : public Rux_MatrixChannel {
  public:
    // Named "MatrixOperator", one child-creation entry, operation type 1,
    // the device channel of the current engine (if any), stored and cached
    // matrix the identity.
    Rux_MatrixOperator() noexcept;
    // Copies the bases, then operation type, stored matrix, device channel and
    // cached matrix: the copy shares the device channel and target matrix.
    Rux_MatrixOperator(const Rux_MatrixOperator& other);
    Rux_MatrixOperator& operator=(const Rux_MatrixOperator& other);
    // Leaves the device channel alone (borrowed).
    ~Rux_MatrixOperator() override;

    // ---- Kel_Channel's operations replaced here ----

    // Evaluates through GetMatrix and drops the value.
    void CallChannel() override;
    // Base data, then the "MAOT" block with the operation type.
    bool SaveChannel(KelFileSaver& saver) override;
    // Base data, then the operation type from a 4-byte "MAOT" block if there
    // is one.
    bool LoadChannel(KelFileLoader& loader, Kel_ChannelGroup* group) override;
    // Registers the dependency on the device channel.
    void DoDependencyInit(Kel_List* list) override;

    // ---- Rux_MatrixChannel's value getter, replaced ----

    // Computes (CalculateMatrix) when the render-count check says a new value
    // is due, caching it and writing it to the target matrix; otherwise the
    // cached matrix.
    MXMATRIX GetMatrix() override;

    // ---- Operations of the operator, in slot order ----

    // The matrix of the operation the operation type selects.
    virtual MXMATRIX CalculateMatrix();
    // Any value; codes outside 0 to 23 select the stored matrix.
    virtual void SetOperationType(int type);
    virtual int GetOperationType();
    // Code 1: matrix operand 0 times matrix operand 1.
    virtual MXMATRIX GetMatrixMultiply();
    // Code 2: inverse of the matrix channel at position 0.
    virtual MXMATRIX GetMatrixInverse();
    // Code 3: stored matrix with the translation of the matrix channel at position 0.
    virtual MXMATRIX GetMatrixMovement();
    // Code 4: stored matrix with the normalised rows of the matrix channel at position 0.
    virtual MXMATRIX GetMatrixRotation();
    // The device channel's camera matrix; the stored matrix without a device channel.
    virtual MXMATRIX GetCameraMatrix();
    // Code 6: orthographic projection zoomed by the scalar channel at position 0.
    virtual MXMATRIX GetOrthoLHWithZoom();
    // Whether there is a device channel and it hands out a render device.
    virtual bool Valid3DDevice();

  private:
    std::int32_t operationType_;
    MXMATRIX stored_;
    Kel_DeviceChannel* deviceChannel_;  // borrowed from the engine, may be null
    MXMATRIX cached_;
};
