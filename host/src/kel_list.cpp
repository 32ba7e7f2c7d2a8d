/*
 * An ordered list of GUIDs that keeps duplicates; AddChannelGuidDepend appends to it.
 */
#include "corviel/kel_list.h"

#include <algorithm>
#include <new>

Kel_List::Kel_List() = default;
Kel_List::Kel_List(const Kel_List&) = default;
Kel_List::Kel_List(Kel_List&&) noexcept = default;
Kel_List& Kel_List::operator=(const Kel_List&) = default;
Kel_List& Kel_List::operator=(Kel_List&&) noexcept = default;
Kel_List::~Kel_List() = default;

// Returns false when the append runs out of memory.
bool Kel_List::Add(const GUID& guid) noexcept {
    try {
        entries_.push_back(guid);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

int Kel_List::GetCount() const noexcept {
    return static_cast<int>(entries_.size());
}

// An index out of range gives kGuidNull, which cannot be told apart from a stored null GUID.
GUID Kel_List::GetAt(int index) const noexcept {
    if (index < 0 || static_cast<std::size_t>(index) >= entries_.size()) return kGuidNull;
    return entries_[static_cast<std::size_t>(index)];
}

// A linear search over every entry.
bool Kel_List::Contains(const GUID& guid) const noexcept {
    return std::find(entries_.begin(), entries_.end(), guid) != entries_.end();
}

void Kel_List::Clear() noexcept {
    entries_.clear();
}
