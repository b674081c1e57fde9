// oxCImageFile: TGA files of every supported type against ImageMagick's reading of them (the
// committed fixtures in data/tga, see fixtures.txt), row order, 16-bit and colour-map rules,
// run-length packets across rows, malformed and truncated files, the "_a.tga" rule, saving
// (sizes, depths, failures, and ImageMagick reading our files back), and deep copies.
#include "oxcrypt.h"
#include "oxfile.h"
#include "oximagefile.h"
#include "oxpalette.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <utility>
#include <vector>

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

namespace {

const std::string kFixtures = std::string(JX_TEST_DATA_DIR) + "/tga/";
const char* const kConvert = "/usr/bin/convert";

Bytes readFile(const std::string& path) {
    const std::string s = oxtest::readBytes(path);
    return Bytes(s.begin(), s.end());
}

void writeFile(const fs::path& path, const Bytes& bytes) {
    oxtest::writeBytes(path, std::string(bytes.begin(), bytes.end()));
}

// An 18-byte TGA header (id length 0, origin 0).
Bytes header(int type, int width, int height, int depth, int descriptor, int mapType = 0,
             int mapFirst = 0, int mapLength = 0, int mapBits = 0) {
    Bytes h(18, 0);
    auto put16 = [&h](size_t at, int v) {
        h[at] = uint8_t(v);
        h[at + 1] = uint8_t(v >> 8);
    };
    h[1] = uint8_t(mapType);
    h[2] = uint8_t(type);
    put16(3, mapFirst);
    put16(5, mapLength);
    h[7] = uint8_t(mapBits);
    put16(12, width);
    put16(14, height);
    h[16] = uint8_t(depth);
    h[17] = uint8_t(descriptor);
    return h;
}

Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

bool decode(oxCImageFile& image, const Bytes& file) {
    return image.loadMemory(file.data(), int(file.size()));
}

// ImageMagick's 16-bit channels are 5-bit values scaled to 255; ours are shifted left by 3.
int shifted5(int magick) {
    return ((magick * 31 + 127) / 255) << 3;
}

enum class ColourRule { Exact, Shifted5 };
enum class AlphaRule { Opaque, Magick, TopBitOfFile };

struct Fixture {
    const char* name;
    int type;
    oxImageFileFormat format;
    ColourRule colour;
    AlphaRule alpha;
};

// Every supported image type, both row orders, run-length and raw, 8/16/24/32-bit pixels and
// colour maps of 16, 24 and 32-bit entries.
const Fixture kFixtureTable[] = {
    {"t1_palette", 1, oxIMAGEFILE_INDEXED, ColourRule::Exact, AlphaRule::Opaque},
    // ImageMagick gives the colour map's alpha; palette colours are opaque here.
    {"t1_cmap32", 1, oxIMAGEFILE_INDEXED, ColourRule::Exact, AlphaRule::Opaque},
    {"t9_palette_rle_top", 9, oxIMAGEFILE_INDEXED, ColourRule::Exact, AlphaRule::Opaque},
    {"t9_cmap16_rle_top", 9, oxIMAGEFILE_INDEXED, ColourRule::Shifted5, AlphaRule::Opaque},
    {"t2_24", 2, oxIMAGEFILE_COLOUR, ColourRule::Exact, AlphaRule::Opaque},
    {"t2_24_top", 2, oxIMAGEFILE_COLOUR, ColourRule::Exact, AlphaRule::Opaque},
    {"t2_32", 2, oxIMAGEFILE_COLOUR, ColourRule::Exact, AlphaRule::Magick},
    // No attribute bits declared: ImageMagick reads it opaque, alpha here is the top bit.
    {"t2_16", 2, oxIMAGEFILE_COLOUR, ColourRule::Shifted5, AlphaRule::TopBitOfFile},
    {"t10_24_rle", 10, oxIMAGEFILE_COLOUR, ColourRule::Exact, AlphaRule::Opaque},
    {"t10_32_rle_top", 10, oxIMAGEFILE_COLOUR, ColourRule::Exact, AlphaRule::Magick},
    // One attribute bit declared: ImageMagick takes the top bit too. Packets span rows.
    {"t10_16_rle_top", 10, oxIMAGEFILE_COLOUR, ColourRule::Shifted5, AlphaRule::Magick},
    {"t3_grey", 3, oxIMAGEFILE_GREY, ColourRule::Exact, AlphaRule::Opaque},
    {"t11_grey_rle_top", 11, oxIMAGEFILE_GREY, ColourRule::Exact, AlphaRule::Opaque},
};

// The pixel of t2_16.tga (bottom-up, uncompressed, 7 x 5) at (x, y), read from the file.
bool topBitOfT2_16(const Bytes& file, int x, int y) {
    const size_t offset = 18 + (size_t(4 - y) * 7 + size_t(x)) * 2;
    return (file.at(offset + 1) & 0x80) != 0;
}

// Compares an image with an 8-bit RGBA dump, rows from the top.
void expectPixelsEqual(const oxCImageFile& image, const Bytes& rgba, const char* what) {
    ASSERT_EQ(rgba.size(), size_t(image.getWidth() * image.getHeight() * 4)) << what;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x) {
            const unsigned char* m = &rgba[size_t(y * image.getWidth() + x) * 4];
            EXPECT_EQ(image.getPixel(x, y), oxCColour(m[0], m[1], m[2], m[3]))
                << what << " at " << x << "," << y;
        }
}

class oxCImageFileDiskTest : public oxtest::TempDirTest {};

} // namespace

// ---- reading against ImageMagick -------------------------------------------------------------

TEST(oxCImageFileMagick, EveryFixtureDecodesToImageMagicksColours) {
    for (const Fixture& f : kFixtureTable) {
        SCOPED_TRACE(f.name);
        const std::string path = kFixtures + f.name + ".tga";
        const Bytes file = readFile(path);
        const Bytes magick = readFile(kFixtures + f.name + ".rgba");
        ASSERT_GE(file.size(), 18u);
        ASSERT_EQ(file[2], f.type);

        oxCImageFile image;
        ASSERT_TRUE(image.load(path.c_str(), false));
        ASSERT_EQ(image.getWidth(), 7);
        ASSERT_EQ(image.getHeight(), 5);
        ASSERT_EQ(image.getFormat(), f.format);
        EXPECT_EQ(image.getPalette() != nullptr, f.format == oxIMAGEFILE_INDEXED);
        ASSERT_EQ(magick.size(), 7u * 5u * 4u);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x) {
                const unsigned char* m = &magick[size_t(y * 7 + x) * 4];
                int r = m[0], g = m[1], b = m[2], a = 255;
                if (f.colour == ColourRule::Shifted5) {
                    r = shifted5(r);
                    g = shifted5(g);
                    b = shifted5(b);
                }
                if (f.alpha == AlphaRule::Magick)
                    a = m[3];
                else if (f.alpha == AlphaRule::TopBitOfFile)
                    a = topBitOfT2_16(file, x, y) ? 255 : 0;
                const oxCColour got = image.getPixel(x, y);
                EXPECT_EQ(got, oxCColour(r, g, b, a))
                    << "at " << x << "," << y << ": got " << got.getRed() << " " << got.getGreen()
                    << " " << got.getBlue() << " " << got.getAlpha();
            }

        // The same bytes decode the same from memory.
        oxCImageFile fromMemory;
        ASSERT_TRUE(decode(fromMemory, file));
        ASSERT_EQ(fromMemory.getFormat(), image.getFormat());
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x)
                ASSERT_EQ(fromMemory.getPixel(x, y), image.getPixel(x, y));
    }
}

TEST(oxCImageFileMagick, TheRuleDifferencesAreReallyExercised) {
    // The table's alpha and colour-map rules are only tested if the fixtures hold what
    // ImageMagick would show differently.
    const Bytes cmap32 = readFile(kFixtures + "t1_cmap32.rgba");
    const Bytes t16 = readFile(kFixtures + "t2_16.rgba");
    const Bytes t16file = readFile(kFixtures + "t2_16.tga");
    int translucent = 0, clearBits = 0;
    for (size_t i = 3; i < cmap32.size(); i += 4)
        translucent += cmap32[i] != 255;
    for (size_t i = 3; i < t16.size(); i += 4)
        ASSERT_EQ(t16[i], 255); // ImageMagick: opaque
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            clearBits += !topBitOfT2_16(t16file, x, y);
    EXPECT_GT(translucent, 0);
    EXPECT_GT(clearBits, 0);
}

TEST(oxCImageFileMagick, RunLengthGreyPacketsOverManyRowsMatchImageMagick) {
    // The larger type-11 fixture of the run-length codec's test (64 x 40, top-down), kept with
    // that test's data.
    const std::string codecData = std::string(JX_SOURCE_DIR) + "/engine/core/tests/data";
    const Bytes file = readFile(codecData + "/tga_rle_gray.tga");
    const std::string pgm = oxtest::readBytes(codecData + "/tga_rle_gray.pgm");
    const std::string head = "P5\n64 40\n255\n";
    ASSERT_EQ(pgm.substr(0, head.size()), head);
    oxCImageFile image;
    ASSERT_TRUE(decode(image, file));
    ASSERT_EQ(image.getFormat(), oxIMAGEFILE_GREY);
    ASSERT_EQ(image.getWidth(), 64);
    ASSERT_EQ(image.getHeight(), 40);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(image.getRaw()), 64 * 40),
              pgm.substr(head.size()));
}

// ---- the decoder's rules --------------------------------------------------------------------

TEST(oxCImageFile, DescriptorBit5ChoosesTheRowOrder) {
    // Two rows of one 24-bit pixel: red first in the file, then blue.
    const Bytes rows = {0, 0, 255, 255, 0, 0};
    oxCImageFile image;
    ASSERT_TRUE(decode(image, header(2, 1, 2, 24, 0) + rows));
    EXPECT_EQ(image.getPixel(0, 0), oxCColour(0, 0, 255, 255)); // last row of the file on top
    EXPECT_EQ(image.getPixel(0, 1), oxCColour(255, 0, 0, 255));
    ASSERT_TRUE(decode(image, header(2, 1, 2, 24, 0x20) + rows));
    EXPECT_EQ(image.getPixel(0, 0), oxCColour(255, 0, 0, 255));
    EXPECT_EQ(image.getPixel(0, 1), oxCColour(0, 0, 255, 255));
    // Attribute bits and the right-to-left bit are ignored.
    ASSERT_TRUE(decode(image, header(2, 1, 2, 24, 0x20 | 0x10 | 0x0F) + rows));
    EXPECT_EQ(image.getPixel(0, 0), oxCColour(255, 0, 0, 255));
}

TEST(oxCImageFile, SixteenBitAlphaComesFromTheTopBit) {
    oxCImageFile image;
    for (int depth : {15, 16}) {
        SCOPED_TRACE(depth);
        ASSERT_TRUE(decode(image, header(2, 4, 1, depth, 0x20) +
                                      Bytes{0x00, 0x7C, 0x00, 0xFC, 0xE0, 0x03, 0x1F, 0x80}));
        ASSERT_EQ(image.getFormat(), oxIMAGEFILE_COLOUR);
        EXPECT_EQ(image.getPixel(0, 0), oxCColour(248, 0, 0, 0));
        EXPECT_EQ(image.getPixel(1, 0), oxCColour(248, 0, 0, 255));
        EXPECT_EQ(image.getPixel(2, 0), oxCColour(0, 248, 0, 0));
        EXPECT_EQ(image.getPixel(3, 0), oxCColour(0, 0, 248, 255));
        EXPECT_TRUE(image.hasAlpha());
    }
}

TEST(oxCImageFile, RunLengthPacketsCarryOverIntoTheNextRow) {
    // 3 x 2, 24-bit: two raw pixels, a run of three (end of row 0, start of row 1), one raw.
    const Bytes packets = {0x01, 1, 2, 3, 4, 5, 6, 0x82, 7, 8, 9, 0x00, 10, 11, 12};
    oxCImageFile image;
    ASSERT_TRUE(decode(image, header(10, 3, 2, 24, 0x20) + packets));
    const oxCColour a(3, 2, 1, 255), b(6, 5, 4, 255), c(9, 8, 7, 255), d(12, 11, 10, 255);
    EXPECT_EQ(image.getPixel(0, 0), a);
    EXPECT_EQ(image.getPixel(1, 0), b);
    EXPECT_EQ(image.getPixel(2, 0), c);
    EXPECT_EQ(image.getPixel(0, 1), c);
    EXPECT_EQ(image.getPixel(1, 1), c);
    EXPECT_EQ(image.getPixel(2, 1), d);
    // Bottom-up: the same packets fill the bottom row first.
    ASSERT_TRUE(decode(image, header(10, 3, 2, 24, 0) + packets));
    EXPECT_EQ(image.getPixel(0, 1), a);
    EXPECT_EQ(image.getPixel(2, 0), d);
    // A raw packet over a row end, grey: 5 values over rows of 2, then a run of 1.
    ASSERT_TRUE(
        decode(image, header(11, 2, 3, 8, 0x20) + Bytes{0x04, 10, 20, 30, 40, 50, 0x80, 60}));
    const unsigned char want[6] = {10, 20, 30, 40, 50, 60};
    EXPECT_EQ(0, std::memcmp(image.getRaw(), want, 6));
}

TEST(oxCImageFile, ColourMapsFillTheirRangeOfThe256EntriesAndLeaveTheRestBlack) {
    // First entry 2, three 24-bit entries; pixels use indices 0, 2, 4 and 5.
    const Bytes map = {10, 20, 30, 40, 50, 60, 70, 80, 90};
    oxCImageFile image;
    ASSERT_TRUE(decode(image, header(1, 4, 1, 8, 0x20, 1, 2, 3, 24) + map + Bytes{0, 2, 4, 5}));
    ASSERT_EQ(image.getFormat(), oxIMAGEFILE_INDEXED);
    ASSERT_NE(image.getPalette(), nullptr);
    EXPECT_EQ(image.getPalette()->getSize(), 256);
    EXPECT_EQ(image.getPixel(0, 0), oxCColour(0, 0, 0, 255));
    EXPECT_EQ(image.getPixel(1, 0), oxCColour(30, 20, 10, 255));
    EXPECT_EQ(image.getPixel(2, 0), oxCColour(90, 80, 70, 255));
    EXPECT_EQ(image.getPixel(3, 0), oxCColour(0, 0, 0, 255));
    EXPECT_EQ(image.getRaw()[2], 4);
    EXPECT_FALSE(image.hasAlpha());

    // One-byte entries are grey; the map fills up to entry 255 exactly.
    ASSERT_TRUE(decode(image, header(1, 1, 1, 8, 0, 1, 254, 2, 8) + Bytes{77, 99} + Bytes{255}));
    EXPECT_EQ(image.getPixel(0, 0), oxCColour(99, 99, 99, 255));

    // A colour map before true-colour or grey pixels is skipped.
    ASSERT_TRUE(
        decode(image, header(2, 1, 1, 24, 0, 1, 0, 2, 16) + Bytes{1, 2, 3, 4} + Bytes{5, 6, 7}));
    EXPECT_EQ(image.getPixel(0, 0), oxCColour(7, 6, 5, 255));
    ASSERT_TRUE(decode(image, header(3, 1, 1, 8, 0, 1, 0, 1, 24) + Bytes{1, 2, 3} + Bytes{42}));
    EXPECT_EQ(image.getPixel(0, 0), oxCColour(42, 42, 42, 255));
}

TEST(oxCImageFile, MalformedHeadersAndColourMapsFail) {
    const Bytes pixel8 = {0};
    struct Case {
        const char* what;
        Bytes file;
    } cases[] = {
        {"short header", Bytes(17, 0)},
        {"colour map first 250 length 10",
         header(1, 1, 1, 8, 0, 1, 250, 10, 24) + Bytes(30, 1) + pixel8},
        {"colour-mapped without a map", header(1, 1, 1, 8, 0) + pixel8},
        {"colour map type 2 for indices",
         header(1, 1, 1, 8, 0, 2, 0, 1, 24) + Bytes(3, 1) + pixel8},
        {"16-bit indices", header(1, 1, 1, 16, 0, 1, 0, 2, 24) + Bytes(6, 1) + Bytes{0, 0}},
        {"entry size 6", header(1, 1, 1, 8, 0, 1, 0, 1, 6) + Bytes{1} + pixel8},
        {"entry size 39", header(1, 1, 1, 8, 0, 1, 0, 1, 39) + Bytes(5, 1) + pixel8},
        {"bad entry size on a skipped map",
         header(2, 1, 1, 24, 0, 1, 0, 1, 40) + Bytes(5, 1) + Bytes(3, 0)},
        {"colour map past the end", header(1, 1, 1, 8, 0, 1, 0, 4, 24) + Bytes(5, 1)},
        {"skipped map past the end", header(2, 1, 1, 24, 0, 1, 0, 4, 24) + Bytes(5, 1)},
        {"width 0", header(2, 0, 1, 24, 0) + Bytes(3, 0)},
        {"height 0", header(2, 1, 0, 24, 0) + Bytes(3, 0)},
        {"true colour of 8 bits", header(2, 1, 1, 8, 0) + pixel8},
        {"true colour of 20 bits", header(2, 1, 1, 20, 0) + Bytes(3, 0)},
        {"grey of 16 bits", header(3, 1, 1, 16, 0) + Bytes(2, 0)},
        {"type 0", header(0, 1, 1, 8, 0) + pixel8},
        {"type 32", header(32, 1, 1, 8, 0) + pixel8},
        {"type 4", header(4, 1, 1, 8, 0) + pixel8},
    };
    for (const Case& c : cases) {
        oxCImageFile image;
        EXPECT_FALSE(decode(image, c.file)) << c.what;
        EXPECT_EQ(image.getRaw(), nullptr) << c.what;
    }
    Bytes idTooLong = header(3, 1, 1, 8, 0) + pixel8;
    idTooLong[0] = 2;
    oxCImageFile image;
    EXPECT_FALSE(decode(image, idTooLong));
    idTooLong.insert(idTooLong.begin() + 18, {'i', 'd'});
    EXPECT_TRUE(decode(image, idTooLong)); // the id is skipped
    EXPECT_FALSE(image.loadMemory(nullptr, 40));
    EXPECT_FALSE(image.loadMemory(idTooLong.data(), 0));
}

TEST(oxCImageFile, EveryTruncationOfEveryFixtureFailsCleanly) {
    for (const Fixture& f : kFixtureTable) {
        SCOPED_TRACE(f.name);
        const Bytes file = readFile(kFixtures + f.name + ".tga");
        for (size_t n = 0; n < file.size(); ++n) {
            // A heap copy of exactly n bytes, so that a read past it is seen by the sanitizer.
            std::unique_ptr<unsigned char[]> cut(new unsigned char[n + 1]);
            std::memcpy(cut.get(), file.data(), n);
            oxCImageFile image;
            ASSERT_FALSE(image.loadMemory(cut.get(), int(n))) << n;
        }
    }
}

TEST(oxCImageFile, SizesTheDataCannotHoldAreRefusedBeforeAllocating) {
    oxCImageFile image;
    ASSERT_TRUE(image.setSize(2, 2, oxIMAGEFILE_GREY));
    image.getRaw()[0] = 7;
    // 65535 x 65535 pixels of 32 bits would need 16 GiB: refused at once, image untouched.
    const Bytes huge[] = {
        header(2, 65535, 65535, 32, 0) + Bytes(64, 0),
        header(10, 65535, 65535, 32, 0) + Bytes{0xFF, 1, 2, 3, 4},
        header(11, 65535, 65535, 8, 0) + Bytes(1000, 0xFF),
        header(1, 65535, 65535, 8, 0, 1, 0, 256, 32) + Bytes(1024, 0) + Bytes(10, 0),
    };
    for (const Bytes& file : huge) {
        EXPECT_FALSE(decode(image, file));
        EXPECT_EQ(image.getWidth(), 2);
        EXPECT_EQ(image.getRaw()[0], 7);
    }
    // Uncompressed data one byte short is refused the same way.
    EXPECT_FALSE(decode(image, header(2, 2, 2, 24, 0) + Bytes(11, 0)));
    EXPECT_EQ(image.getWidth(), 2);
    // Run-length data that ends early leaves the rows decoded so far (3 x 2 bottom-up: the
    // bottom row came first).
    EXPECT_FALSE(decode(image, header(10, 3, 2, 24, 0) + Bytes{0x82, 1, 2, 3, 0x81, 4, 5}));
    ASSERT_EQ(image.getWidth(), 3);
    EXPECT_EQ(image.getPixel(2, 1), oxCColour(3, 2, 1, 255));
    EXPECT_EQ(image.getPixel(0, 0), oxCColour(255, 255, 255, 255));
}

// ---- files, names, the scrambler --------------------------------------------------------------

TEST_F(oxCImageFileDiskTest, AlphaOnlyFollowsTheLowerCaseNameUnlessSwitchedOff) {
    // Red 200 with alpha 100, and red 10 with alpha 255; other channels differ from red.
    const Bytes file = header(2, 2, 1, 32, 0x20) + Bytes{1, 2, 200, 100, 50, 60, 10, 255};
    writeFile("shadow_a.tga", file);
    writeFile("plain.tga", file);

    oxCImageFile image;
    ASSERT_TRUE(image.load("shadow_a.tga", false));
    EXPECT_TRUE(image.useAlphaOnly());
    EXPECT_EQ(image.getPixel(0, 0), oxCColour(200, 200, 200, 100));
    EXPECT_EQ(image.getPixel(1, 0), oxCColour(10, 10, 10, 255));

    // The engine opens file names lower-cased, so this reads the same file; the rule still
    // looks at the name as given.
    ASSERT_TRUE(image.load("SHADOW_A.TGA", false));
    EXPECT_FALSE(image.useAlphaOnly());
    EXPECT_EQ(image.getPixel(0, 0), oxCColour(200, 2, 1, 100));
    ASSERT_TRUE(image.load("shadow_A.tga", false));
    EXPECT_FALSE(image.useAlphaOnly());
    ASSERT_TRUE(image.load("shadow_a.tga", true));
    EXPECT_FALSE(image.useAlphaOnly());
    ASSERT_TRUE(image.load("shadow_a.tga", false));
    ASSERT_TRUE(image.useAlphaOnly());
    ASSERT_TRUE(image.load("plain.tga", false));
    EXPECT_FALSE(image.useAlphaOnly());

    // loadMemory keeps the flag as it was; a refused file does not change it either.
    ASSERT_TRUE(image.load("shadow_a.tga", false));
    ASSERT_TRUE(decode(image, file));
    EXPECT_TRUE(image.useAlphaOnly());
    writeFile("broken.tga", header(7, 1, 1, 8, 0) + Bytes{0});
    EXPECT_FALSE(image.load("broken.tga", false));
    EXPECT_TRUE(image.useAlphaOnly());
}

TEST_F(oxCImageFileDiskTest, LoadUsesTheSearchPathsAndDescramblesWhenAsked) {
    const Bytes file = header(3, 2, 1, 8, 0x20) + Bytes{11, 22};
    Bytes scrambled = file;
    oxEncrypt(scrambled.data(), int(scrambled.size()));
    writeFile("gfx/plain.tga", file);
    writeFile("gfx/hidden.tga", scrambled);
    writeFile("gfx/empty.tga", {});

    oxCImageFile image;
    EXPECT_FALSE(image.load("plain.tga", false));
    oxCFile::addPath("gfx");
    ASSERT_TRUE(image.load("plain.tga", false));
    EXPECT_EQ(image.getPixel(1, 0), oxCColour(22, 22, 22, 255));
    EXPECT_FALSE(image.load("hidden.tga", false));

    oxCFile::setEncryption(true);
    ASSERT_TRUE(image.load("hidden.tga", false));
    EXPECT_EQ(image.getPixel(0, 0), oxCColour(11, 11, 11, 255));
    EXPECT_FALSE(image.loadMemory(scrambled.data(), int(scrambled.size()))); // never descrambled
    oxCFile::setEncryption(false);

    EXPECT_FALSE(image.load("empty.tga", false));
    EXPECT_FALSE(image.load("missing.tga", false));
    EXPECT_FALSE(image.load(nullptr, false));
}

// ---- in-memory images ------------------------------------------------------------------------

TEST(oxCImageFile, SetSizeAllocatesByFormat) {
    oxCImageFile image;
    EXPECT_EQ(image.getWidth(), 0);
    EXPECT_EQ(image.getRaw(), nullptr);
    EXPECT_EQ(image.getPixel(0, 0), oxCColour(0, 0, 0, 255));

    ASSERT_TRUE(image.setSize(3, 2, oxIMAGEFILE_COLOUR));
    EXPECT_EQ(image.getRawBPP(), 4);
    for (int i = 0; i < 3 * 2 * 4; ++i)
        ASSERT_EQ(image.getRaw()[i], 0xFF);
    EXPECT_EQ(image.getPalette(), nullptr);
    EXPECT_FALSE(image.hasAlpha());

    ASSERT_TRUE(image.setSize(3, 2, oxIMAGEFILE_INDEXED));
    EXPECT_EQ(image.getRawBPP(), 1);
    ASSERT_NE(image.getPalette(), nullptr);
    EXPECT_EQ(image.getPalette()->getSize(), 256);

    ASSERT_TRUE(image.setSize(3, 2, oxIMAGEFILE_GREY));
    EXPECT_EQ(image.getPalette(), nullptr);
    EXPECT_EQ(image.getRawBPP(), 1);

    ASSERT_TRUE(image.setSize(3, 2, oxImageFileFormat(5)));
    EXPECT_EQ(image.getRawBPP(), 0);
    EXPECT_EQ(image.getRaw(), nullptr);
    EXPECT_EQ(image.getPixel(0, 0), oxCColour(0, 0, 0, 255));
    image.setPixel(0, 0, oxCColour(1, 2, 3, 4)); // nothing to set

    EXPECT_FALSE(image.setSize(0, 2, oxIMAGEFILE_COLOUR));
    EXPECT_FALSE(image.setSize(2, -1, oxIMAGEFILE_GREY));
    EXPECT_EQ(image.getWidth(), 0);
    EXPECT_EQ(image.getRaw(), nullptr);
}

TEST(oxCImageFile, PixelsAreStoredAsTheFormatKeepsThem) {
    oxCImageFile image;
    ASSERT_TRUE(image.setSize(2, 2, oxIMAGEFILE_GREY));
    image.setPixel(1, 1, oxCColour(255, 255, 254, 3));
    EXPECT_EQ(image.getRaw()[3], 254);
    EXPECT_EQ(image.getPixel(1, 1), oxCColour(254, 254, 254, 255));
    for (auto [x, y] : {std::pair{-1, 0}, {2, 0}, {0, -1}, {0, 2}}) {
        image.setPixel(x, y, oxCColour(0, 0, 0, 0)); // ignored
        EXPECT_EQ(image.getPixel(x, y), oxCColour(0, 0, 0, 255));
    }

    ASSERT_TRUE(image.setSize(2, 1, oxIMAGEFILE_INDEXED));
    image.getPalette()->fillGreyscale();
    image.setPixel(0, 0, oxCColour(100, 110, 120, 0));
    EXPECT_EQ(image.getRaw()[0], 110);
    EXPECT_EQ(image.getPixel(0, 0), oxCColour(110, 110, 110, 255));

    ASSERT_TRUE(image.setSize(2, 1, oxIMAGEFILE_COLOUR));
    image.setPixel(1, 0, oxCColour(10, 20, 30, 254));
    const unsigned char bgra[4] = {30, 20, 10, 254};
    EXPECT_EQ(0, std::memcmp(image.getRaw() + 4, bgra, 4));
    EXPECT_EQ(image.getPixel(1, 0), oxCColour(10, 20, 30, 254));
    EXPECT_TRUE(image.hasAlpha());
}

TEST(oxCImageFile, CopiesOwnTheirPixelsAndPalette) {
    oxCImageFile source;
    ASSERT_TRUE(source.setSize(2, 2, oxIMAGEFILE_INDEXED));
    source.getPalette()->setColour(1, oxCColour(1, 2, 3, 255));
    source.getRaw()[3] = 1;

    oxCImageFile copy(source);
    oxCImageFile assigned;
    ASSERT_TRUE(assigned.setSize(5, 5, oxIMAGEFILE_COLOUR));
    assigned = source;
    source.getPalette()->setColour(1, oxCColour(9, 9, 9, 255));
    source.getRaw()[3] = 0;
    for (const oxCImageFile* image : {&copy, &assigned}) {
        ASSERT_EQ(image->getFormat(), oxIMAGEFILE_INDEXED);
        ASSERT_EQ(image->getWidth(), 2);
        EXPECT_NE(image->getRaw(), source.getRaw());
        EXPECT_NE(image->getPalette(), source.getPalette());
        EXPECT_EQ(image->getPixel(1, 1), oxCColour(1, 2, 3, 255));
    }
    const oxCImageFile& alias = assigned;
    assigned = alias;
    EXPECT_EQ(assigned.getPixel(1, 1), oxCColour(1, 2, 3, 255));
    assigned = oxCImageFile();
    EXPECT_EQ(assigned.getRaw(), nullptr);
    EXPECT_EQ(assigned.getPalette(), nullptr);
}

// ---- saving ----------------------------------------------------------------------------------

TEST_F(oxCImageFileDiskTest, ATwoByTwoSaveWritesThirtyBytesBottomRowFirst) {
    oxCImageFile image;
    ASSERT_TRUE(image.setSize(2, 2, oxIMAGEFILE_COLOUR));
    image.setPixel(0, 0, oxCColour(1, 2, 3, 255));
    image.setPixel(1, 0, oxCColour(4, 5, 6, 255));
    image.setPixel(0, 1, oxCColour(7, 8, 9, 255));
    image.setPixel(1, 1, oxCColour(10, 11, 12, 255));
    ASSERT_TRUE(image.save("two.tga"));
    const Bytes want = header(2, 2, 2, 24, 0) + Bytes{9, 8, 7, 12, 11, 10, 3, 2, 1, 6, 5, 4};
    EXPECT_EQ(readFile("two.tga"), want);

    image.setPixel(1, 1, oxCColour(10, 11, 12, 254)); // one pixel not opaque: 32 bits
    ASSERT_TRUE(image.save("two.tga"));
    const Bytes want32 =
        header(2, 2, 2, 32, 0) + Bytes{9, 8, 7, 255, 12, 11, 10, 254, 3, 2, 1, 255, 6, 5, 4, 255};
    EXPECT_EQ(readFile("two.tga"), want32);

    oxCImageFile back;
    ASSERT_TRUE(back.load("two.tga", false));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            EXPECT_EQ(back.getPixel(x, y), image.getPixel(x, y));
}

TEST_F(oxCImageFileDiskTest, GreyPaletteAndAlphaOnlyImagesAreSavedAsTrueColour) {
    oxCImageFile grey;
    ASSERT_TRUE(grey.setSize(1, 1, oxIMAGEFILE_GREY));
    grey.getRaw()[0] = 77;
    ASSERT_TRUE(grey.save("grey.tga"));
    EXPECT_EQ(readFile("grey.tga"), (header(2, 1, 1, 24, 0) + Bytes{77, 77, 77}));

    oxCImageFile indexed;
    ASSERT_TRUE(indexed.setSize(1, 1, oxIMAGEFILE_INDEXED));
    indexed.getPalette()->setColour(0, oxCColour(10, 20, 30, 0)); // palette alpha is not saved
    indexed.getRaw()[0] = 0;
    ASSERT_TRUE(indexed.save("indexed.tga"));
    EXPECT_EQ(readFile("indexed.tga"), (header(2, 1, 1, 24, 0) + Bytes{30, 20, 10}));

    writeFile("mask_a.tga", header(2, 1, 1, 32, 0) + Bytes{1, 2, 200, 100});
    oxCImageFile mask;
    ASSERT_TRUE(mask.load("mask_a.tga", false));
    ASSERT_TRUE(mask.save("mask_out.tga"));
    EXPECT_EQ(readFile("mask_out.tga"), (header(2, 1, 1, 32, 0) + Bytes{200, 200, 200, 100}));
}

TEST_F(oxCImageFileDiskTest, FailedSavesReportFailure) {
    oxCImageFile empty;
    EXPECT_FALSE(empty.save("empty.tga"));
    EXPECT_FALSE(fs::exists("empty.tga"));

    oxCImageFile image;
    ASSERT_TRUE(image.setSize(4, 4, oxIMAGEFILE_COLOUR));
    writeFile("blocker", {1}); // a file where the folder would have to be
    EXPECT_FALSE(image.save("blocker/x.tga"));
    EXPECT_FALSE(image.save(nullptr));

    ASSERT_TRUE(image.setSize(65536, 1, oxIMAGEFILE_GREY)); // wider than a TGA header holds
    EXPECT_FALSE(image.save("wide.tga"));

    // The file opens and takes its header, then the pixels hit a file-size limit.
    ASSERT_TRUE(image.setSize(64, 64, oxIMAGEFILE_COLOUR));
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool savedOk = image.save("limited.tga");
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(savedOk);
    EXPECT_EQ(fs::file_size("limited.tga"), 1000u);

    if (fs::exists("/dev/full")) {
        EXPECT_FALSE(image.save("/dev/full")); // opens, but no write succeeds
    }
}

TEST_F(oxCImageFileDiskTest, ImageMagickReadsOurFilesBackIdentically) {
    if (!fs::exists(kConvert))
        GTEST_SKIP() << kConvert
                     << " is missing: ImageMagick's reading of saved files is not checked";
    // A 32-bit image with alpha, a 24-bit one and a palette one, each saved and read by
    // ImageMagick with the file's row order applied.
    struct Case {
        const char* fixture;
        int depth;
    } cases[] = {{"t10_32_rle_top", 32}, {"t2_24", 24}, {"t1_palette", 24}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        oxCImageFile image;
        ASSERT_TRUE(image.load((kFixtures + c.fixture + ".tga").c_str(), false));
        const std::string out = std::string("saved_") + c.fixture + ".tga";
        ASSERT_TRUE(image.save(out.c_str()));
        ASSERT_EQ(readFile(out).at(16), c.depth);
        const std::string dump = (dir / (std::string(c.fixture) + ".rgba")).string();
        const std::string command = std::string(kConvert) + " " + (dir / out).string() +
                                    " -auto-orient -depth 8 rgba:" + dump + " 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        expectPixelsEqual(image, readFile(dump), c.fixture);
    }
}
