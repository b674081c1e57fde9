// Bitmap fonts on the generated font files: every glyph rectangle the driver finds is the one
// the generator drew and its picture reaches the texture; "&&" prints one '&', a shadow doubles
// the quads, the space is 4 pixels and draws nothing; characters of page 1 draw from its
// texture; text longer than the text buffer is drawn in parts, never past the buffer; fonts
// with too few glyphs are cut. Golden images of text in each font.
#include "dx8fixture.h"
#include "golden.h"
#include "oxdx8font.h"
#include "oxdx8pixels.h"
#include "oxdx8texture.h"
#include "oximagefile.h"
#include "tgabytes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct FontFile {
    const char* page0;
    const char* page1;
    int cellHeight;
};

// The game's five fonts, as it loads them: cell width 0, proportional.
const FontFile kFonts[] = {
    {"font8a.tga", "font8ab.tga", 8},    {"font12a.tga", "font12ab.tga", 12},
    {"font16a.tga", "font16ab.tga", 16}, {"font24.tga", "font24b.tga", 24},
    {"font32.tga", "font32b.tga", 32},
};

std::string fontPath(const std::string& file) {
    return std::string(JX_STAGE_DIR) + "/GfxData/Gui/Fonts/" + file;
}

// The generator's rectangles: "slot x y width height" lines after a comment line.
struct SlotRect {
    int slot, x, y, width, height;
};
std::vector<SlotRect> readRects(const std::string& tgaPath) {
    std::ifstream in(tgaPath.substr(0, tgaPath.size() - 4) + ".rects");
    std::vector<SlotRect> out;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        SlotRect r{};
        if (fields >> r.slot >> r.x >> r.y >> r.width >> r.height)
            out.push_back(r);
    }
    return out;
}

// Quads drawn by the logged indexed triangle lists (two triangles each).
int quadsDrawn(const std::vector<gfxCallRecord>& log) {
    int quads = 0;
    for (const gfxCallRecord& r : log)
        if (r.kind == gfxCallDraw && r.a == gfxPrimTriangleList)
            quads += int(r.b) / 2;
    return quads;
}

class DX8Font : public dx8test::DX8Context {
  protected:
    oxCDX8Font* loadFont(const FontFile& f, const char* name = "font") {
        auto* font = static_cast<oxCDX8Font*>(ctx->createFont(oxCName(name)));
        EXPECT_NE(font, nullptr);
        if (font) {
            EXPECT_TRUE(font->load(fontPath(f.page0).c_str(), 0, f.cellHeight, true));
        }
        return font;
    }
    // The quads printing a text draws inside a frame.
    int quadsOf(oxCDX8Font* font, const char* text) {
        logCalls();
        font->print(10, 10, text);
        const int n = quadsDrawn(calls());
        gfxTestEnableCallLog(device, false);
        return n;
    }
    static std::string home() {
        const char* h = std::getenv("JX_HOME");
        return h ? h : ".";
    }
};

TEST_F(DX8Font, EveryGlyphFoundIsTheRectangleTheGeneratorDrewAndItsPictureReachesTheTexture) {
    for (const FontFile& f : kFonts) {
        SCOPED_TRACE(f.page0);
        oxCDX8Font* font = loadFont(f);
        ASSERT_TRUE(font);
        EXPECT_TRUE(dx8test::reported().empty());
        for (int page = 0; page < 2; ++page) {
            SCOPED_TRACE(page);
            const std::string path = fontPath(page == 0 ? f.page0 : f.page1);
            const std::vector<SlotRect> drawn = readRects(path);
            const int first = page == 0 ? 32 : 128;
            const std::vector<oxDX8GlyphRect>& found = font->getSourceRects(page);
            ASSERT_EQ(drawn.size(), page == 0 ? 224u : 128u);
            ASSERT_EQ(found.size(), drawn.size());

            oxCImageFile file;
            ASSERT_TRUE(file.load(path.c_str()));
            auto* texture = static_cast<oxCDX8Texture*>(font->getPageTexture(page));
            ASSERT_NE(texture, nullptr);
            const int side = font->getPageSide(page);
            EXPECT_EQ(texture->getSize(), side);
            EXPECT_GE(side, file.getWidth());
            EXPECT_GE(side, file.getHeight());
            const std::vector<uint8_t>& texels = texture->getPixelCopy();
            const int bpp = texture->getBytesPerPixel();

            for (size_t i = 0; i < drawn.size(); ++i) {
                const SlotRect& d = drawn[i];
                const oxDX8GlyphRect& r = found[i];
                ASSERT_EQ(d.slot, first + int(i));
                EXPECT_EQ(r.x, d.x) << "slot " << d.slot;
                EXPECT_EQ(r.y, d.y) << "slot " << d.slot;
                EXPECT_EQ(r.width, d.width) << "slot " << d.slot;
                EXPECT_EQ(r.height, d.height) << "slot " << d.slot;

                // Page 1 takes over the records of 128..255.
                if (page == 0 && d.slot >= 128)
                    continue;
                const oxDX8Glyph& g = font->getGlyph(d.slot);
                EXPECT_EQ(g.page, page) << "slot " << d.slot;
                EXPECT_EQ(int(g.width), d.width);
                if (d.slot == 32) {
                    EXPECT_FALSE(g.drawable); // the space has no picture
                    continue;
                }
                ASSERT_TRUE(g.drawable) << "slot " << d.slot;
                // The glyph's picture in the texture is the file's, pixel for pixel.
                int wrong = 0;
                for (int y = 0; y < d.height; ++y)
                    for (int x = 0; x < d.width; ++x) {
                        const int tx = int(g.x) + x, ty = int(g.y) + y;
                        const size_t at = (size_t(ty) * size_t(side) + size_t(tx)) * size_t(bpp);
                        const oxCColour texel = oxDecodeTexturePixel(
                            texture->getPixelFormat(), oxReadRawPixel(&texels[at], bpp));
                        wrong += texel.getAlpha() != file.getPixel(d.x + x, d.y + y).getAlpha();
                    }
                EXPECT_EQ(wrong, 0) << "slot " << d.slot;
            }
        }
        ctx->destroyFont(font);
    }
    // The fonts made their textures and gave them back; no image is left behind.
    EXPECT_EQ(ctx->getNumTextures(), 0);
    EXPECT_EQ(ctx->getNumImages(), 3); // the cursor pictures
}

TEST_F(DX8Font, AmpersandsShadowsAndSpaces) {
    oxCDX8Font* font = loadFont(kFonts[1]);
    ctx->beginFrame();
    EXPECT_EQ(quadsOf(font, "A&&B"), 3);
    EXPECT_EQ(quadsOf(font, "A&B"), 2);
    EXPECT_EQ(quadsOf(font, "&"), 0);
    // The space advances the pen but draws nothing.
    EXPECT_EQ(quadsOf(font, "A B"), 2);
    EXPECT_EQ(quadsOf(font, " "), 0);
    EXPECT_EQ(quadsOf(font, "tab\there"), 7);

    font->setShadow(true, oxCColour(0, 0, 0, 255));
    EXPECT_EQ(quadsOf(font, "A&&B"), 6);
    const int before = ctx->getTextCursor();
    EXPECT_EQ(quadsOf(font, "0123456789"), 20);
    EXPECT_EQ(ctx->getTextCursor(), before + 20);
    ctx->endFrame();

    int w = 0, h = 0;
    font->getCharSize(' ', &w, &h);
    EXPECT_EQ(w, 4);
    EXPECT_EQ(h, 12);
    int a = 0, b = 0;
    font->getCharSize('A', &a, nullptr);
    font->getCharSize('B', &b, nullptr);
    font->getTextSize("A B", &w, &h);
    EXPECT_EQ(w, a + 4 + b);
    font->getTextSize("A&B", &w, nullptr);
    EXPECT_EQ(w, a + b);
    int amp = 0;
    font->getCharSize('&', &amp, nullptr);
    font->getTextSize("A&&B", &w, nullptr);
    EXPECT_EQ(w, a + amp + b);
}

TEST_F(DX8Font, NothingIsDrawnOutsideAFrameOrWithoutAFont) {
    oxCDX8Font* font = loadFont(kFonts[0]);
    EXPECT_EQ(quadsOf(font, "AB"), 0); // no frame open
    ctx->beginFrame();
    logCalls();
    ctx->print(10, 10, "AB"); // no font selected
    EXPECT_EQ(quadsDrawn(calls()), 0);
    ctx->selectFont(font);
    ctx->print(10, 10, "%d%s", 42, "AB");
    EXPECT_EQ(quadsDrawn(calls()), 4);
    // A flat primitive leaves text mode and drops the current font.
    ctx->drawLine(0, 0, 5, 5);
    EXPECT_EQ(ctx->getFont(-1), nullptr);
    ctx->endFrame();
}

TEST_F(DX8Font, CharactersOfPageOneDrawFromItsTexture) {
    oxCDX8Font* font = loadFont(kFonts[2]);
    EXPECT_EQ(oxDX8CharacterMap()[192], 159);
    EXPECT_EQ(oxDX8CharacterMap()[253], 231);
    EXPECT_EQ(oxDX8CharacterMap()[146], 39);
    EXPECT_EQ(font->getGlyph(159).page, 1);
    EXPECT_EQ(font->getGlyph(65).page, 0);
    ctx->beginFrame();
    // "A", then A-grave (192 -> glyph 159), then "B": three draws, page 0, 1, 0.
    logCalls();
    font->print(10, 10,
                "A\xC0"
                "B");
    int draws = 0, binds = 0;
    for (const gfxCallRecord& r : calls()) {
        draws += r.kind == gfxCallDraw;
        binds += r.kind == gfxCallSetTexture && r.a == 0 && r.b == 1;
    }
    EXPECT_EQ(draws, 3);
    EXPECT_EQ(binds, 3);
    EXPECT_EQ(ctx->getTexture(-1), font->getPageTexture(0));
    ctx->endFrame();
}

TEST_F(DX8Font, TextLongerThanTheBufferIsDrawnInPartsAndPrintCutsAt255) {
    oxCDX8Font* font = loadFont(kFonts[0]);
    ctx->beginFrame();
    const std::string text(1000, 'x');
    EXPECT_EQ(quadsOf(font, text.c_str()), 1000);
    EXPECT_LE(ctx->getTextCursor(), 256);
    font->setShadow(true, oxCColour(0, 0, 0, 255));
    EXPECT_EQ(quadsOf(font, text.c_str()), 2000);
    font->setShadow(false, oxCColour(0, 0, 0, 255));

    // The context's print formats into 256 characters.
    gfxTestClearMessages();
    ctx->selectFont(font);
    logCalls();
    ctx->print(0, 0, "%s", text.c_str());
    EXPECT_EQ(quadsDrawn(calls()), 255);
    EXPECT_EQ(gfxTestLastMessage(), "");
    ctx->endFrame();

    // Characters beyond the map in 16-bit text are left out.
    const uint16_t wide[] = {'A', 0x263A, 'B', 0};
    ctx->beginFrame();
    logCalls();
    font->printWide(0, 0, wide);
    EXPECT_EQ(quadsDrawn(calls()), 2);
    ctx->endFrame();
    int w = 0;
    font->getCharSizeWide(0x263A, &w, nullptr);
    EXPECT_EQ(w, 0);
    // Only glyphs below 96 count in 16-bit measures: 'a' (97) does not.
    int a = 0, big = 0;
    font->getCharSize('A', &a, nullptr);
    const uint16_t mixed[] = {'A', 'a', 0x263A, 0};
    font->getTextSizeWide(mixed, &big, nullptr);
    EXPECT_EQ(big, a);
}

TEST_F(DX8Font, AnImageWithTooFewGlyphsIsCutAndOneWithoutGlyphsMakesNoTexture) {
    // 64 x 20: one band of cell height 12 from row 1 (the packed glyphs need 14 rows), ten
    // one-column strokes two apart: the space, '!', the quote (two strokes) and seven more
    // glyphs up to ')'.
    const std::string few = home() + "/few.tga";
    ASSERT_TRUE(dx8tga::writeFile(few, dx8tga::colour32(64, 20, [](int x, int y) {
                                      const bool ink =
                                          y >= 1 && y <= 12 && x >= 1 && x < 20 && x % 2 == 1;
                                      return oxCColour(255, 255, 255, ink ? 255 : 0);
                                  })));
    auto* font = static_cast<oxCDX8Font*>(ctx->createFont(oxCName("few")));
    EXPECT_TRUE(font->load(few.c_str(), 0, 12, true));
    ASSERT_EQ(dx8test::reported().size(), 1u);
    EXPECT_NE(dx8test::reported()[0].find("holds 10 of its 224 glyphs"), std::string::npos)
        << dx8test::reported()[0];
    EXPECT_NE(font->getPageTexture(0), nullptr);
    EXPECT_EQ(font->getPageTexture(1), nullptr); // no "fewb.tga"
    EXPECT_EQ(int(font->getGlyph(34).width), 4);
    EXPECT_TRUE(font->getGlyph(41).drawable);
    EXPECT_EQ(int(font->getGlyph(41).width), 2);
    EXPECT_FALSE(font->getGlyph(42).drawable);
    EXPECT_EQ(font->getGlyph(42).width, 0.0f);
    ctx->beginFrame();
    EXPECT_EQ(quadsOf(font, "!)*Z"), 2);
    ctx->endFrame();

    // No ink at all: no glyphs, no texture, nothing drawn or measured.
    const std::string blank = home() + "/blank.tga";
    ASSERT_TRUE(dx8tga::writeFile(
        blank, dx8tga::colour32(32, 32, [](int, int) { return oxCColour(255, 255, 255, 0); })));
    EXPECT_TRUE(font->load(blank.c_str(), 0, 12, true));
    EXPECT_EQ(font->getPageTexture(0), nullptr);
    int w = -1, h = -1;
    font->getTextSize("AB", &w, &h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);

    // A file that cannot be read: true, without glyphs.
    EXPECT_TRUE(font->load((home() + "/missing.tga").c_str(), 0, 12, true));
    EXPECT_EQ(font->getPageTexture(0), nullptr);
    EXPECT_EQ(ctx->getNumImages(), 3);
}

// What a load made of a font: the messages, every glyph and each page's texture.
struct Made {
    std::vector<std::string> reported;
    std::vector<std::vector<float>> glyphs;
    std::vector<uint8_t> textures[2];
    bool operator==(const Made&) const = default;
};
Made madeBy(oxCDX8Font* font) {
    Made m;
    m.reported = dx8test::reported();
    dx8test::reported().clear();
    for (int g = 0; g < oxCDX8Font::kGlyphs; ++g) {
        const oxDX8Glyph& x = font->getGlyph(g);
        m.glyphs.push_back({x.x, x.y, x.width, x.height, x.uLeft, x.vTop, x.uRight, x.vBottom,
                            float(x.page), float(x.number), float(x.drawable)});
    }
    for (int page = 0; page < 2; ++page)
        if (auto* t = static_cast<oxCDX8Texture*>(font->getPageTexture(page)))
            m.textures[page] = t->getPixelCopy();
    return m;
}

// A font loaded again is made of its files as they are then: each row loads the same font file
// first, then writes it again changed (or not) and loads it again; a load that gave the first
// file's font for a changed one fails the row.
TEST_F(DX8Font, AFontLoadedAgainIsMadeOfItsFilesAsTheyAreNow) {
    const std::string file = home() + "/again.tga", second = home() + "/againb.tga";
    // 64 x 20: `strokes` one-column strokes two apart from x = 1, rows 1 to 12, of this alpha.
    auto write = [](const std::string& path, int strokes, int alpha) {
        return dx8tga::writeFile(path, dx8tga::colour32(64, 20, [=](int x, int y) {
                                     const bool ink = y >= 1 && y <= 12 && x >= 1 &&
                                                      x < 2 * strokes && x % 2 == 1;
                                     return oxCColour(255, 255, 255, ink ? alpha : 0);
                                 }));
    };
    auto alphaOf = [](oxCDX8Font* font, int glyph) {
        auto* t = static_cast<oxCDX8Texture*>(font->getPageTexture(0));
        const oxDX8Glyph& g = font->getGlyph(glyph);
        const int bpp = t->getBytesPerPixel();
        const size_t at = (size_t(g.y) * size_t(font->getPageSide(0)) + size_t(g.x)) * size_t(bpp);
        return oxDecodeTexturePixel(t->getPixelFormat(),
                                    oxReadRawPixel(&t->getPixelCopy()[at], bpp))
            .getAlpha();
    };
    struct Case {
        const char* what;
        int strokes, alpha, cellHeight;
        bool pageOne;
        std::function<void(oxCDX8Font*, const Made& first, const Made& now)> check;
    };
    const Case cases[] = {
        {"unchanged", 10, 255, 12, false,
         [](oxCDX8Font*, const Made& first, const Made& now) { EXPECT_EQ(now, first); }},
        {"a stroke more, same size", 11, 255, 12, false,
         [](oxCDX8Font* font, const Made&, const Made& now) {
             ASSERT_EQ(now.reported.size(), 1u);
             EXPECT_NE(now.reported[0].find("holds 11 of its 224 glyphs"), std::string::npos);
             EXPECT_TRUE(font->getGlyph(42).drawable);
         }},
        {"fainter ink, same size", 10, 128, 12, false,
         [&](oxCDX8Font* font, const Made& first, const Made& now) {
             EXPECT_EQ(now.glyphs, first.glyphs);
             EXPECT_EQ(alphaOf(font, 33), 128);
         }},
        {"another cell height", 10, 255, 10, false,
         [](oxCDX8Font* font, const Made&, const Made&) {
             EXPECT_EQ(font->getGlyph(33).height, 10.0f);
         }},
        {"a page-one file beside it", 10, 255, 12, true,
         [](oxCDX8Font* font, const Made& first, const Made& now) {
             EXPECT_NE(font->getPageTexture(1), nullptr);
             EXPECT_EQ(now.textures[0], first.textures[0]);
         }},
    };
    auto* font = static_cast<oxCDX8Font*>(ctx->createFont(oxCName("again")));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::remove(second.c_str());
        ASSERT_TRUE(write(file, 10, 255));
        ASSERT_TRUE(font->load(file.c_str(), 0, 12, true));
        const Made first = madeBy(font);
        ASSERT_NE(font->getPageTexture(0), nullptr);
        ASSERT_EQ(first.reported.size(), 1u);
        EXPECT_NE(first.reported[0].find("holds 10 of its 224 glyphs"), std::string::npos);
        EXPECT_FALSE(font->getGlyph(42).drawable);
        EXPECT_EQ(font->getGlyph(33).height, 12.0f);
        EXPECT_EQ(alphaOf(font, 33), 255);
        EXPECT_EQ(font->getPageTexture(1), nullptr);

        ASSERT_TRUE(write(file, c.strokes, c.alpha));
        if (c.pageOne)
            ASSERT_TRUE(write(second, 10, 255));
        ASSERT_TRUE(font->load(file.c_str(), 0, c.cellHeight, true));
        ASSERT_NE(font->getPageTexture(0), nullptr);
        const Made now = madeBy(font);
        c.check(font, first, now);
    }
    EXPECT_EQ(ctx->getNumImages(), 3);
}

TEST_F(DX8Font, PageOneNamesComeFromTheFilePart) {
    EXPECT_EQ(oxCDX8Font::pageOneName("font12a.tga"), "font12ab.tga");
    EXPECT_EQ(oxCDX8Font::pageOneName("..\\GfxData\\Gui\\Fonts\\font8a.tga"),
              "..\\GfxData\\Gui\\Fonts\\font8ab.tga");
    EXPECT_EQ(oxCDX8Font::pageOneName("./fonts/font24.tga"), "./fonts/font24b.tga");
    EXPECT_EQ(oxCDX8Font::pageOneName("font32"), "font32b.tga");
}

TEST_F(DX8Font, FontsSurviveCloseAndGoWithAModeChange) {
    oxCDX8Font* font = loadFont(kFonts[3]);
    ctx->close();
    ASSERT_TRUE(ctx->open(window, 640, 480, 3, true, 640, 480));
    device = ctx->device();
    ctx->beginFrame();
    EXPECT_EQ(quadsOf(font, "Ok"), 2);
    ctx->selectFont(font);
    EXPECT_EQ(ctx->getFont(-1), font);
    ctx->endFrame();

    ctx->changeMode();
    EXPECT_EQ(ctx->getNumFonts(), 0);
    EXPECT_EQ(ctx->getFont(-1), nullptr);
    // The engine may still name it: not deleted twice.
    EXPECT_FALSE(ctx->destroyFont(font));
}

// A device whose textures are at most 256 pixels a side.
class DX8FontSmallTextures : public DX8Font {
  protected:
    std::vector<gfxTestAdapter> adapters() override {
        gfxTestAdapter a = dx8test::defaultAdapter();
        a.caps.maxTextureWidth = a.caps.maxTextureHeight = 256;
        return {a};
    }
};

TEST_F(DX8FontSmallTextures, AFontTooLargeForTheTexturesHasNoGlyphs) {
    // font32.tga is 256 x 510: its texture would be 512 pixels a side. Its page-1 file would
    // fit, but without page 0 the font is not loaded.
    oxCDX8Font* font = loadFont(kFonts[4]);
    EXPECT_EQ(font->getPageTexture(0), nullptr);
    EXPECT_EQ(font->getPageTexture(1), nullptr);
    int w = -1, h = -1;
    font->getTextSize("Big", &w, &h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(ctx->getNumTextures(), 0);
    EXPECT_EQ(ctx->getNumImages(), 3);
    // font8a fits.
    font = loadFont(kFonts[0], "small");
    EXPECT_NE(font->getPageTexture(0), nullptr);
}

// Text in every font, plain, with accents from page 1, and shadowed in colour.
void drawSampleText(const std::vector<oxCDX8Font*>& fonts) {
    int y = 4;
    for (oxCDX8Font* font : fonts) {
        int w = 0, h = 0;
        font->getTextSize("B", &w, &h);
        font->setShadow(false, oxCColour(0, 0, 0, 255));
        font->setTextColour(0, oxCColour(255, 255, 255, 255));
        font->print(4, y, "The quick brown fox jumps: 0123456789 (&&) \"q\" {ok}!");
        y += h + 1;
        font->setTextColour(0, oxCColour(255, 220, 80, 255));
        font->setShadow(true, oxCColour(0, 0, 0, 255));
        font->print(4, y,
                    "\xC0 bient\xF4t, \xC7"
                    "a va? Gr\xFC\xDF"
                    "e, \xA9 \xE9t\xE9 \x80");
        y += h + 3;
    }
}

class DX8FontGolden : public DX8Font {
  protected:
    std::vector<oxCDX8Font*> loadAll() {
        std::vector<oxCDX8Font*> fonts;
        for (const FontFile& f : kFonts)
            fonts.push_back(loadFont(f, f.page0));
        return fonts;
    }
};

TEST_F(DX8FontGolden, TextInEachFont) {
    const std::vector<oxCDX8Font*> fonts = loadAll();
    ctx->setBackgroundColour(oxCColour(40, 60, 110, 255));
    ctx->beginFrame();
    drawSampleText(fonts);
    EXPECT_TRUE(dx8golden::matchesGolden(device, "fonts"));
    ctx->endFrame();
}

TEST_F(DX8FontGolden, TextInEachFontScaledFromASmallerLayout) {
    // A 400 x 300 layout on the 640 x 480 screen: 1.6 pixels a unit, filtered.
    ASSERT_TRUE(ctx->open(window, 640, 480, 3, true, 400, 300));
    const std::vector<oxCDX8Font*> fonts = loadAll();
    ctx->setBackgroundColour(oxCColour(40, 60, 110, 255));
    ctx->setPresentMode(3); // selects the default window: the scale follows it
    ctx->beginFrame();
    EXPECT_FLOAT_EQ(ctx->getScaleX(), 1.6f);
    drawSampleText({fonts[0], fonts[1], fonts[2]});
    EXPECT_TRUE(dx8golden::matchesGolden(device, "fonts_scaled"));
    ctx->endFrame();
}

} // namespace
