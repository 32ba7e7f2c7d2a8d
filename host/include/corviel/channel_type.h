// Records that cross the module boundary: ChannelType (128 bytes), ChildCreation (256 bytes),
// and ChildInfo (host-side description of one child link).
#ifndef CORVIEL_CHANNEL_TYPE_H
#define CORVIEL_CHANNEL_TYPE_H

#include <cstddef>
#include <cstdint>

#include "corviel/export.h"
#include "corviel/guid.h"

inline constexpr std::size_t kChannelTypeNameSize = 80;
// The four integers every made ChannelType record holds.
inline constexpr std::int32_t kChannelTypeParams[4] = {1, 25, 1, 0};

// Names a channel type. Bytes 0-79 name (NUL-terminated), 80-95 type GUID,
// 96-111 interface GUID (the kind of value delivered), 112-127 four int32.
struct ChannelType {
    char name[kChannelTypeNameSize];
    GUID typeGuid;
    GUID interfaceGuid;
    std::int32_t params[4];  // host-defined; 1, 25, 1, 0 in every made record
};
static_assert(sizeof(ChannelType) == 128, "ChannelType must be 128 bytes");
static_assert(offsetof(ChannelType, typeGuid) == 80);
static_assert(offsetof(ChannelType, interfaceGuid) == 96);
static_assert(offsetof(ChannelType, params) == 112);

inline constexpr std::size_t kChildCreationLabelSize = 102;

// Describes one entry of the children a channel takes (SetChildCreateType). The host stores
// entries and hands them back (GetChildCreateType); it does not restrict linking by them.
struct ChildCreation {
    ChannelType childType;  // bytes 0-127: the kind of child, wildcard GUIDs for "any"
    std::int32_t maxCount;  // bytes 128-131: most children of this entry, -1 for no limit
    std::uint8_t required;  // byte 132: nonzero when at least one child must be linked
    std::uint8_t hidden;    // byte 133: nonzero to keep the entry out of editors
    char label[kChildCreationLabelSize];  // bytes 134-235: NUL-terminated label
    GUID linkGuid;          // bytes 236-251: link GUID of the entry, null for "by setting"
    std::int32_t reserved;  // bytes 252-255: 0
};
static_assert(sizeof(ChildCreation) == 256, "ChildCreation must be 256 bytes");
static_assert(offsetof(ChildCreation, maxCount) == 128);
static_assert(offsetof(ChildCreation, required) == 132);
static_assert(offsetof(ChildCreation, hidden) == 133);
static_assert(offsetof(ChildCreation, label) == 134);
static_assert(offsetof(ChildCreation, linkGuid) == 236);
static_assert(offsetof(ChildCreation, reserved) == 252);

// Where a child sits under its parent: position among all children, and its link.
struct ChildInfo {
    int position;   // index for GetChild
    GUID linkGuid;  // kGuidNull when linked by position only
    int linkIndex;  // index for GetChildFromLinkGuid, -1 when linked by position only
};

// A zero-filled record with `name` (truncated to 79 characters), the GUIDs and 1, 25, 1, 0.
CORVIEL_API ChannelType MakeChannelType(const char* name, const GUID& typeGuid,
                                        const GUID& interfaceGuid);

#endif
