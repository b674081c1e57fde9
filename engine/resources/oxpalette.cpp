// oxCPalette: colour table with exact and nearest look-up.
#include "oxpalette.h"

#include <cstddef>
#include <cstdint>
#include <new>

oxCPalette::oxCPalette(int n) {
    setSize(n);
}

oxCPalette::oxCPalette(const oxCPalette& other) {
    *this = other;
}

oxCPalette& oxCPalette::operator=(const oxCPalette& other) {
    if (this == &other)
        return *this;
    if (setSize(other.size_))
        for (int i = 0; i < size_; ++i)
            colours_[i] = other.colours_[i];
    return *this;
}

oxCPalette::~oxCPalette() {
    delete[] colours_;
}

bool oxCPalette::setSize(int n) {
    delete[] colours_;
    colours_ = nullptr;
    size_ = 0;
    if (n <= 0)
        return true;
    colours_ = new (std::nothrow) oxCColour[size_t(n)]; // default: opaque white
    if (!colours_)
        return false;
    size_ = n;
    return true;
}

oxCColour oxCPalette::getColour(int i) const {
    if (i < 0 || i >= size_)
        return oxCColour(0, 0, 0, 255);
    return colours_[i];
}

void oxCPalette::setColour(int i, const oxCColour& colour) {
    if (i >= 0 && i < size_)
        colours_[i] = colour;
}

int oxCPalette::findColourExact(const oxCColour& colour) const {
    for (int i = 0; i < size_; ++i)
        if (colours_[i] == colour)
            return i;
    return -1;
}

int oxCPalette::findColourNearest(const oxCColour& colour) const {
    const int r = colour.getRed(), g = colour.getGreen(), b = colour.getBlue();
    int best = -1;
    int bestDistance = 0;
    for (int i = 0; i < size_; ++i) {
        const int dr = colours_[i].getRed() - r;
        const int dg = colours_[i].getGreen() - g;
        const int db = colours_[i].getBlue() - b;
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
    for (int i = 0; i < size_; ++i) {
        const int g = size_ > 1 ? int(int64_t(i) * 255 / (size_ - 1)) : 0;
        colours_[i] = oxCColour(g, g, g, 255);
    }
}
