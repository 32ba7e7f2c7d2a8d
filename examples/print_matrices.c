/* Prints the family of routines that Mx chose for this processor, then a few
 * matrices built by the library: a left-handed look-at view, an orthographic
 * projection, their product, and a point carried through it. */
#include <stdio.h>

#include "mx/mx.h"

static void print_matrix(const char* title, const MXMATRIX* m) {
    const float* e = &m->_11;
    int row;
    printf("%s\n", title);
    for (row = 0; row < 4; ++row) {
        printf("  %10.5f %10.5f %10.5f %10.5f\n", (double)e[row * 4], (double)e[row * 4 + 1],
               (double)e[row * 4 + 2], (double)e[row * 4 + 3]);
    }
}

/* The dispatch state's name: which family of routines serves the library's
 * functions. */
static const char* family_name(uint32_t state) {
    switch (state) {
    case DispatchPlain: return "plain";
    case Dispatch3DNow: return "3DNow!";
    case DispatchSSE2: return "SSE2";
    case DispatchSSE: return "SSE";
    default: return "none selected";
    }
}

int main(void) {
    const MXVECTOR3 eye = {0.0f, 3.0f, -10.0f};
    const MXVECTOR3 at = {0.0f, 0.0f, 0.0f};
    const MXVECTOR3 up = {0.0f, 1.0f, 0.0f};
    const MXVECTOR3 corner = {1.0f, 1.0f, 1.0f};
    MXMATRIX view, projection, viewProjection, spin;
    MXVECTOR3 projected;
    /* The first call of any dispatched function makes the selection by
     * itself; asking for it here lets the program say what it got. */
    const uint32_t state = MxCpuOptimizations(1);

    printf("math routines: %s (state %u)\n", family_name(state), (unsigned)state);
    MxMatrixLookAtLH(&view, &eye, &at, &up);
    MxMatrixOrthoLH(&projection, 8.0f, 6.0f, 0.5f, 100.0f);
    MxMatrixMultiply(&viewProjection, &view, &projection);
    MxMatrixRotationYawPitchRoll(&spin, 0.5f, 0.25f, 0.0f);

    print_matrix("look-at view from (0, 3, -10) towards the origin:", &view);
    print_matrix("orthographic projection 8 x 6, depth 0.5 to 100:", &projection);
    print_matrix("view * projection:", &viewProjection);
    print_matrix("yaw 0.5, pitch 0.25, roll 0:", &spin);

    MxVec3TransformCoord(&projected, &corner, &viewProjection);
    printf("the corner (1, 1, 1) in clip space: (%.5f, %.5f, %.5f)\n", (double)projected.x,
           (double)projected.y, (double)projected.z);
    return 0;
}
