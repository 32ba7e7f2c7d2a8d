// The 3DNow! and extended-3DNow! routines of one build (MX_3DNOW_NS: the
// model or the instructions, see pair.h), each with the signature of its
// public function (see the entry list), and the four transcendental
// routines behind them.
#pragma once

#include "entry_list.h"
#include "pair.h"
#include "routine_table.h"

namespace mx::MX_3DNOW_NS {

// The 3DNow! routines of all 57 entries.
#define MX_3DNOW_DECLARE(index, Name, Result, Params, Args) MX_DECLARE_ROUTINE(Name);
MX_FOR_EACH_ENTRY(MX_3DNOW_DECLARE)
#undef MX_3DNOW_DECLARE

// The extended-3DNow! routines: the same results as the 3DNow! routines of
// the same entries, with PSWAPD, PFNACC, PFPNACC and PMOVMSKB.
namespace extended {
MX_DECLARE_ROUTINE(Vec3Unproject);
MX_DECLARE_ROUTINE(MatrixInverse);
MX_DECLARE_ROUTINE(QuaternionRotationMatrix);
MX_DECLARE_ROUTINE(MatrixRotationQuaternion);
MX_DECLARE_ROUTINE(MatrixTransformation);
}  // namespace extended

// The transcendental routines. Each reads the low half of its argument (the
// arctangent both halves) and leaves the MMX state to its caller, which
// empties it before returning.
//
// (cos x, sin x) of x = angle.lo; (1, 0) when |x| >= 8192*pi, infinities
// and NaNs included.
pair::Pair SinCos(pair::Pair angle);
// sin x in both halves; 0 when |x| >= 8192*pi.
pair::Pair Sin(pair::Pair angle);
// arccos x.lo in both halves; the NaN pattern 0x7FFFFFFF when |x| > 1.
pair::Pair ArcCos(pair::Pair x);
// The angle of the point (x, y) = (xy.lo, xy.hi), in both halves.
pair::Pair ArcTan2(pair::Pair xy);

// This build's tables: the 57 3DNow! routines, and the 5 extended-3DNow!
// routines that the 3DNow! installer lays over them when the processor has
// the extensions.
extern const RoutineTable kRoutines;
extern const RoutineTable kExtendedRoutines;

}  // namespace mx::MX_3DNOW_NS
