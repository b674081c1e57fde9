// The render context's mouse cursor: shape, position, colour, its texture and the quad drawn
// at every frame end. Not drawn yet: there is no cursor texture, and the cursor operations
// change nothing.
#include "oxdx8context.h"

void oxCDX8RenderContext::createCursorObjects() {}

void oxCDX8RenderContext::destroyCursorTexture() {}

void oxCDX8RenderContext::drawCursor() {}

void oxCDX8RenderContext::setCursorPosition(int, int) {}

void oxCDX8RenderContext::setCursor(int, oxCImage*) {}

void oxCDX8RenderContext::setCursorColour(const oxCColour&) {}
