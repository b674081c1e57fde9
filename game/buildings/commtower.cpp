// commTower: the cargo frame with the tower part under its own dummy node.
#include "buildings/commtower.h"

#include "buildings/buildingcatalogue.h"
#include "buildings/buildingframe.h"
#include "buildings/nodeutil.h"
#include "oxdummy.h"
#include "oxnode.h"
#include "oxnodeiterator.h"
#include "oxscene.h"
#include "players/player.h"
#include "shell/c3dengine.h"
#include "shell/gateway.h"
#include "world/door.h"

#include "poDynCreate.h"

#include "oxlockstep.h"

namespace {

poNDynCreate::factory<commTower> factory("commTower");

constexpr float kDoorAngle = 90.0f;
constexpr float kTowerScale = 1.5f;
constexpr uint32_t kNotYetPlaced = 0x8000;
constexpr uint32_t kInfected = 0x80000;

} // namespace

const commandObj::stateHandler commTower::kStates[kStateCount] = {
    buildingFrame::kDyingEntry, buildingFrame::kDieEntry, buildingFrame::kBuildEntry,
    buildingFrame::kUnloadEntry};

commTower::commTower(const objpos& at, player* newOwner) : cargoBuilding(kType, at, newOwner) {
    setState(GS_WORK, "commTower", __LINE__);
    buildingFrame::setCapacities(*this, *findBuildingRow(kType));
    buildingFrame::joinLiveList(*this);
    restoreAfterLoad();
}

commTower::~commTower() {
    if (tower) {
        if (firstParent)
            tower->relink(firstParent);
        tower->setTranslation(firstTranslation, OX_TRANSFORM_SET);
        tower->setRotation(firstRotation, OX_TRANSFORM_SET);
        tower->setCollisionObjectMask(0);
        tower->setCollisionTargetMask(0);
        tower->setData(0, 0);
    }
    if (towerParent) {
        towerParent->unlink();
        delete towerParent;
    }
}

void commTower::restoreAfterLoad() {
    if (doors)
        doors->openAngle = kDoorAngle;
    // Bound once: a second call keeps the dummy it made (the tower is already under it).
    if (tower || !node)
        return;
    oxCNodeIterator walk;
    walk.setRootNode(node);
    oxCNode* found = walk.findFirst("tower*");
    if (!found || found == node)
        return;
    node->update();
    auto* dummy = new oxCDummy;
    if (the3dEngine && the3dEngine->scene)
        the3dEngine->scene->addChild(dummy);
    dummy->setTranslation(node->getPosition(), OX_TRANSFORM_SET);
    dummy->setScale(oxCVector3d(kTowerScale, kTowerScale, kTowerScale), OX_TRANSFORM_SET);
    dummy->setPivot(node->getPivot(), OX_TRANSFORM_SET);
    dummy->clearOption(kNotYetPlaced);
    tower = found;
    towerParent = dummy;
    firstTranslation = tower->getTranslation();
    firstParent = tower->getParent();
    firstRotation = tower->getRotation();
    tower->relink(dummy);
    dummy->setRotation(node->getRotation(), OX_TRANSFORM_SET);
    tower->setCollisionObjectMask(node->getCollisionObjectMask());
    tower->setCollisionTargetMask(node->getCollisionTargetMask());
    tower->setData(node->getData(0), 0);
}

void commTower::followModel() {
    if (!tower || !node)
        return;
    if (node->getOption(kInfected))
        nodeUtil::setTreeOption80000(tower);
    else
        nodeUtil::clearTreeOption80000(tower);
    tower->setOpacityOverride(node->getOpacityOverride());
    if (node->getOption(OX_NODE_OPACITY_OVERRIDE))
        tower->setOption(OX_NODE_OPACITY_OVERRIDE);
    else
        tower->clearOption(OX_NODE_OPACITY_OVERRIDE);
    if (seen || !node->getOption(OX_NODE_HIDDEN))
        tower->clearOption(OX_NODE_HIDDEN);
    else
        tower->setOption(OX_NODE_HIDDEN);
}

void commTower::serialize(poCArchive& archive, bool loading) {
    if (archive.serializeBase(*this, loading))
        cargoBuilding::serialize(archive, loading);
    if (!loading || archive.isFailed())
        return;
    // Binding the tower updates the node, which seats it and moves its doors' leaves to the
    // moment (the clock is not yet the game's while the archive is read): the loaded tower keeps
    // the place and the leaves' poses it was saved with.
    const nodePlace place = takeNodePlace();
    restoreAfterLoad();
    putNodeBack(place);
}

int commTower::update() {
    followModel();
    return buildingFrame::update(*this, kStates, kStateCount);
}
