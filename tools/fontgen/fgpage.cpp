// Laying glyphs out in a page the way the driver scans and packs them.
#include "fgpage.h"

#include "fgtga.h"

#include <cstdio>

namespace {

// The height the driver's packing image needs for these glyphs at this width: packing rows are
// a cell and two apart and glyphs one column apart; a glyph that leaves no column free at the
// row's end starts a new row. 0 when a glyph is too wide to pack at all.
int packingHeight(const std::vector<fgRect>& rects, int cellHeight, int width) {
    int packX = 0;
    int packY = 0;
    for (const fgRect& r : rects) {
        if (r.slot == kSpaceSlot)
            continue;
        if (r.width + 1 > width)
            return 0;
        if (packX + r.width + 1 > width) {
            packX = 0;
            packY += cellHeight + 2;
        }
        packX += 1 + r.width;
    }
    return packY + cellHeight + 2;
}

} // namespace

int fgTextureSide(int width, int height) {
    const int side = width > height ? width : height;
    int t = 1;
    while (t < side)
        t *= 2;
    return t;
}

bool fgLayoutPage(const fgFontGlyphs& font, int first, int count, int width, fgPage& out) {
    const int h = font.cellHeight;
    out = fgPage{};
    if (first < kSpaceSlot || count < 1 || first + count > 256 || h < 1)
        return false;
    out.width = width;
    int rows = 1;
    int y = 1;
    int x = 1;     // column 0 stays background
    int scanX = 0; // where the driver's scan stands, which is where it puts the space
    struct Placed {
        int slot, x, y;
    };
    std::vector<Placed> placed;
    for (int slot = first; slot < first + count; ++slot) {
        const fgGlyph& glyph = font.glyphs[slot];
        if (slot == kSpaceSlot) {
            out.rects.push_back({slot, scanX, y, kSpaceWidth, h});
            continue;
        }
        if (glyph.width == 0 || glyph.height != h || glyph.width + 2 > width)
            return false;
        // The background column after the ink must lie inside the page.
        if (x + glyph.width + 1 > width) {
            ++rows;
            y += h + 1;
            x = 1;
        }
        out.rects.push_back({slot, x, y, glyph.width + 1, h});
        placed.push_back({slot, x, y});
        x += glyph.width + 1;
        scanX = x;
    }
    const int packed = packingHeight(out.rects, h, width);
    if (packed == 0)
        return false;
    out.height = rows * (h + 1);
    if (packed > out.height)
        out.height = packed;
    out.alpha.assign(size_t(out.width) * size_t(out.height), 0);
    for (const Placed& p : placed) {
        const fgGlyph& glyph = font.glyphs[p.slot];
        for (int gy = 0; gy < glyph.height; ++gy)
            for (int gx = 0; gx < glyph.width; ++gx)
                out.alpha[size_t(p.y + gy) * size_t(out.width) + size_t(p.x + gx)] =
                    glyph.at(gx, gy);
    }
    return true;
}

bool fgLayoutBestPage(const fgFontGlyphs& font, int first, int count, fgPage& out) {
    bool found = false;
    for (int width = 64; width <= 1024; width *= 2) {
        fgPage page;
        if (!fgLayoutPage(font, first, count, width, page))
            continue;
        const int side = fgTextureSide(page.width, page.height);
        if (!found || side < fgTextureSide(out.width, out.height) ||
            (side == fgTextureSide(out.width, out.height) &&
             long(page.width) * page.height < long(out.width) * out.height)) {
            out = std::move(page);
            found = true;
        }
    }
    return found;
}

std::vector<uint8_t> fgPageRgba(const fgPage& page) {
    std::vector<uint8_t> rgba(page.alpha.size() * 4, 255);
    for (size_t i = 0; i < page.alpha.size(); ++i)
        rgba[i * 4 + 3] = page.alpha[i];
    return rgba;
}

bool fgWriteRects(const std::string& path, const std::string& imageName, const fgPage& page,
                  std::string& error) {
    std::string text = "# " + imageName + ": slot x y width height\n";
    char line[64];
    for (const fgRect& r : page.rects) {
        std::snprintf(line, sizeof line, "%d %d %d %d %d\n", r.slot, r.x, r.y, r.width, r.height);
        text += line;
    }
    return fgWriteWholeFile(path, text.data(), text.size(), error);
}
