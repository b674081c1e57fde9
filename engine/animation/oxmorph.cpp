// oxCMorph: sequence and level-of-detail selection, the per-frame blend and draw with its
// deferred transparency and highlight pulse, resource queries and the morph block.
#include "oxmorph.h"

#include "oxcamera.h"
#include "oxdevicemesh.h"
#include "oxdevicetexture.h"
#include "oxkeyframelist.h"
#include "oxkeywords.h"
#include "oxmaterial.h"
#include "oxmesh.h"
#include "oxnodeblock.h"
#include "oxrendercontext.h"
#include "oxscene.h"
#include "oxscriptblock.h"
#include "oxtexture.h"
#include "oxviewport.h"

#include "oxlockstep.h"

namespace {

// Plays keyframed mesh animation on a scene node at one of three levels of detail. The script
// reader binds a mesh and a keyframe list to a level by name, update picks the level and the time,
// and render has the level's list write the current frame into the mesh, then draws it or hands it
// to the scene when transparent. Level, sequence and time are shared by these passes, and their
// setters invalidate the bounding box. Meshes and materials are held by pointer and may be shared,
// so render sets frame and opacity just before use and resets the opacity afterwards.
const oxblock::FlagSymbol kOptionSymbols[] = {{OX_MORPH_AUTO_LOD, oxID_LOD}};

// The render driver's usage hint given to every mesh a morph reads: its vertices are rewritten
// every frame.
constexpr int kMorphMeshUsage = 1;

bool validLevel(int level) {
    return level >= 0 && level < oxCMorph::kLevels;
}

} // namespace

oxCMorph::oxCMorph() {
    invalidateBoundingBox(true);
}

// The copy refers to the same meshes, lists, material and shadow texture. Two copies at different
// times write their frames into one mesh, so the frame has to be rebuilt before each draw, as
// render does.
oxCMorph::oxCMorph(const oxCMorph& other)
    : oxCNode(other), oxCAnimator(other), material(other.material),
      current_sequence(other.current_sequence), lod(other.lod), lod_range(other.lod_range),
      flags(other.flags), animation_time(other.animation_time), custom_shadow(other.custom_shadow),
      shadow_mode(other.shadow_mode) {
    for (int i = 0; i < kLevels; ++i) {
        meshes[i] = other.meshes[i];
        lists[i] = other.lists[i];
    }
}

oxCMorph::~oxCMorph() {
    deleteChildren();
}

// ---- resources ----------------------------------------------------------------------------------

oxCMesh* oxCMorph::getMesh(int level) const {
    return validLevel(level) ? meshes[level] : nullptr;
}

oxCKeyframeList* oxCMorph::getKeyframeList(int level) const {
    return validLevel(level) ? lists[level] : nullptr;
}

bool oxCMorph::usesTexture(oxCTexture* texture, bool subtree) {
    if (oxCNode::usesTexture(texture, subtree))
        return true;
    // A material without a texture holds null: that is no use of a texture.
    return texture && (texture == custom_shadow || (material && material->usesTexture(texture)));
}

bool oxCMorph::usesMaterial(oxCMaterial* m, bool subtree) {
    return oxCNode::usesMaterial(m, subtree) || m == material;
}

bool oxCMorph::usesMesh(oxCMesh* mesh, bool subtree) {
    if (oxCNode::usesMesh(mesh, subtree))
        return true;
    for (oxCMesh* own : meshes)
        if (own && own == mesh)
            return true;
    return false;
}

bool oxCMorph::usesKeyframeList(oxCKeyframeList* list, bool subtree) {
    if (oxCNode::usesKeyframeList(list, subtree))
        return true;
    for (oxCKeyframeList* own : lists)
        if (own && own == list)
            return true;
    return false;
}

// ---- sequences and levels -----------------------------------------------------------------------

int oxCMorph::getNumSequences() const {
    // The list of level 0 speaks for all levels: a sequence number is checked against it alone and
    // then used with the other lists as well.
    return lists[0] ? lists[0]->getNumSequences() : 0;
}

// With 3 sequences, 7 becomes 2 and -4 becomes 0. The chosen sequence then overwrites the
// animator's duration and mode, so values set on the animator beforehand do not survive.
void oxCMorph::setCurrentSequence(int sequence) {
    if (sequence < 0)
        sequence = 0;
    const int n = getNumSequences();
    if (sequence >= n)
        sequence = n - 1;
    current_sequence = sequence;
    if (n > 0) {
        const oxCKeyframeSequence* played = lists[0]->getSequence(sequence);
        setDuration(played->getRate());
        setMode(played->isLooping() ? oxANIMATOR_LOOPFORWARD : oxANIMATOR_PLAYONCE);
    }
    invalidateBoundingBox(true);
}

// The value holds until update next takes a time from the animator, which it does when
// needToUpdate says so.
void oxCMorph::setAnimationTime(float t) {
    animation_time = t;
    invalidateBoundingBox(true);
}

// Clamps the level, then steps towards 0 past levels without a mesh: with meshes at 0 and 2, a
// request for 1 gives 0. Level 0 is returned even if it has no mesh, so render still has to test
// for one.
int oxCMorph::levelWithMesh(int level) const {
    if (level < 0)
        level = 0;
    if (level >= kLevels)
        level = kLevels - 1;
    while (level > 0 && !meshes[level])
        --level;
    return level;
}

void oxCMorph::storeLod(int level) {
    if (level == lod)
        return;
    lod = level;
    invalidateBoundingBox(true);
}

void oxCMorph::setLod(int level) {
    storeLod(levelWithMesh(level));
}

// ---- frame passes -------------------------------------------------------------------------------

void oxCMorph::update() {
    // Automatic selection replaces a level given to setLod at the next update. With a range of 50,
    // a distance of 30 gives level 0, 50 gives 1 and 100 gives 2; without a camera the level is 0.
    if (flags & OX_MORPH_AUTO_LOD) {
        int level = 0;
        oxCScene* s = getScene();
        if (s && s->getCamera()) {
            const float d = (s->getCamera()->getPosition() - getPosition()).length();
            level = d < lod_range ? 0 : d < 2.0f * lod_range ? 1 : 2;
        }
        storeLod(levelWithMesh(level));
    }
    if (needToUpdate()) {
        animation_time = getInterpolatedTime();
        invalidateBoundingBox(true);
    }
    updateChildren();
}

const oxCBox3d& oxCMorph::getOwnBoundingBox() {
    if (!own_bounds_valid) {
        own_bounds.reset();
        // The box joins the lists of all levels at the current sequence and time, so it holds
        // whichever level is drawn.
        for (oxCKeyframeList* list : lists)
            if (list)
                own_bounds += list->getBoundingBox(current_sequence, animation_time);
        own_bounds_valid = true;
    }
    return own_bounds;
}

void oxCMorph::render(oxCRenderContext* ctx) {
    oxCKeyframeList* list = lists[lod];
    if (!ctx || getOption(OX_NODE_HIDDEN) || !list)
        return;
    const bool ownOpacity = getOption(OX_NODE_OPACITY_OVERRIDE);
    // Here -1 stands for no override. It is written even when the node has no opacity of its own,
    // because a shared material could still carry another value.
    if (material)
        material->setOpacityOverride(ownOpacity ? getOpacityOverride() : -1.0f);
    applyWorldMatrix(ctx);
    // Drawn before the clip test, so that a morph outside the view still gets its shadow.
    if (shadow_mode != oxSHADOW_NONE)
        renderShadow(ctx);
    returnRenderInfo(ctx);
    // This return bypasses the reset further down, so the override is undone here. It skips the
    // children too.
    if (!clipToView(ctx)) {
        if (material && ownOpacity)
            material->setOpacityOverride(-1.0f);
        return;
    }
    const int palette = getPaletteOverride();
    if (palette >= 0)
        ctx->setTeamPalette(palette);

    oxCMesh* mesh = meshes[lod];
    oxCScene* s = getScene();
    if (mesh) {
        list->updateMesh(mesh, current_sequence, animation_time);
        transformLights(ctx, false, 0.0f);
        oxCViewport* viewport = ctx->getViewport(-1);
        if (material && material->isTransparent()) {
            // The scene draws this later, when another morph may have rewritten the mesh, so the
            // list, sequence and time go along to identify the frame.
            if (s && viewport)
                s->recordTransparency(*viewport->getWorldMatrix(), clip_flags, material, mesh, list,
                                      current_sequence, animation_time, nullptr, false, palette);
        } else {
            if (material)
                material->select();
            ctx->drawMesh(mesh);
        }
        if ((flags & OX_MORPH_HIGHLIGHT) || getOption(OX_NODE_HIGHLIGHT))
            renderHighlight(ctx, s, mesh, list);
    }

    // The node option asks for a highlight in one drawn frame and is cleared here, while the
    // OX_MORPH_HIGHLIGHT flag stays set.
    clearOption(OX_NODE_HIGHLIGHT);
    if (material && getOption(OX_NODE_OPACITY_OVERRIDE))
        material->setOpacityOverride(-1.0f);
    // The children are drawn before the palette goes back to -1, so it is still set when their
    // drawing starts.
    renderChildren(ctx);
    if (palette >= 0)
        ctx->setTeamPalette(-1);
}

void oxCMorph::renderHighlight(oxCRenderContext* ctx, oxCScene* s, oxCMesh* mesh,
                               oxCKeyframeList* list) {
    oxCViewport* viewport = ctx->getViewport(-1);
    if (!material || !s || !viewport)
        return;
    // Rises from 0 to 0.49 about once a second.
    const float p = float(int(oxCAnimator::getTime() * 60.0f) & 63) / 64.0f * 0.5f;
    const oxCVector3d savedTranslation = translation;
    const oxCVector3d savedRotation = rotation;
    const oxCVector3d savedScale = scale;
    // Set and put back directly, past the locks and the rotation easing, so that the node's own
    // transform is exactly what it was.
    translation = oxCVector3d(0.0f, 0.0f, 0.0f);
    rotation = oxCVector3d(0.0f, 0.0f, 0.0f);
    scale = oxCVector3d(1.0f + p, 1.0f + 0.6f * p, 1.0f + p);
    onTransformed();
    // The viewport already holds the node's world matrix from render, so translation and rotation
    // were zeroed to add the scale alone.
    viewport->multiplyWorldMatrix(getMatrix());

    const float savedOverride = material->getOpacityOverride();
    const bool hadOwnOpacity = getOption(OX_NODE_OPACITY_OVERRIDE);
    // These settings have to be in place while recordTransparency runs and are undone right after
    // it, since other nodes may use the material.
    material->setOpacityOverride(1.0f - 2.0f * p);
    material->setTexturingMode(OX_TEXTURING_ADDITIVE);
    setOption(OX_NODE_OPACITY_OVERRIDE);
    s->recordTransparency(*viewport->getWorldMatrix(), clip_flags, material, mesh, list,
                          current_sequence, animation_time, nullptr, false, getPaletteOverride());
    material->setOpacityOverride(savedOverride);
    material->setTexturingMode(OX_TEXTURING_PERSPECTIVE);
    // An option that was set before is kept, so render's later test of it still sees the node's
    // own setting.
    if (!hadOwnOpacity)
        clearOption(OX_NODE_OPACITY_OVERRIDE);

    translation = savedTranslation;
    rotation = savedRotation;
    scale = savedScale;
    onTransformed();
}

// ---- script -------------------------------------------------------------------------------------

bool oxCMorph::readLevelName(oxCScript* s, int& level, oxCName& name) {
    int read = 0;
    if (!oxblock::readOpen(s) || !oxblock::readIntsBare(s, &read, 1) ||
        s->readTokenType() != oxTOKEN_STRING)
        return false;
    name = oxCName(s->readString());
    if (!oxblock::readClose(s))
        return false;
    // Assigned once the whole record has been read, so a failed read leaves the caller's level as
    // it was; the name may already have changed.
    level = read;
    return true;
}

bool oxCMorph::readScript(oxCScript* s) {
    oxCScene* scene = oxCScene::ofScript(s);
    const bool ok = oxblock::readNodeBlock(s, *this, this, [&](int keyword) {
        int level = 0;
        int value = 0;
        float f = 0.0f;
        oxCName name, translated;
        switch (keyword) {
        case oxID_MESH:
        case oxID_KFLIST: {
            if (!readLevelName(s, level, name))
                return oxblock::Entry::failed;
            // The level indexes a three-entry table: an entry outside it is refused.
            if (!validLevel(level)) {
                // A true result from badRecord fails the whole block; otherwise this entry is
                // dropped and reading goes on.
                if (oxblock::badRecord(s, "level of detail outside 0..2", "morph"))
                    return oxblock::Entry::failed;
                break;
            }
            const bool isMesh = keyword == oxID_MESH;
            translated = name;
            if (scene)
                scene->translateName(isMesh ? OX_TRANSLATE_MESH : OX_TRANSLATE_KEYFRAME_LIST, name,
                                     translated);
            if (isMesh) {
                meshes[level] = scene ? scene->findMesh(translated) : nullptr;
                if (meshes[level])
                    if (oxCDeviceMesh* device = meshes[level]->getDeviceMesh())
                        device->setUsage(kMorphMeshUsage);
            } else {
                lists[level] = scene ? scene->findKeyframeList(translated) : nullptr;
            }
            break;
        }
        case oxID_MATERIAL:
            if (!oxCScene::readReference(s, OX_TRANSLATE_MATERIAL, name))
                return oxblock::Entry::failed;
            material = scene ? scene->findMaterial(name) : nullptr;
            break;
        case oxID_TEXTURE:
            if (!oxCScene::readReference(s, OX_TRANSLATE_TEXTURE, name))
                return oxblock::Entry::failed;
            custom_shadow = scene ? scene->findTexture(name) : nullptr;
            if (custom_shadow)
                if (oxCDeviceTexture* device = custom_shadow->getDeviceTexture())
                    device->buildMipMaps(true, true);
            break;
        case oxID_LOD:
            if (!oxblock::readInt(s, value))
                return oxblock::Entry::failed;
            // The level indexes the tables, also when the reader stops before its end.
            lod = value < 0 ? 0 : value >= kLevels ? kLevels - 1 : value;
            break;
        case oxID_LODSCALE:
            if (!oxblock::readFloat(s, f))
                return oxblock::Entry::failed;
            lod_range = f;
            break;
        case oxID_SEQUENCE:
            if (!oxblock::readInt(s, value))
                return oxblock::Entry::failed;
            // Stored unclamped, because the list of level 0 may come later in the block;
            // setCurrentSequence clamps it once the block is read.
            current_sequence = value;
            break;
        case oxID_OPTION:
            return oxblock::readOption(s, kOptionSymbols, flags);
        default:
            return oxblock::Entry::unknown;
        }
        return oxblock::Entry::read;
    });
    if (!ok)
        return false;
    // A level without a mesh is taken down to the nearest that has one.
    lod = levelWithMesh(lod);
    // This waits for the end of the block because a level's mesh and list may come in either
    // order. A level that lacks one of them is skipped.
    for (int i = 0; i < kLevels; ++i)
        if (lists[i] && meshes[i])
            lists[i]->init(meshes[i]);
    setCurrentSequence(current_sequence);
    return true;
}

bool oxCMorph::writeScript(oxCScript* s) {
    bool ok = s->writeSymbol(oxID_MORPH) && s->writeBegin();
    ok = ok && oxCNode::writeScript(s);
    ok = ok && oxCAnimator::writeScript(s);
    // The level number is written with each name, so a gap, such as meshes at 0 and 2 alone, is
    // read back into the same slots.
    for (int i = 0; i < kLevels; ++i)
        if (meshes[i])
            ok = ok && s->writeSymbol(oxID_MESH) && s->writeBeginList() && s->writeInt(i) &&
                 s->writeString("%s", meshes[i]->getName().getString()) && s->writeEnd();
    if (material)
        ok = ok && s->writeSymbolWithString(oxID_MATERIAL, material->getName().getString());
    for (int i = 0; i < kLevels; ++i)
        if (lists[i])
            ok = ok && s->writeSymbol(oxID_KFLIST) && s->writeBeginList() && s->writeInt(i) &&
                 s->writeString("%s", lists[i]->getName().getString()) && s->writeEnd();
    ok = ok && s->writeSymbolWithInt(oxID_LOD, lod);
    ok = ok && s->writeSymbolWithFloat(oxID_LODSCALE, lod_range, 10);
    ok = ok && s->writeSymbolWithInt(oxID_SEQUENCE, current_sequence);
    if (custom_shadow)
        ok = ok && s->writeSymbolWithString(oxID_TEXTURE, custom_shadow->getName().getString());
    ok = ok && oxblock::writeOptions(s, kOptionSymbols, flags);
    // The call stands before ok so that it runs even after a failed write and the block is still
    // closed; writeChildren is placed first for the same reason.
    ok = s->writeEnd() && ok;
    return writeChildren(s) && ok;
}
