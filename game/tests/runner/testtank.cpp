// The runner's battle tank: the vehicle's handlers through the frame update, a turret that
// fires real shots.
#include "testtank.h"

#include "catalogue/objinfo.h"
#include "oxnode.h"
#include "players/player.h"
#include "shell/attributemap.h"
#include "shell/gametime.h"
#include "shell/jx.h"
#include "tests/support/journal.h"
#include "world/apath.h"
#include "world/combat.h"
#include "world/groundsight.h"
#include "world/objindex.h"
#include "world/shield.h"
#include "world/shot.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <thread>

#include "oxlockstep.h"

namespace {

// The longest the game thread waits for the route worker.
constexpr std::chrono::seconds kWorkerWait{30};

int slotOf(const player* p) {
    const int slot = p ? p->getPlayerNumber() : -1;
    return slot >= 0 && slot < player::kPlayers ? slot : -1;
}

} // namespace

std::function<void(const testTank::Record&)> testTank::onGone;

testTank::testTank(int32_t type, const objpos& at, player* tankOwner)
    : vehicle(type, at, tankOwner) {
    // The shared inert component is replaced by one of the real class: attaching gives it the
    // type's weapon and aggression.
    if (combat != getDummyCombat())
        delete combat;
    combat = nullptr;
    (new ::combat())->attachTo(this);
    setState(GS_STAND, __FILE__, __LINE__);
    record.handle = handleRecord.handle;
    record.health = health;
    record.position = at;
    // The turret's spinners go under the tank's own node, as a turreted model has them; the
    // test model's empty hull is not needed.
    if (!node)
        return;
    mount = turrettest::makeTurretModel();
    mount.turretSpinner->relink(node);
    delete mount.hull;
    mount.hull = nullptr;
    // The turret aims from the centre of what it carries: a point behind the barrel as far as
    // its mouth is ahead keeps that centre on the barrel's axis whichever way it turns, as a
    // real turret's body does (off the axis, two fighters close together chase their own
    // turrets' swing and never come on target).
    if (mount.barrelBody) {
        oxCNode* counterweight = oxCNode::createNode(OX_NODE_TYPE_DUMMY);
        counterweight->setTranslation(oxCVector3d(0.0f, 0.0f, -1.5f), OX_TRANSFORM_SET);
        mount.barrelBody->addChild(counterweight);
    }
    // The model's lowest part (its dust anchor) stands a little above the node, which the
    // ground placement would sink under the terrain; the engine draws a line of sight from the
    // node, so the node is lifted onto the ground.
    node->setAltitude(node->getBoundingBox().getMin().y);
    // The test turret is bound, not the type model's own (a turreted type's model has one too):
    // the runner's fights are laid out for the test turret's height.
    mount.turretSpinner->setData(node->getData(0), 0);
    gunTurret = std::make_unique<turret>(mount.turretSpinner);
    const OBJ_TYPE weapon = combat->getWeaponType();
    if (weapon > 0 && weapon < kObjectTypes)
        gunTurret->setupFromWeapon(objectInfoTable[weapon], combat->getWeaponMount(0));
}

testTank::~testTank() {
    if (onGone)
        onGone(record);
    // The pooled model goes back as it came.
    if (node)
        node->setAltitude(0.0f);
    gunTurret.reset();
    // Deleting the spinner unlinks it with its subtree from the pooled model.
    delete mount.turretSpinner;
    mount = {};
}

void testTank::aimAt(const objpos& target) {
    ++record.aims;
    if (gunTurret)
        gunTurret->aim(this, target, combat->getWeaponMount(0), false);
}

void testTank::aimAndFire(const objpos& target) {
    ++record.aims;
    const int weapon = combat->getWeaponMount(0);
    if (!gunTurret || !gunTurret->aim(this, target, weapon, false))
        return;
    if (!combat->startReload(weapon, 0))
        return;
    const int node = gunTurret->fireIndex;
    gunTurret->fire(this, target, true, weapon);
    ++record.shotsFired;
    if (!journaled)
        return;
    char line[160];
    std::snprintf(line, sizeof line, "testTank %d frame %d fires from node %d at %a %a %a",
                  int(handleRecord.handle), int(gameClock.getFrameCount()), node, double(target.x),
                  double(target.y), double(target.z));
    jxtest::note(line);
}

void testTank::takeDamage(game_object* source, float amount) {
    const float before = health;
    vehicle::takeDamage(source, amount);
    ++record.hitsTaken;
    if (health < before)
        ++record.hitsThatHurt;
    record.health = health;
    if (!journaled)
        return;
    auto* by = dynamic_cast<shot*>(source);
    commandObj* shooter = by ? by->getShooter() : nullptr;
    char line[192];
    std::snprintf(
        line, sizeof line, "testTank %d frame %d hit by type %d of %d, scale %a, health %a to %a",
        int(handleRecord.handle), int(gameClock.getFrameCount()), source ? int(source->objType) : 0,
        shooter ? int(shooter->handleRecord.handle) : 0, double(amount), double(before),
        double(health));
    jxtest::note(line);
}

void testTank::watchShield() {
    if (!shield) {
        // An emptied shield is deleted by its object: the shot that emptied it was stopped.
        if (shieldStrength >= 0.0f)
            ++record.shieldStops;
        shieldStrength = -1.0f;
        return;
    }
    const float drain =
        float(gameClock.getFrameTime()) * shield->maximum / float(shield::kDrainTime);
    if (shieldStrength >= 0.0f && shield->active &&
        shield->strength < shieldStrength - 2.0f * drain)
        ++record.shieldStops;
    shieldStrength = shield->strength;
}

void testTank::settleRoute() {
    if (!path)
        return;
    // The worker's search ends in the frame of the request, so that every run uses the route
    // in the same frame. A network game's route is ready only once the machines' reports of it
    // agree, frames later: there the search alone is waited for (its report then names this
    // frame too), never the other machine, whose reports come with the frames this one runs.
    const bool networked = isNetworkGame();
    const auto settled = [&] {
        return networked ? (path->status.load() & apath::kDone) != 0 : path->isReady();
    };
    const auto deadline = std::chrono::steady_clock::now() + kWorkerWait;
    while (!settled() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

bool testTank::hasSpotted(const commandObj* enemy) const {
    const int slot = slotOf(owner);
    if (!enemy || slot < 0 || enemy->perPlayer[slot] == 0)
        return false;
    for (int i = 0; i < sightList.count; ++i)
        if (sightList[i] == uint32_t(enemy->handleRecord.handle))
            return true;
    return false;
}

// It stands as a unit of its own class does: a target it may take on turns it to the attack.
void testTank::standHandler() {
    if (combat->acquireTarget())
        setState(GS_ATTACK, __FILE__, __LINE__);
}

int testTank::update() {
    // How high the scene's last update left the node over the ground (a new tank stands where
    // it was made until the first; a drive's first frame hangs it under its path at height 0).
    if (placed) {
        objpos at;
        getPosition(at);
        record.highestOverGround =
            std::max(record.highestOverGround, at.y - groundSight::groundHeight(at.x, at.z));
    }
    placed = true;
    settleRoute();
    // Back at a stand it takes up its own aggression again, as a unit class does (a move order
    // given while it was engaged left it holding its ground).
    takeOverState([this](uint16_t s) {
        if (s == GS_STAND)
            combat->resetAggression();
    });
    // Killed: it goes at once (no wreck to show), its record kept by whoever watches.
    if (state == GS_DIE || state == GS_DYING) {
        record.state = state;
        record.diedFrame = int32_t(gameClock.getFrameCount());
        if (journaled) {
            char line[96];
            std::snprintf(line, sizeof line, "testTank %d frame %d died", int(handleRecord.handle),
                          int(record.diedFrame));
            jxtest::note(line);
        }
        return markDead();
    }
    if (gunTurret)
        gunTurret->update();
    if (record.firstSpottedFrame < 0 && hasSpotted(obj_index_list::getObject(watchedEnemy)))
        record.firstSpottedFrame = int32_t(gameClock.getFrameCount());
    frameService();
    watchShield();
    switch (state) {
    case GS_STAND:
        standHandler();
        break;
    case GS_WAIT_FOR_PATH:
        vehWaitForPath();
        break;
    case GS_TURN:
        turnTowardsPath();
        break;
    case GS_DRIVE:
        vehDrive();
        break;
    case GS_ATTACK:
        vehAttack();
        break;
    default:
        break;
    }
    settleRoute();
    std::vector<int32_t>& taken = record.targetsTaken;
    if (const int32_t target = combat->getTargetHandle();
        target != 0 && std::find(taken.begin(), taken.end(), target) == taken.end()) {
        if (taken.empty())
            record.firstTargetFrame = int32_t(gameClock.getFrameCount());
        taken.push_back(target);
    }
    objpos at;
    getPosition(at);
    record.health = health;
    record.position = at;
    record.state = state;
    if (!journaled)
        return game_object::update();
    // Where it is and what it does in every frame: the runner's two runs must record the same.
    char line[224];
    std::snprintf(line, sizeof line,
                  "testTank %d frame %d state %d target %d at %a %a %a health %a shield %a",
                  int(handleRecord.handle), int(gameClock.getFrameCount()), int(state),
                  combat->getTargetHandle(), double(at.x), double(at.y), double(at.z),
                  double(health), double(shieldStrength));
    jxtest::note(line);
    return game_object::update();
}
