// shipyard: the factory on the water, its wreck and its rebuilding.
#include "buildings/shipyard.h"

#include "buildings/buildingframe.h"
#include "buildings/nodeutil.h"
#include "players/gameplayers.h"
#include "players/player.h"
#include "shell/c3dengine.h"
#include "shell/gateway.h"
#include "world/buildeffect.h"
#include "world/shothit.h"

#include "oxnode.h"
#include "poDynCreate.h"

#include "oxlockstep.h"

namespace {

// Carries a shipyard through loss and recovery without deleting it. GS_DYING leads to GS_DIE,
// where an owned yard sinks and passes to the neutral player before resting in GS_DESTROYED;
// rebuildState later returns it to GS_WORK when its health is full. The pontoon's hidden option
// shows which look applies, and constructionEffect exists only while there is building work to
// show. Construction and loading share one routine that puts the model on the water.
poNDynCreate::factory<shipyard> factory("shipyard");

constexpr float kBlastRadius = 10.0f;
constexpr float kBlastDamage = 100.0f;

// The pointer is cleared because rebuildState creates a new effect only when it finds null.
void deleteConstructionEffect(building& b) {
    if (!b.constructionEffect)
        return;
    b.constructionEffect->destroy();
    delete b.constructionEffect;
    b.constructionEffect = nullptr;
}

} // namespace

const commandObj::stateHandler shipyard::kStates[kStateCount] = {
    buildingFrame::kManufactureEntry,
    {static_cast<int (commandObj::*)()>(&shipyard::dyingState), GS_DYING},
    {static_cast<int (commandObj::*)()>(&shipyard::dieState), GS_DIE},
    buildingFrame::kBuildEntry,
    {static_cast<int (commandObj::*)()>(&shipyard::rebuildState), GS_UNDER_SHIPYARD_REPAIR}};

shipyard::shipyard(const objpos& at, player* newOwner) : building(kType, at, newOwner) {
    buildingFrame::startWork(*this, at);
    // Reused to place the new yard on the water. Called from a constructor, it resolves to this
    // class's own version even if a class derives from this one.
    restoreAfterLoad();
}

void shipyard::placeOnWater() {
    // Without an engine the height already in the position is kept.
    if (the3dEngine)
        position.y = the3dEngine->getWaterHeight(position.x, position.z);
    setPositionFrom(position);
    if (node) {
        node->clearOption(OX_NODE_ON_GROUND);
        nodeUtil::setTreeOption100000(node, true);
    }
}

oxCNode* shipyard::findPontoon() const {
    return node ? nodeUtil::findNodeOrNull(node, "pontoon*") : nullptr;
}

void shipyard::showAsWreck() {
    if (oxCNode* pontoon = findPontoon())
        pontoon->setOption(OX_NODE_HIDDEN);
}

void shipyard::restoreAfterLoad() {
    placeOnWater();
    if (health <= 0.0f) {
        showAsWreck();
        // The test avoids entering GS_DESTROYED a second time when the saved state already was
        // that one.
        if (state != GS_DESTROYED)
            setState(GS_DESTROYED, __FILE__, __LINE__);
    } else if (state == GS_UNDER_SHIPYARD_REPAIR) {
        showAsWreck();
    }
}

void shipyard::serialize(poCArchive& archive, bool loading) {
    buildingFrame::serializeBaseOnly<building>(*this, archive, loading);
}

int shipyard::update() {
    // Done before the frame runs, so that rebuildState can clear the option on the pontoon again
    // within the same update.
    if (node)
        nodeUtil::setTreeOption100000(node, true);
    return buildingFrame::update(*this, kStates, kStateCount);
}

void shipyard::applyPendingState() {
    buildingFrame::takePendingStateAnnouncingFactory(*this);
}

void shipyard::setOpacity(float alpha) {
    if (!node)
        return;
    const bool rootOnly = buildingFrame::isNeutral(owner);
    // Only exactly 1 restores the model's own alpha; any other value is applied as a fade.
    if (alpha == 1.0f)
        nodeUtil::restoreTreeAlpha(node, rootOnly);
    else
        nodeUtil::setTreeAlpha(node, rootOnly, alpha);
}

void shipyard::kill(int32_t cause) {
    if (state != GS_DIE)
        die(cause);
}

int shipyard::dyingState() {
    setState(GS_DIE, __FILE__, __LINE__);
    return 0;
}

int shipyard::dieState() {
    // A yard that is already neutral skips the sinking, so a wreck that dies again causes no
    // second blast and no change of owner.
    if (!buildingFrame::isNeutral(owner))
        sink();
    setState(GS_DESTROYED, __FILE__, __LINE__);
    return 0;
}

void shipyard::sink() {
    player* neutral = cJxGamePlayers::getPlayer(0);
    // The blast comes from a stand-in made and ended at once, so the shipyard itself stays.
    if (pooledModel && neutral) {
        const float heading = getHeading();
        commandObj* decoy = neutral->makeObject(kType, position, 0, 0, 1, 1);
        if (decoy) {
            decoy->setHeading(heading, false);
            applySplashDamage(nullptr, decoy, position, kBlastRadius, 1.0f, 0.0f, kBlastDamage);
            decoy->markDead();
        }
    }
    // Removed before the pontoon is hidden, since an effect made by rebuildState was built on that
    // node.
    deleteConstructionEffect(*this);
    setNode(node);
    showAsWreck();
    if (neutral)
        buildingFrame::passTo(*this, neutral);
}

int shipyard::rebuildState() {
    if (oxCNode* pontoon = findPontoon()) {
        nodeUtil::setTreeOption100000(pontoon, false);
        pontoon->clearOption(OX_NODE_HIDDEN);
        // Gives the pontoon the root node's first data entry, so both nodes carry the same value.
        if (node)
            pontoon->setData(node->getData(0), 0);
        if (!constructionEffect)
            constructionEffect = new buildEffect(pontoon);
    }
    const float maximum = getMaxHealth();
    // Progress is the health share, 50 of 200 giving 0.25. A maximum of zero counts as complete,
    // which avoids a division by zero.
    if (constructionEffect)
        constructionEffect->setProgress(maximum > 0.0f ? health / maximum : 1.0f);
    if (health >= maximum) {
        // The effect goes before the state changes, because rebuildState no longer runs once the
        // yard is in GS_WORK.
        deleteConstructionEffect(*this);
        setState(GS_WORK, __FILE__, __LINE__);
    }
    return 0;
}
