// A table of routines indexed by entry, one typed pointer per dispatched
// function, in the order of the entry list. Every family of routines is one
// constant RoutineTable: its routine where it has one, null elsewhere.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>
#include <type_traits>

#include "entry_list.h"

namespace mx {

// Entry numbers, by function name.
enum class Entry : std::size_t {
#define MX_ENTRY_ENUMERATOR(index, Name, Result, Params, Args) Name,
    MX_FOR_EACH_ENTRY(MX_ENTRY_ENUMERATOR)
#undef MX_ENTRY_ENUMERATOR
};

#define MX_ENTRY_COUNT_ONE(index, Name, Result, Params, Args) +1
inline constexpr std::size_t kEntryCount = 0 MX_FOR_EACH_ENTRY(MX_ENTRY_COUNT_ONE);
#undef MX_ENTRY_COUNT_ONE
static_assert(kEntryCount == 57);

// The stated index of each entry is its position in the list.
#define MX_ENTRY_CHECK_INDEX(index, Name, Result, Params, Args) \
    static_assert(static_cast<std::size_t>(Entry::Name) == (index), #Name " is out of place");
MX_FOR_EACH_ENTRY(MX_ENTRY_CHECK_INDEX)
#undef MX_ENTRY_CHECK_INDEX

// Public name of each entry's function, by entry number.
inline constexpr std::array<std::string_view, kEntryCount> kEntryNames{
#define MX_ENTRY_NAME(index, Name, Result, Params, Args) "Mx" #Name,
    MX_FOR_EACH_ENTRY(MX_ENTRY_NAME)
#undef MX_ENTRY_NAME
};

// Routine types, one per entry: routine::Name is a pointer to a function with
// the signature of MxName.
namespace routine {
#define MX_ENTRY_ROUTINE_TYPE(index, Name, Result, Params, Args) using Name = Result(*) Params;
MX_FOR_EACH_ENTRY(MX_ENTRY_ROUTINE_TYPE)
#undef MX_ENTRY_ROUTINE_TYPE
}  // namespace routine

struct RoutineTable {
#define MX_ENTRY_MEMBER(index, Name, Result, Params, Args) routine::Name Name = nullptr;
    MX_FOR_EACH_ENTRY(MX_ENTRY_MEMBER)
#undef MX_ENTRY_MEMBER
};

// Whether the table has a routine in each entry, by entry number.
constexpr std::array<bool, kEntryCount> PresentEntries(const RoutineTable& table) {
    return {
#define MX_ENTRY_PRESENT(index, Name, Result, Params, Args) table.Name != nullptr,
        MX_FOR_EACH_ENTRY(MX_ENTRY_PRESENT)
#undef MX_ENTRY_PRESENT
    };
}

constexpr std::size_t RoutineCount(const RoutineTable& table) {
    std::size_t n = 0;
    for (bool present : PresentEntries(table)) n += present ? 1 : 0;
    return n;
}

}  // namespace mx

// Declares a family's routine Name with the signature of MxName, inside the
// family's namespace: MX_DECLARE_ROUTINE(Vec3Normalize);
#define MX_DECLARE_ROUTINE(Name) std::remove_pointer_t<::mx::routine::Name> Name
