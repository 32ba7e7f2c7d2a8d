// Kel_List: the dependency list a channel fills in DoDependencyInit.
#ifndef CORVIEL_KEL_LIST_H
#define CORVIEL_KEL_LIST_H

#include <vector>

#include "corviel/export.h"
#include "corviel/guid.h"

// GUIDs of the channel kinds/types a channel depends on, in the order registered.
class CORVIEL_API Kel_List {
  public:
    Kel_List();
    Kel_List(const Kel_List&);
    Kel_List(Kel_List&&) noexcept;
    Kel_List& operator=(const Kel_List&);
    Kel_List& operator=(Kel_List&&) noexcept;
    ~Kel_List();

    // Appends `guid` (duplicates are kept: each registration is recorded). False if out of memory.
    bool Add(const GUID& guid) noexcept;
    // Number of entries.
    int GetCount() const noexcept;
    // Entry `index`, or kGuidNull when out of range.
    GUID GetAt(int index) const noexcept;
    // Whether any entry equals `guid`.
    bool Contains(const GUID& guid) const noexcept;
    // Removes every entry.
    void Clear() noexcept;

  private:
    std::vector<GUID> entries_;
};

#endif
