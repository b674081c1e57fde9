// The ghost of a building hidden by the fog of war: the copied model with its animations
// stopped and its lights and particles removed, its filing in the object map, its saved form.
#include "world/ghost.h"

#include "buildings/nodeutil.h"
#include "poArchive.h"
#include "poDynCreate.h"
#include "shell/c3dengine.h"
#include "shell/gateway.h"
#include "world/comandob.h"
#include "world/gameobject.h"

#include "oxanimator.h"
#include "oxnode.h"
#include "oxnodeiterator.h"
#include "oxscene.h"

#include "oxlockstep.h"

namespace {

poNDynCreate::factory<ghostBuilding> ghostFactory("ghostBuilding");

constexpr float kGhostAlpha = 0.3f;
constexpr char kShieldNodes[] = "fxshield*";

// Lights, sprites, emitters and ripples have no place in a still copy.
bool isDropped(oxNodeType type) {
    return type == OX_NODE_TYPE_LIGHT || type == OX_NODE_TYPE_SPRITE ||
           type == OX_NODE_TYPE_EMITTER || type == OX_NODE_TYPE_RIPPLE;
}

// Stops the copy's spinners, removes what is dropped and makes every node unpickable and
// nobody's. A removal changes the tree, so the walk starts over after each.
void stillCopy(oxCNode* root) {
    for (bool again = true; again;) {
        again = false;
        oxCNodeIterator walk;
        walk.setRootNode(root);
        for (oxCNode* n = walk.findFirst(OX_NODE_TYPE_ANY); n; n = walk.findNext()) {
            const oxNodeType type = n->getNodeType();
            if (n != root && isDropped(type)) {
                n->unlink();
                delete n;
                again = true;
                break;
            }
            if (type == OX_NODE_TYPE_SPINNER)
                if (oxCAnimator* animator = n->getAnimator())
                    animator->setMode(oxANIMATOR_OFF);
            n->clearOption(OX_NODE_PICKABLE | OX_NODE_RENDER_INFO);
            n->setData(0, 0);
        }
    }
}

} // namespace

ghostBuilding::ghostBuilding(game_object* building) {
    if (!building)
        return;
    building->getPosition(position);
    if (game_object::isCommandType(building->objType))
        if (auto* c = dynamic_cast<commandObj*>(building))
            handle = c->handleRecord.handle;
    entry.object = building;
    file();
    copyModel(building);
}

ghostBuilding::ghostBuilding() = default;

ghostBuilding::~ghostBuilding() {
    // Even a ghost the archive throws away may have been filed; its model is only ever made
    // for play.
    if (entry.cell && theObjectMap)
        theObjectMap->removeEntry(&entry);
    if (dyn || !model)
        return;
    model->unlink();
    delete model;
    model = nullptr;
}

void ghostBuilding::file() {
    entry.holder = this;
    entry.category = OBJMAP_GHOST;
    if (theObjectMap && !entry.cell)
        theObjectMap->addEntry(&entry, position.x, position.z);
}

void ghostBuilding::copyModel(game_object* building) {
    if (!building->node || !the3dEngine || !the3dEngine->scene)
        return;
    model = the3dEngine->scene->duplicateTree(*building->node);
    if (!model)
        return;
    stillCopy(model);
    if (auto* c = dynamic_cast<commandObj*>(building); c && c->isInfected())
        nodeUtil::clearTreeOption80000(model);
    // The anti-missile gun's unloaded launcher is hidden once its gun record exists.
    oxCNode* shieldNode = nodeUtil::findNode(kShieldNodes, model);
    if (shieldNode && shieldNode != model)
        shieldNode->setOption(OX_NODE_HIDDEN);
    the3dEngine->scene->addChild(model);
    model->clearOption(OX_NODE_HIDDEN);
    nodeUtil::setTreeAlpha(model, false, kGhostAlpha);
}

void ghostBuilding::bindTo(game_object* building) {
    entry.object = building;
    if (building)
        file();
}

void ghostBuilding::hideModel() {
    if (model)
        model->setOption(OX_NODE_HIDDEN);
}

void ghostBuilding::serialize(poCArchive& archive, bool loading) {
    if (!archive.serializeBase(*this, loading))
        return;
    archive.serialize(position, loading);
    archive.serialize(handle, loading);
}
