// game_object: construction and destruction with every registration, ownership and colour,
// damage, the per-frame operations and the archive form.
#include "world/gameobject.h"

#include "buildings/objburn.h"
#include "catalogue/objinfo.h"
#include "oxnode.h"
#include "players/gameplayers.h"
#include "players/player.h"
#include "poArchive.h"
#include "poDynCreate.h"
#include "shell/c3dengine.h"
#include "shell/camera.h"
#include "shell/camlist.h"
#include "shell/gateway.h"
#include "shell/jx.h"
#include "world/comandob.h"
#include "world/ghost.h"
#include "world/objindex.h"

#include <algorithm>
#include <unordered_set>

#include "oxlockstep.h"

// Raised by both constructors and lowered by the destructor, except where their dyn checks return
// first. It travels in an archive with the first game_object only.
int32_t game_object::liveObjectCount = 0;
// The pointers are not owned here; the destructor takes a dying object out of the list so that
// none dangles.
std::vector<game_object*> game_object::pickedObjects;

namespace {

constexpr int32_t kLastType = 168;
constexpr int32_t kLastUnit = 31;
constexpr int32_t kLastBuilding = 70;
constexpr int32_t kTimeBomb = 76;
// The heat a fire started by igniteWithHeat begins with.
constexpr float kNewFireHeat = 0.01f;

bool isOwnedType(int32_t t) {
    return (t >= 1 && t <= kLastBuilding) || t == kTimeBomb || t == game_object::kFlagType;
}

// Null for a type outside 0..168, so each use of info has to allow for an object without a record.
objectInfo* recordOf(int32_t t) {
    return t >= 0 && t <= kLastType ? objectInfoTable[t] : nullptr;
}

player* neutralPlayer() {
    return cJxGamePlayers::getPlayer(0);
}

// Moves a filed entry to another category in its cell.
void refile(ObjectMapEntry& entry, int32_t category) {
    if (entry.cell) {
        // The entry leaves its cell while it still carries the old category and rejoins with the
        // new one, so the cell never holds an entry whose category changed under it.
        entry.cell->removeEntry(&entry);
        entry.category = category;
        entry.cell->addEntry(&entry);
    } else {
        entry.category = category;
    }
}

bool asBool(uint8_t v) {
    return v != 0;
}

// A byte field through the archive's bool form.
void serializeFlagByte(poCArchive& archive, uint8_t& field, bool loading) {
    // The field is written back in both directions, so saving also normalises it: a byte of 5 goes
    // out as true and is 1 afterwards.
    bool b = asBool(field);
    archive.serialize(b, loading);
    field = b ? 1 : 0;
}

} // namespace

namespace {

std::unordered_set<uintptr_t>& liveLinks() {
    // A local static is built on first use, so even an object constructed during static
    // initialisation finds the set ready.
    static std::unordered_set<uintptr_t> links;
    return links;
}

} // namespace

// Looks the word up as a plain number and never follows it, so a word taken from a model's data
// can be tested before it is cast to a link.
bool game_object::isObjectLink(uintptr_t word) {
    return word != 0 && liveLinks().count(word) != 0;
}

game_object::game_object(player* newOwner, int t)
    : drawnObj(t, newOwner ? newOwner->getColourIndex() : 8) {
    liveLinks().insert(reinterpret_cast<uintptr_t>(&nodeLink));
    mapEntry.category = OBJMAP_NEW;
    // The base was already built with the exact part number; from here on the record, objType and
    // the owner's type count use the single facility type.
    if (t >= kFirstFacilityPart && t <= kLastFacilityPart)
        t = kFacilityType;
    info = recordOf(t);
    if (info)
        health = info->maxHealth;
    objType = t;
    flags &= ~(kKeptFlag | kDeadFlag | kKilledFlag);
    if (!newOwner)
        newOwner = neutralPlayer();
    bindNode();
    ++liveObjectCount;
    // With no previous owner, setOwner moves neither allowance nor command counts. It does colour
    // the model and set its collision mask, and the type count is raised separately below.
    game_object::setOwner(newOwner);
    if (owner)
        owner->changeTypeCount(objType, 1);
    fileInGrid();
}

game_object::game_object() {
    liveLinks().insert(reinterpret_cast<uintptr_t>(&nodeLink));
    if (dyn)
        return;
    poCArchive::poErr.ignoreIf(true, "Default constructor only for use by serialization");
    // Counted as an object for play, so that its destruction keeps the count right.
    ++liveObjectCount;
}

game_object::~game_object() {
    // Comes before the dyn check because both constructors register the link whatever dyn says; an
    // address left behind would still pass isObjectLink.
    liveLinks().erase(reinterpret_cast<uintptr_t>(&nodeLink));
    if (dyn)
        return;
    pickedObjects.erase(std::remove(pickedObjects.begin(), pickedObjects.end(), this),
                        pickedObjects.end());
    if (burn) {
        if (burn->isBurning())
            burn->putOut();
        delete burn;
        burn = nullptr;
    }
    if (cameraAttached == 1 && the3dEngine)
        the3dEngine->releaseAttachedCamera();
    if (cameraLookAt == 1 && the3dEngine && the3dEngine->cameraList)
        if (camera* current = the3dEngine->cameraList->getCamera())
            current->clearLookAt();
    --liveObjectCount;
    // The loss is recorded only together with a decrement, and a count already at zero is not
    // taken below it.
    if (owner && objType != kFlagType && owner->getTypeCount(objType) != 0) {
        owner->changeTypeCount(objType, -1);
        owner->countLoss(objType);
    }
    if (theObjectMap && mapEntry.cell)
        theObjectMap->remove(this);
    delete ghost;
    ghost = nullptr;
}

void game_object::leaveCarrier(int32_t ownHandle) {
    if (dyn || inCargo == 0 || !isCommandType(objType))
        return;
    // The cargo mark, not the carrier handle: a passenger's orders aboard clear the latter.
    const int32_t carrier = inCargo;
    // The carrier may be gone by now, so the handle is checked first and the object it yields is
    // tested as well. inCargo itself keeps its value.
    if (obj_index_list::isValidHandle(carrier))
        if (commandObj* holder = obj_index_list::getObject(carrier))
            holder->removeCargo(ownHandle);
}

void game_object::fileUnder(int32_t category) {
    refile(mapEntry, category);
}

// The model stores the address of nodeLink, the same value isObjectLink looks up, and
// nodeLink.object leads from there back to this object. It has to run again after loading, when
// both addresses are new.
void game_object::bindNode() {
    nodeLink.object = this;
    if (node)
        node->setData(reinterpret_cast<uintptr_t>(&nodeLink), 0);
}

void game_object::fileInGrid() {
    mapEntry.object = this;
    if (theObjectMap)
        theObjectMap->add(this);
    // refile also accepts an entry that is in no cell, so the category is set even when there is
    // no object map.
    refile(mapEntry, OBJMAP_GAME_OBJECT);
}

// For a slider node the colour belongs on its first child; a slider without children, or any other
// node, is used itself. Null without a model.
oxCNode* game_object::colouredNode() const {
    if (node && node->getNodeType() == OX_NODE_TYPE_SLIDER && node->getFirstChild())
        return node->getFirstChild();
    return node;
}

// ---- operations -------------------------------------------------------------------------------

bool game_object::isOnGround() {
    return objType != 25 && objType != 26;
}

float game_object::getMaxHealth() {
    if (!info)
        return 0.0f;
    float h = info->maxHealth;
    // Only types 1 to 31 get the owner's factor: a record of 200 with a factor of 1.5 gives 300.
    // The constructor starts health at the plain record value.
    if (objType >= 1 && objType <= kLastUnit && owner)
        h *= owner->getHealthFactor(int32_t(info->getUnitClassType()));
    return h;
}

void game_object::addUpgradeLevel(int n) {
    // The level stays in 0..255 by wrapping: 250 plus 10 gives 4.
    upgradeLevel = ((upgradeLevel & 0xFF) + n) & 0xFF;
}

void game_object::setColourIndex(player* of) {
    if (!of || !isOwnedType(objType))
        return;
    const int32_t c = of->getColourIndex();
    oxCNode* coloured = colouredNode();
    // Colours 0 to 7 each get their own mask bit, so colour 3 gives 0x8000. Colours 8 and 9 remove
    // the override and the mask; any other index leaves both as they were.
    if (c >= 0 && c <= 7) {
        if (coloured)
            coloured->setPaletteOverride(c);
        colourMask = 0x1000 << c;
    } else if (c == 8 || c == 9) {
        if (coloured)
            coloured->setPaletteOverride(-1);
        colourMask = 0;
    }
    if (coloured)
        of->applyTeamLogo(coloured);
}

void game_object::setOwner(player* newOwner) {
    player* old = owner;
    game_object::setColourIndex(newOwner);
    owner = newOwner;
    // The grid's sight index keeps each command object's owner.
    if (old != newOwner && mapEntry.category == OBJMAP_COMMAND && theObjectMap)
        theObjectMap->dropIndex();
    if (node && owner && objType != kFlagType)
        node->setCollisionTargetMask(owner->getCollisionMask());
    // A handover gives the old owner the allowance back and takes the object off its command
    // counts, then does the reverse for the new one. A first owner skips this, because old is
    // null.
    if (old && objType >= 1 && objType <= kLastBuilding) {
        old->changeAllowance(objType, 1);
        old->changeCommandCounts(objType, -1);
        if (owner) {
            owner->changeAllowance(objType, -1);
            owner->changeCommandCounts(objType, 1);
        }
    }
    if (owner && owner == getLocalPlayer() && !networkGame && node)
        setOpacity(1.0f);
}

void game_object::takeDamage(game_object* source, float amount) {
    // A source replaces the amount passed in: its current health is the damage, so a source with
    // health 30 deals 30 whatever amount says.
    if (source)
        amount = source->health;
    if ((objType >= 71 && objType <= 75) || (objType >= 141 && objType <= 162))
        return;
    health -= amount;
    // Exactly zero does not count as dead: 50 damage on 50 health sets no flag, and update then
    // reports only an object of type 0.
    if (health < 0.0f)
        flags |= kDeadFlag;
}

void game_object::setOnFire(int heat) {
    if (!burn)
        burn = new objburn(this);
    burn->addHeat(heat);
}

// Unlike setOnFire, this leaves an existing fire alone instead of adding heat to it.
void game_object::igniteWithHeat() {
    if (burn)
        return;
    burn = new objburn(this);
    burn->addHeat(kNewFireHeat);
}

float game_object::getVisibleRange() {
    return info ? info->visibleRange : 0.0f;
}

void game_object::setOpacity(float alpha) {
    if (!node)
        return;
    if (alpha == 1.0f) {
        // Full opacity clears the option, and nodeAlpha reads a cleared option as 1.0, so the two
        // agree.
        node->clearOption(OX_NODE_OPACITY_OVERRIDE);
        node->setOpacityOverride(1.0f);
    } else {
        node->setOption(OX_NODE_OPACITY_OVERRIDE);
        node->setOpacityOverride(alpha);
    }
}

float game_object::nodeAlpha() const {
    if (!node)
        return 0.0f;
    return node->getOption(OX_NODE_OPACITY_OVERRIDE) ? node->getOpacityOverride() : 1.0f;
}

void game_object::preUpdate() {
    if (theObjectMap && mapEntry.cell)
        theObjectMap->move(this);
}

int game_object::update() {
    if (isCommandType(objType))
        static_cast<commandObj*>(this)->updateCompanions();
    if (burn) {
        burn->tick();
        if (!burn->isBurning()) {
            delete burn;
            burn = nullptr;
        }
    }
    // Tested after the fire's tick, so a dead flag set during the tick is reported in the same
    // update.
    if (flags & kDeadFlag)
        return 1;
    return objType == 0 && health == 0.0f ? 1 : 0;
}

// ---- archive form -----------------------------------------------------------------------------

void game_object::serializeColour(poCArchive& archive, bool loading) {
    oxCNode* coloured = colouredNode();
    int32_t index = coloured ? coloured->getPaletteOverride() : -1;
    archive.serialize(index, loading);
    if (!loading || archive.isFailed())
        return;
    // Checked before the model is touched, so a bad index fails the archive without changing the
    // colour.
    if (index < -1 || index > 8) {
        archive.fail("game_object: colour index %d outside -1..8", int(index));
        return;
    }
    if (coloured) {
        coloured->setPaletteOverride(index);
        // Player numbers run one ahead of palette indices: index 2 belongs to player 3, and -1, no
        // override, to player 0, the neutral one.
        if (player* logoOwner = cJxGamePlayers::getPlayer(index + 1))
            logoOwner->applyTeamLogo(coloured);
    }
    if (ghost) {
        delete ghost;
        ghost = new ghostBuilding(this);
    }
}

void game_object::serialize(poCArchive& archive, bool loading) {
    if (!archive.serializeBase(*this, loading))
        return;
    drawnObj::serialize(archive, loading);
    // The class-wide count and picked list are stored once, with the first object; later objects
    // go straight to their own fields. The order of the calls is the file format, so saving and
    // loading must keep it alike.
    if (archive._isFirstSerialize("game_object")) {
        uint32_t count = uint32_t(liveObjectCount);
        archive.serialize(count, loading);
        uint32_t picked = uint32_t(pickedObjects.size());
        archive.serialize(picked, loading);
        if (loading) {
            liveObjectCount = int32_t(count);
            pickedObjects.clear();
            if (!archive.checkCount(picked, 1, "game_object: picked objects"))
                return;
        }
        for (uint32_t i = 0; i < picked && !archive.isFailed(); ++i) {
            game_object* p = loading ? nullptr : pickedObjects[i];
            archive.serialize(p, loading);
            if (loading && p)
                pickedObjects.push_back(p);
        }
    }
    archive.serialize(health, loading);
    archive.serialize(orders, loading);
    archive.serialize(owner, loading);
    archive.serialize(&objType, sizeof objType, 1, loading);
    // Four bits of flags are stored, but loading keeps only kKeptFlag of them and clears all the
    // rest.
    uint8_t low = uint8_t(flags & 0xF);
    archive.serialize(low, loading);
    archive.serialize(nodeLink.object, loading);
    serializeFlagByte(archive, nodeLink.onScreen, loading);
    archive.serialize(nodeLink.screenX, loading);
    archive.serialize(nodeLink.screenY, loading);
    archive.serialize(nodeLink.screenTag, loading);
    archive.serialize(nodeLink.depth, loading);
    serializeFlagByte(archive, nodeLink.animationDone, loading);
    serializeFlagByte(archive, nodeLink.inSelectionBox, loading);
    archive.serialize(ghost, loading);
    archive.serialize(inCargo, loading);
    archive.serialize(perPlayer, sizeof(int16_t), 9, loading);
    archive.serialize(&upgradeLevel, sizeof upgradeLevel, 1, loading);
    serializeFlagByte(archive, spareByte1, loading);
    serializeFlagByte(archive, showRanges, loading);
    archive.serialize(burn, loading);
    serializeFlagByte(archive, spareByte2, loading);
    serializeFlagByte(archive, cameraAttached, loading);
    serializeFlagByte(archive, cameraLookAt, loading);
    archive.serialize(&colourMask, sizeof colourMask, 1, loading);
    serializeFlagByte(archive, seen, loading);
    float alpha = nodeAlpha();
    if (!loading) {
        archive.serialize(alpha, loading);
        return;
    }

    archive.serialize(alpha, loading);
    if (!archive.isFailed() && (objType < 0 || objType > kLastType))
        archive.fail("game_object: object type %d outside 0..%d", int(objType), int(kLastType));
    // Until the whole object is read its fire and ghost are the archive's to delete; an
    // archive that names one of them twice fails, and what this object claimed goes with it.
    if (archive.isFailed()) {
        ghost = nullptr;
        burn = nullptr;
        return;
    }
    const bool ghostClaimed = archive.claim(ghost);
    const bool burnClaimed = ghostClaimed && archive.claim(burn);
    // If the fire cannot be claimed after the ghost was, the ghost is already this object's and is
    // deleted here; the unclaimed fire is only let go.
    if (!burnClaimed) {
        if (ghostClaimed)
            delete ghost;
        ghost = nullptr;
        burn = nullptr;
        return;
    }
    flags = low & kKeptFlag;
    // From the game type, as construction did: an object without a model has drawn type 0.
    info = recordOf(objType);
    orders.owner = this;
    if (ghost)
        ghost->bindTo(this);
    bindNode();
    player* loadedOwner = owner;
    // Clearing owner first makes setOwner treat this as a first owner: colour and collision mask
    // are applied, but no allowance or command count moves.
    owner = nullptr;
    game_object::setOwner(loadedOwner);
    // The object map reads the place from the model as it files the object; the place kept
    // stays as saved (the game never loaded last read it when it filed or moved the object,
    // and a model the ground seated later is not read into it until the object moves again).
    const objpos kept = position;
    fileInGrid();
    position = kept;
    if (node)
        setOpacity(type == kBridgeType ? 1.0f : alpha);
}
