// The test implementation of the players' object factory until the world object classes land:
// every make operation makes a small object of its family (a unit, a building or a pickup; an APC
// a cargo vehicle when the test gives it a capacity) with the asked type, owner and position,
// journals "player3D::make<name> <type>", and keeps it until the next test or until the players'
// table goes (before its players). The unit classes that exist (the hand-weapon robots, the
// explosives expert, the spy and the engineer, types 1 to 8, the construction robot, 9, and the
// turreted ground vehicles, 10 to 14 and 16) are made as themselves; they join the live-object
// list, which owns them while there is one. Tests may make it refuse or give the objects models.
// The runner links it too.
#include "players/player3d.h"
#include "players/player.h"

#include "poArchive.h"
#include "poDynCreate.h"
#include "shell/c3dengine.h"
#include "shell/gateway.h"
#include "tests/support/journal.h"
#include "tests/support/player3d.h"
#include "tests/support/resets.h"
#include "tests/support/testholders.h"
#include "tests/support/testsob.h"
#include "units/combatrobot.h"
#include "units/const_rob.h"
#include "units/htank.h"
#include "units/ltank.h"
#include "units/mediumtank.h"
#include "units/mobmiss.h"
#include "units/mortartank.h"
#include "units/scoutvehicle.h"
#include "world/objecthandler.h"
#include "world/objectmap.h"
#include "world/objindex.h"
#include "world/objpos.h"
#include "world/sob.h"

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "oxlockstep.h"

namespace {

constexpr int kWallType = 41;
constexpr int kApcType = 15;

poNDynCreate::factory<player3D> factory("player3D");

// Made as the world objects make themselves: counted for their owner, filed in the grid under
// their category when there is one. Units and buildings are mobile units here, as the level loader
// treats them.
// The owner counts its live units (the unit's constructor) and buildings (the test building's)
// from their constructors (the command object's destructor takes the count back, walls aside).
class testUnit : public jxtest::testSob {
  public:
    using jxtest::testSob::testSob;
    void onBuilt() override { jxtest::note("commandObj::onBuilt " + std::to_string(objType)); }
};
class testBuilding : public jxtest::testSob {
  public:
    using jxtest::testSob::testSob;
    testBuilding(player* owner, int type) : testSob(owner, type) {
        if (this->owner && objType != kWallType)
            this->owner->changeCommandCounts(objType, 1);
    }
    void onBuilt() override { jxtest::note("commandObj::onBuilt " + std::to_string(objType)); }
};
class testPickup : public game_object {
  public:
    using game_object::game_object;
    int executeOrder() override { return 0; }
};

poNDynCreate::factory<testUnit> unitFactory("player3D test unit");
poNDynCreate::factory<testBuilding> buildingFactory("player3D test building");
poNDynCreate::factory<testPickup> pickupFactory("player3D test pickup");

std::vector<std::unique_ptr<game_object>>& made() {
    static std::vector<std::unique_ptr<game_object>> objects;
    return objects;
}

// The handles of the real units the factory made into the live-object list, which owns them.
std::vector<int32_t>& listedUnits() {
    static std::vector<int32_t> handles;
    return handles;
}

std::vector<game_object*>& madeList() {
    static std::vector<game_object*> objects;
    return objects;
}

void resetFactory() {
    jxtest::deleteMadeObjects();
    jxtest::factorySettings() = jxtest::FactorySettings();
}

jxtest::Reset registered("player3D", resetFactory);

// The grid category the object's class files it under.
void fileUnder(game_object& object, int32_t category) {
    ObjectMapEntry& entry = object.mapEntry;
    if (ObjectMapArea* cell = entry.cell) {
        cell->removeEntry(&entry);
        entry.category = category;
        cell->addEntry(&entry);
    } else {
        entry.category = category;
    }
}

template <class T> std::unique_ptr<T> construct(int32_t type, const objpos&, player* owner) {
    return std::make_unique<T>(owner, type);
}
template <>
std::unique_ptr<jxtest::testCargoVehicle> construct(int32_t type, const objpos& at, player* owner) {
    auto vehicle = std::make_unique<jxtest::testCargoVehicle>(type, at, owner, true);
    const int16_t capacity = jxtest::factorySettings().apcCapacity;
    vehicle->setCapacity(capacity, capacity);
    return vehicle;
}

// Keeps the made object and lists it.
template <class T> T* keep(std::unique_ptr<T> object) {
    T* result = object.get();
    made().push_back(std::move(object));
    madeList().push_back(result);
    return result;
}

// Journals the make operation; false when the test makes the factory refuse.
bool takeOrder(const char* name, int32_t type) {
    jxtest::note(std::string("player3D::make") + name + " " + std::to_string(type));
    return !jxtest::factorySettings().refuse;
}

template <class T> T* make(const char* name, int32_t type, const objpos& at, player* owner) {
    if (!takeOrder(name, type))
        return nullptr;
    std::unique_ptr<T> object = construct<T>(type, at, owner);
    object->position = at;
    if constexpr (std::is_base_of_v<sob, T>) {
        if (jxtest::factorySettings().models && the3dEngine)
            object->setNode(
                the3dEngine->createModel(at.x, at.y, at.z, type, oxCColour(255, 255, 255, 255)));
    } else {
        fileUnder(*object, OBJMAP_PICKUP);
    }
    return keep(std::move(object));
}

// A unit made by the test's own maker.
commandObj* makeByTest(const char* name, int32_t type, const objpos& at, player* owner) {
    if (!takeOrder(name, type))
        return nullptr;
    commandObj* made = jxtest::factorySettings().makeUnit(type, at, owner);
    return made ? keep(std::unique_ptr<commandObj>(made)) : nullptr;
}

// The unit classes that exist: the hand-weapon robots, the explosives expert, the spy, the
// engineer, the construction robot and the
// turreted ground vehicles. The real class files itself in the live-object list, which owns it; the
// factory only lists it.
template <class T> commandObj* makeReal(const objpos& at, player* owner) {
    return new T(at, owner);
}

commandObj* makeUnitClass(const char* name, int32_t type, const objpos& at, player* owner) {
    static constexpr struct {
        int32_t type;
        commandObj* (*make)(const objpos&, player*);
    } kClasses[] = {
        {1, makeReal<laser>},       {2, makeReal<psycho>},   {3, makeReal<pyro>},
        {4, makeReal<tough>},       {5, makeReal<sniper>},   {6, makeReal<exexpert>},
        {7, makeReal<spy>},         {8, makeReal<engineer>}, {9, makeReal<constRob>},
        {10, makeReal<htank>},      {11, makeReal<ltank>},   {12, makeReal<mediumtank>},
        {13, makeReal<mortartank>}, {14, makeReal<mobmiss>}, {16, makeReal<scoutvehicle>}};
    for (const auto& c : kClasses) {
        if (c.type != type)
            continue;
        if (!takeOrder(name, type))
            return nullptr;
        commandObj* unit = c.make(at, owner);
        unit->position = at;
        if (theObjectHandler) {
            madeList().push_back(unit);
            listedUnits().push_back(unit->handleRecord.handle);
            return unit;
        }
        return keep(std::unique_ptr<commandObj>(unit));
    }
    return nullptr;
}

} // namespace

namespace jxtest {

FactorySettings& factorySettings() {
    static FactorySettings settings;
    return settings;
}

const std::vector<game_object*>& madeObjects() {
    return madeList();
}

void deleteMadeObjects() {
    for (int32_t handle : listedUnits())
        if (commandObj* unit = theObjectHandler ? obj_index_list::getObject(handle) : nullptr)
            theObjectHandler->deleteObject(unit);
    listedUnits().clear();
    madeList().clear();
    made().clear();
}

} // namespace jxtest

void player3D::serialize(poCArchive& archive, bool loading) {
    archive._isFirstSerialize("player3D");
    playerImplementation::serialize(archive, loading);
}

#define JX_DEFINE_MAKE(name, type)                                                                 \
    commandObj* player3D::make##name(const objpos& position, player* owner) {                      \
        if (type == kApcType && jxtest::factorySettings().apcCapacity > 0)                         \
            return make<jxtest::testCargoVehicle>(#name, type, position, owner);                   \
        if (type <= 31 && jxtest::factorySettings().makeUnit)                                      \
            return makeByTest(#name, type, position, owner);                                       \
        if (commandObj* unit = makeUnitClass(#name, type, position, owner))                        \
            return unit;                                                                           \
        if (type <= 31)                                                                            \
            return make<testUnit>(#name, type, position, owner);                                   \
        return make<testBuilding>(#name, type, position, owner);                                   \
    }
JX_PLAYER_MAKES(JX_DEFINE_MAKE)
#undef JX_DEFINE_MAKE

commandObj* player3D::makeManF(const objpos& position, player* owner, int32_t variant) {
    // The facility's parts all read as the facility.
    return make<testBuilding>("ManF", variant, position, owner);
}

game_object* player3D::makePowerup(const objpos& position, int32_t type, player* owner) {
    return make<testPickup>("Powerup", type, position, owner);
}
