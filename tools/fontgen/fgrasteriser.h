// Renders characters of an outline font into glyph cells through FreeType: anti-aliased,
// fully hinted (stems on whole pixels), at one pixel size, standing on a fixed baseline row of
// the cell.
#pragma once

#include "fgglyph.h"

#include <cstdint>
#include <string>

struct FT_LibraryRec_;
struct FT_FaceRec_;

class fgRasteriser {
  public:
    fgRasteriser();
    ~fgRasteriser();
    fgRasteriser(const fgRasteriser&) = delete;
    fgRasteriser& operator=(const fgRasteriser&) = delete;

    // Opens a font file; false with the reason in error.
    bool open(const std::string& path, std::string& error);
    bool setPixelSize(int pixels);
    int pixelSize() const { return pixelSize_; }

    // Rows of ink above and below the baseline of a character at the current size; false when
    // the font has no glyph for it or the glyph has no ink.
    bool measure(uint32_t codePoint, int& above, int& below);

    // The character's ink in a cell of the given height with the baseline under row
    // baseline - 1, trimmed to its inked columns and quantised (fgQuantiseAlpha). Rows falling
    // outside the cell are cut. Empty (0 wide) when the font has nothing to draw.
    fgGlyph render(uint32_t codePoint, int cellHeight, int baseline);

  private:
    bool load(uint32_t codePoint);

    FT_LibraryRec_* library_ = nullptr;
    FT_FaceRec_* face_ = nullptr;
    int pixelSize_ = 0;
};
