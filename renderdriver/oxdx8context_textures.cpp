// The render context's device-texture family. Device textures are not made yet: the family
// stays empty, create answers null, and a texture handed in cannot be one of ours.
#include "oxdx8context.h"

#include "oxdevicetexture.h"
#include "oxdx8family.h"

oxCDeviceTexture* oxCDX8RenderContext::createTexture(const oxCName&) {
    return nullptr;
}

bool oxCDX8RenderContext::destroyTexture(oxCDeviceTexture*) {
    return false;
}

bool oxCDX8RenderContext::selectTexture(oxCDeviceTexture*) {
    // Untextured drawing from here on.
    currentTexture = nullptr;
    if (state_.device)
        state_.device->setTexture(0, nullptr);
    return false;
}

oxCDeviceTexture* oxCDX8RenderContext::findTexture(const oxCName& name) {
    return oxDX8FindByName(textures, name);
}

oxCDeviceTexture* oxCDX8RenderContext::getTexture(int index) {
    return oxDX8GetByIndex(textures, index, currentTexture);
}
