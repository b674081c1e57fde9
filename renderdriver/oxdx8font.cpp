// Bitmap fonts: loading and packing the glyphs, measuring and printing text.
#include "oxdx8font.h"

#include "oxdx8context.h"
#include "oxdx8image.h"
#include "oxdx8pixels.h"
#include "oxdx8texture.h"
#include "oxfile.h"
#include "oximagefile.h"
#include "oxpalette.h"

#include <cstring>
#include <memory>
#include <type_traits>

namespace {

// (from, to) pairs applied in order over the identity: where a character occurs twice, the
// later pair wins.
const uint8_t kMapPairs[][2] = {
    {199, 128}, {231, 135}, {220, 154}, {252, 129}, {201, 144}, {233, 130}, {194, 182}, {226, 131},
    {196, 142}, {228, 132}, {192, 183}, {224, 133}, {197, 143}, {229, 134}, {202, 210}, {234, 136},
    {203, 211}, {235, 137}, {200, 212}, {232, 138}, {207, 216}, {239, 139}, {206, 215}, {238, 140},
    {204, 222}, {165, 190}, {162, 189}, {181, 230}, {236, 141}, {201, 144}, {233, 130}, {198, 146},
    {230, 145}, {212, 226}, {244, 147}, {214, 153}, {246, 148}, {210, 227}, {242, 149}, {219, 234},
    {251, 150}, {217, 235}, {249, 151}, {223, 225}, {255, 152}, {216, 157}, {248, 155}, {192, 159},
    {193, 181}, {225, 160}, {154, 184}, {174, 169}, {167, 21},  {205, 214}, {237, 161}, {211, 224},
    {243, 162}, {218, 233}, {250, 163}, {209, 165}, {241, 164}, {191, 168}, {161, 173}, {171, 174},
    {172, 175}, {213, 229}, {245, 228}, {221, 237}, {253, 236}, {195, 199}, {227, 198}, {222, 232},
    {253, 231}, {146, 39}};
static_assert(sizeof kMapPairs / sizeof kMapPairs[0] == 74, "74 pairs");

struct CharacterMap {
    uint8_t glyph[256];
    CharacterMap() {
        for (int i = 0; i < 256; ++i)
            glyph[i] = uint8_t(i);
        for (const auto& pair : kMapPairs)
            glyph[pair[0]] = pair[1];
    }
};

// A character as its code: 8-bit text is Windows-1252 bytes, never negative.
template <class Char> uint32_t codeOf(Char c) {
    return uint32_t(std::make_unsigned_t<Char>(c));
}

// The glyph a character reaches; -1 for 16-bit characters beyond the map.
template <class Char> int glyphOf(Char c) {
    const uint32_t code = codeOf(c);
    return code < 256 ? oxDX8CharacterMap()[code] : -1;
}

// A '&' shows only when doubled: the first of "&&" prints, a single one is dropped.
template <class Char> bool isSkippedAmpersand(const Char* text) {
    return text[0] == Char('&') && text[1] != Char('&');
}

int truncated(float v) {
    return int(v);
}

// Pixels of an image that count as background for the scan: transparent ones when the image
// has alpha, else those of the colour at (0, 0).
oxDX8FontMask backgroundOf(oxCDX8Image& image) {
    const int w = image.getWidth(), h = image.getHeight();
    std::vector<uint8_t> background(size_t(w) * size_t(h), 1);
    const bool alpha = image.hasAlpha();
    const uint32_t corner = image.getPixel(0, 0).getARGB();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const oxCColour c = image.getPixel(x, y);
            background[size_t(y) * size_t(w) + size_t(x)] =
                alpha ? c.getAlpha() == 0 : c.getARGB() == corner;
        }
    return oxDX8FontMask(w, h, std::move(background));
}

// Loads a font file for scanning. A file with alpha is kept at 8 bits of alpha whatever the
// device's formats, so that the faint edges of anti-aliased glyphs are found as the file has
// them; any other file keeps its own layout.
bool loadFontImage(oxCDX8Image& image, const char* fileName) {
    oxCImageFile file;
    if (!file.load(fileName, false))
        return false;
    const bool alpha = file.hasAlpha() && !file.useAlphaOnly();
    return image.fromImageFile(file, alpha ? OX_PIXEL_A8R8G8B8 : OX_PIXEL_AUTO);
}

// What a font page's file and the load's settings gave, and the device formats that decide the
// picture's layout: a later load of the same bytes with the same settings, on a device with the
// same formats, makes the page from what was kept instead of decoding, scanning and packing the
// file again (the game loads its fonts again after each display mode change). Only the bytes
// decide, never the file's name: a file changed in any way is read afresh.
struct KeptPageKey {
    std::vector<unsigned char> bytes;
    int cellWidth = 0, cellHeight = 0;
    bool proportional = false;
    int first = 0, count = 0;
    int maxTextureSize = 0;
    oxImagePixelFormat formats[3] = {};

    bool matches(const KeptPageKey& other, const unsigned char* data, size_t size) const {
        return cellWidth == other.cellWidth && cellHeight == other.cellHeight &&
               proportional == other.proportional && first == other.first && count == other.count &&
               maxTextureSize == other.maxTextureSize &&
               std::memcmp(formats, other.formats, sizeof formats) == 0 && bytes.size() == size &&
               std::memcmp(bytes.data(), data, size) == 0;
    }
};

} // namespace

struct oxCDX8Font::KeptPage {
    KeptPageKey key;
    int held = 0;
    std::vector<oxDX8GlyphRect> sources;
    std::vector<oxDX8Glyph> glyphs; // first .. first + held - 1
    int side = 0;
    oxImagePixelFormat format = OX_PIXEL_UNKNOWN;
    std::unique_ptr<oxCPalette> palette;
    std::vector<uint8_t> pixels; // the texture's picture, side x side
};

namespace {

// The pages kept, the last built last; a few fonts of two pages each.
constexpr size_t kKeptPages = 16;
std::vector<std::unique_ptr<oxCDX8Font::KeptPage>>& keptPages() {
    static std::vector<std::unique_ptr<oxCDX8Font::KeptPage>> pages;
    return pages;
}

} // namespace

const uint8_t* oxDX8CharacterMap() {
    static const CharacterMap map;
    return map.glyph;
}

oxDX8LiveObjects& oxCDX8Font::live() {
    static oxDX8LiveObjects objects;
    return objects;
}

oxCDX8Font::oxCDX8Font(oxCDX8RenderContext* context_, const oxCName& name_)
    : oxCFont(context_, name_) {
    oxDX8CharacterMap();
    live().add(this);
}

oxCDX8Font::~oxCDX8Font() {
    clear();
    live().remove(this);
}

oxCDX8RenderContext* oxCDX8Font::ctx() const {
    return static_cast<oxCDX8RenderContext*>(context);
}

void oxCDX8Font::clear() {
    for (int p = 0; p < 2; ++p) {
        if (pages[p])
            ctx()->destroyTexture(pages[p]);
        pages[p] = nullptr;
        pageSides[p] = 0;
        sources[p].clear();
    }
    for (oxDX8Glyph& g : glyphs)
        g = oxDX8Glyph{};
}

std::string oxCDX8Font::pageOneName(const char* fileName) {
    const std::string name = fileName ? fileName : "";
    // Only the file part: a folder's name may hold a '.' ("..\GfxData\...").
    const size_t slash = name.find_last_of("/\\");
    const size_t start = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = name.find('.', start);
    return name.substr(0, dot) + "b.tga";
}

// --- loading --------------------------------------------------------------------------------

bool oxCDX8Font::load(const char* fileName, int cellWidth, int cellHeight, bool proportional) {
    if (!fileName || !fileName[0])
        return true;
    oxCDX8RenderContext* c = ctx();
    auto* image = static_cast<oxCDX8Image*>(c->createImage(oxCName(fileName)));
    if (!image)
        return false;
    clear();
    if (loadPage(*image, 0, cellWidth, cellHeight, proportional, 32, 224, fileName))
        loadPage(*image, 1, cellWidth, cellHeight, proportional, 128, 128,
                 pageOneName(fileName).c_str());
    // Nothing draws from the image once the textures are made; keeping it would leave the font
    // naming an image that closing the context deletes.
    c->destroyImage(image);
    return true;
}

bool oxCDX8Font::loadPage(oxCDX8Image& image, int page, int cellWidth, int cellHeight,
                          bool proportional, int first, int count, const char* fileName) {
    // A name of the alpha-only rule is read as it always was, never kept.
    if (std::strstr(fileName, "_a.tga"))
        return loadFontImage(image, fileName) &&
               buildPage(image, page, cellWidth, cellHeight, proportional, first, count, fileName,
                         nullptr);
    oxCFile file;
    if (!file.open(fileName, oxFILE_MEMORY) || !file.getData() || file.getSize() <= 0)
        return false;
    if (oxCFile::use_encryption)
        file.decryptBuffer();
    oxCDX8RenderContext* c = ctx();
    auto kept = std::make_unique<KeptPage>();
    KeptPageKey& key = kept->key;
    key.cellWidth = cellWidth;
    key.cellHeight = cellHeight;
    key.proportional = proportional;
    key.first = first;
    key.count = count;
    key.maxTextureSize = c->getMaxTextureSize();
    key.formats[0] = resolvePixelFormat(c, OX_PIXEL_L8);
    key.formats[1] = resolvePixelFormat(c, OX_PIXEL_R8G8B8A8);
    key.formats[2] = resolvePixelFormat(c, OX_PIXEL_X8R8G8B8);
    const size_t size = size_t(file.getSize());
    for (const std::unique_ptr<KeptPage>& k : keptPages())
        if (k->key.matches(key, file.getData(), size)) {
            if (k->held < count)
                c->reportError("oxCDX8Font::load : %s holds %d of its %d glyphs", fileName, k->held,
                               count);
            sources[page] = k->sources;
            oxCDX8Image square(c, oxCName(""));
            return square.resetTo(k->format, k->palette.get(), k->side, k->side, k->pixels) &&
                   makePage(square, page, k->side, k->glyphs.data(), first, k->held);
        }

    // As oxCImageFile::load reads a file whose name has no alpha-only rule.
    oxCImageFile tga;
    if (!tga.loadMemory(file.getData(), file.getSize()))
        return false;
    const bool alpha = tga.hasAlpha() && !tga.useAlphaOnly();
    if (!image.fromImageFile(tga, alpha ? OX_PIXEL_A8R8G8B8 : OX_PIXEL_AUTO))
        return false;
    if (!buildPage(image, page, cellWidth, cellHeight, proportional, first, count, fileName,
                   kept.get()))
        return false;
    key.bytes.assign(file.getData(), file.getData() + size);
    std::vector<std::unique_ptr<KeptPage>>& pages = keptPages();
    if (pages.size() == kKeptPages)
        pages.erase(pages.begin());
    pages.push_back(std::move(kept));
    return true;
}

bool oxCDX8Font::makePage(oxCDX8Image& square, int page, int side, const oxDX8Glyph* built,
                          int first, int held) {
    oxCDX8RenderContext* c = ctx();
    oxCDeviceTexture* texture = c->createTexture(oxCName(""));
    if (!texture)
        return false;
    if (!texture->loadImage(&square, 0)) {
        c->destroyTexture(texture);
        return false;
    }
    pages[page] = texture;
    pageSides[page] = side;
    for (int i = 0; i < held; ++i)
        glyphs[first + i] = built[i];
    return true;
}

bool oxCDX8Font::buildPage(oxCDX8Image& image, int page, int cellWidth, int cellHeight,
                           bool proportional, int first, int count, const char* fileName,
                           KeptPage* kept) {
    oxCDX8RenderContext* c = ctx();
    const int w = image.getWidth(), h = image.getHeight();
    int side = 1;
    while (side < w || side < h)
        side *= 2;
    if (w <= 0 || h <= 0 || side > c->getMaxTextureSize())
        return false;

    std::vector<oxDX8GlyphRect>& found = sources[page];
    const int held = oxDX8ScanGlyphs(backgroundOf(image), cellWidth, cellHeight, proportional,
                                     first, count, found);
    if (held < count)
        c->reportError("oxCDX8Font::load : %s holds %d of its %d glyphs", fileName, held, count);
    bool anyPicture = false;
    for (int i = 0; i < held; ++i)
        anyPicture = anyPicture || found[size_t(i)].found;
    if (!anyPicture)
        return false;

    // Glyphs found column by column are packed side by side; cells stay where they are.
    const bool packing = oxDX8FontScanMode(cellWidth, proportional) == 2;
    std::vector<oxDX8PackedGlyph> packed;
    oxCDX8Image packImage(c, oxCName(""));
    if (packing) {
        packed = oxDX8PackGlyphs(found, cellHeight, w, h);
        if (!packImage.resetLike(image, w, h))
            return false;
        packImage.fill(oxCColour(0, 0, 0, 0));
    }

    oxDX8Glyph built[kGlyphs];
    for (int i = 0; i < held; ++i) {
        const oxDX8GlyphRect& r = found[size_t(i)];
        oxDX8Glyph& g = built[first + i];
        g.x = float(r.x);
        g.y = float(r.y);
        g.width = float(r.width);
        g.height = float(r.height);
        g.drawable = r.found;
        if (packing && r.found) {
            const oxDX8PackedGlyph& p = packed[size_t(i)];
            g.drawable = p.packed;
            if (p.packed) {
                packImage.copyPixels(image, r.x, r.y, r.width, r.height, p.x, p.y);
                g.x = float(p.x);
                g.y = float(p.y);
            }
        }
        const float T = float(side), half = 0.5f / T;
        g.uLeft = g.x / T;
        g.vTop = g.y / T;
        g.uRight = (g.x + g.width) / T - half;
        g.vBottom = (g.y + g.height) / T - half;
        g.page = page;
        g.number = uint8_t(first + i);
    }

    // The texture: the picture in the top-left corner of a square, transparent around it.
    const oxCDX8Image& picture = packing ? packImage : image;
    oxCDX8Image square(c, oxCName(""));
    if (!square.resetLike(picture, side, side))
        return false;
    square.fill(oxCColour(0, 0, 0, 0));
    square.copyPixels(picture, 0, 0, w, h, 0, 0);
    if (!makePage(square, page, side, built + first, first, held))
        return false;
    if (kept) {
        kept->held = held;
        kept->sources = found;
        kept->glyphs.assign(built + first, built + first + held);
        kept->side = side;
        kept->format = square.getPixelFormat();
        if (const oxCPalette* palette = square.getPalette())
            kept->palette = std::make_unique<oxCPalette>(*palette);
        kept->pixels = square.pixels();
    }
    return true;
}

// --- settings -------------------------------------------------------------------------------

void oxCDX8Font::setTextColour(uint8_t flag, const oxCColour& colour) {
    textFlag = flag;
    textColour = colour;
}

void oxCDX8Font::setShadow(bool on, const oxCColour& colour) {
    shadowOn = on ? 1 : 0;
    shadowColour = colour;
}

void oxCDX8Font::setThird(uint8_t flag, const oxCColour& colour) {
    thirdFlag = flag;
    thirdColour = colour;
}

void oxCDX8Font::prepare() {
    if (pages[0])
        ctx()->setRenderMode(2);
}

// --- measuring ------------------------------------------------------------------------------

template <class Char> int oxCDX8Font::measure(const Char* text, int limit) const {
    int width = 0;
    for (; text && *text; ++text) {
        if (isSkippedAmpersand(text))
            continue;
        const int g = glyphOf(*text);
        if (g < 0 || g >= limit)
            continue;
        width += truncated(glyphs[g].width);
    }
    return width;
}

void oxCDX8Font::getTextSize(const char* text, int* width, int* height) {
    const bool loaded = pages[0] != nullptr;
    if (width)
        *width = loaded ? measure(text, kGlyphs) : 0;
    if (height)
        *height = loaded ? truncated(glyphs[66].height) : 0;
}

void oxCDX8Font::getTextSizeWide(const uint16_t* text, int* width, int* height) {
    const bool loaded = pages[0] != nullptr;
    // Only characters reaching a glyph below 96 count here.
    if (width)
        *width = loaded ? measure(text, 96) : 0;
    if (height)
        *height = loaded ? truncated(glyphs[66].height) : 0;
}

void oxCDX8Font::getCharSize(char character, int* width, int* height) {
    const bool loaded = pages[0] != nullptr;
    if (width)
        *width = loaded ? truncated(glyphs[glyphOf(character)].width) : 0;
    if (height)
        *height = loaded ? truncated(glyphs[66].height) : 0;
}

void oxCDX8Font::getCharSizeWide(uint16_t character, int* width, int* height) {
    const bool loaded = pages[0] != nullptr;
    const int g = glyphOf(character);
    if (width)
        *width = loaded && g >= 0 ? truncated(glyphs[g].width) : 0;
    if (height)
        *height = loaded ? truncated(glyphs[66].height) : 0;
}

// --- printing -------------------------------------------------------------------------------

void oxCDX8Font::print(int x, int y, const char* text) {
    // Half a texel in from the corner: each pixel shows the texel it covers.
    draw(x, y, text, 0.5f);
}

void oxCDX8Font::printWide(int x, int y, const uint16_t* text) {
    draw(x, y, text, 0.0f);
}

template <class Char> void oxCDX8Font::draw(int x, int y, const Char* text, float inset) {
    oxCDX8RenderContext* c = ctx();
    if (!c->isInScene() || !pages[0] || !text || !text[0])
        return;

    // The quads this text needs, so that a long text is drawn in as few parts as possible.
    const int perGlyph = shadowOn ? 2 : 1;
    int remaining = 0;
    for (const Char* p = text; *p; ++p) {
        const int g = glyphOf(*p);
        if (codeOf(*p) >= 32 && !isSkippedAmpersand(p) && g >= 0 && glyphs[g].drawable)
            remaining += perGlyph;
    }

    c->setRenderMode(2);
    int page = 0;
    c->selectTexture(pages[0]);

    const float sx = c->getScaleX(), sy = c->getScaleY();
    float penX = float(x) * sx;
    const float penY = float(y) * sy;
    oxDX8Vertex2d* quads = nullptr;
    int room = 0;
    int written = 0;
    auto flush = [&] {
        if (quads)
            c->drawTextQuads(written);
        quads = nullptr;
        room = written = 0;
    };
    auto putQuad = [&](float left, float top, const oxDX8Glyph& g, float T, uint32_t colour) {
        oxDX8Vertex2d* v = quads + size_t(written) * 4;
        const float right = left + g.width * sx, bottom = top + g.height * sy;
        const float u0 = (g.x + inset) / T, v0 = (g.y + inset) / T;
        const float u1 = (g.x + g.width + inset) / T, v1 = (g.y + g.height + inset) / T;
        v[0] = {left, top, 1.0e-8f, 1.0f, colour, u0, v0};
        v[1] = {right, top, 1.0e-8f, 1.0f, colour, u1, v0};
        v[2] = {right, bottom, 1.0e-8f, 1.0f, colour, u1, v1};
        v[3] = {left, bottom, 1.0e-8f, 1.0f, colour, u0, v1};
        ++written;
    };

    for (const Char* p = text; *p; ++p) {
        if (codeOf(*p) < 32 || isSkippedAmpersand(p))
            continue;
        const int m = glyphOf(*p);
        if (m < 0)
            continue;
        const oxDX8Glyph& g = glyphs[m];
        if (g.drawable) {
            if (g.page != page && pages[g.page]) {
                flush();
                page = g.page;
                c->selectTexture(pages[page]);
            }
            if (written + perGlyph > room) {
                flush();
                quads = c->lockTextQuads(remaining, &room);
                // A buffer that cannot be locked ends the text here.
                if (!quads || room < perGlyph) {
                    flush();
                    return;
                }
            }
            const float T = float(pageSides[page]);
            if (shadowOn)
                putQuad(penX + sx, penY + sy, g, T, shadowColour.getARGB());
            putQuad(penX, penY, g, T, textColour.getARGB());
            remaining -= perGlyph;
        }
        penX += g.width * sx;
    }
    flush();
}
