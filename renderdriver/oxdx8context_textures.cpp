// The render context's device-texture family: create, destroy, select, find and get, and the
// ends of the family at close and destruction.
#include "oxdx8context.h"

#include "oxdx8family.h"
#include "oxdx8texture.h"

#include <new>

oxCDeviceTexture* oxCDX8RenderContext::createTexture(const oxCName& name) {
    auto* texture = new (std::nothrow) oxCDX8Texture(this, name);
    if (!texture)
        return nullptr;
    if (textures.add(texture) < 0) {
        delete texture;
        return nullptr;
    }
    return texture;
}

bool oxCDX8RenderContext::destroyTexture(oxCDeviceTexture* texture) {
    if (!texture)
        return false;
    const bool listed = textures.find(texture) >= 0;
    // A texture a mode change deleted already (the engine may still name it) is not deleted
    // twice; the cursor texture, outside the list, is still ours.
    if (!listed && !oxCDX8Texture::live().contains(texture))
        return false;
    oxDX8RemoveFromFamily(textures, texture);
    if (cursorTexture == texture)
        cursorTexture = nullptr;
    // The texture clears the current texture itself when it is the one.
    delete static_cast<oxCDX8Texture*>(texture);
    return true;
}

bool oxCDX8RenderContext::selectTexture(oxCDeviceTexture* texture) {
    if (!texture) {
        // Untextured drawing from here on.
        currentTexture = nullptr;
        if (gfxState.device)
            gfxState.device->setTexture(0, nullptr);
        return false;
    }
    currentTexture = texture;
    texture->select();
    return true;
}

oxCDeviceTexture* oxCDX8RenderContext::findTexture(const oxCName& name) {
    return oxDX8FindByName(textures, name);
}

oxCDeviceTexture* oxCDX8RenderContext::getTexture(int index) {
    return oxDX8GetByIndex(textures, index, currentTexture);
}

void oxCDX8RenderContext::releaseTextureSurfaces() {
    for (int i = 0; i < textures.count; ++i)
        static_cast<oxCDX8Texture*>(textures[i])->releaseDeviceTextures();
    // Nothing is bound once the device has gone.
    currentTexture = nullptr;
}

void oxCDX8RenderContext::deleteTextureFamily() {
    while (textures.count > 0 && destroyTexture(textures[0])) {
    }
    textures.count = 0;
    currentTexture = nullptr;
}
