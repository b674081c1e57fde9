// The sprite family's textures: the numbered animation strip and the flame.
#include "fxsprites.h"

#include <algorithm>
#include <cmath>

namespace {

// Digits 0-9 on a 3 x 5 grid, one row of three bits per line, top row first.
const unsigned char kDigits[10][5] = {
    {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 7, 1, 7}, {5, 5, 7, 1, 1},
    {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 1, 1, 1}, {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7},
};

// Distinct colours of the eight cells.
const unsigned char kCellColours[8][3] = {
    {230, 60, 60},  {240, 160, 40}, {230, 230, 60}, {80, 200, 80},
    {60, 200, 220}, {70, 110, 240}, {170, 80, 230}, {235, 235, 235},
};

// Strokes w wide and h high.
void drawDigit(TgPicture& p, int digit, int x0, int y0, int w, int h) {
    for (int row = 0; row < 5; ++row)
        for (int col = 0; col < 3; ++col)
            if (kDigits[digit][row] & (4 >> col))
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x)
                        p.set(x0 + col * w + x, y0 + row * h + y, 20, 20, 30, 255);
}

} // namespace

TgPicture fxNumberedStrip(int side) {
    TgPicture p(side, side);
    const int cellW = side / 4, cellH = side / 2;
    for (int cell = 0; cell < 8; ++cell) {
        const int cx0 = (cell % 4) * cellW, cy0 = (cell / 4) * cellH;
        const float mx = cx0 + cellW / 2.0f, my = cy0 + cellH / 2.0f;
        // The cells are twice as high as wide and a sprite shows one on a square: the disc and
        // the number are drawn stretched upward so that they show round and upright there.
        const float r = cellW * 0.45f;
        const float stretch = float(cellH) / float(cellW);
        const unsigned char* c = kCellColours[cell];
        for (int y = cy0; y < cy0 + cellH; ++y)
            for (int x = cx0; x < cx0 + cellW; ++x) {
                const float d = std::hypot(x + 0.5f - mx, (y + 0.5f - my) / stretch);
                // A soft rim of two pixels keeps the disc's edge smooth when filtered.
                const float a = std::clamp((r - d) / 2.0f, 0.0f, 1.0f);
                const float shade = 1.0f - 0.35f * std::min(d / r, 1.0f);
                p.set(x, y, int(c[0] * shade), int(c[1] * shade), int(c[2] * shade),
                      int(a * 255.0f));
            }
        const int w = std::max(1, cellW / 10);
        const int h = int(float(w) * stretch);
        drawDigit(p, cell, int(mx) - 3 * w / 2, int(my) - 5 * h / 2, w, h);
    }
    return p;
}

TgPicture fxFlame(int side) {
    TgPicture p(side, side);
    const float twoPi = 6.2831853f;
    for (int y = 0; y < side; ++y) {
        // 0 at the outer edge, 1 at the centre line.
        const float inward = float(y) / float(side - 1);
        for (int x = 0; x < side; ++x) {
            const float u = float(x) / float(side);
            // Whole numbers of waves across the width, so the texture repeats along the jet.
            const float tongues = 0.5f + 0.25f * std::sin(twoPi * 3.0f * u) +
                                  0.15f * std::sin(twoPi * 7.0f * u + 1.3f) +
                                  0.1f * std::sin(twoPi * 13.0f * u + 0.4f);
            const float heat = std::clamp(inward * 1.6f - (1.0f - tongues) * 0.6f, 0.0f, 1.0f);
            const int r = int(255.0f * std::min(1.0f, heat * 2.0f));
            const int g = int(255.0f * std::clamp(heat * 1.6f - 0.3f, 0.0f, 1.0f));
            const int b = int(255.0f * std::clamp(heat * 2.0f - 1.2f, 0.0f, 1.0f));
            p.set(x, y, r, g, b, int(255.0f * heat));
        }
    }
    return p;
}

std::vector<FxTexture> fxSpriteTextures() {
    return {{"spritestrip.tga", fxNumberedStrip(256)}, {"flame.tga", fxFlame(128)}};
}
