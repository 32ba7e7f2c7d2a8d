/*
 * A user's program of the Mx library, built against an installation (through
 * pkg-config or the CMake package) or with the library's sources added to
 * the user's project. It prints a few results, which the consumer test
 * compares with expected.txt, and the library's version on the first line,
 * which the test compares with the project's.
 */
#include <stdio.h>
#include <string.h>

#include "mx/mx.h"

/* The value to print: a zero of either sign prints as 0.0000, whichever
 * routine the processor selected computed it. */
static double shown(float v) {
    return (double)v + 0.0;
}

static void print_matrix(const char* name, const MXMATRIX* m) {
    float e[16];
    int i;
    memcpy(e, m, sizeof e);
    printf("%s:", name);
    for (i = 0; i < 16; ++i) printf("%s %.4f", i > 0 && i % 4 == 0 ? " |" : "", shown(e[i]));
    printf("\n");
}

int main(void) {
    MXMATRIX translation, rotation, product, inverse;
    MXVECTOR3 point = {1.0f, 2.0f, 3.0f};
    MXVECTOR3 moved, axis = {0.0f, 0.0f, 2.0f};
    MXQUATERNION q;
    float det = 0.0f;

    printf("mx %s (%d.%d.%d)\n", MX_VERSION_STRING, MX_VERSION_MAJOR, MX_VERSION_MINOR,
           MX_VERSION_PATCH);

    MxMatrixTranslation(&translation, 10.0f, 20.0f, 30.0f);
    MxVec3TransformCoord(&moved, &point, &translation);
    printf("point: %.4f %.4f %.4f\n", shown(moved.x), shown(moved.y), shown(moved.z));

    MxMatrixRotationZ(&rotation, 1.5707963f);
    MxMatrixMultiply(&product, &rotation, &translation);
    print_matrix("product", &product);
    if (MxMatrixInverse(&inverse, &det, &product) == NULL) return 1;
    printf("determinant: %.4f\n", shown(det));
    print_matrix("inverse", &inverse);

    MxQuaternionRotationAxis(&q, &axis, 1.0471976f);
    printf("quaternion: %.4f %.4f %.4f %.4f\n", shown(q.x), shown(q.y), shown(q.z), shown(q.w));
    printf("nearly equal: %d %d\n", FloatNearlyEqual(1.0f, 1.0f + 1.0e-8f) ? 1 : 0,
           FloatNearlyEqual(1.0f, 1.001f) ? 1 : 0);
    return 0;
}
