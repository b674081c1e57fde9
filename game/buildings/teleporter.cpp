// teleporter: the charge, the look of the arms, portal, sparks and light, boarding, sending and
// the destination test.
#include "buildings/teleporter.h"

#include "ai/transport.h"
#include "audio/sfxtable.h"
#include "buildings/buildingcatalogue.h"
#include "buildings/buildingframe.h"
#include "buildings/nodeutil.h"
#include "catalogue/objinfo.h"
#include "ingame/userinterface.h"
#include "oxdummy.h"
#include "oxlight.h"
#include "oxnode.h"
#include "oxscaler.h"
#include "oxspinner.h"
#include "players/gameplayers.h"
#include "players/player.h"
#include "poArchive.h"
#include "poDynCreate.h"
#include "shell/c3dengine.h"
#include "shell/gateway.h"
#include "world/dummypanel.h"
#include "world/objectmap.h"

#include "oxlockstep.h"

namespace {

// Runs a building that charges, opens a portal and sends its passengers to an ordered point. Each
// update starts a charge when one is due, moves the arms, portal and sparks a step on, then runs
// the handler of the current state from kStates. The charged flag gates boarding, and sending the
// last passenger clears it, which leads to the next charge. The look lags behind the state on
// purpose: releaseCargo waits for animations that updateEffects starts, so the effects must be
// advanced in each update for cargo to leave.
poNDynCreate::factory<teleporter> factory("teleporter");

constexpr int kSparkModel = 328;
constexpr int32_t kChargingVoice = 391;
constexpr int32_t kChargedVoice = 390;
// The message log's line for a charged teleporter.
constexpr int kChargedText = 237;
constexpr int32_t kArrivalSound = 331;
constexpr uint32_t kNotYetPlaced = 0x8000;
constexpr float kArmSeconds = 0.5f;
constexpr float kMarkerLift = 0.5f;
constexpr float kArrivedAlpha = 0.3f;
const oxCVector3d kPortalOpen(0.8f, 1.0f, 0.8f);
const oxCVector3d kPortalClosed(0.0f, 0.0f, 0.0f);

bool isLocal(const player* p) {
    return p && p == getLocalPlayer();
}

void showNode(oxCNode* n, bool shown) {
    if (!n)
        return;
    if (shown)
        n->clearOption(OX_NODE_HIDDEN);
    else
        n->setOption(OX_NODE_HIDDEN);
}

// An effect node of the spark model, hidden; null without an engine or model.
oxCNode* sparkNode() {
    // The model is created at the origin, so it stays hidden until a caller has linked or moved it
    // and updateEffects shows it.
    oxCNode* n = the3dEngine ? the3dEngine->createModel(0.0f, 0.0f, 0.0f, kSparkModel, oxCColour())
                             : nullptr;
    if (n) {
        n->clearOption(kNotYetPlaced);
        n->setOption(OX_NODE_HIDDEN);
    }
    return n;
}

// A missing node or animator counts as finished, so a model without arms or portal cannot stall
// the sequence that waits on it.
bool animationFinished(oxCNode* n) {
    oxCAnimator* a = n ? n->getAnimator() : nullptr;
    return !a || a->isFinished();
}

} // namespace

// The casts turn teleporter's own steps into commandObj member pointers, which is valid only
// because update runs this table on a teleporter. States without a row here have no step of their
// own.
const commandObj::stateHandler teleporter::kStates[kStateCount] = {
    {static_cast<int (commandObj::*)()>(&teleporter::chargeStep), GS_MANUFACTURE},
    buildingFrame::kDyingEntry,
    buildingFrame::kUnloadEntry,
    {static_cast<int (commandObj::*)()>(&teleporter::sendStep), kSendState},
    buildingFrame::kDieEntry,
    {static_cast<int (commandObj::*)()>(&teleporter::awaitAllClearStep), GS_AWAIT_ALL_CLEAR},
    buildingFrame::kBuildEntry,
};

teleporter::teleporter() : charge(kChargeTime) {}

teleporter::teleporter(const objpos& at, player* newOwner)
    : cargoBuilding(kType, at, newOwner), charge(kChargeTime) {
    setPositionFrom(at);
    buildingFrame::joinLiveList(*this);
    charged = 0;
    buildingFrame::setCapacities(*this, *findBuildingRow(kType));
    // The light can be set up only after this call, which finds it in the model.
    bindNodes();
    if (light) {
        light->setOption(OX_NODE_HIDDEN);
        if (auto* l = dynamic_cast<oxCLight*>(light))
            l->setState(OX_LIGHT_OFF);
    }
    // The portal starts closed.
    if (auto* scaler = dynamic_cast<oxCScaler*>(portal)) {
        scaler->setStartScale(kPortalOpen);
        scaler->setEndScale(kPortalClosed);
        scaler->setMode(oxANIMATOR_PLAYONCE);
    }
    setState(GS_WORK, "teleporter", __LINE__);
    if (aiTransportManager* manager = findTransportManager(owner))
        manager->setTeleporter(handleRecord.handle);
}

teleporter::~teleporter() {
    if (dyn)
        return;
    // Only the marker is freed by hand. It was never linked under the building's model, whereas
    // the sparks were relinked to nodes of it.
    if (marker && the3dEngine)
        the3dEngine->freeModel(marker, 0);
    marker = nullptr;
    if (aiTransportManager* manager = findTransportManager(owner))
        manager->resetTeleporterQueue();
}

// Looks the moving parts up by name pattern in the building's model. A part that is not found
// stays null, and the methods that use it skip it. The portal is left hidden, so a restore must
// show it again afterwards.
void teleporter::bindNodes() {
    oxCNode* model = node;
    portal = model ? nodeUtil::findNodeOrNull(model, "scaler*") : nullptr;
    armA = model ? nodeUtil::findNodeOrNull(model, "s_arma*") : nullptr;
    armB = model ? nodeUtil::findNodeOrNull(model, "s_armb*") : nullptr;
    light = model ? nodeUtil::findNodeOrNull(model, "light*") : nullptr;
    showNode(portal, false);
    for (oxCNode* arm : {armA, armB})
        if (auto* spinner = dynamic_cast<oxCSpinner*>(arm))
            spinner->setAxis(oxAxis(2));
    // Made once: a second binding (a restore) keeps them.
    struct {
        // The struct holds references to the members, so assigning s.spark below fills sparkA or
        // sparkB itself.
        const char* pattern;
        oxCNode*& spark;
    } sparks[] = {{"d_fxsparka*", sparkA}, {"d_fxsparkb*", sparkB}};
    for (auto& s : sparks) {
        oxCNode* at = model ? nodeUtil::findNodeOrNull(model, s.pattern) : nullptr;
        if (!at || s.spark)
            continue;
        s.spark = sparkNode();
        if (s.spark)
            s.spark->relink(at);
    }
    if (!marker)
        marker = sparkNode();
    chargeStarted = 0;
}

// The arms turn a quarter circle in opposite senses: raising takes armA from 360 down to 270 and
// armB from 0 up to 90, and lowering swaps both pairs. They share one start time and one duration,
// which is why armsFinished needs to ask only armA.
void teleporter::moveArms(bool raise, oxAnimatorMode mode) {
    const float a[2] = {raise ? 360.0f : 270.0f, raise ? 270.0f : 360.0f};
    const float b[2] = {raise ? 0.0f : 90.0f, raise ? 90.0f : 0.0f};
    for (auto [arm, range] : {std::pair{armA, a}, std::pair{armB, b}}) {
        auto* spinner = dynamic_cast<oxCSpinner*>(arm);
        if (!spinner)
            continue;
        spinner->setMinAngle(range[0]);
        spinner->setMaxAngle(range[1]);
        spinner->setDuration(kArmSeconds);
        spinner->setStartTime(oxCAnimator::getTime());
        spinner->setMode(mode);
    }
}

void teleporter::showPortal(bool open, oxAnimatorMode mode) {
    // Only opening changes the node's visibility. A closing portal must stay visible while it
    // shrinks, and ends at scale zero.
    if (open)
        showNode(portal, true);
    showNode(light, open);
    if (auto* l = dynamic_cast<oxCLight*>(light))
        l->setState(open ? OX_LIGHT_ON : OX_LIGHT_OFF);
    if (auto* scaler = dynamic_cast<oxCScaler*>(portal)) {
        scaler->setStartScale(open ? kPortalClosed : kPortalOpen);
        scaler->setEndScale(open ? kPortalOpen : kPortalClosed);
        scaler->setStartTime(oxCAnimator::getTime());
        scaler->setMode(mode);
    }
}

bool teleporter::armsFinished() const {
    return animationFinished(armA);
}

bool teleporter::portalFinished() const {
    return animationFinished(portal);
}

// The flags armsRaised and portalShown record which movement was last ordered, while the animators
// tell whether it has ended. Opening raises the arms first and then grows the portal; closing runs
// the other way round. At most one closing movement starts per call, so the portal has begun to
// shrink before the arms are considered.
void teleporter::updateEffects() {
    switch (state) {
    case GS_WORK:
    case GS_UNLOAD:
        if (charged) {
            if (!armsRaised) {
                moveArms(true, oxANIMATOR_PLAYONCE);
                armsRaised = 1;
            }
            if (armsFinished() && !portalShown) {
                showPortal(true, oxANIMATOR_PLAYONCE);
                portalShown = 1;
            }
        } else {
            chargeStarted = 0;
        }
        break;
    case GS_MANUFACTURE:
    case kSendState:
        if (portalShown) {
            showPortal(false, oxANIMATOR_PLAYONCE);
            portalShown = 0;
        } else if (portalFinished() && armsRaised) {
            moveArms(false, oxANIMATOR_PLAYONCE);
            armsRaised = 0;
        }
        break;
    default:
        break;
    }
    // Sparks fly from the moment the arms are up until the portal is fully open, and again while
    // it closes, ending when the arms start down.
    const bool sparks = armsRaised && armsFinished() && !(portalShown && portalFinished());
    showNode(sparkA, sparks);
    showNode(sparkB, sparks);
    showNode(marker, state == kSendState);
}

void teleporter::restoreEffects() {
    // The finished mode puts each part at the end of its movement, so a loaded teleporter does not
    // replay its opening.
    moveArms(armsRaised != 0, oxANIMATOR_FINISHED);
    if (portalShown)
        showNode(portal, true);
    showPortal(portalShown != 0, oxANIMATOR_FINISHED);
}

int teleporter::update() {
    game_object::update();
    // A teleporter of the neutral owner never begins to charge. For the others this also starts
    // the recharge, once an emptied teleporter is back in GS_WORK.
    if (!charged && state == GS_WORK && !buildingFrame::isNeutral(owner)) {
        charge.start(kChargeTime);
        // Whenever the local player's teleporter starts charging (not only in a level's first
        // frames).
        if (isLocal(owner))
            playInterfaceSound(kChargingVoice);
        chargeStarted = 1;
        refreshCommandPanel();
        setState(GS_MANUFACTURE, "teleporter", __LINE__);
    }
    applyPendingState();
    updateEffects();
    if (extraQuery1())
        flags |= kKeptFlag;
    runStateHandler(kStates, kStateCount);
    updateDoor();
    return 0;
}

int teleporter::chargeStep() {
    // Stun or infection does not pause the timer, it only holds back the completion. If the 150000
    // ms run out during a stun, the teleporter is charged in the first step after it.
    if (getStun() || isInfected() || charge.getRemaining() > 0)
        return 0;
    if (isLocal(owner)) {
        owner->getMessageLog().postText(kChargedText);
        playInterfaceSound(kChargedVoice);
    }
    charged = 1;
    setState(GS_WORK, "teleporter", __LINE__);
    return 0;
}

int teleporter::sendStep() {
    if (getStun() || isInfected())
        return 0;
    releaseCargo(true);
    return 0;
}

int teleporter::awaitAllClearStep() {
    if (aiTransportManager* manager = findTransportManager(owner))
        manager->checkTeleporterLoaded(handleRecord.handle);
    return 0;
}

int teleporter::executeOrder() {
    const order* head = orders.head;
    // The marker goes 0.5 above the destination of the order at the head of the queue. It stays
    // hidden until the state is kSendState.
    if (head && (head->packet.type == ORDER_UNLOAD || head->packet.type == ORDER_TELEPORT) &&
        marker) {
        objpos at = head->packet.getPosition();
        marker->setTranslation(oxCVector3d(at.x, at.y + kMarkerLift, at.z), OX_TRANSFORM_SET);
    }
    return building::executeOrder();
}

// Boarding needs a finished charge. Types 20 to 26 and 32 to 70 are refused, among them this
// building's own type 44, and so is the flag.
bool teleporter::canCarry(game_object* object) {
    if (!charged || !object)
        return false;
    const int32_t t = object->objType;
    return !(t >= 20 && t <= 26) && !(t >= 32 && t <= 70) && t != kFlagType;
}

void teleporter::panelOrder(int kind, int code, int arg, bool alt, int index) {
    // While any order is queued, panel commands are dropped, not appended.
    if (orders.head)
        return;
    cargoBuilding::panelOrder(kind, code, arg, alt, index);
}

// The point lies 1.8 in front along negative z before turning. At heading 90 the offset (0, -1.8)
// becomes (-1.8, 0). The returned reference is to a member that the next call overwrites.
objpos& teleporter::getEntryPoint() {
    entryPoint = objpos(position.x, position.y, position.z - 1.8f);
    alignExit(entryPoint);
    return entryPoint;
}

objpos& teleporter::getExitPointFor(commandObj* passenger) {
    // A passenger counts as inside only if its inCargo still resolves to an existing object. A
    // null passenger gets the outside point.
    const bool inside =
        passenger && passenger->inCargo && obj_index_list::getObject(passenger->inCargo) != nullptr;
    exitPoint = inside ? objpos(position.x + 1.5f, position.y, position.z - 2.7f)
                       : objpos(position.x - 3.3f, position.y, position.z - 2.7f);
    alignExit(exitPoint);
    return exitPoint;
}

// Called repeatedly, it gives null until the look allows a passenger out. Unloading on the spot
// waits for the fully open portal; sending waits for the portal to close.
commandObj* teleporter::releaseCargo(bool teleport) {
    if (state == GS_UNLOAD) {
        if (!(portalShown && portalFinished()))
            return nullptr;
        commandObj* out = cargoBuilding::releaseCargo(false);
        if (out)
            playInterfaceSound(kArrivalSound);
        return out;
    }
    if (state != kSendState)
        return cargoBuilding::releaseCargo(teleport);
    // updateEffects lowers the arms only after the portal has shut, so raised arms at rest mean
    // that it is still closing.
    if (armsRaised && armsFinished())
        return nullptr;
    commandObj* out = cargoBuilding::releaseCargo(true);
    if (!out)
        return nullptr;
    playInterfaceSound(kArrivalSound);
    if (out->node) {
        out->node->setOpacityOverride(kArrivedAlpha);
        out->node->setOption(OX_NODE_OPACITY_OVERRIDE);
    }
    // One charge covers the whole load, so it is spent only when the last passenger has gone.
    if (passengers.count == 0) {
        charged = 0;
        if (aiTransportManager* manager = findTransportManager(owner))
            manager->resetTeleporterQueue();
    }
    return out;
}

void teleporter::alignExit(objpos& p) {
    oxCNode* n = getNode();
    // The heading is cut to whole degrees and brought into 0..359, so -90 becomes 270.
    int h = n ? int(n->getRotation().y) % 360 : 0;
    if (h < 0)
        h += 360;
    const float px = position.x, pz = position.z;
    // Both offsets are taken before p changes, because each turned coordinate needs the other's
    // old value.
    const float dx = p.x - px, dz = p.z - pz;
    switch (h) {
    case 90:
        p.x = px + dz;
        p.z = pz - dx;
        break;
    case 180:
        p.x = px - dx;
        p.z = pz - dz;
        break;
    case 270:
        p.x = px - dz;
        p.z = pz + dx;
        break;
    default:
        break;
    }
}

int teleporter::getChargeTimeLeft() {
    return int(charge.getRemaining());
}

bool teleporter::canSeeDestination(game_object* asking, const objpos& p) {
    if (!asking || !theObjectMap)
        return false;
    std::vector<std::pair<game_object*, float>> near;
    theObjectMap->beginRadiusQuery(p, kSeeingRadius, OBJMAP_COMMAND);
    float d2 = 0.0f;
    while (game_object* o = theObjectMap->nextInRadius(&d2))
        near.emplace_back(o, d2);
    oxCDummy from, to;
    to.setTranslation(oxCVector3d(p.x, p.y, p.z), OX_TRANSFORM_SET);
    for (auto [o, distance] : near) {
        if (!o->owner || !asking->owner || !asking->owner->isFriendOf(o->owner) || o->objType < 1 ||
            o->objType > 70 || !o->info)
            continue;
        const float range = o->info->visibleRange;
        // The query yields squared distances, so the range is squared too: a range of 8 admits
        // values up to 64. Ranges above kSeeingRadius gain nothing, as the query ends there.
        if (distance > range * range)
            continue;
        const objpos at = o->livePosition();
        // The sight line starts at half the object's height, not at its foot.
        from.setTranslation(oxCVector3d(at.x, at.y + o->info->size.y * 0.5f, at.z),
                            OX_TRANSFORM_SET);
        if (nodeUtil::hasLineOfSight(&from, &to, false))
            return true;
    }
    return false;
}

void teleporter::serialize(poCArchive& archive, bool loading) {
    archive._isFirstSerialize("teleporter");
    archive.serialize(charge, loading);
    if (archive.serializeBase(*this, loading))
        cargoBuilding::serialize(archive, loading);
    for (uint8_t* b : {&charged, &armsRaised, &portalShown, &chargeStarted})
        archive.serialize(b, 1, 1, loading);
    if (loading && !archive.isFailed()) {
        // The nodes must be bound before the effects are restored, since binding hides the portal
        // and supplies the parts that are moved.
        bindNodes();
        restoreEffects();
    }
}
