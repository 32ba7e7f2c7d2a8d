/*
 * Holds channel pointers in the order they were added; copies share the same pointers, and the
 * defaulted destructor deletes none of them.
 */
#include "corviel/kel_channel_group.h"

#include <new>

Kel_ChannelGroup::Kel_ChannelGroup() = default;
Kel_ChannelGroup::Kel_ChannelGroup(const Kel_ChannelGroup&) = default;
Kel_ChannelGroup& Kel_ChannelGroup::operator=(const Kel_ChannelGroup&) = default;
Kel_ChannelGroup::~Kel_ChannelGroup() = default;

// Null is refused and duplicates are accepted; false means the push ran out of memory.
bool Kel_ChannelGroup::Add(Kel_Channel* channel) noexcept {
    if (channel == nullptr) return false;
    try {
        channels_.push_back(channel);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

int Kel_ChannelGroup::GetCount() const noexcept {
    return static_cast<int>(channels_.size());
}

// Any position out of range gives nullptr.
Kel_Channel* Kel_ChannelGroup::GetAt(int index) const noexcept {
    if (index < 0 || static_cast<std::size_t>(index) >= channels_.size()) return nullptr;
    return channels_[static_cast<std::size_t>(index)];
}
