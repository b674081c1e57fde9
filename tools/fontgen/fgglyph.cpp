// Glyph blocks: ink runs, joining, the double quote and the placeholder box.
#include "fgglyph.h"

#include <algorithm>

// Works on glyphs by columns, where one value other than 0 makes a column inked. fgInkRuns gathers
// such columns into ranges, from which fgTrimmed finds the outer edges and fgBridgeGaps the gaps
// to close. The rasteriser quantises coverage before trimming, so traces too faint for the lowest
// level don't count as ink here.
bool fgGlyph::columnInked(int x) const {
    for (int y = 0; y < height; ++y)
        if (at(x, y) != 0)
            return true;
    return false;
}

bool fgGlyph::empty() const {
    return std::all_of(alpha.begin(), alpha.end(), [](uint8_t a) { return a == 0; });
}

uint8_t fgQuantiseAlpha(uint8_t coverage) {
    // Rounds to the nearest of 16 steps, then spreads them over 0 to 255: 8 gives 247 / 255 = 0,
    // while 9 gives 262 / 255 = 1 and so 17.
    return uint8_t((coverage * 15 + 127) / 255 * 17);
}

std::vector<std::pair<int, int>> fgInkRuns(const fgGlyph& glyph) {
    std::vector<std::pair<int, int>> runs;
    int x = 0;
    while (x < glyph.width) {
        if (!glyph.columnInked(x)) {
            ++x;
            continue;
        }
        const int first = x;
        // The width test must come first, since columnInked doesn't check its column. With columns
        // 1, 2 and 4 of 5 inked, the runs are [1, 3) and [4, 5).
        while (x < glyph.width && glyph.columnInked(x))
            ++x;
        runs.emplace_back(first, x);
    }
    return runs;
}

fgGlyph fgTrimmed(const fgGlyph& glyph) {
    const auto runs = fgInkRuns(glyph);
    // front() and back() need at least one run.
    if (runs.empty())
        return fgGlyph(0, glyph.height);
    const int first = runs.front().first;
    const int end = runs.back().second;
    fgGlyph out(end - first, glyph.height);
    for (int y = 0; y < glyph.height; ++y)
        for (int x = first; x < end; ++x)
            out.set(x - first, y, glyph.at(x, y));
    return out;
}

void fgBridgeGaps(fgGlyph& glyph) {
    const auto runs = fgInkRuns(glyph);
    for (size_t i = 1; i < runs.size(); ++i) {
        // Run ends are exclusive, hence the - 1 for the last inked column. Strokes fill only
        // columns between runs, so the list taken at the start stays right for the later gaps.
        const int left = runs[i - 1].second - 1;
        const int right = runs[i].first;
        // Prefer a row where both edges are inked, so the stroke meets the shapes it joins.
        int bestRow = 0;
        int bestShared = -1;
        int bestSum = -1;
        for (int y = 0; y < glyph.height; ++y) {
            const int shared = std::min(glyph.at(left, y), glyph.at(right, y));
            const int sum = glyph.at(left, y) + glyph.at(right, y);
            // The sum decides between rows with equal shared ink, as when no row has ink on both
            // sides; on a full tie the upper row stays.
            if (shared > bestShared || (shared == bestShared && sum > bestSum)) {
                bestRow = y;
                bestShared = shared;
                bestSum = sum;
            }
        }
        for (int x = left + 1; x < right; ++x)
            glyph.set(x, bestRow, kBridgeAlpha);
    }
}

fgGlyph fgDoubleMark(const fgGlyph& mark) {
    const fgGlyph one = fgTrimmed(mark);
    // A mark 2 wide gives 5 columns: the copies start at 0 and 3, and column 2 stays background.
    // An empty mark gives one blank column, which has no runs.
    fgGlyph out(one.width * 2 + 1, one.height);
    for (int y = 0; y < one.height; ++y)
        for (int x = 0; x < one.width; ++x) {
            out.set(x, y, one.at(x, y));
            out.set(x + one.width + 1, y, one.at(x, y));
        }
    return out;
}

fgGlyph fgPlaceholder(int cellHeight, int baseline, int capHeight) {
    // The cell must be at least 1 high for the clamp to be valid. A cell of 12 with baseline 9 and
    // capitals of 7 gives rows 2 to 8 and a width of 7 * 2 / 3 = 4.
    const int bottom = std::clamp(baseline, 1, cellHeight) - 1;
    const int top = std::max(0, bottom - std::max(capHeight, 3) + 1);
    const int width = std::max(3, (bottom - top + 1) * 2 / 3);
    fgGlyph box(width, cellHeight);
    for (int x = 0; x < width; ++x) {
        box.set(x, top, 255);
        box.set(x, bottom, 255);
    }
    for (int y = top; y <= bottom; ++y) {
        box.set(0, y, 255);
        box.set(width - 1, y, 255);
    }
    return box;
}
