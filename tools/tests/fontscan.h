// The render driver's way of finding glyphs in a font image (proportional, cell width 0) and of
// packing them into its texture, written out again for the tests so that generated pages are
// checked against the reader they are made for, not against the generator's own idea of it.
#pragma once

#include <ostream>
#include <vector>

struct ScanRect {
    int slot = 0;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const ScanRect&) const = default;
};

inline void PrintTo(const ScanRect& r, std::ostream* os) {
    *os << "{slot " << r.slot << ": " << r.x << "," << r.y << " " << r.width << "x" << r.height
        << "}";
}

// background(x, y) tells a background pixel; pixels outside the image are background. The
// image-width tests ("passes", "exceeds") are read as x > width when strictEdge, else
// x >= width: a sound page gives the same glyphs either way. False when the scan would not end.
template <class Background>
bool scanGlyphs(int width, int height, int cellHeight, int first, int count, Background background,
                bool strictEdge, std::vector<ScanRect>& out) {
    const int h = cellHeight;
    const int gap = (h == 8 || h == 12 || h == 16 || h == 24 || h == 32) ? 1 : 0;
    const auto beyond = [&](int x) { return strictEdge ? x > width : x >= width; };
    const auto empty = [&](int x, int y) {
        for (int row = y; row < y + h; ++row)
            if (x >= 0 && x < width && row >= 0 && row < height && !background(x, row))
                return false;
        return true;
    };
    long budget = 4L * (width + 2) * (height + 2) + 1000;
    int x = 0;
    int y = 1;
    const auto nextRow = [&] {
        x = 0;
        y += h + gap;
        if (y + h > height)
            y = 0;
    };
    out.clear();
    for (int g = first; g < first + count; ++g) {
        if (g == 32) {
            out.push_back({g, x, y, 4, h});
            continue;
        }
        while (empty(x, y)) {
            ++x;
            if (beyond(x))
                nextRow();
            if (--budget < 0)
                return false;
        }
        const int gx = x;
        const int gy = y;
        if (g == 34) {
            while (!empty(x, y))
                ++x;
            while (empty(x, y) && x <= width)
                ++x;
        }
        while (!empty(x, y))
            ++x;
        ++x;
        out.push_back({g, gx, gy, x - gx, h});
        if (beyond(x))
            nextRow();
    }
    return true;
}

// Whether the driver's packing image, of the page's size, takes every glyph: rows a cell and two
// apart, glyphs one column apart.
inline bool packingKeepsAll(const std::vector<ScanRect>& rects, int width, int height,
                            int cellHeight) {
    int packX = 0;
    int packY = 0;
    for (const ScanRect& r : rects) {
        if (r.slot == 32)
            continue;
        if (packX + r.width + 1 > width) {
            packX = 0;
            packY += cellHeight + 2;
        }
        if (packY + cellHeight + 2 > height)
            return false;
        packX += 1 + r.width;
    }
    return true;
}
