// Kel_ChannelGroup: the channels of a scene being loaded, handed to LoadChannel.
#ifndef CORVIEL_KEL_CHANNEL_GROUP_H
#define CORVIEL_KEL_CHANNEL_GROUP_H

#include <vector>

#include "corviel/export.h"

class Kel_Channel;

// Channels in the order of their sections in the file; a channel being loaded sees the
// ones before it (itself included, last). Borrowed pointers.
class CORVIEL_API Kel_ChannelGroup {
  public:
    Kel_ChannelGroup();
    Kel_ChannelGroup(const Kel_ChannelGroup&);
    Kel_ChannelGroup& operator=(const Kel_ChannelGroup&);
    ~Kel_ChannelGroup();

    // Appends a channel; false if null or out of memory.
    bool Add(Kel_Channel* channel) noexcept;
    int GetCount() const noexcept;
    // Channel `index`, or null when out of range.
    Kel_Channel* GetAt(int index) const noexcept;

  private:
    std::vector<Kel_Channel*> channels_;
};

#endif
