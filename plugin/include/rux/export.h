// Symbol visibility of the MatrixOperator module: everything is hidden except
// the two entry points and the channel class.
#pragma once

#if defined(_WIN32)
#if defined(RUX_MATRIX_OPERATOR_BUILDING)
#define RUX_MATRIX_OPERATOR_API __declspec(dllexport)
#else
#define RUX_MATRIX_OPERATOR_API __declspec(dllimport)
#endif
#else
#define RUX_MATRIX_OPERATOR_API __attribute__((visibility("default")))
#endif
