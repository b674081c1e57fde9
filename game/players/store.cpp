// The player's object store: one block of slots per command type 0..70, filled first-free, and
// the finders that walk it.
#include "players/player.h"

#include "buildings/commandcent.h"

#include "catalogue/objinfo.h"
#include "players/heroes.h"
#include "shell/trace.h"
#include "shell/wininit.h"
#include "world/comandob.h"
#include "world/objindex.h"
#include "world/sob.h"

#include "oxnode.h"
#include "poArchive.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "oxlockstep.h"

namespace {

// Keeps the commands a player owns in one growable array of pointers for each type number, and
// answers questions about them by distance, type and class. Storing fills the lowest empty slot
// and removing only empties a slot, so a block may have gaps and the walks have to step over them.
// The nearest-object finders and the collectors share one walk that leaves out objects on a patrol
// path, and the collectors feed a list kept in order of distance. Saving writes every block slot
// by slot, and loading replaces the arrays before filling them.
constexpr float kFar = std::numeric_limits<float>::max();
constexpr int32_t kBug = 23, kStealth = 25, kFighter = 26;
constexpr int32_t kLastUnit = 31;

// Straight-line distance over all three axes, so height counts: from (0, 0, 0) to (1, 2, 2) it is
// the root of 9, which is 3.
float distanceBetween(const objpos& a, const objpos& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

bool onPatrol(const commandObj* object) {
    return object->patrolLink != nullptr;
}

} // namespace

// Takes the lowest empty slot of the object's type, which is often one that removeObject emptied.
// A null object, a type outside the blocks or a store without its first block is ignored silently.
void player::storeObject(commandObj* object) {
    if (!object || object->objType < 0 || object->objType >= kStoreBlocks || !blocks[0])
        return;
    const int type = object->objType;
    // A reference to the table entry, so that assigning the grown array below also replaces the
    // one the finders read.
    commandObj**& block = blocks[type];
    for (int slot = 0; slot < blockSizes[type]; ++slot) {
        if (!block[slot]) {
            block[slot] = object;
            return;
        }
    }
    // A full block would leave the object out of every finder: it grows instead, and the old
    // warning is only traced.
    trace("player::storeObject: Fatal Error - Out of space for object - Program unstable");
    const int32_t size = blockSizes[type];
    // The trailing parentheses set all new slots to null, which the walks rely on. Growing from 8
    // slots gives 16: 0 to 7 are copied, the object goes into 8, and 9 to 15 stay empty.
    commandObj** grown = new commandObj*[size_t(size) * 2]();
    std::copy(block, block + size, grown);
    delete[] block;
    block = grown;
    blockSizes[type] = size * 2;
    block[size] = object;
}

// Empties the slot without closing the gap, so other objects keep their slots, and the object
// itself is not deleted. A null object or a type out of range also ends in the error report.
void player::removeObject(commandObj* object) {
    if (object && object->objType >= 0 && object->objType < kStoreBlocks) {
        commandObj** block = blocks[object->objType];
        for (int slot = 0; slot < blockSizes[object->objType]; ++slot) {
            if (block[slot] == object) {
                block[slot] = nullptr;
                return;
            }
        }
    }
    theWininit.report_error("player::removeObject", true,
                            "Fatal Error - Can't find object to remove", nullptr, nullptr);
}

// Quietly ignores null, type 0 and types out of range, which removeObject would either look for or
// report as an error.
void player::removeStoredObject(commandObj* object) {
    if (object && object->objType >= 1 && object->objType <= 70)
        removeObject(object);
}

// Gives the object in the lowest occupied slot. Unlike the distance finders it also returns
// objects on a patrol path.
commandObj* player::findFirstObjectOfType(int32_t type) const {
    if (type < 0 || type >= kStoreBlocks || getTypeCount(type) == 0)
        return nullptr;
    for (int slot = 0; slot < blockSizes[type]; ++slot)
        if (blocks[type][slot])
            return blocks[type][slot];
    return nullptr;
}

namespace {

// Walks a type's block from slot 0, skipping empty slots, and stops after as many objects as
// the type's count.
template <class F> void walk(commandObj* const* block, int32_t size, int32_t count, F&& f) {
    // With objects in slots 0 and 5 of a large block and a count of 2, the walk ends after slot 5.
    // A count lower than the number stored would hide the later objects.
    int32_t seen = 0;
    for (int32_t slot = 0; block && slot < size && seen < count; ++slot) {
        if (commandObj* object = block[slot]) {
            ++seen;
            // The array and its size were taken before the walk began, so the callback must not
            // store another object of this type: growing the block frees the array being walked.
            // Emptying a slot is harmless.
            f(object);
        }
    }
}

// The finders' walk: objects on a patrol path are not offered.
template <class F> void walkFree(commandObj* const* block, int32_t size, int32_t count, F&& f) {
    walk(block, size, count, [&](commandObj* object) {
        if (!onPatrol(object))
            f(object);
    });
}

} // namespace

// Tells a hidden hero by a name that starts with a capital NS. An object without a hero entry, or
// a hero without a name, is not hidden.
bool player::isHiddenHero(const commandObj* object) {
    // Only units carry a hero number.
    if (object->objType < 1 || object->objType > kLastUnit)
        return false;
    // The cast is unchecked and relies on the range test above, since types 1 to 31 are the ones
    // treated as sob here.
    const heroInfo* hero = heroInfo::get(static_cast<const sob*>(object)->heroIndex);
    const char* name = hero ? hero->getName() : nullptr;
    return name && name[0] == 'N' && name[1] == 'S';
}

namespace {

// What the collectors take: no Bug, nothing carried, no hidden hero.
bool isCollectable(const commandObj* object) {
    return object->objType != kBug && !obj_index_list::isValidHandle(object->inCargo) &&
           !player::isHiddenHero(object);
}

} // namespace

// Visits patrolling objects too, and hands value through to the function untouched.
void player::forEachObjectOfType(int32_t type, void (*function)(commandObj*, void*),
                                 void* value) const {
    if (type < 0 || type >= kStoreBlocks || !function)
        return;
    walk(blocks[type], blockSizes[type], getTypeCount(type),
         [&](commandObj* object) { function(object, value); });
}

// Leaves distance at the largest float when nothing is found. The comparison is strict, so of two
// objects equally far away the one in the lower slot wins.
commandObj* player::findNearestOfType(const objpos& from, int32_t type, float& distance) const {
    distance = kFar;
    commandObj* nearest = nullptr;
    if (type < 0 || type >= kStoreBlocks)
        return nullptr;
    walkFree(blocks[type], blockSizes[type], getTypeCount(type), [&](commandObj* object) {
        const float d = distanceBetween(from, object->position);
        if (d < distance) {
            distance = d;
            nearest = object;
        }
    });
    return nearest;
}

namespace {

commandObj* nearestOver(const player& p, const objpos& from, int32_t first, int32_t last,
                        float& distance) {
    distance = kFar;
    commandObj* nearest = nullptr;
    for (int32_t type = first; type <= last; ++type) {
        // Each type gets its own distance, because findNearestOfType resets the one it is given
        // and would wipe out the best so far. On a tie the lower type number stays.
        float d = kFar;
        commandObj* candidate = p.findNearestOfType(from, type, d);
        if (candidate && d < distance) {
            distance = d;
            nearest = candidate;
        }
    }
    return nearest;
}

} // namespace

commandObj* player::findNearestRobot(const objpos& from, float& distance) const {
    return nearestOver(*this, from, 1, 9, distance);
}

commandObj* player::findNearestVehicle(const objpos& from, float& distance) const {
    return nearestOver(*this, from, 10, 31, distance);
}

commandObj* player::findNearestTwoRobots(const objpos& from, float& distance, commandObj*& second,
                                         float& secondDistance) const {
    distance = secondDistance = kFar;
    commandObj* nearest = nullptr;
    second = nullptr;
    for (int32_t type = 1; type <= 9; ++type) {
        walkFree(blocks[type], blockSizes[type], getTypeCount(type), [&](commandObj* object) {
            const float d = distanceBetween(from, object->position);
            if (d < distance) {
                // The old nearest moves down to second before it is replaced. Distances 5, 3, 4 go
                // this way: 5 is nearest, then 3 takes its place and 5 becomes second, then 4
                // fails against 3 but beats 5 and becomes second.
                second = nearest;
                secondDistance = distance;
                nearest = object;
                distance = d;
            } else if (d < secondDistance) {
                second = object;
                secondDistance = d;
            }
        });
    }
    return nearest;
}

// Keeps the list in rising order, provided it was so before. An equal distance goes behind those
// already there: 5 put into 2, 5, 9 lands just before the 9. The entry holds the object's handle,
// not its pointer, and 0 for a null object.
void insertByDistance(commandObj* object, float distance,
                      std::vector<player::objectDistance>& list) {
    const player::objectDistance entry{object ? object->handleRecord.handle : 0, distance};
    auto at = std::find_if(list.begin(), list.end(), [distance](const player::objectDistance& e) {
        return e.distance > distance;
    });
    list.insert(at, entry);
}

// Leaves out only patrolling objects; the collectable test of the other collectors is not applied.
// The list is not cleared first, so results merge with what the caller already has in it.
void player::collectRobotsByDistance(const objpos& from, std::vector<objectDistance>& list) const {
    for (int32_t type = 1; type <= 9; ++type)
        walkFree(blocks[type], blockSizes[type], getTypeCount(type), [&](commandObj* object) {
            insertByDistance(object, distanceBetween(from, object->position), list);
        });
}

void player::collectObjectsOfType(const objpos& from, int32_t type,
                                  std::vector<objectDistance>& list) const {
    if (type < 0 || type >= kStoreBlocks)
        return;
    walkFree(blocks[type], blockSizes[type], getTypeCount(type), [&](commandObj* object) {
        // The test turns down type 23, so asking for that type adds nothing.
        if (isCollectable(object))
            insertByDistance(object, distanceBetween(from, object->position), list);
    });
}

void player::collectUnitsByClass(const objpos& from, uint32_t classMask,
                                 std::vector<objectDistance>& list) const {
    for (int32_t type = 1; type <= kLastUnit; ++type) {
        // One shared bit is enough for a type to be taken: bits 6 match a mask of 4, but not a
        // mask of 1. A mask of 0 matches no type.
        if (type == kBug || type == kStealth || type == kFighter ||
            (uint32_t(objectInfo::getUnitTypeBitsOf(type)) & classMask) == 0)
            continue;
        walkFree(blocks[type], blockSizes[type], getTypeCount(type), [&](commandObj* object) {
            if (isCollectable(object))
                insertByDistance(object, distanceBetween(from, object->position), list);
        });
    }
}

// Writes each block as its size followed by every slot, empty ones included, so objects return to
// the same slots. Each object is followed directly by its colour data, and reading must keep that
// order.
void player::serializeObjectStore(poCArchive& archive, bool loading) {
    for (int type = 0; type < kStoreBlocks; ++type) {
        int32_t size = blockSizes[type];
        archive.serialize(size, loading);
        if (loading) {
            if (archive.isFailed())
                return;
            // Outside data: a block never shrinks below its first size nor grows past what the
            // archive can still hold.
            if (size < kStoreSlots || !archive.checkCount(uint64_t(size), 1, "store slots")) {
                archive.fail("player: object store block %d of %d slots", type, size);
                return;
            }
            // Frees only the array of pointers, not the objects it points to. The new array starts
            // out all null, and its size must be set with it because the walks trust blockSizes.
            delete[] blocks[type];
            blocks[type] = new commandObj*[size_t(size)]();
            blockSizes[type] = size;
        }
        for (int slot = 0; slot < size; ++slot) {
            commandObj*& object = blocks[type][slot];
            archive.serialize(object, loading);
            if (!object)
                continue;
            object->serializeColour(archive, loading);
            if (!loading || archive.isFailed())
                continue;
            // The sightings, the node's shown or hidden state and its opacity are the saved
            // game's (lowering the one and deciding the other here would make the loaded game
            // play on otherwise): a hidden object only gets back what hiding makes (a ghost).
            if (object->node && object->node->getOption(OX_NODE_HIDDEN))
                object->onHidden();
        }
        if (archive.isFailed()) {
            // What a failed read made is freed by the archive: the store forgets all of it.
            if (loading)
                for (int block = 0; block < kStoreBlocks; ++block)
                    std::fill(blocks[block], blocks[block] + blockSizes[block], nullptr);
            return;
        }
    }
}

// Calls claimTerritory on every stored command centre, those on a patrol path included.
void player::runBuildingTerritoryHooks() {
    forEachObjectOfType(
        commandCentre::kType,
        [](commandObj* object, void*) {
            // The type number alone does not prove the class, so an object that is not a
            // commandCentre is passed over.
            if (auto* centre = dynamic_cast<commandCentre*>(object))
                centre->claimTerritory();
        },
        nullptr);
}
