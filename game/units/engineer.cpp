// The engineer: the walk to its target, the beam, the pooled progress under a leader, the
// takeover, and the search of an idle engineer for a target.
#include "units/combatrobot.h"

#include "ai/battalion.h"
#include "buildings/nodeutil.h"
#include "buildings/wallgate.h"
#include "catalogue/objinfo.h"
#include "players/orders.h"
#include "players/player.h"
#include "players/territory.h"
#include "poArchive.h"
#include "poDynCreate.h"
#include "shell/attributemap.h"
#include "shell/c3dengine.h"
#include "shell/gametime.h"
#include "shell/gateway.h"
#include "shell/jx.h"
#include "units/unitshape.h"
#include "world/combat.h"
#include "world/freespace.h"
#include "world/objectmap.h"
#include "world/objindex.h"
#include "world/tflag.h"

#include "oxemitter.h"
#include "oxnode.h"

#include <cmath>
#include <utility>
#include <vector>

#include "oxlockstep.h"

namespace {

poNDynCreate::factory<engineer> engineerFactory("engineer");

// Types 1 to 31 count as units and 32 to 70 as buildings, so the two ranges meet without a gap.
// The flag, at 138, lies outside both: an idle engineer never picks one, and it is converted only
// by order.
constexpr int32_t kFirstBuilding = 32;
constexpr int32_t kLastBuilding = 70;
constexpr int32_t kLastUnit = 31;
constexpr int32_t kFlag = 138;
constexpr int32_t kCommandCentre = 36;
// What an idle engineer never goes for: the APC, Bomber Copter, Def Tower, teleporter, bunker.
constexpr int32_t kNeverConverted[] = {15, 22, 40, 44, 46};
// A flag's territory changes hands by conversion.
constexpr int kConversionReason = 8;
// The beam leaves the engineer this high.
constexpr float kBeamHeight = 0.25f;
// Nothing nearer than this (squared) beats the first candidate.
constexpr float kFarthestSquared = 65536.0f;

// Rules out a target for the idle search. The caller passes both the current and the pending
// state, so an object about to walk off is skipped as well as one already walking.
bool isBusy(uint16_t s) {
    return s == GS_WALK || s == GS_DRIVE || s == GS_WAIT_FOR_PATH || s == GS_DESTROYED ||
           s == GS_MANUFACTURE_REPAIR;
}

// The pending state counts too: convertTick gives up as soon as a death is requested, before the
// dying state itself begins, so a target on its way out is not captured.
bool isDying(const commandObj& o) {
    return o.state == GS_DIE || o.state == GS_DYING || o.pendingState == GS_DIE ||
           o.pendingState == GS_DYING;
}

} // namespace

// A conversion runs through this table in a fixed order. The walk ends in onPathEnd, which queues
// ORDER_CONVERT; executeOrder then enters GS_ATTACK, faceTarget turns the engineer and goes on to
// GS_FIRE, and convertTick works there on each run until it calls stopWork, which leads back to
// GS_STAND.
const commandObj::stateHandler engineer::kStates[kStateCount] = {
    {static_cast<int (commandObj::*)()>(&combatRobot::waitHandler), GS_WAIT_FOR_PATH},
    {static_cast<int (commandObj::*)()>(&engineer::stand), GS_STAND},
    {static_cast<int (commandObj::*)()>(&combatRobot::walkHandler), GS_WALK},
    {static_cast<int (commandObj::*)()>(&engineer::convertTick), GS_FIRE},
    {static_cast<int (commandObj::*)()>(&engineer::faceTarget), GS_ATTACK},
    {static_cast<int (commandObj::*)()>(&combatRobot::dieHandler), GS_DIE},
    {static_cast<int (commandObj::*)()>(&combatRobot::dyingHandler), GS_DYING},
    {static_cast<int (commandObj::*)()>(&combatRobot::awaitAllClearHandler), GS_AWAIT_ALL_CLEAR},
};

engineer::engineer(const objpos& at, player* robotOwner)
    : combatRobot(kType, at, robotOwner, true) {
    leader = 0;
    progress = 0.0f;
    playSequence(sequences().idle, 0.0f, true);
    restoreAfterLoad();
}

engineer::engineer() {
    unitShape::reportDefaultUse();
}

engineer::~engineer() {
    if (dyn)
        return;
    freeBeam(beam);
}

const combatRobot::fightSequences& engineer::sequences() const {
    static const fightSequences s{
        0, 6, 8, {kNone, kNone, kNone}, {kNone, kNone, kNone}, {kNone, kNone, kNone}};
    return s;
}

const commandObj::stateHandler* engineer::stateTable(int& count) const {
    count = kStateCount;
    return kStates;
}

// Runs after construction and after a load, so the beam is made only when none is held; a second
// call keeps the one already there. The destructor frees it.
void engineer::restoreAfterLoad() {
    bindFireNode();
    if (!beam)
        beam = makeBeam(kBeamModel);
}

// The order of the fields is the archive's layout and must be the same for loading and saving. The
// target and the leader are stored as handles, so no pointer has to be mended afterwards. A bad
// progress value ends the load before the node and the beam are set up.
void engineer::serialize(poCArchive& archive, bool loading) {
    if (archive.serializeBase(*this, loading))
        robot::serialize(archive, loading);
    if (archive.isFailed())
        return;
    serializeMount(archive, loading);
    archive.serialize(target, loading);
    archive.serialize(leader, loading);
    archive.serialize(progress, loading);
    if (!loading || archive.isFailed())
        return;
    // Progress runs past 1 while a cease-fire holds the takeover back.
    if (!std::isfinite(progress) || progress < 0.0f) {
        archive.fail("engineer: progress %g is no share of work", double(progress));
        return;
    }
    restoreAfterLoad();
}

// GS_ATTACK and GS_FIRE fall to the default: the engineer holds its idle sequence while it turns
// and while it works, and the beam alone shows the conversion.
void engineer::enterState(uint16_t next) {
    switch (next) {
    case GS_STAND:
        // The idle countdown, then the second one the pursuit reads.
        combatRobot::enterState(next);
        break;
    case GS_WALK:
        playSequence(sequences().walk, 0.0f, true);
        break;
    case GS_DYING:
        playSequence(sequences().dying, 0.0f, false);
        break;
    default:
        playSequence(sequences().idle, 0.0f, true);
        break;
    }
}

// The beam starts out hidden here, and convertTick calls showBeam again for as long as the work
// goes on. That is why stopWork has no beam code: whatever ends the work, nothing more needs to be
// switched off.
void engineer::beforeStates() {
    if (beam)
        beam->setOption(OX_NODE_HIDDEN);
}

// A target is sought only while the idle sequence is the current one. Any other sequence except 4
// is first replaced by idle, so the search waits for the next call.
int engineer::stand() {
    if (currentSequence == sequences().idle)
        combat->acquireTarget();
    else if (currentSequence != 4)
        playSequence(sequences().idle, 0.0f, true);
    if (state == GS_STAND && guardHandle != 0)
        pursueTarget(idleCountdown.hasExpired());
    return 0;
}

// The three fields belong together: progress means something only for the present target, and a
// leader only among engineers on that target. Clearing the target also tells partners that this
// engineer leads no longer, since convertTick compares the leader's target with its own.
void engineer::clearWork() {
    target = 0;
    leader = 0;
    progress = 0.0f;
}

void engineer::stopWork() {
    clearWork();
    orders.nextOrder(0);
    setState(GS_STAND, __FILE__, __LINE__);
}

// ---------------------------------------------------------------------------------------------
// Orders and arrival

int engineer::executeOrder() {
    if (!orders.head)
        return sob::executeOrder();
    orderPacket& order = orders.head->packet;
    // Any order but a conversion abandons the shared work at once. Partners that had this engineer
    // as leader notice the cleared target on their next tick, and one of them takes over.
    if (order.type != ORDER_CONVERT)
        clearWork();
    if (order.type == ORDER_ATTACK_NME) {
        commandObj* on = unitShape::liveObject(order.getInt(0));
        if (!on)
            return sob::executeOrder();
        target = on->handleRecord.handle;
        objpos destination = updatePosition();
        // The destination starts as the engineer's own position and stays so when the target is
        // already in reach: within 1.0 of a building or flag, or within kUnitReachSquared of a
        // unit. The path is started even then, so near and far targets both go through onPathEnd.
        // A building or flag with no free space around it costs the order.
        if (unitShape::isBuildingOrFlag(on->objType)) {
            if (distanceTo(on) > 1.0f &&
                !findSpaceAroundNode(on->getNode(), this, on->updatePosition(), destination)) {
                orders.nextOrder(0);
                setState(GS_STAND, __FILE__, __LINE__);
                return 0;
            }
        } else if (destination.distanceSquaredXZ(on->updatePosition()) > kUnitReachSquared) {
            destination = on->updatePosition();
            sob::recalculateMoveXYZ(this, destination, on, 0);
        }
        startPathTo(destination, false);
        return 0;
    }
    if (order.type == ORDER_CONVERT) {
        // The target must be set before findLeader, because partners are matched by it. With no
        // leader found the engineer leads itself from zero; otherwise its own progress is
        // overwritten by the leader's on the first tick.
        target = order.getInt(0);
        leader = findLeader();
        if (leader == 0) {
            leader = handleRecord.handle;
            progress = 0.0f;
        }
        setState(GS_ATTACK, __FILE__, __LINE__);
        return 0;
    }
    return sob::executeOrder();
}

bool engineer::onPathEnd() {
    if (!orders.head || orders.head->packet.type != ORDER_ATTACK_NME)
        return sob::onPathEnd();
    // The handle is read before nextOrder, which removes the packet it comes from. The attack
    // order is then replaced by a conversion order on the same target, put in as an interrupt so
    // that it runs before whatever else is queued.
    const int32_t on = orders.head->packet.getInt(0);
    setState(GS_STAND, __FILE__, __LINE__);
    orders.nextOrder(0);
    orders.add(orderPacket(ORDER_CONVERT, on), ORDER_ADD_INTERRUPT);
    return true;
}

// ---------------------------------------------------------------------------------------------
// The work

int engineer::faceTarget() {
    if (getStun())
        return 0;
    commandObj* on = unitShape::liveObject(target);
    if (!on) {
        stopWork();
        return 0;
    }
    setHeading(direction::headingBetween(updatePosition(), on->updatePosition()), false);
    setState(GS_FIRE, __FILE__, __LINE__);
    return 0;
}

// Partners are engineers of the same owner with the same target handle. The query is centred on
// the target, not on this engineer, so two engineers on opposite sides of a large building still
// find each other within kLeaderReach of it.
template <class Visit> void engineer::forEachPartner(Visit&& visit) {
    commandObj* on = unitShape::liveObject(target);
    if (!on || !theObjectMap)
        return;
    // Collected first: a visit may change what the map's one query walks.
    std::vector<engineer*> found;
    theObjectMap->beginRadiusQuery(on->updatePosition(), kLeaderReach, OBJMAP_COMMAND);
    while (game_object* o = theObjectMap->nextInRadius(nullptr))
        if (auto* e = dynamic_cast<engineer*>(o);
            e && e != this && e->owner == owner && e->target == target)
            found.push_back(e);
    for (engineer* e : found)
        visit(*e);
}

int32_t engineer::findLeader() {
    int32_t found = 0;
    forEachPartner([&](engineer& e) {
        // A partner still walking to the target already has it set but has leader 0, so it is
        // passed over; the first partner with a leader of its own decides.
        if (found == 0)
            found = e.leader;
    });
    return found;
}

// Progress is left alone on purpose: it holds the copy taken from the last leader in convertTick,
// so the work carries on from there and does not start again.
void engineer::becomeLeader() {
    leader = handleRecord.handle;
    forEachPartner([&](engineer& e) { e.leader = handleRecord.handle; });
}

int engineer::convertTick() {
    commandObj* on = unitShape::liveObject(target);
    const bool goesOn = on && !(on->flags & kKilledFlag) && !isDying(*on);
    if (!goesOn) {
        stopWork();
        return 0;
    }
    objpos muzzleAt = muzzle();
    // The reach is tested on every tick for units, which can move away; buildings and flags are
    // exempt. An owner equal to the engineer's own covers the case where a partner or someone else
    // has already brought the target over to this side.
    const bool unitTooFar = !unitShape::isBuildingOrFlag(on->objType) &&
                            muzzleAt.distanceSquaredXZ(on->getGlobalCentre()) > kUnitReachSquared;
    if (unitTooFar || on->owner == owner || !on->isOnGround()) {
        stopWork();
        return 0;
    }
    showBeam(on);
    auto* lead = dynamic_cast<engineer*>(unitShape::liveObject(leader));
    if (!lead || lead->target != target) {
        becomeLeader();
        lead = this;
    }
    // A target of no health is taken at once.
    const float seconds = on->maxHealth * kSecondsPerHealth;
    // Each engineer adds its own step to the leader's progress, so the time shrinks with their
    // number. If the target's seconds come to 10, a 50 ms frame adds 50 / 10000 = 0.005: one
    // engineer needs 200 such frames, two need 100.
    const float step =
        seconds > 0.0f ? float(gameClock.getFrameTime()) / (seconds * 1000.0f) : 1.0f;
    lead->progress += step;
    if (lead != this)
        progress = lead->progress;
    // Only the leader completes the takeover, so it happens once however many engineers work.
    // During a cease-fire progress keeps growing past 1, and the leader's first tick after it
    // converts the target.
    if (lead != this || progress < 1.0f || ceaseFire)
        return 0;
    convertTarget();
    stopWork();
    return 0;
}

void engineer::showBeam(commandObj* on) {
    const objpos& centre = on->getGlobalCentre();
    const oxCVector3d to(centre.x, centre.y, centre.z);
    oxCNode* body = getNode();
    if (!beam || !body) {
        const objpos at = muzzle();
        drawBeamLine(to, oxCVector3d(at.x, at.y, at.z), oxCColour(255, 0, 255, 255));
        return;
    }
    oxCVector3d from = body->getPosition();
    from.y += kBeamHeight;
    aimBeam(beam, from, to);
    // The particles live as long as they take to reach the target.
    oxCNode* first = beam->getFirstChild();
    // Lifetime is horizontal distance over velocity: a target 3 away at velocity 2 gives 1.5. A
    // velocity of zero or less leaves the lifetime as it was, which also keeps the division valid.
    if (first && first->getNodeType() == OX_NODE_TYPE_EMITTER) {
        auto* emitter = static_cast<oxCEmitter*>(first);
        if (emitter->getVelocity() > 0.0f)
            emitter->setLifetime(std::sqrt(updatePosition().distanceSquaredXZ(centre)) /
                                 emitter->getVelocity());
    }
}

void engineer::convertTarget() {
    commandObj* on = target == -1 ? nullptr : unitShape::liveObject(target);
    if (!on || !owner)
        return;
    if (on->objType == kFlag) {
        auto* flag = dynamic_cast<terrFlag*>(on);
        if (territory* land = flag ? flag->getTerritory() : nullptr)
            land->changeOwner(owner, kConversionReason, true);
        return;
    }
    const int32_t handle = on->handleRecord.handle;
    // Read before the capture and the removals below, which can change the selection list. It
    // decides at the end whether the current command handle still refers to the captured object.
    const bool wasFirst =
        commandObj::selectionList.count > 0 && int32_t(commandObj::selectionList[0]) == handle;
    // A gate's cell marks are its owner's: taken off for the handover, put back after it.
    const bool gate = on->objType == wallgate::kType;
    if (gate)
        wallgate::markGateCell(0, on->getNode());
    on->captureBy(this);
    // The captured object must not stay under its former owner's command. If it is selected it
    // leaves through its own selection; otherwise its handle is struck from both the current and
    // the pending list.
    if (on->isSelected()) {
        on->selection.removeObject(on);
    } else {
        commandObj::selectionList.removeAll(uint32_t(handle));
        commandObj::pendingSelectionList.removeAll(uint32_t(handle));
    }
    commandObj::leadObject();
    if (wasFirst)
        commandObj::currentCommandHandle = 0;
    if (gate)
        wallgate::markGateCell(1, on->getNode());
    if (on->objType == kCommandCentre)
        owner->setTechLevel(on->upgradeLevel);
}

// ---------------------------------------------------------------------------------------------
// Looking for work

void engineer::idleUpdate() {
    if (unitShape::isAboard(*this))
        return;
    const int32_t now = int32_t(gameClock.getTime());
    // The subtraction is unsigned so that the interval still comes out right when the clock passes
    // the top of int32_t: from 2147483640 to -2147483640 gives 16.
    if (uint32_t(now) - uint32_t(lastIdleCheck) < uint32_t(kIdleCheckInterval))
        return;
    lastIdleCheck = now;
    ::battalion* pool = owner ? owner->getNullBattalion() : nullptr;
    // An engineer seeks its own work only when it has no active battalion, or when its battalion's
    // owner is the player's null battalion. Members of other active battalions are left to the
    // base behaviour.
    const bool inPool = !pool || !battalion || !battalion->active || battalion->owner == pool;
    commandObj* choice = nullptr;
    if (state == GS_STAND && !orders.head && inPool && repairersSent == 0 && theObjectMap) {
        const float reach = info ? info->visibleRange : 0.0f;
        const uint16_t region = attributeMap::getZone(int(position.x), int(position.z));
        std::vector<std::pair<commandObj*, float>> candidates;
        theObjectMap->beginRadiusQuery(position, reach, OBJMAP_COMMAND);
        float distance = 0.0f;
        while (game_object* found = theObjectMap->nextInRadius(&distance))
            candidates.push_back({static_cast<commandObj*>(found), distance});
        // The nearest candidate wins, except that a command centre beats everything: with a tank
        // at 25 and a centre at 400, the centre is chosen, and nothing but another centre replaces
        // it. The first candidate must lie below 65536, a distance of 256.
        float best = kFarthestSquared;
        bool centreChosen = false;
        const int slot = owner->getPlayerNumber();
        for (const auto& [c, d] : candidates) {
            const int32_t t = c->objType;
            bool excluded = false;
            for (int32_t never : kNeverConverted)
                excluded = excluded || t == never;
            const bool kind =
                (t >= kFirstBuilding && t <= kLastBuilding) || (t >= 1 && t <= kLastUnit);
            if (excluded || !kind || !c->owner || !owner->isEnemyOf(c->owner) ||
                attributeMap::getZone(int(c->position.x), int(c->position.z)) != region)
                continue;
            // The slot is checked against 0 to 8 before it indexes perPlayer, and a zero entry for
            // this player rules the candidate out. So does being carried aboard something.
            if (slot < 0 || slot >= 9 || c->perPlayer[slot] == 0 || unitShape::isAboard(*c))
                continue;
            // The type range is tested first because the cast to sob is meant for units only;
            // buildings never reach it.
            if (t >= 1 && t <= kLastUnit && static_cast<sob*>(c)->isSpyHidden())
                continue;
            if (!c->isOnGround() || isBusy(c->state) || isBusy(c->pendingState))
                continue;
            if (t == kCommandCentre) {
                choice = c;
                centreChosen = true;
            } else if (!centreChosen && d < best) {
                best = d;
                choice = c;
            }
        }
    }
    // With no target, or when the engineer is not free to look for one, the robot's own idle
    // behaviour takes over. Otherwise a plain attack order is queued and executeOrder treats it
    // just like one given by the player.
    if (!choice) {
        robot::idleUpdate();
        return;
    }
    orderPacket attack(ORDER_ATTACK_NME, choice->handleRecord.handle);
    attack.setPositionAt(1, choice->updatePosition());
    orders.add(attack, 0);
}
