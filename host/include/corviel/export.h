// Symbol visibility for the host engine library and the matrix channel module.
#ifndef CORVIEL_EXPORT_H
#define CORVIEL_EXPORT_H

#if defined(_WIN32)
#if defined(CORVIEL_BUILDING)
#define CORVIEL_API __declspec(dllexport)
#else
#define CORVIEL_API __declspec(dllimport)
#endif
#if defined(RUX_MATRIX_CHANNEL_BUILDING)
#define RUX_MATRIX_CHANNEL_API __declspec(dllexport)
#else
#define RUX_MATRIX_CHANNEL_API __declspec(dllimport)
#endif
#else
#define CORVIEL_API __attribute__((visibility("default")))
#define RUX_MATRIX_CHANNEL_API __attribute__((visibility("default")))
#endif

#endif
