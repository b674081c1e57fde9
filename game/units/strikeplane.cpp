// The planes' shared run: the strike order, the marker, the loop and the end of the path.
#include "units/strikeplane.h"

#include "buildings/nodeutil.h"
#include "catalogue/objinfo.h"
#include "players/gameplayers.h"
#include "players/orders.h"
#include "players/player.h"
#include "poArchive.h"
#include "poDynCreate.h"
#include "shell/attributemap.h"
#include "shell/c3dengine.h"
#include "shell/gateway.h"
#include "units/unitshape.h"
#include "world/combat.h"

#include "oxanimator.h"
#include "oxnode.h"
#include "oxpath.h"

#include "oxlockstep.h"

namespace {

// The marker floats this far over the target, and this much more over high ground.
constexpr float kMarkerHeight = 2.0f;
constexpr float kHighGroundLift = 4.0f;
constexpr uint32_t kHighGround = 0x10000000u;

} // namespace

// The casts are needed because standStill and strike belong to this class while the table holds
// pointers to members of commandObj.
const commandObj::stateHandler strikePlane::kStates[kStateCount] = {
    {static_cast<int (commandObj::*)()>(&strikePlane::standStill), GS_STAND},
    {static_cast<int (commandObj::*)()>(&strikePlane::strike), GS_ATTACK},
    {&game_object::markDead, GS_DIE},
};

// The derived constructor must call restoreNodes() itself, because that step is still pure virtual
// while this body runs.
strikePlane::strikePlane(int32_t type, const objpos& at, player* unitOwner, const char* gunNode)
    : vehicle(type, at, unitOwner),
      mount(getNode() ? nodeUtil::findNodeOrNull(getNode(), gunNode) : nullptr) {
    strikeTarget = objpos(0.0f, 0.0f, 0.0f);
    unitShape::attachOwnCombat(*this);
    unitShape::enterWorld(*this);
    setPositionFrom(at);
    bombDropped = false;
    targetMarker = nullptr;
}

strikePlane::strikePlane() {
    unitShape::reportDefaultUse();
}

strikePlane::~strikePlane() {
    if (dyn)
        return;
    if (firingSamples)
        loop.stopAll(*firingSamples);
    dropMarker();
}

// The order of the fields is the saved format, the same for saving and loading. A failed archive
// returns before the mount is touched, and a failed load returns before the nodes are looked up
// again.
void strikePlane::serialize(poCArchive& archive, bool loading) {
    if (archive.serializeBase(*this, loading))
        vehicle::serialize(archive, loading);
    if (archive.isFailed())
        return;
    mount.serialize(archive, loading);
    archive.serialize(strikeTarget, loading);
    archive.serialize(bombDropped, loading);
    if (!loading || archive.isFailed())
        return;
    // Nodes, wings and sample pointers are not saved, so they are found again from the loaded
    // model. This has to come before the slots are cleared, since it is what sets firingSamples.
    restoreNodes();
    if (firingSamples)
        firingSamples->clearSlots();
}

void strikePlane::resetLoop() {
    loop.slot = 0;
    // The slots are shared by the planes of a class, so next is kept while it is within 0 to 2 and
    // goes back to 0 only beyond that.
    if (firingSamples && firingSamples->next > 2)
        firingSamples->next = 0;
    loop.countdown = firingLoop::kRefreshUpdates;
    for (uint32_t& instance : loop.instances)
        instance = 0;
}

// Type 0, a type beyond the table and an empty table entry all give 0, which callers can compare
// against without a check of their own.
float strikePlane::weaponRange(int weapon) {
    const OBJ_TYPE type = combat ? combat->getWeaponType() : 0;
    if (type <= 0 || type >= kObjectTypes || !objectInfoTable[type])
        return 0.0f;
    return objectInfoTable[type]->getTargetMaxRange(weapon);
}

void strikePlane::enterState(uint16_t newState) {
    if (newState == GS_STAND && !unitShape::isAboard(*this))
        combat->resetAggression();
}

int strikePlane::update() {
    game_object::update();
    // enterState() is handed over before runStateHandler(), so the work of entering a state comes
    // ahead of its handler in the tick.
    takeOverState([this](uint16_t s) { enterState(s); });
    if (extraQuery1())
        flags |= kKeptFlag;
    runStateHandler(kStates, kStateCount);
    combat->extraHook12();
    if (firingSamples)
        loop.keep(*firingSamples, unitShape::soundPlace(*this));
    return vehicle::showTargetMarker();
}

int strikePlane::executeOrder() {
    int result = 0;
    if (orders.head && (orders.head->packet.type == ORDER_ATTACK ||
                        orders.head->packet.type == ORDER_ATTACK_NME)) {
        const orderPacket& order = orders.head->packet;
        // The two orders keep their target in different places: ORDER_ATTACK through
        // getTargetPosition(), ORDER_ATTACK_NME as the position at index 1.
        const objpos target =
            order.type == ORDER_ATTACK ? order.getTargetPosition() : order.positionAt(1);
        createStrikePath(target);
        setState(GS_ATTACK, __FILE__, __LINE__);
        strikeTarget = target;
    } else {
        result = sob::executeOrder();
    }
    // The run takes the plane to its end: nothing more is queued without a replace.
    orders.flags &= uint8_t(~orderList::open);
    return result;
}

void strikePlane::showMarker() {
    // strike() calls this every tick until the drop, so an existing marker ends it at once. Planes
    // of other players get none on this machine.
    if (targetMarker || !the3dEngine || !owner || owner != getLocalPlayer())
        return;
    objpos at = strikeTarget;
    at.y += kMarkerHeight;
    // The cell is found by cutting off the fractions: x 20.7 and z 31.2 read cell 20, 31. A target
    // at height 0 gets its marker at 2, or at 6 on high ground.
    if (attributeMap::getCell(int(at.x), int(at.z)) & kHighGround)
        at.y += kHighGroundLift;
    // A marker that cannot be made is left out; the run goes on.
    targetMarker =
        the3dEngine->createModel(at.x, at.y, at.z, markerModel(), oxCColour(0, 0, 0, 255));
    if (!targetMarker)
        return;
    targetMarker->clearOption(OX_NODE_ON_GROUND);
    nodeUtil::setShadowModes(targetMarker, 0, 0);
    nodeUtil::setTreeAlpha(targetMarker, false, 0.5f);
}

void strikePlane::dropMarker() {
    if (!targetMarker)
        return;
    if (the3dEngine)
        the3dEngine->freeModel(targetMarker, 0);
    // Cleared so that a second call, such as the destructor's after a drop, finds nothing to free.
    targetMarker = nullptr;
}

// The order matters: approach() may set bombDropped, and the check after it then removes the
// marker in the same tick. The end of the path is tested apart from the drop, so a plane that
// never came into range is removed too.
int strikePlane::strike() {
    if (firingSamples)
        loop.start(*firingSamples, unitShape::soundPlace(*this));
    if (!bombDropped) {
        showMarker();
        approach();
    }
    if (bombDropped)
        dropMarker();
    oxCPath* run = flightPath;
    // Without a path (no attack order ran) the strike ends as at the path's end.
    if (!run || run->getMode() == oxANIMATOR_FINISHED)
        flags |= kDeadFlag;
    return 0;
}
