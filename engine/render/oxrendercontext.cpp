// The operations of the render interface that have a body of their own; a driver may keep or
// replace them.
#include "oxrendercontext.h"

void oxCRenderContext::beginTriangles3d() {}

void oxCRenderContext::endTriangles3d() {}

int oxCRenderContext::getNumAdapters() {
    return 2;
}

const char* oxCRenderContext::getAdapterDescription(int index) {
    return index != 0 ? "dx7" : "voodoo";
}

const char* oxCRenderContext::getDriverInfo(int) {
    return "some wanky thing\nthat cannot render correct\n\n";
}

bool oxCRenderContext::reservedQuery137(int) {
    return false;
}

bool oxCRenderContext::reservedQuery138(int) {
    return true;
}

bool oxCRenderContext::reservedQuery139(int) {
    return false;
}

void oxCRenderContext::reserved140() {}

void oxCRenderContext::setLineMode(int) {}

void oxCRenderContext::playMovie(const char*, int) {}

bool oxCRenderContext::isMoviePlaying() {
    return false;
}

void oxCRenderContext::stopMovie() {}

void oxCRenderContext::setCursorColour(const oxCColour&) {}

void oxCRenderContext::setAntialiasing(bool) {}
