// powerup: pickups and mission objects: construction, the collection rules, the per-frame update
// with the effects in their order, putting a mission object down, the saved form and the shared
// state of every pickup.
#include "buildings/powerup.h"

#include "audio/sfxtable.h"
#include "buildings/nodeutil.h"
#include "catalogue/objinfo.h"
#include "ingame/minimap.h"
#include "oxanimator.h"
#include "oxnode.h"
#include "players/gameplayers.h"
#include "players/multorder.h"
#include "players/player.h"
#include "players/territory.h"
#include "poArchive.h"
#include "poDynCreate.h"
#include "shell/attributemap.h"
#include "shell/c3dengine.h"
#include "shell/gametime.h"
#include "shell/gateway.h"
#include "shell/jx.h"
#include "world/building.h"
#include "world/cargovehicle.h"
#include "world/comandob.h"
#include "world/freespace.h"
#include "world/objecthandler.h"
#include "world/objectmap.h"
#include "world/objindex.h"
#include "world/tflag.h"

#include <algorithm>

#include "oxlockstep.h"

// Splits taking an object from what it does: collect() only notes who took it and which effect is
// due, and the next update() runs applyEffects() and then the collecting animation. A pickup ends
// there, when update() returns 1; a mission object stays with its carrier until placeOnGround()
// makes it collectable again. Collector, carrier and teleported unit are kept as handles and
// looked up at each use, so one that has died is simply not found. The constructor and destructor
// keep the shared lists in step, and the spawner reads those lists to decide where and whether to
// make more.
int64_t shadesUntil = 0;
std::vector<powerup*> pickupList;
// Runs parallel to vacatedPickupTimes: the same index in both is one place and the time at which
// it is free again. Entries must be added and removed in pairs.
std::vector<oxCVector3d> vacatedPickupPositions;
std::vector<int64_t> vacatedPickupTimes;
// While set, the spawner's next run only starts its first wait and clears the type mask.
bool pickupSpawnerPending = true;
int64_t nextPickupCheckTime = 0;
// Bit k stands for the type kFirstPickup + k and is set while that type is still to be dealt in
// this cycle. 0 makes the next draw start a full cycle.
int32_t pickupTypeMask = 0;

namespace {

poNDynCreate::factory<powerup> factory("powerup");

constexpr int32_t kCampaign = 1;
constexpr int32_t kComputerKind = 2;
constexpr int32_t kMaxLevel = 3;
constexpr int32_t kApcType = 15;
constexpr int32_t kTransportHeli = 22;
constexpr int32_t kCommandCentre = 36;
constexpr int32_t kConstructionRobot = 9;
constexpr float kAllegianceRadius = 10.0f;
// The highest limit that a cash pickup raises an account to; an account whose limit is already
// there or above keeps it.
constexpr float kCashCeiling = 20000.0f;
constexpr int kVirusSeconds = 10;
constexpr int kStunTime = 5000;

// Indexed by object type minus kFirstPickup, so the order must follow the type numbers. The
// trailing space belongs to each string and counts in a comparison.
const char* const kIdentifiers[] = {
    "OT_PICK_EXPERIENCE_SLV ",
    "OT_PICK_EXPERIENCE_GLD ",
    "OT_PICK_STRENGTH_SLV ",
    "OT_PICK_STRENGTH_GLD ",
    "OT_PICK_ARMOUR_SLV ",
    "OT_PICK_ARMOUR_GLD ",
    "OT_PICK_SPEED_SLV ",
    "OT_PICK_SPEED_GLD ",
    "OT_PICK_HEALTH_SLV ",
    "OT_PICK_HEALTH_GLD ",
    "OT_PICK_CASH_SLV ",
    "OT_PICK_CASH_GLD ",
    "OT_PICK_ROBOTS_SLV ",
    "OT_PICK_ALLEGIANCE_SLV ",
    "OT_PICK_AIRSTRIKE_SLV ",
    "OT_PICK_TELEPORT_SLV ",
    "OT_PICK_RADIATION_SLV ",
    "OT_PICK_REVEAL_MAP_SLV ",
    "OT_PICK_SUPER_HALLORAN_ROCKET_FUEL_SLV ",
    "OT_PICK_NORTHLIGHT_SHADES_SLV ",
    "OT_PICK_VIRUS_SLV ",
    "OT_PICK_DEFENCELESS_SLV ",
};

// The voice sound of the types 143..155, 161 and 162 (0: none).
int32_t voiceOf(int32_t type) {
    // Neighbouring types share a sound up to 152. The numbers skip from 476 to 478 and 480, so
    // they cannot be computed from the type.
    switch (type) {
    case 143:
    case 144:
        return 471;
    case 145:
    case 146:
        return 472;
    case 147:
    case 148:
        return 473;
    case 149:
    case 150:
        return 474;
    case 151:
    case 152:
        return 475;
    case 153:
        return 476;
    case 154:
        return 478;
    case 155:
        return 480;
    case 161:
        return 485;
    case 162:
        return 486;
    default:
        return 0;
    }
}

// Slot 0 owns whatever nobody carries. enemiesOf() starts at slot 1 and so never returns it.
player* neutralPlayer() {
    return cJxGamePlayers::getPlayer(0);
}

// The object a handle names while it lives; null otherwise.
commandObj* liveObject(int32_t handle) {
    // Handles are kept over many frames and through a saved game, so the object may be gone by
    // now; validity is tested before the lookup.
    if (handle == 0 || handle == -1 || !obj_index_list::isValidHandle(handle))
        return nullptr;
    return obj_index_list::getObject(handle);
}

// An object that is not a command object gives 0, which liveObject() later answers with null, so
// an effect waiting for it finds no collector.
int32_t handleOf(game_object* object) {
    auto* command = dynamic_cast<commandObj*>(object);
    return command ? command->handleRecord.handle : 0;
}

// The candidate of a draw among n. The generator can answer n itself, which takes the last.
size_t drawIndex(size_t n) {
    // n must be at least 1: with 0 the fallback n - 1 would wrap round to a huge index. The
    // callers test for an empty list first.
    const auto index = size_t(gameRandom.get(float(n)));
    return index < n ? index : n - 1;
}

void showIf(oxCNode* node, bool shown) {
    if (!node)
        return;
    if (shown)
        node->clearOption(OX_NODE_HIDDEN);
    else
        node->setOption(OX_NODE_HIDDEN);
}

void setAlpha(oxCNode* node, float alpha) {
    if (node)
        node->setOpacityOverride(alpha);
}

int32_t frameNumber() {
    return gameClock.getFrameCount();
}

// Every stored object of the player for the types.
template <class F> void forEachStored(player* p, int32_t first, int32_t last, F fn) {
    // The store's size is read again on every pass, and empty slots are skipped.
    if (!p)
        return;
    for (int32_t type = first; type <= last; ++type)
        for (int32_t slot = 0; slot < p->getStoreSize(type); ++slot)
            if (commandObj* object = p->getStored(type, slot))
                fn(object);
}

// The enemy players of the player among slots 1 .. count - 1.
std::vector<player*> enemiesOf(player* of) {
    std::vector<player*> enemies;
    if (!of)
        return enemies;
    // The question is put from the side of the given player only; whether the other side sees it
    // the same way is not asked.
    for (int32_t slot = 1; slot < cJxGamePlayers::getNumPlayers(); ++slot) {
        player* p = cJxGamePlayers::getPlayer(slot);
        if (p && p != of && of->isEnemyOf(p))
            enemies.push_back(p);
    }
    return enemies;
}

// One armour level more (up to 3): the type's armour scaled by it, the health keeping its share.
void raiseArmour(commandObj* object) {
    if (object->armourLevel >= kMaxLevel)
        return;
    // The level goes up even for an object without a limit on its health; only the scaling below
    // is left out for it.
    ++object->armourLevel;
    // An indestructible object stays so.
    if (object->maxHealth == -1.0f)
        return;
    const float oldMaximum = object->maxHealth;
    const float armour = object->info ? object->info->getArmour() : 0.0f;
    // Computed from the type's armour and not from the old maximum, so levels add up and do not
    // compound. With armour 200 the first level gives 230 and the third 290; health 100 of 200
    // becomes 115 of 230.
    object->maxHealth = armour * (1.0f + 0.15f * float(object->armourLevel));
    // Without a maximum there is no share to keep: the health stays what it was.
    if (oldMaximum > 0.0f)
        object->health = object->maxHealth * (object->health / oldMaximum);
}

void raise(int32_t& level) {
    level = std::min(level + 1, kMaxLevel);
}

// The flags of the territory-flag list that a pickup may go to or a unit jump to: entries up to
// the smaller of the list's and the territories' counts, not hidden.
template <class F> void forEachShownFlag(F fn) {
    // A negative territory count is raised to 0 before the cast, which would otherwise turn it
    // into a huge size and lift the limit.
    const size_t n = std::min(terrFlag::flagList.size(), size_t(std::max(numTerritories, 0)));
    for (size_t j = 0; j < n; ++j) {
        terrFlag* flag = terrFlag::flagList[j];
        if (flag && !flag->isHidden())
            fn(flag);
    }
}

oxCVector3d nodePosition(drawnObj* object) {
    if (object->node)
        return object->node->getPosition();
    return oxCVector3d(object->position.x, object->position.y, object->position.z);
}

} // namespace

// ---- construction and destruction ------------------------------------------------------------

powerup::powerup() {
    if (!dyn)
        poCArchive::poErr.ignore("%s", "Default constructor only for use by serialization");
}

powerup::powerup(const objpos& at, int32_t objectType, player* newOwner)
    : game_object(newOwner, objectType) {
    position = at;
    setPositionFrom(at);
    if (theObjectHandler)
        theObjectHandler->addLast(this);
    lifetime.clear();
    // The same timer later measures the collecting animation, and it starts afresh when a mission
    // object is put down.
    lifetime.start(isMissionObjectType(objectType) ? kMissionObjectLife : kPickupLife);
    dropDelay.clear();
    if (node) {
        nodeUtil::setShadowModes(node, 0, 0);
        node->setCollisionObjectMask(kCollisionMask);
        node->setCollisionTargetMask(0);
        oxCNodeIterator walk;
        walk.setRootNode(node);
        oxCNode* first = walk.findFirst(OX_NODE_TYPE_SPINNER);
        oxCAnimator* animator = first ? first->getAnimator() : nullptr;
        if (animator) {
            animator->setMode(oxANIMATOR_LOOPFORWARD);
            if (walk.findNext())
                animator->setMode(oxANIMATOR_LOOPBACKWARD);
        }
        node->setRotation(oxCVector3d(0.0f, 0.0f, 0.0f), OX_TRANSFORM_SET);
    }
    if (theObjectMap && mapEntry.cell)
        theObjectMap->move(this);
    fileUnder(OBJMAP_PICKUP);
    pickupList.push_back(this);
}

powerup::~powerup() {
    if (dyn)
        return;
    pickupList.erase(std::remove(pickupList.begin(), pickupList.end(), this), pickupList.end());
    if (!isMissionObjectType(objType)) {
        // The spawner keeps new pickups at least 10 away from this place until the time is up, and
        // counts the place against the map's room for pickups. A mission object leaves no such
        // mark. Both lists grow together to stay parallel.
        vacatedPickupPositions.push_back(nodePosition(this));
        vacatedPickupTimes.push_back(gameClock.getTime() + kVacatedTime);
    }
    // The carrier must not keep a pointer to what is gone.
    if (commandObj* carrier = liveObject(carrierHandle))
        if (carrier->carriedPowerup == this)
            carrier->carriedPowerup = nullptr;
}

// Prefers a part matching "powe*" to one matching "pick*". Null when the model has neither, so
// callers test the result.
oxCNode* powerup::findItemNode() const {
    if (!node)
        return nullptr;
    oxCNode* item = nodeUtil::findNodeOrNull(node, "powe*");
    return item ? item : nodeUtil::findNodeOrNull(node, "pick*");
}

// ---- collection -------------------------------------------------------------------------------

void powerup::collect(game_object* collector, bool forced) {
    // The first collector wins: whoever touches the object later, while it is still being animated
    // or carried, changes nothing.
    if (collected || !collector)
        return;
    player* by = collector->owner;
    const bool local = by && by == getLocalPlayer();
    // A computer player uses the pickup up without gaining from it, since no effect bit is set.
    // Mission objects are not caught here and meet their own rules below.
    if (isPickupType(objType) && by && by->getKind() == kComputerKind) {
        collected = true;
        return;
    }
    // These three types have no effect of their own; the spawner refuses to deal them as well.
    switch (objType) {
    case 141:
    case 142:
    case 157:
        collected = true;
        return;
    case 156:
        // The unit goes into teleportHandle and not collectorHandle, so applyEffects() treats this
        // effect apart from those that need a collector.
        teleportHandle = handleOf(collector);
        effectBits = kTeleport;
        collected = true;
        return;
    case 158:
        if (local)
            playInterfaceSound(482);
        if (theMinimap)
            theMinimap->startRevealSweep();
        collected = true;
        return;
    case 159:
        if (local)
            playInterfaceSound(483);
        collectorHandle = handleOf(collector);
        if (theMinimap)
            theMinimap->startRevealSweep();
        cashAmount = 2000.0f;
        effectBits = kRocketFuel;
        collected = true;
        return;
    case 160:
        // The tint falls on the players who did not take the pickup.
        if (!local) {
            playInterfaceSound(484);
            shadesUntil = gameClock.getTime() + kShadesTime;
        }
        collected = true;
        return;
    default:
        break;
    }
    if ((objType >= 143 && objType <= 155) || objType == 161 || objType == 162) {
        if (local)
            playInterfaceSound(voiceOf(objType));
        // The bit number is the type's distance from kFirstPickup, so the effect constants tested
        // in applyEffects() must follow the type numbers. Cash is only noted here and paid out at
        // the next update.
        effectBits = int32_t(1) << (objType - kFirstPickup);
        collectorHandle = handleOf(collector);
        if (objType == 151)
            cashAmount = 2000.0f;
        else if (objType == 152)
            cashAmount = 5000.0f;
        collected = true;
        return;
    }
    // Outside the campaign a mission object cannot be taken, not even when forced.
    if (!isMissionObjectType(objType) || gameType != kCampaign)
        return;

    game_object* taker = collector;
    // Unforced taking is for the local player's units, and the one who ends up with the object
    // must be of a type from 1 to 9. A forced call skips both tests, but not the drop delay below.
    if (!forced) {
        if (!local)
            return;
        auto* carrier = dynamic_cast<cargoVehicle*>(collector);
        const uint32_t cell = attributeMap::getCell(int(position.x), int(position.z));
        // Where the object lies on water or blocked ground, a passenger may take it for the
        // vehicle. On open ground the vehicle itself remains the taker and is turned away by the
        // type test below.
        if (carrier && (collector->objType == kApcType || collector->objType == kTransportHeli) &&
            carrier->getCargoCount() > 0 &&
            (cell & (attributeMap::kWater | attributeMap::kBlocked)) != 0) {
            taker = nullptr;
            if (collector->objType == kApcType) {
                // Only the first passenger is considered here, whereas the helicopter's cargo is
                // searched for the first one of a fitting type.
                taker = carrier->getCargo(0);
            } else {
                for (int i = 0; i < carrier->getCargoCount() && !taker; ++i) {
                    commandObj* passenger = carrier->getCargo(i);
                    if (passenger && passenger->objType >= 1 && passenger->objType <= 9)
                        taker = passenger;
                }
            }
        }
        if (!taker || taker->objType < 1 || taker->objType > 9)
            return;
    }
    if (dropDelay.isCounting())
        return;
    auto* robot = dynamic_cast<commandObj*>(taker);
    if (!robot)
        return;
    // The link is kept on both sides, a pointer in the robot and a handle here; the destructor
    // clears the robot's pointer if it still names this object.
    robot->carriedPowerup = this;
    carrierHandle = robot->handleRecord.handle;
    collected = true;
}

// Sets no effect bit, so the object goes through the collecting animation and nothing else
// happens.
void powerup::consume() {
    collected = true;
}

bool powerup::isAvailable() {
    // Tests the bare handle: after the carrier's death the object still counts as carried until
    // the next update() clears the handle.
    return carrierHandle == 0 && !dropDelay.isCounting();
}

void powerup::collect(game_object* pickup, game_object* collector, int how) {
    // For callers that hold only a game_object; one that is null or of another class is ignored.
    if (auto* p = dynamic_cast<powerup*>(pickup))
        p->collect(collector, how != 0);
}

void powerup::consume(game_object* pickup) {
    if (auto* p = dynamic_cast<powerup*>(pickup))
        p->consume();
}

bool powerup::isAvailable(game_object* pickup) {
    auto* p = dynamic_cast<powerup*>(pickup);
    return p && p->isAvailable();
}

// Makes a mission object collectable again and forgets all that the last collection left behind.
// The carrier's own carriedPowerup is not touched, so a caller whose carrier still lives has to
// clear it.
void powerup::placeOnGround() {
    if (node) {
        node->clearOption(OX_NODE_OPACITY_OVERRIDE);
        const oxCVector3d at = node->getTranslation();
        float ground = 0.0f, water = 0.0f;
        if (the3dEngine) {
            ground = the3dEngine->getGroundHeight(at.x, at.z);
            water = the3dEngine->waterHeight;
        }
        // The higher of ground and water: with the ground at 3 and the water at 5 the object
        // floats at 5.
        node->setTranslation(OX_AXIS_Y, std::max(ground, water), OX_TRANSFORM_SET);
    }
    updatePosition();
    carrierHandle = 0;
    lifetime.clear();
    lifetime.start(kMissionObjectLife);
    dropDelay.clear();
    // Until this runs out collect() hands the object to nobody, so the unit that dropped it does
    // not pick it straight up again.
    dropDelay.start(kDropDelay);
    collectorHandle = 0;
    teleportHandle = 0;
    effectBits = 0;
    cashAmount = 0.0f;
    collectAnimStarted = false;
    reserved = false;
    collected = false;
}

// ---- the update --------------------------------------------------------------------------------

void powerup::changeOwner(player* newOwner) {
    if (newOwner == owner)
        return;
    // The old owner's count goes down while the pointer still names that player. An unchanged
    // owner returns above, so the counts do not move for nothing.
    if (owner)
        owner->changeTypeCount(objType, -1);
    game_object::setOwner(newOwner);
    if (owner)
        owner->changeTypeCount(objType, 1);
}

int powerup::update() {
    if (node) {
        node->setCollisionObjectMask(kCollisionMask);
        node->setCollisionTargetMask(0);
        node->setRotation(oxCVector3d(0.0f, 0.0f, 0.0f), OX_TRANSFORM_SET);
        node->setOption(OX_NODE_RENDER_INFO | OX_NODE_PICKABLE);
        node->clearOption(OX_NODE_HIDDEN);
    }

    player* neutral = neutralPlayer();
    // A carried object belongs to its carrier's side and a free one to the neutral player. When
    // the carrier has died, clearing the handle here lets animateCollected() find nobody and put
    // the object down, in this same update once the animation's time is over.
    if (isCarried()) {
        commandObj* carrier = liveObject(carrierHandle);
        if (!carrier) {
            carrierHandle = 0;
            changeOwner(neutral);
        } else if (carrier->owner != owner) {
            changeOwner(carrier->owner);
        }
    } else if (owner != neutral) {
        changeOwner(neutral);
    }

    if (!collected) {
        oxCNode* item = findItemNode();
        if (dropDelay.isCounting()) {
            if (item) {
                // Flickers on alternate frames to show that the object cannot be taken yet.
                showIf(item, (frameNumber() & 1) == 0);
                item->setOption(OX_NODE_OPACITY_OVERRIDE);
                setAlpha(item, 1.0f);
            }
        } else {
            showIf(node, true);
            setAlpha(node, 1.0f);
            if (item) {
                showIf(item, true);
                item->setTranslation(OX_AXIS_Y, 0.0f, OX_TRANSFORM_SET);
                setAlpha(item, 1.0f);
            }
        }
        if (lifetime.hasExpired())
            return 1;
        if (item) {
            // Warns of the end by blinking: from 10 s left the item is shown for 16 frames and
            // hidden for 16, below 2.5 s it changes every 8. This must follow the code above,
            // which shows the item on each frame.
            const int64_t left = lifetime.getRemaining();
            if (left >= 2500 && left < 10000)
                showIf(item, (frameNumber() & 16) == 0);
            else if (left < 2500)
                showIf(item, (frameNumber() & 8) == 0);
        }
    } else {
        // Effects come before the animation, since a pickup is gone once the animation reports its
        // end.
        applyEffects();
        if (animateCollected())
            return 1;
    }

    if (commandObj* carrier = liveObject(carrierHandle)) {
        // The index is checked before it is used, as it may name no player. A carried object is
        // drawn only while its carrier's entry for the local player is set; this overrides the
        // showing at the top of the update.
        const int local = player::localPlayerIndex;
        showIf(node, local >= 0 && local < player::kPlayers && carrier->perPlayer[local] != 0);
    } else {
        showIf(node, true);
    }
    game_object::update();
    return 0;
}

int powerup::animateCollected() {
    oxCNode* item = findItemNode();
    // Runs once per collection and takes the lifetime timer over for the animation. What was left
    // of the object's life is dropped; placeOnGround() starts it anew.
    if (!collectAnimStarted) {
        lifetime.clear();
        lifetime.start(kCollectAnimation);
        if (node) {
            node->setOption(OX_NODE_OPACITY_OVERRIDE);
            setAlpha(node, 0.0f);
        }
        collectAnimStarted = true;
    }
    if (!lifetime.hasExpired()) {
        if (item) {
            // The item grows and rises until the last second, then flickers. The steps are per
            // frame and not per unit of time: 40 frames add 5 to its scale and 1 to its height.
            if (lifetime.getRemaining() < 1000) {
                showIf(item, (frameNumber() & 1) == 0);
            } else {
                item->setScale(oxCVector3d(0.125f, 0.125f, 0.125f), OX_TRANSFORM_ADD);
                item->setTranslation(OX_AXIS_Y, 0.025f, OX_TRANSFORM_ADD);
            }
        }
        return 0;
    }
    if (item) {
        // The flicker may have stopped on a hidden frame and the item is still enlarged; a mission
        // object uses the same node again.
        item->setScale(oxCVector3d(1.0f, 1.0f, 1.0f), OX_TRANSFORM_SET);
        item->clearOption(OX_NODE_OPACITY_OVERRIDE);
        item->clearOption(OX_NODE_HIDDEN);
    }
    // A pickup is finished here, and the 1 is passed on by update().
    if (!isMissionObjectType(objType)) {
        if (node)
            node->clearOption(OX_NODE_OPACITY_OVERRIDE);
        if (item)
            item->setTranslation(OX_AXIS_Y, 0.0f, OX_TRANSFORM_SET);
        return 1;
    }
    if (commandObj* carrier = liveObject(carrierHandle)) {
        if (node) {
            node->clearOption(OX_NODE_ON_GROUND);
            node->setScale(oxCVector3d(1.0f, 1.0f, 1.0f), OX_TRANSFORM_SET);
            commandObj* holder = carrier;
            // A carrier riding in a vehicle is replaced by that vehicle, so the object sits on top
            // of what can be seen.
            if (commandObj* container = liveObject(carrier->inCargo))
                holder = container;
            const oxCVector3d at = nodePosition(holder);
            float height = 0.0f;
            if (holder->node) {
                const oxCBox3d box = holder->node->getGlobalBoundingBox(false);
                height = box.getMax().y - box.getMin().y;
            }
            // Repeated each frame, so the object follows its holder: one at height 10 whose box is
            // 2 high puts it at 12.
            setPositionFrom(objpos(at.x, at.y + height, at.z));
            updatePosition();
            node->setShadowMode(oxSHADOW_NONE);
        }
        return 0;
    }
    if (node) {
        node->clearOption(OX_NODE_OPACITY_OVERRIDE);
        node->setShadowMode(oxSHADOW_SIMPLE);
    }
    // Reached when no carrier is alive; the object can then be collected again after the drop
    // delay.
    placeOnGround();
    return 0;
}

// ---- the effects ---------------------------------------------------------------------------------

void powerup::applyEffects() {
    if (effectBits == 0)
        return;
    commandObj* collector = liveObject(collectorHandle);
    player* mine = collector ? collector->owner : nullptr;
    // The bit is cleared whether or not the collector still lives, so an effect whose collector
    // has died is lost and not put off. collect() sets a single bit, so one collection normally
    // runs one step.
    auto step = [&](int32_t bits, auto&& effect) {
        if ((effectBits & bits) == 0)
            return;
        if (collector)
            effect(collector);
        effectBits &= ~bits;
    };
    step(kAirStrike, [&](commandObj* c) { airStrike(c); });
    step(kAllegiance, [&](commandObj* c) { allegianceChange(c); });
    step(kRobots, [&](commandObj* c) { constructionRobots(c); });
    step(kVirus, [&](commandObj*) {
        for (player* enemy : enemiesOf(mine))
            forEachStored(enemy, 32, 69, [](commandObj* o) {
                if (auto* b = dynamic_cast<building*>(o))
                    b->infect(kVirusSeconds);
            });
    });
    step(kSpeedSilver, [](commandObj* c) { raise(c->speedLevel); });
    // The gold speed and health effects stop at type 30 and so leave out the buildings, which the
    // gold armour and strength effects include by going on to 69.
    step(kSpeedGold, [&](commandObj*) {
        forEachStored(mine, 1, 30, [](commandObj* o) { raise(o->speedLevel); });
    });
    step(kArmourSilver, [](commandObj* c) { raiseArmour(c); });
    step(kArmourGold, [&](commandObj*) { forEachStored(mine, 1, 69, raiseArmour); });
    step(kStrengthSilver, [](commandObj* c) { raise(c->damageLevel); });
    step(kStrengthGold, [&](commandObj*) {
        forEachStored(mine, 1, 69, [](commandObj* o) { raise(o->damageLevel); });
    });
    step(kHealthSilver, [](commandObj* c) { c->health = c->getMaxHealth(); });
    step(kHealthGold, [&](commandObj*) {
        forEachStored(mine, 1, 30, [](commandObj* o) {
            const float most = o->getMaxHealth();
            // A tenth of the maximum, never beyond it: of 200, a health of 50 becomes 70 and one
            // of 190 becomes 200.
            o->health = std::min(o->health + 0.1f * most, most);
        });
    });
    step(kCashSilver | kCashGold, [&](commandObj*) {
        if (!mine)
            return;
        rescrc& account = mine->credits;
        // The limit goes up before the money is added, so that add() works against the new one. A
        // limit of 10000 becomes 15000 with 5000 in cash; one of 18000 stops at 20000.
        if (account.max < kCashCeiling)
            account.max = std::min(account.max + cashAmount, kCashCeiling);
        account.add(cashAmount);
    });
    step(kDefenceless, [&](commandObj*) {
        for (player* enemy : enemiesOf(mine))
            forEachStored(enemy, 52, 56, [](commandObj* o) { o->stun(kStunTime); });
    });
    // Stands outside step() because it looks its unit up by teleportHandle, and collectorHandle is
    // not set for it.
    if (effectBits & kTeleport)
        teleport();
    effectBits &= ~kTeleport;
}

void powerup::airStrike(commandObj* collector) {
    player* mine = collector->owner;
    std::vector<player*> enemies = enemiesOf(mine);
    std::vector<commandObj*> targets;
    // An enemy with nothing to hit is struck from the list and another is drawn, so the loop ends
    // with targets or with no enemies left.
    while (!enemies.empty() && targets.empty()) {
        const size_t index = drawIndex(enemies.size());
        forEachStored(enemies[index], 32, 69, [&](commandObj* o) { targets.push_back(o); });
        if (targets.empty())
            enemies.erase(enemies.begin() + std::ptrdiff_t(index));
    }
    if (targets.empty() || !mine)
        return;
    // The type with the higher tech level, or 25 when both are equal.
    const int32_t aircraft =
        objectInfo::getTechLevelOf(26) > objectInfo::getTechLevelOf(25) ? 26 : 25;
    commandObj* plane = mine->makeObject(aircraft, objpos(0.0f, -1000.0f, 256.0f), 1, 1, 1, 0);
    if (!plane)
        return;
    // Drawn only once the plane exists, so a failed makeObject() takes no number from the shared
    // generator.
    commandObj* target = targets[drawIndex(targets.size())];
    const objpos at = target->updatePosition();
    theJx.orders.sendAttackEnemy(OM_SENDATTACK_NME, ORDER_ATTACK_NME, plane, ORDER_ADD_REPLACE, 0,
                                 at, at, 0, target->handleRecord.handle);
}

void powerup::allegianceChange(commandObj* collector) {
    player* mine = collector->owner;
    player* neutral = neutralPlayer();
    std::vector<commandObj*> turned;
    if (theObjectMap) {
        theObjectMap->beginRadiusQuery(collector->updatePosition(), kAllegianceRadius, OBJMAP_ALL);
        float distance = 0.0f;
        while (game_object* found = theObjectMap->nextEnemyInRadius(&distance, nullptr)) {
            // The collector's own side, neutral objects, anything that is not a command object and
            // command centres keep their allegiance.
            if (found->owner == mine || found->owner == neutral || !isCommandType(found->objType) ||
                found->objType == kCommandCentre)
                continue;
            if (auto* object = dynamic_cast<commandObj*>(found))
                turned.push_back(object);
        }
        theObjectMap->endQuery();
    }
    // Given after the query: a change of side refiles the object.
    for (commandObj* object : turned)
        object->giveTo(mine);
}

void powerup::constructionRobots(commandObj* collector) {
    player* mine = collector->owner;
    if (!mine)
        return;
    const objpos from = collector->updatePosition();
    objpos search = from;
    search.x += 1.0f;
    for (int i = 0; i < 2; ++i) {
        // Counted from where the first search ended, not from the collector. With the collector at
        // x 50 the first search starts at 51; if that place is free, the second starts at 49.
        if (i == 1)
            search.x -= 2.0f;
        const bool found =
            findFreeSpaceAround(nullptr, search, nullptr, 2.0f, true, 1.0f, true, nullptr);
        // Without free space the robot is made at the collector's own position, so the player
        // still gets it.
        mine->makeObject(kConstructionRobot, found ? search : from, 1, 0, 1, 0);
    }
}

void powerup::teleport() {
    commandObj* unit = liveObject(teleportHandle);
    // Cleared before anything can fail: the jump is tried once, and a unit without a place to go
    // stays where it is.
    teleportHandle = 0;
    if (!unit)
        return;
    player* neutral = neutralPlayer();
    std::vector<terrFlag*> neutralFlags, otherFlags, ownFlags;
    forEachShownFlag([&](terrFlag* flag) {
        if (flag->owner == neutral)
            neutralFlags.push_back(flag);
        if (flag->owner != unit->owner)
            otherFlags.push_back(flag);
        else
            ownFlags.push_back(flag);
    });
    // Neutral flags come first, then those of other players, and the unit's own only when there is
    // nothing else. A neutral flag may be in two lists, but the second is read only when the first
    // is empty.
    const std::vector<terrFlag*>& candidates = !neutralFlags.empty() ? neutralFlags
                                               : !otherFlags.empty() ? otherFlags
                                                                     : ownFlags;
    if (candidates.empty())
        return;
    terrFlag* flag = candidates[drawIndex(candidates.size())];
    objpos at = flag->updatePosition();
    if (!findFreeSpaceAround(nullptr, at, nullptr, 2.0f, true, 1.0f, true, nullptr))
        return;
    unit->stop();
    // Read before the unit is moved, as the node gives only its present place.
    const oxCVector3d from = nodePosition(unit);
    unit->position = at;
    unit->setPositionFrom(at);
    const oxCVector3d to = nodePosition(unit);
    teleportFrom[0] = from.x, teleportFrom[1] = from.y, teleportFrom[2] = from.z;
    teleportTo[0] = to.x, teleportTo[1] = to.y, teleportTo[2] = to.z;
}

// ---- saved form ----------------------------------------------------------------------------------

void powerup::serialize(poCArchive& archive, bool loading) {
    if (archive.serializeBase(*this, loading))
        game_object::serialize(archive, loading);
    // The order of these calls is the saved layout, so a field moved or added here changes the
    // format.
    archive.serialize(collected, loading);
    archive.serialize(carrierHandle, loading);
    archive.serialize(collectAnimStarted, loading);
    archive.serialize(teleportHandle, loading);
    archive.serialize(effectBits, loading);
    archive.serialize(cashAmount, loading);
    archive.serialize(collectorHandle, loading);
    archive.serialize(reserved, loading);
    lifetime.serialize(archive, loading);
    dropDelay.serialize(archive, loading);
    archive.serialize(teleportFrom, sizeof(float), 3, loading);
    archive.serialize(teleportTo, sizeof(float), 3, loading);
    if (!loading || archive.isFailed())
        return;
    if (!isPickupType(objType) && !isMissionObjectType(objType)) {
        archive.fail("powerup: object type %d is neither a pickup nor a mission object",
                     int(objType));
        return;
    }
    // Loading goes through the default constructor, which files nothing, so the object is entered
    // among the pickups here.
    fileUnder(OBJMAP_PICKUP);
}

void serializePickupState(poCArchive& archive, bool loading) {
    // The shared state is saved or loaded once per archive, however often this is called.
    if (!archive._isFirstSerialize("persistent_derived"))
        return;
    archive.serialize(pickupSpawnerPending, loading);
    archive.serialize(nextPickupCheckTime, loading);
    archive.serialize(pickupTypeMask, loading);
    archive.serialize(shadesUntil, loading);

    int32_t count = int32_t(pickupList.size());
    archive.serialize(count, loading);
    if (loading) {
        pickupList.clear();
        // The count is checked before it is used, so a damaged file can neither cause a huge
        // allocation nor a long loop.
        if (count < 0 || !archive.checkCount(uint64_t(count), 4, "powerup: pickup list"))
            return archive.fail("powerup: %d pickups in the list", int(count));
    }
    for (int32_t i = 0; i < count && !archive.isFailed(); ++i) {
        powerup* p = loading ? nullptr : pickupList[size_t(i)];
        archive.serialize(p, loading);
        if (loading && p)
            pickupList.push_back(p);
    }

    count = int32_t(vacatedPickupTimes.size());
    archive.serialize(count, loading);
    if (loading) {
        vacatedPickupTimes.clear();
        if (count < 0 || !archive.checkCount(uint64_t(count), 8, "powerup: vacated times"))
            return archive.fail("powerup: %d vacated times", int(count));
        vacatedPickupTimes.resize(size_t(count));
    }
    for (int64_t& t : vacatedPickupTimes)
        archive.serialize(t, loading);

    count = int32_t(vacatedPickupPositions.size());
    archive.serialize(count, loading);
    if (loading) {
        vacatedPickupPositions.clear();
        if (count < 0 || !archive.checkCount(uint64_t(count), 12, "powerup: vacated positions"))
            return archive.fail("powerup: %d vacated positions", int(count));
        // The two lists are used index by index, so unequal lengths are refused.
        if (size_t(count) != vacatedPickupTimes.size())
            return archive.fail("powerup: %d vacated positions for %d times", int(count),
                                int(vacatedPickupTimes.size()));
        vacatedPickupPositions.resize(size_t(count));
    }
    for (oxCVector3d& v : vacatedPickupPositions) {
        float xyz[3] = {v.x, v.y, v.z};
        archive.serialize(xyz, sizeof(float), 3, loading);
        if (loading)
            v = oxCVector3d(xyz[0], xyz[1], xyz[2]);
    }
    // The draw clears bits 0 to 20 only. A higher bit would stay set for good, the mask would
    // never reach 0 and no new cycle would begin.
    if (loading && !archive.isFailed() && (pickupTypeMask & ~0x1FFFFF) != 0)
        archive.fail("powerup: type mask 0x%x beyond the 21 types", unsigned(pickupTypeMask));
}

// Clears the list without deleting the pickups in it. nextPickupCheckTime needs no reset, because
// the pending flag makes the spawner set it before reading it.
void resetPickups() {
    pickupSpawnerPending = true;
    shadesUntil = 0;
    pickupTypeMask = 0;
    pickupList.clear();
    vacatedPickupPositions.clear();
    vacatedPickupTimes.clear();
}

const char* pickupIdentifier(int objectType) {
    // Keeps any other type from indexing outside the table.
    if (!powerup::isPickupType(objectType))
        return "not a pickup";
    return kIdentifiers[objectType - powerup::kFirstPickup];
}
