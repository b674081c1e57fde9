// oxCPalette: an indexed table of colours, carried by palette-based images and kept by the
// scene as team palettes. Every palette owns its own array: copies, assigned ones included,
// copy the colours, so no two palettes ever share (and free) one array.
#pragma once

#include "oxcolour.h"

class oxCPalette {
  public:
    explicit oxCPalette(int n = 0);
    oxCPalette(const oxCPalette& other);
    oxCPalette& operator=(const oxCPalette& other);
    virtual ~oxCPalette();

    // Drops the old colours; n > 0 entries of opaque white, n <= 0 none. False (and an empty
    // palette) when the entries cannot be allocated.
    bool setSize(int n);
    int getSize() const { return size; }

    // Entry i; opaque black when i is outside the palette.
    oxCColour getColour(int i) const;
    // Ignored for i outside the palette.
    void setColour(int i, const oxCColour& colour);

    // First index whose word (alpha included) equals the colour's; -1 when none.
    int findColourExact(const oxCColour& colour) const;
    // Index of the smallest red, green and blue squared distance (alpha ignored), the lowest
    // index on a tie; -1 for an empty palette.
    int findColourNearest(const oxCColour& colour) const;

    // Entry i becomes grey i * 255 / (size - 1): black first, white last. A single entry
    // becomes black.
    void fillGreyscale();

  private:
    int size = 0;
    oxCColour* colours = nullptr;
};
