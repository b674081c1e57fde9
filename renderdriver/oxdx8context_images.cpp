// The render context's image family. Images are not made yet: the family stays empty and
// create answers null.
#include "oxdx8context.h"

#include "oxdx8family.h"
#include "oximage.h"

oxCImage* oxCDX8RenderContext::createImage(const oxCName&) {
    return nullptr;
}

bool oxCDX8RenderContext::destroyImage(oxCImage*) {
    return false;
}

oxCImage* oxCDX8RenderContext::findImage(const oxCName& name) {
    return oxDX8FindByName(images, name);
}

oxCImage* oxCDX8RenderContext::getImage(int index) {
    return oxDX8GetInRange(images, index);
}

void oxCDX8RenderContext::destroyAllImages() {}
