// Drawing the shared GUI textures piece by piece and staging them as TGA files.
#include "ggtextures.h"

#include "fgtga.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

namespace {

struct Rgba {
    uint8_t r, g, b, a;
};

constexpr Rgba kSteel{90, 110, 170, 255};
constexpr Rgba kLight{170, 190, 240, 255};
constexpr Rgba kDark{30, 40, 80, 255};
constexpr Rgba kGlass{40, 60, 120, 170};
constexpr Rgba kWhite{235, 235, 235, 255};
constexpr Rgba kGreen{60, 200, 80, 255};
constexpr Rgba kRed{220, 60, 50, 255};

Rgba dimmed(Rgba c) {
    return Rgba{uint8_t(c.r / 2), uint8_t(c.g / 2), uint8_t(c.b / 2), c.a};
}

// A square sheet of RGBA texels, clear at start.
class Sheet {
  public:
    explicit Sheet(int size) : p{size, size, std::vector<uint8_t>(size_t(size) * size * 4, 0)} {}
    void set(int x, int y, Rgba c) {
        if (x < 0 || y < 0 || x >= p.width || y >= p.height)
            return;
        uint8_t* o = &p.rgba[(size_t(y) * size_t(p.width) + size_t(x)) * 4];
        o[0] = c.r;
        o[1] = c.g;
        o[2] = c.b;
        o[3] = c.a;
    }
    // Right and bottom excluded.
    void fill(int left, int top, int right, int bottom, Rgba c) {
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                set(x, y, c);
    }
    ggPicture take() { return std::move(p); }

  private:
    ggPicture p;
};

// A raised plate: the fill with a light top and left edge and a dark bottom and right edge.
void plate(Sheet& s, const ggPiece& q, Rgba fill) {
    s.fill(q.left, q.top, q.right, q.bottom, fill);
    s.fill(q.left, q.top, q.right, q.top + 1, kLight);
    s.fill(q.left, q.top, q.left + 1, q.bottom, kLight);
    s.fill(q.left, q.bottom - 1, q.right, q.bottom, kDark);
    s.fill(q.right - 1, q.top, q.right, q.bottom, kDark);
}

// A frame strip along its length: dark outside, steel body, a light line down the middle.
void strip(Sheet& s, const ggPiece& q) {
    s.fill(q.left, q.top, q.right, q.bottom, kSteel);
    const bool across = q.right - q.left >= q.bottom - q.top;
    if (across) {
        const int mid = (q.top + q.bottom) / 2;
        s.fill(q.left, mid, q.right, mid + 1, kLight);
        s.fill(q.left, q.top, q.right, q.top + 1, kDark);
    } else {
        const int mid = (q.left + q.right) / 2;
        s.fill(mid, q.top, mid + 1, q.bottom, kLight);
        s.fill(q.left, q.top, q.left + 1, q.bottom, kDark);
    }
}

// A corner: a steel square with a light inner square.
void corner(Sheet& s, const ggPiece& q) {
    s.fill(q.left, q.top, q.right, q.bottom, kSteel);
    s.fill(q.left + 2, q.top + 2, q.right - 2, q.bottom - 2, kLight);
}

// A glyph drawn inside a plate, in texels relative to the piece, scaled from a 16-texel design.
void glyph(Sheet& s, const ggPiece& q, Rgba plateColour, Rgba ink, const char* shape) {
    plate(s, q, plateColour);
    const int w = q.right - q.left, h = q.bottom - q.top;
    const auto dot = [&](double x, double y) {
        const int px = q.left + int(x * w / 16.0), py = q.top + int(y * h / 16.0);
        if (px > q.left && py > q.top && px < q.right - 1 && py < q.bottom - 1)
            s.set(px, py, ink);
    };
    const auto line = [&](double x0, double y0, double x1, double y1) {
        for (int i = 0; i <= 32; ++i) {
            const double t = i / 32.0;
            dot(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t);
            dot(x0 + (x1 - x0) * t + 0.7, y0 + (y1 - y0) * t);
        }
    };
    if (!std::strcmp(shape, "bar")) {
        line(4, 11, 12, 11);
    } else if (!std::strcmp(shape, "pin")) {
        for (int a = 0; a < 360; a += 10)
            dot(8 + 3 * std::cos(a * 3.14159265 / 180), 6 + 3 * std::sin(a * 3.14159265 / 180));
        line(8, 9, 8, 13);
    } else if (!std::strcmp(shape, "cross")) {
        line(4, 4, 12, 12);
        line(12, 4, 4, 12);
    } else if (!std::strcmp(shape, "tick")) {
        line(3, 8, 7, 12);
        line(7, 12, 13, 4);
    } else if (!std::strcmp(shape, "up")) {
        for (int y = 0; y < 8; ++y)
            line(8 - y, 4 + y, 8 + y, 4 + y);
    } else if (!std::strcmp(shape, "down")) {
        for (int y = 0; y < 8; ++y)
            line(8 - y, 12 - y, 8 + y, 12 - y);
    } else {
        // The minimap panel's signs, as strokes on the 16-texel design.
        struct Stroke {
            const char* shape;
            double x0, y0, x1, y1;
        };
        static const Stroke strokes[] = {
            // Terrain: two hills. Territory fill: a bordered block. Objects: three marks.
            {"terrain", 2, 12, 6, 5},
            {"terrain", 6, 5, 9, 10},
            {"terrain", 8, 8, 11, 4},
            {"terrain", 11, 4, 14, 12},
            {"fill", 4, 4, 12, 4},
            {"fill", 12, 4, 12, 12},
            {"fill", 12, 12, 4, 12},
            {"fill", 4, 12, 4, 4},
            {"fill", 6, 6, 10, 10},
            {"fill", 10, 6, 6, 10},
            {"objects", 4, 4, 6, 4},
            {"objects", 10, 7, 12, 7},
            {"objects", 5, 11, 7, 11},
            // Command Centre: a building with a flag.
            {"centre", 3, 13, 13, 13},
            {"centre", 4, 13, 4, 8},
            {"centre", 12, 13, 12, 8},
            {"centre", 4, 8, 12, 8},
            {"centre", 8, 8, 8, 2},
            {"centre", 8, 2, 11, 4},
            // Construction Robot: a crane arm over a base.
            {"robot", 3, 13, 13, 13},
            {"robot", 5, 13, 5, 4},
            {"robot", 5, 4, 13, 4},
            {"robot", 12, 4, 12, 9},
            // Ground unit: hull, turret and gun.
            {"ground", 3, 12, 13, 12},
            {"ground", 3, 12, 4, 9},
            {"ground", 13, 12, 12, 9},
            {"ground", 4, 9, 12, 9},
            {"ground", 6, 9, 7, 6},
            {"ground", 7, 6, 13, 6},
            // Aircraft: fuselage, wings and tail.
            {"air", 8, 2, 8, 14},
            {"air", 2, 8, 14, 8},
            {"air", 5, 13, 11, 13},
            // Ship: hull and mast.
            {"ship", 2, 10, 14, 10},
            {"ship", 2, 10, 5, 13},
            {"ship", 14, 10, 11, 13},
            {"ship", 5, 13, 11, 13},
            {"ship", 8, 10, 8, 3},
            {"ship", 8, 3, 12, 8},
            // Engineer: a figure.
            {"engineer", 7, 3, 9, 3},
            {"engineer", 8, 5, 8, 10},
            {"engineer", 4, 7, 12, 7},
            {"engineer", 8, 10, 5, 14},
            {"engineer", 8, 10, 11, 14},
            // The unit panel: health a cross, a charge a bolt, the build timer a clock face.
            {"health", 8, 3, 8, 13},
            {"health", 3, 8, 13, 8},
            {"charge", 10, 2, 5, 9},
            {"charge", 5, 9, 11, 8},
            {"charge", 11, 8, 6, 14},
            {"timer", 5, 3, 11, 3},
            {"timer", 11, 3, 13, 8},
            {"timer", 13, 8, 11, 13},
            {"timer", 11, 13, 5, 13},
            {"timer", 5, 13, 3, 8},
            {"timer", 3, 8, 5, 3},
            {"timer", 8, 8, 8, 4},
            {"timer", 8, 8, 11, 9},
            // The message log's statistics: units (a figure), technology (a rising arrow),
            // territories (a flag on its ground), the four research lines (one to four
            // steps), the score (a star).
            {"units", 7, 3, 9, 3},
            {"units", 8, 5, 8, 10},
            {"units", 5, 7, 11, 7},
            {"units", 8, 10, 5, 14},
            {"units", 8, 10, 11, 14},
            {"technology", 8, 13, 8, 3},
            {"technology", 8, 3, 4, 7},
            {"technology", 8, 3, 12, 7},
            {"territory", 2, 13, 14, 13},
            {"territory", 5, 13, 5, 2},
            {"territory", 5, 2, 12, 5},
            {"territory", 12, 5, 5, 8},
            {"research 1", 3, 13, 6, 13},
            {"research 2", 3, 13, 6, 13},
            {"research 2", 6, 10, 9, 10},
            {"research 3", 3, 13, 6, 13},
            {"research 3", 6, 10, 9, 10},
            {"research 3", 9, 7, 12, 7},
            {"research 4", 3, 13, 6, 13},
            {"research 4", 6, 10, 9, 10},
            {"research 4", 9, 7, 12, 7},
            {"research 4", 12, 4, 14, 4},
            {"score", 8, 2, 10, 13},
            {"score", 10, 13, 3, 6},
            {"score", 3, 6, 13, 6},
            {"score", 13, 6, 6, 13},
            {"score", 6, 13, 8, 2},
            // Next and previous: arrows pointing right and left.
            {"next", 3, 8, 13, 8},
            {"next", 13, 8, 9, 4},
            {"next", 13, 8, 9, 12},
            {"previous", 3, 8, 13, 8},
            {"previous", 3, 8, 7, 4},
            {"previous", 3, 8, 7, 12},
        };
        for (const Stroke& k : strokes)
            if (!std::strcmp(shape, k.shape))
                line(k.x0, k.y0, k.x1, k.y1);
    }
}

// The frame a framed panel is cut from: corners of 8 texels of a 32-texel frame, edges between
// them and a glassy centre.
void panelFrame(Sheet& s, const ggPiece& q) {
    s.fill(q.left, q.top, q.right, q.bottom, kSteel);
    s.fill(q.left, q.top, q.right, q.top + 1, kLight);
    s.fill(q.left, q.top, q.left + 1, q.bottom, kLight);
    s.fill(q.left, q.bottom - 1, q.right, q.bottom, kDark);
    s.fill(q.right - 1, q.top, q.right, q.bottom, kDark);
    s.fill(q.left + 6, q.top + 6, q.right - 6, q.bottom - 6, kDark);
    s.fill(q.left + 8, q.top + 8, q.right - 8, q.bottom - 8, kGlass);
}

// A tileable fill: a translucent dark blue with a faint grid every 8 texels.
void tiledFill(Sheet& s, const ggPiece& q, Rgba base) {
    for (int y = q.top; y < q.bottom; ++y)
        for (int x = q.left; x < q.right; ++x) {
            const bool grid = x % 8 == 0 || y % 8 == 0;
            s.set(x, y,
                  grid ? Rgba{uint8_t(base.r + 20), uint8_t(base.g + 20), uint8_t(base.b + 30),
                              base.a}
                       : base);
        }
}

// A booked building site as the terrain shows it under its robot's decal: a translucent green
// ground with a grid, a solid frame and corner marks. The outermost texels stay clear, so that
// the clamped decal has no smeared edge.
void site(Sheet& s, const ggPiece& q) {
    constexpr Rgba kSiteGround{60, 200, 80, 90};
    constexpr Rgba kSiteGrid{90, 230, 110, 150};
    constexpr Rgba kSiteFrame{120, 255, 140, 230};
    const int l = q.left + 1, t = q.top + 1, r = q.right - 1, b = q.bottom - 1;
    for (int y = t; y < b; ++y)
        for (int x = l; x < r; ++x)
            s.set(x, y, (x - l) % 8 == 7 || (y - t) % 8 == 7 ? kSiteGrid : kSiteGround);
    s.fill(l, t, r, t + 2, kSiteFrame);
    s.fill(l, b - 2, r, b, kSiteFrame);
    s.fill(l, t, l + 2, b, kSiteFrame);
    s.fill(r - 2, t, r, b, kSiteFrame);
    const int m = (r - l) / 4;
    for (const int cx : {l, r - m})
        for (const int cy : {t, b - m})
            s.fill(cx, cy, cx + m, cy + m, kSiteFrame);
}

// A fixed speckle of 0..1 per texel, so the ground marks are not smooth discs (the same on every
// run: the staged files are compared byte for byte).
float speckle(int x, int y) {
    uint32_t h = uint32_t(x) * 73856093u ^ uint32_t(y) * 19349663u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return float(h & 0xffu) / 255.0f;
}

// A ground decal laid round its centre: soot that thins out to clear at the circle's edge, so the
// clamped decal never shows its square. A crater adds a dark pit and a lighter thrown-up rim.
void groundMark(Sheet& s, const ggPiece& q, bool crater) {
    const float cx = 0.5f * float(q.left + q.right), cy = 0.5f * float(q.top + q.bottom);
    const float radius = 0.5f * float(q.right - q.left) - 1.0f;
    for (int y = q.top; y < q.bottom; ++y)
        for (int x = q.left; x < q.right; ++x) {
            const float d = std::hypot(float(x) + 0.5f - cx, float(y) + 0.5f - cy) / radius;
            if (d >= 1.0f)
                continue;
            const float grain = speckle(x, y);
            float shade = 28.0f + 30.0f * d + 14.0f * grain;
            float cover = (1.0f - d * d) * (0.75f + 0.25f * grain);
            if (crater) {
                const float rim = std::max(0.0f, 1.0f - std::fabs(d - 0.62f) / 0.14f);
                shade = d < 0.45f ? 14.0f + 10.0f * grain : shade + 70.0f * rim;
                cover = std::min(1.0f, cover + 0.25f * rim);
            }
            s.set(x, y,
                  Rgba{uint8_t(std::min(255.0f, shade * 1.15f)), uint8_t(std::min(255.0f, shade)),
                       uint8_t(std::min(255.0f, shade * 0.8f)), uint8_t(235.0f * cover)});
        }
}

// A placeholder: a plate with a diagonal, so a missing redraw shows.
void placeholder(Sheet& s, const ggPiece& q) {
    plate(s, q, Rgba{120, 120, 130, 255});
    for (int i = q.left; i < q.right; ++i)
        s.set(i, q.top + (i - q.left) * (q.bottom - q.top) / (q.right - q.left), kDark);
}

enum class Look {
    Frame,
    Strip,
    Corner,
    Bar,
    BarDim,
    Pin,
    PinDim,
    Cross,
    Tick,
    Up,
    Down,
    Title,
    Track,
    Knob,
    Fill,
    FillAlternate,
    Backdrop,
    Site,
    Scorch,
    Crater,
    Placeholder,
    Sign,
    SignLit,
    MapIcon,
    CompassRose,
    CompassNeedle,
    EmptyBox
};

struct Art {
    ggPiece piece;
    Look look;
    const char* sign = nullptr; // the glyph of Sign and SignLit
};

// The minimised minimap: a small map of land and water in a frame.
void mapIcon(Sheet& s, const ggPiece& q) {
    plate(s, q, kSteel);
    const int l = q.left + 3, t = q.top + 3, r = q.right - 3, b = q.bottom - 3;
    for (int y = t; y < b; ++y)
        for (int x = l; x < r; ++x) {
            const int dx = x - (l + r) / 2, dy = y - (t + b) / 2;
            s.set(x, y, dx * dx + 2 * dy * dy < 90 ? Rgba{70, 140, 60, 255} : kGlass);
        }
    s.fill((l + r) / 2 - 1, (t + b) / 2 - 1, (l + r) / 2 + 1, (t + b) / 2 + 1, kWhite);
}

// The compass frame: a clear sheet with a ring, a tick every 30 degrees (longer at the four
// points) and a dark glass face, so that the panel shows an instrument while its view is hidden.
void compassRose(Sheet& s, const ggPiece& q) {
    const double cx = (q.left + q.right) / 2.0 - 0.5, cy = (q.top + q.bottom) / 2.0 - 0.5;
    const double outer = (q.right - q.left) / 2.0 - 2.0;
    const double ring = outer - 6.0;
    constexpr double kPi = 3.14159265358979;
    for (int y = q.top; y < q.bottom; ++y)
        for (int x = q.left; x < q.right; ++x) {
            const double dx = x - cx, dy = y - cy;
            const double r = std::sqrt(dx * dx + dy * dy);
            if (r > outer)
                continue;
            if (r > ring) {
                s.set(x, y, r > outer - 1.5 || r < ring + 1.5 ? kDark : kSteel);
                continue;
            }
            // The ticks: within a texel of a spoke, from the ring inwards.
            const double angle = std::atan2(dy, dx) * 180.0 / kPi + 360.0;
            const double off = std::fmod(angle + 15.0, 30.0) - 15.0;
            const bool cardinal = std::fabs(std::fmod(angle + 45.0, 90.0) - 45.0) < 15.0;
            const double depth = cardinal ? 14.0 : 7.0;
            const bool tick = r > ring - depth && std::fabs(off) * kPi / 180.0 * r < 1.0;
            s.set(x, y, tick ? kLight : kGlass);
        }
}

// The compass needle, turned by the panel: a narrow diamond through the centre, its north half
// white (tinted by the text colour) and its south half grey, clear around it.
void compassNeedle(Sheet& s, const ggPiece& q) {
    const double cx = (q.left + q.right) / 2.0 - 0.5, cy = (q.top + q.bottom) / 2.0 - 0.5;
    const double half = (q.bottom - q.top) / 2.0 - 4.0;
    const double width = (q.right - q.left) / 16.0;
    for (int y = q.top; y < q.bottom; ++y)
        for (int x = q.left; x < q.right; ++x) {
            const double dy = y - cy;
            const double reach = width * (1.0 - std::fabs(dy) / half);
            if (std::fabs(dy) > half || std::fabs(x - cx) > reach)
                continue;
            s.set(x, y, dy < 0 ? kWhite : Rgba{110, 110, 120, 255});
        }
}

// An empty check box: a dim plate with a dark well (the off picture of check boxes and view
// toggles).
void emptyBox(Sheet& s, const ggPiece& q) {
    plate(s, q, dimmed(kSteel));
    s.fill(q.left + 3, q.top + 3, q.right - 3, q.bottom - 3, kDark);
}

struct TextureArt {
    const char* file;
    int size;
    std::vector<Art> art;
};

const std::vector<TextureArt>& art() {
    static const std::vector<TextureArt> table = {
        {"blastm.tga", 64, {{{"scorch", 0, 0, 64, 64}, Look::Scorch}}},
        {"craterl.tga", 64, {{{"crater", 0, 0, 64, 64}, Look::Crater}}},
        // Drawn over by the minimap every frame; clear until then.
        {"cOverlay.tga", 128, {}},
        {"panel.tga",
         128,
         {
             {{"panel frame", 48, 48, 80, 80}, Look::Frame},
             {{"title image", 48, 0, 64, 16}, Look::Title},
             {{"minimise on", 96, 0, 112, 16}, Look::Bar},
             {{"minimise off", 96, 32, 112, 48}, Look::BarDim},
             {{"title on", 96, 16, 112, 32}, Look::Pin},
             {{"title off", 112, 16, 128, 32}, Look::PinDim},
             {{"close", 32, 96, 48, 112}, Look::Cross},
             {{"objective done", 80, 112, 96, 128}, Look::Tick},
             {{"objective open", 96, 112, 112, 128}, Look::Cross},
             // The off picture of check boxes and view toggles; the unit panel's bar signs.
             {{"box off", 64, 112, 80, 128}, Look::EmptyBox},
             {{"charge", 112, 112, 120, 120}, Look::SignLit, "charge"},
             {{"health", 120, 112, 128, 120}, Look::SignLit, "health"},
             // The minimap panel's switches and near buttons: each on (lit), then off.
             {{"terrain switch", 96, 96, 112, 112}, Look::SignLit, "terrain"},
             {{"terrain switch off", 112, 96, 128, 112}, Look::Sign, "terrain"},
             {{"fill switch", 96, 64, 112, 80}, Look::SignLit, "fill"},
             {{"fill switch off", 112, 64, 128, 80}, Look::Sign, "fill"},
             {{"objects switch", 96, 80, 112, 96}, Look::SignLit, "objects"},
             {{"objects switch off", 112, 80, 128, 96}, Look::Sign, "objects"},
             {{"near engineers", 0, 0, 16, 16}, Look::SignLit, "engineer"},
             {{"near engineers off", 16, 0, 32, 16}, Look::Sign, "engineer"},
             {{"near ground units", 0, 16, 16, 32}, Look::SignLit, "ground"},
             {{"near ground units off", 16, 16, 32, 32}, Look::Sign, "ground"},
             {{"near command centres", 0, 32, 16, 48}, Look::SignLit, "centre"},
             {{"near command centres off", 16, 32, 32, 48}, Look::Sign, "centre"},
             {{"near ships", 0, 48, 16, 64}, Look::SignLit, "ship"},
             {{"near ships off", 16, 48, 32, 64}, Look::Sign, "ship"},
             {{"near aircraft", 0, 64, 16, 80}, Look::SignLit, "air"},
             {{"near aircraft off", 16, 64, 32, 80}, Look::Sign, "air"},
             {{"near robots", 0, 80, 16, 96}, Look::SignLit, "robot"},
             {{"near robots off", 16, 80, 32, 96}, Look::Sign, "robot"},
             {{"near next", 0, 96, 16, 112}, Look::SignLit, "next"},
             {{"near next off", 16, 96, 32, 112}, Look::Sign, "next"},
             {{"near previous", 0, 112, 16, 128}, Look::SignLit, "previous"},
             {{"near previous off", 16, 112, 32, 128}, Look::Sign, "previous"},
         }},
        {"panelrepeat.tga", 64, {{{"fill", 0, 0, 64, 64}, Look::Fill}}},
        {"buildbase.tga", 64, {{{"site", 0, 0, 64, 64}, Look::Site}}},
        {"panel_01.tga",
         256,
         {
             {{"border top-left", 112, 80, 120, 88}, Look::Corner},
             {{"border top", 0, 129, 112, 136}, Look::Strip},
             {{"border left", 192, 0, 200, 112}, Look::Strip},
             {{"border bottom-left", 112, 88, 120, 96}, Look::Corner},
             {{"border right", 200, 0, 208, 112}, Look::Strip},
             {{"border top-right", 121, 80, 128, 88}, Look::Corner},
             {{"border bottom", 0, 136, 112, 144}, Look::Strip},
             {{"border bottom-right", 121, 88, 128, 96}, Look::Corner},
             {{"arrow up", 145, 36, 158, 42}, Look::Up},
             {{"arrow down", 145, 53, 158, 59}, Look::Down},
             {{"drop-down arrow", 144, 64, 160, 80}, Look::Down},
             {{"vertical track top", 112, 0, 128, 2}, Look::Track},
             {{"vertical track middle", 112, 2, 128, 61}, Look::Track},
             {{"vertical track bottom", 112, 61, 128, 63}, Look::Track},
             {{"vertical knob top", 128, 32, 144, 48}, Look::Knob},
             {{"vertical knob middle", 128, 40, 144, 48}, Look::Knob},
             {{"vertical knob bottom", 128, 48, 144, 64}, Look::Knob},
             {{"horizontal track left", 128, 0, 130, 16}, Look::Track},
             {{"horizontal track middle", 130, 0, 190, 16}, Look::Track},
             {{"horizontal track right", 190, 0, 192, 16}, Look::Track},
             {{"horizontal knob left", 128, 16, 144, 32}, Look::Knob},
             {{"horizontal knob middle", 136, 16, 152, 32}, Look::Knob},
             {{"horizontal knob right", 144, 16, 166, 32}, Look::Knob},
             // The command panel's item frames: a strip 32 texels wide.
             {{"item single", 0, 64, 32, 96}, Look::Frame},
             {{"item top of two", 0, 0, 32, 32}, Look::Frame},
             {{"item bottom of two", 0, 32, 32, 64}, Look::Frame},
             {{"item centre", 0, 96, 32, 128}, Look::Frame},
             {{"item top of three", 0, 144, 32, 176}, Look::Frame},
             {{"item middle of three", 0, 176, 32, 208}, Look::Frame},
             {{"item bottom of three", 0, 208, 32, 240}, Look::Frame},
             // The minimised minimap panel.
             {{"minimap icon", 64, 64, 96, 96}, Look::MapIcon},
             // The message log's eight statistics, three a row, and the unit panel's build
             // timer after them.
             {{"statistic units", 208, 96, 224, 112}, Look::SignLit, "units"},
             {{"statistic technology", 224, 96, 240, 112}, Look::SignLit, "technology"},
             {{"statistic territories", 240, 96, 256, 112}, Look::SignLit, "territory"},
             {{"statistic research 1", 208, 112, 224, 128}, Look::SignLit, "research 1"},
             {{"statistic research 2", 224, 112, 240, 128}, Look::SignLit, "research 2"},
             {{"statistic research 3", 240, 112, 256, 128}, Look::SignLit, "research 3"},
             {{"statistic research 4", 208, 128, 224, 144}, Look::SignLit, "research 4"},
             {{"statistic score", 224, 128, 240, 144}, Look::SignLit, "score"},
             {{"build timer", 240, 128, 256, 144}, Look::SignLit, "timer"},
         }},
        {"mmpause.tga", 256, {{{"backdrop", 0, 0, 256, 256}, Look::Backdrop}}},
        {"panelsliders.tga", 128, {{{"placeholder", 0, 0, 128, 128}, Look::Placeholder}}},
        {"panelrepeata.tga", 64, {{{"fill", 0, 0, 64, 64}, Look::FillAlternate}}},
        {"compass.tga", 128, {{{"compass", 0, 0, 128, 128}, Look::CompassRose}}},
        {"compass_01.tga", 64, {{{"needle", 0, 0, 64, 64}, Look::CompassNeedle}}},
    };
    return table;
}

void draw(Sheet& s, const Art& a) {
    const ggPiece& q = a.piece;
    switch (a.look) {
    case Look::Frame:
        panelFrame(s, q);
        break;
    case Look::Strip:
        strip(s, q);
        break;
    case Look::Corner:
        corner(s, q);
        break;
    case Look::Bar:
        glyph(s, q, kSteel, kWhite, "bar");
        break;
    case Look::BarDim:
        glyph(s, q, dimmed(kSteel), kLight, "bar");
        break;
    case Look::Pin:
        glyph(s, q, kSteel, kWhite, "pin");
        break;
    case Look::PinDim:
        glyph(s, q, dimmed(kSteel), kLight, "pin");
        break;
    case Look::Cross:
        glyph(s, q, kDark, kRed, "cross");
        break;
    case Look::Tick:
        glyph(s, q, kDark, kGreen, "tick");
        break;
    case Look::Up:
        glyph(s, q, kSteel, kWhite, "up");
        break;
    case Look::Down:
        glyph(s, q, kSteel, kWhite, "down");
        break;
    case Look::Title:
        // Tinted by the menu: light stripes that take its colour.
        for (int y = q.top; y < q.bottom; ++y)
            s.fill(q.left, y, q.right, y + 1, y % 2 ? kWhite : Rgba{200, 200, 200, 255});
        break;
    case Look::Track:
        plate(s, q, kDark);
        break;
    case Look::Knob:
        plate(s, q, kLight);
        break;
    case Look::Fill:
        tiledFill(s, q, Rgba{20, 30, 70, 200});
        break;
    case Look::FillAlternate:
        tiledFill(s, q, Rgba{30, 30, 50, 220});
        break;
    case Look::Backdrop:
        for (int y = q.top; y < q.bottom; ++y)
            s.fill(q.left, y, q.right, y + 1,
                   Rgba{uint8_t(20 + y / 8), uint8_t(30 + y / 6), uint8_t(70 + y / 4), 230});
        panelFrame(s, ggPiece{"", q.left, q.top, q.left + 32, q.top + 32});
        break;
    case Look::Site:
        site(s, q);
        break;
    case Look::Scorch:
        groundMark(s, q, false);
        break;
    case Look::Crater:
        groundMark(s, q, true);
        break;
    case Look::Placeholder:
        placeholder(s, q);
        break;
    case Look::Sign:
        glyph(s, q, dimmed(kSteel), kLight, a.sign);
        break;
    case Look::SignLit:
        glyph(s, q, kSteel, kWhite, a.sign);
        break;
    case Look::MapIcon:
        mapIcon(s, q);
        break;
    case Look::CompassRose:
        compassRose(s, q);
        break;
    case Look::CompassNeedle:
        compassNeedle(s, q);
        break;
    case Look::EmptyBox:
        emptyBox(s, q);
        break;
    }
}

} // namespace

const std::vector<ggTexture>& ggTextures() {
    static const std::vector<ggTexture> textures = [] {
        std::vector<ggTexture> out;
        for (const TextureArt& t : art()) {
            ggTexture texture{t.file, t.size, {}};
            for (const Art& a : t.art)
                texture.pieces.push_back(a.piece);
            out.push_back(texture);
        }
        return out;
    }();
    return textures;
}

ggPicture ggDrawTexture(const char* file) {
    for (const TextureArt& t : art())
        if (file && !std::strcmp(file, t.file)) {
            Sheet sheet(t.size);
            for (const Art& a : t.art)
                draw(sheet, a);
            return sheet.take();
        }
    return ggPicture();
}

const char* ggTextureFolder() {
    return "GfxData/Gui/newpanel/textures";
}

bool ggStageTextures(const std::string& stage, FILE* progress, std::string& error) {
    const std::filesystem::path folder = std::filesystem::path(stage) / ggTextureFolder();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    for (const TextureArt& t : art()) {
        const ggPicture p = ggDrawTexture(t.file);
        const std::string path = (folder / t.file).string();
        if (!fgWriteTga(path, p.width, p.height, p.rgba.data(), error))
            return false;
        if (progress)
            std::fprintf(progress, "guigen: %s (%d x %d)\n", path.c_str(), p.width, p.height);
    }
    return true;
}
