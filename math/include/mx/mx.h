/*
 * Mx: 4x4 matrix, vector, plane, quaternion, curve and viewport math on
 * 32-bit floats, for row vectors and left-handed view and projection.
 *
 * Conventions shared by every function:
 * - A point (x, y, z) is transformed as the row vector (x, y, z, 1) times the
 *   matrix; the translation of an affine matrix lies in _41, _42, _43, and the
 *   product A*B applies A first. Angles are in radians.
 * - Outputs come first, by pointer; inputs follow, by const pointer (values)
 *   or by value (floats). Each function returns its first output, so calls
 *   nest. The one exception is MxQuaternionToAxisAngle (input first).
 * - In place: wherever an output has the type of an input, the same object
 *   may be passed for both. Partial overlaps, or overlap with an input of
 *   another type, are not supported.
 * - No function allocates, keeps state, logs, or needs aligned arguments.
 *   Degenerate input has the defined results stated at each function; the
 *   divisions documented as unguarded give the IEEE-754 infinities or NaN.
 *
 * Usable from C99 and C++; every function has C linkage and its plain name.
 */
#ifndef MX_MX_H
#define MX_MX_H

#include <stddef.h>
#include <stdint.h>

#include "mx/version.h" /* MX_VERSION_MAJOR, _MINOR, _PATCH, _STRING */

#ifndef __cplusplus
#include <stdbool.h>
#endif

#if defined(MX_SHARED)
#if defined(_WIN32)
#if defined(MX_BUILDING)
#define MX_API __declspec(dllexport)
#else
#define MX_API __declspec(dllimport)
#endif
#else
#define MX_API __attribute__((visibility("default")))
#endif
#else
#define MX_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Types: plain aggregates, also the layout exchanged with the host. ---- */

typedef struct MXVECTOR2 {
    float x, y;
} MXVECTOR2;

typedef struct MXVECTOR3 {
    float x, y, z;
} MXVECTOR3;

typedef struct MXVECTOR4 {
    float x, y, z, w;
} MXVECTOR4;

/* (x, y, z) is the vector part, w the scalar part. */
typedef struct MXQUATERNION {
    float x, y, z, w;
} MXQUATERNION;

/* The plane a*x + b*y + c*z + d = 0; (a, b, c) is its normal. */
typedef struct MXPLANE {
    float a, b, c, d;
} MXPLANE;

/* Row by row: the first digit of a field name is the row. */
typedef struct MXMATRIX {
    float _11, _12, _13, _14;
    float _21, _22, _23, _24;
    float _31, _32, _33, _34;
    float _41, _42, _43, _44;
} MXMATRIX;

/* The render device's viewport: pixel rectangle and depth range. */
typedef struct MXVIEWPORT {
    uint32_t X, Y, Width, Height;
    float MinZ, MaxZ;
} MXVIEWPORT;

/* ---- Processor-specific routines ---- */

/* The dispatch state: which family of routines the selection put in force. */
enum MxDispatchState {
    DispatchNotInitialised = 0xFFFF, /* no selection made (at load, and after FALSE) */
    DispatchPlain = 0,               /* reference routines, x87 ones in entries 0 to 7 */
    Dispatch3DNow = 1,
    DispatchSSE2 = 2,
    DispatchSSE = 3
};

/* enable nonzero (TRUE): makes the selection if none is in force and returns
 * the state (DispatchPlain to DispatchSSE). The first call of any dispatched
 * function does this by itself. The environment variable
 * DisableMxCpuOptimizations=1 keeps the tuned routines out (the x87 ones
 * stay). enable zero (FALSE): puts the reference routines behind every
 * function and returns DispatchNotInitialised; only a later call with TRUE
 * selects again. Results differ between families only in the last bits. */
MX_API uint32_t MxCpuOptimizations(int enable);

/* True when -2^-23 <= a - b <= 2^-23 (absolute, not scaled); false for NaN. */
MX_API bool FloatNearlyEqual(float a, float b);

/* ---- Matrix functions ---- */

/* out = m1*m2 (m1 applied first); out may be m1 or m2. */
MX_API MXMATRIX* MxMatrixMultiply(MXMATRIX* out, const MXMATRIX* m1, const MXMATRIX* m2);

/* out = transpose(m1*m2); out may be m1 or m2. */
MX_API MXMATRIX* MxMatrixMultiplyTranspose(MXMATRIX* out, const MXMATRIX* m1, const MXMATRIX* m2);

/* out = inverse of m by the adjugate. determinant (optional) receives det(m)
 * even when m is singular. Returns null, out untouched, when 1/det rounded to
 * float is not finite. out may be m. */
MX_API MXMATRIX* MxMatrixInverse(MXMATRIX* out, float* determinant, const MXMATRIX* m);

/* out = transpose(m); out may be m. */
MX_API MXMATRIX* MxMatrixTranspose(MXMATRIX* out, const MXMATRIX* m);

/* Determinant of m, expanded along the first row. */
MX_API float MxMatrixfDeterminant(const MXMATRIX* m);

/* Left-handed view from eye towards at; up need be neither unit nor
 * perpendicular. eye == at gives a zero 3x3 part with row 4 (0, 0, 0, 1). */
MX_API MXMATRIX* MxMatrixLookAtLH(MXMATRIX* out, const MXVECTOR3* eye, const MXVECTOR3* at,
                                  const MXVECTOR3* up);

/* Left-handed orthographic projection of a w x h volume, depth zn..zf onto
 * 0..1. Unguarded: w = 0, h = 0 or zn = zf give infinities. */
MX_API MXMATRIX* MxMatrixOrthoLH(MXMATRIX* out, float w, float h, float zn, float zf);

/* Reflection about plane (normalised into a temporary). A plane with a zero
 * normal gives the identity. */
MX_API MXMATRIX* MxMatrixReflect(MXMATRIX* out, const MXPLANE* plane);

/* Flattens geometry onto plane along rays from light (w = 0: direction,
 * w = 1: point). A plane with a zero normal gives the zero matrix. */
MX_API MXMATRIX* MxMatrixShadow(MXMATRIX* out, const MXVECTOR4* light, const MXPLANE* plane);

/* out = diag(sx, sy, sz, 1). */
MX_API MXMATRIX* MxMatrixScaling(MXMATRIX* out, float sx, float sy, float sz);

/* out = identity with row 4 = (x, y, z, 1). */
MX_API MXMATRIX* MxMatrixTranslation(MXMATRIX* out, float x, float y, float z);

/* Rotations by angle about the x, y and z axes. */
MX_API MXMATRIX* MxMatrixRotationX(MXMATRIX* out, float angle);
MX_API MXMATRIX* MxMatrixRotationY(MXMATRIX* out, float angle);
MX_API MXMATRIX* MxMatrixRotationZ(MXMATRIX* out, float angle);

/* Rotation by angle about axis (normalised into a temporary). A zero axis
 * gives diag(cos, cos, cos, 1). */
MX_API MXMATRIX* MxMatrixRotationAxis(MXMATRIX* out, const MXVECTOR3* axis, float angle);

/* Rotation matrix of q, used as given (not normalised). */
MX_API MXMATRIX* MxMatrixRotationQuaternion(MXMATRIX* out, const MXQUATERNION* q);

/* Roll about z, then pitch about x, then yaw about y. */
MX_API MXMATRIX* MxMatrixRotationYawPitchRoll(MXMATRIX* out, float yaw, float pitch, float roll);

/* T(-sc) * Rs^-1 * S * Rs * T(sc) * T(-rc) * R * T(rc) * T(t); every pointer
 * may be null and drops its step. Without a scaling, sc and Rs are unused;
 * without a scaling rotation, the scaling is about the origin (sc unused);
 * without a rotation, rc is unused. */
MX_API MXMATRIX* MxMatrixTransformation(MXMATRIX* out, const MXVECTOR3* scalingCenter,
                                        const MXQUATERNION* scalingRotation,
                                        const MXVECTOR3* scaling, const MXVECTOR3* rotationCenter,
                                        const MXQUATERNION* rotation,
                                        const MXVECTOR3* translation);

/* S * T(-rc) * R * T(rc) * T(t) with uniform scaling; pointers may be null. */
MX_API MXMATRIX* MxMatrixAffineTransformation(MXMATRIX* out, float scaling,
                                              const MXVECTOR3* rotationCenter,
                                              const MXQUATERNION* rotation,
                                              const MXVECTOR3* translation);

/* ---- Vector functions ---- */

/* Unit vector along v. Squared length within 2^-23 of 1: copied unchanged;
 * not above 2^-126, or NaN: zero. out may be v. */
MX_API MXVECTOR2* MxVec2Normalize(MXVECTOR2* out, const MXVECTOR2* v);
MX_API MXVECTOR3* MxVec3Normalize(MXVECTOR3* out, const MXVECTOR3* v);
MX_API MXVECTOR4* MxVec4Normalize(MXVECTOR4* out, const MXVECTOR4* v);

/* out = (x, y, 0, 1)*m, (x, y, z, 1)*m, (x, y, z, w)*m; w is kept. */
MX_API MXVECTOR4* MxVec2Transform(MXVECTOR4* out, const MXVECTOR2* v, const MXMATRIX* m);
MX_API MXVECTOR4* MxVec3Transform(MXVECTOR4* out, const MXVECTOR3* v, const MXMATRIX* m);
MX_API MXVECTOR4* MxVec4Transform(MXVECTOR4* out, const MXVECTOR4* v, const MXMATRIX* m);

/* Point transform divided by w unless w is within 2^-23 of 1. Unguarded:
 * w = 0 gives infinities or NaN. out may be v. */
MX_API MXVECTOR2* MxVec2TransformCoord(MXVECTOR2* out, const MXVECTOR2* v, const MXMATRIX* m);
MX_API MXVECTOR3* MxVec3TransformCoord(MXVECTOR3* out, const MXVECTOR3* v, const MXMATRIX* m);

/* Direction transform by the upper 2x2 / 3x3 part of m, not normalised.
 * out may be v. */
MX_API MXVECTOR2* MxVec2TransformNormal(MXVECTOR2* out, const MXVECTOR2* v, const MXMATRIX* m);
MX_API MXVECTOR3* MxVec3TransformNormal(MXVECTOR3* out, const MXVECTOR3* v, const MXMATRIX* m);

/* Cubic Hermite curve through v1 (s = 0) and v2 (s = 1) with tangents t1, t2.
 * out may be any input. */
MX_API MXVECTOR2* MxVec2Hermite(MXVECTOR2* out, const MXVECTOR2* v1, const MXVECTOR2* t1,
                                const MXVECTOR2* v2, const MXVECTOR2* t2, float s);
MX_API MXVECTOR3* MxVec3Hermite(MXVECTOR3* out, const MXVECTOR3* v1, const MXVECTOR3* t1,
                                const MXVECTOR3* v2, const MXVECTOR3* t2, float s);
MX_API MXVECTOR4* MxVec4Hermite(MXVECTOR4* out, const MXVECTOR4* v1, const MXVECTOR4* t1,
                                const MXVECTOR4* v2, const MXVECTOR4* t2, float s);

/* Catmull-Rom segment from v1 (s = 0) to v2 (s = 1). out may be any input. */
MX_API MXVECTOR2* MxVec2CatmullRom(MXVECTOR2* out, const MXVECTOR2* v0, const MXVECTOR2* v1,
                                   const MXVECTOR2* v2, const MXVECTOR2* v3, float s);
MX_API MXVECTOR3* MxVec3CatmullRom(MXVECTOR3* out, const MXVECTOR3* v0, const MXVECTOR3* v1,
                                   const MXVECTOR3* v2, const MXVECTOR3* v3, float s);
MX_API MXVECTOR4* MxVec4CatmullRom(MXVECTOR4* out, const MXVECTOR4* v0, const MXVECTOR4* v1,
                                   const MXVECTOR4* v2, const MXVECTOR4* v3, float s);

/* out = v1 + f*(v2 - v1) + g*(v3 - v1). out may be any input. */
MX_API MXVECTOR2* MxVec2BaryCentric(MXVECTOR2* out, const MXVECTOR2* v1, const MXVECTOR2* v2,
                                    const MXVECTOR2* v3, float f, float g);
MX_API MXVECTOR3* MxVec3BaryCentric(MXVECTOR3* out, const MXVECTOR3* v1, const MXVECTOR3* v2,
                                    const MXVECTOR3* v3, float f, float g);
MX_API MXVECTOR4* MxVec4BaryCentric(MXVECTOR4* out, const MXVECTOR4* v1, const MXVECTOR4* v2,
                                    const MXVECTOR4* v3, float f, float g);

/* Four-dimensional cross product, orthogonal to u, v and w. out may be any
 * input. */
MX_API MXVECTOR4* MxVec4Cross(MXVECTOR4* out, const MXVECTOR4* u, const MXVECTOR4* v,
                              const MXVECTOR4* w);

/* ---- Plane functions ---- */

/* Scales all four components so the normal has unit length. Squared normal
 * length within 2^-23 of 1: copied; not above 2^-126, or NaN: zero plane.
 * out may be p. */
MX_API MXPLANE* MxPlaneNormalize(MXPLANE* out, const MXPLANE* p);

/* Where the unbounded line through v1 and v2 meets p (not normalised).
 * Returns null, out untouched, for a parallel line, v1 == v2, or a line
 * parameter that is not finite. */
MX_API MXVECTOR3* MxPlaneIntersectLine(MXVECTOR3* out, const MXPLANE* p, const MXVECTOR3* v1,
                                       const MXVECTOR3* v2);

/* Plane through point with the given normal, not normalised. */
MX_API MXPLANE* MxPlaneFromPointNormal(MXPLANE* out, const MXVECTOR3* point,
                                       const MXVECTOR3* normal);

/* Normalised plane through three points; collinear points give (0,0,0,0). */
MX_API MXPLANE* MxPlaneFromPoints(MXPLANE* out, const MXVECTOR3* v1, const MXVECTOR3* v2,
                                  const MXVECTOR3* v3);

/* out = (a, b, c, d)*m as a row vector; nothing is normalised. out may be p. */
MX_API MXPLANE* MxPlaneTransform(MXPLANE* out, const MXPLANE* p, const MXMATRIX* m);

/* ---- Quaternion functions ---- */

/* Input first. axis = (x, y, z)/|q| over all four components, angle =
 * 2*acos(w); both optional. |q|^2 not above 2^-126: axis (1, 0, 0), angle 0. */
MX_API void MxQuaternionToAxisAngle(const MXQUATERNION* q, MXVECTOR3* axis, float* angle);

/* Quaternion of the rotation in the upper 3x3 of m (taken as orthonormal). */
MX_API MXQUATERNION* MxQuaternionRotationMatrix(MXQUATERNION* out, const MXMATRIX* m);

/* Rotation by angle about axis (normalised into a temporary); a zero axis
 * gives (0, 0, 0, cos(angle/2)). */
MX_API MXQUATERNION* MxQuaternionRotationAxis(MXQUATERNION* out, const MXVECTOR3* axis,
                                              float angle);

/* Roll about z, then pitch about x, then yaw about y. */
MX_API MXQUATERNION* MxQuaternionRotationYawPitchRoll(MXQUATERNION* out, float yaw, float pitch,
                                                      float roll);

/* The rotation q1 followed by q2 (the Hamilton product q2*q1). out may be q1
 * or q2. */
MX_API MXQUATERNION* MxQuaternionMultiply(MXQUATERNION* out, const MXQUATERNION* q1,
                                          const MXQUATERNION* q2);

/* As MxVec4Normalize over (x, y, z, w). out may be q. */
MX_API MXQUATERNION* MxQuaternionNormalize(MXQUATERNION* out, const MXQUATERNION* q);

/* Conjugate divided by the squared norm (skipped within 2^-23 of 1); a
 * squared norm not above 2^-63, or NaN, gives zero. out may be q. */
MX_API MXQUATERNION* MxQuaternionInverse(MXQUATERNION* out, const MXQUATERNION* q);

/* (n*sin t, cos t) -> (n*t, 0); the vector part is copied when w >= 1, w is
 * NaN, or sin t is within 2^-23 of 0. out may be q. */
MX_API MXQUATERNION* MxQuaternionLn(MXQUATERNION* out, const MXQUATERNION* q);

/* (n*t, *) -> (n*sin t, cos t); w is not read; the vector part is copied
 * when sin t is within 2^-23 of 0. out may be q. */
MX_API MXQUATERNION* MxQuaternionExp(MXQUATERNION* out, const MXQUATERNION* q);

/* Spherical linear interpolation along the shorter arc; linear when the two
 * are parallel within 2^-23. Not normalised. out may be q1 or q2. */
MX_API MXQUATERNION* MxQuaternionSlerp(MXQUATERNION* out, const MXQUATERNION* q1,
                                       const MXQUATERNION* q2, float t);

/* Slerp(Slerp(q1, c, t), Slerp(a, b, t), 2t(1 - t)). out may be any input. */
MX_API MXQUATERNION* MxQuaternionSquad(MXQUATERNION* out, const MXQUATERNION* q1,
                                       const MXQUATERNION* a, const MXQUATERNION* b,
                                       const MXQUATERNION* c, float t);

/* Control points a, b, c for MxQuaternionSquad on the segment q1..q2 with
 * neighbours q0, q3; outputs may be any of the inputs. */
MX_API void MxQuaternionSquadSetup(MXQUATERNION* a, MXQUATERNION* b, MXQUATERNION* c,
                                   const MXQUATERNION* q0, const MXQUATERNION* q1,
                                   const MXQUATERNION* q2, const MXQUATERNION* q3);

/* Slerp(Slerp(q1, q2, f+g), Slerp(q1, q3, f+g), g/(f+g)); q1 when f+g is
 * within 2^-23 of 0. out may be any input. */
MX_API MXQUATERNION* MxQuaternionBaryCentric(MXQUATERNION* out, const MXQUATERNION* q1,
                                             const MXQUATERNION* q2, const MXQUATERNION* q3,
                                             float f, float g);

/* ---- Viewport projection ---- */

/* Object space to viewport: v through world*view*projection (null matrices
 * left out; none: identity), divided by w, then mapped to the viewport if
 * one is given. Unguarded divisions. out may be v. */
MX_API MXVECTOR3* MxVec3Project(MXVECTOR3* out, const MXVECTOR3* v, const MXVIEWPORT* viewport,
                                const MXMATRIX* projection, const MXMATRIX* view,
                                const MXMATRIX* world);

/* Inverse of MxVec3Project. A combined matrix without an inverse gives NaN
 * in all three components. out may be v. */
MX_API MXVECTOR3* MxVec3Unproject(MXVECTOR3* out, const MXVECTOR3* v,
                                  const MXVIEWPORT* viewport, const MXMATRIX* projection,
                                  const MXMATRIX* view, const MXMATRIX* world);

#ifdef __cplusplus
} /* extern "C" */
#endif

/* Layout checks: these records are exchanged with the host and the device. */
#if defined(__cplusplus)
#define MX_LAYOUT_CHECK(cond, name) static_assert(cond, #name)
#elif defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L
#define MX_LAYOUT_CHECK(cond, name) _Static_assert(cond, #name)
#else /* C99: an array of negative size fails to compile */
#define MX_LAYOUT_CHECK(cond, name) typedef char mx_layout_check_##name[(cond) ? 1 : -1]
#endif
MX_LAYOUT_CHECK(sizeof(MXVECTOR2) == 8, vector2_size);
MX_LAYOUT_CHECK(sizeof(MXVECTOR3) == 12, vector3_size);
MX_LAYOUT_CHECK(sizeof(MXVECTOR4) == 16, vector4_size);
MX_LAYOUT_CHECK(sizeof(MXQUATERNION) == 16, quaternion_size);
MX_LAYOUT_CHECK(offsetof(MXQUATERNION, w) == 12, quaternion_w);
MX_LAYOUT_CHECK(sizeof(MXPLANE) == 16, plane_size);
MX_LAYOUT_CHECK(offsetof(MXPLANE, d) == 12, plane_d);
MX_LAYOUT_CHECK(sizeof(MXMATRIX) == 64, matrix_size);
MX_LAYOUT_CHECK(offsetof(MXMATRIX, _21) == 16, matrix_row2);
MX_LAYOUT_CHECK(offsetof(MXMATRIX, _41) == 48, matrix_row4);
MX_LAYOUT_CHECK(offsetof(MXMATRIX, _44) == 60, matrix_44);
MX_LAYOUT_CHECK(sizeof(MXVIEWPORT) == 24, viewport_size);
MX_LAYOUT_CHECK(offsetof(MXVIEWPORT, Height) == 12, viewport_height);
MX_LAYOUT_CHECK(offsetof(MXVIEWPORT, MinZ) == 16, viewport_minz);
MX_LAYOUT_CHECK(offsetof(MXVIEWPORT, MaxZ) == 20, viewport_maxz);
#undef MX_LAYOUT_CHECK

#endif /* MX_MX_H */
