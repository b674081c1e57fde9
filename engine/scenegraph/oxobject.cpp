// oxCObject and oxCObjectPart: the parts list, drawing (normal pass, per-part clipping,
// deferred transparencies, highlight shell, reflection), the triangle hit test, the shadow's
// mesh list and the object and part blocks.
#include "oxobject.h"

#include "oxanimator.h"
#include "oxdevicemesh.h"
#include "oxdevicetexture.h"
#include "oxkeywordids.h"
#include "oxmaterial.h"
#include "oxmesh.h"
#include "oxnodeblock.h"
#include "oxnodeiterator.h"
#include "oxplane.h"
#include "oxpolygon.h"
#include "oxrendercontext.h"
#include "oxscene.h"
#include "oxscriptblock.h"
#include "oxtexture.h"
#include "oxviewport.h"

#include <cmath>
#include <new>

namespace {

// The culling mode that draws a mirrored mesh's faces as the unmirrored mesh shows them.
oxCullingMode swappedCulling(oxCullingMode mode) {
    // Mirroring reverses the winding of a triangle, so a face that was turned to the viewer counts
    // as a back face and the two modes trade places. With culling off there is nothing to trade.
    if (mode == OX_CULLING_FRONT)
        return OX_CULLING_BACK;
    if (mode == OX_CULLING_BACK)
        return OX_CULLING_FRONT;
    return OX_CULLING_OFF;
}

} // namespace

// ---- parts ------------------------------------------------------------------------------------

bool oxCObjectPart::readScript(oxCScript* s) {
    // The scene can be null. The references are then still read, so the block parses to its end,
    // but the part is left without mesh and material.
    oxCScene* scene = oxCScene::ofScript(s);
    return oxblock::readBlock(s, [&](int keyword) {
        oxCName name;
        switch (keyword) {
        case oxID_MATERIAL:
            if (!oxCScene::readReference(s, OX_TRANSLATE_MATERIAL, name))
                return oxblock::Entry::failed;
            material = scene ? scene->findMaterial(name) : nullptr;
            break;
        case oxID_MESH:
            if (!oxCScene::readReference(s, OX_TRANSLATE_MESH, name))
                return oxblock::Entry::failed;
            mesh = scene ? scene->findMesh(name) : nullptr;
            break;
        default:
            return oxblock::Entry::unknown;
        }
        return oxblock::Entry::read;
    });
}

// Once a write fails, ok stays false and the && chain skips the remaining writes. A null mesh or
// material writes no line, so reading the block back leaves that pointer null.
bool oxCObjectPart::writeScript(oxCScript* s) {
    bool ok = s->writeSymbol(oxID_PART) && s->writeBegin();
    if (mesh)
        ok = ok && s->writeSymbolWithString(oxID_MESH, mesh->getName().getString());
    if (material)
        ok = ok && s->writeSymbolWithString(oxID_MATERIAL, material->getName().getString());
    return ok && s->writeEnd();
}

// ---- construction -----------------------------------------------------------------------------

oxCObject::oxCObject() {
    shadow.setShadowMode(oxSHADOW_SIMPLE);
}

oxCObject::oxCObject(const oxCObject& other) : oxCNode(other) {
    // The copy gets records of its own, because each object deletes its records in its destructor;
    // the meshes and materials behind them are shared.
    for (int i = 0; i < other.parts.count; ++i)
        addPart(other.parts[i]->getMesh(), other.parts[i]->getMaterial());
    // Comes after the parts, since addPart ends in partsChanged, which invalidates this object's
    // shadow.
    shadow = other.shadow;
}

oxCObject::~oxCObject() {
    shadow.invalidate();
    // Only the records are freed here; the meshes and materials they point to belong to others.
    for (int i = 0; i < parts.count; ++i)
        delete parts[i];
    // The list reads as empty from here on, so nothing that runs while the children are deleted
    // can reach a freed record.
    parts.count = 0;
    deleteChildren();
}

// The cached bounds and the shadow are both derived from the parts, so a change to the list has to
// end here. Calling setMesh on a record got from getPart does not pass through this method.
void oxCObject::partsChanged() {
    invalidateBoundingBox(true);
    destroyShadow();
}

void oxCObject::addPart(oxCObjectPart* part) {
    // Ownership passes to the object even when the list cannot take the record: it is deleted
    // then, so the caller must not use the pointer after the call without knowing that it was
    // added.
    if (parts.add(part) < 0)
        delete part;
    partsChanged();
}

bool oxCObject::addPart(oxCMesh* mesh, oxCMaterial* material) {
    oxCObjectPart* part = new (std::nothrow) oxCObjectPart(mesh, material);
    if (!part)
        return false;
    // The other addPart returns nothing and may have deleted the record, so a longer list is the
    // only sign that the part went in.
    const int before = parts.count;
    addPart(part);
    return parts.count > before;
}

// Since the destructor deletes only what is still listed, a caller that wants to free the record
// must fetch it with getPart before this call.
void oxCObject::deletePart(int n) {
    parts.removeAt(n);
    partsChanged();
}

// Swaps a transparent part with an opaque one found further down. For T1, T2, O the first pass
// swaps T1 with O and gives O, T2, T1, which shows how the order within a kind gets lost. A part
// without a material is never swapped and keeps its place. The test is the alpha mode, not the
// isTransparent that drawPart asks.
void oxCObject::sortParts() {
    for (int i = 0; i + 1 < parts.count; ++i) {
        for (int k = i + 1; k < parts.count; ++k) {
            oxCMaterial* a = parts[i]->getMaterial();
            oxCMaterial* b = parts[k]->getMaterial();
            if (a && b && a->getAlphaMode() != OX_ALPHA_OFF && b->getAlphaMode() == OX_ALPHA_OFF)
                std::swap(parts[i], parts[k]);
        }
    }
}

// The value is stored in the material, which other objects may share, so a caller that sets an
// override has to set -1 again once its drawing is done.
void oxCObject::setPartsOpacityOverride(float opacity) {
    for (int i = 0; i < parts.count; ++i)
        if (oxCMaterial* material = parts[i]->getMaterial())
            material->setOpacityOverride(opacity);
}

// ---- resources --------------------------------------------------------------------------------

bool oxCObject::usesTexture(oxCTexture* texture, bool deep) {
    // With deep set, the subtree is searched before this object's own shadow and parts, and the
    // first user found ends the search.
    if (deep)
        for (oxCNode* c = first_child; c; c = c->getNext())
            if (c->usesTexture(texture, true))
                return true;
    // Only a custom shadow counts as a use; a texture generated for the shadow is not looked at.
    if (shadow.getCustomShadow() == texture)
        return true;
    for (int i = 0; i < parts.count; ++i)
        if (parts[i]->getMaterial() && parts[i]->getMaterial()->usesTexture(texture))
            return true;
    return false;
}

bool oxCObject::usesMaterial(oxCMaterial* material, bool deep) {
    if (deep)
        for (oxCNode* c = first_child; c; c = c->getNext())
            if (c->usesMaterial(material, true))
                return true;
    // Pointers are compared without a null test, so asking with null finds a part that has no
    // material.
    for (int i = 0; i < parts.count; ++i)
        if (parts[i]->getMaterial() == material)
            return true;
    return false;
}

bool oxCObject::usesMesh(oxCMesh* mesh, bool deep) {
    if (deep)
        for (oxCNode* c = first_child; c; c = c->getNext())
            if (c->usesMesh(mesh, true))
                return true;
    for (int i = 0; i < parts.count; ++i)
        if (parts[i]->getMesh() == mesh)
            return true;
    return false;
}

// ---- bounds -----------------------------------------------------------------------------------

const oxCBox3d& oxCObject::getOwnBoundingBox() {
    // The box is worked out on the first request and kept until the bounds are invalidated, as
    // partsChanged does.
    if (!own_bounds_valid) {
        own_bounds = oxCBox3d();
        bool first = true;
        for (int i = 0; i < parts.count; ++i) {
            oxCMesh* mesh = parts[i]->getMesh();
            oxCDeviceMesh* device = mesh ? mesh->getDeviceMesh() : nullptr;
            if (!device)
                continue;
            // The first box replaces the default one instead of being merged with it, so the
            // default never enters the union.
            if (first)
                own_bounds = device->getBoundingBox();
            else
                own_bounds += device->getBoundingBox();
            first = false;
        }
        // Set even when no part had a device mesh; the default box is then what stays cached.
        own_bounds_valid = true;
    }
    return own_bounds;
}

// ---- shadow -----------------------------------------------------------------------------------

void oxCObject::setCustomShadow(oxCTexture* texture) {
    destroyShadow();
    shadow.setCustomShadow(texture);
}

void oxCObject::createShadow(oxCRenderContext*) {
    // Meshes may be inserted only between beginMeshList and endMeshList. The box and the matrix
    // are this object's own, and the transforms passed with the meshes are relative to it.
    shadow.beginMeshList(getScene(), getOwnBoundingBox(), getGlobalMatrix());
    // A bridge casts one shadow for its whole subtree. The walk starts at this object, so its own
    // parts are included and must not be inserted a second time.
    if (options & OX_NODE_BRIDGE) {
        insertPartsBelow(shadow, this);
    } else {
        // These meshes are already in the object's own space, so they go in with a null transform.
        for (int i = 0; i < parts.count; ++i)
            if (oxCMesh* mesh = parts[i]->getMesh())
                shadow.insertMesh(mesh, parts[i]->getMaterial(), nullptr);
    }
    shadow.endMeshList();
}

void oxCObject::insertPartsBelow(oxCShadow& target, oxCNode* root) {
    oxCNodeIterator it;
    it.setRootNode(root);
    // The search is limited to OX_NODE_TYPE_OBJECT, which is what makes the cast below hold.
    for (oxCNode* n = it.findFirst(OX_NODE_TYPE_OBJECT); n; n = it.findNext()) {
        oxCObject* object = static_cast<oxCObject*>(n);
        oxCMatrix4d relative;
        object->getRelativeMatrix(relative, root);
        for (int i = 0; i < object->parts.count; ++i)
            if (oxCMesh* mesh = object->parts[i]->getMesh())
                target.insertMesh(mesh, object->parts[i]->getMaterial(), &relative);
    }
}

oxCTexture* oxCObject::getShadowTexture(oxCRenderContext* ctx) {
    if (parent && parent->getNodeType() == OX_NODE_TYPE_RIPPLE)
        return nullptr;
    // The shadow is made on demand: after an invalidation the first request hands over the mesh
    // list, and the second getTexture returns what came of it. A child of a ripple never gets that
    // far.
    if (!shadow.getTexture())
        createShadow(ctx);
    return shadow.getTexture();
}

// ---- drawing ----------------------------------------------------------------------------------

void oxCObject::selectPaletteAndLights(oxCRenderContext* ctx) {
    // The palette stays set after this call, and render puts it back at its end. The lights are
    // transformed for the current world matrix, so the matrix has to be in place first.
    if (palette_override >= 0)
        ctx->setTeamPalette(palette_override);
    transformLights(ctx, false, 0.0f);
}

void oxCObject::drawPart(oxCRenderContext* ctx, oxCObjectPart* part, uint32_t clipMask,
                         oxCPlane* plane) {
    oxCMaterial* material = part->getMaterial();
    oxCMesh* mesh = part->getMesh();
    if (!material || !mesh)
        return;
    if (!material->isTransparent()) {
        material->select();
        ctx->drawMesh(mesh);
        return;
    }
    oxCScene* s = getScene();
    oxCViewport* viewport = ctx->getViewport(-1);
    if (!s || !viewport)
        return;
    // The part is drawn later, when this object's matrix, clip plane and palette are no longer
    // set, so the record has to carry them all.
    s->recordTransparency(*viewport->getWorldMatrix(), clipMask, material, mesh, nullptr, 0, 0.0f,
                          plane, (options & OX_NODE_REVERSED_CLIP) != 0, palette_override);
}

void oxCObject::render(oxCRenderContext* ctx) {
    if (!ctx || (options & OX_NODE_HIDDEN))
        return;
    oxCScene* s = getScene();
    // During the exploder pass only objects directly under a scaler are drawn; returning here
    // leaves out the children of the others as well.
    if (s && s->getFlag(OX_SCENE_EXPLODER_PASS) &&
        !(parent && parent->getNodeType() == OX_NODE_TYPE_SCALER))
        return;
    oxCViewport* viewport = ctx->getViewport(-1);
    const bool overridden = (options & OX_NODE_OPACITY_OVERRIDE) != 0;
    oxCPlane* plane = nullptr;
    bool planeSet = false;

    if (parts.count == 0) {
        // The children are drawn in this object's space and clipped by its box, as its bounds
        // and hit tests place them.
        if (!beginRender(ctx))
            return;
    } else {
        // Without an override of its own the object writes -1, which clears a value left in a
        // shared material.
        setPartsOpacityOverride(overridden ? opacity_override : -1.0f);
        applyWorldMatrix(ctx);
        if (getShadowMode() != oxSHADOW_NONE)
            renderShadow(ctx);
        returnRenderInfo(ctx);

        plane = getClippingPlane();
        // With no clip planes in the viewport the plane is not set here, but it still travels with
        // the transparent parts.
        planeSet = plane && viewport && viewport->hasClipPlanes();
        if (planeSet) {
            oxCVector3d normal = plane->getDirection();
            // Turning the normal round keeps the other side of the plane.
            if (options & OX_NODE_REVERSED_CLIP)
                normal = -normal;
            // The world matrix is saved around setting the plane, so the parts are drawn with this
            // object's matrix whatever the call does to it.
            ctx->pushState(OX_STATE_WORLD_MATRIX);
            viewport->setClipPlane(0, plane->getPosition(), normal);
            ctx->popState();
            ctx->setClipping(true, 255);
        }

        // Stays true while the parts can be drawn in one go with mask 0; the part-by-part branch
        // clears it so that nothing is drawn twice.
        bool partsPass = true;
        uint32_t mask = 0;
        if (ctx->getClipping() == 1) {
            clip_flags = uint32_t(ctx->clipTest(getBoundingBox()));
            // This exit skips the children too. It has to undo the opacity override and the clip
            // plane itself, but not the palette, which has not been set yet.
            if (clip_flags == OX_CLIP_OUTSIDE) {
                if (overridden)
                    setPartsOpacityOverride(-1.0f);
                if (planeSet)
                    viewport->disableClipPlane(0);
                return;
            }
            // The box lies wholly inside, so clipping is switched off and the common pass below
            // draws the parts.
            if (clip_flags == 0) {
                ctx->setClipping(false, 255);
            } else {
                // The box crosses a boundary, so each part is tested by its own box: outside it is
                // skipped, wholly inside it is drawn unclipped, and otherwise it is clipped with
                // just its own mask.
                partsPass = false;
                selectPaletteAndLights(ctx);
                for (int i = 0; i < parts.count; ++i) {
                    oxCMesh* mesh = parts[i]->getMesh();
                    oxCDeviceMesh* device = mesh ? mesh->getDeviceMesh() : nullptr;
                    if (!device)
                        continue;
                    // Saved for each part, so that one part's clipping does not carry over to the
                    // test of the next.
                    ctx->pushState(OX_STATE_CLIPPING);
                    const uint32_t partMask = uint32_t(ctx->clipTest(device->getBoundingBox()));
                    if (partMask != OX_CLIP_OUTSIDE) {
                        if (partMask == 0)
                            ctx->setClipping(false, 255);
                        else
                            ctx->setClipping(true, int(partMask));
                        drawPart(ctx, parts[i], partMask, plane);
                    }
                    ctx->popState();
                }
            }
        }
        if (partsPass) {
            selectPaletteAndLights(ctx);
            for (int i = 0; i < parts.count; ++i)
                drawPart(ctx, parts[i], mask, plane);
        }
    }

    if (options & OX_NODE_HIGHLIGHT)
        drawHighlight(ctx, plane);
    // Cleared before the children are drawn, since they may use the same materials.
    if (overridden)
        setPartsOpacityOverride(-1.0f);
    renderChildren(ctx);
    // The palette and the clip plane are undone only after renderChildren, so both are still set
    // when the children start drawing.
    if (palette_override >= 0)
        ctx->setTeamPalette(-1);
    if (planeSet)
        viewport->disableClipPlane(0);
}

void oxCObject::drawHighlight(oxCRenderContext* ctx, oxCPlane* plane) {
    oxCViewport* viewport = ctx->getViewport(-1);
    oxCScene* s = getScene();
    if (!viewport || !s)
        return;
    // A copy and not the pointer, because the matrix behind it is multiplied below and has to be
    // restored at the end.
    const oxCMatrix4d savedWorld = *viewport->getWorldMatrix();
    const oxCVector3d savedScale = scale, savedTranslation = translation, savedRotation = rotation;

    // Gives a triangle wave that repeats once per unit of time: the count runs from 0 to 63 and is
    // folded back above 32. At time 0.5 it is 32, for opacity 0.2 and scale 1.05; at 0.75 it is
    // 48, folded to 16, for opacity 0.1 and scale 1.025.
    int f = int(std::trunc(oxCAnimator::getTime() * 64.0f)) & 63;
    if (f > 32)
        f = 64 - f;
    const float opacity = float(f) / 32.0f * 0.2f;
    const float shell = 1.0f + float(f) / 32.0f * 0.05f;
    // The node's own transform is borrowed to build the shell's matrix. The world matrix already
    // places the object, so position and rotation are zeroed and only the slight enlargement is
    // multiplied in. All three must be put back before returning.
    setTranslation(oxCVector3d(), OX_TRANSFORM_SET);
    setScale(oxCVector3d(shell, shell, shell), OX_TRANSFORM_SET);
    setRotation(oxCVector3d(), OX_TRANSFORM_SET);
    viewport->multiplyWorldMatrix(getMatrix());
    selectPaletteAndLights(ctx);
    const oxCColour green(0, 255, 0, 255);
    for (int i = 0; i < parts.count; ++i) {
        oxCMaterial* material = parts[i]->getMaterial();
        oxCMesh* mesh = parts[i]->getMesh();
        if (!material || !mesh)
            continue;
        // The material may be shared, so its colours and override are kept here and changed only
        // for the length of the recordTransparency call.
        const float savedOverride = material->getOpacityOverride();
        const oxCColour savedDiffuse = material->getDiffuseColour();
        const oxCColour savedAmbient = material->getAmbientColour();
        material->setOpacityOverride(opacity);
        material->setDiffuseColour(green);
        material->setAmbientColour(green);
        material->setTexturingMode(OX_TEXTURING_ADDITIVE);
        s->recordTransparency(*viewport->getWorldMatrix(), 255, material, mesh, nullptr, 0, 0.0f,
                              plane, (options & OX_NODE_REVERSED_CLIP) != 0, palette_override);
        material->setDiffuseColour(savedDiffuse);
        material->setAmbientColour(savedAmbient);
        material->setOpacityOverride(savedOverride);
        material->setTexturingMode(OX_TEXTURING_PERSPECTIVE);
    }
    setRotation(savedRotation, OX_TRANSFORM_SET);
    setScale(savedScale, OX_TRANSFORM_SET);
    setTranslation(savedTranslation, OX_TRANSFORM_SET);
    viewport->setWorldMatrix(savedWorld);
}

void oxCObject::renderReflection(oxCRenderContext* ctx) {
    if (!ctx || (options & OX_NODE_HIDDEN) || !(options & OX_NODE_REFLECTED) || parts.count == 0)
        return;
    oxCScene* s = getScene();
    oxCViewport* viewport = ctx->getViewport(-1);
    const bool overridden = (options & OX_NODE_OPACITY_OVERRIDE) != 0;
    ctx->pushState(OX_STATE_WORLD_MATRIX | OX_STATE_CLIPPING);
    // The right-hand matrix applies first: the object is placed in the world and then mirrored.
    if (viewport && s)
        viewport->multiplyWorldMatrix(s->getReflectionMatrix() * getGlobalMatrix());
    if (overridden)
        setPartsOpacityOverride(opacity_override);
    clip_flags = uint32_t(ctx->clipTest(getBoundingBox()));
    if (clip_flags != OX_CLIP_OUTSIDE) {
        ctx->setClipping(true, 255);
        for (int i = 0; i < parts.count; ++i) {
            oxCMesh* mesh = parts[i]->getMesh();
            if (!mesh)
                continue;
            if (oxCMaterial* material = parts[i]->getMaterial()) {
                const oxCullingMode mode = material->getCullingMode();
                // The mode is changed just for select and put back at once, so the shared material
                // keeps its own. A material that culls back faces is selected here with front
                // culling.
                material->setCullingMode(swappedCulling(mode));
                material->select();
                material->setCullingMode(mode);
            }
            ctx->drawMesh(mesh);
        }
    }
    // The mirrored matrix is dropped before the base class's pass, because an object below
    // multiplies in the reflection and its own global matrix itself.
    ctx->popState();
    oxCNode::renderReflection(ctx);
    if (overridden)
        setPartsOpacityOverride(-1.0f);
}

// ---- hit test ---------------------------------------------------------------------------------

bool oxCObject::hitTest(const oxCVector3d& start, const oxCVector3d& ray, int& side, int& edge,
                        int& part, float& distance, oxCVector3d& point, bool) {
    // The box test is a cheap way out before any triangle is transformed. It is always asked with
    // true, whatever the caller passed.
    if (!oxCNode::hitTest(start, ray, side, edge, part, distance, point, true))
        return false;
    const oxCMatrix4d& world = getGlobalMatrix();
    for (int p = 0; p < parts.count; ++p) {
        oxCMesh* mesh = parts[p]->getMesh();
        if (!mesh)
            continue;
        side = edge = part = 0;
        oxCDeviceMesh* device = mesh->getDeviceMesh();
        if (!device)
            continue;
        const int vertices = device->getVertexCount();
        const int faces = device->getFaceCount();
        for (int f = 0; f < faces; ++f) {
            int a = 0, b = 0, c = 0;
            device->getFace(f, a, b, c);
            // A face that names a vertex outside the mesh is skipped before its positions are
            // read.
            if (a < 0 || b < 0 || c < 0 || a >= vertices || b >= vertices || c >= vertices)
                continue;
            // The ray is given in world space, so the corners are brought there too.
            const oxCPolygon3d triangle(world * device->getPosition(a),
                                        world * device->getPosition(b),
                                        world * device->getPosition(c));
            // The test works on a copy, so a missed triangle leaves the caller's distance
            // unchanged.
            float t = distance;
            int nearEdge = -1;
            oxCVector3d hit;
            if (triangle.intersectRay(start, ray, t, nearEdge, 0.5f, hit)) {
                distance = t;
                edge = nearEdge;
                point = hit;
                side = part = 0;
                return true;
            }
        }
    }
    // The outputs mean nothing after a miss: side, edge and part may have been zeroed on the way.
    return false;
}

// ---- script -----------------------------------------------------------------------------------

bool oxCObject::readScript(oxCScript* s) {
    oxCScene* scene = oxCScene::ofScript(s);
    return oxblock::readNodeBlock(s, *this, nullptr, [&](int keyword) {
        switch (keyword) {
        case oxID_PART: {
            oxCObjectPart* part = new (std::nothrow) oxCObjectPart;
            if (!part)
                return oxblock::Entry::failed;
            // The record belongs to this method until addPart takes it, so a failed block has to
            // delete it here.
            if (!part->readScript(s)) {
                delete part;
                return oxblock::Entry::failed;
            }
            addPart(part);
            break;
        }
        case oxID_TEXTURE: {
            oxCName name;
            if (!oxCScene::readReference(s, OX_TRANSLATE_TEXTURE, name))
                return oxblock::Entry::failed;
            // A texture that is not found is no error: the shadow stays as it was and reading goes
            // on.
            if (oxCTexture* texture = scene ? scene->findTexture(name) : nullptr) {
                if (oxCDeviceTexture* device = texture->getDeviceTexture())
                    device->buildMipMaps(true, true);
                destroyShadow();
                setCustomShadow(texture);
            }
            break;
        }
        default:
            return oxblock::Entry::unknown;
        }
        return oxblock::Entry::read;
    });
}

bool oxCObject::writeScript(oxCScript* s) {
    bool ok = s->writeSymbol(oxID_OBJECT) && s->writeBegin();
    ok = ok && oxCNode::writeScript(s);
    for (int i = 0; i < parts.count; ++i)
        ok = ok && parts[i]->writeScript(s);
    // Only a custom shadow is written, since a generated one can be made again from the parts.
    if (oxCTexture* custom = shadow.getCustomShadow())
        ok = ok && s->writeSymbolWithString(oxID_TEXTURE, custom->getName().getString());
    ok = ok && s->writeEnd();
    // The children follow after the object's block is closed, not inside it.
    for (oxCNode* c = first_child; c && ok; c = c->getNext())
        ok = c->writeScript(s);
    return ok;
}
