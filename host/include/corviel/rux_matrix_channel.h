// Rux_MatrixChannel: the matrix channel base class, supplied by the sibling module
// "2F605354-314D-4775-86E4-1F733550B227" (library target matrix_channel_module).
#ifndef CORVIEL_RUX_MATRIX_CHANNEL_H
#define CORVIEL_RUX_MATRIX_CHANNEL_H

#include <mx/mx.h>

#include "corviel/export.h"
#include "corviel/kel_channel.h"

class Kel_Engine;

// A matrix channel holding a stored matrix, which it delivers (so it serves as the constant
// matrix channel), and an optional target matrix (borrowed) that receives each new value.
// Type and interface GUID: kGuidMatrixChannel. Adds, in slot order: GetMatrix, SetMatrix.
// Saves block "MATX" (16 floats, little-endian) after the base block.
class RUX_MATRIX_CHANNEL_API Rux_MatrixChannel : public Kel_Channel {
  public:
    // Stored matrix the identity, no target.
    Rux_MatrixChannel() noexcept;
    // Copies the stored matrix and shares the target pointer.
    Rux_MatrixChannel(const Rux_MatrixChannel& other);
    Rux_MatrixChannel& operator=(const Rux_MatrixChannel& other);
    ~Rux_MatrixChannel() override;

    // Reads the value (drops it).
    void CallChannel() override;
    bool SaveChannel(KelFileSaver& saver) override;
    bool LoadChannel(KelFileLoader& loader, Kel_ChannelGroup* group) override;

    // The value getter: the stored matrix.
    virtual MXMATRIX GetMatrix();
    // Sets the stored matrix and writes it through the target matrix when one is attached.
    virtual void SetMatrix(MXMATRIX matrix);

    // The target matrix pointer, null when none. Inline: every evaluation asks.
    MXMATRIX* GetTargetMatrix() const noexcept {
        return target_;
    }
    // Attaches a target matrix (borrowed; null detaches).
    void SetTargetMatrix(MXMATRIX* target) noexcept;

    // The type record of this channel type (name "Matrix", kGuidMatrixChannel twice).
    static ChannelType GetMatrixChannelType() noexcept;
    // A new Rux_MatrixChannel with the ordinary allocator, null when it yields nothing.
    static Kel_Channel* Create() noexcept;
    // Registers the type with `engine`, so scenes holding matrix channels load.
    static bool RegisterType(Kel_Engine& engine);

  private:
    MXMATRIX matrix_;
    // Last, so that it shares a cache line with the first fields of a derived channel: both
    // are read at each of its evaluations.
    MXMATRIX* target_;
};

#endif
