// Golden-image comparison of the driver's tests.
#include "golden.h"

#include "gfxtesthooks.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_TGA
#define STB_IMAGE_WRITE_IMPLEMENTATION
// Reads the device's back buffer into a picture, loads and saves pictures through stb, and
// compares them pixel by pixel. A check saves what was drawn, then either writes it as the new
// reference or loads the reference and counts the pixels that are off, saving the reference and a
// marked copy when there are too many. Pixels are held as 0xAARRGGBB throughout, and comparisons
// look at the lower 24 bits only. An empty picture stands for a failed read.
#define STBIW_ZLIB_COMPRESS deflateWithZlib
// Declared ahead of the stb headers because their implementation, compiled right here, calls it
// through the macro above.
static unsigned char* deflateWithZlib(unsigned char* data, int length, int* outLength, int level);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wtype-limits"
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <unistd.h>
#include <zlib.h>

// stb's own deflate, built with the sanitizers, took about a sixth of a golden-image suite's
// processor time writing the pictures every check leaves; zlib's (the system's, not
// instrumented) writes the same pixels at the level asked, where stb's raised any level below 5
// to 5: the front end's golden-image suite took 14 % less processor time. The buffer is the
// caller's to free, as stb's own is.
static unsigned char* deflateWithZlib(unsigned char* data, int length, int* outLength, int level) {
    // The worst-case size for this input, so compress2 cannot run out of room; the call then
    // overwrites it with the length really used.
    uLongf size = compressBound(uLong(length));
    auto* out = static_cast<unsigned char*>(std::malloc(size));
    // Either failure ends here: free accepts the null of a failed malloc, and the null returned
    // makes stb's PNG writer fail in turn.
    if (!out || compress2(out, &size, data, uLong(length), level) != Z_OK) {
        std::free(out);
        return nullptr;
    }
    *outLength = int(size);
    return out;
}

namespace dx8golden {

namespace {

int channel(uint32_t argb, int shift) {
    return int((argb >> shift) & 0xFFu);
}

// The worst channel decides, not the sum. 0xC828A0 against 0x1E1E28 differs by 170, 10 and 120, so
// the answer is 170. Alpha is left out.
int largestChannelDifference(uint32_t a, uint32_t b) {
    int worst = 0;
    for (int shift : {16, 8, 0})
        worst = std::max(worst, std::abs(channel(a, shift) - channel(b, shift)));
    return worst;
}

// Whether a pixel within tolerance.shift of (x, y) in the picture has the colour (each channel
// within tolerance.channel).
bool colourNear(const Picture& picture, int x, int y, uint32_t colour, const Tolerance& tolerance) {
    // A shift of 1 searches the 3 x 3 block around the pixel; 0 or a negative shift looks at the
    // pixel alone.
    const int r = std::max(0, tolerance.shift);
    for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx) {
            const int px = x + dx, py = y + dy;
            // Neighbours outside the picture are skipped, so a pixel on the border has fewer
            // places to find its colour. The bounds test must come first, as at() does no
            // checking.
            if (px >= 0 && py >= 0 && px < picture.width && py < picture.height &&
                largestChannelDifference(picture.at(px, py), colour) <= tolerance.channel)
                return true;
        }
    return false;
}

bool loadWithStb(const std::string& path, Picture* out) {
    int w = 0, h = 0, n = 0;
    // Asking for 4 channels makes stb expand every picture to R, G, B, A bytes, so the loop below
    // can read p[3] even when the file has no alpha. On failure the output is left untouched.
    unsigned char* rgba = stbi_load(path.c_str(), &w, &h, &n, 4);
    if (!rgba)
        return false;
    out->width = w;
    out->height = h;
    out->pixels.resize(size_t(w) * size_t(h));
    for (size_t i = 0; i < out->pixels.size(); ++i) {
        const unsigned char* p = rgba + 4 * i;
        out->pixels[i] = uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }
    stbi_image_free(rgba);
    return true;
}

bool updateRequested() {
    // Only the exact value 1 counts; unset, empty or any other text leaves the references alone.
    const char* v = std::getenv("JX_UPDATE_GOLDEN");
    return v && std::string(v) == "1";
}

} // namespace

std::string referenceFolder() {
    return std::string(JX_SOURCE_DIR) + "/renderdriver/tests/golden";
}

std::string artefactFolder() {
    const char* base = std::getenv("JX_ARTEFACTS");
    // A variable set to nothing is treated like an unset one, which puts the folder under the
    // current directory.
    std::string folder = std::string(base && *base ? base : ".") + "/golden";
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    return folder;
}

Picture readBackBuffer(gfxDevice* device) {
    Picture p;
    // The stand-in saves the back buffer at full colour depth (even a 16-bit one is drawn with
    // 8 bits a channel), as a TGA picture that is read back at once.
    static int taken = 0;
    // The process number and the running count keep test programs that share the folder from
    // overwriting each other's file between the save and the read.
    const std::string path = artefactFolder() + "/backbuffer-" + std::to_string(getpid()) + "-" +
                             std::to_string(++taken) + ".tga";
    // When the save or the load fails, the picture stays empty, which is what matchesGolden tests
    // for.
    if (gfxTestSaveBackBuffer(device, path.c_str()))
        loadWithStb(path, &p);
    std::remove(path.c_str());
    return p;
}

bool loadPng(const std::string& path, Picture* out) {
    return loadWithStb(path, out);
}

bool loadTga(const std::string& path, Picture* out) {
    return loadWithStb(path, out);
}

namespace {

// zlib's levels: 1 for the pictures a run leaves to look at (written on every check, where the
// default level's search took a few per cent of a checked scene's time), the default 8 for the
// references kept in the sources. The quick pictures take no per-line filter: stb chooses one by
// writing each line in all five, which cost as much as the compression.
constexpr int kQuickLevel = 1;
constexpr int kCompactLevel = 8;
constexpr int kBestFilter = -1;
constexpr int kNoFilter = 0;

bool writePng(const std::string& path, const Picture& picture, int level) {
    if (picture.width <= 0 || picture.height <= 0)
        return false;
    std::vector<unsigned char> rgb(size_t(picture.width) * size_t(picture.height) * 3);
    for (size_t i = 0; i < picture.pixels.size(); ++i) {
        rgb[3 * i + 0] = uint8_t(channel(picture.pixels[i], 16));
        rgb[3 * i + 1] = uint8_t(channel(picture.pixels[i], 8));
        rgb[3 * i + 2] = uint8_t(channel(picture.pixels[i], 0));
    }
    // Both settings are globals of stb, so they are set before each write; otherwise a reference
    // would inherit the quick settings of the picture saved just before it.
    stbi_write_png_compression_level = level;
    stbi_write_force_png_filter = level == kQuickLevel ? kNoFilter : kBestFilter;
    return stbi_write_png(path.c_str(), picture.width, picture.height, 3, rgb.data(),
                          picture.width * 3) != 0;
}

} // namespace

bool savePng(const std::string& path, const Picture& picture) {
    return writePng(path, picture, kQuickLevel);
}

testing::AssertionResult samePicture(const Picture& a, const Picture& b) {
    if (a.width != b.width || a.height != b.height)
        return testing::AssertionFailure()
               << a.width << "x" << a.height << " against " << b.width << "x" << b.height;
    size_t off = 0, first = 0;
    // The XOR leaves bits only where the two differ, and the mask drops alpha. The counter is
    // still 0 at the first difference, so its index is kept once.
    for (size_t i = 0; i < a.pixels.size(); ++i)
        if (((a.pixels[i] ^ b.pixels[i]) & 0x00FFFFFFu) != 0 && off++ == 0)
            first = i;
    if (off == 0)
        return testing::AssertionSuccess();
    char text[96];
    // An index turns back into a position by the row length: in a picture 64 wide, 1970 is column
    // 50 (1970 % 64) of row 30 (1970 / 64).
    std::snprintf(text, sizeof text, "%zu pixels differ, the first at (%d, %d): %06x against %06x",
                  off, int(first % size_t(a.width)), int(first / size_t(a.width)),
                  unsigned(a.pixels[first] & 0xFFFFFFu), unsigned(b.pixels[first] & 0xFFFFFFu));
    return testing::AssertionFailure() << text;
}

testing::AssertionResult withinTolerance(const Picture& drawn, const Picture& expected,
                                         Tolerance tolerance, Picture* offPixels) {
    if (expected.width != drawn.width || expected.height != drawn.height)
        return testing::AssertionFailure()
               << "drawn " << drawn.width << "x" << drawn.height << ", reference " << expected.width
               << "x" << expected.height;
    // The copy gives the marked picture its size; the loop overwrites every pixel of it.
    Picture diff = expected;
    size_t off = 0, first = 0;
    for (int y = 0; y < drawn.height; ++y)
        for (int x = 0; x < drawn.width; ++x) {
            const uint32_t d = drawn.at(x, y), e = expected.at(x, y);
            // The cheap direct comparison comes first, and the neighbourhood is searched only when
            // it fails. Both directions are needed: where a lone point is missing, the drawn
            // background is easily found nearby in the reference, but the point's colour is
            // nowhere near in the drawing.
            const bool same =
                largestChannelDifference(d, e) <= tolerance.channel ||
                (colourNear(expected, x, y, d, tolerance) && colourNear(drawn, x, y, e, tolerance));
            const size_t i = size_t(y) * size_t(drawn.width) + size_t(x);
            if (!same) {
                if (off++ == 0)
                    first = i;
                diff.pixels[i] = 0xFFFF0000u;
            } else {
                // Shifting the whole word divides each channel by 4, and the mask removes the two
                // bits that slide in from the channel above: 0xC828A0 becomes 0x320A28.
                diff.pixels[i] = 0xFF000000u | ((e >> 2) & 0x003F3F3Fu);
            }
        }
    // A negative allowance counts as 0. On a pass the marked picture is not handed over, so the
    // caller's stays as it was.
    if (off <= size_t(std::max(0, tolerance.pixels)))
        return testing::AssertionSuccess();
    if (offPixels)
        *offPixels = std::move(diff);
    char where[96];
    std::snprintf(where, sizeof where, "the first at (%d, %d): %06x where %06x was expected",
                  int(first % size_t(drawn.width)), int(first / size_t(drawn.width)),
                  unsigned(drawn.pixels[first] & 0xFFFFFFu),
                  unsigned(expected.pixels[first] & 0xFFFFFFu));
    return testing::AssertionFailure()
           << off << " pixels are off (" << tolerance.pixels << " may be; a colour may differ by "
           << tolerance.channel << " and move by " << tolerance.shift << " pixels), " << where;
}

testing::AssertionResult matchesGolden(gfxDevice* device, const std::string& name,
                                       Tolerance tolerance) {
    const Picture drawn = readBackBuffer(device);
    if (drawn.pixels.empty())
        return testing::AssertionFailure() << "the back buffer could not be read";
    return matchesGolden(drawn, referenceFolder(), name, tolerance);
}

testing::AssertionResult matchesGolden(const Picture& drawn, const std::string& folder,
                                       const std::string& name, Tolerance tolerance) {
    if (drawn.pixels.empty())
        return testing::AssertionFailure() << "nothing was drawn";
    const std::string out = artefactFolder() + "/" + name;
    // Saved before the reference is looked for, so that a first run without one still leaves a
    // picture to judge.
    savePng(out + ".png", drawn);

    const std::string reference = folder + "/" + name + ".png";
    // This branch returns before any comparison, so in update mode a picture passes however far it
    // is from the old reference.
    if (updateRequested()) {
        std::error_code ignored;
        std::filesystem::create_directories(folder, ignored);
        if (!writePng(reference, drawn, kCompactLevel))
            return testing::AssertionFailure() << "could not write " << reference;
        std::printf("golden image %s written: look at it before committing it\n",
                    reference.c_str());
        return testing::AssertionSuccess();
    }

    Picture expected;
    if (!loadPng(reference, &expected))
        return testing::AssertionFailure()
               << "no reference " << reference << " (run with JX_UPDATE_GOLDEN=1 to make it; "
               << "what was drawn is in " << out << ".png)";
    // Checked here as well as in withinTolerance so that a wrong size returns before the saves
    // below: with no marked picture made, there would be nothing to write.
    if (expected.width != drawn.width || expected.height != drawn.height)
        return testing::AssertionFailure()
               << name << ": drawn " << drawn.width << "x" << drawn.height << ", reference "
               << expected.width << "x" << expected.height;

    Picture diff;
    const testing::AssertionResult same = withinTolerance(drawn, expected, tolerance, &diff);
    if (!same) {
        // Written only on a mismatch, next to the drawn picture, under the same name with a
        // different ending.
        savePng(out + ".expected.png", expected);
        savePng(out + ".diff.png", diff);
        return testing::AssertionFailure()
               << name << ": " << same.message() << "; see " << out << ".diff.png";
    }
    return testing::AssertionSuccess();
}

} // namespace dx8golden
