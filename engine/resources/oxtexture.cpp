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

namespace {

// A new device texture "UNNAMED<n>" through the context.
std::shared_ptr<oxDeviceShare<oxCDeviceTexture>> newDeviceTexture(oxCRenderContext* ctx, int& uid) {
    char deviceName[32];
    std::snprintf(deviceName, sizeof deviceName, "UNNAMED%i", uid);
    ++uid;
    return ctx ? oxShareDevice(ctx, ctx->createTexture(oxCName(deviceName))) : nullptr;
}

} // namespace

oxCTexture::oxCTexture() : average_colour(255, 255, 255, 255), content(oxNewContentId()) {
    std::memset(filename, 0, sizeof filename);
    share = newDeviceTexture(oxCRenderDevice::getActiveContext(), uid);
}

oxCTexture::oxCTexture(const oxCTexture& other) = default;

oxCTexture& oxCTexture::operator=(const oxCTexture& other) = default;

// The last copy to go takes the device texture with it (see oxHoldDevice).
oxCTexture::~oxCTexture() = default;

void oxCTexture::setFilename(const char* text) {
    // Cut to kMaxFilename characters; the rest of fresh stays zero, the terminator included.
    char fresh[kMaxFilename + 1] = {};
    if (text)
        std::memcpy(fresh, text, strnlen(text, kMaxFilename));
    if (std::memcmp(fresh, filename, sizeof filename) != 0)
        content = oxNewContentId();
    std::memcpy(filename, fresh, sizeof filename);
    state_changes |= OX_TEXTURE_CHANGE_FILE;
}

void oxCTexture::setPixelFormat(oxImagePixelFormat format) {
    if (format != pixel_format)
        content = oxNewContentId();
    pixel_format = format;
}

void oxCTexture::setSize(oxTextureSize s) {
    if (s != size)
        content = oxNewContentId();
    size = s;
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
    oxCDeviceTexture* device = getDeviceTexture();
    // What the device made of the request is no change of content: copies asked the same.
    pixel_format = device->getPixelFormat();
    size = oxTextureSize(device->getSize());
    if (const oxCColour* c = device->getColourKey())
        average_colour = *c;
}

void oxCTexture::ownDevice(oxCRenderContext* ctx) {
    if (share.use_count() > 1)
        if (auto own = newDeviceTexture(ctx, uid))
            share = std::move(own);
}

void oxCTexture::prepareUpload(oxCRenderContext* ctx) {
    // A device texture that another copy filled with other content stays with that copy.
    if (share->given != 0 && share->given != content)
        ownDevice(ctx);
    share->given = content;
}

void oxCTexture::select() {
    oxCRenderContext* ctx = oxCRenderDevice::getActiveContext();
    if (!getDeviceTexture() || !ctx)
        return;
    if (state_changes != 0) {
        prepareUpload(ctx);
        getDeviceTexture()->update(this);
        takeDeviceState();
    }
    if (ctx->testDebugFlags(2))
        oxCoreError("Texture: \"%s\"", name.getString());
    ctx->selectTexture(getDeviceTexture());
}

void oxCTexture::load(oxCImage* image, bool) {
    oxCRenderContext* ctx = oxCRenderDevice::getActiveContext();
    if (!getDeviceTexture() || !ctx)
        return; // a closed driver has taken its device textures with it
    if (state_changes != 0) {
        prepareUpload(ctx);
        getDeviceTexture()->update(this);
    }
    // An image is content of this texture alone.
    content = oxNewContentId();
    ownDevice(ctx);
    share->given = content;
    getDeviceTexture()->loadImage(image, upload_flag ? 1 : 0);
    takeDeviceState();
}

void oxCTexture::unload() {
    share.reset();
}

bool oxCTexture::hasAlpha() {
    oxCDeviceTexture* device = getDeviceTexture();
    return device && device->hasAlpha();
}

// ---- script ------------------------------------------------------------------------------------

bool oxCTexture::readScript(oxCScript* s) {
    return oxblock::readBlock(s, [&](int keyword) {
        switch (keyword) {
        case oxID_NAME:
            if (!oxCScene::readName(s, OX_TRANSLATE_TEXTURE, "texture", name))
                return oxblock::Entry::failed;
            break;
        case oxID_FILE: {
            const char* text = nullptr;
            if (!oxblock::readString(s, text))
                return oxblock::Entry::failed;
            setFilename(text);
            if (!oxblock::readClose(s))
                return oxblock::Entry::failed;
            break;
        }
        default:
            // The texture block never stops on a keyword it does not know.
            s->setError(oxSCRIPTERROR_KEYWORD);
            break;
        }
        return oxblock::Entry::read;
    });
}

bool oxCTexture::writeScript(oxCScript* s) {
    bool ok = s->writeSymbol(oxID_TEXTURE) && s->writeBegin();
    ok = ok && s->writeSymbolWithString(oxID_NAME, name.getString());
    ok = ok && s->writeSymbolWithString(oxID_FILE, filename);
    return ok && s->writeEnd();
}
