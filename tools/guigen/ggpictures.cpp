// Drawing the loading and splash pictures: a sky over a landscape in the colours of a terrain
// type, or a title card of rings and bands, each file its own variation.
#include "ggpictures.h"

#include "fgtga.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

// Channels run on the 0..255 scale but stay in double, so blends can be chained without rounding;
// put() converts them to bytes at the end.
struct Colour {
    double r, g, b;
};

// Linear blend: t = 0 gives a, t = 1 gives b. Because t is clamped, a ratio that overshoots ends
// at one of the two colours.
Colour mix(Colour a, Colour b, double t) {
    t = std::clamp(t, 0.0, 1.0);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// Sky, ground and highlight of each terrain type: desert, forest, volcanic, snow, jungle,
// outland.
struct Theme {
    // The middle part of the file name: "des" gives load_des_a.tga and load_des_b.tga.
    const char* word;
    Colour sky, ground, light;
};
const Theme kThemes[] = {
    {"des", {222, 190, 140}, {196, 150, 88}, {255, 230, 170}},
    {"for", {150, 190, 220}, {60, 110, 50}, {200, 230, 160}},
    {"vol", {90, 60, 60}, {60, 40, 36}, {250, 120, 40}},
    {"ice", {200, 220, 240}, {230, 236, 245}, {160, 190, 230}},
    {"jun", {120, 170, 130}, {40, 90, 40}, {230, 220, 120}},
    {"out", {70, 60, 110}, {90, 80, 70}, {200, 160, 230}},
};

// Does no bounds check: x and y must lie inside p, and rgba must already hold width * height * 4
// bytes. The clamp comes before the cast because converting an out-of-range double to uint8_t is
// undefined; fractions are cut off.
void put(ggPicture& p, int x, int y, Colour c) {
    uint8_t* o = &p.rgba[(size_t(y) * size_t(p.width) + size_t(x)) * 4];
    o[0] = uint8_t(std::clamp(c.r, 0.0, 255.0));
    o[1] = uint8_t(std::clamp(c.g, 0.0, 255.0));
    o[2] = uint8_t(std::clamp(c.b, 0.0, 255.0));
    o[3] = 255;
}

// Starts opaque white; both painters below then overwrite every pixel.
ggPicture blank() {
    return ggPicture{kWidth, kHeight, std::vector<uint8_t>(size_t(kWidth) * kHeight * 4, 255)};
}

// Sky fading to the horizon, then hills of the variant's shape over the ground, and a sun.
ggPicture landscape(const Theme& t, int variant) {
    ggPicture p = blank();
    const double phase = variant == 0 ? 0.0 : 1.7;
    const double sunX = variant == 0 ? 470.0 : 150.0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            // The two waves add at most 58 to 270, so the horizon stays within 212..328: the
            // division by it below never meets zero, and each column has both sky and ground.
            const double horizon = 270.0 + 40.0 * std::sin(x * 0.011 + phase) +
                                   18.0 * std::sin(x * 0.037 + 2.0 * phase);
            Colour c;
            if (y < horizon) {
                c = mix(t.light, t.sky, double(y) / horizon);
                const double d = std::hypot(x - sunX, y - 110.0);
                // The disc spans rows 70..150, above the highest possible hill. Its centre is pure
                // light and its rim an even blend with the sky: at d = 20, t is 0.25.
                if (d < 40.0)
                    c = mix(t.light, c, d / 40.0 * 0.5);
            } else {
                // Runs from 0 at the horizon to just under 1 in the bottom row, where the ground
                // is down to about half its brightness.
                const double depth = (y - horizon) / (kHeight - horizon + 1.0);
                c = mix(t.ground, mix(t.ground, {0, 0, 0}, 0.5), depth);
                // Furrows towards the viewer.
                if (std::fmod(x + (y - horizon) * (x - 320.0) / 200.0, 80.0) < 3.0)
                    c = mix(c, t.light, 0.25);
            }
            put(p, x, y, c);
        }
    }
    return p;
}

// Rings around a centre over a band of the card's colour.
ggPicture titleCard(Colour back, Colour ring, double cx, double cy, int bands) {
    ggPicture p = blank();
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const double d = std::hypot(x - cx, y - cy);
            Colour c = mix(back, {0, 0, 0}, double(y) / kHeight * 0.6);
            // A ring 6 pixels wide starts at every multiple of 48, the first being a dot at the
            // centre. Strength falls linearly to zero at 48 * bands: with 4 bands the limit is
            // 192, and the ring at 48 starts at 0.75.
            if (std::fmod(d, 48.0) < 6.0 && d < 48.0 * bands)
                c = mix(c, ring, 1.0 - d / (48.0 * bands));
            // A bar over rows 391..409, blended on top of any ring that crosses it.
            if (std::abs(y - 400) < 10)
                c = mix(c, ring, 0.6);
            put(p, x, y, c);
        }
    }
    return p;
}

struct SplashFile {
    const char* file;
    Colour back, ring;
    double cx, cy;
    int bands;
};
// Read by both the name list and the drawing, so a new row here is enough to add a splash. The
// splashusp rows differ only in cx, stepping from 480 down to 430.
const SplashFile kSplashes[] = {
    {"splashfirst.tga", {30, 30, 60}, {120, 150, 250}, 320, 220, 4},
    {"splashsecond.tga", {50, 20, 20}, {250, 180, 60}, 320, 220, 5},
    {"splashgame.tga", {20, 50, 30}, {238, 208, 0}, 320, 200, 6},
    {"splashshots.tga", {40, 40, 40}, {200, 200, 200}, 160, 160, 3},
    {"splashusp.tga", {20, 20, 70}, {123, 148, 244}, 480, 240, 5},
    {"splashusp_f.tga", {20, 20, 70}, {123, 148, 244}, 470, 240, 5},
    {"splashusp_g.tga", {20, 20, 70}, {123, 148, 244}, 460, 240, 5},
    {"splashusp_s.tga", {20, 20, 70}, {123, 148, 244}, 450, 240, 5},
    {"splashusp_i.tga", {20, 20, 70}, {123, 148, 244}, 440, 240, 5},
    {"splashusp_p.tga", {20, 20, 70}, {123, 148, 244}, 430, 240, 5},
};

} // namespace

// Built once, on the first call: six "a" landscapes, six "b", the generic card, then the ten
// splashes, 23 names in all.
const std::vector<std::string>& ggPictureFiles() {
    static const std::vector<std::string> files = [] {
        std::vector<std::string> out;
        for (const char* variant : {"a", "b"})
            for (const Theme& t : kThemes)
                out.push_back(std::string("load_") + t.word + "_" + variant + ".tga");
        out.push_back("load_gen_a.tga");
        for (const SplashFile& s : kSplashes)
            out.push_back(s.file);
        return out;
    }();
    return files;
}

// Rebuilds the landscape names and compares them exactly, case included, so their pattern must
// stay in step with ggPictureFiles().
ggPicture ggDrawPicture(const std::string& file) {
    for (const Theme& t : kThemes)
        for (int variant = 0; variant < 2; ++variant)
            if (file == std::string("load_") + t.word + (variant ? "_b.tga" : "_a.tga"))
                return landscape(t, variant);
    if (file == "load_gen_a.tga")
        return titleCard({60, 70, 90}, {160, 180, 210}, 320, 240, 7);
    for (const SplashFile& s : kSplashes)
        if (file == s.file)
            return titleCard(s.back, s.ring, s.cx, s.cy, s.bands);
    return {};
}

bool ggStagePictures(const std::string& stage, FILE* progress, std::string& error) {
    const std::filesystem::path folder = std::filesystem::path(stage) / ggArchiveFolder();
    std::error_code ec;
    // The error_code overload reports through ec instead of throwing, and a folder that already
    // exists is no error.
    std::filesystem::create_directories(folder, ec);
    for (const std::string& file : ggPictureFiles()) {
        const ggPicture p = ggDrawPicture(file);
        const std::string path = (folder / file).string();
        // The first failed write ends the run, leaving the files written before it in place.
        if (!fgWriteTga(path, p.width, p.height, p.rgba.data(), error))
            return false;
        if (progress)
            std::fprintf(progress, "guigen: %s\n", path.c_str());
    }
    return true;
}
