// commandObj: construction and destruction in their steps, the archive form with the class-wide
// selection data, and the small operations every unit and building shares (distance, exit point,
// carriers, ownership transfer, panel orders, ammunition).
#include "world/comandob.h"

#include "ai/aimanagers.h"
#include "ai/battalion.h"
#include "ai/transport.h"
#include "audio/voicelines.h"
#include "buildings/objeffects.h"
#include "buildings/powerup.h"
#include "catalogue/objinfo.h"
#include "mission/errorsinks.h"
#include "players/heroes.h"
#include "players/multorder.h"
#include "players/orders.h"
#include "players/patrol.h"
#include "players/player.h"
#include "players/zones.h"
#include "poArchive.h"
#include "poDynCreate.h"
#include "shell/attributemap.h"
#include "shell/jx.h"
#include "units/const_rob.h"
#include "units/spyvirus.h"
#include "world/apath.h"
#include "world/cloak.h"
#include "world/combat.h"
#include "world/comtimer.h"
#include "world/freespace.h"
#include "world/objstun.h"
#include "world/selectunit.h"
#include "world/shield.h"
#include "world/sob.h"

#include "oxnode.h"

#include <cmath>

#include "oxlockstep.h"

// Builds, saves, transfers and tears down what units and buildings have in common, and holds the
// class-wide selection lists, control groups and formations. Construction takes ammunition from
// the type's info and levels from the owner, then files the object in the map as a command object;
// leaveWorld undoes these ties. Loading runs the same calls as saving, then claims the companions,
// corrects ranges and rebuilds what is not stored. An object without a weapon points at one shared
// dummy combat component, so code that deletes or saves combat must compare with it first.
oxCList<uint32_t> commandObj::selectionList;
oxCList<uint32_t> commandObj::pendingSelectionList;
oxCList<uint32_t> commandObj::controlGroups[kControlGroups];
// -1 means no current group; other values index controlGroups and groupFormation.
int32_t commandObj::currentGroup = -1;
int32_t commandObj::groupFormation[kControlGroups] = {};
int32_t commandObj::looseFormation = 0;
int32_t commandObj::lastGroupMoveCount = 0;
bool commandObj::selecting = false;
int32_t commandObj::currentCommandHandle = 0;
int32_t commandObj::currentCommandHandleCopy = 0;
int32_t commandObj::lastAttackedHandle = 0;
int32_t commandObj::reservedTable[12] = {};
int32_t commandObj::reservedWord = 0;
int32_t commandObj::reservedHandles[51] = {};
// Holds plain pointers, so leaveWorld has to take a dying object out. The becameNeutral flag of
// each object tells whether it is listed.
oxCList<commandObj*> commandObj::becameNeutralList;

namespace {

constexpr int32_t kLastRobot = 9;
// Equal to kLastRobot: the construction robot closes the robot range, so range tests include it
// and its exceptions need a test of their own.
constexpr int32_t kConstructionRobot = 9;
constexpr int32_t kFirstBuilding = 32;
constexpr int32_t kLastBuilding = 70;
// Lies inside the building range, so isBuilding is true for a wall as well.
constexpr int32_t kWall = 41;
constexpr int32_t kLastType = 168;
constexpr uint32_t kNodeOption = 0x20000;
constexpr uint32_t kStructureBit = 0x80000000u;
constexpr int kShieldPanelCode = 32840;
constexpr int kCloakPanelCode = 32841;
constexpr int kNeutralKind = 0;

// The research lines of the owner's table.
enum researchLine : int {
    kUnitSpeed = 0,
    kUnitArmour = 1,
    kWeapon = 2,
    kBuildingArmour = 3,
    kRobotSpeed = 4,
    kRobotArmour = 5,
};

bool isBuilding(int32_t t) {
    return t >= kFirstBuilding && t <= kLastBuilding;
}

// The destruction's death effects and cell writes are skipped while the game is being ended.
bool gameIsEnding() {
    return pendingFrontEndDialog != 0 || leaveRequest != 0;
}

// A handle list of the class-wide part: count, then the handles; loading empties it first.
void serializeHandles(poCArchive& archive, oxCList<uint32_t>& list, bool loading,
                      const char* what) {
    uint32_t count = loading ? 0 : uint32_t(list.count);
    archive.serialize(count, loading);
    if (!loading) {
        for (int i = 0; i < list.count; ++i) {
            uint32_t h = list[i];
            archive.serialize(h, loading);
        }
        return;
    }
    // Emptied before the count is checked, so a refused count leaves an empty list and not the
    // handles of the previous game.
    list.count = 0;
    // Each handle takes 4 bytes, which lets the archive judge the count before the loop trusts it.
    if (!archive.checkCount(count, 4, what))
        return;
    for (uint32_t i = 0; i < count && !archive.isFailed(); ++i) {
        uint32_t h = 0;
        archive.serialize(h, loading);
        list.add(h);
    }
}

} // namespace

// ---- construction and destruction ------------------------------------------------------------

commandObj::commandObj(player* newOwner, int t) : game_object(newOwner, t) {
    timer = new commandObjTimer(this);
    // Both calls rely on info or owner from the base constructor, and the levels must be copied
    // before the armour factor reads armourLevel.
    fillAmmunition();
    copyResearchLevels();
    // Each armour level adds 15 percent: at level 2 the factor is 1.3, so an armour of 200 gives a
    // maximum health of 260. Health is scaled alike to keep its proportion.
    const float factor = 1.0f + 0.15f * float(armourLevel);
    maxHealth = info ? info->getArmour() * factor : 0.0f;
    health *= factor;
    handleRecord.giveHandle(this);
    // Stands in until createCombat supplies a real component, so callers can use combat without a
    // null test.
    combat = getDummyCombat();
    selection.flags |= jxselect::kMarked;
    if (node)
        node->setOption(kNodeOption);
    fileAsCommand();
}

commandObj::commandObj() = default;

commandObj::~commandObj() {
    leaveCarrier(handleRecord.handle);
    // The companions of an object the archive still holds are the archive's to delete, so
    // leaveWorld must not delete them as well.
    if (dyn)
        return;
    leaveWorld();
}

// Fills the mounts that both the type and the array have. A type with no default weapon gets 0
// shots, and one without info keeps its ammo untouched.
void commandObj::fillAmmunition() {
    const OBJ_TYPE weapon = info ? info->getDefaultWeapon() : 0;
    const int mounts = info ? info->getMaxWeapons() : 0;
    for (int i = 0; i < kWeaponMounts && i < mounts; ++i)
        ammo[i] = weapon != 0 ? objectInfo::getNumShotsOf(weapon, i) : 0;
}

// Takes a copy of the owner's levels at this moment. Construction robots get no damage level and
// buildings no speed level; a flag, or an object without an owner, keeps the levels it has.
void commandObj::copyResearchLevels() {
    if (!owner)
        return;
    if (objType == kConstructionRobot) {
        speedLevel = owner->getResearchLevel(kRobotSpeed);
        armourLevel = owner->getResearchLevel(kRobotArmour);
    } else if (isBuilding(objType)) {
        armourLevel = owner->getResearchLevel(kBuildingArmour);
        damageLevel = owner->getResearchLevel(kWeapon);
    } else if (objType != kFlagType) {
        speedLevel = owner->getResearchLevel(kUnitSpeed);
        armourLevel = owner->getResearchLevel(kUnitArmour);
        damageLevel = owner->getResearchLevel(kWeapon);
    }
}

// Serves construction and loading alike; a second call finds the category set and does nothing.
void commandObj::fileAsCommand() {
    if (mapEntry.category == OBJMAP_COMMAND)
        return;
    if (mapEntry.cell) {
        // The entry leaves the cell under its old category and returns under the new one. Changing
        // the category while it is still filed would leave the cell's records out of step.
        mapEntry.cell->removeEntry(&mapEntry);
        mapEntry.category = OBJMAP_COMMAND;
        mapEntry.cell->addEntry(&mapEntry);
    } else {
        mapEntry.category = OBJMAP_COMMAND;
    }
}

// Cuts the ties to the owner, battalion, zone and patrol while position, type and owner are still
// valid. Pointers to deleted companions are nulled so that later steps cannot follow them.
void commandObj::leaveWorld() {
    if (markerCell.set) {
        attributeMap::setSecondary(markerCell.column, markerCell.row, 0, attributeMap::kMarkerBit);
        markerCell.set = 0;
    }
    if (owner && objType >= 1 && objType <= kLastBuilding)
        owner->removeObject(this);
    detachObjectEffects(this, 0);
    delete timer;
    timer = nullptr;
    delete shield;
    shield = nullptr;
    delete cloakRecord;
    cloakRecord = nullptr;
    // Dropped without a delete: the powerup is not one of the companions this object owns.
    carriedPowerup = nullptr;
    if (battalion && battalion->active)
        battalion->removeMember(this);
    battalion = nullptr;
    if (owner) {
        // Gives the owner back the allowance for one object of this type. Walls are left out of
        // the command counts below.
        if (objType != 0)
            owner->changeAllowance(objType, 1);
        if (objType != kWall)
            owner->changeCommandCounts(objType, -1);
        removeFromTransportRequests(owner, handleRecord.handle);
    }
    // The zone files deaths under player number times 70 plus type: type 15 of player 2 goes to
    // entry 155. Types outside 0 to 70 are not recorded.
    if (theZoneList && owner && objType >= 0 && objType <= kLastBuilding)
        if (CZone* zone = theZoneList->findZoneAt(position.x, position.z))
            zone->addDeath(owner->getPlayerNumber() * 70 + objType);
    if (chargeNode)
        chargeNode->setScale(oxCVector3d(1.0f, 1.0f, 1.0f), OX_TRANSFORM_SET);
    // The dummy is shared by every object without a weapon, so deleting it here would break all of
    // them.
    if (combat != getDummyCombat())
        delete combat;
    combat = nullptr;
    leavePatrolPath();
    delete stunEffect;
    stunEffect = nullptr;
    // The index moves on only when nothing was removed, because removal shifts the next entry into
    // the current place.
    for (int i = 0; i < becameNeutralList.count;)
        if (becameNeutralList[i] == this)
            becameNeutralList.removeAt(i);
        else
            ++i;
    if (!gameIsEnding() && node && pooledModel)
        playDeathEffects(this);
}

// ---- overrides -----------------------------------------------------------------------------

void commandObj::orderRemoved(orderPacket* order) {
    // Together with orderAdded this keeps repairPending in step with the order list; a null order
    // changes nothing.
    if (order && order->type == ORDER_REPAIR)
        repairPending = false;
}

void commandObj::orderAdded(orderPacket* order) {
    if (order && order->type == ORDER_REPAIR)
        repairPending = true;
}

float commandObj::getMaxHealth() {
    return maxHealth;
}

// A building under repair still counts as operational, just like one at work.
bool commandObj::isOperational() {
    return state == GS_WORK || state == GS_UNDER_REPAIR;
}

uint32_t commandObj::getCanGoOn() {
    return info ? info->getCanGoOn() : 0;
}

uint32_t commandObj::getCannotGoOn() {
    // The structure bit is set even for a type without info, so the mask is not 0.
    return (info ? info->getCannotGoOn() : 0) | kStructureBit;
}

int commandObj::captureBy(game_object* captor) {
    // A null captor, or one without an owner, passes null on, which transferTo refuses, so the
    // result is 0.
    return transferTo(captor ? captor->owner : nullptr) ? 1 : 0;
}

objpos& commandObj::getEntryPoint() {
    return updatePosition();
}

// Picks a spot 1.5 units from this object towards the passenger, then lets the free space search
// adjust it. From (10, 0, 10) with the passenger at (13, 0, 14) the direction is (0.6, 0, 0.8) and
// the search starts at (10.9, 0, 11.2). The result is a static that the next call overwrites, so
// callers should copy it.
objpos& commandObj::getExitPointFor(commandObj* passenger) {
    static objpos exitPoint;
    objpos r;
    getPosition(r);
    objpos p;
    if (passenger)
        passenger->getPosition(p);
    float vx = p.x - r.x, vy = p.y - r.y, vz = p.z - r.z;
    const float length = std::sqrt(vx * vx + vy * vy + vz * vz);
    // When both stand on the same spot there is no direction; the vector stays zero and the search
    // starts at this object's own position.
    if (length != 0.0f) {
        vx /= length;
        vy /= length;
        vz /= length;
    }
    exitPoint = objpos(r.x + 1.5f * vx, r.y + 1.5f * vy, r.z + 1.5f * vz);
    findFreeSpaceAround(passenger, exitPoint, nullptr, 0.0f, true, 1.0f, true, nullptr);
    return exitPoint;
}

// ---- queries -------------------------------------------------------------------------------

float commandObj::distanceTo(commandObj* other) {
    // Results are squared ground distances, so compare them with squared ranges. A null object and
    // a pair of buildings both give 0, the same value as contact.
    if (!other)
        return 0.0f;
    const bool mine = isBuilding(objType), theirs = isBuilding(other->objType);
    if (mine && theirs)
        return 0.0f;
    objpos a, b;
    getPosition(a);
    other->getPosition(b);
    if (!mine && !theirs)
        return a.distanceSquaredXZ(b);
    // From here exactly one of the two is a building; u is the unit's position and at the
    // building's.
    commandObj* building = mine ? this : other;
    const objpos& u = mine ? b : a;
    const objpos& at = mine ? a : b;
    float halfWidth = 0.0f, halfDepth = 0.0f;
    // A building without a node is measured to its position.
    if (oxCNode* n = building->getNode()) {
        const oxCBox3d box = n->getGlobalBoundingBox(false);
        halfWidth = (box.getMax().x - box.getMin().x) * 0.5f;
        halfDepth = (box.getMax().z - box.getMin().z) * 0.5f;
    }
    // Measures to the edge of the building's box, not its centre. With half sizes 4 and 3 and a
    // unit 7 and 5 away, dx is 3 and dz is 2, giving 13; a unit within the footprint gets 0.
    const float dx = std::max(0.0f, std::fabs(u.x - at.x) - halfWidth);
    const float dz = std::max(0.0f, std::fabs(u.z - at.z) - halfDepth);
    return dx * dx + dz * dz;
}

const effectListEntry* commandObj::findEffect(int key) {
    const effectListEntry* list = info ? info->getEffectList() : nullptr;
    if (!list)
        return nullptr;
    // The list holds at most 8 entries and may end earlier at one with no placements and key 0.
    // The end is tested before the key, so a search for key 0 cannot return the end mark.
    for (int i = 0; i < 8; ++i) {
        if (!list[i].placements && list[i].key == 0)
            return nullptr;
        if (list[i].key == key)
            return &list[i];
    }
    return nullptr;
}

// Measures against the weapon now fitted, whereas fillAmmunition uses the type's default. With no
// mounts there is nothing to fill and the answer is true.
bool commandObj::isAmmoFull() {
    const OBJ_TYPE weapon = combat ? combat->getWeaponType() : 0;
    const int mounts = info ? info->getMaxWeapons() : 0;
    for (int i = 0; i < kWeaponMounts && i < mounts; ++i)
        if (ammo[i] < objectInfo::getNumShotsOf(weapon, i))
            return false;
    return true;
}

// Climbs from holder to holder: for a robot in an APC inside a helicopter it returns the
// helicopter, and for a unit that is not carried the unit itself. Null comes back for a null unit
// or when the bound runs out.
commandObj* commandObj::findOutermostCarrier(commandObj* unit) {
    // A carrier chain is short; the bound stops a forged loop of carriers.
    for (int steps = 0; unit && steps < obj_index_list::kEntries; ++steps) {
        // The cargo mark names the holder; the carrier handle may already be cleared aboard.
        commandObj* holder = obj_index_list::getObject(unit->inCargo);
        if (!holder)
            return unit;
        unit = holder;
    }
    return nullptr;
}

// ---- ownership and orders ------------------------------------------------------------------

bool commandObj::transferTo(player* newOwner) {
    // Only robot types 1 to 9 change hands through this version; anything else, or no new owner,
    // is refused before a change is made.
    if (objType < 1 || objType > kLastRobot || !newOwner)
        return false;
    player* old = owner;
    // A unit passing to a player that is not neutral needs a real combat component. Construction
    // robots are left without one.
    if (newOwner->getKind() != kNeutralKind && objType != kConstructionRobot)
        createCombat();
    // Runs before setOwner, and old keeps the previous player for the steps further down.
    announceStructureEvent(objType, newOwner, this, old);
    // Left on every machine: a link kept on some would go on sending patrol moves there.
    leavePatrolPath();
    if (objType == kConstructionRobot && !(old && old->isComputer()))
        if (auto* builder = dynamic_cast<constRob*>(this))
            builder->cancelQueuedBuilds();
    orders.clear();
    cancelPath();
    setState(GS_STAND, __FILE__, __LINE__);
    battalion = nullptr;
    // Leaves the old player's counts and lists before setOwner, and joins the new player's after
    // it, so neither side handles the object under the wrong owner.
    if (old) {
        old->changeTypeCount(objType, -1);
        old->removeObject(this);
    }
    setOwner(newOwner);
    newOwner->changeTypeCount(objType, 1);
    newOwner->storeObject(this);
    // A stunned unit keeps its order list flags as they are. Otherwise the list is opened again,
    // with its flush and locked flags cleared.
    if (!stunEffect) {
        orders.clear();
        orders.owner = this;
        orders.flags =
            uint8_t((orders.flags & ~(orderList::flush | orderList::locked)) | orderList::open);
    }
    selection.flags |= jxselect::kMarked;
    // Comes last, when the unit is already stored with its new player.
    if (newOwner->isComputer())
        if (sob* unit = dynamic_cast<sob*>(this))
            newOwner->assignToBattalion(unit);
    return true;
}

void commandObj::panelOrder(int kind, int code, int, bool, int) {
    if (kind != 1)
        return;
    // The shield and cloak buttons send orders and do not switch anything here; a code that is
    // neither is reported as an error.
    if (code == kShieldPanelCode) {
        theJx.orders.sendUnitOrder(OM_O, ORDER_SHIELD, this, 0);
    } else if (code == kCloakPanelCode) {
        theJx.orders.sendUnitOrder(OM_O, ORDER_CLOAK, this, 0);
    } else {
        gameError.setData(eCError::kDefaultLevel, __FILE__, __LINE__);
        eCError::handle("%s", "commandObj::panelOrder, unhandled!!");
    }
}

// Only the classes with turrets aim them.
void commandObj::setupTurret() {}

void commandObj::releaseTurret() {}

void commandObj::addToBecameNeutralList() {
    // The flag spares a search of the list and keeps an object from being listed twice.
    if (!becameNeutral)
        becameNeutralList.add(this);
    becameNeutral = true;
}

void commandObj::emptyBecameNeutralList() {
    // The flags have to be cleared along with the list, or these objects could not be added again.
    for (int i = 0; i < becameNeutralList.count; ++i)
        becameNeutralList[i]->becameNeutral = false;
    becameNeutralList.count = 0;
}

// ---- companions ----------------------------------------------------------------------------

void commandObj::updateCompanions() {
    if (objstun* s = getStun())
        s->update();
    // The charges' step does nothing without a charge or its marker.
    if (chargeCount >= 1 || chargeNode)
        updateCharges();
    if (shield)
        shield->update();
    // cloak::update puts the record to rest when it has no marks and its field is off. A mark from
    // another field or a call of setActive clears the rest flag, and updates start again.
    if (cloakRecord && !cloakAtRest)
        cloakRecord->update();
    if (isInfected())
        updateSpyVirus(this);
    if (radiation* r = getRadiation())
        updateRadiation(r);
}

bool commandObj::isCloakActive() const {
    // A record at rest has its field off.
    return cloakRecord && !cloakAtRest && cloakRecord->active;
}

// ---- the archive ---------------------------------------------------------------------------

void commandObj::serializeClassPart(poCArchive& archive, bool loading) {
    // The hero read in is checked but not stored. The check needs the hero table to have claimed
    // its heroes by then, so the table must be read before the first command object.
    heroInfo* firstHero = loading ? nullptr : heroInfo::get(0);
    archive.serialize(firstHero, loading);
    // The hero comes with the hero table, which owns it; any other is not ours.
    if (loading && firstHero && !archive.isFailed() && !archive.isClaimed(firstHero))
        archive.fail("commandObj: the first hero is not in the hero table");
    for (oxCList<uint32_t>& group : controlGroups)
        serializeHandles(archive, group, loading, "commandObj: control group");
    serializeHandles(archive, pendingSelectionList, loading, "commandObj: pending selection");
    serializeHandles(archive, selectionList, loading, "commandObj: selection");
    archive.serialize(reservedTable, sizeof(int32_t), 12, loading);
    archive.serialize(&looseFormation, sizeof looseFormation, 1, loading);
    archive.serialize(reservedWord, loading);
    archive.serialize(groupFormation, sizeof(int32_t), kControlGroups, loading);
    archive.serialize(currentGroup, loading);
    archive.serialize(hoverHandle, loading);
    archive.serialize(currentCommandHandle, loading);
    archive.serialize(lastGroupMoveCount, loading);
    archive.serialize(reservedHandles, sizeof(int32_t), 51, loading);
    archive.serialize(currentCommandHandleCopy, loading);
    archive.serialize(selecting, loading);
    archive.serialize(lastAttackedHandle, loading);
    if (!loading || archive.isFailed())
        return;
    // Formation kinds and the current group index tables later.
    if (currentGroup < -1 || currentGroup >= kControlGroups)
        currentGroup = -1;
    // Kinds 0 to 5 are kept and anything else becomes 0, so a stored 7 turns into 0.
    auto kindOf = [](int32_t k) { return k >= 0 && k <= 5 ? k : 0; };
    looseFormation = kindOf(looseFormation);
    for (int32_t& k : groupFormation)
        k = kindOf(k);
}

void commandObj::serialize(poCArchive& archive, bool loading) {
    if (!archive.serializeBase(*this, loading))
        return;
    game_object::serialize(archive, loading);
    // The class-wide data is stored once, inside the first command object of the archive, and has
    // to be read back at that same place.
    if (archive._isFirstSerialize("commandObj"))
        serializeClassPart(archive, loading);

    // The shared weaponless component is never written: null stands for it.
    ::combat* ownCombat = combat == getDummyCombat() ? nullptr : combat;
    // Saving and loading run through these same calls, so their order is the stored layout;
    // moving, adding or dropping one shifts everything after it in existing saves.
    archive.serialize(timer, loading);
    archive.serialize(&jobType, sizeof jobType, 1, loading);
    archive.serialize(&pendingState, sizeof pendingState, 1, loading);
    archive.serialize(&state, sizeof state, 1, loading);
    archive.serialize(ownCombat, loading);
    archive.serialize(selection, loading);
    archive.serialize(cloakRecord, loading);
    // A record read in is looked at by its next update.
    if (loading)
        cloakAtRest = false;
    archive.serialize(patrolLink, loading);
    for (int32_t& shots : ammo)
        archive.serialize(shots, loading);
    archive.serialize(carrierHandle, loading);
    archive.serialize(handleRecord, loading);
    archive.serialize(effectCount, loading);
    archive.serialize(maxHealth, loading);
    archive.serialize(battalion, loading);
    archive.serialize(level, loading);
    archive.serialize(killValue, loading);
    archive.serialize(repairPending, loading);
    archive.serialize(repairersSent, loading);
    archive.serialize(becameNeutral, loading);
    archive.serialize(shield, loading);
    archive.serialize(stunEffect, loading);
    archive.serialize(chargeCount, loading);
    // Nothing reads the planter back: it is written as 0.
    int32_t planter = 0;
    archive.serialize(planter, loading);
    archive.serialize(chargeDamage, loading);
    archive.serialize(chargeTimer, loading);
    // Only the presence of the charge marker is stored; the node itself is created again after
    // loading.
    bool hasChargeNode = chargeNode != nullptr;
    archive.serialize(hasChargeNode, loading);
    archive.serialize(boardingVehicle, loading);
    archive.serialize(enteringBuilding, loading);
    archive.serialize(heroIndex, loading);
    archive.serialize(guardHandle, loading);
    archive.serialize(groupNumber, loading);
    archive.serialize(speedLevel, loading);
    archive.serialize(armourLevel, loading);
    archive.serialize(damageLevel, loading);
    archive.serialize(carriedPowerup, loading);
    archive.serialize(moved, loading);
    archive.serialize(lastPosition, loading);
    archive.serialize(&seen, 1, 1, loading);
    archive.serialize(fireResponseToggle, loading);
    archive.serialize(serviceSoundPlayed, loading);
    archive.serialize(lastStatsFrame, loading);
    archive.serialize(&markerCell, sizeof markerCell, 1, loading);
    archive.serialize(busyWord, loading);
    archive.serialize(idleWatch, loading);
    // Saving is finished here; the rest checks and completes what was read.
    if (!loading)
        return;

    if (!archive.isFailed() && (jobType < 0 || jobType > kLastType))
        archive.fail("commandObj: job type %d outside 0..%d", int(jobType), int(kLastType));
    // Until the whole object is read, its companions are the archive's to delete; one named by
    // two owners fails the archive.
    poCPersistence* owned[] = {timer, ownCombat, cloakRecord, patrolLink, shield, stunEffect};
    bool claimed = !archive.isFailed();
    // After the first refusal the remaining companions are not claimed. Battalion and powerup are
    // missing from the array because this object does not own them.
    for (poCPersistence* p : owned)
        claimed = claimed && archive.claim(p);
    // All companion pointers are dropped together, so this object cannot delete something the
    // archive will delete.
    if (!claimed) {
        timer = nullptr;
        combat = nullptr;
        cloakRecord = nullptr;
        patrolLink = nullptr;
        shield = nullptr;
        stunEffect = nullptr;
        battalion = nullptr;
        carriedPowerup = nullptr;
        return;
    }
    combat = ownCombat ? ownCombat : getDummyCombat();
    if (!timer)
        timer = new commandObjTimer(this);
    // The timer read in is tied to this object, and saleMayRun is worked out from its kind instead
    // of being stored.
    timer->object = this;
    saleMayRun = timer->kind == commandObjTimer::kSell;
    chargePlanter = nullptr;
    // Both indices are used on tables later, so a value out of range falls back to -1 for none.
    if (heroIndex < -1 || heroIndex >= heroInfo::getCount())
        heroIndex = -1;
    if (groupNumber < -1 || groupNumber >= kControlGroups)
        groupNumber = -1;
    // A cell outside 0 to 255 in either direction is worked out afresh, as leaveWorld later writes
    // to the attribute map at this cell.
    if (markerCell.column < 0 || markerCell.column > 255 || markerCell.row < 0 ||
        markerCell.row > 255)
        markerCell = markedCell();
    markerCell.set = markerCell.set ? 1 : 0;
    // The list is not stored, just the flag. It is cleared first because addToBecameNeutralList
    // skips an object whose flag is already set.
    if (becameNeutral) {
        becameNeutral = false;
        addToBecameNeutralList();
    }
    if (shield)
        shield->makeModel(node);
    // Nulled first, so that any pointer left from before is not taken for a marker when none was
    // saved.
    chargeNode = nullptr;
    if (hasChargeNode)
        createChargeNode();
    // Repeats the constructor's last steps, which an object made by the archive has not been
    // through.
    if (node)
        node->setOption(kNodeOption);
    fileAsCommand();
    scratch[0] = scratch[1] = scratch[2] = 0;
}
