// oxCMap: details (decals laid on the terrain) with their script block, the paint textures
// mixed onto the points, the edit cursors, and the layer settings: textures, the colour
// factors of the lighting.
#include "oxmap.h"

#include "oxdevicetexture.h"
#include "oxkeywords.h"
#include "oxmapnumbers.h"
#include "oxscene.h"
#include "oxscriptblock.h"
#include "oxtexture.h"

#include <cmath>
#include <cstring>
#include <new>
#include <string>

// ---- details ------------------------------------------------------------------------------------

oxCMapDetailRecord* oxCMap::addDetail(oxDetailType type, oxCTexture* texture,
                                      const oxCVector3d& corner0, const oxCVector3d& corner1,
                                      const oxCVector3d& corner2, float opacity) {
    // Without a texture, or with details switched off, nothing is made and the answer is null, so
    // a caller has to check the result before using it. The later code that reads d->texture
    // relies on this test.
    if (!texture || !detailsOn)
        return nullptr;
    oxCMapDetailRecord* d = new (std::nothrow) oxCMapDetailRecord;
    if (!d)
        return nullptr;
    d->texture = texture;
    d->corner0 = corner0;
    d->corner1 = corner1;
    d->corner2 = corner2;
    d->opacity = opacity;
    d->type = type;
    // Only a timed record needs its birth time: updateDetails compares it with the clock, and
    // skips permanent records by their type.
    if (type == OX_DETAIL_TIMED)
        d->createdAt = oxCAnimator::getTime();
    // Records of one texture stay together: a new one goes in front of the first of its kind.
    int at = details.count;
    for (int i = 0; i < details.count; ++i) {
        if (details[i]->texture == texture) {
            at = i;
            break;
        }
    }
    // The new pointer is added at the end first, so that the list grows or fails before anything
    // moves. Then the entries from the found place on shift up by one and the record takes that
    // place. With textures A B B and a new B, at is 1 and the result is A new B B. For a texture
    // not yet in the list, at is the old count and nothing shifts.
    if (details.add(d) < 0) {
        delete d;
        return nullptr;
    }
    for (int i = details.count - 1; i > at; --i)
        details[i] = details[i - 1];
    details[at] = d;
    return d;
}

// Works out three corners around the centre and hands them to the overload above, so it returns
// null in the same cases. All three corners take the centre's height.
oxCMapDetailRecord* oxCMap::addDetail(oxDetailType type, oxCTexture* texture,
                                      const oxCVector3d& centre, float size, float angle,
                                      float opacity) {
    const float a = (angle + 45.0f) * 3.1415927f / 180.0f;
    const float s = std::sin(a) * 1.4142135f * size;
    const float c = std::cos(a) * 1.4142135f * size;
    return addDetail(type, texture, oxCVector3d(centre.x - s, centre.y, centre.z - c),
                     oxCVector3d(centre.x + s, centre.y, centre.z - c),
                     oxCVector3d(centre.x - s, centre.y, centre.z + c), opacity);
}

// Tests a circle, not the exact outline, and ignores height. The centre is the midpoint of corner1
// and corner2, and r is the distance from there to corner0. Corners (0,0), (2,0) and (0,2) give
// centre (1,1) and r of about 1.41, so points up to about 2.12 away count as hits. The search runs
// backwards, so among overlapping details the last in the list wins, which need not be the newest,
// because addDetail groups records by texture.
oxCMapDetailRecord* oxCMap::findDetail(float x, float z) const {
    for (int i = details.count - 1; i >= 0; --i) {
        const oxCMapDetailRecord& d = *details[i];
        const float cx = (d.corner1.x + d.corner2.x) / 2.0f;
        const float cz = (d.corner1.z + d.corner2.z) / 2.0f;
        const float r = std::hypot(d.corner0.x - cx, d.corner0.z - cz);
        if (std::hypot(x - cx, z - cz) <= 1.5f * r)
            return details[i];
    }
    return nullptr;
}

// The list owns its records: this takes the pointer out of the list before freeing it, and the
// caller's copy is dead afterwards.
void oxCMap::removeDetail(oxCMapDetailRecord* d) {
    details.removeAll(d);
    delete d;
}

void oxCMap::clearDetails() {
    for (int i = 0; i < details.count; ++i)
        delete details[i];
    details.count = 0;
}

// A timed detail lives for the delay plus the duration. At time 10 with a delay of 5 and a
// duration of 2, ended is 3, and records made at 3 or earlier are freed. Pointers kept from
// addDetail for timed details may therefore go stale here.
void oxCMap::updateDetails() {
    const float ended =
        oxCAnimator::getTime() - detail_options.fadeDelay - detail_options.fadeDuration;
    // Walking from the end keeps the indexes still to be visited right when removeAt closes the
    // gap.
    for (int i = details.count - 1; i >= 0; --i) {
        oxCMapDetailRecord* d = details[i];
        if (d->type == OX_DETAIL_TIMED && d->createdAt <= ended) {
            details.removeAt(i);
            delete d;
        }
    }
}

// Options are written straight into detail_options as they are read, so an option the script
// leaves out keeps its present value, and a read that fails halfway keeps the changes made up to
// then. Details found in the block are added to those already in the list.
bool oxCMap::readDetailScript(oxCScript* s) {
    return oxblock::readBlock(s, [&](int keyword) {
        int symbol = 0;
        switch (keyword) {
        case oxID_FADE:
            if (!oxblock::readSymbolValue(s, symbol))
                return oxblock::Entry::failed;
            // For a symbol other than on and off, setError decides: if it answers true the read
            // fails, otherwise the entry counts as read and the setting stays as it was.
            if (symbol == oxID_ON)
                detail_options.distanceFade = true;
            else if (symbol == oxID_OFF)
                detail_options.distanceFade = false;
            else if (s->setError(oxSCRIPTERROR_VALUE))
                return oxblock::Entry::failed;
            break;
        case oxID_NEAR:
            if (!oxblock::readFloat(s, detail_options.fadeStart))
                return oxblock::Entry::failed;
            break;
        case oxID_FAR:
            if (!oxblock::readFloat(s, detail_options.fadeEnd))
                return oxblock::Entry::failed;
            break;
        case oxID_BACK:
            if (!oxblock::readInt(s, detail_options.backValue))
                return oxblock::Entry::failed;
            break;
        case oxID_FRONT:
            if (!oxblock::readInt(s, detail_options.frontValue))
                return oxblock::Entry::failed;
            break;
        case oxID_DELAY:
            if (!oxblock::readFloat(s, detail_options.fadeDelay))
                return oxblock::Entry::failed;
            break;
        case oxID_DURATION:
            if (!oxblock::readFloat(s, detail_options.fadeDuration))
                return oxblock::Entry::failed;
            break;
        case oxID_DETAIL:
            if (!readDetail(s))
                return oxblock::Entry::failed;
            break;
        default:
            return oxblock::Entry::unknown;
        }
        return oxblock::Entry::read;
    });
}

// Collects the entries in local variables and makes the record after the block has closed, so the
// entries may come in any order. Opacity is 1 unless the script gives another value.
bool oxCMap::readDetail(oxCScript* s) {
    oxCVector3d corners[3];
    float opacity = 1.0f;
    oxCTexture* texture = nullptr;
    bool named = false;
    const bool ok = oxblock::readBlock(s, [&](int keyword) {
        switch (keyword) {
        case oxID_ORIGIN:
            if (!oxblock::readVector(s, corners[0]))
                return oxblock::Entry::failed;
            break;
        case oxID_X:
            if (!oxblock::readVector(s, corners[1]))
                return oxblock::Entry::failed;
            break;
        case oxID_Z:
            if (!oxblock::readVector(s, corners[2]))
                return oxblock::Entry::failed;
            break;
        case oxID_OPACITY:
            if (!oxblock::readFloat(s, opacity))
                return oxblock::Entry::failed;
            break;
        case oxID_TEXTURE: {
            oxCName name;
            if (!oxCScene::readReference(s, OX_TRANSLATE_TEXTURE, name))
                return oxblock::Entry::failed;
            // The scene being read comes first, since the map may not yet belong to one; the map's
            // own scene is the fallback.
            oxCScene* scene = oxCScene::ofScript(s);
            if (!scene)
                scene = getScene();
            texture = scene ? scene->findTexture(name) : nullptr;
            // Decals fade out at their edges: the texture keeps a transparent border.
            if (texture && texture->getDeviceTexture())
                texture->getDeviceTexture()->buildMipMaps(true, true);
            named = true;
            break;
        }
        default:
            return oxblock::Entry::unknown;
        }
        return oxblock::Entry::read;
    });
    if (!ok)
        return false;
    // A name that finds no texture leaves texture null, and addDetail then refuses the record.
    // That does not fail the read: the detail is simply absent. A block without a texture entry
    // makes no record either.
    if (named)
        addDetail(OX_DETAIL_PERMANENT, texture, corners[0], corners[1], corners[2], opacity);
    return true;
}

// Writes the options and the permanent details under the keywords readDetailScript knows. Once a
// write fails, ok stays false and the remaining writes are skipped, including the closing one.
bool oxCMap::writeDetailScript(oxCScript* s) {
    const oxCMapDetailOptions& o = detail_options;
    bool ok = s->writeSymbol(oxID_DETAILS) && s->writeBegin();
    ok = ok && s->writeSymbolWithSymbol(oxID_FADE, o.distanceFade ? oxID_ON : oxID_OFF);
    ok = ok && s->writeSymbolWithFloat(oxID_NEAR, o.fadeStart, 10);
    ok = ok && s->writeSymbolWithFloat(oxID_FAR, o.fadeEnd, 10);
    ok = ok && s->writeSymbolWithInt(oxID_BACK, o.backValue);
    ok = ok && s->writeSymbolWithInt(oxID_FRONT, o.frontValue);
    ok = ok && s->writeSymbolWithFloat(oxID_DELAY, o.fadeDelay, 10);
    ok = ok && s->writeSymbolWithFloat(oxID_DURATION, o.fadeDuration, 10);
    // Timed details are never saved.
    for (int i = 0; ok && i < details.count; ++i)
        if (details[i]->type == OX_DETAIL_PERMANENT)
            ok = writeDetail(s, details[i]);
    return ok && s->writeEnd();
}

// The texture is stored by name, which readDetail looks up again when loading. The texture must
// still exist at this point, because the record holds just a pointer to it.
bool oxCMap::writeDetail(oxCScript* s, oxCMapDetailRecord* d) {
    if (!d)
        return false;
    bool ok = s->writeSymbol(oxID_DETAIL) && s->writeBegin();
    ok = ok && s->writeSymbolWithVector3d(oxID_ORIGIN, d->corner0, 10);
    ok = ok && s->writeSymbolWithVector3d(oxID_X, d->corner1, 10);
    ok = ok && s->writeSymbolWithVector3d(oxID_Z, d->corner2, 10);
    ok = ok && s->writeSymbolWithFloat(oxID_OPACITY, d->opacity, 10);
    ok = ok && s->writeSymbolWithString(oxID_TEXTURE, d->texture->getName().getString());
    return ok && s->writeEnd();
}

// ---- paint textures -----------------------------------------------------------------------------

oxCMapMultiTexture* oxCMap::addMultiTexture() {
    // A plain white paint with no blend and no spread; readPaintRecord uses it as a blank record
    // for its callers to fill.
    return addMultiTexture(oxCColour(255, 255, 255, 255), oxCColour(255, 255, 255, 255), 0.0f,
                           0.0f);
}

oxCMapMultiTexture* oxCMap::addMultiTexture(const oxCColour& c1, const oxCColour& c2, float blend,
                                            float spread) {
    // The list owns the paint. Null comes back both when the allocation fails and when the list
    // cannot take the pointer, and in the second case the paint is freed first.
    oxCMapMultiTexture* t = new (std::nothrow) oxCMapMultiTexture{c1, c2, blend, spread};
    if (t && multi_textures.add(t) < 0) {
        delete t;
        return nullptr;
    }
    return t;
}

// An index outside the list is ignored. The paints behind the removed one move down a place, so an
// index kept elsewhere may mean another paint afterwards.
void oxCMap::removeMultiTexture(int i) {
    if (i < 0 || i >= multi_textures.count)
        return;
    delete multi_textures[i];
    multi_textures.removeAt(i);
}

void oxCMap::clearMultiTextures() {
    for (int i = 0; i < multi_textures.count; ++i)
        delete multi_textures[i];
    multi_textures.count = 0;
}

void oxCMap::demoMultiTextures() {
    struct Pair {
        int r1, g1, b1, r2, g2, b2;
        float blend;
    };
    static const Pair defaults[8] = {
        {211, 203, 186, 200, 183, 168, 0.6f}, {185, 185, 176, 196, 194, 189, 0.6f},
        {200, 209, 188, 194, 204, 164, 0.6f}, {211, 203, 186, 200, 183, 168, 1.0f},
        {194, 184, 160, 200, 183, 168, 0.5f}, {207, 189, 182, 214, 193, 182, 0.6f},
        {228, 205, 190, 215, 202, 174, 0.6f}, {250, 226, 197, 251, 218, 191, 0.6f},
    };
    // The old paints go first, so calling this again gives the same eight paints and not sixteen.
    clearMultiTextures();
    for (const Pair& p : defaults)
        addMultiTexture(oxCColour(p.r1, p.g1, p.b1, 255), oxCColour(p.r2, p.g2, p.b2, 255), p.blend,
                        0.2f);
}

void oxCMap::paintMultiTexture(int x, int z, float amount) {
    // Does nothing for a point off the grid or when no paint is chosen; the index is checked here
    // because the list can shrink after a paint was selected.
    if (!is_valid_point(x, z) || current_multi_texture < 0 ||
        current_multi_texture >= multi_textures.count)
        return;
    const oxCMapMultiTexture& paint = *multi_textures[current_multi_texture];
    // The noise repeats every 8 points in both directions and depends only on position, so
    // repeated strokes on a point move towards the same target. Separate noise tables drive the
    // colour mix and the blend. With a blend of 0.6 and a spread of 0.2, noise 0 gives about 102
    // and noise 1 about 204.
    const int kx = x % 8;
    const int kz = z % 8;
    const oxCColour target = interpolate(paint.colour1, paint.colour2, noise[0][kx][kz]);
    // The painted blend lies within spread of the paint's blend.
    const int m = oxMapChannel(
        (noise[2][kx][kz] * paint.spread * 2.0f + paint.blend - paint.spread) * 255.0f);
    _oxMapPoint& p = pointRecord(x, z);
    // The old alpha is kept before the next line overwrites the colour, since alpha is mixed on
    // its own towards m. An old alpha of 8, m of 102 and an amount of 0.25 give 6 + 25.5 = 31.5
    // before conversion to a channel.
    const int oldAlpha = p.colour.getAlpha();
    p.colour = interpolate(p.colour, target, amount);
    p.colour.setAlpha(oxMapChannel((1.0f - amount) * float(oldAlpha) + amount * float(m)));
    markUpdatedSector(x, z);
}

// ---- edit cursors -------------------------------------------------------------------------------

void oxCMap::addEditCursor(int x, int z, int cursor) {
    // Positions run from 0 to grid_dim - 1, so the closing row and column of points at grid_dim
    // take no cursor. Anything out of range is dropped silently.
    if (cursor < 0 || cursor > 15 || x < 0 || x >= grid_dim || z < 0 || z >= grid_dim)
        return;
    oxMapEditCursor* c = new (std::nothrow) oxMapEditCursor{x, z, cursor};
    if (c && edit_cursors.add(c) < 0)
        delete c;
}

void oxCMap::clearEditCursors() {
    for (int i = 0; i < edit_cursors.count; ++i)
        delete edit_cursors[i];
    edit_cursors.count = 0;
}

// ---- layer settings -----------------------------------------------------------------------------

void oxCMap::setTexture(oxMapLayerType layer, oxCTexture* texture) {
    if (layer < 0 || layer >= kLayerCount)
        return;
    // The map only borrows the texture of a layer and does not free the one it replaces. The extra
    // slot at kLayerCount is different: it holds the companion made below, which the map owns.
    layer_textures[layer] = texture;
    if (layer != OX_MAP_LAYER_WATER)
        return;
    // The companion of an earlier water texture goes with it.
    delete layer_textures[kLayerCount];
    // Cleared before the early returns that follow, so that the slot cannot keep a pointer to the
    // freed companion.
    layer_textures[kLayerCount] = nullptr;
    if (!texture)
        return;
    // Water without reflection shows the companion: "water.tga" has "waternr.tga".
    const std::string file = texture->getFilename();
    const size_t dot = file.find('.');
    if (dot == std::string::npos)
        return;
    oxCTexture* companion = new (std::nothrow) oxCTexture; // as oxCScene::createTexture makes it
    if (!companion)
        return;
    companion->setFilename((file.substr(0, dot) + "nr" + file.substr(dot)).c_str());
    companion->select();
    layer_textures[kLayerCount] = companion;
}

// Asks the children first if wanted, then the layers and the details. The companion slot lies past
// the loop's end and is not looked at. Null answers false at once, since it would otherwise match
// an empty layer.
bool oxCMap::usesTexture(oxCTexture* texture, bool withChildren) {
    if (!texture)
        return false;
    for (oxCNode* c = first_child; withChildren && c; c = c->getNext())
        if (c->usesTexture(texture, true))
            return true;
    for (int l = 0; l < kLayerCount; ++l)
        if (layer_textures[l] == texture)
            return true;
    for (int i = 0; i < details.count; ++i)
        if (details[i]->texture == texture)
            return true;
    return false;
}

oxCColour oxCMap::getAmbient() const {
    return oxCColour(oxMapTruncate(ambient[0] * 255.0f), oxMapTruncate(ambient[1] * 255.0f),
                     oxMapTruncate(ambient[2] * 255.0f), 255);
}

// The factors are held as fractions of 1, so 51 is stored as 0.2; the alpha of the colour is not
// kept. The stamp is reset because lighting worked out with the old factors no longer fits.
void oxCMap::setAmbient(const oxCColour& c) {
    ambient[0] = float(c.getRed()) / 255.0f;
    ambient[1] = float(c.getGreen()) / 255.0f;
    ambient[2] = float(c.getBlue()) / 255.0f;
    lighting_stamp = -1;
}

oxCColour oxCMap::getDiffuse() const {
    return oxCColour(oxMapTruncate(diffuse[0] * 255.0f), oxMapTruncate(diffuse[1] * 255.0f),
                     oxMapTruncate(diffuse[2] * 255.0f), 255);
}

void oxCMap::setDiffuse(const oxCColour& c) {
    diffuse[0] = float(c.getRed()) / 255.0f;
    diffuse[1] = float(c.getGreen()) / 255.0f;
    diffuse[2] = float(c.getBlue()) / 255.0f;
    lighting_stamp = -1;
}
