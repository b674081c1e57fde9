// Pixel conversions and the surface helpers: loading from memory with a colour key and
// scaling, loading from another surface, and filling mip levels.
#include "gfxfixture.h"

namespace {

using SurfaceLoad = GfxTest;

// The tests here write known pixels into small surfaces or textures through the load and filter
// helpers, then lock the result and compare exact values. Colours are chosen so that rounding,
// averaging and nearest sampling each give a different, hand-computable answer. read16() copies a
// 16-bit surface out row by row, because the locked pitch may be wider than width * 2 bytes, and
// returns the pixels tightly packed so that tests can index them directly.
std::vector<uint16_t> read16(gfxSurface* s) {
    gfxSurfaceDesc d;
    s->getDesc(&d);
    std::vector<uint16_t> out(size_t(d.width) * d.height);
    gfxLockedRect l;
    EXPECT_EQ(s->lockRect(&l, nullptr, gfxLockReadOnly), gfxOk);
    for (uint32_t y = 0; y < d.height; ++y)
        std::memcpy(&out[size_t(y) * d.width], static_cast<uint8_t*>(l.bits) + size_t(y) * l.pitch,
                    d.width * 2);
    s->unlockRect();
    return out;
}

TEST_F(SurfaceLoad, MemoryToFourBitFormatRoundsAndAppliesTheColourKey) {
    gfxSurface* s = nullptr;
    ASSERT_EQ(device->createImageSurface(4, 1, gfxFmtA4R4G4B4, &s), gfxOk);
    // The third pixel tests rounding to four bits: alpha 0x80 is 128 * 15 / 255 = 7.5, which must
    // become 8, while 0x88, 0x44 and 0x22 map exactly to 8, 4 and 2.
    const uint32_t px[4] = {0xFFFF00FFu, 0xFF000000u, 0x80884422u, 0xFFFFFFFFu};
    const gfxRect r{0, 0, 4, 1};
    ASSERT_EQ(gfxLoadSurfaceFromMemory(s, nullptr, nullptr, px, gfxFmtA8R8G8B8, 16, nullptr, &r,
                                       gfxFilterTriangle, 0xFFFF00FFu),
              gfxOk);
    const auto got = read16(s);
    EXPECT_EQ(got[0], 0x0000); // the key: transparent black
    EXPECT_EQ(got[1], 0xF000);
    EXPECT_EQ(got[2], 0x8842);
    EXPECT_EQ(got[3], 0xFFFF);
    s->release();
}

TEST_F(SurfaceLoad, ScalingTakesTheMeanOrTheNearest) {
    gfxSurface* big = nullptr;
    gfxSurface* small = nullptr;
    ASSERT_EQ(device->createImageSurface(4, 2, gfxFmtX8R8G8B8, &big), gfxOk);
    ASSERT_EQ(device->createImageSurface(2, 1, gfxFmtX8R8G8B8, &small), gfxOk);
    // Two rows of four pixels, so each target pixel covers a 2x2 block: greys 00, 40, 80 and C0 on
    // the left, red above blue on the right.
    const uint32_t px[8] = {0xFF000000, 0xFF404040, 0xFFFF0000, 0xFFFF0000,
                            0xFF808080, 0xFFC0C0C0, 0xFF0000FF, 0xFF0000FF};
    const gfxRect r{0, 0, 4, 2};
    ASSERT_EQ(gfxLoadSurfaceFromMemory(big, nullptr, nullptr, px, gfxFmtX8R8G8B8, 16, nullptr, &r,
                                       gfxFilterNone, 0),
              gfxOk);
    ASSERT_EQ(gfxLoadSurfaceFromSurface(small, nullptr, nullptr, big, nullptr, nullptr,
                                        gfxFilterDefault, 0),
              gfxOk);
    gfxLockedRect l;
    ASSERT_EQ(small->lockRect(&l, nullptr, gfxLockReadOnly), gfxOk);
    const uint32_t* s = static_cast<uint32_t*>(l.bits);
    // The left mean is (0 + 64 + 128 + 192) / 4 = 96, or 0x60; on the right, red and blue each
    // average 127.5 and round up to 0x80.
    EXPECT_EQ(s[0], 0xFF606060u);
    EXPECT_EQ(s[1], 0xFF800080u);
    small->unlockRect();
    ASSERT_EQ(gfxLoadSurfaceFromSurface(small, nullptr, nullptr, big, nullptr, nullptr,
                                        gfxFilterPoint, 0),
              gfxOk);
    ASSERT_EQ(small->lockRect(&l, nullptr, gfxLockReadOnly), gfxOk);
    // The centre of target pixel 1 maps to source column 3, row 1, so point sampling takes the
    // blue of the lower row unmixed.
    EXPECT_EQ(static_cast<uint32_t*>(l.bits)[1], 0xFF0000FFu);
    small->unlockRect();
    small->release();
    big->release();
}

TEST_F(SurfaceLoad, FilterTextureFillsTheLowerLevels) {
    gfxTexture* t = nullptr;
    ASSERT_EQ(device->createTexture(4, 4, 0, 0, gfxFmtA8R8G8B8, gfxPoolManaged, &t), gfxOk);
    ASSERT_EQ(t->getLevelCount(), 3u);
    gfxLockedRect l;
    ASSERT_EQ(t->lockRect(0, &l, nullptr, 0), gfxOk);
    // In this checkerboard every 2x2 block holds two white and two clear pixels, so all four
    // channels, alpha included, average 0x80 at level 1 and stay there at level 2.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(l.bits) + y * l.pitch)[x] =
                (x + y) % 2 ? 0xFFFFFFFFu : 0x00000000u;
    t->unlockRect(0);
    ASSERT_EQ(gfxFilterTexture(t, nullptr, 0, gfxFilterDefault), gfxOk);
    for (uint32_t level : {1u, 2u}) {
        ASSERT_EQ(t->lockRect(level, &l, nullptr, gfxLockReadOnly), gfxOk);
        EXPECT_EQ(static_cast<uint32_t*>(l.bits)[0], 0x80808080u) << level;
        t->unlockRect(level);
    }
    // Levels run from 0 to 2, so 3 is the first source level that does not exist.
    EXPECT_EQ(gfxFilterTexture(t, nullptr, 3, gfxFilterDefault), gfxErrInvalidCall);
    t->release();
}

TEST_F(SurfaceLoad, RectanglesOutsideTheSurfaceAreRefused) {
    gfxSurface* s = nullptr;
    ASSERT_EQ(device->createImageSurface(2, 2, gfxFmtR5G6B5, &s), gfxOk);
    const uint32_t px[4] = {};
    // Both rectangles are 2x2, so only the target's position, one pixel past the right and bottom
    // edges, can cause the refusal.
    const gfxRect src{0, 0, 2, 2}, dst{1, 1, 3, 3};
    EXPECT_EQ(gfxLoadSurfaceFromMemory(s, nullptr, &dst, px, gfxFmtA8R8G8B8, 8, nullptr, &src,
                                       gfxFilterNone, 0),
              gfxErrInvalidCall);
    EXPECT_EQ(gfxLoadSurfaceFromMemory(s, nullptr, nullptr, px, gfxFmtA8R8G8B8, 4, nullptr, &src,
                                       gfxFilterNone, 0),
              gfxErrInvalidCall); // pitch shorter than a row
    s->release();
}

} // namespace
