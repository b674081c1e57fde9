// Device textures: sizes and padding, refused images, the fallback chains of formats, team
// variants, loading from files with the placeholder, locked pixel access, triangles, mip levels
// with cleared borders, failed creation, in-place refills, and the texture family through mode
// changes and close, with the cursor texture.
#include "dx8fixture.h"
#include "oxdx8image.h"
#include "oxdx8material.h"
#include "oxdx8pixels.h"
#include "oxdx8texture.h"
#include "oxpalette.h"
#include "oxtexture.h"
#include "tgabytes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>

namespace {

using dx8test::DX8Context;

// A pixel of a level of a device texture, as its raw 16- or 32-bit word.
uint32_t texel(gfxTexture* texture, uint32_t level, int x, int y) {
    gfxSurfaceDesc desc;
    gfxLockedRect r;
    // A null texture or a failed call gives 0xDEADBEEF, so the caller's comparison fails and the
    // test goes on instead of crashing. A 16-bit texel can never have that value.
    if (!texture || gfxFailed(texture->getLevelDesc(level, &desc)) ||
        gfxFailed(texture->lockRect(level, &r, nullptr, gfxLockReadOnly)))
        return 0xDEADBEEF;
    const uint32_t bpp = gfxFormatBytes(desc.format);
    // Rows are stepped by the locked pitch, not by width times pixel size, because a locked
    // surface may pad its rows. Nothing checks x and y, so they must lie inside the level asked
    // for.
    const uint8_t* p =
        static_cast<const uint8_t*>(r.bits) + size_t(y) * size_t(r.pitch) + size_t(x) * bpp;
    // The word is built low byte first from just the bytes of one pixel: 0x1F then 0x80 gives
    // 0x801F, and the upper half stays 0 for a 16-bit format.
    uint32_t v = 0;
    for (uint32_t i = 0; i < bpp; ++i)
        v |= uint32_t(p[i]) << (8 * i);
    // The pixel is already copied into v here; r.bits must not be used once the level is unlocked.
    texture->unlockRect(level);
    return v;
}

// The device texture bound to a stage, or null. The reference taken by getTexture is given back at
// once, so repeated checks leave the count as it was. The caller gets a borrowed pointer, good for
// comparing while something else holds the texture.
gfxTexture* bound(gfxDevice* device, uint32_t stage) {
    gfxTexture* t = nullptr;
    device->getTexture(stage, &t);
    if (t)
        t->release(); // the binding keeps it
    return t;
}

std::string home() {
    const char* h = std::getenv("JX_HOME");
    return h ? h : ".";
}

// Texture file names are kept to 48 characters: the tests work in their own folder and use
// short names.
class InHome {
  public:
    // The old folder is stored in the initialiser list, before the body changes it. The working
    // folder belongs to the whole process, and the destructor puts it back even when an ASSERT
    // leaves the test early.
    InHome() : previous(std::filesystem::current_path()) { std::filesystem::current_path(home()); }
    ~InHome() { std::filesystem::current_path(previous); }

  private:
    std::filesystem::path previous;
};

// Fixture for the tests below. Textures and images are made through the context, which also
// destroys them, so tests must not delete them and must drop their pointers after a mode change.
class DX8Texture : public DX8Context {
  protected:
    oxCDX8Texture* makeTexture(const char* name = "texture") {
        return static_cast<oxCDX8Texture*>(ctx->createTexture(oxCName(name)));
    }
    // A negative height means a square picture; 0 is kept as a real height so that an empty
    // picture can be made. Format and size are set before the fill, so the colour is written to
    // every pixel in its final form.
    oxCDX8Image* makeImage(int side, oxImagePixelFormat format, const oxCColour& colour,
                           int height = -1) {
        auto* image = static_cast<oxCDX8Image*>(ctx->createImage(oxCName("source")));
        image->convert(format, nullptr);
        image->setSize(side, height < 0 ? side : height);
        image->fill(colour);
        return image;
    }
};

TEST_F(DX8Texture, A100x100ImageBecomesA128TextureWithZeroPaddedRows) {
    oxCDX8Texture* texture = makeTexture();
    EXPECT_EQ(texture->getSize(), 0);
    EXPECT_EQ(*texture->getColourKey(), oxCColour(0xFFFFFFFFu));
    oxCDX8Image* image = makeImage(100, OX_PIXEL_R5G6B5, oxCColour(255, 255, 255, 255));
    ASSERT_TRUE(texture->loadImage(image, 0));
    EXPECT_EQ(texture->getSize(), 128);
    EXPECT_EQ(texture->getPixelFormat(), OX_PIXEL_R5G6B5);
    EXPECT_EQ(texture->getBytesPerPixel(), 2);
    EXPECT_EQ(texture->getLevels(), 1);
    EXPECT_EQ(texture->getTotalBytes(), 128 * 128 * 2);
    EXPECT_EQ(*texture->getColourKey(), oxCColour(255, 0, 255, 255));
    // At 2 bytes a pixel a padded row takes 256 bytes, of which the picture fills 200. Byte 199
    // therefore ends pixel 99, 200 to 255 are padding, and 100 * 256 is the first byte of the
    // first row below the picture.
    const std::vector<uint8_t>& copy = texture->getPixelCopy();
    ASSERT_EQ(copy.size(), size_t(128 * 128 * 2));
    EXPECT_EQ(copy[199], 0xFF);
    EXPECT_EQ(copy[200], 0);
    EXPECT_EQ(copy[255], 0);
    EXPECT_EQ(copy[size_t(100 * 256)], 0);
    // The device texture is made at the first select and bound to stage 0.
    EXPECT_EQ(texture->getVariant(0), nullptr);
    EXPECT_TRUE(ctx->selectTexture(texture));
    gfxTexture* made = texture->getVariant(0);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(bound(device, 0), made);
    EXPECT_EQ(ctx->getTexture(-1), texture);
    EXPECT_EQ(made->getLevelCount(), 1u); // the mip-map switch is off
    EXPECT_EQ(texel(made, 0, 99, 99), 0xFFFFu);
    EXPECT_EQ(texel(made, 0, 100, 0), 0u);
    EXPECT_EQ(texel(made, 0, 0, 100), 0u);

    // Sides go up to the next power of two and exact powers stay: 3 becomes 4, 129 becomes 256,
    // 128 remains 128. One texture takes all the pictures in turn, so each load must also replace
    // the size left by the one before.
    const struct {
        int side, size;
    } sizes[] = {{1, 1}, {3, 4}, {128, 128}, {129, 256}, {1024, 1024}};
    for (const auto& s : sizes) {
        ASSERT_TRUE(texture->loadImage(makeImage(s.side, OX_PIXEL_R5G6B5, oxCColour(0u)), 0));
        EXPECT_EQ(texture->getSize(), s.size) << s.side;
    }
}

TEST_F(DX8Texture, NonSquareEmptyAndNullImagesAreRefusedAndChangeNothing) {
    oxCDX8Texture* texture = makeTexture();
    ASSERT_TRUE(texture->loadImage(makeImage(16, OX_PIXEL_R5G6B5, oxCColour(0u)), 0));
    // Selecting first gives the texture a device copy, so the refusals can be checked against both
    // the size and the very same device pointer. A load that cleared its state before testing the
    // picture would fail here.
    ctx->selectTexture(texture);
    gfxTexture* made = texture->getVariant(0);
    EXPECT_FALSE(texture->loadImage(makeImage(64, OX_PIXEL_R5G6B5, oxCColour(0u), 32), 0));
    // Side 0 also makes the height 0, so this picture is square and is refused for being empty,
    // unlike the 64 x 32 one above.
    EXPECT_FALSE(texture->loadImage(makeImage(0, OX_PIXEL_R5G6B5, oxCColour(0u)), 0));
    EXPECT_FALSE(texture->loadImage(nullptr, 0));
    EXPECT_EQ(texture->getSize(), 16);
    EXPECT_EQ(texture->getVariant(0), made);
}

// The chains of fallback formats, for textures and for images, on three devices.
struct ChainCase {
    const char* device;
    std::vector<gfxFormat> formats;
    // Preferred texture depth of the adapter. It decides between fallbacks when both are offered:
    // with all formats, wanted 5 resolves to 9 at depth 16 but to 15 at depth 32. Without 32-bit
    // formats it stays 9 even at depth 32.
    int textureDepth;
    // Indexed by the wanted format 0..20; 20 stands for none.
    int texture[21];
    // Images go through resolvePixelFormat, whose order differs from that of textures. With all
    // formats at depth 16, wanted 0 gives 7 for an image and 6 for a texture, and wanted 12 gives
    // 9 against 15.
    int image[21];
};

class DX8FormatChain : public DX8Context, public testing::WithParamInterface<ChainCase> {
  protected:
    // Just the list of texture formats changes from case to case; the other capabilities stay
    // those of the default adapter, so a different result comes from the formats or the depth.
    std::vector<gfxTestAdapter> adapters() override {
        gfxTestAdapter a = dx8test::defaultAdapter();
        a.textureFormats = GetParam().formats;
        return {a};
    }
};

TEST_P(DX8FormatChain, WantedFormatsFallBackInTheirOrder) {
    const ChainCase& c = GetParam();
    // The depth has to be set before any format is resolved, because the expected values of both
    // tables depend on it.
    ctx->selectAdapter(0)->textureDepth = int16_t(c.textureDepth);
    oxCDX8Texture* texture = static_cast<oxCDX8Texture*>(ctx->createTexture(oxCName("t")));
    for (int f = 0; f <= 20; ++f) {
        EXPECT_EQ(int(texture->resolveFormat(oxImagePixelFormat(f))), c.texture[f])
            << c.device << ", texture, wanted " << f;
        EXPECT_EQ(int(resolvePixelFormat(ctx, oxImagePixelFormat(f))), c.image[f])
            << c.device << ", image, wanted " << f;
        // A format counts as supported when it resolves to itself. 20 also maps to itself but
        // means none, so it is excluded by hand. With all six device formats this leaves 6, 7, 8,
        // 9, 11 and 15.
        EXPECT_EQ(texture->isFormatSupported(oxImagePixelFormat(f)),
                  c.texture[f] == f && f != 0 && f != 20)
            << c.device << ", " << f;
    }
}

// Tests are listed under the device's name, not the bytes of the case.
void PrintTo(const ChainCase& c, std::ostream* out) {
    *out << c.device;
}

const gfxFormat kAll[] = {gfxFmtX8R8G8B8, gfxFmtA8R8G8B8, gfxFmtX1R5G5B5,
                          gfxFmtR5G6B5,   gfxFmtA1R5G5B5, gfxFmtA4R4G4B4};

// In each case the first row of numbers is for textures and the second for images. Dropping
// 4-4-4-4 shows the chain at work: wanted 9 then resolves to 7. Tests are named by index because
// the device names hold spaces and punctuation, which GoogleTest does not accept in test names.
INSTANTIATE_TEST_SUITE_P(
    Devices, DX8FormatChain,
    testing::Values(
        //                       0  1  2  3  4  5  6  7  8  9 10 11 12 13 14 15 16 17 18 19 20
        ChainCase{"all formats",
                  {std::begin(kAll), std::end(kAll)},
                  16,
                  {6, 6, 7, 9, 6, 9, 6, 7, 8, 9, 6, 11, 15, 15, 15, 15, 20, 20, 20, 6, 20},
                  {7, 7, 7, 9, 6, 9, 6, 7, 8, 9, 6, 11, 9, 9, 15, 15, 20, 20, 20, 6, 20}},
        ChainCase{"all formats, 32-bit textures",
                  {std::begin(kAll), std::end(kAll)},
                  32,
                  {6, 6, 7, 9, 6, 15, 6, 7, 8, 9, 15, 11, 15, 15, 15, 15, 20, 20, 20, 15, 20},
                  {7, 7, 7, 9, 6, 15, 6, 7, 8, 9, 15, 11, 9, 15, 15, 15, 20, 20, 20, 15, 20}},
        ChainCase{"16-bit formats",
                  {gfxFmtX1R5G5B5, gfxFmtR5G6B5, gfxFmtA1R5G5B5, gfxFmtA4R4G4B4},
                  32,
                  {6, 6, 7, 9, 6, 9, 6, 7, 8, 9, 9, 6, 9, 9, 9, 9, 20, 20, 20, 9, 20},
                  {7, 7, 7, 9, 6, 9, 6, 7, 8, 9, 9, 6, 9, 9, 9, 9, 20, 20, 20, 9, 20}},
        ChainCase{"16-bit formats without 4-4-4-4",
                  {gfxFmtX1R5G5B5, gfxFmtR5G6B5, gfxFmtA1R5G5B5},
                  16,
                  {6, 6, 7, 7, 6, 7, 6, 7, 8, 7, 6, 6, 7, 7, 7, 7, 20, 20, 20, 6, 20},
                  {7, 7, 7, 7, 6, 7, 6, 7, 8, 7, 6, 6, 7, 7, 7, 7, 20, 20, 20, 6, 20}}),
    [](const testing::TestParamInfo<ChainCase>& info) { return std::to_string(info.index); });

TEST_F(DX8Texture, APalettisedImageDrawsInOneVariantPerTeamPalette) {
    const oxCColour teamColours[3] = {oxCColour(255, 0, 0, 255), oxCColour(0, 255, 0, 255),
                                      oxCColour(0, 0, 255, 255)};
    for (const oxCColour& c : teamColours) {
        oxCPalette team(8);
        for (int i = 0; i < 8; ++i)
            team.setColour(i, c);
        ctx->addTeamPalette(&team);
    }
    auto* image = static_cast<oxCDX8Image*>(ctx->createImage(oxCName("units")));
    image->convert(OX_PIXEL_P8, nullptr);
    image->setSize(4, 4);
    // The whole palette is made white first and single entries are changed after, so the order
    // matters. Entry 0 lies in the range that team colours replace, 9 lies outside it, and 200
    // holds the magenta colour key.
    for (int i = 0; i < 256; ++i)
        image->getPalette()->setColour(i, oxCColour(255, 255, 255, 255));
    image->getPalette()->setColour(9, oxCColour(248, 128, 64, 255));
    image->getPalette()->setColour(200, oxCColour(255, 0, 255, 255));
    // Locking a palettised image gives one index byte per pixel, so these three writes set the
    // first three pixels of the top row.
    auto* indices = static_cast<uint8_t*>(image->lock());
    indices[0] = 0;
    indices[1] = 9;
    indices[2] = 200;

    oxCDX8Texture* texture = makeTexture();
    ASSERT_TRUE(texture->loadImage(image, 0));
    // The texture keeps the indices and palette as its source and expands them for each team
    // later. That is why it reports one byte per pixel and has no single set of pixels to lock.
    ASSERT_NE(texture->getTeamSource(), nullptr);
    EXPECT_EQ(texture->getPixelFormat(), OX_PIXEL_P8);
    EXPECT_EQ(texture->getBytesPerPixel(), 1);
    EXPECT_FALSE(texture->hasAlpha());
    EXPECT_EQ(texture->lock(), nullptr);
    // The kept copy is the driver's own: the picture may go.
    ctx->destroyImage(image);

    // The palette must be current before the select, since selecting is what builds the variant.
    // Variants are numbered one above their palette: palette 2 draws with variant 3, and variant 0
    // is the one without team colours.
    ctx->setTeamPalette(2);
    ctx->selectTexture(texture);
    gfxTexture* third = texture->getVariant(3);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(texture->getVariant(0), nullptr);
    EXPECT_EQ(bound(device, 0), third);
    // Entries 0..7 in the team's colour; the rest as painted; magenta transparent.
    EXPECT_EQ(texel(third, 0, 0, 0), 0x801Fu);
    // Channels are cut to 5 bits under an alpha bit: 248, 128 and 64 become 31, 16 and 8, giving
    // 0xFE08. Index 9 is past the eight team entries, so the same word is expected again in the
    // plain variant.
    EXPECT_EQ(texel(third, 0, 1, 0), 0x8000u | 31u << 10 | 16u << 5 | 8u);
    EXPECT_EQ(texel(third, 0, 2, 0), 0u);

    // No team palette current: variant 0 with the picture's own colours.
    ctx->setTeamPalette(-1);
    ctx->selectTexture(texture);
    gfxTexture* plain = texture->getVariant(0);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(bound(device, 0), plain);
    EXPECT_EQ(texel(plain, 0, 0, 0), 0xFFFFu);
    EXPECT_EQ(texel(plain, 0, 1, 0), 0x8000u | 31u << 10 | 16u << 5 | 8u);

    // Beyond the eighth team palette, the texture draws without team colours.
    for (int i = 0; i < 8; ++i) {
        oxCPalette more(8);
        ctx->addTeamPalette(&more);
    }
    ctx->setTeamPalette(9);
    // Eleven palettes exist by now, so index 9 is accepted. Checking that first shows that the
    // plain variant below is the texture's own choice and not the result of a refused palette.
    ASSERT_EQ(ctx->getTeamPalette(), 9);
    ctx->selectTexture(texture);
    EXPECT_EQ(bound(device, 0), plain);
}

TEST_F(DX8Texture, UpdateLoadsTheFileOrAPlaceholderWhenItCannotBeRead) {
    InHome inHome;
    oxCDX8Texture* texture = makeTexture();
    oxCTexture engine; // no active context: the device texture is driven by hand
    engine.setFilename("missing.tga");
    texture->update(&engine);
    EXPECT_EQ(engine.getStateChanges(), 0u); // the bits were taken
    EXPECT_EQ(texture->getSize(), 2);
    EXPECT_EQ(texture->getPixelFormat(), OX_PIXEL_R5G6B5);
    EXPECT_EQ(*texture->getColourKey(), oxCColour(255, 0, 255, 255));
    ASSERT_NE(texture->getVariant(0), nullptr); // selected at once
    EXPECT_EQ(ctx->getTexture(-1), texture);
    // The placeholder is a 2 x 2 checker in 5-6-5: white on the diagonal, black beside it.
    EXPECT_EQ(texel(texture->getVariant(0), 0, 0, 0), 0xFFFFu);
    EXPECT_EQ(texel(texture->getVariant(0), 0, 1, 0), 0u);
    EXPECT_EQ(texel(texture->getVariant(0), 0, 1, 1), 0xFFFFu);

    // A readable file, in the format the texture asks for.
    const std::string name = "wall.tga";
    ASSERT_TRUE(dx8tga::writeFile(
        name, dx8tga::colour32(3, 3, [](int x, int) { return oxCColour(x * 100, 50, 0, 255); })));
    engine.setFilename(name.c_str());
    engine.setPixelFormat(OX_PIXEL_A8R8G8B8);
    texture->update(&engine);
    EXPECT_EQ(texture->getSize(), 4);
    EXPECT_EQ(texture->getPixelFormat(), OX_PIXEL_A8R8G8B8);
    // Column 2 was written as red 200, green 50, blue 0, hence 0xFFC83200. The file is 3 pixels
    // wide and the texture 4, so column 3 is padding and reads 0.
    EXPECT_EQ(texel(texture->getVariant(0), 0, 2, 0), 0xFFC83200u);
    EXPECT_EQ(texel(texture->getVariant(0), 0, 3, 0), 0u);

    // Without the file bit nothing is read; an empty name loads nothing.
    ASSERT_TRUE(dx8tga::writeFile(
        name, dx8tga::colour32(3, 3, [](int, int) { return oxCColour(1, 1, 1, 255); })));
    // The file now holds other pixels but its name was not set again, so no change is pending. The
    // old colour must survive; a fresh read would give 0xFF010101.
    texture->update(&engine);
    EXPECT_EQ(texel(texture->getVariant(0), 0, 2, 0), 0xFFC83200u);
    oxCDX8Texture* unnamed = makeTexture("unnamed");
    oxCTexture blank;
    blank.setFilename("");
    unnamed->update(&blank);
    EXPECT_EQ(unnamed->getSize(), 0);
    // An update that loads nothing must not select its texture either, so the earlier one stays
    // current.
    EXPECT_EQ(ctx->getTexture(-1), texture);
}

TEST_F(DX8Texture, APalettisedFileMakesTheFirstTeamVariantsAtOnce) {
    for (int t = 0; t < 2; ++t) {
        oxCPalette team(8);
        ctx->addTeamPalette(&team);
    }
    InHome inHome;
    const std::string name = "tank.tga";
    ASSERT_TRUE(dx8tga::writeFile(name, dx8tga::indexed8(
                                            4, 4, [](int i) { return oxCColour(i, i, i, 255); },
                                            [](int x, int y) { return x + 4 * y; })));
    oxCDX8Texture* texture = makeTexture();
    oxCTexture engine;
    engine.setFilename(name.c_str());
    // A palette is made current before the update because building a variant for every team could
    // leave another one selected. Afterwards palette 0 must still be current and its variant,
    // number 1, bound.
    ctx->setTeamPalette(0);
    texture->update(&engine);
    ASSERT_NE(texture->getTeamSource(), nullptr);
    EXPECT_NE(texture->getVariant(0), nullptr);
    EXPECT_NE(texture->getVariant(1), nullptr);
    // Two palettes give variants 0 to 2: the plain one and one per team. With no third palette,
    // variant 3 stays null.
    EXPECT_NE(texture->getVariant(2), nullptr);
    EXPECT_EQ(texture->getVariant(3), nullptr);
    // The team palette in use stays in use, and its texture is the one bound.
    EXPECT_EQ(ctx->getTeamPalette(), 0);
    EXPECT_EQ(bound(device, 0), texture->getVariant(1));
}

TEST_F(DX8Texture, LockedPixelsReachTheDeviceAtUnlock) {
    oxCDX8Texture* texture = makeTexture();
    ASSERT_TRUE(texture->loadImage(makeImage(8, OX_PIXEL_A8R8G8B8, oxCColour(0u)), 0));
    EXPECT_EQ(texture->lock(), nullptr); // no device texture yet
    ctx->selectTexture(texture);
    void* bits = texture->lock();
    ASSERT_NE(bits, nullptr);
    // Locks do not nest: a second lock returns the same pointer, and the single unlock further
    // down ends both.
    EXPECT_EQ(texture->lock(), bits);
    texture->setPixel(3, 2, oxCColour(10, 20, 30, 40));
    oxCColour read(0u);
    texture->getPixel(&read, 3, 2);
    EXPECT_EQ(read, oxCColour(10, 20, 30, 40));
    // The raw word has alpha on top: 40, 10, 20, 30 are 0x28, 0x0A, 0x14, 0x1E.
    EXPECT_EQ(texture->getRawPixel(3, 2), 0x280A141Eu);
    texture->setRawPixel(4, 2, 0x11223344u);
    // Outside the texture: nothing read or written.
    texture->setPixel(8, 0, oxCColour(1, 1, 1, 1));
    texture->setPixel(-1, 0, oxCColour(1, 1, 1, 1));
    // Row 8 is one past the end. A refused read leaves the caller's colour alone, so the value
    // from the earlier getPixel remains, while getRawPixel answers 0.
    texture->getPixel(&read, 0, 8);
    EXPECT_EQ(read, oxCColour(10, 20, 30, 40));
    EXPECT_EQ(texture->getRawPixel(0, -1), 0u);
    // Nothing reaches the device before unlock.
    EXPECT_EQ(texel(texture->getVariant(0), 0, 3, 2), 0u);
    texture->unlock();
    EXPECT_FALSE(texture->isLocked());
    EXPECT_EQ(texel(texture->getVariant(0), 0, 3, 2), 0x280A141Eu);
    EXPECT_EQ(texel(texture->getVariant(0), 0, 4, 2), 0x11223344u);
    // Unlocked, the pixel operations do nothing.
    texture->setPixel(0, 0, oxCColour(255, 255, 255, 255));
    texture->fill(oxCColour(255, 255, 255, 255));
    // This pixel holds 0x280A141E, so a 0 from getRawPixel can also mean that the texture is not
    // locked. Locking again below shows that the unlocked setPixel and fill left no trace.
    EXPECT_EQ(texture->getRawPixel(3, 2), 0u);
    ASSERT_NE(texture->lock(), nullptr);
    EXPECT_EQ(texture->getRawPixel(0, 0), 0u);
    // fill, then select unlocks (and so uploads) by itself.
    texture->fill(oxCColour(0, 0, 255, 255));
    ctx->selectTexture(texture);
    EXPECT_FALSE(texture->isLocked());
    EXPECT_EQ(texel(texture->getVariant(0), 0, 7, 7), 0xFF0000FFu);
}

TEST_F(DX8Texture, FillTriangleCoversTheRowsBetweenItsEdges) {
    oxCDX8Texture* texture = makeTexture();
    ASSERT_TRUE(texture->loadImage(makeImage(8, OX_PIXEL_A8R8G8B8, oxCColour(0u)), 0));
    ctx->selectTexture(texture);
    ASSERT_NE(texture->lock(), nullptr);
    const oxCColour red(255, 0, 0, 255);
    texture->fillTriangle(0, 0, 4, 0, 0, 4, red);
    // Counts the red pixels of the 8 x 8 texture. It reads through getRawPixel, so the texture
    // must still be locked, otherwise the count would be 0.
    auto count = [&] {
        int n = 0;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                n += texture->getRawPixel(x, y) == red.getARGB();
        return n;
    };
    // Both ends of a row are included: row y runs from x = 0 to 4 - y. Row 0 has 5 pixels, row 3
    // has pixels 0 and 1, and row 4 just its corner, 15 in all.
    EXPECT_EQ(count(), 5 + 4 + 3 + 2 + 1);
    EXPECT_EQ(texture->getRawPixel(4, 0), red.getARGB());
    EXPECT_EQ(texture->getRawPixel(5, 0), 0u);
    EXPECT_EQ(texture->getRawPixel(1, 3), red.getARGB());
    EXPECT_EQ(texture->getRawPixel(2, 3), 0u);
    // Corners far outside are clamped to the texture.
    texture->fill(oxCColour(0u));
    texture->fillTriangle(-10, -10, 100, -10, -10, 100, red);
    // The long edge runs along x + y = 90, while the farthest pixel has 7 + 7 = 14, so the whole
    // texture lies inside the triangle.
    EXPECT_EQ(count(), 64);
    texture->fill(oxCColour(0u));
    texture->fillTriangle(0, 0, 5, 0, 3, 0, red); // no height: one row, its span
    EXPECT_EQ(count(), 0);
    texture->unlock();
}

TEST_F(DX8Texture, MipLevelsAndClearedBordersNeedTheMipMapSwitch) {
    oxCDX8Texture* texture = makeTexture();
    ASSERT_TRUE(
        texture->loadImage(makeImage(16, OX_PIXEL_A4R4G4B4, oxCColour(255, 255, 255, 255)), 0));
    ctx->selectTexture(texture);
    // With the switch off the call does nothing at all: no levels, and no cleared borders even
    // though this format has alpha.
    texture->buildMipMaps(true, true);
    EXPECT_FALSE(texture->isMipMapped());
    EXPECT_FALSE(texture->areBordersCleared());
    EXPECT_EQ(texel(texture->getVariant(0), 0, 0, 0), 0xFFFFu);

    // The switch comes with a mode change, which also destroys every texture.
    ctx->selectAdapter(0)->mipMapping = 1;
    ctx->changeMode();
    EXPECT_EQ(ctx->getNumTextures(), 0);
    // The mode change has deleted the old texture, so the pointer is replaced before it is used
    // again.
    texture = makeTexture();
    ASSERT_TRUE(
        texture->loadImage(makeImage(16, OX_PIXEL_A4R4G4B4, oxCColour(255, 255, 255, 255)), 0));
    // Without a device texture, building the levels makes it first.
    texture->buildMipMaps(true, true);
    gfxTexture* made = texture->getVariant(0);
    ASSERT_NE(made, nullptr);
    // 16, 8, 4, 2 and 1 make five levels.
    EXPECT_EQ(made->getLevelCount(), 5u);
    EXPECT_TRUE(texture->isMipMapped());
    EXPECT_TRUE(texture->areBordersCleared());
    EXPECT_EQ(texel(made, 0, 0, 0), 0u);
    EXPECT_EQ(texel(made, 0, 15, 7), 0u);
    EXPECT_EQ(texel(made, 0, 7, 15), 0u);
    EXPECT_EQ(texel(made, 0, 7, 7), 0xFFFFu);
    // Borders are cleared on each level by itself, not just on the largest: level 1 is 8 x 8, so
    // (0, 3) is an edge and (3, 3) is inside.
    EXPECT_EQ(texel(made, 1, 0, 3), 0u);
    EXPECT_EQ(texel(made, 1, 3, 3), 0xFFFFu);
    // Level 3 is 2 x 2 and has no inside, so clearing the border empties it.
    EXPECT_EQ(texel(made, 3, 1, 1), 0u);

    // A format without alpha keeps its borders.
    oxCDX8Texture* opaque = makeTexture("opaque");
    ASSERT_TRUE(opaque->loadImage(makeImage(8, OX_PIXEL_R5G6B5, oxCColour(255, 255, 255, 255)), 0));
    ctx->selectTexture(opaque);
    opaque->buildMipMaps(true, true);
    EXPECT_TRUE(opaque->isMipMapped());
    EXPECT_FALSE(opaque->areBordersCleared());
    EXPECT_EQ(texel(opaque->getVariant(0), 0, 0, 0), 0xFFFFu);
    EXPECT_EQ(texel(opaque->getVariant(0), 1, 0, 0), 0xFFFFu);
}

// A device that takes textures up to 64 x 64, so that a larger picture loads but its device
// texture cannot be made.
class DX8SmallTextures : public DX8Texture {
  protected:
    std::vector<gfxTestAdapter> adapters() override {
        gfxTestAdapter a = dx8test::defaultAdapter();
        a.caps.maxTextureWidth = a.caps.maxTextureHeight = 64;
        return {a};
    }
};

TEST_F(DX8SmallTextures, AFailedCreationLastsUntilTheNextPicture) {
    oxCDX8Texture* texture = makeTexture();
    // Loading fills just the driver's own copy and succeeds at 128. The device limit is met at the
    // select, which records the failure and leaves stage 0 empty.
    ASSERT_TRUE(texture->loadImage(makeImage(128, OX_PIXEL_R5G6B5, oxCColour(0u)), 0));
    ctx->selectTexture(texture);
    EXPECT_TRUE(texture->hasFailed());
    EXPECT_EQ(texture->getVariant(0), nullptr);
    EXPECT_EQ(bound(device, 0), nullptr);
    texture->buildMipMaps(true, false); // nothing to treat, and no endless retry
    // A new picture clears the failure, and at 32 it fits within the limit, so the next select
    // tries again and succeeds.
    ASSERT_TRUE(texture->loadImage(makeImage(32, OX_PIXEL_R5G6B5, oxCColour(0u)), 0));
    EXPECT_FALSE(texture->hasFailed());
    ctx->selectTexture(texture);
    EXPECT_NE(texture->getVariant(0), nullptr);
}

TEST_F(DX8Texture, APictureOfTheSameSizeAndFormatRefillsInPlace) {
    oxCDX8Texture* texture = makeTexture();
    ASSERT_TRUE(texture->loadImage(makeImage(8, OX_PIXEL_R5G6B5, oxCColour(255, 0, 0, 255)), 0));
    ctx->selectTexture(texture);
    gfxTexture* made = texture->getVariant(0);
    ASSERT_TRUE(texture->loadImage(makeImage(8, OX_PIXEL_R5G6B5, oxCColour(0, 0, 255, 255)), 0));
    // The device texture is kept and takes the new pixels during the load itself, with no select
    // between. Pointers to it stay good, and the kept copy changes along with it.
    EXPECT_EQ(texture->getVariant(0), made);
    EXPECT_EQ(texel(made, 0, 5, 5), 0x001Fu);
    EXPECT_EQ(texture->getPixelCopy()[0], 0x1F);
    // Same bytes, other format: made anew.
    ASSERT_TRUE(texture->loadImage(makeImage(8, OX_PIXEL_A4R4G4B4, oxCColour(0, 0, 255, 255)), 0));
    // Both formats need 8 * 8 * 2 = 128 bytes, so comparing byte counts would not be enough. The
    // old device texture is dropped and the slot stays null until the next select.
    EXPECT_EQ(texture->getVariant(0), nullptr);
    ctx->selectTexture(texture);
    EXPECT_EQ(texel(texture->getVariant(0), 0, 5, 5), 0xF00Fu);
}

TEST_F(DX8Texture, TheFamilyFindsSelectsAndDestroys) {
    oxCDX8Texture* a = makeTexture("a");
    oxCDX8Texture* b = makeTexture("b");
    EXPECT_EQ(ctx->getNumTextures(), 2);
    EXPECT_EQ(ctx->findTexture(oxCName("b")), b);
    EXPECT_EQ(ctx->findTexture(oxCName("c")), nullptr);
    // Textures are indexed from 0 in the order they were made, -1 stands for the current one, and
    // an index past the end gives null.
    EXPECT_EQ(ctx->getTexture(1), b);
    EXPECT_EQ(ctx->getTexture(2), nullptr);
    ASSERT_TRUE(a->loadImage(makeImage(4, OX_PIXEL_R5G6B5, oxCColour(0u)), 0));
    EXPECT_TRUE(ctx->selectTexture(a));
    EXPECT_EQ(ctx->getTexture(-1), a);
    // Selecting null returns false yet still does its work: the current texture is cleared and
    // stage 0 unbound.
    EXPECT_FALSE(ctx->selectTexture(nullptr));
    EXPECT_EQ(ctx->getTexture(-1), nullptr);
    EXPECT_EQ(bound(device, 0), nullptr);
    ctx->selectTexture(a);
    EXPECT_TRUE(ctx->destroyTexture(a));
    // Destroying the selected texture also clears the selection, so the context keeps no pointer
    // to it.
    EXPECT_EQ(ctx->getTexture(-1), nullptr);
    EXPECT_EQ(ctx->getNumTextures(), 1);
    EXPECT_FALSE(ctx->destroyTexture(nullptr));
    // A pointer to a texture that is gone is refused, not deleted again.
    EXPECT_FALSE(ctx->destroyTexture(a));
    EXPECT_EQ(ctx->getNumTextures(), 1);
}

TEST_F(DX8Texture, AModeChangeDestroysTexturesMaterialsAndImagesAndRemakesTheCursor) {
    oxCDeviceTexture* texture = ctx->createTexture(oxCName("t"));
    oxCDeviceMaterial* material = ctx->createMaterial(oxCName("m"));
    oxCImage* image = ctx->createImage(oxCName("i"));
    ctx->selectMaterial(material);
    ASSERT_NE(ctx->getDefaultMaterial(), nullptr);

    // The first change after open takes the record's parameters; the second keeps them.
    ctx->changeMode();
    // The cursor is taken after the first change, because the next one keeps the same parameters
    // and must leave this very texture alive while the objects made below go.
    oxCDeviceTexture* cursor = ctx->getCursorTexture();
    ASSERT_NE(cursor, nullptr);
    texture = ctx->createTexture(oxCName("t"));
    material = ctx->createMaterial(oxCName("m"));
    image = ctx->createImage(oxCName("i"));
    ctx->selectMaterial(material);
    ctx->changeMode();
    EXPECT_EQ(ctx->getNumTextures(), 0);
    EXPECT_EQ(ctx->getNumMaterials(), 0);
    EXPECT_EQ(ctx->getDefaultMaterial(), nullptr);
    EXPECT_EQ(ctx->getMaterial(-1), nullptr);
    // The default cursor pictures are images too: made again, the arrow current.
    EXPECT_EQ(ctx->getCursorTexture(), cursor);
    ASSERT_NE(ctx->findImage(oxCName("_ARROWCURSOR")), nullptr);
    EXPECT_NE(ctx->findImage(oxCName("_HANDCURSOR")), nullptr);
    EXPECT_EQ(ctx->getCursorImage(), ctx->findImage(oxCName("_ARROWCURSOR")));
    EXPECT_EQ(ctx->findImage(oxCName("i")), nullptr);
    // What the engine still names is not deleted twice.
    EXPECT_FALSE(ctx->destroyTexture(texture));
    EXPECT_FALSE(ctx->destroyMaterial(material));
    EXPECT_FALSE(ctx->destroyImage(image));

    // New parameters also make the cursor texture again.
    ctx->selectAdapter(0)->screenDepth = 32;
    // The new screen depth makes the parameters differ from the last change. The three images left
    // at the end are the default cursor pictures; everything else was destroyed.
    ctx->changeMode();
    ASSERT_NE(ctx->getCursorTexture(), nullptr);
    EXPECT_EQ(ctx->getCursorTexture()->getSize(), 16);
    EXPECT_EQ(ctx->getNumImages(), 3);
}

TEST_F(DX8Texture, CloseDeletesImagesAndTheCursorTextureAndTexturesAreRebuiltAfterOpen) {
    oxCDX8Texture* texture = makeTexture();
    ASSERT_TRUE(texture->loadImage(makeImage(4, OX_PIXEL_R5G6B5, oxCColour(0, 255, 0, 255)), 0));
    ctx->selectTexture(texture);
    ASSERT_NE(texture->getVariant(0), nullptr);
    EXPECT_EQ(ctx->getNumImages(), 4); // the source and the three cursor pictures
    ctx->close();
    EXPECT_EQ(ctx->getNumImages(), 0);
    EXPECT_EQ(ctx->getCursorTexture(), nullptr);
    EXPECT_EQ(ctx->getCursorImage(), nullptr);
    // Closing keeps the texture in the list and drops just its device copy, unlike a mode change,
    // which deletes the texture itself.
    EXPECT_EQ(ctx->getNumTextures(), 1);
    EXPECT_EQ(texture->getVariant(0), nullptr);

    ASSERT_TRUE(ctx->open(window, 640, 480, 3, true, 640, 480));
    // Opening again gives another device, so the fixture's pointer is renewed before anything uses
    // it.
    device = ctx->device();
    EXPECT_NE(ctx->getCursorTexture(), nullptr);
    EXPECT_EQ(ctx->getNumImages(), 3);
    ctx->selectTexture(texture);
    ASSERT_NE(texture->getVariant(0), nullptr);
    // The source image went with the close, so these texels can come only from the texture's kept
    // copy. Full green in 5-6-5 is 63 << 5, or 0x07E0.
    EXPECT_EQ(texel(texture->getVariant(0), 0, 3, 3), 0x07E0u);
}

TEST_F(DX8Texture, TheCursorTextureHoldsTheCursorPicture) {
    auto* cursor = static_cast<oxCDX8Texture*>(ctx->getCursorTexture());
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(ctx->findTexture(oxCName("cursor")), nullptr); // outside the list
    auto* arrow = static_cast<oxCDX8Image*>(ctx->findImage(oxCName("_ARROWCURSOR")));
    ASSERT_EQ(ctx->getCursorImage(), arrow);
    EXPECT_EQ(arrow->getOriginX(), 0);
    EXPECT_EQ(static_cast<oxCDX8Image*>(ctx->findImage(oxCName("_CROSSCURSOR")))->getOriginY(), 8);
    // 16 x 16 with an alpha channel: black outline, white inside, transparent background.
    EXPECT_EQ(cursor->getSize(), 16);
    EXPECT_TRUE(cursor->hasAlpha());
    // Reads a 16-bit pixel from the cursor's kept copy, not from the device. The size is asked for
    // at every call, so it stays right when the cursor shrinks from 16 to 2. At 16, pixel (1, 3)
    // starts at byte (3 * 16 + 1) * 2 = 98; past the end the result is 0xDEAD.
    auto copied = [&](int x, int y) {
        const std::vector<uint8_t>& p = cursor->getPixelCopy();
        const size_t at = (size_t(y) * size_t(cursor->getSize()) + size_t(x)) * 2;
        return at + 1 < p.size() ? uint32_t(p[at]) | uint32_t(p[at + 1]) << 8 : 0xDEADu;
    };
    EXPECT_EQ(copied(0, 0), 0xF000u);
    EXPECT_EQ(copied(1, 3), 0xFFFFu);
    EXPECT_EQ(copied(15, 15), 0u);

    ctx->setCursor(3, nullptr); // the hand
    EXPECT_EQ(ctx->getCursorShape(), 3);
    // Pixel (1, 3) tells the pictures apart: white in the arrow, black outline in the hand. Below,
    // it still shows the hand after the arrow has become current, which proves that nothing was
    // uploaded.
    EXPECT_EQ(copied(1, 3), 0xF000u);
    // Shape 0 clears the picture; 1 right after it changes the shape but uploads nothing.
    ctx->setCursor(0, nullptr);
    EXPECT_EQ(ctx->getCursorImage(), nullptr);
    ctx->setCursor(1, nullptr);
    EXPECT_EQ(ctx->getCursorImage(), arrow);
    EXPECT_EQ(copied(1, 3), 0xF000u);

    // The caller's picture: black becomes transparent, the rest 4-4-4-4.
    oxCImage* own = ctx->createImage(oxCName("pointer"));
    own->setSize(2, 2);
    own->fill(oxCColour(255, 255, 255, 255));
    own->setPixel(0, 0, oxCColour(0, 0, 0, 255));
    ctx->setCursor(4, own);
    // The caller's own image is converted in place, so it comes back in another format than it was
    // made in.
    EXPECT_EQ(own->getPixelFormat(), OX_PIXEL_A4R4G4B4);
    EXPECT_EQ(cursor->getSize(), 2);
    // Opaque black in a caller's picture becomes fully transparent, while the built-in pictures
    // keep their black outline as 0xF000.
    EXPECT_EQ(copied(0, 0), 0u);
    EXPECT_EQ(copied(1, 0), 0xFFFFu);
    ctx->destroyImage(own);
    // Destroying the image in use also clears it as the cursor picture, so no pointer to a deleted
    // image remains.
    EXPECT_EQ(ctx->getCursorImage(), nullptr);

    ctx->setCursorPosition(12, 34);
    ctx->setCursorColour(oxCColour(1, 2, 3, 4));
    EXPECT_EQ(ctx->getCursorX(), 12);
    EXPECT_EQ(ctx->getCursorY(), 34);
    EXPECT_EQ(ctx->getCursorColour(), oxCColour(1, 2, 3, 4));
}

} // namespace
