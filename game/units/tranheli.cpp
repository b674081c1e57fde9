// The transport helicopter: its door, passengers, landing search and unloading.
#include "units/tranheli.h"

#include "buildings/buildingframe.h"
#include "buildings/nodeutil.h"
#include "catalogue/objinfo.h"
#include "players/orders.h"
#include "poArchive.h"
#include "poDynCreate.h"
#include "shell/attributemap.h"
#include "shell/jx.h"
#include "units/unitshape.h"
#include "world/combat.h"
#include "world/door.h"
#include "world/objectmap.h"
#include "world/robot.h"

#include "oxanimator.h"
#include "oxnode.h"

#include <cmath>

#include "oxlockstep.h"

namespace {

// Runs a transport helicopter with a door, two rotors and passengers. Each update takes over the
// state, which sets the door, then runs the state's handler, which may move the door again, and
// finally settles altitude and passengers. Landing is a separate search: findLandingSpot walks a
// spiral of cells, asks footprintPasses about the ground and othersNear about units, and remembers
// a second-best cell in case all good ground is occupied.
poNDynCreate::factory<tranheli> factory("tranheli");

constexpr float kPi = 3.14159265358979f;
constexpr float kEntryBehind = 0.6f;
constexpr float kExitBehind = 1.9f;
constexpr float kRotorSeconds = 0.5f;
// The spiral: each try 0.4 farther and 55 degrees on.
constexpr float kRadiusStep = 0.4f;
constexpr float kAngleStep = 55.0f;
// No unit may stand this near a free landing spot.
constexpr float kClearRadius = 2.0f;

objpos answer;

} // namespace

const commandObj::stateHandler tranheli::kStates[kStateCount] = {
    {static_cast<int (commandObj::*)()>(&tranheli::stand), GS_STAND},
    {&game_object::markDead, GS_DIE},
    {static_cast<int (commandObj::*)()>(&heli::wait_for_path), GS_WAIT_FOR_PATH},
    {static_cast<int (commandObj::*)()>(&heli::heliDrive), GS_DRIVE},
    {static_cast<int (commandObj::*)()>(&heli::takeOffOrLand), GS_TAKEOFF},
    {static_cast<int (commandObj::*)()>(&heli::reloadStep), GS_RELOAD},
    {static_cast<int (commandObj::*)()>(&vehicle::turnTowardsPath), GS_TURN},
    {static_cast<int (commandObj::*)()>(&tranheli::unloadHandler), GS_UNLOAD},
    {static_cast<int (commandObj::*)()>(&tranheli::allClearHandler), GS_AWAIT_ALL_CLEAR},
};

tranheli::tranheli(const objpos& at, player* unitOwner) : heli(kType, at, unitOwner) {
    unitShape::applyGradient(*this);
    // The rotors must exist before bindModelNodes below, which hands them their model nodes and
    // skips a rotor that is null. The door needs no such step, as the binding creates it.
    rotorA = new rotor3D();
    rotorB = new rotor3D();
    bobHeight = 0.05f;
    bindModelNodes(false);
    setPositionFrom(at);
    homeBaseType = kAirHanger;
    setCargoSpace(kCapacity);
    setCargoLimit(kCapacity);
    // enterState calls through combat without a null test, so it has to be attached before the
    // first update.
    unitShape::attachOwnCombat(*this);
    unitShape::enterWorld(*this);
}

tranheli::~tranheli() {
    if (dyn)
        return;
    delete hatch;
    hatch = nullptr;
    deleteRotors();
}

void tranheli::serialize(poCArchive& archive, bool loading) {
    if (archive.serializeBase(*this, loading))
        heli::serialize(archive, loading);
    if (archive.isFailed())
        return;
    if (loading) {
        const objpos kept = position;
        bindModelNodes(true);
        setPositionFrom(kept);
    }
    // The binding above has already made a door, so loading works on a local pointer. If reading
    // or claiming fails, hatch still holds that door; a claimed one replaces it and the made one
    // is deleted.
    door* saved = hatch;
    archive.serialize(saved, loading);
    if (loading) {
        if (archive.isFailed() || !archive.claim(saved)) {
            return;
        }
        delete hatch;
        hatch = saved;
        if (hatch)
            hatch->bindLoadedNodes(getNode());
    }
    // On loading, the door's nodes are bound by now, so its animation is read with them in place.
    if (hatch)
        hatch->serializeAnimation(archive, loading);
}

void tranheli::bindModelNodes(bool loading) {
    // The door is made at the first binding; later bindings keep it and just attach it to the
    // current nodes.
    if (!hatch) {
        hatch = new door(kDoorSeconds);
        hatch->openAngle = kDoorOpenAngle;
    }
    hatch->bindNodes(getNode());
    heli::bindModelNodes(loading);
    oxCNode* unitNode = getNode();
    oxCNode* a = unitNode ? nodeUtil::findNodeOrNull(unitNode, "s_rotora*") : nullptr;
    oxCNode* b = unitNode ? nodeUtil::findNodeOrNull(unitNode, "s_rotorb*") : nullptr;
    if (rotorA)
        rotorA->setModel(a);
    if (rotorB)
        rotorB->setModel(b);
    for (oxCNode* r : {a, b}) {
        if (!r)
            continue;
        if (r->getFirstChild())
            r->getFirstChild()->setShadowMode(oxShadowMode(1));
        if (oxCAnimator* animator = r->getAnimator()) {
            animator->setDuration(kRotorSeconds);
            // The two rotors turn in opposite senses.
            animator->setMode(r == a ? oxANIMATOR_LOOPFORWARD : oxANIMATOR_LOOPBACKWARD);
        }
    }
}

void tranheli::enterState(uint16_t newState) {
    if (newState == GS_STAND)
        combat->resetAggression();
    if (!hatch)
        return;
    // Every state but GS_UNLOAD closes the door on entry, GS_STAND included. stand() can open it
    // again in the same update, because the handler runs after the takeover.
    if (newState == GS_UNLOAD)
        hatch->open(this);
    else
        hatch->close(this);
}

int tranheli::update() {
    game_object::update();
    takeOverState([this](uint16_t s) { enterState(s); });
    if (extraQuery1())
        flags |= kKeptFlag;
    runStateHandler(kStates, kStateCount);
    if (rotorA)
        rotorA->update();
    updateAltitude();
    updatePassengerPositions();
    return vehicle::showTargetMarker();
}

int tranheli::stand() {
    if (!hatch)
        return 0;
    // A transport that is full or off the ground fails this test and goes on to close its door.
    if (getCargoSpace() != 0 && getCargoLimit() != getCargoCount() && isOnGround()) {
        // Over water the door stays as it is.
        if (attributeMap::getCell(int(position.x), int(position.z)) & attributeMap::kWater)
            return 0;
        if (!hatch->isOpen())
            hatch->open(this);
        return 0;
    }
    if (hatch->isOpen())
        hatch->close(this);
    return 0;
}

int tranheli::executeOrder() {
    if (executeUnloadOrder())
        return 0;
    return heli::executeOrder();
}

bool tranheli::canCarry(game_object* candidate) {
    auto* unit = dynamic_cast<commandObj*>(candidate);
    if (!unit || objectInfo::getCargoSize(unit->objType) > kCapacity)
        return false;
    // The transport's own hero index decides here: at -1 it takes whatever passed the size test,
    // where size 8 fits and 9 does not.
    if (heroIndex != -1)
        return unit->carriedPowerup != nullptr || unit->heroIndex >= 0;
    return true;
}

objpos& tranheli::getEntryPoint() {
    answer = pointBehind(kEntryBehind, 0.0f);
    return answer;
}

objpos& tranheli::getExitPointFor(commandObj*) {
    answer = pointBehind(kExitBehind, 0.0f);
    return answer;
}

bool tranheli::footprintPasses(int cx, int cz, uint16_t zone) {
    const uint32_t allow = info ? uint32_t(info->getCanGoOn()) : 0;
    // Water is denied even if the type's own mask permits it or there is no info.
    const uint32_t deny = (info ? uint32_t(info->getCannotGoOn()) : 0) | attributeMap::kWater;
    // The block is 5 cells wide in x and 4 deep in z, less one corner: 20 - 1 = 19. For cell (10,
    // 10) that is x 8..12 and z 8..11 without (8, 8).
    for (int j = -2; j < 2; ++j)
        for (int i = -2; i <= 2; ++i) {
            if (i == -2 && j == -2)
                continue;
            const int x = cx + i, z = cz + j;
            if (attributeMap::getZone(x, z) != zone)
                return false;
            if (!attributeMap::getGroundClass(objpos(float(x), 0.0f, float(z)), allow, deny, 1))
                return false;
        }
    return true;
}

bool tranheli::othersNear(const objpos& candidate) {
    theObjectMap->beginRadiusQuery(candidate, kClearRadius, OBJMAP_COMMAND);
    float distance = 0.0f;
    while (game_object* o = theObjectMap->nextEnemyInRadius(&distance, nullptr)) {
        // The helicopter and the passengers riding at its position never block its own landing:
        // counted, a transport over its spot would never land, only move on to the next one.
        if (o == this)
            continue;
        if (auto* unit = dynamic_cast<commandObj*>(o);
            unit && passengers.find(uint32_t(unit->handleRecord.handle)) >= 0)
            continue;
        // Returning early leaves the query before it has run out, so it is ended here first.
        theObjectMap->endQuery();
        return true;
    }
    return false;
}

bool tranheli::findLandingSpot(objpos& spot) {
    // One number is drawn per call however many tries follow, so the generator advances by the
    // same amount whether the first cell or the last one wins.
    float angle = gameRandom.get(0.0f, 359.99f);
    float radius = 0.0f;
    // The zone comes from the requested spot and stays fixed, so the spiral cannot settle on
    // ground of another zone.
    const uint16_t zone = attributeMap::getZone(int(spot.x), int(spot.z));
    bool haveFallBack = false;
    objpos fallBack;
    for (int attempt = 0; attempt < kLandingTries; ++attempt) {
        const float a = (angle - 180.0f) * kPi / 180.0f;
        // Candidates snap to cell centres. The first try has radius 0, so a spot at x 10.3, z 7.8
        // gives 10.5, 7.5 at any angle. With radius 0.8 and angle 270 the sine is 1, and x becomes
        // floor(11.1) + 0.5 = 11.5. The last of the 40 tries reaches radius 39 * 0.4 = 15.6.
        objpos candidate(std::floor(spot.x + std::sin(a) * radius) + 0.5f, spot.y,
                         std::floor(spot.z + std::cos(a) * radius) + 0.5f);
        radius += kRadiusStep;
        angle += kAngleStep;
        // One subtraction is enough, since the angle was below 360 before the step: 340 + 55 = 395
        // becomes 35.
        if (angle >= 360.0f)
            angle -= 360.0f;
        if (!footprintPasses(int(candidate.x), int(candidate.z), zone))
            continue;
        if (!haveFallBack) {
            fallBack = candidate;
            haveFallBack = true;
        }
        // Without an object map no cell can be shown to be clear, so the tries run out and the
        // first passing footprint is used.
        if (!theObjectMap)
            continue;
        if (!othersNear(candidate)) {
            spot = candidate;
            return true;
        }
    }
    if (!haveFallBack)
        return false;
    // The fallback had a unit near it or was never tested for one, so a true result does not
    // promise a clear spot.
    spot = fallBack;
    return true;
}
