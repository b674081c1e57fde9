// What the players made, read from their stores and the live-object list.
#include "tests/support/playerstores.h"

#include "players/gameplayers.h"
#include "players/player.h"

#include "buildings/powerup.h"
#include "world/comandob.h"
#include "world/objecthandler.h"
#include "world/objindex.h"

#include <algorithm>
#include <unordered_set>

namespace jxtest {

namespace {

constexpr int32_t kLastUnit = 31;

bool inObjectHandler(const game_object* object) {
    if (!theObjectHandler)
        return false;
    for (auto* e = theObjectHandler->first(); e != theObjectHandler->end(); e = e->next)
        if (e->object == object)
            return true;
    return false;
}

} // namespace

std::vector<commandObj*> storedObjects() {
    std::vector<commandObj*> objects;
    for (int32_t number = 0; number < cJxGamePlayers::kSlots; ++number) {
        const player* p = cJxGamePlayers::getPlayer(number);
        for (int type = 0; p && type < player::kStoreBlocks; ++type)
            for (int slot = 0; slot < p->getStoreSize(type); ++slot)
                if (commandObj* o = p->getStored(type, slot))
                    objects.push_back(o);
    }
    return objects;
}

std::vector<game_object*> livePickups() {
    std::vector<game_object*> objects;
    if (!theObjectHandler)
        return objects;
    for (auto* e = theObjectHandler->first(); e != theObjectHandler->end(); e = e->next)
        if (e->object && dynamic_cast<powerup*>(e->object))
            objects.push_back(e->object);
    return objects;
}

std::vector<game_object*> playersObjects() {
    std::vector<game_object*> objects;
    const std::vector<commandObj*> stored = storedObjects();
    if (!theObjectHandler) {
        objects.assign(stored.begin(), stored.end());
        return objects;
    }
    // The live-object list keeps the order in which they were made; stored objects it does not
    // hold (a test's own classes) follow in store order.
    for (auto* e = theObjectHandler->first(); e != theObjectHandler->end(); e = e->next) {
        game_object* o = e->object;
        if (o && (dynamic_cast<powerup*>(o) ||
                  std::find(stored.begin(), stored.end(), o) != stored.end()))
            objects.push_back(o);
    }
    for (commandObj* o : stored)
        if (!inObjectHandler(o))
            objects.push_back(o);
    return objects;
}

std::vector<game_object*> playersUnits() {
    std::vector<game_object*> units;
    for (game_object* o : playersObjects())
        if (o->objType >= 1 && o->objType <= kLastUnit)
            units.push_back(o);
    return units;
}

void deleteObject(game_object* object) {
    if (!theObjectHandler || theObjectHandler->deleteObject(object))
        delete object;
}

namespace {

// Deletes each of the objects that the reader still finds (an earlier deletion may have taken it
// along).
template <class T, class Reader>
void deleteStillThere(const std::vector<T*>& objects, Reader read) {
    for (T* object : objects) {
        const auto now = read();
        if (std::find(now.begin(), now.end(), object) != now.end())
            deleteObject(object);
    }
}

} // namespace

void deleteUnlistedObjects() {
    // Only what still exists: a store may keep an entry of an object a test deleted itself
    // (without taking it out), which no longer holds a handle.
    std::unordered_set<const commandObj*> handled;
    for (const obj_index_list_struct& e : obj_index_list::table)
        if (e.object)
            handled.insert(e.object);
    std::vector<commandObj*> unlisted;
    for (commandObj* o : storedObjects())
        if (handled.count(o) && !inObjectHandler(o))
            unlisted.push_back(o);
    deleteStillThere(unlisted, storedObjects);
}

void deletePlayersObjects() {
    deleteStillThere(playersObjects(), playersObjects);
}

void deletePlayersUnits() {
    deleteStillThere(playersUnits(), playersUnits);
}

} // namespace jxtest
