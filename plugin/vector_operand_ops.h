// The operations that CalculateMatrix computes itself, from vector, matrix,
// scalar and indexed matrix operands (codes 7 to 10 and 15 to 23). Each takes
// the operator whose children are its operands and the operator's stored
// matrix (fallback and, for several, the base of the result).
#pragma once

#include "corviel/kel_channel.h"
#include "mx/mx.h"

namespace rux::detail {

MXMATRIX LookAt(const Kel_Channel& op, const MXMATRIX& stored);             // 7
MXMATRIX Reflect(const Kel_Channel& op);                                    // 8
MXMATRIX Shadow(const Kel_Channel& op);                                     // 9
MXMATRIX Transpose(const Kel_Channel& op, const MXMATRIX& stored);          // 10
MXMATRIX ScaleDiagonal(const Kel_Channel& op, const MXMATRIX& stored);      // 15
MXMATRIX YawPitchRoll(const Kel_Channel& op, const MXMATRIX& stored);       // 16
MXMATRIX AxisAngle(const Kel_Channel& op, const MXMATRIX& stored);          // 17
MXMATRIX Translation(const Kel_Channel& op, const MXMATRIX& stored);        // 18
MXMATRIX RowLengths(const Kel_Channel& op, const MXMATRIX& stored);         // 19
MXMATRIX TranslationToRow3(const Kel_Channel& op, const MXMATRIX& stored);  // 20
MXMATRIX Basis(const Kel_Channel& op, const MXMATRIX& stored);              // 21
MXMATRIX IndexedMatrix(const Kel_Channel& op, const MXMATRIX& stored);      // 22
MXMATRIX DirectionFrame(const Kel_Channel& op, const MXMATRIX& stored);     // 23

}  // namespace rux::detail
