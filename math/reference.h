// Reference routines: the portable implementation of every function that the
// public entries dispatch to, one per entry of the entry list, each with the
// signature of its public function. Routines that need another dispatched
// function call it through its public entry, so that a tuned routine, once
// installed in front of a reference one, serves every caller.
#pragma once

#include "entry_list.h"

namespace mx::ref {

#define MX_DECLARE_REFERENCE_ROUTINE(index, Name, Result, Params, Args) Result Name Params;
MX_FOR_EACH_ENTRY(MX_DECLARE_REFERENCE_ROUTINE)
#undef MX_DECLARE_REFERENCE_ROUTINE

}  // namespace mx::ref
