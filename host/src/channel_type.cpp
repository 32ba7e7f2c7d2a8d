/*
 * Builds a ChannelType by value: the name is cut to kChannelTypeNameSize - 1 characters so the
 * zero-filled rest ends it, a null name stays empty, and kChannelTypeParams is copied in.
 */
#include "corviel/channel_type.h"

#include <cstring>

ChannelType MakeChannelType(const char* name, const GUID& typeGuid, const GUID& interfaceGuid) {
    ChannelType type{};
    if (name != nullptr) {
        std::size_t length = 0;
        while (length < kChannelTypeNameSize - 1 && name[length] != '\0') ++length;
        std::memcpy(type.name, name, length);
    }
    type.typeGuid = typeGuid;
    type.interfaceGuid = interfaceGuid;
    for (int i = 0; i < 4; ++i) type.params[i] = kChannelTypeParams[i];
    return type;
}
