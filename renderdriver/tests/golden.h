// Golden images of the driver's tests: what a test drew (the device's back buffer) compared
// with a reference picture committed under renderdriver/tests/golden/<name>.png.
//
// - Every comparison writes what was drawn to $JX_ARTEFACTS/golden/<name>.png; a mismatch also
//   writes <name>.expected.png and <name>.diff.png there (pixels off by more than the tolerance
//   in red over a dimmed copy of the reference).
// - References are made only on request: with JX_UPDATE_GOLDEN=1 in the environment the drawn
//   picture replaces the reference (and the check passes). Look at every new reference before
//   it is committed.
// - Pictures are compared in red, green and blue (the back buffer has no meaningful alpha).
#pragma once

#include "gfxdevice.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace dx8golden {

// How far a rendering may stray from its reference and still match. llvmpipe draws the same
// picture every time on one Mesa version; the slack is for other versions, whose rounding of
// colours, and of which pixels an edge covers, can differ a little. A pixel counts as off when
// no pixel within `shift` of it in the reference has its colour (within `channel`), or no pixel
// within `shift` of it in the drawing has the reference's: an edge covering one pixel more or
// less passes, while a missing feature fails even when it is a single point, since its colour
// is nowhere near where it should be. The count of off pixels is absolute, never a share of
// the frame (0.1 % of a frame is 307 pixels: a cursor, a glyph or an image section).
struct Tolerance {
    // Largest difference of one channel (0..255) that still counts as the same colour.
    int channel = 8;
    // How far (in pixels, each way) a colour may have moved.
    int shift = 1;
    // How many pixels may be off.
    int pixels = 0;
};

// A picture: width x height pixels, 0xAARRGGBB, top row first.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    uint32_t at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

// What the device's back buffer holds now; empty when it cannot be read.
Picture readBackBuffer(gfxDevice* device);

// Reads and writes PNG pictures (alpha is dropped on writing); false on failure.
bool loadPng(const std::string& path, Picture* out);
// Reads a TGA picture (such as a screenshot the game saved); false on failure.
bool loadTga(const std::string& path, Picture* out);
bool savePng(const std::string& path, const Picture& picture);

// The folder of the references and the folder of what the tests drew.
std::string referenceFolder();
std::string artefactFolder();

// Whether two pictures are the same pixel for pixel (red, green, blue), saying where they
// first differ.
testing::AssertionResult samePicture(const Picture& a, const Picture& b);

// Whether a drawing matches its reference within the tolerance. When it does not, `offPixels`
// (if given) becomes the reference dimmed with the off pixels in red.
testing::AssertionResult withinTolerance(const Picture& drawn, const Picture& expected,
                                         Tolerance tolerance, Picture* offPixels = nullptr);

// Compares the back buffer with the reference <name>.png (see the top of this file).
testing::AssertionResult matchesGolden(gfxDevice* device, const std::string& name,
                                       Tolerance tolerance = {});
// Compares a picture drawn some other way with the reference <name>.png in a folder of
// references (of another part of the project), the same way.
testing::AssertionResult matchesGolden(const Picture& drawn, const std::string& folder,
                                       const std::string& name, Tolerance tolerance = {});

} // namespace dx8golden
