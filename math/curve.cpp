// Hermite, Catmull-Rom and barycentric interpolation of vectors.
#include <array>

#include "narrow_to_float.h"
#include "reference.h"

namespace mx::ref {

namespace {

// Widening a float to double is exact, so the double sums below start from the exact input values.
inline double D(float f) {
    return static_cast<double>(f);
}

// The components of each vector type, so one routine serves all three sizes.
template <typename V>
struct Components;
template <>
struct Components<MXVECTOR2> {
    // A list of pointers to members. The loops visit x then y (then z, w) through out->*c, so one
    // template body serves every size.
    static constexpr std::array<float MXVECTOR2::*, 2> kAll{&MXVECTOR2::x, &MXVECTOR2::y};
};
template <>
struct Components<MXVECTOR3> {
    static constexpr std::array<float MXVECTOR3::*, 3> kAll{&MXVECTOR3::x, &MXVECTOR3::y,
                                                            &MXVECTOR3::z};
};
template <>
struct Components<MXVECTOR4> {
    static constexpr std::array<float MXVECTOR4::*, 4> kAll{&MXVECTOR4::x, &MXVECTOR4::y,
                                                            &MXVECTOR4::z, &MXVECTOR4::w};
};

// Each output component depends only on the same component of the inputs, so
// writing component by component is safe when out is one of the inputs. The
// weights and sums are carried in double and each result rounded once.

template <typename V>
V* Hermite(V* out, const V* v1, const V* t1, const V* v2, const V* t2, float s) {
    // The cubic Hermite basis in u = s. At s=0.5: u2=0.25, u3=0.125, so h1=0.5, h2=0.125, h3=0.5
    // and h4=-0.125. At s=0 only h1=1, giving v1; at s=1 only h3=1, giving v2.
    const double u = D(s);
    const double u2 = u * u;
    const double u3 = u2 * u;
    const double h1 = 2.0 * u3 - 3.0 * u2 + 1.0;
    const double h2 = u3 - 2.0 * u2 + u;
    const double h3 = -2.0 * u3 + 3.0 * u2;
    const double h4 = u3 - u2;
    for (auto c : Components<V>::kAll) {
        // All four inputs of a component are read before that component is written, which is why
        // out may alias any input.
        out->*c = NarrowToFloat(h1 * D(v1->*c) + h2 * D(t1->*c) + h3 * D(v2->*c) + h4 * D(t2->*c));
    }
    return out;
}

template <typename V>
V* CatmullRom(V* out, const V* v0, const V* v1, const V* v2, const V* v3, float s) {
    // The Catmull-Rom weights, scaled by the 0.5 applied below. At s=0, w1=2 and the others are 0,
    // so the result is v1. At s=1, w2=2 and the others are 0, so the result is v2.
    const double u = D(s);
    const double u2 = u * u;
    const double u3 = u2 * u;
    const double w0 = -u3 + 2.0 * u2 - u;
    const double w1 = 3.0 * u3 - 5.0 * u2 + 2.0;
    const double w2 = -3.0 * u3 + 4.0 * u2 + u;
    const double w3 = u3 - u2;
    for (auto c : Components<V>::kAll) {
        out->*c = NarrowToFloat(
            0.5 * (w0 * D(v0->*c) + w1 * D(v1->*c) + w2 * D(v2->*c) + w3 * D(v3->*c)));
    }
    return out;
}

template <typename V>
V* BaryCentric(V* out, const V* v1, const V* v2, const V* v3, float f, float g) {
    for (auto c : Components<V>::kAll) {
        // p1 is read once, before out->*c is written, so the result holds even when out is v1.
        const double p1 = D(v1->*c);
        // The result is p1 + f·(v2−p1) + g·(v3−p1). With p1=0, v2=4, v3=8, f=0.25 and g=0.5 it
        // gives 0+1+4=5. f=g=0 gives v1, and f=1, g=0 gives v2.
        out->*c = NarrowToFloat(p1 + D(f) * (D(v2->*c) - p1) + D(g) * (D(v3->*c) - p1));
    }
    return out;
}

}  // namespace

// Each public reference routine only instantiates the template for its vector size.
MXVECTOR2* Vec2Hermite(MXVECTOR2* out, const MXVECTOR2* v1, const MXVECTOR2* t1,
                       const MXVECTOR2* v2, const MXVECTOR2* t2, float s) {
    return Hermite(out, v1, t1, v2, t2, s);
}
MXVECTOR3* Vec3Hermite(MXVECTOR3* out, const MXVECTOR3* v1, const MXVECTOR3* t1,
                       const MXVECTOR3* v2, const MXVECTOR3* t2, float s) {
    return Hermite(out, v1, t1, v2, t2, s);
}
MXVECTOR4* Vec4Hermite(MXVECTOR4* out, const MXVECTOR4* v1, const MXVECTOR4* t1,
                       const MXVECTOR4* v2, const MXVECTOR4* t2, float s) {
    return Hermite(out, v1, t1, v2, t2, s);
}

MXVECTOR2* Vec2CatmullRom(MXVECTOR2* out, const MXVECTOR2* v0, const MXVECTOR2* v1,
                          const MXVECTOR2* v2, const MXVECTOR2* v3, float s) {
    return CatmullRom(out, v0, v1, v2, v3, s);
}
MXVECTOR3* Vec3CatmullRom(MXVECTOR3* out, const MXVECTOR3* v0, const MXVECTOR3* v1,
                          const MXVECTOR3* v2, const MXVECTOR3* v3, float s) {
    return CatmullRom(out, v0, v1, v2, v3, s);
}
MXVECTOR4* Vec4CatmullRom(MXVECTOR4* out, const MXVECTOR4* v0, const MXVECTOR4* v1,
                          const MXVECTOR4* v2, const MXVECTOR4* v3, float s) {
    return CatmullRom(out, v0, v1, v2, v3, s);
}

MXVECTOR2* Vec2BaryCentric(MXVECTOR2* out, const MXVECTOR2* v1, const MXVECTOR2* v2,
                           const MXVECTOR2* v3, float f, float g) {
    return BaryCentric(out, v1, v2, v3, f, g);
}
MXVECTOR3* Vec3BaryCentric(MXVECTOR3* out, const MXVECTOR3* v1, const MXVECTOR3* v2,
                           const MXVECTOR3* v3, float f, float g) {
    return BaryCentric(out, v1, v2, v3, f, g);
}
MXVECTOR4* Vec4BaryCentric(MXVECTOR4* out, const MXVECTOR4* v1, const MXVECTOR4* v2,
                           const MXVECTOR4* v3, float f, float g) {
    return BaryCentric(out, v1, v2, v3, f, g);
}

}  // namespace mx::ref
