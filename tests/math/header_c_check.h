/* Entry points of header_c_check.c, a translation unit compiled as C. */
#ifndef MX_TEST_HEADER_C_CHECK_H
#define MX_TEST_HEADER_C_CHECK_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* (x + 10) * 2: translation then scaling, through the C API. */
float mx_c_translate_and_scale_x(float x);
int mx_c_nearly_equal(float a, float b);
/* MxCpuOptimizations(TRUE) through the C API, its state enumeration included. */
uint32_t mx_c_dispatch_state(void);

#ifdef __cplusplus
}
#endif

#endif
