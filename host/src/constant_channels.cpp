// The constant channels: a value set by the host, saved after the base block.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>
#include <span>
#include <vector>

#include "corviel/channel_kinds.h"
#include "corviel/file_format.h"
#include "le_bytes.h"
#include "matrix_bytes.h"

namespace {

constexpr char kVectorTag[] = "CVEC";
constexpr char kScalarTag[] = "CSCL";
constexpr char kIndexedTag[] = "CIDX";
using corviel::kMatrixBytes;

// Writes the tag, the size and then the payload; the && chain stops at the first step that fails,
// so no payload follows a failed header. Only the fixed 4- and 12-byte value payloads go through
// here.
bool SaveBlock(KelFileSaver& saver, const char* tag, const unsigned char* data, std::size_t size) {
    const auto n = static_cast<unsigned long>(size);
    return saver.SaveTag(tag) && saver.SaveBlockSize(n) && saver.SaveDataToFile(data, n);
}

// A missing value block keeps the value; one of the wrong size is corrupt data.
enum class Found { Missing, Ok, Bad };

// Searches only forward from the current section cursor. CopyTagDataToPointer needs the block size
// to equal `size` exactly, so an 8-byte block where 4 are expected gives Bad, not a partial read.
Found ReadFixed(KelFileLoader& loader, const char* tag, unsigned char* out, std::size_t size) {
    if (!loader.GetInfoIfTag(tag)) return Found::Missing;
    return loader.CopyTagDataToPointer(out, static_cast<unsigned long>(size)) ? Found::Ok
                                                                              : Found::Bad;
}

}  // namespace

// ---- Vector ----

Kel_ConstantVectorChannel::Kel_ConstantVectorChannel() noexcept : value_{0.0f, 0.0f, 0.0f} {}
Kel_ConstantVectorChannel::Kel_ConstantVectorChannel(const MXVECTOR3& value) noexcept
    : value_(value) {}
Kel_ConstantVectorChannel::~Kel_ConstantVectorChannel() = default;

// The base channel's blocks go first, so on load the base reads its data before this value block
// is looked for. The three floats sit at byte offsets 0, 4 and 8.
bool Kel_ConstantVectorChannel::SaveChannel(KelFileSaver& saver) {
    if (!Kel_VectorChannel::SaveChannel(saver)) return false;
    unsigned char data[12];
    corviel::PutF32(data, value_.x);
    corviel::PutF32(data + 4, value_.y);
    corviel::PutF32(data + 8, value_.z);
    return SaveBlock(saver, kVectorTag, data, sizeof data);
}

// A base failure stops the load at once. With no value block, the value set before loading (zero
// from the default constructor, or whatever SetVector stored) stays.
bool Kel_ConstantVectorChannel::LoadChannel(KelFileLoader& loader, Kel_ChannelGroup* group) {
    if (!Kel_VectorChannel::LoadChannel(loader, group)) return false;
    unsigned char data[12];
    switch (ReadFixed(loader, kVectorTag, data, sizeof data)) {
        case Found::Missing:
            return true;
        case Found::Bad:
            return false;
        case Found::Ok:
            break;
    }
    // value_ changes only after all 12 bytes were copied, so a Bad block leaves the old vector in
    // place.
    value_ = MXVECTOR3{corviel::GetF32(data), corviel::GetF32(data + 4), corviel::GetF32(data + 8)};
    return true;
}

MXVECTOR3 Kel_ConstantVectorChannel::GetVector() {
    return value_;
}

void Kel_ConstantVectorChannel::SetVector(const MXVECTOR3& value) noexcept {
    value_ = value;
}

// ---- Scalar ----

Kel_ConstantScalarChannel::Kel_ConstantScalarChannel() noexcept : value_(0.0f) {}
Kel_ConstantScalarChannel::Kel_ConstantScalarChannel(float value) noexcept : value_(value) {}
Kel_ConstantScalarChannel::~Kel_ConstantScalarChannel() = default;

bool Kel_ConstantScalarChannel::SaveChannel(KelFileSaver& saver) {
    if (!Kel_ScalarChannel::SaveChannel(saver)) return false;
    unsigned char data[4];
    corviel::PutF32(data, value_);
    return SaveBlock(saver, kScalarTag, data, sizeof data);
}

// Same pattern as the vector channel: a missing block keeps the current scalar, and a block of any
// size but 4 fails the load.
bool Kel_ConstantScalarChannel::LoadChannel(KelFileLoader& loader, Kel_ChannelGroup* group) {
    if (!Kel_ScalarChannel::LoadChannel(loader, group)) return false;
    unsigned char data[4];
    switch (ReadFixed(loader, kScalarTag, data, sizeof data)) {
        case Found::Missing:
            return true;
        case Found::Bad:
            return false;
        case Found::Ok:
            break;
    }
    value_ = corviel::GetF32(data);
    return true;
}

float Kel_ConstantScalarChannel::GetScalar() {
    return value_;
}

void Kel_ConstantScalarChannel::SetScalar(float value) noexcept {
    value_ = value;
}

// ---- Indexed matrix ----

Kel_ConstantIndexedMatrixChannel::Kel_ConstantIndexedMatrixChannel() noexcept = default;
Kel_ConstantIndexedMatrixChannel::~Kel_ConstantIndexedMatrixChannel() = default;

// The block size is written before the matrices, so it is computed up front: N matrices take N *
// kMatrixBytes bytes. A table too big for a 32-bit block size gets a reason on the saver rather
// than a size that wraps.
bool Kel_ConstantIndexedMatrixChannel::SaveChannel(KelFileSaver& saver) {
    if (!Kel_IndexedMatrixChannel::SaveChannel(saver)) return false;
    const std::size_t size = matrices_.size() * kMatrixBytes;
    if (size > std::numeric_limits<std::uint32_t>::max()) {
        saver.SetFailed("indexed matrix table too large for a block");
        return false;
    }
    const auto n = static_cast<unsigned long>(size);
    if (!saver.SaveTag(kIndexedTag) || !saver.SaveBlockSize(n)) return false;
    // Each matrix is encoded into a small stack buffer and written on its own, so the whole table
    // is never copied into one buffer.
    for (const MXMATRIX& m : matrices_) {
        unsigned char data[kMatrixBytes];
        corviel::PutMatrix(data, m);
        if (!saver.SaveDataToFile(data, kMatrixBytes)) return false;
    }
    // Returns the saver's overall state, so a failure it recorded during any write is reported
    // here.
    return saver.Ok();
}

// A missing block keeps the current table. The table is decoded into a separate vector and swapped
// in only at the end, so any failure leaves matrices_ as it was.
bool Kel_ConstantIndexedMatrixChannel::LoadChannel(KelFileLoader& loader, Kel_ChannelGroup* group) {
    if (!Kel_IndexedMatrixChannel::LoadChannel(loader, group)) return false;
    if (!loader.GetInfoIfTag(kIndexedTag)) return true;
    const std::span<const unsigned char> data = loader.GetTagData();
    // The payload must hold whole matrices; a trailing partial matrix counts as corrupt data.
    if (data.size() % kMatrixBytes != 0) return false;
    std::vector<MXMATRIX> table;
    try {
        // Reserving the full count up front confines allocation failure to this call, so the
        // push_back loop below does not reallocate.
        table.reserve(data.size() / kMatrixBytes);
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (std::size_t offset = 0; offset < data.size(); offset += kMatrixBytes) {
        table.push_back(corviel::GetMatrix(data.data() + offset));
    }
    matrices_.swap(table);
    return true;
}

// Any index outside the table, negative or too large, yields the identity matrix instead of
// failing; an empty table gives identity for every index.
MXMATRIX Kel_ConstantIndexedMatrixChannel::GetMatrixForIndex(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= matrices_.size()) {
        return KelIdentityMatrix();
    }
    return matrices_[static_cast<std::size_t>(index)];
}

bool Kel_ConstantIndexedMatrixChannel::SetMatrices(const MXMATRIX* matrices, int count) {
    // A negative count, or a null array with a positive count, is refused and leaves the table
    // unchanged; a null array with count 0 empties the table.
    if (count < 0 || (count > 0 && matrices == nullptr)) return false;
    try {
        matrices_.assign(matrices, matrices + count);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

int Kel_ConstantIndexedMatrixChannel::GetMatrixCount() const noexcept {
    return static_cast<int>(matrices_.size());
}
