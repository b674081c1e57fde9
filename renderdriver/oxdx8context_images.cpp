// The render context's image family: create, destroy, find and get, and the deletion of every
// image when the context closes.
#include "oxdx8context.h"

#include "oxdx8family.h"
#include "oxdx8image.h"

#include <new>

oxCImage* oxCDX8RenderContext::createImage(const oxCName& name) {
    auto* image = new (std::nothrow) oxCDX8Image(this, name);
    if (!image)
        return nullptr;
    if (images.add(image) < 0) {
        delete image;
        return nullptr;
    }
    return image;
}

bool oxCDX8RenderContext::destroyImage(oxCImage* image) {
    if (!image)
        return false;
    const bool listed = images.find(image) >= 0;
    // An image close or a mode change deleted already (a font may still name its picture) is
    // not deleted twice.
    if (!listed && !oxCDX8Image::live().contains(image))
        return false;
    oxDX8RemoveFromFamily(images, image);
    if (cursorImage == image)
        cursorImage = nullptr;
    for (oxCImage*& cursor : defaultCursors)
        if (cursor == image)
            cursor = nullptr;
    delete static_cast<oxCDX8Image*>(image);
    return true;
}

oxCImage* oxCDX8RenderContext::findImage(const oxCName& name) {
    return oxDX8FindByName(images, name);
}

oxCImage* oxCDX8RenderContext::getImage(int index) {
    return oxDX8GetInRange(images, index);
}

void oxCDX8RenderContext::destroyAllImages() {
    while (images.count > 0 && destroyImage(images[0])) {
    }
    images.count = 0;
}
