// weatherCentre: the shared charge, the strike orders, the lightning storm made and dealt in
// the update (its triangles kept for the frame's render pass), the bombardment of falling
// bodies, the pulse and the saved form.
#include "buildings/weathercent.h"

#include "audio/sfxtable.h"
#include "buildings/buildingframe.h"
#include "buildings/effectcleanup.h"
#include "buildings/weatherlightning.h"
#include "catalogue/objinfo.h"
#include "players/orders.h"
#include "players/player.h"
#include "shell/c3dengine.h"
#include "shell/gateway.h"
#include "shell/jx.h"
#include "world/combat.h"
#include "world/objectmap.h"
#include "world/objindex.h"
#include "world/shield.h"
#include "world/shothit.h"

#include "oxcolour.h"
#include "oxnode.h"
#include "oxnodeiterator.h"
#include "oxrandom.h"
#include "oxscaler.h"
#include "oxvertex.h"
#include "poArchive.h"
#include "poDynCreate.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "oxlockstep.h"

namespace {

poNDynCreate::factory<weatherCentre> factory("weatherCentre");

constexpr int32_t kLightningSound = 22;
constexpr int32_t kPulseSound = 321;
constexpr int32_t kFirstBombardmentSound = 168;
constexpr int32_t kLastBombardmentSound = 171;
constexpr int32_t kForceGenerator = 49;
// Measured from a bolt's strike point, or from where a falling body is at the moment, to the
// generator found by the object map.
constexpr float kShieldReach = 20.0f;
constexpr uint32_t kStrikeNodeOption = 0x8000;
constexpr float kDegrees = 3.14159265f / 180.0f;
// Indexed by the age of a segment list: 192 for the newest, 60 for the oldest.
constexpr uint8_t kFadeAlpha[3] = {192, 128, 60};

// One counter for all centres, not a member, so strikes of different centres take turns through
// the same sounds. The centre's serialize does not write it.
int32_t bombardmentSound = kFirstBombardmentSound;

// The direction the bolts come down along and the bodies fall from (not normalised).
const oxCVector3d kSlant(0.15f, 0.7f, 0.15f);

// The length of the slant is about 0.731, so the result is about (0.205, 0.957, 0.205). Bolts
// measure their ends along this one; the height of a falling body multiplies the raw slant
// instead.
oxCVector3d unitSlant() {
    oxCVector3d u = kSlant;
    const float len = u.length();
    return oxCVector3d(u.x / len, u.y / len, u.z / len);
}

oxCVector3d toVector(const objpos& p) {
    return oxCVector3d(p.x, p.y, p.z);
}

void addVertex(lightningRun& run, const oxCVector3d& at, const oxCColour& colour) {
    oxCVertex v;
    v.setCoords(at);
    v.setColour(colour, true);
    run.vertices.push_back(v);
}

// The pending state counts as well: damage may have sent an object to its death while its current
// state has not changed yet. Callers ask this after takeDamage, so that a dying object is not
// stunned.
bool isDying(const commandObj* object) {
    const auto dying = [](uint16_t s) { return s == GS_DIE || s == GS_DYING; };
    return dying(object->state) || dying(object->pendingState);
}

// A force generator with its field up within reach of the point.
bool shieldedAt(const oxCVector3d& at) {
    if (!theObjectMap)
        return false;
    theObjectMap->beginRadiusQuery(objpos(at.x, at.y, at.z), kShieldReach, 3);
    while (game_object* o = theObjectMap->nextInRadius(nullptr)) {
        auto* generator = dynamic_cast<commandObj*>(o);
        if (generator && generator->objType == kForceGenerator && generator->shield &&
            generator->shield->active) {
            // The search stops before the query has run out, so the query must be closed here. The
            // path that reaches null needs no such call.
            theObjectMap->endQuery();
            return true;
        }
    }
    return false;
}

// Types the pulse hurts: every unit and building but walls (41) and wall towers (39).
bool pulseHurts(int32_t type) {
    return (type >= 1 && type <= 38) || type == 40 || (type >= 42 && type <= 70);
}

int32_t strikeModelOf(bool hasTarget, bool firstOfPair) {
    if (hasTarget)
        return firstOfPair ? 221 : 222;
    return firstOfPair ? 223 : 224;
}

// The scaler of the pulse marker's model (the model's root or the first one under it).
oxCScaler* scalerOf(oxCNode* marker) {
    // A missing marker gives null too, so callers need to test just the scaler and may then use
    // the marker.
    if (!marker)
        return nullptr;
    if (auto* s = dynamic_cast<oxCScaler*>(marker))
        return s;
    oxCNodeIterator walk;
    walk.setRootNode(marker);
    return dynamic_cast<oxCScaler*>(walk.findFirst(OX_NODE_TYPE_SCALER));
}

} // namespace

int32_t nextBombardmentSound() {
    const int32_t sound = bombardmentSound;
    // Starting from 168 the answers run 168, 169, 170, 171 and then 168 again.
    bombardmentSound = sound >= kLastBombardmentSound ? kFirstBombardmentSound : sound + 1;
    return sound;
}

void resetBombardmentSound() {
    bombardmentSound = kFirstBombardmentSound;
}

// The table holds handlers of commandObj, hence the casts of the two own ones. They are valid just
// because update passes this table with a weatherCentre.
const commandObj::stateHandler weatherCentre::kStates[kStateCount] = {
    {static_cast<int (commandObj::*)()>(&weatherCentre::workState), GS_WORK},
    {static_cast<int (commandObj::*)()>(&weatherCentre::attackState), GS_ATTACK},
    buildingFrame::kDyingEntry,
    buildingFrame::kDieEntry,
    buildingFrame::kBuildEntry};

weatherCentre::weatherCentre(const objpos& at, player* newOwner) : building(kType, at, newOwner) {
    // The combat component has to be there before the next statement, which reads the weapon type
    // from it.
    buildingFrame::attachOwnCombat(*this);
    // Type 0 and types outside the table leave this null. The readers below then fall back to zero
    // damage, radius and time, and pointCount to one point.
    weaponInfo = combat && combat->weaponType > 0 && combat->weaponType < kObjectTypes
                     ? objectInfoTable[combat->weaponType]
                     : nullptr;
    buildingFrame::startWork(*this, at);
    makePulseMarker();
    strikeMode = kIdle;
}

weatherCentre::~weatherCentre() {
    // What it drew goes in any case: nothing may draw for a centre that is gone.
    weatherLightning::forget(this);
    // The nodes and the marker are left alone here; the drawing above had to be dropped first, as
    // it is kept under this pointer.
    if (dyn)
        return;
    returnStrikeNodes();
    if (pulseMarker && the3dEngine)
        the3dEngine->freeModel(pulseMarker, 0);
    pulseMarker = nullptr;
}

void weatherCentre::makePulseMarker() {
    // Runs from the constructor and again after loading, so a marker that is already there is
    // given back before a new one is made.
    if (pulseMarker && the3dEngine)
        the3dEngine->freeModel(pulseMarker, 0);
    pulseMarker = nullptr;
    if (!the3dEngine)
        return;
    pulseMarker = the3dEngine->createModel(position.x, position.y, position.z, kPulseMarkerModel,
                                           oxCColour(0, 0, 0, 255));
    if (!pulseMarker)
        return;
    // Stays hidden until startPulse shows it. The origin mode set below is what workState reads as
    // no pulse under way.
    pulseMarker->setOption(OX_NODE_HIDDEN);
    if (oxCScaler* scaler = scalerOf(pulseMarker))
        scaler->setMode(oxANIMATOR_ORIGIN);
}

void weatherCentre::restoreAfterLoad() {
    building::restoreAfterLoad();
    // The pointer is not part of the saved form. It is looked up again from the restored combat
    // component, and serialize relies on that before it works out the times of a bombardment.
    weaponInfo = combat && combat->weaponType > 0 && combat->weaponType < kObjectTypes
                     ? objectInfoTable[combat->weaponType]
                     : nullptr;
    makePulseMarker();
}

int weatherCentre::pointCount(int weapon) const {
    const int shots = weaponInfo ? weaponInfo->getNumShots(weapon) : 0;
    // The upper bound keeps indexes inside the strike arrays: 200 shots give 128 points. The lower
    // bound lets callers divide by the count without a test, even with no weapon record.
    return std::clamp(shots, 1, kMaxPoints);
}

float weatherCentre::landingRadius() const {
    // Below 8 shots the divisor N / 8 would be 0: the radius stays the weapon's.
    const int n = pointCount(kBombardmentWeapon);
    // The division N / 8 is a whole-number one: 32 points give a quarter of the radius, while 8 to
    // 15 points leave it unchanged.
    return (weaponInfo ? weaponInfo->getShotDamageRadius(kBombardmentWeapon) : 0.0f) /
           float(std::max(1, n / 8));
}

int64_t weatherCentre::getChargeTimeLeft() {
    return chargeTimer.getRemaining();
}

// Sets the same time on the owner's finished centres, which keeps the shared countdown equal. A
// centre still in its build state is passed over by the loop; includeSelf starts this one all the
// same, as it does when there is no owner.
void weatherCentre::restartCharges(int64_t ms, bool includeSelf) {
    bool selfDone = false;
    if (owner)
        for (int slot = 0; slot < owner->getStoreSize(kType); ++slot) {
            auto* other = dynamic_cast<weatherCentre*>(owner->getStored(kType, slot));
            if (!other || other->state == GS_BUILD)
                continue;
            other->chargeTimer.start(ms);
            selfDone = selfDone || other == this;
        }
    if (includeSelf && !selfDone)
        chargeTimer.start(ms);
}

int weatherCentre::update() {
    struct work : buildingFrame::classWork {
        weatherCentre& centre;
        void afterBase() {
            // A centre coming into service joins the countdown its owner's others run.
            if (centre.pendingState == GS_WORK && centre.state != GS_ATTACK) {
                int64_t left = kChargeTime;
                bool found = false;
                if (player* owner = centre.owner)
                    for (int slot = 0; slot < owner->getStoreSize(kType); ++slot) {
                        auto* other = dynamic_cast<weatherCentre*>(owner->getStored(kType, slot));
                        if (!other || other == &centre || other->state == GS_BUILD)
                            continue;
                        // The loop runs on, so the last finished centre found decides. Any of them
                        // would do, since they share one countdown.
                        left = other->getChargeTimeLeft();
                        found = true;
                    }
                // The others are set to the same time they had: with 90000 ms left, all of them
                // and the newcomer go on from 90000. This centre may still be in its build state,
                // so it has to be included by name.
                centre.restartCharges(found ? left : kChargeTime, true);
            }
            if (!centre.chargeTimer.isCounting() && centre.chargeTimer.getRemaining() > 0)
                centre.chargeTimer.resume();
        }
        void afterPendingState() { centre.flags |= game_object::kKeptFlag; }
    };
    // What the last update drew is replaced by what this one draws (nothing but in a lightning
    // storm).
    weatherLightning::forget(this);
    return buildingFrame::update(*this, kStates, kStateCount, work{{}, *this});
}

int weatherCentre::executeOrder() {
    // An empty queue and the order types not handled here go to the building's own handling.
    const order* head = orders.head;
    if (!head)
        return building::executeOrder();
    const orderPacket& packet = head->packet;
    switch (packet.type) {
    case ORDER_ATTACK:
        // The strike order is not taken off here. It stays at the head while the strike runs and
        // endStrike removes it.
        beginStrike(packet.getPosition());
        return 0;
    case ORDER_ATTACK_NME:
        beginStrike(objpos(packet.getFloat(1), packet.getFloat(2), packet.getFloat(3)));
        return 0;
    case ORDER_STOP_ATTACK:
        // Nothing to do; taken off so that it holds up no later order.
        orders.nextOrder(0);
        return 0;
    case ORDER_SWITCH_WEAPON:
        // The pulse is fired at once and never mounted as a weapon. startPulse takes the order off
        // itself, so a second nextOrder here would drop the order behind it.
        if (packet.getInt(0) == 2) {
            startPulse();
            return 0;
        }
        // The two strikes are weapons 0 and 1 of the weapon record; the combat component's
        // own check counts the centre's weapons (one) and would refuse the bombardment.
        if (combat && (packet.getInt(0) == kLightning || packet.getInt(0) == kBombardment))
            combat->weaponMount[0] = packet.getInt(0);
        // The choice is made: the order would otherwise hold up the strike orders.
        orders.nextOrder(0);
        return 0;
    default:
        return building::executeOrder();
    }
}

void weatherCentre::beginStrike(const objpos& target) {
    targetPosition = target;
    // The mode is copied when the strike begins, so a later change of the weapon mount does not
    // alter a strike under way. Without a combat component it is idle, and attackState ends the
    // strike on its first step.
    strikeMode = combat ? combat->getWeaponMount(0) : kIdle;
    setState(GS_ATTACK, __FILE__, __LINE__);
    // The charge is spent when the strike begins, not when it ends, and for the owner's other
    // finished centres as well.
    restartCharges(kChargeTime, false);
}

void weatherCentre::startPulse() {
    // Taken off before the checks, so that a pulse refused for its charge or state does not block
    // the orders behind it.
    orders.nextOrder(0);
    // The work state is required because the pulse's damage is dealt in workState, while the
    // marker plays.
    if (chargeTimer.getRemaining() > 0 || state != GS_WORK)
        return;
    // The weapon's greatest range becomes the end scale of the marker. With a range of 30 the
    // marker starts at 2, passes 15 and ends at 30.
    const float r = weaponInfo ? weaponInfo->getTargetMaxRange(kPulseWeapon) : 0.0f;
    if (oxCScaler* scaler = scalerOf(pulseMarker)) {
        pulseMarker->clearOption(OX_NODE_HIDDEN);
        scaler->setMiddleScale(oxCVector3d(r / 2.0f, r / 2.0f, r / 2.0f));
        scaler->setEndScale(oxCVector3d(r, r, r));
        scaler->setScale(oxCVector3d(2.0f, 2.0f, 2.0f), OX_TRANSFORM_SET);
        scaler->setDuration(0.5f);
        // This mode is what sets the damage going: workState acts while the scaler is neither at
        // its origin nor finished.
        scaler->setMode(oxANIMATOR_PLAYONCE);
    }
    playSfxForObject(kPulseSound, this, true);
    // The firing centre is stunned too. Its own type, 38, is among those the pulse hurts, but
    // workState passes over objects that are already stunned.
    stun(weaponInfo ? weaponInfo->getTimeout(kPulseWeapon) * 100 : 0);
    restartCharges(kChargeTime, false);
}

int weatherCentre::workState() {
    oxCScaler* scaler = scalerOf(pulseMarker);
    if (!scaler || !theObjectMap)
        return 0;
    const oxAnimatorMode mode = scaler->getMode();
    // At its origin the marker has not been fired; finished, the pulse is over. Either way there
    // is nothing to deal.
    if (mode == oxANIMATOR_ORIGIN || mode == oxANIMATOR_FINISHED)
        return 0;
    oxCNode* ring = scaler->getFirstChild();
    // The reach of the damage is the present scale of the ring, so the area hit grows with what is
    // drawn. A ring that is missing or has no size yet hits nothing.
    const float radius = ring ? ring->getScale().x : 0.0f;
    if (!(radius > 0.0f))
        return 0;
    const float damage = weaponInfo ? weaponInfo->getDamage(kPulseWeapon) : 0.0f;
    const int stunFor = weaponInfo ? weaponInfo->getTimeout(kPulseWeapon) * 100 : 0;
    // Gathered first: the damage may end an object and its map entry.
    std::vector<commandObj*> hit;
    theObjectMap->beginRadiusQuery(position, radius, 3);
    while (game_object* o = theObjectMap->nextInRadius(nullptr)) {
        auto* object = dynamic_cast<commandObj*>(o);
        // The stun doubles as the mark of having been hit: as the ring grows over several updates,
        // an object stunned by it is not hurt again while its stun lasts. There is no test of the
        // owner, so the centre's own side is hit as well.
        if (object && pulseHurts(object->objType) && !object->getStun())
            hit.push_back(object);
    }
    for (commandObj* object : hit) {
        object->takeDamage(nullptr, damage);
        if (!isDying(object))
            object->stun(stunFor);
    }
    return 0;
}

int weatherCentre::attackState() {
    if (strikeMode == kLightning)
        lightningStep();
    else if (strikeMode == kBombardment)
        bombardmentStep();
    else {
        // A mode the strike cannot run ends it at once (its timer would never run out).
        endStrike();
        return 0;
    }
    // Tested after the step, because the first step of a strike is what starts the timer, through
    // chooseStrikePoints.
    if (strikeTimer.hasExpired())
        endStrike();
    return 0;
}

void weatherCentre::endStrike() {
    weatherLightning::forget(this);
    // Makes the next strike choose its points afresh; both step methods do so when this is off.
    strikeActive = false;
    returnStrikeNodes();
    for (int32_t& handle : strikeTargets)
        handle = 0;
    // Takes off the strike order that executeOrder left at the head.
    orders.nextOrder(0);
    setState(GS_WORK, __FILE__, __LINE__);
    strikeMode = kIdle;
    // A loaded centre counts a strike as started when the mode is not idle and this timer has a
    // duration, so both are reset together.
    strikeTimer.clear();
}

void weatherCentre::returnStrikeNodes() {
    for (oxCNode*& n : strikeNodes) {
        // Bodies that have landed or met a shield were handed to registerTrailHolder and their
        // slots set to null, so they are not freed here.
        if (n && the3dEngine)
            the3dEngine->freeModel(n, 0);
        n = nullptr;
    }
}

oxCNode* weatherCentre::makeStrikeNode(int index, bool firstOfPair) {
    if (!the3dEngine)
        return nullptr;
    const oxCVector3d& at = strikePoints[index];
    // The model depends on whether the point has a target, so the targets must be in their final
    // order before this is called. The node starts at the strike point itself; bombardmentStep
    // lifts it to its height.
    oxCNode* n = the3dEngine->createModel(at.x, at.y, at.z,
                                          strikeModelOf(strikeTargets[index] != 0, firstOfPair),
                                          oxCColour(0, 0, 0, 255));
    if (!n)
        return nullptr;
    n->clearOption(kStrikeNodeOption);
    n->setOption(OX_NODE_HIDDEN);
    // Belongs to no world object: the animator callback must not read it as a screen record.
    n->setData(uintptr_t(-1), 0);
    n->clearOption(OX_NODE_RENDER_INFO);
    return n;
}

void weatherCentre::chooseStrikePoints(bool withNodes) {
    // Nodes are asked for by the bombardment alone, so the flag also picks the weapon. Points are
    // found in three stages: objects near the target, then repeats and random ground points, then
    // a mixing of the order.
    const int w = withNodes ? kBombardmentWeapon : kLightningWeapon;
    const int n = pointCount(w);
    const float r = (weaponInfo ? weaponInfo->getShotDamageRadius(w) : 0.0f) * 0.5f;
    int found = 0;
    if (theObjectMap) {
        theObjectMap->beginRadiusQuery(targetPosition, r, 0);
        while (found < n) {
            game_object* o = theObjectMap->nextEnemyInRadius(nullptr, nullptr);
            if (!o)
                break;
            strikePoints[found] = toVector(o->position);
            auto* object = dynamic_cast<commandObj*>(o);
            const int32_t type = o->objType;
            // A handle is kept, not a pointer, since the object may be gone by the time its turn
            // comes. Objects of other types still give their position, with handle 0.
            strikeTargets[found] = object && ((type >= 1 && type <= 70) || type == 76)
                                       ? object->handleRecord.handle
                                       : 0;
            ++found;
        }
        if (found >= n)
            theObjectMap->endQuery();
    }
    for (int i = found; i < n; ++i) {
        // A draw that answers n - 1 exactly stays a ground point's index.
        const int k = int(gameRandom.get(float(n - 1)));
        if (k < found) {
            strikePoints[i] = strikePoints[k];
        } else {
            const float distance = gameRandom.get(r);
            const float angle = gameRandom.get(360.0f) * kDegrees;
            const float x = targetPosition.x + std::sin(angle) * distance;
            const float z = targetPosition.z + std::cos(angle) * distance;
            const float y = the3dEngine ? the3dEngine->getGroundHeight(x, z) : targetPosition.y;
            strikePoints[i] = oxCVector3d(x, y, z);
        }
        // Repeated points get no handle either. For lightning, strikeBolt then finds what stands
        // there by its bounding box.
        strikeTargets[i] = 0;
    }
    // Strikes come in index order and the objects were filled in first; the swaps spread them
    // through the strike. A point and its target move together, and the nodes are made afterwards
    // to match.
    for (int i = 0; i + 1 < n; ++i) {
        if (gameRandom.get(2.0f) < 1.0f)
            continue;
        const int j = std::min(int(gameRandom.get(float(n - 1))), n - 1);
        std::swap(strikePoints[i], strikePoints[j]);
        std::swap(strikeTargets[i], strikeTargets[j]);
    }
    if (withNodes) {
        returnStrikeNodes();
        // The draw is made even when no node can be created, so the game's generator advances
        // equally with or without an engine.
        for (int i = 0; i < n; ++i)
            strikeNodes[i] = makeStrikeNode(i, gameRandom.get(2.0f) > 1.0f);
    }
    strikeActive = true;
    // 20 points give 6000 ms. lightningStep replaces this duration with its own directly
    // afterwards.
    strikeTimer.start(int64_t(n) * 100 + 4000);
}

// ---- the lightning storm ----

void weatherCentre::drawFadingSegments(std::vector<lightningRun>& runs) {
    oxCList<oxCVector3d>* byAge[3] = {&newestSegments, &middleSegments, &oldestSegments};
    const oxCColour white(255, 255, 255, 255);
    // Before any bolt of this pass is drawn, the newest list still holds the bolts of the previous
    // one. Going from age 2 down draws the faintest first.
    for (int age = 2; age >= 0; --age) {
        const oxCList<oxCVector3d>& segments = *byAge[age];
        const oxCColour colour(100, 100, 255, kFadeAlpha[age]);
        if (segments.count < 2)
            continue;
        lightningRun& run = runs.emplace_back();
        run.colour = colour;
        for (int i = 0; i + 1 < segments.count; i += 2) {
            const oxCVector3d& a = segments[i];
            const oxCVector3d& b = segments[i + 1];
            // Drawn or not, every machine draws the same numbers.
            const float dx = gameRandom.get(1.0f) * 0.2f - 0.1f;
            const float dz = gameRandom.get(1.0f) * 0.2f - 0.1f;
            addVertex(run, a, white);
            // The second corner lies up to 0.1 beside the first, which makes a thin triangle that
            // narrows towards the other end.
            addVertex(run, oxCVector3d(a.x + dx, a.y, a.z + dz), colour);
            addVertex(run, b, white);
        }
    }
    // The order matters: the middle list must move on before the newest overwrites it. A segment
    // is thus drawn at alpha 192, 128 and 60 in the three passes after its own, and then dropped.
    oldestSegments.count = 0;
    for (int i = 0; i < middleSegments.count; ++i)
        oldestSegments.add(middleSegments[i]);
    middleSegments.count = 0;
    for (int i = 0; i < newestSegments.count; ++i)
        middleSegments.add(newestSegments[i]);
    newestSegments.count = 0;
    // The bolts come in the material's last colour.
    runs.emplace_back().colour = oxCColour(0, 0, 255, 255);
}

void weatherCentre::drawBolt(int index, int64_t age, lightningRun& bolts) {
    const oxCColour colour(230, 230, 255, 255);
    const auto segment = [&](const oxCVector3d& a, const oxCVector3d& b) {
        // A line: the triangle's last two corners are one point.
        addVertex(bolts, a, colour);
        addVertex(bolts, b, colour);
        addVertex(bolts, b, colour);
        newestSegments.add(a);
        newestSegments.add(b);
    };
    const oxCVector3d u = unitSlant();
    const oxCVector3d& point = strikePoints[index];
    // The bolt runs along the slant from 5 units off the strike point to half a unit off it.
    const oxCVector3d top = point + u * 5.0f;
    oxCVector3d bottom = point + u * 0.5f;
    float width = gameRandom.get(1.7f);
    int steps = 3 + int(gameRandom.get(6.0f));
    if (age < 20) {
        // The bolt grows down from the sky in its first moments.
        const float grown = 1.0f - float(age) * 0.0025f;
        steps = 3;
        bottom = bottom + (top - bottom) * grown;
        width *= grown;
    }
    const float sx = gameRandom.get(0.4f);
    const float sy = gameRandom.get(0.4f);
    const float sz = gameRandom.get(0.4f);
    oxCVector3d bend = top + oxCVector3d(sx, sy, sz);
    const oxCVector3d step = (bottom - top) / float(steps);
    for (int k = 1; k <= steps; ++k) {
        if (k >= 2) {
            const float b = gameRandom.get(6.0f) - 3.0f;
            // The draw lies between -3 and 3, and just the positive ones give a side branch. The
            // first step has none.
            if (b > 0.0f) {
                const float bx = gameRandom.get(b) - b / 2.0f;
                const float by = gameRandom.get(-b);
                const float bz = gameRandom.get(b) - b / 2.0f;
                segment(bend, bend + oxCVector3d(bx, by, bz));
            }
        }
        const float ex = gameRandom.get(width) - width / 2.0f;
        const float ey = gameRandom.get(-width / 4.0f);
        const float ez = gameRandom.get(width) - width / 2.0f;
        // Measured from the straight line, not from the previous bend, so the random offsets do
        // not add up and the last end stays near the bottom.
        const oxCVector3d end = top + step * float(k) + oxCVector3d(ex, ey, ez);
        segment(bend, end);
        bend = end;
    }
}

void weatherCentre::strikeBolt(int index) {
    // The handle is looked up again at each call. If its object is gone nothing is struck, because
    // the search below is for points without a handle.
    commandObj* struck =
        strikeTargets[index] != 0 ? obj_index_list::getObject(strikeTargets[index]) : nullptr;
    if (strikeTargets[index] == 0) {
        // On open ground: the first of the strike's targets whose model holds the point.
        const int n = pointCount(kLightningWeapon);
        for (int j = 0; j < n && !struck; ++j) {
            commandObj* candidate =
                strikeTargets[j] != 0 ? obj_index_list::getObject(strikeTargets[j]) : nullptr;
            if (candidate && candidate->node &&
                candidate->node->getGlobalBoundingBox(false).contains(strikePoints[index]))
                struck = candidate;
        }
    }
    if (!struck)
        return;
    // lightningStep calls this in each step in which the bolt is alive, so the damage is dealt per
    // step and not once per bolt.
    struck->takeDamage(nullptr, weaponInfo ? weaponInfo->getDamage(kLightningWeapon) : 0.0f);
    if (!isDying(struck))
        struck->stun(weaponInfo ? weaponInfo->getTimeout(kLightningWeapon) * 100 : 0);
}

void weatherCentre::lightningStep() {
    const int n = pointCount(kLightningWeapon);
    if (!strikeActive) {
        playSfxForObject(kLightningSound, this, true);
        chooseStrikePoints(false);
        // 20 points give 6400 ms: the last bolt begins at 5700 and is gone at 6100, before the
        // strike ends.
        strikeTimer.setDuration(int64_t(n) * 300 + 400);
    }
    std::vector<lightningRun> runs;
    drawFadingSegments(runs);
    const int64_t elapsed = strikeTimer.getElapsed();
    for (int i = 0; i < n; ++i) {
        const int64_t born = int64_t(i) * 300;
        // Bolts begin 300 ms apart and live 400, so neighbours overlap: at 650 ms, bolts 1 and 2
        // are both drawn.
        if (elapsed < born || elapsed >= born + 400)
            continue;
        // A shielded point gets neither the picture nor the damage, and the bolt's random draws
        // are left out with them.
        if (shieldedAt(strikePoints[i]))
            continue;
        // drawFadingSegments leaves the empty run for the bolts at the end, so no run may be added
        // between that call and this loop.
        drawBolt(i, elapsed - born, runs.back());
        strikeBolt(i);
    }
    // Drawn by the frame's render pass, which has the batch the triangles need.
    if (runs.back().vertices.empty())
        runs.pop_back();
    weatherLightning::keep(this, std::move(runs));
}

// ---- the bombardment ----

void weatherCentre::bombardmentStep() {
    if (!strikeActive) {
        playSfxForObject(nextBombardmentSound(), this, true);
        chooseStrikePoints(true);
    }
    const int n = pointCount(kBombardmentWeapon);
    const int64_t fall = weaponInfo ? int64_t(weaponInfo->getTimeout(kBombardmentWeapon)) * 100 : 0;
    // A fall of 4000 ms and 20 bodies give 200 ms between starts, so body 5 starts at 1000.
    const int64_t interval = fall / n;
    const int64_t elapsed = strikeTimer.getElapsed();
    const float radius = landingRadius();
    const oxCVector3d u = unitSlant();
    for (int i = 0; i < n; ++i) {
        oxCNode* body = strikeNodes[i];
        const int64_t start = int64_t(i) * interval;
        // A slot is null when its body was never made, has landed or has met a shield.
        if (!body || elapsed < start)
            continue;
        const int64_t age = elapsed - start;
        // Each body is a model of its own: its translation is where it is.
        const oxCVector3d at = body->getTranslation();
        // Tested before the landing, so a shielded body deals no damage. The first test of a body
        // is made at its strike point, where it was created, and the later ones along its fall.
        if (shieldedAt(at)) {
            registerTrailHolder(body);
            strikeNodes[i] = nullptr;
            continue;
        }
        // Without a fall time the body lands at once, which also keeps the division for the height
        // below from dividing by zero.
        if (age > fall || fall <= 0) {
            registerTrailHolder(body);
            strikeNodes[i] = nullptr;
            if (weaponInfo)
                applySplashDamage(nullptr, nullptr, objpos(at.x, at.y, at.z), radius,
                                  weaponInfo->getShotDamageRadiusUpperLimit(kBombardmentWeapon),
                                  weaponInfo->getShotDamageRadiusLowerLimit(kBombardmentWeapon),
                                  weaponInfo->getDamage(kBombardmentWeapon));
            continue;
        }
        if (strikeTargets[i] == 0) {
            const objpos origin(0.0f, 0.0f, 0.0f);
            const objpos along(u.x, u.y, u.z);
            body->setRotation(oxCVector3d(direction::pitchBetween(origin, along),
                                          direction::headingBetween(origin, along), 0.0f),
                              OX_TRANSFORM_SET);
        }
        // Falls at an even speed: with a fall of 4000 ms the height is 80 at the start and 60
        // after 1000. The slant is not normalised, so 60 puts the body (9, 42, 9) off its strike
        // point.
        const float height = 80.0f * float(fall - age) / float(fall);
        body->setTranslation(strikePoints[i] + kSlant * height, OX_TRANSFORM_SET);
        // Shown after it has been placed, so that it is not seen at the strike point before its
        // fall.
        body->clearOption(OX_NODE_HIDDEN);
    }
}

// ---- the saved form ----

void weatherCentre::serialize(poCArchive& archive, bool loading) {
    if (archive.serializeBase(*this, loading))
        building::serialize(archive, loading);
    // The order of these calls is the saved layout, the same for reading and writing. What can be
    // worked out again, such as the nodes, the weapon record and the active flag, is not written.
    archive.serialize(strikeTimer, loading);
    archive.serialize(chargeTimer, loading);
    archive.serialize(targetPosition, loading);
    archive.serialize(strikeMode, loading);
    for (int i = 0; i < kMaxPoints; ++i) {
        archive.serialize(strikePoints[i], loading);
        archive.serialize(strikeTargets[i], loading);
        if (loading)
            strikeNodes[i] = nullptr;
    }
    if (!loading || archive.isFailed())
        return;
    if (strikeMode != kIdle && strikeMode != kLightning && strikeMode != kBombardment) {
        archive.fail("weatherCentre: strike mode %d", int(strikeMode));
        return;
    }
    // Must come before the point count and the fall time below, which need the weapon record it
    // looks up.
    restoreAfterLoad();
    // A strike under way goes on where it was (a started strike has a running timer).
    strikeActive = strikeMode != kIdle && strikeTimer.getDuration() > 0;
    if (strikeMode != kBombardment || !strikeActive)
        return;
    // The bodies still falling are made again; those that landed before the save stay gone,
    // so that none deals its damage twice. Their look is picked by the effects' generator:
    // loading draws nothing from the game's.
    const int n = pointCount(kBombardmentWeapon);
    const int64_t fall = weaponInfo ? int64_t(weaponInfo->getTimeout(kBombardmentWeapon)) * 100 : 0;
    const int64_t elapsed = strikeTimer.getElapsed();
    for (int i = 0; i < n; ++i)
        if (elapsed - int64_t(i) * (fall / n) <= fall)
            strikeNodes[i] = makeStrikeNode(i, (oxRand() & 1) != 0);
}
