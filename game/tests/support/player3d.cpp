// The tests' object factory over the game's. The game's classes made through it belong to the
// live-object list when there is one; the factory keeps what the list does not own until the
// next test or until the players' table goes (before its players). The runner links it too.
#include "tests/support/player3d.h"

#include "players/gameplayers.h"
#include "players/player.h"

#include "poDynCreate.h"

#include "buildings/powerup.h"
#include "shell/gateway.h"
#include "tests/support/journal.h"
#include "tests/support/resets.h"
#include "world/comandob.h"
#include "world/objecthandler.h"
#include "world/objindex.h"
#include "world/objpos.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "oxlockstep.h"

namespace {

constexpr int32_t kLastUnit = 31;

// What was made, in order: the layer's own objects, the handles of the command objects the
// live-object list owns, and the live-object list's other objects (the pickups).
struct madeEntry {
    game_object* own = nullptr;
    int32_t handle = 0;
    game_object* listed = nullptr;
};
std::vector<madeEntry>& madeList() {
    static std::vector<madeEntry> objects;
    return objects;
}
std::vector<std::unique_ptr<game_object>>& owned() {
    static std::vector<std::unique_ptr<game_object>> objects;
    return objects;
}

bool inObjectHandler(const game_object* object) {
    if (!theObjectHandler)
        return false;
    for (auto* e = theObjectHandler->first(); e != theObjectHandler->end(); e = e->next)
        if (e->object == object)
            return true;
    return false;
}

void resetFactory() {
    jxtest::deleteMadeObjects();
    jxtest::factorySettings() = jxtest::FactorySettings();
}

jxtest::Reset registered("player3D", resetFactory);

// A saved player holds its factory: the tests' factory comes back as itself.
poNDynCreate::factory<jxtest::testPlayer3D> testFactory("player3D test layer");

template <class T> T* keepOwn(T* object) {
    if (!object)
        return nullptr;
    owned().emplace_back(object);
    madeList().push_back({object, 0, nullptr});
    return object;
}

// A game class: the live-object list owns it when it took it.
template <class T> T* keepMade(T* object) {
    if (!object)
        return nullptr;
    if (!inObjectHandler(object))
        return keepOwn(object);
    if (auto* command = dynamic_cast<commandObj*>(static_cast<game_object*>(object)))
        madeList().push_back({nullptr, command->handleRecord.handle, nullptr});
    else
        madeList().push_back({nullptr, 0, object});
    return object;
}

// Journals the make operation; false when the test makes the layer refuse.
bool takeOrder(const char* name, int32_t type) {
    jxtest::note(std::string("player3D::make") + name + " " + std::to_string(type));
    return !jxtest::factorySettings().refuse;
}

// The stand-ins a test may ask for in place of the game's class; null: none asked for.
commandObj* standIn(int32_t type, const objpos& at, player* owner) {
    const jxtest::FactorySettings& settings = jxtest::factorySettings();
    if (type <= kLastUnit && settings.makeUnit)
        return keepOwn(settings.makeUnit(type, at, owner));
    return nullptr;
}

} // namespace

namespace jxtest {

FactorySettings& factorySettings() {
    static FactorySettings settings;
    return settings;
}

std::vector<game_object*> factoryMade() {
    std::vector<game_object*> objects;
    for (const madeEntry& e : madeList()) {
        game_object* o = e.own;
        if (e.handle != 0)
            o = obj_index_list::getObject(e.handle);
        else if (e.listed && inObjectHandler(e.listed))
            o = e.listed;
        if (o)
            objects.push_back(o);
    }
    return objects;
}

void giveTestFactory(player& owner) {
    delete owner.getImplementation();
    owner.setImplementation(new testPlayer3D());
}

void deleteMadeObjects() {
    std::vector<madeEntry> entries;
    entries.swap(madeList());
    // The live-object list's objects go through it, while it is there.
    for (const madeEntry& e : entries) {
        if (!theObjectHandler)
            break;
        if (e.handle != 0) {
            if (commandObj* o = obj_index_list::getObject(e.handle))
                theObjectHandler->deleteObject(o);
        } else if (e.listed && inObjectHandler(e.listed)) {
            theObjectHandler->deleteObject(e.listed);
        }
    }
    owned().clear();
}

#define JX_DEFINE_MAKE(name, type)                                                                 \
    commandObj* testPlayer3D::make##name(const objpos& position, player* owner) {                  \
        if (!takeOrder(#name, type))                                                               \
            return nullptr;                                                                        \
        if (commandObj* made = standIn(type, position, owner))                                     \
            return made;                                                                           \
        return keepMade(player3D::make##name(position, owner));                                    \
    }
JX_PLAYER_MAKES_BEFORE_FACILITY(JX_DEFINE_MAKE)

commandObj* testPlayer3D::makeManF(const objpos& position, player* owner, int32_t variant) {
    if (!takeOrder("ManF", variant))
        return nullptr;
    return keepMade(player3D::makeManF(position, owner, variant));
}

JX_PLAYER_MAKES_AFTER_FACILITY(JX_DEFINE_MAKE)
#undef JX_DEFINE_MAKE

game_object* testPlayer3D::makePowerup(const objpos& position, int32_t type, player* owner) {
    if (!takeOrder("Powerup", type))
        return nullptr;
    return keepMade(player3D::makePowerup(position, type, owner));
}

} // namespace jxtest
