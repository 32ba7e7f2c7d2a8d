// This build's tables of 3DNow! and extended-3DNow! routines.
#include "amd3dnow_routines.h"

namespace mx::MX_3DNOW_NS {

constinit const RoutineTable kRoutines{
};

constinit const RoutineTable kExtendedRoutines{
};

}  // namespace mx::MX_3DNOW_NS
