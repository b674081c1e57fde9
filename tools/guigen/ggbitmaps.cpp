// Drawing the cursor frames and the error box, and packing the sets into their archives.
#include "ggbitmaps.h"

#include "fgtga.h"
#include "shell/bitmapsets.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

namespace {

constexpr double kPi = 3.14159265358979323846;

// No alpha here, since Canvas::dot writes every pixel opaque.
struct Colour {
    uint8_t r, g, b;
};

// The shapes all draw through dot, later ones covering earlier ones, so the order of calls decides
// what shows.
class Canvas {
  public:
    // The pixels start as zeros and every fourth byte, from index 3, is then set to 255: an opaque
    // black ground.
    Canvas(int w, int h) : p{w, h, std::vector<uint8_t>(size_t(w) * size_t(h) * 4, 0)} {
        for (size_t i = 3; i < p.rgba.size(); i += 4)
            p.rgba[i] = 255;
    }
    void dot(int x, int y, Colour c) {
        // Clipping happens here alone. The shapes rely on it, since frames that grow or shift can
        // pass the edge of the canvas.
        if (x < 0 || y < 0 || x >= p.width || y >= p.height)
            return;
        uint8_t* o = &p.rgba[(size_t(y) * size_t(p.width) + size_t(x)) * 4];
        o[0] = c.r;
        o[1] = c.g;
        o[2] = c.b;
        o[3] = 255;
    }
    // Both corners are included: fill(0, 0, 255, 95) covers 256 x 96 pixels. If an end lies before
    // its start, nothing is drawn.
    void fill(int x0, int y0, int x1, int y1, Colour c) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                dot(x, y, c);
    }
    // A line two pixels thick.
    void line(double x0, double y0, double x1, double y1, Colour c) {
        // The longer extent rounded up, plus one, puts the samples less than a pixel apart, so the
        // line has no gaps; it is also at least 1, so a line of no length doesn't divide by zero.
        // From (2, 2) to (2, 24) the extent is 22, which gives 23 steps and 24 samples.
        const int steps = int(std::ceil(std::max(std::fabs(x1 - x0), std::fabs(y1 - y0)))) + 1;
        for (int i = 0; i <= steps; ++i) {
            const double t = double(i) / steps;
            const int x = int(std::lround(x0 + (x1 - x0) * t));
            const int y = int(std::lround(y0 + (y1 - y0) * t));
            dot(x, y, c);
            // The second pixel is always to the right, so a level line is still one pixel high.
            dot(x + 1, y, c);
        }
    }
    // One dot every 3 degrees, 120 in all. Neighbours lie about 0.052 x r apart, which stays under
    // a pixel up to a radius of about 19; a larger ring starts to show gaps.
    void ring(double cx, double cy, double r, Colour c) {
        for (int a = 0; a < 360; a += 3)
            dot(int(std::lround(cx + r * std::cos(a * kPi / 180))),
                int(std::lround(cy + r * std::sin(a * kPi / 180))), c);
    }
    void disc(double cx, double cy, double r, Colour c) {
        for (int y = int(cy - r); y <= int(cy + r); ++y)
            for (int x = int(cx - r); x <= int(cx + r); ++x)
                if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r)
                    dot(x, y, c);
    }
    void triangle(double ax, double ay, double bx, double by, double cx, double cy, Colour c) {
        const int x0 = int(std::floor(std::min({ax, bx, cx}))),
                  x1 = int(std::ceil(std::max({ax, bx, cx})));
        const int y0 = int(std::floor(std::min({ay, by, cy}))),
                  y1 = int(std::ceil(std::max({ay, by, cy})));
        // The sign of this cross product tells on which side of the line from p to q the point
        // lies; 0 means on the line.
        const auto side = [](double px, double py, double qx, double qy, double x, double y) {
            return (qx - px) * (y - py) - (qy - py) * (x - px);
        };
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                const double s1 = side(ax, ay, bx, by, x, y), s2 = side(bx, by, cx, cy, x, y),
                             s3 = side(cx, cy, ax, ay, x, y);
                // Inside means on the same side of all three edges. Accepting both signs lets
                // callers give the corners in either turning order, and the zeros include the
                // edges themselves.
                if ((s1 >= 0 && s2 >= 0 && s3 >= 0) || (s1 <= 0 && s2 <= 0 && s3 <= 0))
                    dot(x, y, c);
            }
    }
    // Moves the pixels out, so this must be the last call on a canvas: a later dot would index
    // into storage that is gone.
    ggPicture take() { return std::move(p); }

  private:
    ggPicture p;
};

// The family of a file name and its frame number (the digits before ".tga"; 0 without).
void splitName(const char* file, std::string& family, int& frame) {
    // Cuts at the first dot, then walks back over the trailing digits: "lmine12.tga" gives family
    // "lmine" and frame 12, "grab.tga" gives "grab" and 0.
    std::string name(file);
    name = name.substr(0, name.find('.'));
    size_t digits = name.size();
    while (digits > 0 && name[digits - 1] >= '0' && name[digits - 1] <= '9')
        --digits;
    family = name.substr(0, digits);
    frame = digits < name.size() ? std::atoi(name.c_str() + digits) : 0;
}

// A pointer arrow with its tip at the top left.
void arrow(Canvas& c, Colour fillColour) {
    // The fill goes first so that the dark outlines stay visible on top of it.
    c.triangle(2, 2, 2, 24, 18, 18, fillColour);
    c.line(2, 2, 2, 24, {40, 40, 40});
    c.line(2, 2, 18, 18, {40, 40, 40});
    c.line(9, 20, 14, 29, fillColour);
}

// The frame number moves a family's picture through phase, pulse or a plain pixel shift. "move",
// "nogo" and the fallback arrow ignore it, so their frames are all alike. A family without a
// branch gets the arrow.
ggPicture cursorFrame(const std::string& family, int frame) {
    Canvas c(32, 32);
    // Frame 8 therefore looks like frame 0 in the families that turn.
    const double phase = frame * kPi / 4; // eight steps a turn
    // Unlike phase this doesn't wrap: the "attack" ring has radius 10 at frame 0 and 13 at frame
    // 2.
    const double pulse = 1.5 * frame;
    if (family == "attack") {
        // Drawn white: the pointer tints it red in reach and yellow out of it.
        const Colour white{250, 250, 250};
        c.ring(16, 16, 10 + pulse, white);
        c.line(16, 1, 16, 11, white);
        c.line(16, 21, 16, 31, white);
        c.line(1, 16, 11, 16, white);
        c.line(21, 16, 31, 16, white);
    } else if (family == "bomb") {
        c.disc(16, 18, 9, {250, 140, 20});
        c.line(16, 9, 22 + pulse, 3, {255, 230, 90});
    } else if (family == "disarmdpack" || family == "dpack") {
        const Colour box = family == "dpack" ? Colour{200, 170, 40} : Colour{90, 180, 250};
        c.fill(8, 10, 24, 24, box);
        // Rows count downward, so a growing phase turns the hand clockwise: at frame 2 it points
        // straight down, to (16, 25).
        c.line(16 + 8 * std::cos(phase), 17 + 8 * std::sin(phase), 16, 17, {250, 250, 250});
    } else if (family == "enter" || family == "exit" || family == "eject" || family == "land") {
        const Colour green = family == "eject" ? Colour{250, 150, 40} : Colour{60, 220, 90};
        const bool down = family == "enter" || family == "land";
        // Two pixels a frame, added for the downward arrows and subtracted for the upward ones. At
        // frame 3 the downward tip reaches row 28, the top of the bar, which is drawn last and so
        // stays whole.
        const double shift = frame * 2;
        if (down)
            c.triangle(8, 10 + shift, 24, 10 + shift, 16, 22 + shift, green);
        else
            c.triangle(8, 22 - shift, 24, 22 - shift, 16, 10 - shift, green);
        c.fill(6, 28, 26, 29, family == "land" ? Colour{160, 160, 160} : green);
    } else if (family == "grab") {
        c.fill(9, 12, 23, 26, {230, 200, 160});
        // Four fingers three pixels wide with one-pixel gaps: columns 9-11, 13-15, 17-19 and
        // 21-23, ending flush with the palm. Each frame lowers their tips by a row.
        for (int f = 0; f < 4; ++f)
            c.fill(9 + f * 4, 2 + frame, 11 + f * 4, 12, {230, 200, 160});
    } else if (family == "lmine" || family == "seamine") {
        const Colour body = family == "lmine" ? Colour{140, 140, 120} : Colour{40, 90, 200};
        c.disc(16, 16, 8, body);
        // Three spikes: no two of the eight turns look alike.
        for (int k = 0; k < 3; ++k) {
            // The spikes stand 120 degrees apart, so the figure repeats only after a multiple of
            // 120; steps of 45 degrees first reach one at frame 8.
            const double a = phase + k * 2 * kPi / 3;
            c.line(16, 16, 16 + 13 * std::cos(a), 16 + 13 * std::sin(a), body);
        }
    } else if (family == "move") {
        c.triangle(16, 3, 6, 17, 26, 17, {60, 220, 90});
        c.fill(12, 17, 20, 29, {60, 220, 90});
    } else if (family == "nogo") {
        const Colour red{230, 30, 30};
        c.ring(16, 16, 11, red);
        // A second ring one pixel smaller thickens the one-pixel outline.
        c.ring(16, 16, 10, red);
        c.line(8, 8, 24, 24, red);
    } else if (family == "pvirus") {
        for (int k = 0; k < 5; ++k) {
            const double a = phase + k * 2 * kPi / 5;
            c.disc(16 + 7 * std::cos(a), 16 + 7 * std::sin(a), 4, {170, 60, 220});
        }
    } else if (family == "rallyp") {
        c.line(10, 4, 10, 30, {220, 220, 220});
        c.triangle(11, 4, 26, 9 + pulse, 11, 14, {240, 60, 60});
    } else if (family == "repair") {
        const Colour steel{190, 200, 210};
        c.line(8, 24, 22 - pulse, 10, steel);
        c.ring(23, 9, 4, steel);
    } else if (family == "stun" || family == "lightning") {
        const Colour bolt = family == "stun" ? Colour{120, 200, 255} : Colour{255, 240, 80};
        // Only the elbow drops with the frame, a row at a time; both ends of the bolt stay put.
        c.line(20, 2, 12, 15 + frame, bolt);
        c.line(12, 15 + frame, 20, 15 + frame, bolt);
        c.line(20, 15 + frame, 11, 30, bolt);
    } else if (family == "waypoint") {
        // Two triangles sharing the upright axis make a diamond. At frame 4 the radius is 15 and
        // its points reach 1 and 31, the last column and row; beyond that dot clips them.
        const double r = 9 + pulse;
        c.triangle(16, 16 - r, 16 + r, 16, 16, 16 + r, {80, 140, 255});
        c.triangle(16, 16 - r, 16 - r, 16, 16, 16 + r, {80, 140, 255});
    } else if (family == "convert") {
        for (int k = 0; k < 3; ++k) {
            const double a = phase + k * 2 * kPi / 3;
            c.line(16 + 4 * std::cos(a), 16 + 4 * std::sin(a), 16 + 13 * std::cos(a),
                   16 + 13 * std::sin(a), {255, 120, 200});
        }
    } else if (family == "meteor") {
        c.line(4, 4 + frame, 18, 18, {255, 160, 60});
        c.disc(20, 20, 6, {200, 80, 30});
    } else {
        // "normal" and "cursor": the pointer itself.
        arrow(c, {250, 250, 250});
    }
    return c.take();
}

ggPicture errorBox() {
    Canvas c(256, 96);
    // Painted from back to front: the red sheet, then the dark panel inset by 4 pixels, which
    // leaves the red as a border. The disc, its dark mark and the bars follow.
    c.fill(0, 0, 255, 95, {150, 20, 20});
    c.fill(4, 4, 251, 91, {40, 40, 48});
    c.disc(40, 48, 22, {230, 200, 30});
    c.fill(38, 32, 42, 52, {40, 40, 48});
    c.fill(38, 57, 42, 61, {40, 40, 48});
    // Four bars, at rows 30, 42, 54 and 66, each five rows high because fill includes its last
    // row.
    for (int y = 30; y <= 66; y += 12)
        c.fill(80, y, 230, y + 4, {170, 170, 180});
    return c.take();
}

// Lowest byte first whatever the host's byte order: 300 is written as 44, 1, 0, 0.
void putLength(std::vector<uint8_t>& out, uint32_t n) {
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(n >> (8 * i)));
}

} // namespace

ggPicture ggDrawBitmap(const char* file) {
    // Must come before splitName, which would take the name as family "bigerrorbox", frame 1, and
    // end in the 32 x 32 arrow.
    if (!std::strcmp(file, "bigerrorbox1.tga"))
        return errorBox();
    std::string family;
    int frame = 0;
    splitName(file, family, frame);
    return cursorFrame(family, frame);
}

// Each record is a four-byte length followed by that many bytes of TGA, in table order and without
// the file name, so a reader has to know the order from the same table.
std::vector<uint8_t> ggArchive(int set) {
    std::vector<uint8_t> out;
    const bitmapEntry* table = bitmapSetTable(set);
    // The table ends at an entry with a null file; a null table gives an empty archive.
    for (const bitmapEntry* e = table; e && e->file; ++e) {
        const ggPicture p = ggDrawBitmap(e->file);
        const std::vector<uint8_t> tga = fgEncodeTga(p.width, p.height, p.rgba.data());
        putLength(out, uint32_t(tga.size()));
        out.insert(out.end(), tga.begin(), tga.end());
    }
    return out;
}

const char* ggArchiveFolder() {
    return "GfxData/Gui/Images";
}

bool ggStageArchives(const std::string& stage, FILE* progress, std::string& error) {
    const std::filesystem::path folder = std::filesystem::path(stage) / ggArchiveFolder();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // The set number picks both the table and the archive's name, so the two must stay in step. A
    // failed write ends the run, leaving the sets before it written.
    for (int set = 0; set < 3; ++set) {
        const std::vector<uint8_t> bytes = ggArchive(set);
        const std::string path = (folder / bitmapSetArchive(set)).string();
        if (!fgWriteWholeFile(path, bytes.data(), bytes.size(), error))
            return false;
        if (progress)
            std::fprintf(progress, "guigen: %s (%zu bytes)\n", path.c_str(), bytes.size());
    }
    return true;
}
