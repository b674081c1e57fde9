// commandCentre: the levels and their nodes, the mounted guns, the upgrade gate, the building
// table, the territory claim and the saved form.
#include "buildings/commandcent.h"

#include "buildings/antiairgun.h"
#include "buildings/antitankgun.h"
#include "buildings/buildingframe.h"
#include "buildings/nodeutil.h"
#include "players/player.h"
#include "players/territory.h"
#include "shell/c3dengine.h"
#include "shell/gateway.h"
#include "shell/jx.h"
#include "shell/levellist.h"
#include "world/comtimer.h"
#include "world/door.h"
#include "world/objindex.h"
#include "world/tflag.h"
#include "world/turret.h"

#include "oxnode.h"
#include "poArchive.h"
#include "poDynCreate.h"

#include <cmath>

#include "oxlockstep.h"

oxCNode* commandCentreGunNode = nullptr;

// Indexed by the owner's current tech level: at level 1 the entry is type 35, at level 3 it is
// type 34. The table is shared by the centres and goes through the archive, so its length is part
// of the saved form.
int32_t commandCentre::requiredBuildings[kSavedEntries] = {0, 35, 33, 34, 47, 48, 38};

namespace {

poNDynCreate::factory<commandCentre> factory("commandCentre");

constexpr uint32_t kHiddenOption = OX_NODE_HIDDEN;
constexpr uint32_t kBoundToGun = OX_NODE_RENDER_INFO;

// Per gun slot: the level that mounts it, its object type and its turret's two arc values.
struct gunMount {
    int level;
    int32_t type;
    float arcFirst;
    float arcSecond;
};
// The rows stand in gunSlot order, not level order: level 5 mounts slot 2 and level 6 mounts slot
// 1. setLevel repeats this pairing in gunOfLevel, so the two must be changed together.
constexpr gunMount kMounts[commandCentre::kGuns] = {
    {4, antiairgun::kType, 110.0f, 330.0f},    // s_turreta
    {6, antiairgun::kType, -200.0f, -430.0f},  // s_turretd
    {5, antitankgun::kType, 30.0f, 240.0f},    // gunbasea
    {7, antitankgun::kType, -270.0f, -530.0f}, // gunbaseb
};

// The two gun classes each hold their own gunTurret and parentHandle, so this helper and the three
// after it try one class and then the other. A null gun fails both casts and gives null.
turret* turretOf(commandObj* gun) {
    if (auto* air = dynamic_cast<antiairgun*>(gun))
        return air->gunTurret;
    if (auto* tank = dynamic_cast<antitankgun*>(gun))
        return tank->gunTurret;
    return nullptr;
}

// The result 0 stands for no gun or an object of another class; gun() compares the handle with the
// centre's own to reject such objects.
int32_t parentOf(commandObj* gun) {
    if (auto* air = dynamic_cast<antiairgun*>(gun))
        return air->parentHandle;
    if (auto* tank = dynamic_cast<antitankgun*>(gun))
        return tank->parentHandle;
    return 0;
}

void setParent(commandObj* gun, int32_t handle) {
    if (auto* air = dynamic_cast<antiairgun*>(gun))
        air->parentHandle = handle;
    else if (auto* tank = dynamic_cast<antitankgun*>(gun))
        tank->parentHandle = handle;
}

void bindToNode(commandObj* gun, oxCNode* target) {
    if (auto* air = dynamic_cast<antiairgun*>(gun))
        air->bindToCentreNode(target);
    else if (auto* tank = dynamic_cast<antitankgun*>(gun))
        tank->bindToCentreNode(target);
}

// The number of the level being played; 0 outside a campaign level.
int32_t levelNumber() {
    const oxCList<levelData*>& levels = theJx.levels;
    const levelData* level = campaignLevelIndex >= 0 && campaignLevelIndex < levels.count
                                 ? levels[campaignLevelIndex]
                                 : nullptr;
    return level ? level->levelNumber : 0;
}

void showNode(oxCNode* node) {
    if (node)
        node->clearOption(kHiddenOption);
}

void hideNode(oxCNode* node) {
    if (node)
        node->setOption(kHiddenOption);
}

} // namespace

const commandObj::stateHandler commandCentre::kStates[kStateCount] = {
    buildingFrame::kManufactureEntry, buildingFrame::kDyingEntry, buildingFrame::kDieEntry,
    buildingFrame::kBuildEntry};

commandCentre::commandCentre(const objpos& at, player* newOwner) : building(kType, at, newOwner) {
    // This hides the upgrade parts it finds, so a new centre shows none of them until setLevel is
    // called.
    restoreAfterLoad();
    buildingFrame::startWork(*this, at);
    for (int32_t& entry : buildingTable)
        entry = 0;
}

void commandCentre::restoreAfterLoad() {
    // Finding a part also hides it. Whoever calls restoreAfterLoad on an upgraded centre must call
    // setLevel afterwards to show the parts again, as serialize does.
    const auto find = [this](const char* pattern) {
        oxCNode* found = node ? nodeUtil::findNodeOrNull(node, pattern) : nullptr;
        hideNode(found);
        return found;
    };
    baseB = find("gunbaseb*");
    turretD = find("s_turretd*");
    baseA = find("gunbasea*");
    turretA = find("s_turreta*");
    upgradeC = find("upgradec*");
    upgradeB = find("upgradeb*");
    if (doors)
        doors->openAngle = 90.0f;
}

oxCNode* commandCentre::gunNode(int slot) const {
    switch (slot) {
    case kTurretA:
        // A turret slot's gun takes the first child of the named node, while a base slot's gun
        // takes the named node itself. setLevel shows and hides the named node in both cases.
        return turretA ? turretA->getFirstChild() : nullptr;
    case kTurretD:
        return turretD ? turretD->getFirstChild() : nullptr;
    case kBaseA:
        return baseA;
    case kBaseB:
        return baseB;
    default:
        return nullptr;
    }
}

commandObj* commandCentre::gun(int slot) const {
    commandObj* g = gunHandles[slot] != 0 ? obj_index_list::getObject(gunHandles[slot]) : nullptr;
    // A handle given to another object since the gun went is no gun of this centre.
    return g && parentOf(g) == handleRecord.handle ? g : nullptr;
}

// The gun is made as an ordinary object of the owner at the origin, then loses its own model and
// takes over a node of the centre's model.
void commandCentre::mountGun(int slot) {
    const gunMount& mount = kMounts[slot];
    oxCNode* target = gunNode(slot);
    if (!owner || !target)
        return;
    // A refused gun (the owner's limit, no factory) leaves the slot empty.
    commandObj* made = owner->makeObject(mount.type, objpos(0.0f, 0.0f, 0.0f), 0, 0, 0, 1);
    if (!made)
        return;
    gunHandles[slot] = made->handleRecord.handle;
    // The two data entries are copied to the centre's node before the gun's model is freed, and
    // made->node is cleared first so that the gun doesn't keep pointing at the freed model.
    if (oxCNode* own = made->node) {
        target->setData(own->getData(0), 0);
        target->setData(own->getData(1), 1);
        made->node = nullptr;
        if (the3dEngine)
            the3dEngine->freeModel(own, 0);
    }
    target->setOption(kBoundToGun);
    made->setNode(target);
    // The look-ups must run after setNode so that they search the centre's node. The slot's arc
    // values are written after them and therefore stand.
    made->restoreAfterLoad();
    if (turret* t = turretOf(made)) {
        t->turretMin = mount.arcFirst;
        t->turretMax = mount.arcSecond;
    }
    // Without this handle gun() would not recognise the new gun as this centre's, and setLevel
    // would mount another one.
    setParent(made, handleRecord.handle);
    if (node)
        target->setPaletteOverride(node->getPaletteOverride());
}

// The walk goes from the level down to 2, so level 5 shows baseA, turretA, upgradeC and upgradeB
// and hides turretD and baseB. A level above 7 shows the same parts as 7.
void commandCentre::setLevel(int level, bool loading) {
    upgradeLevel = level & 0xFF;
    oxCNode* levelNodes[8] = {nullptr, nullptr, upgradeB, upgradeC, turretA, baseA, turretD, baseB};
    const int gunOfLevel[8] = {-1, -1, -1, -1, kTurretA, kBaseA, kTurretD, kBaseB};
    for (int l = std::min(level, 7); l >= 2; --l) {
        oxCNode* shown = levelNodes[l];
        showNode(shown);
        const int slot = gunOfLevel[l];
        // The parts of levels 2 and 3 carry no gun, so they take the centre's palette here; the
        // gun nodes get theirs in mountGun.
        if (slot < 0) {
            if (shown && node)
                shown->setPaletteOverride(node->getPaletteOverride());
            continue;
        }
        // While loading, the guns come from the archive, so the node is only marked as bound;
        // mounting here would make second guns.
        if (loading) {
            if (oxCNode* target = gunNode(slot))
                target->setOption(kBoundToGun);
        } else if (!gun(slot)) {
            // The handle may still name a gun that is gone. It is cleared first because mountGun
            // can return without filling the slot.
            gunHandles[slot] = 0;
            mountGun(slot);
        }
    }
    // The parts above the level stay in the model, hidden, for a later rise.
    for (int l = std::max(level + 1, 2); l <= 7; ++l)
        hideNode(levelNodes[l]);
    if (node) {
        node->update();
        nodeUtil::setShadowModes(node, 0, 2);
    }
}

void commandCentre::addUpgradeLevel(int delta) {
    if (!owner)
        return;
    owner->setTechLevel(owner->getTechLevel() + int8_t(delta));
    // The level is read back from the owner, so the model shows the level the player really holds
    // after setTechLevel.
    setLevel(owner->getTechLevel(), false);
}

void commandCentre::setOwner(player* newOwner) {
    building::setOwner(newOwner);
    // gun() gives null for an empty slot or a gun that has gone, so such slots are skipped.
    for (int slot = 0; slot < kGuns; ++slot)
        if (commandObj* g = gun(slot))
            g->setColourIndex(newOwner);
}

bool commandCentre::canUpgrade() {
    if (!owner || owner->getTechLevel() >= player::getMaxTechLevel())
        return false;
    // The current level's entry must be set: an owner at level 2 can upgrade only once
    // setCentreTableEntry has marked slot 2. The range test keeps the index inside the eight
    // entries.
    const int32_t level = owner->getTechLevel();
    if (level < 0 || level >= kTableEntries || buildingTable[level] == 0)
        return false;
    if (timer && timer->kind == commandObjTimer::kSell)
        return false;
    // One waiting order of whatever kind is enough to refuse the upgrade.
    if (orders.head)
        return false;
    return state == GS_WORK || state == GS_MANUFACTURE;
}

bool commandCentre::canCarry(game_object* unit) {
    auto* object = dynamic_cast<commandObj*>(unit);
    if (!object || object->owner != owner)
        return false;
    // Apart from belonging to the centre's owner, what may enter depends on the campaign level: an
    // object with a heroIndex of 0 or more on level 1, one carrying a powerup on levels 3 and 26.
    // Outside a campaign level the number is 0 and nothing is accepted.
    const int32_t number = levelNumber();
    if (object->heroIndex >= 0 && number == 1)
        return true;
    return object->carriedPowerup != nullptr && (number == 3 || number == 26);
}

objpos& commandCentre::getExitPointFor(commandObj*) {
    // The passenger is ignored; the base is asked with the centre itself.
    return building::getExitPointFor(this);
}

void commandCentre::infect(int seconds) {
    building::infect(seconds);
    // gun() returns a commandObj, while infect belongs to building; the cast bridges the two and
    // also turns an empty slot into null.
    for (int slot = 0; slot < kGuns; ++slot)
        if (auto* g = dynamic_cast<building*>(gun(slot)))
            g->infect(seconds);
}

void commandCentre::cure() {
    building::cure();
    for (int slot = 0; slot < kGuns; ++slot)
        if (auto* g = dynamic_cast<building*>(gun(slot)))
            g->cure();
}

void commandCentre::switchOwner(player* newOwner, int extra) {
    // The old owner is remembered before the base call replaces it, because its figures are needed
    // for each gun below.
    player* old = owner;
    building::switchOwner(newOwner, extra);
    for (int slot = 0; slot < kGuns; ++slot) {
        auto* g = dynamic_cast<building*>(gun(slot));
        if (!g)
            continue;
        // The guns come with the centre: neither player's allowance nor count of the gun's
        // type changes.
        player* sides[2] = {old, newOwner};
        // Both players' figures are noted before the gun switches and put back afterwards as
        // differences.
        int32_t allowance[2] = {};
        int32_t counts[2] = {};
        for (int i = 0; i < 2; ++i)
            if (sides[i]) {
                allowance[i] = sides[i]->getAllowance(g->objType);
                counts[i] = sides[i]->getTypeCount(g->objType);
            }
        g->switchOwner(newOwner, extra);
        // When old and new owner are the same player, the second pass is skipped, as the first has
        // already corrected the figures.
        for (int i = 0; i < 2; ++i)
            if (sides[i] && (i == 0 || sides[1] != sides[0])) {
                // The change is the saved figure minus the present one: if an allowance was 2 and
                // the switch left 1, it changes by 2 - 1 = 1 and is 2 again.
                sides[i]->changeAllowance(g->objType,
                                          allowance[i] - sides[i]->getAllowance(g->objType));
                sides[i]->changeTypeCount(g->objType,
                                          counts[i] - sides[i]->getTypeCount(g->objType));
            }
    }
}

void commandCentre::die(int cause) {
    releaseTerritory();
    building::die(cause);
}

void commandCentre::releaseTerritory() {
    const int32_t own = handleRecord.handle;
    // The joined territories follow the ordinary ones in the same array, so the walk covers both
    // counts and stops at the array's limit.
    for (int i = 0; i < numTerritories + numJoinedTerritories && i < MAX_TERRITORIES; ++i) {
        territory* t = territories[i];
        terrFlag* flag = t ? t->currentFlag : nullptr;
        // hideModel holds the handle of the centre that claimed the flag. A flag that is free or
        // claimed by another centre is left alone.
        if (!flag || flag->hideModel != own)
            continue;
        flag->hideModel = 0;
        if (flag->node)
            flag->node->clearOption(kHiddenOption);
        markCellUnderObject(flag);
    }
}

void commandCentre::claimTerritory() {
    const int index = territory::findAt(position);
    territory* t = index >= 0 && index < MAX_TERRITORIES ? territories[index] : nullptr;
    terrFlag* flag = t ? t->currentFlag : nullptr;
    // A value of 0 means unclaimed, so the first centre to claim a territory's flag keeps it until
    // releaseTerritory sets it back to 0.
    if (!flag || flag->hideModel != 0)
        return;
    flag->hideModel = handleRecord.handle;
    // Cells are one unit wide, so floor plus a half gives the middle: x 12.7 becomes 12.5, and x
    // -3.2 becomes -3.5. The flag keeps its own height.
    const objpos at(std::floor(position.x) + 0.5f, flag->position.y, std::floor(position.z) + 0.5f);
    flag->setPositionFrom(at);
    flag->position = at;
}

int commandCentre::update() {
    return buildingFrame::update(*this, kStates, kStateCount);
}

// Saving and loading run the same sequence, so the order of these steps is the saved format: base
// part, shared table, building table, gun handles, then the guns themselves.
void commandCentre::serialize(poCArchive& archive, bool loading) {
    if (archive.serializeBase(*this, loading))
        building::serialize(archive, loading);
    if (archive._isFirstSerialize("commandCentre"))
        for (int32_t& entry : requiredBuildings)
            archive.serialize(entry, loading);
    // The saved form holds entries 0 to 6; another count would shift whatever follows it in the
    // archive.
    for (int i = 0; i < kSavedEntries; ++i)
        archive.serialize(buildingTable[i], loading);
    for (int32_t& handle : gunHandles)
        archive.serialize(handle, loading);
    if (loading && !archive.isFailed()) {
        // The door read with the building keeps the swing it was saved with.
        const float savedAngle = doors ? doors->openAngle : 0.0f;
        // The nodes must be found before the guns are read, since gunNode hands them out from
        // these members. The call also sets the doors to 90 degrees, which is why the saved angle
        // is put back.
        restoreAfterLoad();
        if (doors)
            doors->openAngle = savedAngle;
    }
    for (int slot = 0; slot < kGuns && !archive.isFailed(); ++slot) {
        // When saving, an empty or outdated slot is written as a null reference, and loading then
        // clears that slot's handle.
        commandObj* g = loading ? nullptr : gun(slot);
        if (loading)
            commandCentreGunNode = gunNode(slot);
        archive.serialize(g, loading);
        // A gun that took no node leaves none for the next one.
        commandCentreGunNode = nullptr;
        if (loading && !g)
            gunHandles[slot] = 0;
        // A gun the load met before this centre moves onto its node now.
        if (loading && g && !archive.isFailed())
            if (oxCNode* target = gunNode(slot); target && g->node != target)
                bindToNode(g, target);
    }
    if (loading && !archive.isFailed()) {
        // setLevel updates the node, which can move it and the door leaves, so the place they were
        // saved with is taken before and put back after.
        const nodePlace place = takeNodePlace();
        setLevel(upgradeLevel, true);
        putNodeBack(place);
    }
}

void setCentreTableEntry(commandObj* centre, int slot) {
    auto* c = dynamic_cast<commandCentre*>(centre);
    if (c && slot >= 0 && slot < commandCentre::kTableEntries)
        c->buildingTable[slot] = 1;
}

int32_t getCentreRequiredBuilding(int32_t techLevel) {
    // The table has seven entries, so level 7 gives 0 as well.
    if (techLevel < 0 || techLevel >= commandCentre::kSavedEntries)
        return 0;
    return commandCentre::requiredBuildings[techLevel];
}
