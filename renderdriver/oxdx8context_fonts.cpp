// The render context's font family, its text output through the current font, and the text
// buffer that every font writes its quads into.
#include "oxdx8context.h"

#include "oxdx8family.h"
#include "oxdx8font.h"

#include <cstdarg>
#include <cstdio>
#include <new>

namespace {

// The text buffer holds 256 quads of four 2-D vertices.
constexpr int kTextQuads = int(oxDX8DeviceBuffers::kPointBytes / (4 * sizeof(oxDX8Vertex2d)));
constexpr uint32_t kQuadBytes = 4 * sizeof(oxDX8Vertex2d);

} // namespace

oxCFont* oxCDX8RenderContext::createFont(const oxCName& name) {
    auto* font = new (std::nothrow) oxCDX8Font(this, name);
    if (!font)
        return nullptr;
    if (fonts.add(font) < 0) {
        delete font;
        return nullptr;
    }
    return font;
}

bool oxCDX8RenderContext::destroyFont(oxCFont* font) {
    if (!font)
        return false;
    // A font a mode change deleted already (the engine may still name it) is not deleted twice.
    if (fonts.find(font) < 0 && !oxCDX8Font::live().contains(font))
        return false;
    oxDX8RemoveFromFamily(fonts, font);
    if (currentFont == font)
        currentFont = nullptr;
    delete static_cast<oxCDX8Font*>(font);
    return true;
}

bool oxCDX8RenderContext::selectFont(oxCFont* font) {
    if (!font) {
        currentFont = nullptr;
        return true;
    }
    if (font != currentFont) {
        currentFont = font;
        font->prepare();
    }
    return true;
}

oxCFont* oxCDX8RenderContext::findFont(const oxCName& name) {
    return oxDX8FindByName(fonts, name);
}

oxCFont* oxCDX8RenderContext::getFont(int index) {
    return oxDX8GetByIndex(fonts, index, currentFont);
}

void oxCDX8RenderContext::deleteFontFamily() {
    while (fonts.count > 0 && destroyFont(fonts[0])) {
    }
    fonts.count = 0;
    currentFont = nullptr;
}

void oxCDX8RenderContext::print(int x, int y, const char* format, ...) {
    if (!currentFont || !format)
        return;
    // A longer text is cut to what the buffer holds.
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    currentFont->print(x, y, text);
}

// --- the text buffer ------------------------------------------------------------------------

oxDX8Vertex2d* oxCDX8RenderContext::lockTextQuads(int quads, int* granted) {
    if (granted)
        *granted = 0;
    gfxVertexBuffer* b = buffers.points;
    if (!b || quads <= 0)
        return nullptr;
    const int n = quads < kTextQuads ? quads : kTextQuads;
    uint32_t flags = gfxLockNoSysLock | gfxLockNoOverwrite;
    if (textCursor + n >= kTextQuads) {
        flags = gfxLockNoSysLock | gfxLockDiscard;
        textCursor = 0;
    }
    uint8_t* bytes = nullptr;
    if (gfxFailed(
            b->lock(uint32_t(textCursor) * kQuadBytes, uint32_t(n) * kQuadBytes, &bytes, flags)) ||
        !bytes)
        return nullptr;
    if (granted)
        *granted = n;
    return reinterpret_cast<oxDX8Vertex2d*>(bytes);
}

void oxCDX8RenderContext::drawTextQuads(int quads) {
    gfxVertexBuffer* b = buffers.points;
    gfxDevice* d = gfxState.device;
    if (!b || !d)
        return;
    b->unlock();
    if (quads <= 0)
        return;
    d->setVertexShader(gfxState.fvf2d);
    d->setStreamSource(0, b, sizeof(oxDX8Vertex2d));
    d->setIndices(buffers.quadIndices, 0);
    d->drawIndexedPrimitive(gfxPrimTriangleList, uint32_t(textCursor) * 4, uint32_t(quads) * 4,
                            uint32_t(textCursor) * 6, uint32_t(quads) * 2);
    textCursor += quads;
}
