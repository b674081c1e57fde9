// Images: the size limit, pixels and the colour key, the conversion table through the staging
// buffer (magenta and key passes, the 4-4-4-4 rounding the device's loader uses), image files
// in and out, halving, screen grabs, and drawing into the back buffer with clipping and
// sections.
#include "dx8fixture.h"
#include "gfxsurfaceload.h"
#include "golden.h"
#include "oxdx8image.h"
#include "oximagefile.h"
#include "oxpalette.h"
#include "tgabytes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using dx8test::DX8Context;

// The fixture adds access to stored bytes beside getPixel and setPixel. Those two expand channels
// and apply the colour key, so a test of the stored bits has to go round them with raw and setRaw.
class DX8Image : public DX8Context {
  protected:
    // The context creates the image; the tests use the pointer and never delete it. The cast is
    // needed for the members that the base image type does not have.
    oxCDX8Image* make(const char* name = "picture") {
        return static_cast<oxCDX8Image*>(ctx->createImage(oxCName(name)));
    }
    // Rows lie without padding, so a pixel starts at (y * width + x) * bytes per pixel. Its bytes
    // are joined lowest first: 0x34 followed by 0x12 reads as 0x1234. There is no range check, so
    // x and y must lie inside the image.
    static uint32_t raw(oxCDX8Image* image, int x, int y) {
        const int bpp = image->bytesPerPixel();
        const uint8_t* p = image->pixels().data() +
                           (size_t(y) * size_t(image->getWidth()) + size_t(x)) * size_t(bpp);
        uint32_t v = 0;
        for (int i = 0; i < bpp; ++i)
            v |= uint32_t(p[i]) << (8 * i);
        return v;
    }
    // Writes the bits as given, lowest byte first, past the colour key and any rounding. lock
    // answers null for an image without pixels, so the size must be set before.
    static void setRaw(oxCDX8Image* image, int x, int y, uint32_t v) {
        const int bpp = image->bytesPerPixel();
        auto* p = static_cast<uint8_t*>(image->lock()) +
                  (size_t(y) * size_t(image->getWidth()) + size_t(x)) * size_t(bpp);
        for (int i = 0; i < bpp; ++i)
            p[i] = uint8_t(v >> (8 * i));
    }
    // A one-pixel image of the format holding the raw value.
    oxCDX8Image* onePixel(oxImagePixelFormat format, uint32_t value) {
        // Format and size are settled before the value is written, so the value itself never
        // passes through a conversion. The check in between catches a format that was replaced by
        // a fallback, which would make the raw value mean something else.
        oxCDX8Image* image = make();
        image->convert(format, nullptr);
        image->setSize(1, 1);
        EXPECT_EQ(image->getPixelFormat(), format);
        setRaw(image, 0, 0, value);
        return image;
    }
    // Without JX_HOME the files go to the current directory.
    static std::string home() {
        const char* h = std::getenv("JX_HOME");
        return h ? h : ".";
    }
    // The back buffer's pixel, 0xRRGGBB.
    uint32_t screenPixel(int x, int y) {
        // The value is read as two bytes per pixel, so it is the 16-bit 5-6-5 word of the screen:
        // full green reads 0x07E0, full red 0xF800. Use it on a 16-bit back buffer.
        gfxSurface* back = ctx->deviceState().backBuffer;
        gfxLockedRect r;
        EXPECT_TRUE(gfxSucceeded(back->lockRect(&r, nullptr, gfxLockReadOnly)));
        // Surface rows may be wider than their pixels, so the row step is the locked pitch and not
        // width * 2.
        const uint8_t* p = static_cast<const uint8_t*>(r.bits) + size_t(y) * size_t(r.pitch);
        const uint32_t v = uint32_t(p[x * 2]) | uint32_t(p[x * 2 + 1]) << 8;
        // The value is already copied out; the surface must be unlocked before the next draw or
        // lock can use it.
        back->unlockRect();
        return v;
    }
};

TEST_F(DX8Image, StartsEmptyInTheScreensFormatOrFiveForAlphaNames) {
    oxCDX8Image* plain = make("plain");
    EXPECT_EQ(plain->getPixelFormat(), OX_PIXEL_R5G6B5); // the 16-bit screen
    EXPECT_EQ(plain->getWidth(), 0);
    EXPECT_EQ(plain->lock(), nullptr);
    EXPECT_EQ(plain->getOriginX(), 0);
    EXPECT_FALSE(plain->isColourKeyEnabled());
    // "t_" asks for alpha and grey, which the device lacks: its chain ends at 4-4-4-4.
    EXPECT_EQ(make("t_font")->getPixelFormat(), OX_PIXEL_A4R4G4B4);
    // The marker has to stand at the start of the name: "at_font" contains "t_" but gets the plain
    // screen format.
    EXPECT_EQ(make("at_font")->getPixelFormat(), OX_PIXEL_R5G6B5);
}

TEST_F(DX8Image, SizesBeyondTheStagingBufferAreRefused) {
    oxCDX8Image* image = make();
    image->convert(OX_PIXEL_A8R8G8B8, nullptr);
    image->setSize(1024, 1024);
    EXPECT_EQ(image->pixels().size(), 1024u * 1024u * 4u);
    // Each side is checked by itself, not just the product: 65536 * 65536 is 2^32, which becomes 0
    // in 32 bits and would look like a tiny image. A refused size leaves the image empty instead
    // of keeping the previous pixels.
    const struct {
        int w, h;
    } refused[] = {{1025, 1024}, {1024, 1025}, {-1, 4}, {4, -1}, {65536, 65536}};
    for (const auto& r : refused) {
        image->setSize(r.w, r.h);
        EXPECT_EQ(image->getWidth(), 0) << r.w << "x" << r.h;
        EXPECT_EQ(image->getHeight(), 0);
        EXPECT_TRUE(image->pixels().empty());
        EXPECT_EQ(image->lock(), nullptr);
        image->setPixel(0, 0, oxCColour(1, 2, 3, 4)); // nothing to write into
    }

    // A file larger than the limit leaves the image as it was.
    image->setSize(2, 2);
    // 1100 is over the limit of 1024 while 1000 is not, so one side too long is enough to refuse a
    // file. Unlike setSize, a refused load keeps the old size, format and pixels.
    const std::vector<uint8_t> big = dx8tga::grey8(1100, 1000, [](int, int) { return 7; });
    EXPECT_FALSE(image->loadMemory(big.data(), int(big.size()), OX_PIXEL_AUTO));
    EXPECT_EQ(image->getWidth(), 2);
    EXPECT_EQ(image->getPixelFormat(), OX_PIXEL_A8R8G8B8);
    EXPECT_FALSE(image->loadMemory(nullptr, 10, OX_PIXEL_AUTO));
    // A TGA header is 18 bytes long, so 17 cut the file off inside its header.
    EXPECT_FALSE(image->loadMemory(big.data(), 17, OX_PIXEL_AUTO));
    EXPECT_FALSE(image->load((home() + "/missing.tga").c_str(), OX_PIXEL_AUTO, false));
    EXPECT_EQ(image->getWidth(), 2);
}

TEST_F(DX8Image, PixelsReadBackByTheFormatsReadingRules) {
    // Short channels are widened by repeating their top bits, so full stays 255. For 0x8410 red is
    // 16, giving 16 * 8 + 4 = 132, and green is 32, giving 32 * 4 + 2 = 130. Four-bit channels are
    // multiplied by 17: 0x8F31 has alpha 8, hence 136. Formats without alpha read as 255.
    const struct {
        oxImagePixelFormat format;
        uint32_t raw;
        oxCColour expected;
    } cases[] = {
        {OX_PIXEL_R5G6B5, 0xFFFF, oxCColour(255, 255, 255, 255)},
        {OX_PIXEL_R5G6B5, 0x8410, oxCColour(132, 130, 132, 255)},
        {OX_PIXEL_A1R5G5B5, 0x7C00, oxCColour(255, 0, 0, 0)},
        {OX_PIXEL_A1R5G5B5, 0x801F, oxCColour(0, 0, 255, 255)},
        {OX_PIXEL_X1R5G5B5, 0x03E0, oxCColour(0, 255, 0, 255)},
        {OX_PIXEL_A4R4G4B4, 0x8F31, oxCColour(255, 51, 17, 136)},
        {OX_PIXEL_L8, 0x40, oxCColour(64, 64, 64, 255)},
        {OX_PIXEL_A8L8, 0x2040, oxCColour(64, 64, 64, 32)},
        {OX_PIXEL_X8R8G8B8_10, 0x00102030, oxCColour(16, 32, 48, 255)},
        {OX_PIXEL_X8R8G8B8, 0x00102030, oxCColour(16, 32, 48, 255)},
        {OX_PIXEL_R8G8B8A8, 0x10203040, oxCColour(16, 32, 48, 64)},
        {OX_PIXEL_B8G8R8A8, 0x30201040, oxCColour(16, 32, 48, 64)},
        {OX_PIXEL_A8B8G8R8, 0x40302010, oxCColour(16, 32, 48, 64)},
        {OX_PIXEL_A8R8G8B8, 0x40102030, oxCColour(16, 32, 48, 64)},
        {OX_PIXEL_X8B8G8R8, 0x00302010, oxCColour(16, 32, 48, 255)},
    };
    for (const auto& c : cases) {
        oxCDX8Image* image = onePixel(c.format, c.raw);
        EXPECT_EQ(image->getPixel(0, 0), c.expected) << "format " << c.format;
        // Coordinates outside the image, also negative ones, answer a colour of all zeros, alpha
        // included, instead of reading foreign memory.
        EXPECT_EQ(image->getPixel(1, 0), oxCColour(0u)) << "outside";
        EXPECT_EQ(image->getPixel(0, -1), oxCColour(0u));
    }
    // Palette formats look the index up; format 3 takes its alpha from the high byte.
    oxCDX8Image* p3 = make();
    p3->convert(OX_PIXEL_A8P8, nullptr);
    p3->setSize(1, 1);
    ASSERT_NE(p3->getPalette(), nullptr);
    p3->getPalette()->setColour(5, oxCColour(9, 8, 7, 255));
    // Low byte 5 is the index, high byte 0x60 the alpha. The entry's own alpha of 255 must not
    // come through.
    setRaw(p3, 0, 0, 0x6005);
    EXPECT_EQ(p3->getPixel(0, 0), oxCColour(9, 8, 7, 0x60));
}

TEST_F(DX8Image, TheColourKeyStoresKeyedPixelsAsZero) {
    // In 5-6-5 black is zero with or without the key, so the other formats carry the proof: opaque
    // black in A4R4G4B4 would be stored as 0xF000, and only the key turns it into 0.
    for (oxImagePixelFormat f : {OX_PIXEL_R5G6B5, OX_PIXEL_X1R5G5B5, OX_PIXEL_A4R4G4B4}) {
        oxCDX8Image* image = onePixel(f, 0x1234);
        image->setColourKey(true, oxCColour(0, 0, 0, 255));
        image->setPixel(0, 0, oxCColour(0, 0, 0, 255));
        EXPECT_EQ(raw(image, 0, 0), 0u) << "format " << f;
        // Blue 16 is the smallest step that survives in four bits (16 >> 4 = 1), and in five bits
        // it gives 2. Blue 7 below is lost in both and falls together with black.
        image->setPixel(0, 0, oxCColour(0, 0, 16, 255));
        EXPECT_NE(raw(image, 0, 0), 0u) << "format " << f;
        // A colour stored as the key is stored would be: keyed as well.
        image->setPixel(0, 0, oxCColour(0, 0, 7, 255));
        EXPECT_EQ(raw(image, 0, 0), 0u) << "format " << f;
        // The key is kept only when enabling; disabled, black is stored as black.
        image->setColourKey(false, oxCColour(1, 1, 1, 255));
        image->setPixel(0, 0, oxCColour(0, 0, 0, 255));
        EXPECT_EQ(image->getPixel(0, 0), oxCColour(0, 0, 0, 255)) << "format " << f;
        EXPECT_EQ(image->getColourKey(), oxCColour(0, 0, 0, 255));
    }
    // fill keys too, and answers the raw value.
    oxCDX8Image* image = onePixel(OX_PIXEL_A8R8G8B8, 0);
    image->setSize(3, 2);
    image->setColourKey(true, oxCColour(255, 0, 255, 255));
    // The answer is the value as stored, so filling with the key gives 0. The later check of pixel
    // (2, 1), the last of the 3 x 2 image, shows that the fill reaches the end.
    EXPECT_EQ(image->fill(oxCColour(255, 0, 255, 255)), 0u);
    EXPECT_EQ(image->fill(oxCColour(1, 2, 3, 4)), 0x04010203u);
    EXPECT_EQ(raw(image, 2, 1), 0x04010203u);
}

TEST_F(DX8Image, ConversionFollowsTheStagingTables) {
    // Each pixel is spread to 8-bit channels in the staging buffer and then packed into the
    // target. Traced for 0xFF112233 to R5G6B5: 0x11 >> 3 = 2, 0x22 >> 2 = 8, 0x33 >> 3 = 6, so
    // 0x1000 + 0x0100 + 0x0006 = 0x1106. One alpha bit is set from 0x80 upwards and clear at 0x7F.
    // X1R5G5B5 gets its top bit set even for alpha 0, X1R5G5B5_16 does not.
    const struct {
        oxImagePixelFormat from;
        uint32_t raw;
        oxImagePixelFormat to;
        uint32_t expected;
    } cases[] = {
        // 16-bit channels are staged shifted, without repeating their top bits.
        {OX_PIXEL_R5G6B5, 0xFFFF, OX_PIXEL_X8R8G8B8, 0xFFF8FCF8},
        {OX_PIXEL_A1R5G5B5, 0x7C00, OX_PIXEL_A8R8G8B8, 0x00F80000},
        {OX_PIXEL_A1R5G5B5, 0xFC00, OX_PIXEL_A8R8G8B8, 0xFFF80000},
        {OX_PIXEL_X1R5G5B5, 0x001F, OX_PIXEL_A8R8G8B8, 0xFF0000F8},
        {OX_PIXEL_A4R4G4B4, 0xF8C4, OX_PIXEL_A8R8G8B8, 0xF080C040},
        {OX_PIXEL_L8, 0x80, OX_PIXEL_A8R8G8B8, 0xFF808080},
        {OX_PIXEL_A8L8, 0x4080, OX_PIXEL_A8R8G8B8, 0x40808080},
        {OX_PIXEL_X8R8G8B8_10, 0x00112233, OX_PIXEL_A8R8G8B8, 0xFF112233},
        {OX_PIXEL_R8G8B8A8, 0x11223344, OX_PIXEL_A8R8G8B8, 0x44112233},
        {OX_PIXEL_B8G8R8A8, 0x33221144, OX_PIXEL_A8R8G8B8, 0x44112233},
        {OX_PIXEL_A8B8G8R8, 0x44332211, OX_PIXEL_A8R8G8B8, 0x44112233},
        // Writing: grey is the staged red; 11 keeps the alpha, 10 writes 255.
        {OX_PIXEL_A8R8G8B8, 0x80112233, OX_PIXEL_A8L8, 0x8011},
        {OX_PIXEL_A8R8G8B8, 0x80112233, OX_PIXEL_X8R8G8B8, 0x80112233},
        {OX_PIXEL_A8R8G8B8, 0x80112233, OX_PIXEL_X8R8G8B8_10, 0xFF112233},
        {OX_PIXEL_A8R8G8B8, 0xFF112233, OX_PIXEL_R5G6B5, 0x1106},
        {OX_PIXEL_A8R8G8B8, 0x80FFFFFF, OX_PIXEL_A1R5G5B5, 0xFFFF},
        {OX_PIXEL_A8R8G8B8, 0x7FFFFFFF, OX_PIXEL_A1R5G5B5, 0x7FFF},
        {OX_PIXEL_A8R8G8B8, 0x00123456, OX_PIXEL_X1R5G5B5, 0x88CA},
        {OX_PIXEL_A8R8G8B8, 0xFF808080, OX_PIXEL_A4R4G4B4, 0xF888},
        {OX_PIXEL_A8R8G8B8, 0x80112233, OX_PIXEL_R8G8B8A8, 0x11223380},
        {OX_PIXEL_A8R8G8B8, 0x80112233, OX_PIXEL_B8G8R8A8, 0x33221180},
        {OX_PIXEL_A8R8G8B8, 0x80112233, OX_PIXEL_A8B8G8R8, 0x80332211},
        {OX_PIXEL_A8R8G8B8, 0x80112233, OX_PIXEL_X1R5G5B5_16, 0x0886},
        {OX_PIXEL_A8R8G8B8, 0x80112233, OX_PIXEL_X1B5G5R5, 0x1882},
        // Magenta (red and blue at least 248, no green) of 32-bit pictures is transparent.
        {OX_PIXEL_X8R8G8B8, 0xFFFF00FF, OX_PIXEL_A8R8G8B8, 0x00000000},
        {OX_PIXEL_A8R8G8B8, 0x80F800F8, OX_PIXEL_X8R8G8B8, 0x00000000},
        {OX_PIXEL_A8R8G8B8, 0xFFF801F8, OX_PIXEL_X8R8G8B8, 0xFFF801F8},
        {OX_PIXEL_A8R8G8B8, 0xFFF000F8, OX_PIXEL_X8R8G8B8, 0xFFF000F8},
        // ...but not of 16-bit ones.
        {OX_PIXEL_R5G6B5, 0xF81F, OX_PIXEL_A8R8G8B8, 0xFFF800F8},
    };
    for (const auto& c : cases) {
        oxCDX8Image* image = onePixel(c.from, c.raw);
        image->convert(c.to, nullptr);
        // An assertion, because with a different format the next line would read a different
        // number of bytes and compare something meaningless.
        ASSERT_EQ(image->getPixelFormat(), c.to);
        EXPECT_EQ(raw(image, 0, 0), c.expected)
            << "from " << c.from << " raw " << std::hex << c.raw << " to " << std::dec << c.to;
    }
}

// In P8 a magenta entry becomes 0. A8P8 brings its own alpha for each pixel, so there magenta
// stays a colour: 0xC001 with entry 1 gives alpha 0xC0 and 0xC0FF00FF.
TEST_F(DX8Image, MagentaOfPalettisedPicturesIsTransparentExceptInFormatThree) {
    for (oxImagePixelFormat f : {OX_PIXEL_P8, OX_PIXEL_A8P8}) {
        oxCDX8Image* image = make();
        image->convert(f, nullptr);
        image->setSize(2, 1);
        image->getPalette()->setColour(1, oxCColour(255, 0, 255, 255));
        image->getPalette()->setColour(2, oxCColour(10, 20, 30, 255));
        setRaw(image, 0, 0, f == OX_PIXEL_P8 ? 1 : 0xC001);
        setRaw(image, 1, 0, f == OX_PIXEL_P8 ? 2 : 0xFF02);
        image->convert(OX_PIXEL_A8R8G8B8, nullptr);
        EXPECT_EQ(raw(image, 0, 0), f == OX_PIXEL_P8 ? 0u : 0xC0FF00FFu) << "format " << f;
        EXPECT_EQ(raw(image, 1, 0), 0xFF0A141Eu) << "format " << f;
        // A format that stores colours has no use for a palette, so the conversion drops it.
        EXPECT_EQ(image->getPalette(), nullptr);
    }
}

// The key is compared with the alpha included. The first pixel matches 0xFF102030 and becomes 0;
// the second differs only in alpha 0x80 and is converted as usual, to 0x8123.
TEST_F(DX8Image, TheKeyPassOfAConversionUsesTheImagesKey) {
    oxCDX8Image* image = onePixel(OX_PIXEL_A8R8G8B8, 0xFF102030);
    image->setSize(2, 1);
    // Both pixels are written after the resize, so the test does not depend on what setSize leaves
    // in the buffer.
    setRaw(image, 0, 0, 0xFF102030);
    setRaw(image, 1, 0, 0x80102030); // same colour, other alpha: not the key
    image->setColourKey(true, oxCColour(0x10, 0x20, 0x30, 0xFF));
    image->convert(OX_PIXEL_A4R4G4B4, nullptr);
    EXPECT_EQ(raw(image, 0, 0), 0u);
    EXPECT_EQ(raw(image, 1, 0), 0x8123u);
}

TEST_F(DX8Image, FourBitConversionMatchesTheDevicesSurfaceLoader) {
    // Every channel value once, with varied alpha, through both paths.
    oxCDX8Image* image = make();
    image->convert(OX_PIXEL_A8R8G8B8, nullptr);
    image->setSize(256, 1);
    std::vector<uint32_t> source(256);
    for (int i = 0; i < 256; ++i) {
        // Factors 7 and 13 are odd, so modulo 256 green and blue also take each value once while
        // red counts up and alpha counts down. Green is 0 only at i = 0, where red is 0 too. No
        // pixel is therefore magenta, which the conversion would zero and the device's loader,
        // called without a key, would not.
        source[size_t(i)] = uint32_t(255 - i) << 24 | uint32_t(i) << 16 |
                            uint32_t((i * 7) & 0xFF) << 8 | uint32_t((i * 13 + 5) & 0xFF);
        setRaw(image, i, 0, source[size_t(i)]);
    }
    image->convert(OX_PIXEL_A4R4G4B4, nullptr);

    gfxSurface* surface = nullptr;
    ASSERT_TRUE(gfxSucceeded(device->createImageSurface(256, 1, gfxFmtA4R4G4B4, &surface)));
    gfxRect whole{0, 0, 256, 1};
    // The loader is given no colour key, and source and target are the same size, so the triangle
    // filter has nothing to scale and just the rounding is compared.
    ASSERT_TRUE(gfxSucceeded(gfxLoadSurfaceFromMemory(surface, nullptr, nullptr, source.data(),
                                                      gfxFmtA8R8G8B8, 256 * 4, nullptr, &whole,
                                                      gfxFilterTriangle, 0)));
    gfxLockedRect locked;
    ASSERT_TRUE(gfxSucceeded(surface->lockRect(&locked, nullptr, gfxLockReadOnly)));
    const auto* loaded = static_cast<const uint16_t*>(locked.bits);
    int differing = 0;
    // Differences are counted and judged after the surface is unlocked and released, so a mismatch
    // gives one message instead of 256 and still frees the surface.
    for (int i = 0; i < 256; ++i)
        differing += raw(image, i, 0) != loaded[i];
    surface->unlockRect();
    surface->release();
    EXPECT_EQ(differing, 0);
}

TEST_F(DX8Image, ConvertRefusesPseudoFormatsAndCopiesAGivenPalette) {
    oxCDX8Image* image = onePixel(OX_PIXEL_R5G6B5, 0x1234);
    // Values that name no storable layout, 77 included, must leave both the format and the pixel
    // bits as they were.
    for (oxImagePixelFormat f : {OX_PIXEL_DEFAULT, OX_PIXEL_AUTO, OX_PIXEL_RESERVED18,
                                 OX_PIXEL_UNKNOWN, oxImagePixelFormat(77)}) {
        image->convert(f, nullptr);
        EXPECT_EQ(image->getPixelFormat(), OX_PIXEL_R5G6B5) << f;
        EXPECT_EQ(raw(image, 0, 0), 0x1234u);
    }
    // Into a palette format with a palette: nearest colours, the caller's palette untouched.
    oxCPalette palette(256);
    for (int i = 0; i < 256; ++i)
        palette.setColour(i, oxCColour(i, 0, 0, 255));
    // 200 is a multiple of 8, so 5-6-5 holds it exactly (25 * 8) and the staged red meets palette
    // entry 200 without an error. A red of 203 would be staged as 200 as well.
    image->setPixel(0, 0, oxCColour(200, 0, 0, 255));
    image->convert(OX_PIXEL_P8, &palette);
    ASSERT_EQ(image->getPixelFormat(), OX_PIXEL_P8);
    // The image keeps a copy. With the caller's pointer, changing or deleting that palette would
    // change the image.
    ASSERT_NE(image->getPalette(), &palette);
    EXPECT_EQ(raw(image, 0, 0), 200u);
    EXPECT_EQ(image->getPixel(0, 0), oxCColour(200, 0, 0, 255));
    // The same format again with another palette maps anew.
    oxCPalette coarse(256);
    coarse.setColour(0, oxCColour(0, 0, 0, 255));
    coarse.setColour(1, oxCColour(192, 0, 0, 255));
    for (int i = 2; i < 256; ++i)
        coarse.setColour(i, oxCColour(0, 0, 255, 255));
    // Equal formats are normally nothing to do, but a new palette gives the indices a new meaning.
    // Red 200 is nearest to entry 1 (192), so index 200 has to become 1; a skipped conversion
    // would leave it pointing at blue.
    image->convert(OX_PIXEL_P8, &coarse);
    EXPECT_EQ(raw(image, 0, 0), 1u);
    EXPECT_EQ(palette.getColour(200), oxCColour(200, 0, 0, 255));
    // An image without pixels only takes the format.
    oxCDX8Image* empty = make();
    empty->convert(OX_PIXEL_A8L8, nullptr);
    EXPECT_EQ(empty->getPixelFormat(), OX_PIXEL_A8L8);
    EXPECT_TRUE(empty->pixels().empty());
}

TEST_F(DX8Image, ConvertFromCopyCopyFromAndExtractRows) {
    oxCDX8Image* source = make("source");
    source->convert(OX_PIXEL_R8G8B8A8, nullptr);
    source->setSize(3, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 3; ++x)
            source->setPixel(x, y, oxCColour(x * 40, y * 40, 7, 255));
    source->setOrigin(2, 3);
    // The key is set after the pixels are written, so the source still holds (0, 40, 7) as a
    // visible colour and the copies have an unkeyed original to work from.
    source->setColourKey(true, oxCColour(0, 40, 7, 255));

    oxCDX8Image* converted = make("converted");
    converted->convertFrom(source);
    // 12 falls back to 9 for images on this device.
    EXPECT_EQ(converted->getPixelFormat(), OX_PIXEL_A4R4G4B4);
    EXPECT_EQ(converted->getWidth(), 3);
    EXPECT_EQ(converted->getHeight(), 4);
    EXPECT_TRUE(converted->isColourKeyEnabled());
    EXPECT_EQ(converted->getOriginX(), 2);
    EXPECT_EQ(converted->getOriginY(), 3);
    // The source pixel is (80, 120, 7). In four bits that is 5, 7 and 0, read back as 5 * 17 = 85,
    // 7 * 17 = 119 and 0.
    EXPECT_EQ(converted->getPixel(2, 3), oxCColour(85, 119, 0, 255));

    oxCDX8Image* copy = make("copy");
    // Unlike convertFrom, copyFrom takes the source's format unresolved, so the bytes are
    // identical and nothing is rounded.
    copy->copyFrom(source);
    EXPECT_EQ(copy->getPixelFormat(), OX_PIXEL_R8G8B8A8);
    EXPECT_EQ(copy->pixels(), source->pixels());
    EXPECT_EQ(copy->getColourKey(), source->getColourKey());
    EXPECT_EQ(copy->getOriginY(), 3);

    oxCDX8Image* rows = make("rows");
    // Two rows from row 1 on: row 0 of the result is row 1 of the source, so (1, 0) holds (40, 40,
    // 7). The origin is not taken over and stays 0.
    rows->extractRows(source, 1, 2);
    EXPECT_EQ(rows->getWidth(), 3);
    EXPECT_EQ(rows->getHeight(), 2);
    EXPECT_EQ(rows->getPixelFormat(), OX_PIXEL_R8G8B8A8);
    EXPECT_EQ(rows->getPixel(1, 0), oxCColour(40, 40, 7, 255));
    EXPECT_EQ(rows->getPixel(2, 1), oxCColour(80, 80, 7, 255));
    EXPECT_EQ(rows->getOriginX(), 0);
    // Rows outside the source change nothing.
    rows->extractRows(source, 3, 2);
    rows->extractRows(source, -1, 1);
    EXPECT_EQ(rows->getHeight(), 2);
}

TEST_F(DX8Image, HalvingAveragesTwoByTwoBlocksOfSquareImagesOnly) {
    oxCDX8Image* big = make("big");
    big->convert(OX_PIXEL_A8R8G8B8, nullptr);
    big->setSize(4, 4);
    big->fill(oxCColour(10, 20, 30, 40));
    big->setPixel(0, 0, oxCColour(11, 21, 31, 0));
    big->setPixel(1, 0, oxCColour(12, 20, 30, 0));
    oxCDX8Image* half = make("half");
    half->convert(OX_PIXEL_A8R8G8B8, nullptr);
    // The target's size and format are set by the caller; halveFrom fills it and does not resize
    // it.
    half->setSize(2, 2);
    half->halveFrom(big);
    // (11 + 12 + 10 + 10 + 2) / 4 = 11, (21 + 20 + 20 + 20 + 2) / 4 = 20, alpha 255.
    EXPECT_EQ(half->getPixel(0, 0), oxCColour(11, 20, 30, 255));
    // The 2 added before dividing rounds to the nearest value: (4 * 10 + 2) / 4 = 10. Alpha is not
    // averaged: the source has 40, the result 255.
    EXPECT_EQ(half->getPixel(1, 1), oxCColour(10, 20, 30, 255));

    // A 64 x 32 source is not square: a 32 x 32 image stays as it was.
    oxCDX8Image* wide = make("wide");
    wide->convert(OX_PIXEL_A8R8G8B8, nullptr);
    // The width is twice the target's, but the height is equal, so a check of the width alone
    // would let this source through and read past its last row.
    wide->setSize(64, 32);
    wide->fill(oxCColour(200, 0, 0, 255));
    oxCDX8Image* target = make("target");
    target->convert(OX_PIXEL_A8R8G8B8, nullptr);
    target->setSize(32, 32);
    target->fill(oxCColour(1, 2, 3, 4));
    target->halveFrom(wide);
    EXPECT_EQ(target->getPixel(0, 0), oxCColour(1, 2, 3, 4));
    // Nor does a source that is not twice this image's side.
    half->fill(oxCColour(1, 2, 3, 4));
    half->halveFrom(target);
    EXPECT_EQ(half->getPixel(1, 1), oxCColour(1, 2, 3, 4));
}

TEST_F(DX8Image, FilesAreTakenInTheFormatAskedFor) {
    // Grey is 10 * x + 100 * y, so pixel (1, 1) is 110. In 5-6-5 it becomes 13 and 27, read back
    // as 107 for red and blue and 109 for green.
    const auto greyFile = dx8tga::grey8(3, 2, [](int x, int y) { return 10 * x + 100 * y; });
    // The index is x + 2 * y, which puts the magenta entry at (1, 1). Its index 3 must survive a
    // load into P8 or A8P8, since neither load goes through the colours.
    const auto indexedFile = dx8tga::indexed8(
        2, 2, [](int i) { return i == 3 ? oxCColour(255, 0, 255, 255) : oxCColour(i, 2, 3, 255); },
        [](int x, int y) { return x + 2 * y; });
    const auto opaqueFile =
        dx8tga::colour32(2, 2, [](int x, int y) { return oxCColour(x * 100, y * 100, 50, 255); });
    const auto alphaFile =
        dx8tga::colour32(2, 2, [](int x, int) { return oxCColour(200, 100, 50, x ? 128 : 255); });

    oxCDX8Image* image = make();
    // Automatic: the file's own layout, resolved for this device.
    ASSERT_TRUE(image->loadMemory(greyFile.data(), int(greyFile.size()), OX_PIXEL_AUTO));
    EXPECT_EQ(image->getPixelFormat(), OX_PIXEL_R5G6B5);
    EXPECT_EQ(image->getPixel(1, 1), oxCColour(107, 109, 107, 255));
    ASSERT_TRUE(image->loadMemory(indexedFile.data(), int(indexedFile.size()), OX_PIXEL_AUTO));
    EXPECT_EQ(image->getPixelFormat(), OX_PIXEL_P8);
    EXPECT_EQ(raw(image, 1, 1), 3u);
    EXPECT_EQ(image->getPixel(0, 1), oxCColour(2, 2, 3, 255));
    ASSERT_TRUE(image->loadMemory(opaqueFile.data(), int(opaqueFile.size()), OX_PIXEL_AUTO));
    EXPECT_EQ(image->getPixelFormat(), OX_PIXEL_X8R8G8B8);
    EXPECT_EQ(raw(image, 1, 1), 0xFF646432u);
    // Alpha below 255 in the file changes the automatic choice from X8R8G8B8 to a format with
    // alpha. Column 1 is alpha 128, red 200, green 100, blue 50, stored as the digits 8, C, 6 and
    // 3.
    ASSERT_TRUE(image->loadMemory(alphaFile.data(), int(alphaFile.size()), OX_PIXEL_AUTO));
    EXPECT_EQ(image->getPixelFormat(), OX_PIXEL_A4R4G4B4);
    EXPECT_EQ(raw(image, 1, 0), 0x8C63u);

    // Raw copies and (value, 255) pairs for one-byte files.
    ASSERT_TRUE(image->loadMemory(greyFile.data(), int(greyFile.size()), OX_PIXEL_A8L8));
    EXPECT_EQ(raw(image, 2, 1), 0xFF00u | 120u);
    ASSERT_TRUE(image->loadMemory(greyFile.data(), int(greyFile.size()), OX_PIXEL_P8));
    EXPECT_EQ(raw(image, 2, 1), 120u);
    EXPECT_EQ(image->getPixel(2, 1), oxCColour(120, 120, 120, 255)); // a grey palette
    ASSERT_TRUE(image->loadMemory(indexedFile.data(), int(indexedFile.size()), OX_PIXEL_A8P8));
    EXPECT_EQ(raw(image, 1, 1), 0xFF03u);
    // 32-bit pixels in the reversed layout.
    ASSERT_TRUE(image->loadMemory(alphaFile.data(), int(alphaFile.size()), OX_PIXEL_A8B8G8R8));
    // Read from the top: alpha 0x80, blue 0x32, green 0x64, red 0xC8.
    EXPECT_EQ(raw(image, 1, 0), 0x803264C8u);
    EXPECT_EQ(image->getPixel(1, 0), oxCColour(200, 100, 50, 128));

    // The colour key applies to pixels that go through the colours.
    image->setColourKey(true, oxCColour(0, 100, 50, 255));
    ASSERT_TRUE(image->loadMemory(opaqueFile.data(), int(opaqueFile.size()), OX_PIXEL_A8R8G8B8));
    EXPECT_EQ(raw(image, 0, 1), 0u);

    // 0 keeps the current format; an image of unknown format cannot keep it.
    ASSERT_TRUE(image->loadMemory(greyFile.data(), int(greyFile.size()), OX_PIXEL_DEFAULT));
    EXPECT_EQ(image->getPixelFormat(), OX_PIXEL_A8R8G8B8);
    ctx->close(); // no device: new images resolve to no format
    oxCDX8Image orphan(ctx, oxCName("orphan"));
    EXPECT_EQ(orphan.getPixelFormat(), OX_PIXEL_UNKNOWN);
    // The same bytes loaded above, so the failure comes from the format alone: there is none to
    // keep and no device to choose one.
    EXPECT_FALSE(orphan.loadMemory(greyFile.data(), int(greyFile.size()), OX_PIXEL_DEFAULT));
}

// A 32-bit file with partial alpha became A4R4G4B4 when loaded from memory; loaded by the name
// glow_a.tga, the automatic choice is A8L8 and the alpha of 77 is kept exactly.
TEST_F(DX8Image, AlphaOnlyFilesLoadAsGreyWithAlphaAndSavedImagesReadBack) {
    const std::string alphaName = home() + "/glow_a.tga";
    ASSERT_TRUE(dx8tga::writeFile(alphaName, dx8tga::colour32(2, 1, [](int x, int) {
                                      return oxCColour(x ? 200 : 0, 0, 0, x ? 77 : 255);
                                  })));
    oxCDX8Image* image = make();
    ASSERT_TRUE(image->load(alphaName.c_str(), OX_PIXEL_AUTO, false));
    EXPECT_EQ(image->getPixelFormat(), OX_PIXEL_A8L8);
    EXPECT_EQ(image->getPixel(1, 0).getAlpha(), 77);

    // A 16-bit image saves as colours of full alpha.
    oxCDX8Image* saved = make("saved");
    saved->convert(OX_PIXEL_R5G6B5, nullptr);
    saved->setSize(2, 2);
    saved->fill(oxCColour(255, 255, 255, 255));
    saved->setPixel(1, 0, oxCColour(255, 0, 0, 255));
    const std::string savedName = home() + "/saved.tga";
    ASSERT_TRUE(saved->save(savedName.c_str()));
    // Read back with the plain file class, so that no device format or key can hide an error in
    // what was written.
    oxCImageFile file;
    ASSERT_TRUE(file.load(savedName.c_str()));
    EXPECT_EQ(file.getWidth(), 2);
    EXPECT_EQ(file.getPixel(1, 0), oxCColour(255, 0, 0, 255));
    EXPECT_EQ(file.getPixel(0, 1), oxCColour(255, 255, 255, 255));
    // An image without pixels has nothing to write, and save reports it instead of making an empty
    // file.
    EXPECT_FALSE(make("empty")->save(savedName.c_str()));
}

TEST_F(DX8Image, AnImageOf100x50WithOrigin10DrawnAt5IsClipped) {
    oxCDX8Image* image = make();
    image->setSize(100, 50);
    ASSERT_EQ(image->getPixelFormat(), OX_PIXEL_R5G6B5);
    // Each pixel tells where it came from: red the column, green the row.
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 100; ++x)
            setRaw(image, x, y, uint32_t(x & 31) << 11 | uint32_t(y & 63) << 5 | 1);
    // The origin is subtracted from the draw position: 5 - 10 = -5, so five columns and five rows
    // fall off the screen and 95 x 45 remain.
    image->setOrigin(10, 10);
    ctx->beginFrame();
    gfxTestResetStats(device);
    image->draw(5, 5);
    EXPECT_EQ(gfxTestGetStats(device).copies, 1u);
    // Drawn from source (5, 5) at the screen's corner, 95 x 45 pixels.
    auto from = [](int x, int y) { return uint32_t(x & 31) << 11 | uint32_t(y & 63) << 5 | 1; };
    EXPECT_EQ(screenPixel(0, 0), from(5, 5));
    EXPECT_EQ(screenPixel(94, 44), from(99, 49));
    EXPECT_EQ(screenPixel(40, 20), from(45, 25));
    // Each drawn pixel carries blue 1, so a 0 here can only be the cleared background just past
    // the drawn area.
    EXPECT_EQ(screenPixel(95, 0), 0u);
    EXPECT_EQ(screenPixel(0, 45), 0u);
    ctx->endFrame();

    // Past the right and bottom edges as well; wholly outside, nothing.
    ctx->beginFrame();
    image->setOrigin(0, 0);
    // 640 - 600 = 40 columns and 480 - 450 = 30 rows fit, which makes source pixel (39, 29) the
    // last one shown.
    image->draw(600, 450);
    EXPECT_EQ(screenPixel(600, 450), from(0, 0));
    EXPECT_EQ(screenPixel(639, 479), from(39, 29));
    gfxTestResetStats(device);
    // 640 is the first column off the screen, and at -100 the 100 columns end at -1. Both touch
    // the edge without a pixel inside, so no copy may be issued.
    image->draw(640, 0);
    image->draw(-100, 0);
    EXPECT_EQ(gfxTestGetStats(device).copies, 0u);
    ctx->endFrame();
}

// Magenta marks the transparent parts of a 32-bit picture: on a 16-bit screen the draw's
// conversion keys it, and a 32-bit screen, which takes the picture's format as it is, keys it
// too, so that the picture looks the same on both (whole and in sections, and after copies).
TEST_F(DX8Image, A32BitPictureIsKeyedAlikeOnSixteenAndThirtyTwoBitScreens) {
    const std::vector<uint8_t> file = dx8tga::colour32(4, 2, [](int x, int) {
        return x % 2 ? oxCColour(255, 0, 255, 255) : oxCColour(40, 200, 90, 255);
    });
    for (int depth : {16, 32}) {
        SCOPED_TRACE(depth);
        ctx->selectAdapter(0)->screenDepth = depth;
        ctx->changeMode();
        oxCDX8Image* whole = make();
        ASSERT_TRUE(whole->loadMemory(file.data(), int(file.size()), OX_PIXEL_AUTO));
        oxCDX8Image* section = make();
        // Copied before the first draw, because that draw changes the pixels of the image it is
        // called on.
        section->copyFrom(whole);
        // Sections are drawn only from the screen's format (no-op on a 32-bit screen).
        section->convert(ctx->getScreenPixelFormat(), nullptr);
        // Blue background against black pictures: drawing copies rectangles and skips no pixels,
        // so a keyed pixel shows as black. Blue there would mean it was left out.
        ctx->setBackgroundColour(oxCColour(0, 0, 255, 255));
        ctx->beginFrame();
        whole->draw(10, 10);
        // Takes row 1 of the image, four columns wide and one row high, to (20, 10); its magenta
        // columns land at 21 and 23.
        section->drawSection(20, 10, 0, 1, 4, 1);
        const dx8golden::Picture p = dx8golden::readBackBuffer(device);
        EXPECT_EQ(p.at(11, 10) & 0xFFFFFFu, 0x000000u);
        EXPECT_EQ(p.at(13, 11) & 0xFFFFFFu, 0x000000u);
        EXPECT_EQ(p.at(21, 10) & 0xFFFFFFu, 0x000000u);
        // On the 16-bit screen green 200 is held in six bits and may read back as 203, hence the
        // tolerance of 4.
        EXPECT_NEAR(int(p.at(12, 11) >> 8 & 0xFF), 200, 4); // the green pixels stay
        EXPECT_NEAR(int(p.at(22, 10) >> 8 & 0xFF), 200, 4);
        // The keying has been written into the image itself, not just into what was shown.
        EXPECT_EQ(whole->getPixel(1, 0).getARGB() & 0xFFFFFFu, 0u);
        ctx->endFrame();
        // A pixel set after the first draw is kept as it is on both screens.
        whole->setPixel(2, 0, oxCColour(255, 0, 255, 255));
        ctx->beginFrame();
        whole->draw(10, 10);
        EXPECT_EQ(dx8golden::readBackBuffer(device).at(12, 10) & 0xFFFFFFu, 0xFF00FFu);
        ctx->endFrame();
    }
}

TEST_F(DX8Image, SectionsMustLieInsideTheImageAndMatchTheScreen) {
    oxCDX8Image* image = make();
    image->setSize(20, 10);
    image->fill(oxCColour(255, 255, 255, 255));
    ctx->beginFrame();
    gfxTestResetStats(device);
    // 5 + 15 = 20 is exactly the width, which is still inside.
    image->drawSection(0, 0, 5, 0, 15, 10); // up to the right edge: drawn
    EXPECT_EQ(gfxTestGetStats(device).copies, 1u);
    // A section is refused whole, never clipped to the image: 5 + 16 = 21 is one column too many,
    // 1 + 10 = 11 one row too many. A negative start and an empty width or height are refused as
    // well.
    const struct {
        int sx, sy, w, h;
    } refused[] = {{5, 0, 16, 10}, {0, 1, 20, 10}, {-1, 0, 2, 2}, {0, 0, 0, 5}, {0, 0, 5, 0}};
    for (const auto& r : refused)
        image->drawSection(0, 0, r.sx, r.sy, r.w, r.h);
    EXPECT_EQ(gfxTestGetStats(device).copies, 1u);
    // An image in another format than the screen's is not drawn by a section.
    oxCDX8Image* other = make("other");
    other->convert(OX_PIXEL_A8R8G8B8, nullptr);
    other->setSize(4, 4);
    other->drawSection(0, 0, 0, 0, 4, 4);
    EXPECT_EQ(gfxTestGetStats(device).copies, 1u);
    // The refusal comes before a surface is made for the wrong format.
    EXPECT_EQ(other->getDrawingSurface(), nullptr);
    // A draw converts it first.
    other->fill(oxCColour(0, 255, 0, 255));
    // draw converts the image in place, so its format is the screen's from here on and what the
    // old format held beyond that is gone.
    other->draw(30, 30);
    EXPECT_EQ(other->getPixelFormat(), OX_PIXEL_R5G6B5);
    EXPECT_EQ(screenPixel(31, 31), 0x07E0u);
    ctx->endFrame();
}

TEST_F(DX8Image, TheDrawingSurfaceFollowsThePixelsAndTheScale) {
    oxCDX8Image* image = make();
    image->setSize(10, 6);
    image->fill(oxCColour(255, 0, 0, 255));
    ctx->beginFrame();
    image->draw(0, 0);
    gfxSurface* first = image->getDrawingSurface();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(image->getSurfaceDesc().width, 10u);
    image->draw(20, 0);
    // The surface is kept between draws while pixels and scale stay the same; making it again each
    // time would copy the pixels for nothing.
    EXPECT_EQ(image->getDrawingSurface(), first); // made once
    // Changed pixels reach the next draw.
    image->setPixel(0, 0, oxCColour(0, 0, 255, 255));
    // Writing a pixel drops the surface, so this is null until the next draw builds one from the
    // new pixels. Without that, the old red would be shown at (40, 0).
    EXPECT_EQ(image->getDrawingSurface(), nullptr);
    image->draw(40, 0);
    EXPECT_EQ(screenPixel(40, 0), 0x001Fu);
    EXPECT_EQ(screenPixel(41, 0), 0xF800u);
    ctx->endFrame();

    // A window at half the virtual size scales every draw by two.
    ctx->close();
    // 640 x 480 on the screen for a virtual 320 x 240 gives the scale of 2. The images of the
    // closed context are not used again; a new one is made below.
    ASSERT_TRUE(ctx->open(window, 640, 480, 3, true, 320, 240));
    device = ctx->device();
    ASSERT_TRUE(ctx->selectWindow(ctx->getWindow(0)));
    ASSERT_EQ(ctx->getScaleX(), 2.0f);
    image = make("scaled");
    image->setSize(10, 6);
    image->fill(oxCColour(255, 0, 0, 255));
    image->setPixel(9, 5, oxCColour(0, 0, 255, 255));
    ctx->beginFrame();
    // The scale comes from the selected window, so the window is selected again inside the frame,
    // before the draw.
    ctx->selectWindow(ctx->getWindow(0));
    image->draw(5, 5);
    // The surface holds the picture already scaled, 10 x 6 becoming 20 x 12. The position doubles
    // too: (5, 5) lands at (10, 10), and source pixel (9, 5) covers columns 28 to 29 and rows 20
    // to 21.
    EXPECT_EQ(image->getSurfaceDesc().width, 20u);
    EXPECT_EQ(image->getSurfaceDesc().height, 12u);
    EXPECT_EQ(screenPixel(10, 10), 0xF800u);
    EXPECT_EQ(screenPixel(29, 21), 0x001Fu);
    EXPECT_EQ(screenPixel(30, 10), 0u);
    ctx->endFrame();
}

TEST_F(DX8Image, GrabbingTheScreenReadsTheBackBufferInTheScreensFormat) {
    ctx->setBackgroundColour(oxCColour(0, 128, 255, 255));
    ctx->beginFrame();
    oxCDX8Image* image = make();
    image->convert(OX_PIXEL_A8R8G8B8, nullptr);
    image->setSize(8, 4);
    ctx->finish();
    EXPECT_TRUE(gfxSucceeded(gfxResult(image->grabScreen(0, 0))));
    // The image asked for A8R8G8B8, but a grab takes over the screen's format and keeps the size.
    EXPECT_EQ(image->getPixelFormat(), OX_PIXEL_R5G6B5);
    EXPECT_EQ(image->getWidth(), 8);
    // Green 128 becomes 32 in six bits and blue 255 becomes 31 in five, so the word is 32 * 32 +
    // 31 = 0x041F. (7, 3) is the last pixel, so the whole area was read.
    EXPECT_EQ(raw(image, 7, 3), (128u >> 2) << 5 | 31u);
    ctx->endFrame();
}

} // namespace
