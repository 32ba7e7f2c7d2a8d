/* Entry points of header_c_check.c, a translation unit compiled as C. */
#ifndef MX_TEST_HEADER_C_CHECK_H
#define MX_TEST_HEADER_C_CHECK_H

#ifdef __cplusplus
extern "C" {
#endif

/* (x + 10) * 2: translation then scaling, through the C API. */
float mx_c_translate_and_scale_x(float x);
int mx_c_nearly_equal(float a, float b);

#ifdef __cplusplus
}
#endif

#endif
