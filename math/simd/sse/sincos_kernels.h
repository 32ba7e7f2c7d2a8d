// Polynomial sine and cosine, four angles at a time, and the yaw-pitch-roll
// quaternion built on them. Shared by the SSE and SSE2 families: everything
// here is SSE1 and lives in an anonymous namespace, so each family's files get
// their own copy compiled with their own flags. The SSE2 forms add their
// integer steps on top (simd/sse2/sincos_sse2.h).
#pragma once

#include <xmmintrin.h>

#include <bit>
#include <cstdint>
#include <cstring>

namespace mx::sse::sincos {
namespace {

inline constexpr float kTwoOverPi = 0.636619747f;
// Adding 2^23 rounds to an integer and leaves that integer in the low
// mantissa bits, for sums below 2^24.
inline constexpr float kRoundingBias = 8388608.0f;
// pi/2 in four parts; C1 has few enough bits that n*C1 is exact for the
// quadrant numbers that matter most.
inline constexpr float kPiOver2Part1 = 1.5703125f;
inline constexpr float kPiOver2Part2 = 4.83751297e-4f;
inline constexpr float kPiOver2Part3 = 7.54953362e-8f;
inline constexpr float kPiOver2Part4 = 2.56334407e-12f;
// sin r = r*(((s3*z + s2)*z + s1)*z + 1), z = r^2, on |r| <= pi/4.
inline constexpr float kSin3 = -1.95152825e-4f;
inline constexpr float kSin2 = 0.0083321603f;
inline constexpr float kSin1 = -0.166666552f;
// cos r = (((c4*z + c3)*z + c2)*z + c1)*z + 1.
inline constexpr float kCos4 = 2.44331568e-5f;
inline constexpr float kCos3 = -0.00138873165f;
inline constexpr float kCos2 = 0.0416666456f;
inline constexpr float kCos1 = -0.5f;

inline constexpr std::uint32_t kSignBit = 0x80000000u;

inline __m128 SignMask() {
    return _mm_set1_ps(-0.0f);
}

// The reduced argument of each lane: |x| less n quarter turns.
struct Reduced {
    __m128 biased;  // |x|*2/pi + 2^23: n is in its low mantissa bits
    __m128 r;       // |x| - n*pi/2
    __m128 z;       // r^2
};

inline Reduced Reduce(__m128 x) {
    const __m128 a = _mm_andnot_ps(SignMask(), x);
    const __m128 bias = _mm_set1_ps(kRoundingBias);
    const __m128 biased = _mm_add_ps(_mm_mul_ps(a, _mm_set1_ps(kTwoOverPi)), bias);
    const __m128 n = _mm_sub_ps(biased, bias);
    __m128 r = _mm_sub_ps(a, _mm_mul_ps(n, _mm_set1_ps(kPiOver2Part1)));
    r = _mm_sub_ps(r, _mm_mul_ps(n, _mm_set1_ps(kPiOver2Part2)));
    r = _mm_sub_ps(r, _mm_mul_ps(n, _mm_set1_ps(kPiOver2Part3)));
    r = _mm_sub_ps(r, _mm_mul_ps(n, _mm_set1_ps(kPiOver2Part4)));
    return {biased, r, _mm_mul_ps(r, r)};
}

inline __m128 MulAdd(__m128 p, __m128 z, float c) {
    return _mm_add_ps(_mm_mul_ps(p, z), _mm_set1_ps(c));
}

// Sine and cosine of the reduced argument, before the quadrant is applied.
inline void Polynomials(const Reduced& red, __m128* s, __m128* c) {
    const __m128 z = red.z;
    __m128 ps = MulAdd(_mm_set1_ps(kSin3), z, kSin2);
    ps = MulAdd(ps, z, kSin1);
    ps = MulAdd(ps, z, 1.0f);
    *s = _mm_mul_ps(red.r, ps);

    __m128 pc = MulAdd(_mm_set1_ps(kCos4), z, kCos3);
    pc = MulAdd(pc, z, kCos2);
    pc = MulAdd(pc, z, kCos1);
    *c = MulAdd(pc, z, 1.0f);
}

inline __m128 LoadBits(const std::uint32_t (&bits)[4]) {
    alignas(16) float lanes[4];
    std::memcpy(lanes, bits, sizeof lanes);
    return _mm_load_ps(lanes);
}

// (a & ~mask) | (b & mask)
inline __m128 Select(__m128 mask, __m128 a, __m128 b) {
    return _mm_or_ps(_mm_andnot_ps(mask, a), _mm_and_ps(mask, b));
}

// SSE form: the quadrant of each lane is worked out with scalar integer
// operations, since SSE has no packed integer instructions on XMM registers.
inline void SinCos4Lanes(__m128 x, __m128* sines, __m128* cosines) {
    const Reduced red = Reduce(x);
    __m128 s;
    __m128 c;
    Polynomials(red, &s, &c);

    alignas(16) float biased[4];
    alignas(16) float angles[4];
    _mm_store_ps(biased, red.biased);
    _mm_store_ps(angles, x);
    std::uint32_t swap[4];
    std::uint32_t sinSign[4];
    std::uint32_t cosSign[4];
    for (int i = 0; i < 4; ++i) {
        const std::uint32_t n = std::bit_cast<std::uint32_t>(biased[i]);
        const std::uint32_t sign = std::bit_cast<std::uint32_t>(angles[i]) & kSignBit;
        swap[i] = 0u - (n & 1u);                     // odd quadrant: sine from C
        sinSign[i] = ((n & 2u) << 30) ^ sign;        // quadrants 2, 3; negative x
        cosSign[i] = ((n + 1u) & 2u) << 30;          // quadrants 1, 2
    }
    const __m128 odd = LoadBits(swap);
    *sines = _mm_xor_ps(Select(odd, s, c), LoadBits(sinSign));
    *cosines = _mm_xor_ps(Select(odd, c, s), LoadBits(cosSign));
}

// The yaw-pitch-roll quaternion from the sines and cosines of the half angles
// in lanes (roll, pitch, yaw, -):
//   x = cr*cy*sp + sr*sy*cp     y = cr*sy*cp - sr*cy*sp
//   z = sr*cy*cp - cr*sy*sp     w = cr*cy*cp + sr*sy*sp
// as (A0*A1)*A2 + ((B0*B1)*B2 ^ (0, -0, -0, 0)).
inline __m128 YawPitchRollQuaternion(__m128 s, __m128 c) {
    const __m128 rp = _mm_unpacklo_ps(c, s);  // cr sr cp sp
    const __m128 yw = _mm_unpackhi_ps(c, s);  // cy sy -  -
    const __m128 a0 = _mm_shuffle_ps(rp, rp, _MM_SHUFFLE(0, 1, 0, 0));  // cr cr sr cr
    const __m128 a1 = _mm_shuffle_ps(yw, yw, _MM_SHUFFLE(0, 0, 1, 0));  // cy sy cy cy
    const __m128 a2 = _mm_shuffle_ps(rp, rp, _MM_SHUFFLE(2, 2, 2, 3));  // sp cp cp cp
    const __m128 b0 = _mm_shuffle_ps(rp, rp, _MM_SHUFFLE(1, 0, 1, 1));  // sr sr cr sr
    const __m128 b1 = _mm_shuffle_ps(yw, yw, _MM_SHUFFLE(1, 1, 0, 1));  // sy cy sy sy
    const __m128 b2 = _mm_shuffle_ps(rp, rp, _MM_SHUFFLE(3, 3, 3, 2));  // cp sp sp sp
    const __m128 a = _mm_mul_ps(_mm_mul_ps(a0, a1), a2);
    const __m128 b = _mm_mul_ps(_mm_mul_ps(b0, b1), b2);
    const __m128 signs = _mm_set_ps(0.0f, -0.0f, -0.0f, 0.0f);
    return _mm_add_ps(a, _mm_xor_ps(b, signs));
}

// Half of each angle, in the lanes YawPitchRollQuaternion expects.
inline __m128 HalfAngles(float yaw, float pitch, float roll) {
    return _mm_mul_ps(_mm_set_ps(0.0f, yaw, pitch, roll), _mm_set1_ps(0.5f));
}

}  // namespace
}  // namespace mx::sse::sincos
