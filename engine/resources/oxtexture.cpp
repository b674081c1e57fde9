// oxCTexture: the texture resource, its lazy loading through the device texture and its script
// block.
#include "oxtexture.h"

#include "oxcoreerror.h"
#include "oxdeviceholder.h"
#include "oxdevicetexture.h"
#include "oxkeywords.h"
#include "oxrenderdevice.h"
#include "oxscene.h"
#include "oxscriptblock.h"

#include <cstdio>
#include <cstring>

int oxCTexture::uid = 0;

oxCTexture::oxCTexture() : average_colour(255, 255, 255, 255) {
    std::memset(filename, 0, sizeof filename);
    char deviceName[32];
    std::snprintf(deviceName, sizeof deviceName, "UNNAMED%i", uid);
    ++uid;
    if (oxCRenderContext* ctx = oxCRenderDevice::getActiveContext())
        device_texture = oxHoldDevice(ctx, ctx->createTexture(oxCName(deviceName)));
}

oxCTexture::oxCTexture(const oxCTexture& other) = default;

oxCTexture& oxCTexture::operator=(const oxCTexture& other) = default;

// The last copy to go takes the device texture with it (see oxHoldDevice).
oxCTexture::~oxCTexture() = default;

void oxCTexture::setFilename(const char* text) {
    std::memset(filename, 0, sizeof filename);
    if (text)
        std::strncpy(filename, text, kMaxFilename);
    state_changes |= OX_TEXTURE_CHANGE_FILE;
}

void oxCTexture::reload() {
    if (filename[0])
        state_changes |= OX_TEXTURE_CHANGE_FILE;
}

int oxCTexture::getPixelSize() const {
    for (int s = 2; s <= 512; s *= 2)
        if (int(size) == s)
            return s;
    return 1;
}

uint32_t oxCTexture::getStateChanges() {
    const uint32_t changes = state_changes;
    state_changes = 0;
    return changes;
}

void oxCTexture::takeDeviceState() {
    oxCDeviceTexture* device = device_texture.get();
    pixel_format = device->getPixelFormat();
    size = oxTextureSize(device->getSize());
    if (const oxCColour* c = device->getColourKey())
        average_colour = *c;
}

void oxCTexture::select() {
    oxCDeviceTexture* device = device_texture.get();
    oxCRenderContext* ctx = oxCRenderDevice::getActiveContext();
    if (!device || !ctx)
        return;
    if (state_changes != 0) {
        device->update(this);
        takeDeviceState();
    }
    if (ctx->testDebugFlags(2))
        oxCoreError("Texture: \"%s\"", name.getString());
    ctx->selectTexture(device);
}

void oxCTexture::load(oxCImage* image, bool) {
    oxCDeviceTexture* device = device_texture.get();
    if (!device)
        return;
    if (state_changes != 0)
        device->update(this);
    device->loadImage(image, upload_flag ? 1 : 0);
    takeDeviceState();
}

void oxCTexture::unload() {
    device_texture.reset();
}

bool oxCTexture::hasAlpha() {
    oxCDeviceTexture* device = device_texture.get();
    return device && device->hasAlpha();
}

// ---- script ------------------------------------------------------------------------------------

bool oxCTexture::readScript(oxCScript* s) {
    if (!oxblock::readOpen(s))
        return false;
    int keyword = 0;
    bool ok = true;
    while (oxblock::nextKeyword(s, keyword, ok)) {
        switch (keyword) {
        case oxID_NAME:
            if (!oxCScene::readName(s, OX_TRANSLATE_TEXTURE, "texture", name))
                return false;
            break;
        case oxID_FILE: {
            const char* text = nullptr;
            if (!oxblock::readString(s, text))
                return false;
            setFilename(text);
            if (!oxblock::readClose(s))
                return false;
            break;
        }
        default:
            // The texture block never stops on a keyword it does not know.
            s->setError(oxSCRIPTERROR_KEYWORD);
            break;
        }
    }
    return ok;
}

bool oxCTexture::writeScript(oxCScript* s) {
    bool ok = s->writeSymbol(oxID_TEXTURE) && s->writeBegin();
    ok = ok && s->writeSymbolWithString(oxID_NAME, name.getString());
    ok = ok && s->writeSymbolWithString(oxID_FILE, filename);
    return ok && s->writeEnd();
}
