// fogOfWar: the fog switch and the attribute overlay painted into the terrain's layer 3.
#include "world/fogofwar.h"

#include "oxdevicetexture.h"
#include "oximage.h"
#include "oxmap.h"
#include "oxpixelconversion.h"
#include "oxrendercontext.h"
#include "oxrenderdevice.h"
#include "oxscene.h"
#include "oxtexture.h"
#include "shell/attributemap.h"
#include "shell/c3dengine.h"
#include "shell/gateway.h"
#include "shell/jx.h"

#include <algorithm>

#include "oxlockstep.h"

fogOfWar* theFogOfWar = nullptr;

namespace {

constexpr int kOverlaySide = 256;

// The overlay's colour of a cell word, given the low byte of its secondary word: each rule
// overrides or adds to the ones before, in this order.
uint16_t overlayColour(uint32_t a, uint16_t secondary) {
    uint16_t c = 0;
    if (a & 0x1)
        c = 0x30F0;
    if (a & 0x2)
        c |= 0x300F;
    if (secondary & 0xFF)
        c = uint16_t(0xF000 | ((a >> 4) & 0xF));
    if (a & 0xFF000)
        c |= 0xF00F;
    if (a & 0x10000000)
        c = 0xFFFF;
    if (a & 0x80000000)
        c = 0xFF00;
    if (a & 0x4)
        c = 0x7FFF;
    if (a & 0x8)
        c = 0x7111;
    if (a & 0x2) {
        c |= 0x300F;
        if (a & 0x0FF00000)
            c = 0xF00F;
    }
    return c;
}

oxCMap* terrainMap() {
    return the3dEngine ? the3dEngine->map : nullptr;
}

// The 256 x 256 texture of 16-bit pixels that becomes the map's layer 3; null when it cannot
// be made.
oxCTexture* makeOverlayTexture(oxCMap* map) {
    oxCScene* scene = the3dEngine->scene;
    oxCRenderContext* ctx = oxCRenderDevice::getActiveContext();
    if (!scene || !ctx)
        return nullptr;
    oxCImage* image = ctx->createImage(oxCName("poo"));
    if (!image)
        return nullptr;
    image->convert(OX_PIXEL_A4R4G4B4, nullptr);
    image->setSize(kOverlaySide, kOverlaySide);
    oxCTexture* texture = scene->createTexture();
    if (texture) {
        texture->getName().setString("poo");
        texture->load(image, false);
        scene->addTexture(texture);
        map->setTexture(OX_MAP_LAYER_FOG, texture);
    }
    ctx->destroyImage(image);
    return texture;
}

// The pixels of the map's layer 3, locked; null when they cannot be had.
void* lockLayer(oxCMap* map, oxCDeviceTexture*& device) {
    oxCTexture* texture = map->getTexture(OX_MAP_LAYER_FOG);
    if (!texture)
        return nullptr;
    device = texture->getDeviceTexture();
    void* pixels = device ? device->lock() : nullptr;
    if (pixels)
        return pixels;
    texture->select();
    device = texture->getDeviceTexture();
    return device ? device->lock() : nullptr;
}

} // namespace

fogOfWar::fogOfWar(int) {}

fogOfWar::~fogOfWar() = default;

void fogOfWar::serialize(poCArchive&, bool) {}

void fogOfWar::toggle() {
    enabled = !enabled;
    if (oxCMap* map = terrainMap())
        map->showLayer(OX_MAP_LAYER_FOG, false);
}

void fogOfWar::drawAttributeOverlay() {
    oxCMap* map = terrainMap();
    if (!attributeOverlaySwitch || !map)
        return;
    // Made before the first lock, so that the first frame already paints the overlay and not
    // the map's own fog texture it replaces.
    if (!overlayTexture)
        overlayTexture = makeOverlayTexture(map);
    oxCDeviceTexture* device = nullptr;
    auto* pixels = static_cast<uint8_t*>(lockLayer(map, device));
    if (!pixels)
        return;
    const int side = device->getSize();
    const int bpp = device->getBytesPerPixel();
    const oxImagePixelFormat format = device->getPixelFormat();
    if (side < kOverlaySide || bpp <= 0) {
        device->unlock();
        return;
    }
    // The colours are 4 bits a channel; another device format takes them converted.
    auto put = [&](int x, int y, uint16_t c) {
        const uint32_t raw =
            format == OX_PIXEL_A4R4G4B4
                ? c
                : oxEncodeTexturePixel(format, oxDecodeTexturePixel(OX_PIXEL_A4R4G4B4, c));
        oxWriteRawPixel(pixels + (size_t(y) * size_t(side) + size_t(x)) * size_t(bpp), bpp, raw);
    };
    const int cells = std::min(theAttributeMap.getSide(), kOverlaySide);
    const int scale = cells == kOverlaySide / 2 ? 2 : 1;
    for (int i = 0; i < cells; ++i)
        for (int j = 0; j < cells; ++j) {
            const uint16_t c =
                overlayColour(theAttributeMap.getCell(j, i), theAttributeMap.getSecondary(j, i));
            for (int dy = 0; dy < scale; ++dy)
                for (int dx = 0; dx < scale; ++dx)
                    put(scale * j + dx, scale * i + dy, c);
        }
    device->unlock();
}
