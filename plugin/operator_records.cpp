#include "operator_records.h"

#include <cstring>

#include "corviel/guid.h"

namespace rux::detail {
namespace {

constexpr char kTypeName[] = "MatrixOperator";
constexpr char kChildTypeName[] = "Type depends on setting!";
constexpr char kOperandLabel[] = "Matrix Operands";

static_assert(sizeof kTypeName <= kChannelTypeNameSize);
static_assert(sizeof kChildTypeName <= kChannelTypeNameSize);
static_assert(sizeof kOperandLabel <= kChildCreationLabelSize);

// Copies a text with its NUL and nothing after it, so whatever follows in the
// field stays as it was (zero in every record made here).
template <std::size_t N>
void PutText(char* field, const char (&text)[N]) noexcept {
    std::memcpy(field, text, N);
}

}  // namespace

void FillTypeRecord(ChannelType& record) noexcept {
    PutText(record.name, kTypeName);
    record.typeGuid = kGuidMatrixOperator;
    record.interfaceGuid = kGuidMatrixChannel;
    record.params[2] = kChannelTypeParams[2];
}

ChildCreation MakeOperandCreation() noexcept {
    ChildCreation creation{};
    PutText(creation.childType.name, kChildTypeName);
    creation.childType.typeGuid = kGuidWildcard;
    creation.childType.interfaceGuid = kGuidWildcard;
    std::memcpy(creation.childType.params, kChannelTypeParams, sizeof creation.childType.params);
    creation.maxCount = -1;
    creation.required = 0;
    creation.hidden = 0;
    PutText(creation.label, kOperandLabel);
    creation.linkGuid = kGuidNull;
    creation.reserved = 0;
    return creation;
}

}  // namespace rux::detail
