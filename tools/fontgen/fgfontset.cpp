// Generating the bitmap fonts.
#include "fgfontset.h"

#include "fgfont.h"
#include "fgpage.h"
#include "fgrasteriser.h"
#include "fgtga.h"

namespace {

// Turns two outline fonts into bitmap font pages, each an image with a rectangle list beside it.
// fgWriteFonts renders the glyphs of a recipe once and hands the same set to writePage twice, for
// two overlapping slot ranges. writePage picks the layout, expands it to RGBA and writes the image
// before the list. The first failure ends the whole run with its reason in error, and pages
// written before it stay on disk.
bool writePage(const std::string& outDir, const std::string& name, const fgFontGlyphs& glyphs,
               int first, int count, FILE* log, std::string& error) {
    fgPage page;
    if (!fgLayoutBestPage(glyphs, first, count, page)) {
        error = name + ": the glyphs do not fit any page width";
        return false;
    }
    const auto rgba = fgPageRgba(page);
    if (!fgWriteTga(outDir + "/" + name, page.width, page.height, rgba.data(), error) ||
        !fgWriteRects(outDir + "/" + fgRectsName(name), name, page, error))
        return false;
    if (log)
        std::fprintf(log, "fontgen: %s %d x %d, glyphs %d to %d, %d px on a %d px cell\n",
                     name.c_str(), page.width, page.height, first, first + count - 1,
                     glyphs.pixelSize, glyphs.cellHeight);
    return true;
}

} // namespace

const std::vector<fgFontRecipe>& fgStandardFonts() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<fgFontRecipe> fonts = {
        {"font8a.tga", "font8ab.tga", 8, false},
        {"font12a.tga", "font12ab.tga", 12, false},
        // The video set-up program prints its frame rate with this one.
        {"font12.tga", "font12b.tga", 12, false},
        {"font16a.tga", "font16ab.tga", 16, false},
        {"font24.tga", "font24b.tga", 24, true},
        {"font32.tga", "font32b.tga", 32, true},
    };
    return fonts;
}

std::string fgRectsName(const std::string& imageName) {
    // Only the last dot counts, and a name without one just gains the suffix.
    const size_t dot = imageName.rfind('.');
    return (dot == std::string::npos ? imageName : imageName.substr(0, dot)) + ".rects";
}

bool fgWriteFonts(const std::string& outDir, const std::string& regularFont,
                  const std::string& boldFont, FILE* log, std::string& error) {
    fgRasteriser regular;
    fgRasteriser bold;
    // Both fonts are opened before any page is written, so a wrong path for either ends the run
    // with no output.
    if (!regular.open(regularFont, error) || !bold.open(boldFont, error))
        return false;
    for (const fgFontRecipe& recipe : fgStandardFonts()) {
        fgFontGlyphs glyphs;
        if (!fgRenderFont(recipe.bold ? bold : regular, recipe.cellHeight, glyphs, error)) {
            // The renderer's reasons don't say which recipe failed, so the first page's name goes
            // in front.
            error = std::string(recipe.page0) + ": " + error;
            return false;
        }
        // Both ranges end at slot 255 (32 + 224 = 128 + 128 = 256), the limit that the page layout
        // checks.
        if (!writePage(outDir, recipe.page0, glyphs, 32, 224, log, error) ||
            !writePage(outDir, recipe.page1, glyphs, 128, 128, log, error))
            return false;
    }
    return true;
}
