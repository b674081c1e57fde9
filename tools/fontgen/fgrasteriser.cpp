// FreeType behind fgRasteriser.
#include "fgrasteriser.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_DRIVER_H
#include FT_MODULE_H

// Holds one FreeType library and at most one open face, and turns characters into measurements or
// trimmed glyph cells. The order of calls is open, setPixelSize, then measure or render. Both of
// these go through load, which leaves its bitmap in the face's single glyph slot, where the next
// load overwrites it; render therefore copies the pixels out.
fgRasteriser::fgRasteriser() = default;

fgRasteriser::~fgRasteriser() {
    // The face goes first, because closing the library also destroys the faces that belong to it.
    if (face_)
        FT_Done_Face(face_);
    if (library_)
        FT_Done_FreeType(library_);
}

bool fgRasteriser::open(const std::string& path, std::string& error) {
    // The library is set up once and kept when another font is opened.
    if (!library_ && FT_Init_FreeType(&library_) != 0) {
        library_ = nullptr;
        error = "FreeType could not be initialised";
        return false;
    }
    // The classic TrueType interpreter fits stems to whole pixels across as well as down: crisp,
    // high-contrast glyphs at the small sizes, where the newer one leaves them grey and soft.
    // Where the property is missing the default interpreter serves.
    FT_UInt interpreter = TT_INTERPRETER_VERSION_35;
    FT_Property_Set(library_, "truetype", "interpreter-version", &interpreter);
    // The old face is given up before the new one is tried, so after a failed open there is no
    // face, and sizing and loading return false.
    if (face_) {
        FT_Done_Face(face_);
        face_ = nullptr;
    }
    if (FT_New_Face(library_, path.c_str(), 0, &face_) != 0) {
        face_ = nullptr;
        error = "cannot open the font " + path;
        return false;
    }
    // A size belongs to its face; load refuses to work until one is set for the new face.
    pixelSize_ = 0;
    return true;
}

bool fgRasteriser::setPixelSize(int pixels) {
    // A width of 0 tells FreeType to use the height for both. On failure the recorded size stays
    // as it was.
    if (!face_ || pixels < 1 || FT_Set_Pixel_Sizes(face_, 0, FT_UInt(pixels)) != 0)
        return false;
    pixelSize_ = pixels;
    return true;
}

bool fgRasteriser::load(uint32_t codePoint) {
    // Code 0 stands for a slot without a character.
    if (!face_ || pixelSize_ == 0 || codePoint == 0)
        return false;
    const FT_UInt index = FT_Get_Char_Index(face_, codePoint);
    // Index 0 is the font's missing-glyph shape; drawing it would hide that the character is
    // absent.
    if (index == 0)
        return false;
    if (FT_Load_Glyph(face_, index, FT_LOAD_DEFAULT | FT_LOAD_TARGET_NORMAL) != 0)
        return false;
    if (FT_Render_Glyph(face_->glyph, FT_RENDER_MODE_NORMAL) != 0)
        return false;
    const FT_Bitmap& bitmap = face_->glyph->bitmap;
    // Rendered glyphs flow downwards (positive pitch); anything else is not ours to read.
    return bitmap.pixel_mode == FT_PIXEL_MODE_GRAY && bitmap.pitch > 0 && bitmap.rows > 0 &&
           bitmap.width > 0;
}

bool fgRasteriser::measure(uint32_t codePoint, int& above, int& below) {
    if (!load(codePoint))
        return false;
    const FT_GlyphSlot slot = face_->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    // Only rows holding ink after quantisation count.
    int firstRow = -1;
    int lastRow = -1;
    for (int y = 0; y < int(bitmap.rows); ++y) {
        // Rows are pitch bytes apart, which can be more than the width.
        const unsigned char* row = bitmap.buffer + ptrdiff_t(y) * bitmap.pitch;
        for (int x = 0; x < int(bitmap.width); ++x)
            if (fgQuantiseAlpha(row[x]) != 0) {
                if (firstRow < 0)
                    firstRow = y;
                lastRow = y;
                break;
            }
    }
    if (firstRow < 0)
        return false;
    // bitmap_top counts rows from the baseline up to the bitmap's top. With 7 there and ink in
    // rows 0 to 8, above is 7 and below is 9 - 7 = 2. Ink that ends above the baseline gives a
    // negative below.
    above = slot->bitmap_top - firstRow;
    below = lastRow + 1 - slot->bitmap_top;
    return true;
}

fgGlyph fgRasteriser::render(uint32_t codePoint, int cellHeight, int baseline) {
    if (!load(codePoint))
        return fgGlyph(0, cellHeight);
    const FT_GlyphSlot slot = face_->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    fgGlyph cell(int(bitmap.width), cellHeight);
    // Baseline 9 and bitmap_top 7 put the first bitmap row on cell row 2.
    const int top = baseline - slot->bitmap_top;
    for (int y = 0; y < int(bitmap.rows); ++y) {
        const int cy = top + y;
        // set doesn't check its row, so rows outside the cell must be skipped here.
        if (cy < 0 || cy >= cellHeight)
            continue;
        const unsigned char* row = bitmap.buffer + ptrdiff_t(y) * bitmap.pitch;
        for (int x = 0; x < int(bitmap.width); ++x)
            cell.set(x, cy, fgQuantiseAlpha(row[x]));
    }
    // Side columns that quantised to 0 go too; if nothing is left, the result is 0 wide, just as
    // for a missing character.
    return fgTrimmed(cell);
}
