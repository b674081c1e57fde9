// oxCPalette: colour table with exact and nearest look-up.
#include "oxpalette.h"

#include <cstddef>
#include <cstdint>
#include <new>

// Keeps one heap array of size colours, or a null array with size 0, so loops bounded by size need
// no null test. Construction, copying and assignment all go through setSize, which frees the old
// array before it makes the new one.
oxCPalette::oxCPalette(int n) {
    setSize(n);
}

oxCPalette::oxCPalette(const oxCPalette& other) {
    *this = other;
}

oxCPalette& oxCPalette::operator=(const oxCPalette& other) {
    // Without this test setSize would free the very colours the loop is about to copy.
    if (this == &other)
        return *this;
    if (setSize(other.size))
        for (int i = 0; i < size; ++i)
            colours[i] = other.colours[i];
    return *this;
}

oxCPalette::~oxCPalette() {
    delete[] colours;
}

bool oxCPalette::setSize(int n) {
    delete[] colours;
    colours = nullptr;
    // Cleared before the allocation, so a failure leaves a valid empty palette.
    size = 0;
    if (n <= 0)
        return true;
    colours = new (std::nothrow) oxCColour[size_t(n)]; // default: opaque white
    if (!colours)
        return false;
    size = n;
    return true;
}

oxCColour oxCPalette::getColour(int i) const {
    if (i < 0 || i >= size)
        return oxCColour(0, 0, 0, 255);
    return colours[i];
}

void oxCPalette::setColour(int i, const oxCColour& colour) {
    if (i >= 0 && i < size)
        colours[i] = colour;
}

int oxCPalette::findColourExact(const oxCColour& colour) const {
    for (int i = 0; i < size; ++i)
        if (colours[i] == colour)
            return i;
    return -1;
}

int oxCPalette::findColourNearest(const oxCColour& colour) const {
    const int r = colour.getRed(), g = colour.getGreen(), b = colour.getBlue();
    int best = -1;
    int bestDistance = 0;
    for (int i = 0; i < size; ++i) {
        const int dr = colours[i].getRed() - r;
        const int dg = colours[i].getGreen() - g;
        const int db = colours[i].getBlue() - b;
        const int d = dr * dr + dg * dg + db * db;
        if (best < 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
            if (d == 0)
                break;
        }
    }
    return best;
}

void oxCPalette::fillGreyscale() {
    for (int i = 0; i < size; ++i) {
        // Three entries give 0, 127 and 255. The size test keeps a single entry from dividing by
        // zero, and 64 bits keep i * 255 from overflowing.
        const int g = size > 1 ? int(int64_t(i) * 255 / (size - 1)) : 0;
        colours[i] = oxCColour(g, g, g, 255);
    }
}
