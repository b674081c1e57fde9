// oxCGroup: its box, its shadow, the frame passes and the group block of the scripts.
#include "oxgroup.h"

#include "oxkeywords.h"
#include "oxnodeblock.h"
#include "oxobject.h"
#include "oxscene.h"
#include "oxscriptblock.h"
#include "oxtexture.h"

oxCGroup::~oxCGroup() {
    deleteChildren();
}

const oxCBox3d& oxCGroup::getBoundingBox() {
    if (!bounds_valid) {
        bounds = getBoundingBoxOfChildren();
        bounds_valid = true;
    }
    return bounds;
}

void oxCGroup::setCustomShadow(oxCTexture* texture) {
    destroyShadow();
    shadow.setCustomShadow(texture);
}

void oxCGroup::createShadow(oxCRenderContext*) {
    shadow.beginMeshList(getScene(), getBoundingBox(), getGlobalMatrix());
    oxCObject::insertPartsBelow(shadow, this);
    shadow.endMeshList();
}

oxCTexture* oxCGroup::getShadowTexture(oxCRenderContext* ctx) {
    if (!shadow.getTexture())
        createShadow(ctx);
    return shadow.getTexture();
}

void oxCGroup::render(oxCRenderContext* ctx) {
    if (!ctx || (options & OX_NODE_HIDDEN))
        return;
    applyWorldMatrix(ctx);
    // The shadow comes before the clip test: a group outside the view may cast into it.
    if (getShadowMode() != oxSHADOW_NONE) {
        if (!bounds_valid)
            destroyShadow(); // the content moved: the shadow is made again
        renderShadow(ctx);
    }
    if (!clipToView(ctx))
        return;
    renderChildren(ctx);
}

void oxCGroup::update() {
    if (!(options & OX_NODE_HIDDEN))
        updateChildren();
}

bool oxCGroup::readScript(oxCScript* s) {
    return oxblock::readNodeBlock(s, *this, nullptr, [&](int keyword) {
        switch (keyword) {
        case oxID_TEXTURE: {
            oxCName name;
            if (!oxCScene::readReference(s, OX_TRANSLATE_TEXTURE, name))
                return oxblock::Entry::failed;
            oxCScene* scene = oxCScene::ofScript(s);
            destroyShadow();
            // A name that is not found leaves no custom shadow.
            setCustomShadow(scene ? scene->findTexture(name) : nullptr);
            break;
        }
        default:
            return oxblock::Entry::unknown;
        }
        return oxblock::Entry::read;
    });
}

bool oxCGroup::writeScript(oxCScript* s) {
    bool ok = s->writeSymbol(oxID_GROUP) && s->writeBegin();
    ok = ok && oxCNode::writeScript(s);
    if (oxCTexture* custom = shadow.getCustomShadow())
        ok = ok && s->writeSymbolWithString(oxID_TEXTURE, custom->getName().getString());
    ok = s->writeEnd() && ok;
    return writeChildren(s) && ok;
}
