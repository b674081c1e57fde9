// The one place of pixel-format conversions: every colour format written and read back keeps
// its channels to the format's precision, palette formats go through the palette (images) or
// carry no colour (textures), and the fallback chains end at a supported format or nowhere.
#include "oxpalette.h"
#include "oxpixelconversion.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

struct FormatCase {
    oxImagePixelFormat format;
    int bytes;
    int colourBits; // of red, green and blue: the precision a round trip keeps
    int alphaBits;  // 0: the format reads alpha as opaque
};

const FormatCase kColourFormats[] = {
    {OX_PIXEL_R5G6B5, 2, 5, 0},   {OX_PIXEL_A1R5G5B5, 2, 5, 1},    {OX_PIXEL_X1R5G5B5, 2, 5, 0},
    {OX_PIXEL_A4R4G4B4, 2, 4, 4}, {OX_PIXEL_X8R8G8B8_10, 4, 8, 0}, {OX_PIXEL_X8R8G8B8, 4, 8, 0},
    {OX_PIXEL_R8G8B8A8, 4, 8, 8}, {OX_PIXEL_B8G8R8A8, 4, 8, 8},    {OX_PIXEL_A8B8G8R8, 4, 8, 8},
    {OX_PIXEL_A8R8G8B8, 4, 8, 8}, {OX_PIXEL_X1R5G5B5_16, 2, 5, 0}, {OX_PIXEL_X1B5G5R5, 2, 5, 0},
    {OX_PIXEL_X8B8G8R8, 4, 8, 0},
};

bool near(int a, int b, int bits) {
    return std::abs(a - b) < (256 >> bits);
}

TEST(PixelConversion, ColourFormatsKeepEachChannelToTheirPrecisionThroughTheirBytes) {
    const oxCColour colour(200, 100, 37, 160);
    for (const FormatCase& c : kColourFormats) {
        SCOPED_TRACE(int(c.format));
        ASSERT_EQ(oxBytesPerPixel(c.format), c.bytes);
        uint8_t bytes[4] = {0, 0, 0, 0};
        oxWriteRawPixel(bytes, c.bytes, oxEncodeImagePixel(c.format, colour, nullptr));
        const oxCColour back =
            oxDecodeImagePixel(c.format, oxReadRawPixel(bytes, c.bytes), nullptr);
        EXPECT_TRUE(near(back.getRed(), 200, c.colourBits)) << back.getRed();
        EXPECT_TRUE(near(back.getGreen(), 100, c.colourBits)) << back.getGreen();
        EXPECT_TRUE(near(back.getBlue(), 37, c.colourBits)) << back.getBlue();
        if (c.alphaBits == 0)
            EXPECT_EQ(back.getAlpha(), 255);
        else
            EXPECT_TRUE(near(back.getAlpha(), 160, c.alphaBits)) << back.getAlpha();
        EXPECT_EQ(oxDecodeTexturePixel(c.format, oxEncodeTexturePixel(c.format, colour)), back)
            << "textures and images read colour formats alike";
    }
}

TEST(PixelConversion, LowChannelBitsAreFilledFromTheTopOnes) {
    // 5 bits 31 widen to 255, 6 bits 32 to 130, 4 bits 15 to 255.
    EXPECT_EQ(oxDecodeImagePixel(OX_PIXEL_R5G6B5, 0xF800u | (32u << 5), nullptr),
              oxCColour(255, 130, 0, 255));
    EXPECT_EQ(oxDecodeImagePixel(OX_PIXEL_A4R4G4B4, 0xF00Fu, nullptr), oxCColour(0, 0, 255, 255));
}

TEST(PixelConversion, PaletteFormatsGoThroughTheImagesPaletteAndCarryNoColourInTextures) {
    oxCPalette palette(3);
    palette.setColour(0, oxCColour(0, 0, 0, 255));
    palette.setColour(1, oxCColour(250, 10, 10, 255));
    palette.setColour(2, oxCColour(10, 10, 250, 255));
    EXPECT_EQ(oxEncodeImagePixel(OX_PIXEL_P8, oxCColour(240, 0, 20, 255), &palette), 1u);
    EXPECT_EQ(oxEncodeImagePixel(OX_PIXEL_A8P8, oxCColour(0, 20, 240, 99), &palette),
              2u | 99u << 8);
    EXPECT_EQ(oxDecodeImagePixel(OX_PIXEL_A8P8, 1u | 77u << 8, &palette),
              oxCColour(250, 10, 10, 77));
    EXPECT_EQ(oxDecodeImagePixel(OX_PIXEL_P8, 1, nullptr), oxCColour(0, 0, 0, 255))
        << "no palette: opaque black";
    EXPECT_EQ(oxDecodeTexturePixel(OX_PIXEL_P8, 1), oxCColour(0u));
    EXPECT_EQ(oxDecodeTexturePixel(OX_PIXEL_A8P8, 1u | 77u << 8), oxCColour(0, 0, 0, 77));
    EXPECT_EQ(oxEncodeTexturePixel(OX_PIXEL_A8P8, oxCColour(1, 2, 3, 4)), 0u);
}

TEST(PixelConversion, ChainsEndAtASupportedFormatOrNowhere) {
    auto only = [](oxImagePixelFormat wanted) {
        return [wanted](oxImagePixelFormat f) { return f == wanted; };
    };
    // A8L8 falls back to A4R4G4B4 on 16-bit textures, then to A1R5G5B5.
    EXPECT_EQ(oxResolvePixelFormat(oxPixelFormatChain::TEXTURE, OX_PIXEL_A8L8, false,
                                   OX_PIXEL_R5G6B5, only(OX_PIXEL_A1R5G5B5)),
              OX_PIXEL_A1R5G5B5);
    EXPECT_EQ(oxResolvePixelFormat(oxPixelFormatChain::TEXTURE, OX_PIXEL_A8L8, true,
                                   OX_PIXEL_R5G6B5, only(OX_PIXEL_A8R8G8B8)),
              OX_PIXEL_A8R8G8B8);
    // The texture chain starts the default format at the screen's; the image chain does not.
    EXPECT_EQ(oxResolvePixelFormat(oxPixelFormatChain::TEXTURE, OX_PIXEL_DEFAULT, false,
                                   OX_PIXEL_R5G6B5, only(OX_PIXEL_R5G6B5)),
              OX_PIXEL_R5G6B5);
    EXPECT_EQ(oxResolvePixelFormat(oxPixelFormatChain::IMAGE, OX_PIXEL_DEFAULT, false,
                                   OX_PIXEL_R5G6B5, only(OX_PIXEL_R5G6B5)),
              OX_PIXEL_UNKNOWN);
    EXPECT_EQ(oxResolvePixelFormat(oxPixelFormatChain::IMAGE, OX_PIXEL_DEFAULT, false,
                                   OX_PIXEL_R5G6B5, only(OX_PIXEL_A1R5G5B5)),
              OX_PIXEL_A1R5G5B5);
    // Nothing supported, or a screen format that names no format: the chain ends.
    EXPECT_EQ(oxResolvePixelFormat(oxPixelFormatChain::TEXTURE, OX_PIXEL_R8G8B8A8, true,
                                   OX_PIXEL_R5G6B5, only(OX_PIXEL_UNKNOWN)),
              OX_PIXEL_UNKNOWN);
    EXPECT_EQ(oxResolvePixelFormat(oxPixelFormatChain::TEXTURE, OX_PIXEL_AUTO, true,
                                   OX_PIXEL_DEFAULT, only(OX_PIXEL_A8R8G8B8)),
              OX_PIXEL_UNKNOWN);
}

} // namespace
