// oxCColour: channel layout and clamping, and the two-colour combinations.
#include "oxcolour.h"
#include "oxrandom.h"

#include <gtest/gtest.h>

namespace {
void expectRGBA(const oxCColour& c, int r, int g, int b, int a) {
    EXPECT_EQ(c.getRed(), r);
    EXPECT_EQ(c.getGreen(), g);
    EXPECT_EQ(c.getBlue(), b);
    EXPECT_EQ(c.getAlpha(), a);
}
} // namespace

TEST(oxCColour, DefaultIsOpaqueWhite) {
    EXPECT_EQ(oxCColour().getARGB(), 0xFFFFFFFFu);
}

TEST(oxCColour, ChannelsClampAndLieInTheWordAsARGB) {
    // 300 and 256 are held to 255 and -5 to 0, so the word reads FF, FF, 00, 80 from alpha down to
    // blue.
    oxCColour c(300, -5, 128, 256);
    expectRGBA(c, 255, 0, 128, 255);
    EXPECT_EQ(c.getARGB(), 0xFFFF0080u);
    // Little-endian bytes in memory: blue, green, red, alpha.
    const uint32_t word = c.getARGB();
    // An unsigned char pointer may inspect any object's bytes. The expected order holds only on a
    // little-endian machine.
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&word);
    EXPECT_EQ(bytes[0], 0x80);
    EXPECT_EQ(bytes[3], 0xFF);

    oxCColour d;
    // The word is read with alpha in the top byte: 0x80 is alpha and 0x11 is red. Assigning a word
    // further down uses the same layout.
    d.setRGBA(0x80112233u);
    expectRGBA(d, 0x11, 0x22, 0x33, 0x80);
    d.setRed(-1);
    d.setGreen(1000);
    d.setBlue(7);
    d.setAlpha(300);
    expectRGBA(d, 0, 255, 7, 255);
    d = 0x01020304u;
    expectRGBA(d, 2, 3, 4, 1);
    EXPECT_EQ(d, oxCColour(2, 3, 4, 1));
    EXPECT_NE(d, oxCColour(2, 3, 4, 2));
}

TEST(oxCColour, Intensity) {
    // The mean is cut, not rounded: 764 / 3 gives 254 and 2 / 3 gives 0. Alpha takes no part.
    EXPECT_EQ(oxCColour(255, 255, 254, 0).getIntensity(), 254);
    EXPECT_EQ(oxCColour(0, 0, 2, 255).getIntensity(), 0);
}

TEST(oxCColour, Combinations) {
    struct Case {
        const char* what;
        oxCColour result;
        int r, g, b;
    };
    const oxCColour a(10, 100, 200, 77);
    // Averages are cut per channel: (255 + 0) / 2 is 127 and (255 + 1) / 2 is 128. Interpolation
    // may run past its ends before clamping: with t = 2, red is 100 + 2 * 100 = 300, held to 255,
    // and blue is 200 - 400, held to 0. A huge t must give the same result as t = 2. Tint scales
    // by 255: 128 * 128 / 255 is 64.
    const Case cases[] = {
        {"blend alpha 0", blend(a, oxCColour(250, 0, 30, 0)), 10, 100, 200},
        {"blend alpha 255", blend(a, oxCColour(250, 0, 30, 255)), 250, 0, 30},
        {"blend alpha 128", blend(oxCColour(0, 0, 0, 0), oxCColour(255, 255, 255, 128)), 128, 128,
         128},
        {"average", average(oxCColour(255, 255, 255, 0), oxCColour(0, 0, 1, 0)), 127, 127, 128},
        {"interpolate 0.5 uses k=127",
         interpolate(oxCColour(0, 0, 0, 0), oxCColour(255, 255, 255, 0), 0.5f), 127, 127, 127},
        {"interpolate 0", interpolate(a, oxCColour(0, 0, 0, 0), 0.0f), 10, 100, 200},
        {"interpolate 2 clamps",
         interpolate(oxCColour(100, 0, 200, 0), oxCColour(200, 255, 0, 0), 2.0f), 255, 255, 0},
        {"interpolate -1 clamps",
         interpolate(oxCColour(100, 0, 200, 0), oxCColour(200, 255, 0, 0), -1.0f), 0, 0, 255},
        {"interpolate huge t",
         interpolate(oxCColour(100, 0, 200, 0), oxCColour(200, 255, 0, 0), 1e30f), 255, 255, 0},
        {"tint", tint(oxCColour(255, 128, 1, 0), oxCColour(128, 128, 128, 0)), 128, 64, 0},
        {"add", add(oxCColour(200, 100, 0, 0), oxCColour(100, 100, 0, 0)), 255, 200, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.result.getRed(), c.r) << c.what;
        EXPECT_EQ(c.result.getGreen(), c.g) << c.what;
        EXPECT_EQ(c.result.getBlue(), c.b) << c.what;
        // Whatever alphas go in, such as the 77 of a, each combination returns an opaque colour.
        EXPECT_EQ(c.result.getAlpha(), 255) << c.what;
    }
}

TEST(oxCColour, RandomTakesRedFromTheSecondDraw) {
    oxSRand(99);
    // The declarators are evaluated from left to right, so the names match the order of the draws.
    // Seeding again with 99 then makes random() use the same three numbers.
    const int first = oxRand(), second = oxRand(), third = oxRand();
    oxSRand(99);
    const oxCColour c = oxCColour::random();
    // The largest draw, 32767, scales to 256, one above the channel range, so the clamp is needed
    // to bring it to 255.
    auto channel = [](int draw) { return oxCColour::clamp(int(double(draw) * 256.0 / 32767.0)); };
    expectRGBA(c, channel(second), channel(first), channel(third), 255);
}
