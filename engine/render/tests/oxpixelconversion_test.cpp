// The one place of pixel-format conversions: every colour format written and read back keeps
// its channels to the format's precision, palette formats go through the palette (images) or
// carry no colour (textures), and the fallback chains end at a supported format or nowhere.
#include "oxpalette.h"
#include "oxpixelconversion.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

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

// A conversion stages 16-bit channels without repeating their top bits, 4-bit ones as v << 4,
// and writes grey from the staged red and 4-bit channels rounded: the forms a conversion has,
// unlike getPixel and setPixel.
struct StageCase {
    oxImagePixelFormat format;
    uint32_t raw;
    uint8_t staged[4];
};

const StageCase kStageCases[] = {
    {OX_PIXEL_R5G6B5, 0xFFFF, {248, 252, 248, 255}},
    {OX_PIXEL_A1R5G5B5, 0x7C00, {248, 0, 0, 0}},
    {OX_PIXEL_X1R5G5B5, 0x03E0, {0, 248, 0, 255}},
    {OX_PIXEL_A4R4G4B4, 0xF8C1, {128, 192, 16, 240}},
    {OX_PIXEL_L8, 0x40, {64, 64, 64, 255}},
    {OX_PIXEL_A8L8, 0x8040, {64, 64, 64, 128}},
    {OX_PIXEL_X8R8G8B8_10, 0x00102030, {0x10, 0x20, 0x30, 255}},
    {OX_PIXEL_X8R8G8B8, 0x40102030, {0x10, 0x20, 0x30, 0x40}},
    {OX_PIXEL_R8G8B8A8, 0x10203040, {0x10, 0x20, 0x30, 0x40}},
    {OX_PIXEL_B8G8R8A8, 0x30201040, {0x10, 0x20, 0x30, 0x40}},
    {OX_PIXEL_A8B8G8R8, 0x40302010, {0x10, 0x20, 0x30, 0x40}},
    {OX_PIXEL_A8R8G8B8, 0xFFF800F8, {0, 0, 0, 0}}, // magenta is transparent
    {OX_PIXEL_X1B5G5R5, 0x7FFF, {0, 0, 0, 0}},     // no reading
};

TEST(PixelConversion, StagingShiftsNarrowChannelsWithoutRepeatingTheirTopBits) {
    for (const StageCase& c : kStageCases) {
        SCOPED_TRACE(int(c.format));
        uint8_t raw[4] = {0, 0, 0, 0};
        oxWriteRawPixel(raw, oxBytesPerPixel(c.format), c.raw);
        uint8_t staged[4] = {1, 1, 1, 1};
        oxStagePixels(c.format, raw, 1, nullptr, staged);
        EXPECT_EQ(std::vector<uint8_t>(staged, staged + 4),
                  std::vector<uint8_t>(c.staged, c.staged + 4));
    }
}

TEST(PixelConversion, MagentaOf16BitAndGreyFormatsStagesAsItIs) {
    uint8_t raw[2];
    oxWriteRawPixel(raw, 2, 0xF81F); // 16-bit magenta
    uint8_t staged[4];
    oxStagePixels(OX_PIXEL_R5G6B5, raw, 1, nullptr, staged);
    EXPECT_EQ(std::vector<uint8_t>(staged, staged + 4), (std::vector<uint8_t>{248, 0, 248, 255}));
}

TEST(PixelConversion, UnstagingWritesGreyFromRedAndRoundsFourBitChannels) {
    const uint8_t staged[4] = {0x88, 0x10, 0xF8, 0x08};
    struct {
        oxImagePixelFormat format;
        uint32_t raw;
    } cases[] = {
        {OX_PIXEL_L8, 0x88},
        {OX_PIXEL_A8L8, 0x0888},
        {OX_PIXEL_A4R4G4B4, 0x081F}, // 0x88 -> 8, 0x10 -> 1, 0xF8 -> 15, 0x08 -> 0
        {OX_PIXEL_R5G6B5, 0x11 << 11 | 0x04 << 5 | 0x1F},
        {OX_PIXEL_X1R5G5B5, 0x8000 | 0x11 << 10 | 0x02 << 5 | 0x1F},
        {OX_PIXEL_X8R8G8B8, 0x088810F8},
        {OX_PIXEL_X8R8G8B8_10, 0xFF8810F8},
        {OX_PIXEL_X1B5G5R5, 0x1F << 10 | 0x02 << 5 | 0x11},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.format));
        uint8_t raw[4] = {0, 0, 0, 0};
        oxUnstagePixels(c.format, staged, 1, nullptr, raw);
        EXPECT_EQ(oxReadRawPixel(raw, oxBytesPerPixel(c.format)), c.raw);
    }
}

TEST(PixelConversion, TheColourKeyClearsOnlyPixelsEqualInAllFourChannels) {
    uint8_t staged[8] = {10, 20, 30, 255, 10, 20, 30, 254};
    oxClearStagedKey(staged, 2, oxCColour(10, 20, 30, 255));
    EXPECT_EQ(std::vector<uint8_t>(staged, staged + 8),
              (std::vector<uint8_t>{0, 0, 0, 0, 10, 20, 30, 254}));
}

} // namespace
