// Positions of named entries by name, for lists of millions of channels: an open-addressing
// table of 8-byte slots (the name's hash and the position), the names staying in the entries
// themselves. A node-based map would hold a copy of every name and a node of its own.
#ifndef CORVIEL_HOST_NAME_INDEX_H
#define CORVIEL_HOST_NAME_INDEX_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace tool {

class NameIndex {
public:
    static constexpr std::size_t kNone = SIZE_MAX;

    // `nameOf(position)` gives the name of the entry at a position added before; the names
    // must not change while they are indexed.
    // Adds `position` under `nameOf(position)`; false (and nothing added) if the name is taken.
    template <class NameOf>
    bool Add(std::size_t position, NameOf&& nameOf) {
        if (2 * (count_ + 1) > slots_.size()) Grow();
        const std::string_view name = nameOf(position);
        const std::uint32_t hash = Hash(name);
        for (std::size_t s = hash & Mask();; s = (s + 1) & Mask()) {
            Slot& slot = slots_[s];
            if (slot.position == kEmpty) {
                slot = Slot{hash, static_cast<std::uint32_t>(position)};
                ++count_;
                return true;
            }
            if (slot.hash == hash && nameOf(slot.position) == name) return false;
        }
    }

    // The position of the entry named `name`, or kNone.
    template <class NameOf>
    std::size_t Find(std::string_view name, NameOf&& nameOf) const {
        if (count_ == 0) return kNone;
        const std::uint32_t hash = Hash(name);
        for (std::size_t s = hash & Mask();; s = (s + 1) & Mask()) {
            const Slot& slot = slots_[s];
            if (slot.position == kEmpty) return kNone;
            if (slot.hash == hash && nameOf(slot.position) == name) return slot.position;
        }
    }

    void Clear() {
        slots_ = std::vector<Slot>();
        count_ = 0;
    }
    // Room for `count` entries without growing.
    void Reserve(std::size_t count) {
        if (count_ == 0 && 2 * count > slots_.size()) slots_.assign(Capacity(count), Slot{});
    }

private:
    // Positions are below 2^32 - 1: the scene file counts its channels in 32 bits.
    static constexpr std::uint32_t kEmpty = UINT32_MAX;
    struct Slot {
        std::uint32_t hash = 0;
        std::uint32_t position = kEmpty;
    };

    static std::uint32_t Hash(std::string_view name) {
        const auto h = static_cast<std::uint64_t>(std::hash<std::string_view>{}(name));
        return static_cast<std::uint32_t>(h ^ (h >> 32));
    }
    // A power of two at least twice `count` (and at least 16), so that probes stay short.
    static std::size_t Capacity(std::size_t count) {
        std::size_t capacity = 16;
        while (capacity < 2 * count) capacity *= 2;
        return capacity;
    }
    std::size_t Mask() const {
        return slots_.size() - 1;
    }
    // The hashes are kept: no name is read again.
    void Grow() {
        std::vector<Slot> old(Capacity(count_ + 1), Slot{});
        old.swap(slots_);
        for (const Slot& slot : old) {
            if (slot.position == kEmpty) continue;
            std::size_t s = slot.hash & Mask();
            while (slots_[s].position != kEmpty) s = (s + 1) & Mask();
            slots_[s] = slot;
        }
    }

    std::vector<Slot> slots_;
    std::size_t count_ = 0;
};

}  // namespace tool

#endif
