/*
 * Exposes mx::NearlyEqual under C linkage as the public FloatNearlyEqual.
 */
#include "constants.h"
#include "mx/mx.h"

extern "C" bool FloatNearlyEqual(float a, float b) {
    return mx::NearlyEqual(a, b);
}
