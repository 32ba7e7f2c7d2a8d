/* Compiled as C99: the public header must stand on its own in C, and its
 * functions must be callable with C linkage under their plain names. */
#include "mx/mx.h"

#include "header_c_check.h"

float mx_c_translate_and_scale_x(float x) {
    MXMATRIX t, s, ts;
    MXVECTOR3 p;
    MXVECTOR3 out;
    MxMatrixTranslation(&t, 10.0f, 20.0f, 30.0f);
    MxMatrixScaling(&s, 2.0f, 2.0f, 2.0f);
    MxMatrixMultiply(&ts, &t, &s);
    p.x = x;
    p.y = 0.0f;
    p.z = 0.0f;
    return MxVec3TransformCoord(&out, &p, &ts)->x;
}

int mx_c_nearly_equal(float a, float b) {
    return FloatNearlyEqual(a, b) ? 1 : 0;
}

uint32_t mx_c_dispatch_state(void) {
    const enum MxDispatchState state = (enum MxDispatchState)MxCpuOptimizations(1);
    return (uint32_t)state;
}
