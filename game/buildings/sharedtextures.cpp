// The shared texture table and the trail textures' reset.
#include "buildings/sharedtextures.h"

#include "oxdevicetexture.h"
#include "oximage.h"
#include "oxlist.h"
#include "oxmap.h"
#include "oxrenderdevice.h"
#include "oxscene.h"
#include "oxtexture.h"

#include "oxlockstep.h"

// Builds a table of shared textures in a fixed order and hands them out by position, so the order
// of the load steps is what gives each index its meaning. Loading does nothing while the table
// holds entries, and resetting empties it so that the next scene can fill it again. Textures
// created here are registered with the scene as well as listed; a reset drops the pointers and
// deletes nothing. The trail textures are a separate array that shares only the reset.
oxCTexture* trailTextures[kTrailTextures] = {};

namespace {

constexpr int kSharedTextures = 16;

// Function-local, so the list is constructed on first use and does not depend on the order of
// static initialisation between source files.
oxCList<oxCTexture*>& table() {
    static oxCList<oxCTexture*> list;
    return list;
}

enum class Load { Select, SelectClearBorder, FromImage };

struct Entry {
    const char* name;
    const char* file;
    Load load;
    oxImagePixelFormat format; // FromImage only
};

// Entries 5 to 15, in the order they are made.
const Entry kLaterEntries[] = {
    {"commonWindow", "panel.tga", Load::Select, {}},
    {"menuBackgnd", "panelrepeat.tga", Load::Select, {}},
    {"buildbase", "buildbase.tga", Load::SelectClearBorder, {}},
    {"moreCommon", "panel_01.tga", Load::Select, {}},
    {"otherMenuBackgnd", "mmpause.tga", Load::Select, {}},
    {"sliderTexture", "panelsliders.tga", Load::Select, {}},
    {"tempTexture", "doesnotexist", Load::FromImage, OX_PIXEL_R5G6B5},
    {"tempTextureAlpha", "doesnotexistAlpha", Load::FromImage, OX_PIXEL_A4R4G4B4},
    {"menuBackgndB", "panelrepeata.tga", Load::Select, {}},
    // The name is spelt so in the scenes that look it up.
    {"comapss", "compass.tga", Load::Select, {}},
    {"compassPoints", "compass_01.tga", Load::Select, {}},
};

// Called once the texture has been selected; without a device texture there is nothing to rebuild
// and the call is skipped.
void clearBorder(oxCTexture* texture) {
    if (oxCDeviceTexture* device = texture->getDeviceTexture())
        device->buildMipMaps(true, true);
}

// Registers the texture with the scene and appends it to the table.
void keep(oxCScene* scene, oxCTexture* texture) {
    scene->addTexture(texture);
    table().add(texture);
}

oxCTexture* make(oxCScene* scene, const Entry& entry, oxCImage* image) {
    oxCTexture* texture = scene->createTexture();
    if (!texture)
        return nullptr;
    texture->getName().setString(entry.name);
    texture->setFilename(entry.file);
    // These entries take their pixels from the caller's image rather than from the named file, so
    // format and size are set by hand before the load. Without an image the texture is still kept,
    // which holds its place in the table.
    if (entry.load == Load::FromImage) {
        texture->setPixelFormat(entry.format);
        texture->setSize(OX_TEXTURE_SIZE_128);
        if (image)
            texture->load(image, false);
        keep(scene, texture);
        return texture;
    }
    keep(scene, texture);
    texture->select();
    if (entry.load == Load::SelectClearBorder)
        clearBorder(texture);
    return texture;
}

// Changes the one scratch image in place, so anything that needs its earlier size or format has to
// be loaded before the next call.
void prepareImage(oxCImage* image, oxImagePixelFormat format, int side) {
    if (!image)
        return;
    image->setSize(side, side);
    image->convert(format, nullptr);
}

} // namespace

void loadSharedTextures(oxCScene* scene) {
    // The count doubles as the loaded mark: a second call in the same scene returns here and adds
    // no duplicates.
    if (!scene || table().count != 0)
        return;
    // 0: a blank of the smallest size; 1 and 2: the decals, their borders clear.
    if (oxCTexture* blank = scene->createTexture()) {
        blank->setSize(OX_TEXTURE_SIZE_2);
        keep(scene, blank);
    }
    make(scene, {"blastm", "blastm.tga", Load::SelectClearBorder, {}}, nullptr);
    make(scene, {"craterl", "craterl.tga", Load::SelectClearBorder, {}}, nullptr);
    scene->update();
    scene->update();

    // 3: the scene's minimap, else the terrain's, else one made from a blank image.
    oxCTexture* minimap = scene->findTexture(oxCName("minimap"));
    if (!minimap && scene->getMap())
        minimap = scene->getMap()->getMiniMap(false);
    oxCRenderContext* context = oxCRenderDevice::getActiveContext();
    oxCImage* image = context ? context->createImage(oxCName("minimaptex")) : nullptr;
    prepareImage(image, OX_PIXEL_R5G6B5, 256);
    // A minimap that was found is listed directly instead of through keep, so the scene is not
    // asked to add it.
    if (minimap) {
        minimap->setPixelFormat(OX_PIXEL_R5G6B5);
        table().add(minimap);
    } else if (oxCTexture* made = scene->createTexture()) {
        made->setPixelFormat(OX_PIXEL_R5G6B5);
        made->setSize(OX_TEXTURE_SIZE_256);
        if (image)
            made->load(image, false);
        made->getName().setString("minimap");
        keep(scene, made);
        made->select();
    }

    // 4: the map overlay from the smaller image, then 5 to 15.
    prepareImage(image, OX_PIXEL_A4R4G4B4, 128);
    // The scratch image has shrunk from 256 to 128 by now, which is why the minimap takes its
    // pixels earlier and the two temporary textures theirs later.
    if (oxCTexture* overlay = scene->createTexture()) {
        overlay->getName().setString("mapOverlay");
        overlay->setFilename("cOverlay.tga");
        overlay->setPixelFormat(OX_PIXEL_A4R4G4B4);
        overlay->setSize(OX_TEXTURE_SIZE_128);
        if (image)
            overlay->load(image, false);
        keep(scene, overlay);
        overlay->select();
    }
    // The position in the list plus 5 is the table index: "buildbase" is third, at position 2, and
    // so becomes entry 7. Inserting a row shifts the ones after it.
    for (const Entry& entry : kLaterEntries)
        make(scene, entry, image);
    // An image exists only if there was a context to create it, so the context needs no test of
    // its own.
    if (image)
        context->destroyImage(image);
}

oxCTexture* getSharedTexture(int index) {
    // The second upper bound covers an empty or partly filled table, where an index below sixteen
    // may still have no entry.
    if (index < 0 || index >= kSharedTextures || index >= table().count)
        return nullptr;
    return table().items[index];
}

void resetTrailTextures() {
    // Setting the count to zero is also what allows loadSharedTextures to run again.
    table().count = 0;
    for (oxCTexture*& texture : trailTextures)
        texture = nullptr;
}
