// The function table: one entry per dispatched function, each holding the
// routine that the function's public entry jumps to. At load every entry
// holds its function's first-call stub; the selection (MxCpuOptimizations)
// then writes the reference routines and the chosen family's.
//
// Entries are atomics, always loaded and stored whole. Every routine an entry
// can hold computes the entry's function, so callers load them relaxed: a
// call that overlaps a change runs one routine of its function or another.
#pragma once

#include <atomic>
#include <cstdint>

#include "routine_table.h"

namespace mx::dispatch {

struct FunctionTable {
#define MX_TABLE_ENTRY(index, Name, Result, Params, Args) std::atomic<routine::Name> Name;
    MX_FOR_EACH_ENTRY(MX_TABLE_ENTRY)
#undef MX_TABLE_ENTRY
};

// Hidden, so that code built as position-independent reaches the table
// directly instead of through the global offset table: each public entry
// is then a single indirect jump.
#if defined(__GNUC__) || defined(__clang__)
#define MX_DISPATCH_HIDDEN __attribute__((visibility("hidden")))
#else
#define MX_DISPATCH_HIDDEN
#endif
extern MX_DISPATCH_HIDDEN FunctionTable gFunctionTable;

// The first-call stubs, which the table holds at load.
extern const RoutineTable kFirstCallStubs;

// Writes every routine the family has into the table; entries the family has
// no routine for keep theirs.
void Install(FunctionTable& table, const RoutineTable& family);

// What the table holds now, entry by entry.
RoutineTable Contents(const FunctionTable& table);

// The installers: each overwrites the entries its family serves.
void InstallX86(FunctionTable& table);   // entries 0 to 7, where x87 exists
void InstallSse(FunctionTable& table);   // 33 entries
void InstallSse2(FunctionTable& table);  // 34 entries: SSE's but entry 44, and its own 10
// The 57 3DNow! routines, and the 5 extended ones when `cpuidFlags` has both
// the extended-3DNow! and the MMX-extension bits; nothing without MMX and
// 3DNow!.
void Install3DNow(FunctionTable& table, std::uint32_t cpuidFlags);

}  // namespace mx::dispatch
