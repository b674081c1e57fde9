// oxCDX8Font: a bitmap font. Its image files hold the characters; loading finds where each glyph
// lies, packs the glyphs into a square texture (one for glyphs 32..255, a second for 128..255
// again when a "b" file exists), and printing draws one textured quad per character through the
// context's text buffer, optionally over a drop shadow. Characters reach the glyph table through
// the driver's character map.
#pragma once

#include "oxdx8fontscan.h"
#include "oxdx8liveobjects.h"
#include "oxfont.h"

#include <cstdint>
#include <string>
#include <vector>

class oxCDX8Image;
class oxCDX8RenderContext;
class oxCDeviceTexture;

// One glyph: where its picture lies in its page's texture and how wide it draws.
struct oxDX8Glyph {
    float x = 0, y = 0;          // top-left in the texture, pixels
    float width = 0, height = 0; // advance and drawn size, pixels
    float uLeft = 0, vTop = 0, uRight = 0, vBottom = 0;
    int32_t page = 0;
    uint8_t number = 0;
    // The glyph has a picture in its page's texture. The space and glyphs the image did not
    // hold, or that did not fit the packed texture, only advance the pen.
    bool drawable = false;
};

// The driver's character map: character byte to glyph number.
const uint8_t* oxDX8CharacterMap();

class oxCDX8Font final : public oxCFont {
  public:
    static constexpr int kGlyphs = 256;

    oxCDX8Font(oxCDX8RenderContext* context, const oxCName& name);
    // Destroys both textures through the context.
    ~oxCDX8Font();
    oxCDX8Font(const oxCDX8Font&) = delete;
    oxCDX8Font& operator=(const oxCDX8Font&) = delete;

    // False only when the image to load into cannot be made. A file that cannot be read leaves
    // the font without glyphs; a missing page-1 file ("font12a.tga" -> "font12ab.tga") leaves
    // page 0 only.
    bool load(const char* fileName, int cellWidth, int cellHeight, bool proportional) override;
    void setTextColour(uint8_t flag, const oxCColour& colour) override;
    void setShadow(bool on, const oxCColour& colour) override;
    void setThird(uint8_t flag, const oxCColour& colour) override;
    void printWide(int x, int y, const uint16_t* text) override;
    void print(int x, int y, const char* text) override;
    void getTextSizeWide(const uint16_t* text, int* width, int* height) override;
    void getTextSize(const char* text, int* width, int* height) override;
    void getCharSizeWide(uint16_t character, int* width, int* height) override;
    void getCharSize(char character, int* width, int* height) override;
    void prepare() override;

    // For the rest of the driver and tests.
    const oxDX8Glyph& getGlyph(int number) const { return glyphs[number & 0xFF]; }
    oxCDeviceTexture* getPageTexture(int page) const { return pages[page & 1]; }
    // The side of a page's texture, 0 without it.
    int getPageSide(int page) const { return pageSides[page & 1]; }
    // Where the last load found each glyph of a page in its file, before packing (glyph g of
    // page 0 at g - 32, of page 1 at g - 128).
    const std::vector<oxDX8GlyphRect>& getSourceRects(int page) const { return sources[page & 1]; }
    bool hasShadow() const { return shadowOn != 0; }
    const oxCColour& getTextColour() const { return textColour; }
    const oxCColour& getShadowColour() const { return shadowColour; }
    // The fonts of this driver that exist now.
    static oxDX8LiveObjects& live();
    // The page-1 file name of a font file: the file part up to its first '.', then "b.tga".
    static std::string pageOneName(const char* fileName);
    // A page as a load built it, kept for the next load of the same file (oxdx8font.cpp).
    struct KeptPage;

  private:
    oxCDX8RenderContext* ctx() const;
    // Gives up the textures and every glyph.
    void clear();
    // Finds glyphs first .. first + count - 1 of the image, builds the page's texture from them
    // and enters them into the glyph table; false (no texture, table unchanged) when nothing
    // could be built.
    // kept (when not null) receives what a later load of the same file can make the page from.
    bool buildPage(oxCDX8Image& image, int page, int cellWidth, int cellHeight, bool proportional,
                   int first, int count, const char* fileName, KeptPage* kept);
    // Reads the page's file and builds the page from it, or from what a load of the same bytes
    // kept; false when the file cannot be read or no page could be built.
    bool loadPage(oxCDX8Image& image, int page, int cellWidth, int cellHeight, bool proportional,
                  int first, int count, const char* fileName);
    // The page's texture made from its picture, and glyphs first .. first + held - 1 entered.
    bool makePage(oxCDX8Image& square, int page, int side, const oxDX8Glyph* built, int first,
                  int held);
    // Draws text of 8- or 16-bit characters; `inset` is the texel offset of the coordinates.
    template <class Char> void draw(int x, int y, const Char* text, float inset);
    template <class Char> int measure(const Char* text, int limit) const;

    oxCDeviceTexture* pages[2] = {nullptr, nullptr};
    int pageSides[2] = {0, 0};
    oxDX8Glyph glyphs[kGlyphs];
    std::vector<oxDX8GlyphRect> sources[2];
    uint8_t textFlag = 0;
    oxCColour textColour{255, 255, 255, 255};
    uint8_t shadowOn = 0;
    oxCColour shadowColour{0, 0, 0, 255};
    uint8_t thirdFlag = 0;
    oxCColour thirdColour{0, 0, 0, 255};
};
