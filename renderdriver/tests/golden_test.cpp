// The golden-image comparison itself: what the stated tolerance lets pass (colour rounding,
// edges one pixel over) and what it catches (a single missing point, a feature moved further).
#include "golden.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

using dx8golden::Picture;
using dx8golden::Tolerance;

// Checks the tolerance on a small synthetic picture, without a device. scene draws the reference,
// or a variant of it that is shifted or altered by a callback; a table pairs each variant with a
// tolerance and the verdict expected. A last check looks at the marked picture a mismatch hands
// back.
constexpr uint32_t kBackground = 0xFF1E1E28u, kBlock = 0xFFC828A0u, kPoint = 0xFFFFFF00u;

// 64 x 48: a 20 x 10 block at (10, 10), a one-pixel line along row 30 from x = 5 to 40, and
// one point at (50, 30); everything moved right by `dx`.
Picture scene(int dx = 0, const std::function<void(Picture&)>& change = nullptr) {
    Picture p;
    p.width = 64;
    p.height = 48;
    p.pixels.assign(64 * 48, kBackground);
    // Shifts x only and drops what leaves the picture sideways; y is used as given, so callers
    // must keep it within the 48 rows.
    auto put = [&](int x, int y, uint32_t c) {
        x += dx;
        if (x >= 0 && x < p.width)
            p.pixels[size_t(y) * 64 + size_t(x)] = c;
    };
    for (int y = 10; y < 20; ++y)
        for (int x = 10; x < 30; ++x)
            put(x, y, kBlock);
    for (int x = 5; x <= 40; ++x)
        put(x, 30, 0xFF00FFFFu);
    put(50, 30, kPoint);
    // Runs last, on the shifted picture, so a change addresses final positions.
    if (change)
        change(p);
    return p;
}

TEST(GoldenTolerance, RoundingPassesAndMissingOrMovedFeaturesFail) {
    auto addToEveryChannel = [](int k) {
        // k is captured by value because the inner function outlives the call that makes it.
        return [k](Picture& p) {
            for (uint32_t& c : p.pixels) {
                uint32_t out = c & 0xFF000000u;
                for (int shift : {16, 8, 0}) {
                    // Clamping keeps a channel from spilling into its neighbour: 255 + 8 stays
                    // 255. With k = -9 the background's 30 becomes 21, one step past the default
                    // tolerance of 8, and no pixel nearby has the old colour.
                    const int v = std::clamp(int((c >> shift) & 0xFF) + k, 0, 255);
                    out |= uint32_t(v) << shift;
                }
                c = out;
            }
        };
    };
    struct Case {
        const char* what;
        Picture drawn;
        Tolerance tolerance;
        bool passes;
    };
    const Case cases[] = {
        {"the same picture", scene(), {}, true},
        {"every colour 8 off", scene(0, addToEveryChannel(8)), {}, true},
        {"every colour 9 off", scene(0, addToEveryChannel(-9)), {}, false},
        {"everything a pixel to the right", scene(1), {}, true},
        {"everything two pixels to the right", scene(2), {}, false},
        {"an edge a column wider",
         scene(0,
               [](Picture& p) {
                   // Column 30 is the first one right of the block. It passes because the
                   // reference has block colour at column 29 and the drawing still has background
                   // at column 31, each one pixel away.
                   for (int y = 10; y < 20; ++y)
                       p.pixels[size_t(y) * 64 + 30] = kBlock;
               }),
         {},
         true},
        {"the point missing",
         scene(0, [](Picture& p) { p.pixels[30 * 64 + 50] = kBackground; }),
         {},
         false},
        {"the point missing, one pixel allowed",
         scene(0, [](Picture& p) { p.pixels[30 * 64 + 50] = kBackground; }),
         {8, 1, 1},
         true},
        {"the point in another colour",
         scene(0, [](Picture& p) { p.pixels[30 * 64 + 50] = 0xFFFF0000u; }),
         {},
         false},
        {"the block missing",
         scene(0,
               [](Picture& p) {
                   for (uint32_t& c : p.pixels)
                       if (c == kBlock)
                           c = kBackground;
               }),
         {},
         false},
    };
    const Picture reference = scene();
    for (const Case& c : cases) {
        // Adds the case's name to a failure, which would otherwise point at the same line for
        // every case.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(bool(dx8golden::withinTolerance(c.drawn, reference, c.tolerance)), c.passes);
    }
    Picture marked;
    EXPECT_FALSE(dx8golden::withinTolerance(
        scene(0, [](Picture& p) { p.pixels[30 * 64 + 50] = kBackground; }), reference, {},
        &marked));
    EXPECT_EQ(marked.at(50, 30), 0xFFFF0000u); // the off pixel in red
    // The neighbour is background in both pictures, so it counts as the same and comes out dimmed,
    // as 0xFF07070A.
    EXPECT_NE(marked.at(49, 30), 0xFFFF0000u);
}

} // namespace
