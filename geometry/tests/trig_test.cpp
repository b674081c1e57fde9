// The float sine and cosine behind the rotations and the node transform: bit for bit the C
// library's double results rounded to float, for every kind of angle, one at a time and two
// side by side; and the node transform exactly as it is built from those.
#include "geomtest.h"
#include "oxtrig.h"
#include "oxturn.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace {

uint32_t bitsOf(float f) {
    return std::bit_cast<uint32_t>(f);
}

// The C library's value, with every NaN alike.
uint32_t reference(double v) {
    const float f = float(v);
    return std::isnan(f) ? 0x7FC00000u : bitsOf(f);
}

uint32_t same(float f) {
    return std::isnan(f) ? 0x7FC00000u : bitsOf(f);
}

// Angles of every kind: the ones a scene uses, ones near multiples of pi/2, zeros of both signs,
// the smallest and largest floats, the edge of the short path, infinities and NaN.
std::vector<float> angles() {
    std::vector<float> a = {0.0f,
                            -0.0f,
                            std::numeric_limits<float>::denorm_min(),
                            -std::numeric_limits<float>::min(),
                            1e-30f,
                            64.0f,
                            std::nextafter(64.0f, 100.0f),
                            -64.0f,
                            1e6f,
                            -3.4e38f,
                            std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(),
                            std::numeric_limits<float>::quiet_NaN()};
    for (int k = -40; k <= 40; ++k) {
        const float near = float(double(k) * 1.5707963267948966);
        for (int step = -3; step <= 3; ++step)
            a.push_back(std::bit_cast<float>(uint32_t(int32_t(bitsOf(near)) + step)));
    }
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> scene(-7.0f, 7.0f), wide(-80.0f, 80.0f);
    std::uniform_int_distribution<uint32_t> any;
    for (int i = 0; i < 200000; ++i) {
        a.push_back(scene(rng));
        a.push_back(wide(rng));
        a.push_back(std::bit_cast<float>(any(rng)));
    }
    return a;
}

TEST(Trig, SineAndCosineAreTheCLibrarysRoundedToFloat) {
    for (float x : angles()) {
        float s = 42.0f, c = 42.0f;
        oxDetail::sinCos(x, s, c);
        ASSERT_EQ(same(s), reference(std::sin(double(x)))) << std::hexfloat << x;
        ASSERT_EQ(same(c), reference(std::cos(double(x)))) << std::hexfloat << x;
    }
}

TEST(Trig, TwoAnglesSideBySideGiveWhatEachGivesAlone) {
    const std::vector<float> a = angles();
    for (size_t i = 0; i + 1 < a.size(); ++i) {
        const float x = a[i], y = a[a.size() - 1 - i];
        float s0, c0, s1, c1;
        oxDetail::sinCos2(x, y, s0, c0, s1, c1);
        ASSERT_EQ(same(s0), reference(std::sin(double(x)))) << std::hexfloat << x;
        ASSERT_EQ(same(c0), reference(std::cos(double(x)))) << std::hexfloat << x;
        ASSERT_EQ(same(s1), reference(std::sin(double(y)))) << std::hexfloat << y;
        ASSERT_EQ(same(c1), reference(std::cos(double(y)))) << std::hexfloat << y;
    }
}

// The node transform as it has always been computed, from the C library's sine and cosine.
oxCMatrix4d combinedAsItWas(const oxCVector3d& scale, const oxCVector3d& angles,
                            const oxCVector3d& pivot, const oxCVector3d& translation) {
    auto sine = [](float r) { return float(std::sin(double(r))); };
    auto cosine = [](float r) { return float(std::cos(double(r))); };
    const float ax = oxDegToRad(angles.x), ay = oxDegToRad(angles.y), az = oxDegToRad(angles.z);
    const float cx = cosine(ax), sx = sine(ax);
    const float cy = cosine(ay), sy = sine(ay);
    const float cz = cosine(az), sz = sine(az);
    const float r[3][3] = {{cy * cz + sy * sx * sz, sy * sx * cz - cy * sz, sy * cx},
                           {cx * sz, cx * cz, -sx},
                           {cy * sx * sz - sy * cz, cy * sx * cz + sy * sz, cy * cx}};
    const float t[3] = {translation.x, translation.y, translation.z};
    const float p[3] = {pivot.x, pivot.y, pivot.z};
    const float s[3] = {scale.x, scale.y, scale.z};
    oxCMatrix4d m;
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col)
            m.getElement(row, col) = r[row][col] * s[col];
        m.getElement(row, 3) =
            p[row] - (r[row][0] * p[0] + r[row][1] * p[1] + r[row][2] * p[2]) + t[row];
    }
    for (int col = 0; col < 4; ++col)
        m.getElement(3, col) = col == 3 ? 1.0f : 0.0f;
    return m;
}

TEST(Trig, TheNodeTransformIsBitForBitAsItWas) {
    std::mt19937 rng(9);
    std::uniform_real_distribution<float> angle(-720.0f, 720.0f), unit(-5.0f, 5.0f);
    for (int i = 0; i < 100000; ++i) {
        const oxCVector3d scale(unit(rng), unit(rng), unit(rng));
        const oxCVector3d angles(angle(rng), i % 7 ? angle(rng) : 90.0f * float(i % 5),
                                 i % 11 ? angle(rng) : 1e7f);
        const oxCVector3d pivot(unit(rng), unit(rng), unit(rng));
        const oxCVector3d translation(unit(rng), unit(rng), unit(rng));
        oxCMatrix4d m;
        m.combined(scale, angles, pivot, translation);
        const oxCMatrix4d expected = combinedAsItWas(scale, angles, pivot, translation);
        for (int e = 0; e < 16; ++e)
            ASSERT_EQ(bitsOf(m.getElement(e / 4, e % 4)), bitsOf(expected.getElement(e / 4, e % 4)))
                << i << " element " << e;
    }
}

// Element by element, NaNs alike unless raw.
void expectSameBits(const oxCMatrix4d& m, const oxCMatrix4d& expected, const oxCVector3d& angles,
                    bool raw = false) {
    auto bits = [raw](float f) { return raw ? bitsOf(f) : same(f); };
    for (int e = 0; e < 16; ++e)
        ASSERT_EQ(bits(m.getElement(e / 4, e % 4)), bits(expected.getElement(e / 4, e % 4)))
            << std::hexfloat << angles.x << ' ' << angles.y << ' ' << angles.z << " element " << e;
}

// Turns about one axis (zeros of both signs in the others), at 0 and at NaN, infinite and huge
// angles, with the unit scale and the identity's vectors among the rest.
TEST(Trig, TheNodeTransformOfTurnsAboutOneAxisIsBitForBitAsItWas) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float turns[] = {0.0f, -0.0f, 37.5f, -90.0f, 180.0f, 1e-40f, 3.4e38f, inf, -inf, nan};
    const oxCVector3d scales[] = {oxCVector3d(1.0f, 1.0f, 1.0f), oxCVector3d(-0.0f, 2.0f, 0.5f)};
    const oxCVector3d pivots[] = {oxCVector3d(), oxCVector3d(-0.0f, 1.5f, -2.0f)};
    const oxCVector3d translation(3.0f, -0.0f, 4.0f);
    for (float zero : {0.0f, -0.0f})
        for (float turn : turns)
            for (int axis = 0; axis < 3; ++axis)
                for (const oxCVector3d& scale : scales)
                    for (const oxCVector3d& pivot : pivots) {
                        oxCVector3d angles(zero, zero, zero);
                        angles[unsigned(axis)] = turn;
                        oxCMatrix4d m;
                        m.combined(scale, angles, pivot, translation);
                        expectSameBits(m, combinedAsItWas(scale, angles, pivot, translation),
                                       angles);
                    }
}

// Kept sines: an angle met again keeps its sine and cosine, the others are worked out again.
// Whichever angles change from one transform to the next, the matrix is the one made afresh,
// NaNs included bit for bit.
TEST(Trig, KeptSinesGiveTheNodeTransformMadeAfresh) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float values[] = {0.0f, -0.0f, 12.25f, -171.0f, 359.99f, 1e7f, nan};
    const oxCVector3d scale(1.0f, 0.75f, 1.0f), pivot(0.5f, -0.0f, 1.0f), at(10.0f, 2.0f, -3.0f);
    oxCTurnSines kept;
    oxCVector3d angles(values[2], values[3], values[4]);
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> pick(0, 6), mask(0, 7);
    for (int i = 0; i < 2000; ++i) {
        // Each step changes no angle, one, two or all three.
        const int change = mask(rng);
        for (unsigned a = 0; a < 3; ++a)
            if (change & (1 << a))
                angles[a] = values[pick(rng)];
        kept.set(angles);
        oxCMatrix4d m;
        oxCombined(m, scale, kept, pivot, at);
        oxCMatrix4d afresh;
        afresh.combined(scale, angles, pivot, at);
        expectSameBits(m, afresh, angles, true);
        expectSameBits(m, combinedAsItWas(scale, angles, pivot, at), angles);
    }
}

} // namespace
