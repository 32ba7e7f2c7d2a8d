#include "amd3dnow_routines.h"

namespace mx::MX_3DNOW_NS {

using namespace pair;

}  // namespace mx::MX_3DNOW_NS
