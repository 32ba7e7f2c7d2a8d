// This build's tables of 3DNow! and extended-3DNow! routines.
#include "amd3dnow_routines.h"

namespace mx::MX_3DNOW_NS {

// Every entry has its 3DNow! routine.
constinit const RoutineTable kRoutines{
#define MX_3DNOW_ROUTINE(index, Name, Result, Params, Args) Name,
    MX_FOR_EACH_ENTRY(MX_3DNOW_ROUTINE)
#undef MX_3DNOW_ROUTINE
};

constinit const RoutineTable kExtendedRoutines{
    .Vec3Unproject = extended::Vec3Unproject,
    .MatrixInverse = extended::MatrixInverse,
    .QuaternionRotationMatrix = extended::QuaternionRotationMatrix,
    .MatrixRotationQuaternion = extended::MatrixRotationQuaternion,
    .MatrixTransformation = extended::MatrixTransformation,
};

}  // namespace mx::MX_3DNOW_NS
