// The render context's 2-D drawing in layout units of the current window: points, lines,
// rectangles, triangles, ellipses, textured quads and images. Points, lines and quads go
// through the dynamic 2-D buffer, filled with no-overwrite locks until the next primitive would
// pass its limit; points of a list and filled triangles are drawn straight from memory.
#include "oxdx8context.h"

#include "oxdx8window.h"
#include "oximage.h"

#include <cmath>

namespace {

// The 2-D buffer: 1024 vertices; textured quads use only its first 256.
constexpr int kLineLimit = 1024;
// A quad caller passes this as the limit to drawVertices2d, which shares one cursor with the point
// and line callers. A quad drawn after 300 line vertices is therefore already past it and starts a
// fresh buffer at vertex 0.
constexpr int kQuadLimit = 256;
constexpr float kFlatZ = 1.0e-8f;
constexpr float kPi = 3.1415927f;

// Indices 0..15 of the primitives drawn from memory.
const uint16_t kIndices[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

// x and y are pixels here, not layout units, so callers pass positions through toPixelX and
// toPixelY first.
oxDX8Vertex2d flatVertex(float x, float y, uint32_t colour) {
    return oxDX8Vertex2d{x, y, kFlatZ, 1.0f, colour, 0.0f, 0.0f};
}

} // namespace

// --- placing and drawing ------------------------------------------------------------------

float oxCDX8RenderContext::toPixelX(float x) const {
    // The window's own layout is scaled onto its pixels, which start at its left edge.
    return (currentWindow ? float(currentWindow->getX()) : 0.0f) + x * scaleX;
}

// With the window's top at pixel 100 and scaleY 1.5, layout y 20 becomes 100 + 30 = 130. Without a
// current window the origin is 0 and only the scale applies.
float oxCDX8RenderContext::toPixelY(float y) const {
    return (currentWindow ? float(currentWindow->getY()) : 0.0f) + y * scaleY;
}

// Copies the vertices to the shared cursor position, draws them from there and moves the cursor
// on. Vertices must be in pixels, and more than limit of them are refused whole, with nothing
// drawn.
void oxCDX8RenderContext::drawVertices2d(const oxDX8Vertex2d* vertices, int k, int limit,
                                         gfxPrimitiveType type, uint32_t primitives) {
    gfxVertexBuffer* b = buffers.vertices2d;
    gfxDevice* d = gfxState.device;
    if (!b || !d || k <= 0 || k > limit)
        return;
    // No-overwrite promises the device that vertices of earlier draws stay untouched, so it need
    // not wait for them. That holds only because the cursor moves forward between discards.
    uint32_t flags = gfxLockNoSysLock | gfxLockNoOverwrite;
    // Reaching the limit exactly also restarts the buffer. For quads, cursor 248 + 4 = 252 is
    // still appended, but cursor 252 + 4 = 256 discards and writes at 0. The discard hands over
    // new memory, so draws still using the old contents are not disturbed.
    if (vertex2dCursor + k >= limit) {
        flags = gfxLockNoSysLock | gfxLockDiscard;
        vertex2dCursor = 0;
    }
    uint8_t* bytes = nullptr;
    if (gfxFailed(b->lock(uint32_t(vertex2dCursor) * sizeof(oxDX8Vertex2d),
                          uint32_t(k) * sizeof(oxDX8Vertex2d), &bytes, flags)) ||
        !bytes)
        return;
    auto* out = reinterpret_cast<oxDX8Vertex2d*>(bytes);
    for (int i = 0; i < k; ++i)
        out[i] = vertices[i];
    b->unlock();
    d->setVertexShader(gfxState.fvf2d);
    d->setStreamSource(0, b, sizeof(oxDX8Vertex2d));
    d->drawPrimitive(type, uint32_t(vertex2dCursor), primitives);
    // Moved only after the draw, which needs the old value as its first vertex. A failed lock
    // returns earlier and uses up no room.
    vertex2dCursor += k;
}

// Draws the first three entries of scratch, so the caller fills in their pixel positions
// beforehand; colours are whatever scratch holds at that moment.
void oxCDX8RenderContext::drawScratchTriangle() {
    gfxDevice* d = gfxState.device;
    if (!d)
        return;
    d->setVertexShader(gfxState.fvf2d);
    // Nothing to tell the caller: a triangle that does not draw is simply not there.
    d->drawIndexedPrimitiveUp(gfxPrimTriangleList, 0, 3, 1, kIndices, gfxFmtIndex16, scratch,
                              sizeof(oxDX8Vertex2d));
}

// --- points and lines -----------------------------------------------------------------------

void oxCDX8RenderContext::drawPoint(int x, int y) {
    setRenderMode(0);
    setClipping(0, 255);
    const oxDX8Vertex2d v =
        flatVertex(toPixelX(float(x)), toPixelY(float(y)), drawingColour.getARGB());
    drawVertices2d(&v, 1, kLineLimit, gfxPrimPointList, 1);
}

// xy holds count pairs, x before y, in layout units. Each point is a separate draw from
// scratch[0], so the dynamic buffer and its cursor are not involved.
void oxCDX8RenderContext::drawPoints(int count, const int32_t* xy) {
    setRenderMode(0);
    gfxDevice* d = gfxState.device;
    if (!d || !xy || count <= 0)
        return;
    d->setVertexShader(gfxState.fvf2d);
    for (int i = 0; i < count; ++i) {
        // Only the position is written: colour and depth come from what scratch[0] already holds,
        // not from flatVertex as in drawPoint.
        scratch[0].x = toPixelX(float(xy[2 * i]));
        scratch[0].y = toPixelY(float(xy[2 * i + 1]));
        d->drawIndexedPrimitiveUp(gfxPrimPointList, 0, 1, 1, kIndices, gfxFmtIndex16, scratch,
                                  sizeof(oxDX8Vertex2d));
    }
}

void oxCDX8RenderContext::drawLine(int x1, int y1, int x2, int y2) {
    setRenderMode(0);
    setClipping(0, 255);
    const uint32_t colour = drawingColour.getARGB();
    const oxDX8Vertex2d v[2] = {
        flatVertex(toPixelX(float(x1)), toPixelY(float(y1)), colour),
        flatVertex(toPixelX(float(x2)), toPixelY(float(y2)), colour),
    };
    drawVertices2d(v, 2, kLineLimit, gfxPrimLineList, 1);
}

// --- shapes ---------------------------------------------------------------------------------

void oxCDX8RenderContext::drawRectangle(int x, int y, int width, int height, bool filled) {
    // The far edges are inclusive: x 5 with width 10 gives right 14. The outline's lines run
    // between these corners.
    const int right = x + width - 1, bottom = y + height - 1;
    if (filled) {
        // The two triangles share the diagonal from top left to bottom right and wind the same way
        // round.
        drawTriangle(x, y, right, y, right, bottom, true, false);
        drawTriangle(x, y, right, bottom, x, bottom, true, false);
        return;
    }
    drawLine(x, y, right, y);
    drawLine(right, y, right, bottom);
    drawLine(right, bottom, x, bottom);
    drawLine(x, bottom, x, y);
}

void oxCDX8RenderContext::drawTriangle(int x1, int y1, int x2, int y2, int x3, int y3, bool filled,
                                       bool fadeCorners) {
    // An outline goes through drawLine and the dynamic buffer; fadeCorners has no effect on it.
    if (!filled) {
        drawLine(x1, y1, x2, y2);
        drawLine(x2, y2, x3, y3);
        drawLine(x3, y3, x1, y1);
        return;
    }
    setRenderMode(0);
    setClipping(1, 255);
    const int xs[3] = {x1, x2, x3}, ys[3] = {y1, y2, y3};
    for (int i = 0; i < 3; ++i) {
        scratch[i].x = toPixelX(float(xs[i]));
        scratch[i].y = toPixelY(float(ys[i]));
    }
    // scratch is shared with later draws, so the colours of corners 2 and 3 are kept here and put
    // back after the draw. Without that, each faded triangle would start from the alpha the last
    // one left.
    const uint32_t kept[2] = {scratch[1].colour, scratch[2].colour};
    // Corners 2 and 3 drop to a quarter of their alpha while the first keeps its own, so the
    // triangle fades away from corner 1. Alpha 255 becomes 63; the colour bits are unchanged.
    if (fadeCorners)
        for (int i = 1; i < 3; ++i)
            scratch[i].colour =
                (scratch[i].colour & 0x00FFFFFFu) | (((scratch[i].colour >> 24) >> 2) << 24);
    drawScratchTriangle();
    scratch[1].colour = kept[0];
    scratch[2].colour = kept[1];
}

void oxCDX8RenderContext::drawEllipse(int x, int y, int radiusX, int radiusY, bool filled) {
    const int larger = radiusX > radiusY ? radiusX : radiusY;
    // The larger radius picks the number of segments: 15 gives 8, 16 to 63 give 16, and 64 or more
    // give 32.
    const int segments = larger < 16 ? 8 : larger < 64 ? 16 : 32;
    int previousX = x + radiusX, previousY = y;
    if (!filled)
        drawPoint(previousX, previousY);
    // Starts from the rightmost point and runs up to and including segments, so the last step
    // reaches 360 degrees and closes the shape. Offsets are truncated towards the centre: radius
    // 10 at 45 degrees gives 7.07, hence 7.
    for (int i = 1; i <= segments; ++i) {
        const float theta = float(i) * 360.0f / float(segments) * kPi / 180.0f;
        const int nextX = x + int(float(radiusX) * std::cos(theta));
        const int nextY = y + int(float(radiusY) * std::sin(theta));
        if (filled)
            drawTriangle(x, y, previousX, previousY, nextX, nextY, true, false);
        else
            drawLine(previousX, previousY, nextX, nextY);
        previousX = nextX;
        previousY = nextY;
    }
}

void oxCDX8RenderContext::drawCircle(int x, int y, int radius, bool filled) {
    drawEllipse(x, y, radius, radius, filled);
}

// --- textured quads -------------------------------------------------------------------------

void oxCDX8RenderContext::drawTexturedQuad(oxCBox2d screenBox, oxCBox2d textureBox,
                                           float angleDegrees) {
    // The states must be in place before the quad is drawn, and applying a material can change the
    // bound texture. A caller that binds a texture itself, as drawCursor does, applies pending
    // states first.
    setRenderMode(1);
    applyPendingMaterialStates();
    setClipping(0, 255);
    setCachedTextureStageState(0, gfxTssMipFilter, gfxTexfNone);

    const oxCVector2d& at = screenBox.getMin();
    const oxCVector2d size = screenBox.getSize();
    // Corners run top left, top right, bottom right, bottom left, the order a triangle fan needs;
    // the texture coordinates below follow the same order.
    const float xs[4] = {at.x, at.x + size.x, at.x + size.x, at.x};
    const float ys[4] = {at.y, at.y, at.y + size.y, at.y + size.y};
    float us[4], vs[4];
    // Only an angle of exactly 0 uses textureBox. With another angle the box is ignored and the
    // screen rectangle stays upright, while the picture turns inside it.
    if (angleDegrees == 0.0f) {
        const oxCVector2d& lo = textureBox.getMin();
        const oxCVector2d& hi = textureBox.getMax();
        const float u[4] = {lo.x, hi.x, hi.x, lo.x}, v[4] = {lo.y, lo.y, hi.y, hi.y};
        for (int i = 0; i < 4; ++i) {
            us[i] = u[i];
            vs[i] = v[i];
        }
    } else {
        // The whole texture turned about its centre.
        setCachedTextureStageState(0, gfxTssAddressU, gfxTaddressClamp);
        // Turned corners leave the 0..1 range: at 45 degrees the first one has u = 0.5 - 0.707 =
        // -0.207. Clamping repeats the edge there instead of wrapping to the opposite side.
        setCachedTextureStageState(0, gfxTssAddressV, gfxTaddressClamp);
        // The corners lie on a circle of radius 0.707, half the texture's diagonal, with the first
        // at -45 degrees. Near angle 0 that gives (0,0), (1,0), (1,1), (0,1). At 90 degrees the
        // first corner takes (0,1), so the picture turns clockwise on screen.
        const float a = -angleDegrees - 45.0f;
        for (int i = 0; i < 4; ++i) {
            const float theta = (a + 90.0f * float(i)) * kPi / 180.0f;
            us[i] = 0.5f + 0.707f * std::sin(theta);
            vs[i] = 0.5f - 0.707f * std::cos(theta);
        }
    }
    const uint32_t colour = drawingColour.getARGB();
    oxDX8Vertex2d v[4];
    for (int i = 0; i < 4; ++i)
        v[i] =
            oxDX8Vertex2d{toPixelX(xs[i]), toPixelY(ys[i]), 0.999f, 0.999f, colour, us[i], vs[i]};
    drawVertices2d(v, 4, kQuadLimit, gfxPrimTriangleFan, 2);
}

// --- images ---------------------------------------------------------------------------------

namespace {

// The window's origin in the layout units images take (they scale positions themselves).
int originInUnits(oxCWindow* window, bool vertical, float scale) {
    // A zero scale would divide by zero below, so it counts as no offset.
    if (!window || scale == 0.0f)
        return 0;
    // A window at pixel 200 with scale 2 gives 100 units, which the image scales back to 200.
    // Rounding to whole units can shift the result slightly at uneven scales.
    const float pixels = float(vertical ? window->getY() : window->getX());
    return int(std::lround(pixels / scale));
}

} // namespace

void oxCDX8RenderContext::drawImage(int x, int y, oxCImage* image) {
    const int clip = clipping;
    if (!image || (clip != 0 && clip != 1))
        return;
    setRenderMode(0);
    if (clip == 1) {
        const float windowWidth = float(currentWindow ? currentWindow->getWidth() : screenWidth);
        const float windowHeight = float(currentWindow ? currentWindow->getHeight() : screenHeight);
        // The test is made in pixels relative to the window. With x -20, image width 16 and scaleX
        // 2 the right edge lies at -8, so nothing is drawn. An image that merely touches an edge
        // still passes.
        const bool overlaps =
            float(x + image->getWidth()) * scaleX >= 0.0f && float(x) * scaleX <= windowWidth &&
            float(y + image->getHeight()) * scaleY >= 0.0f && float(y) * scaleY <= windowHeight;
        if (!overlaps)
            return;
    }
    image->draw(x + originInUnits(currentWindow, false, scaleX),
                y + originInUnits(currentWindow, true, scaleY));
}

void oxCDX8RenderContext::drawImageSection(int x, int y, oxCImage* image, int sourceX, int sourceY,
                                           int width, int height) {
    const int clip = clipping;
    if (!image || (clip != 0 && clip != 1))
        return;
    setRenderMode(0);
    if (clip == 1) {
        const int windowWidth = currentWindow ? currentWindow->getWidth() : screenWidth;
        const int windowHeight = currentWindow ? currentWindow->getHeight() : screenHeight;
        // The sums are widened to 64 bits, so a large position plus size cannot overflow and slip
        // through as a negative number.
        if (x < 0 || y < 0 || int64_t(x) + width > windowWidth ||
            int64_t(y) + height > windowHeight)
            return;
    }
    image->drawSection(x + originInUnits(currentWindow, false, scaleX),
                       y + originInUnits(currentWindow, true, scaleY), sourceX, sourceY, width,
                       height);
}
