// The render context's 2-D drawing in layout units. Not drawn yet: every operation here draws
// nothing.
#include "oxdx8context.h"

void oxCDX8RenderContext::drawPoint(int, int) {}

void oxCDX8RenderContext::drawPoints(int, const int32_t*) {}

void oxCDX8RenderContext::drawLine(int, int, int, int) {}

void oxCDX8RenderContext::drawRectangle(int, int, int, int, bool) {}

void oxCDX8RenderContext::drawTexturedQuad(oxCBox2d, oxCBox2d, float) {}

void oxCDX8RenderContext::drawTriangle(int, int, int, int, int, int, bool, bool) {}

void oxCDX8RenderContext::drawImage(int, int, oxCImage*) {}

void oxCDX8RenderContext::drawImageSection(int, int, oxCImage*, int, int, int, int) {}

void oxCDX8RenderContext::drawCircle(int, int, int, bool) {}

void oxCDX8RenderContext::drawEllipse(int, int, int, int, bool) {}
