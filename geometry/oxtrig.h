// The sine and cosine of a float angle in radians as the library has always rounded them: the
// double-precision sine and cosine of the C library, rounded to float. A short polynomial gives
// the same float in all but a vanishing share of cases, which it recognises and hands to the
// C library, so that results stay bit for bit those of the C library on every machine. Inline,
// so that the three angles of a node transform are worked on side by side.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace oxDetail {

// The C library's float(sin(double(x))) and float(cos(double(x))).
void sinCosByLibrary(float radians, float& s, float& c);

namespace trig {

// Beyond this the C library is asked directly (the reduction below is exact up to it).
constexpr double kFastLimit = 64.0;
constexpr double kTwoOverPi = 6.36619772367581382433e-01;
// pi/2 in three parts of 33 bits: k * kPio2a and k * kPio2b are exact for |k| < 2^20.
constexpr double kPio2a = 1.57079632673412561417e+00;
constexpr double kPio2b = 6.07710050630396597660e-11;
constexpr double kPio2c = 2.02226624871116645580e-21;
// Rounds a double of magnitude below 2^51 to the nearest integer (ties to even).
constexpr double kRoundShift = 6755399441055744.0; // 1.5 * 2^52

// The classic kernel polynomials of sin and cos on [-pi/4, pi/4], good to about one unit of the
// last place; evaluated in pairs of powers, which is shorter than Horner's chain and as close.
constexpr double kS1 = -1.66666666666666324348e-01, kS2 = 8.33333333332248946124e-03,
                 kS3 = -1.98412698298579493134e-04, kS4 = 2.75573137070700676789e-06,
                 kS5 = -2.50507602534068634195e-08, kS6 = 1.58969099521155010221e-10;
constexpr double kC1 = 4.16666666666666019037e-02, kC2 = -1.38888888888741095749e-03,
                 kC3 = 2.48015872894767294178e-05, kC4 = -2.75573143513906633035e-07,
                 kC5 = 2.08757232129817482790e-09, kC6 = -1.13596475577881948265e-11;

inline double kernelSin(double r, double z, double z2) {
    const double p = (kS1 + z * kS2) + z2 * ((kS3 + z * kS4) + z2 * (kS5 + z * kS6));
    return r + (z * r) * p;
}

inline double kernelCos(double z, double z2) {
    const double p = (kC1 + z * kC2) + z2 * ((kC3 + z * kC4) + z2 * (kC5 + z * kC6));
    const double hz = 0.5 * z;
    const double w = 1.0 - hz;
    return w + (((1.0 - w) - hz) + z2 * p);
}

// The float of v, when every double within v's error bound rounds to it. The bound (2^-49 of v,
// about nine units of the last double place) covers these polynomials' error and the C
// library's together.
inline bool safeFloat(double v, float& out) {
    const double bound = std::fabs(v) * 0x1p-49;
    const float f = float(v);
    if (float(v - bound) != f || float(v + bound) != f)
        return false;
    out = f;
    return true;
}

} // namespace trig

// s = float(sin(double(radians))), c = float(cos(double(radians))).
[[gnu::always_inline]] inline void sinCos(float radians, float& s, float& c) {
    using namespace trig;
    const double x = double(radians);
    if (radians != 0.0f && std::fabs(x) <= kFastLimit) {
        const double kd = (x * kTwoOverPi + kRoundShift) - kRoundShift;
        // x - k pi/2: the first step is exact (both are multiples of 2^-32 and the difference
        // is below 1), the other two add what the first part of pi/2 left out.
        const double r = ((x - kd * kPio2a) - kd * kPio2b) - kd * kPio2c;
        const double z = r * r, z2 = z * z;
        const double sr = kernelSin(r, z, z2), cr = kernelCos(z, z2);
        // The quadrant without branches (it changes from angle to angle): odd quadrants swap
        // sine and cosine, and the signs follow bit 1 of k and of k + 1.
        const uint64_t k = uint64_t(int64_t(kd));
        const double pair[2] = {sr, cr};
        const double sv =
            std::bit_cast<double>(std::bit_cast<uint64_t>(pair[k & 1]) ^ ((k & 2) << 62));
        const double cv = std::bit_cast<double>(std::bit_cast<uint64_t>(pair[(k + 1) & 1]) ^
                                                (((k + 1) & 2) << 62));
        if (safeFloat(sv, s) && safeFloat(cv, c))
            return;
    }
    // A zero, common in the angles of a node turned about one axis: the library's sine keeps
    // its sign and its cosine is 1.
    if (radians == 0.0f) {
        s = radians;
        c = 1.0f;
        return;
    }
    // Large or undefined angles, and the rare values too near a rounding boundary of float.
    sinCosByLibrary(radians, s, c);
}

#if defined(__SSE2__)

namespace trig {

// The polynomials and the quadrant of two angles at once, lane by lane the same operations as
// sinCos, so that every lane gives what sinCos gives.
inline __m128d kernelSin2(__m128d r, __m128d z, __m128d z2) {
    auto term = [&](double a, double b) {
        return _mm_add_pd(_mm_set1_pd(a), _mm_mul_pd(z, _mm_set1_pd(b)));
    };
    const __m128d p = _mm_add_pd(
        term(kS1, kS2), _mm_mul_pd(z2, _mm_add_pd(term(kS3, kS4), _mm_mul_pd(z2, term(kS5, kS6)))));
    return _mm_add_pd(r, _mm_mul_pd(_mm_mul_pd(z, r), p));
}

inline __m128d kernelCos2(__m128d z, __m128d z2) {
    auto term = [&](double a, double b) {
        return _mm_add_pd(_mm_set1_pd(a), _mm_mul_pd(z, _mm_set1_pd(b)));
    };
    const __m128d p = _mm_add_pd(
        term(kC1, kC2), _mm_mul_pd(z2, _mm_add_pd(term(kC3, kC4), _mm_mul_pd(z2, term(kC5, kC6)))));
    const __m128d one = _mm_set1_pd(1.0);
    const __m128d hz = _mm_mul_pd(_mm_set1_pd(0.5), z);
    const __m128d w = _mm_sub_pd(one, hz);
    return _mm_add_pd(w, _mm_add_pd(_mm_sub_pd(_mm_sub_pd(one, w), hz), _mm_mul_pd(z2, p)));
}

// Whether both lanes lie far enough from a rounding boundary of float (see safeFloat).
inline bool safeFloats2(__m128d v, __m128& out) {
    const __m128d magnitude = _mm_andnot_pd(_mm_set1_pd(-0.0), v);
    const __m128d bound = _mm_mul_pd(magnitude, _mm_set1_pd(0x1p-49));
    const __m128 f = _mm_cvtpd_ps(v);
    const __m128 lo = _mm_cvtpd_ps(_mm_sub_pd(v, bound));
    const __m128 hi = _mm_cvtpd_ps(_mm_add_pd(v, bound));
    const __m128 same = _mm_and_ps(_mm_cmpeq_ps(lo, f), _mm_cmpeq_ps(hi, f));
    out = f;
    return (_mm_movemask_ps(same) & 3) == 3;
}

} // namespace trig

// sinCos of two angles side by side, with the same results.
[[gnu::always_inline]] inline void sinCos2(float a0, float a1, float& s0, float& c0, float& s1,
                                           float& c1) {
    using namespace trig;
    const __m128d x = _mm_cvtps_pd(_mm_set_ps(0.0f, 0.0f, a1, a0));
    const __m128d limit = _mm_set1_pd(kFastLimit);
    const __m128d magnitude = _mm_andnot_pd(_mm_set1_pd(-0.0), x);
    // Both lanes inside the fast range; NaN fails the comparison. A zero lane is worked out
    // with the other and set as sinCos sets it at the end.
    const int fast = _mm_movemask_pd(_mm_cmple_pd(magnitude, limit));
    if (fast == 3) {
        const __m128d shift = _mm_set1_pd(kRoundShift);
        const __m128d kd =
            _mm_sub_pd(_mm_add_pd(_mm_mul_pd(x, _mm_set1_pd(kTwoOverPi)), shift), shift);
        const __m128d r = _mm_sub_pd(_mm_sub_pd(_mm_sub_pd(x, _mm_mul_pd(kd, _mm_set1_pd(kPio2a))),
                                                _mm_mul_pd(kd, _mm_set1_pd(kPio2b))),
                                     _mm_mul_pd(kd, _mm_set1_pd(kPio2c)));
        const __m128d z = _mm_mul_pd(r, r), z2 = _mm_mul_pd(z, z);
        const __m128d sr = kernelSin2(r, z, z2), cr = kernelCos2(z, z2);
        // k in each lane's low bits: odd quadrants swap, bit 1 of k and k + 1 flip the signs.
        const __m128i k = _mm_castpd_si128(_mm_add_pd(_mm_mul_pd(x, _mm_set1_pd(kTwoOverPi)),
                                                      shift)); // k in the low mantissa bits
        const __m128i one = _mm_set1_epi64x(1);
        const __m128i odd = _mm_sub_epi64(_mm_setzero_si128(), _mm_and_si128(k, one));
        const __m128d swap = _mm_castsi128_pd(odd);
        const __m128d sPick = _mm_or_pd(_mm_and_pd(swap, cr), _mm_andnot_pd(swap, sr));
        const __m128d cPick = _mm_or_pd(_mm_and_pd(swap, sr), _mm_andnot_pd(swap, cr));
        const __m128i sSign = _mm_slli_epi64(_mm_and_si128(k, _mm_set1_epi64x(2)), 62);
        const __m128i cSign =
            _mm_slli_epi64(_mm_and_si128(_mm_add_epi64(k, one), _mm_set1_epi64x(2)), 62);
        const __m128d zero = _mm_cmpeq_pd(x, _mm_setzero_pd());
        const __m128d sv = _mm_or_pd(
            _mm_and_pd(zero, x), _mm_andnot_pd(zero, _mm_xor_pd(sPick, _mm_castsi128_pd(sSign))));
        const __m128d cv =
            _mm_or_pd(_mm_and_pd(zero, _mm_set1_pd(1.0)),
                      _mm_andnot_pd(zero, _mm_xor_pd(cPick, _mm_castsi128_pd(cSign))));
        __m128 sf, cf;
        if (safeFloats2(sv, sf) && safeFloats2(cv, cf)) {
            alignas(16) float sOut[4], cOut[4];
            _mm_store_ps(sOut, sf);
            _mm_store_ps(cOut, cf);
            s0 = sOut[0];
            s1 = sOut[1];
            c0 = cOut[0];
            c1 = cOut[1];
            return;
        }
    }
    sinCos(a0, s0, c0);
    sinCos(a1, s1, c1);
}

#else

inline void sinCos2(float a0, float a1, float& s0, float& c0, float& s1, float& c1) {
    sinCos(a0, s0, c0);
    sinCos(a1, s1, c1);
}

#endif

} // namespace oxDetail
