// The render context's font family and text output. Fonts are not made yet: the family stays
// empty, create answers null, and print has no font to draw with.
#include "oxdx8context.h"

#include "oxdx8family.h"
#include "oxfont.h"

oxCFont* oxCDX8RenderContext::createFont(const oxCName&) {
    return nullptr;
}

bool oxCDX8RenderContext::destroyFont(oxCFont*) {
    return false;
}

bool oxCDX8RenderContext::selectFont(oxCFont* font) {
    if (!font) {
        currentFont = nullptr;
        return true;
    }
    return false;
}

oxCFont* oxCDX8RenderContext::findFont(const oxCName& name) {
    return oxDX8FindByName(fonts, name);
}

oxCFont* oxCDX8RenderContext::getFont(int index) {
    return oxDX8GetByIndex(fonts, index, currentFont);
}

void oxCDX8RenderContext::print(int, int, const char*, ...) {}
