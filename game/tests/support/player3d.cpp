// The test implementation of the players' object factory until the factory of the world
// object classes lands with the command centre: the building classes and the unit classes that
// have landed (the infantry, types 1 to 8, the construction robot, 9, the ground vehicles, 10 to
// 19, and the aircraft) are made as themselves (the live-object list owns them when there is
// one), every other make operation makes a small object of its family (a unit, a building or a
// pickup; an APC a cargo vehicle when the test gives it a capacity) with the asked type, owner and
// position. Each make journals "player3D::make<name> <type>"; the factory keeps what the
// live-object list does not own until the next test or until the players' table goes (before its
// players). Tests may make it refuse or give the plain objects models. The runner links it too.
#include "players/player3d.h"
#include "players/player.h"

#include "buildings/ManF.h"
#include "buildings/ROBOTF.h"
#include "buildings/Senate.h"
#include "buildings/Vault.h"
#include "buildings/VipeHQ.h"
#include "buildings/airhanger.h"
#include "buildings/antiairgun.h"
#include "buildings/antimissilegun.h"
#include "buildings/antitankgun.h"
#include "buildings/bridge.h"
#include "buildings/bunker.h"
#include "buildings/commandcent.h"
#include "buildings/commtower.h"
#include "buildings/convert2.h"
#include "buildings/crashedHeli.h"
#include "buildings/defTower.h"
#include "buildings/forcegenerator.h"
#include "buildings/gunTower.h"
#include "buildings/heavygun.h"
#include "buildings/intelligence.h"
#include "buildings/interrogation.h"
#include "buildings/mine1.h"
#include "buildings/mine2.h"
#include "buildings/powCamp.h"
#include "buildings/prison.h"
#include "buildings/radar.h"
#include "buildings/refinery.h"
#include "buildings/repairbay.h"
#include "buildings/researchf.h"
#include "buildings/shipyard.h"
#include "buildings/store1.h"
#include "buildings/techcent.h"
#include "buildings/teleporter.h"
#include "buildings/transportDebris.h"
#include "buildings/wall.h"
#include "buildings/wallTower.h"
#include "buildings/wallgate.h"
#include "buildings/weaponf.h"
#include "units/apc.h"
#include "units/attaheli.h"
#include "units/combatrobot.h"
#include "units/const_rob.h"
#include "units/cruiser.h"
#include "units/disrupter.h"
#include "units/exexpert.h"
#include "units/fighter.h"
#include "units/gunships.h"
#include "units/htank.h"
#include "units/ltank.h"
#include "units/mediumtank.h"
#include "units/missship.h"
#include "units/mobmiss.h"
#include "units/mortartank.h"
#include "units/mradar.h"
#include "units/scoutheli.h"
#include "units/scoutvehicle.h"
#include "units/ship.h"
#include "units/shockv.h"
#include "units/stealth.h"
#include "units/thebug.h"
#include "units/tranheli.h"
#include "units/wasp.h"
#include "world/objecthandler.h"
#include "world/objindex.h"

#include "poArchive.h"
#include "poDynCreate.h"
#include "shell/c3dengine.h"
#include "shell/gateway.h"
#include "tests/support/journal.h"
#include "tests/support/player3d.h"
#include "tests/support/resets.h"
#include "tests/support/testholders.h"
#include "tests/support/testsob.h"
#include "world/objectmap.h"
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

// What was made, in order: the factory's own objects, and the handles of those the live-object
// list owns.
struct madeEntry {
    game_object* own = nullptr;
    int32_t handle = 0;
};
std::vector<madeEntry>& madeList() {
    static std::vector<madeEntry> objects;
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
    madeList().push_back({result, 0});
    return result;
}

// A class of its own: the live-object list owns it when there is one.
template <class T> T* keepClass(T* object) {
    if (theObjectHandler) {
        madeList().push_back({nullptr, object->handleRecord.handle});
        return object;
    }
    return keep(std::unique_ptr<T>(object));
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

// The building classes made as themselves: the type's class, or null for a type the plain
// test objects stand for.
commandObj* makeBuildingClass(int32_t type, const objpos& at, player* owner) {
    switch (type) {
    case 32:
        return keepClass(new radar(at, owner));
    case 33:
        return keepClass(new weaponf(at, owner));
    case 34:
        return keepClass(new airhanger(at, owner));
    case 35:
        return keepClass(new robotf(at, owner));
    case 36:
        return keepClass(new commandCentre(at, owner));
    case 37:
        return keepClass(new techCentre(at, owner));
    case 39:
        return keepClass(new wallTower(at, owner));
    case 40:
        return keepClass(new defTower(at, owner));
    case 41:
        return keepClass(new wall(at, owner));
    case 42:
        return keepClass(new wallgate(at, owner));
    case 43:
        return keepClass(new bridge(at, owner));
    case 45:
        return keepClass(new repairbay(at, owner));
    case 44:
        return keepClass(new teleporter(at, owner));
    case 46:
        return keepClass(new bunker(at, owner));
    case 49:
        return keepClass(new forcegenerator(at, owner));
    case 47:
        return keepClass(new researchf(at, owner));
    case 48:
        return keepClass(new refinery(at, owner));
    case 50:
        return keepClass(new converter2(at, owner));
    case 51:
        return keepClass(new shipyard(at, owner));
    case 52:
        return keepClass(new antitankgun(at, owner));
    case 53:
        return keepClass(new heavygun(at, owner));
    case 54:
        return keepClass(new antiairgun(at, owner));
    case 55:
        return keepClass(new gunTower(at, owner));
    case 56:
        return keepClass(new antimissilegun(at, owner));
    case 57:
        return keepClass(new mine1(at, owner));
    case 58:
        return keepClass(new mine2(at, owner));
    case 59:
        return keepClass(new store1(at, owner));
    case 60:
        return keepClass(new crashHeli(at, owner));
    case 61:
        return keepClass(new trDebris(at, owner));
    case 62:
        return keepClass(new prison(at, owner));
    case 63:
        return keepClass(new powCamp(at, owner));
    case 64:
        return keepClass(new commTower(at, owner));
    case 65:
        return keepClass(new intelligence(at, owner));
    case 66:
        return keepClass(new interrogation(at, owner));
    case 67:
        return keepClass(new vault(at, owner));
    case 69:
        return keepClass(new viperHq(at, owner));
    case 70:
        return keepClass(new senate(at, owner));
    default:
        return nullptr;
    }
}

// The unit classes made as themselves: the type's class, or null for a type the plain test
// objects stand for.
commandObj* makeUnitClass(int32_t type, const objpos& at, player* owner) {
    commandObj* unit = nullptr;
    switch (type) {
    case laser::kType:
        unit = new laser(at, owner);
        break;
    case psycho::kType:
        unit = new psycho(at, owner);
        break;
    case pyro::kType:
        unit = new pyro(at, owner);
        break;
    case tough::kType:
        unit = new tough(at, owner);
        break;
    case sniper::kType:
        unit = new sniper(at, owner);
        break;
    case exexpert::kType:
        unit = new exexpert(at, owner);
        break;
    case spy::kType:
        unit = new spy(at, owner);
        break;
    case engineer::kType:
        unit = new engineer(at, owner);
        break;
    case constRob::kType:
        unit = new constRob(at, owner);
        break;
    case 10:
        unit = new htank(at, owner);
        break;
    case 11:
        unit = new ltank(at, owner);
        break;
    case 12:
        unit = new mediumtank(at, owner);
        break;
    case 13:
        unit = new mortartank(at, owner);
        break;
    case 14:
        unit = new mobmiss(at, owner);
        break;
    case apc::kType:
        unit = new apc(at, owner);
        break;
    case 16:
        unit = new scoutvehicle(at, owner);
        break;
    case mradar::kType:
        unit = new mradar(at, owner);
        break;
    case shockv::kType:
        unit = new shockv(at, owner);
        break;
    case disrupter::kType:
        unit = new disrupter(at, owner);
        break;
    case scoutheli::kType:
        unit = new scoutheli(at, owner);
        break;
    case attaheli::kType:
        unit = new attaheli(at, owner);
        break;
    case tranheli::kType:
        unit = new tranheli(at, owner);
        break;
    case thebug::kType:
        unit = new thebug(at, owner);
        break;
    case wasp::kType:
        unit = new wasp(at, owner);
        break;
    case stealth::kType:
        unit = new stealth(at, owner);
        break;
    case fighter::kType:
        unit = new fighter(at, owner);
        break;
    case gunboat::kType:
        unit = new gunboat(at, owner);
        break;
    case cruiser::kType:
        unit = new cruiser(at, owner);
        break;
    case destroyer::kType:
        unit = new destroyer(at, owner);
        break;
    case battlecruiser::kType:
        unit = new battlecruiser(at, owner);
        break;
    case missShip::kType:
        unit = new missShip(at, owner);
        break;
    default:
        return nullptr;
    }
    // Ships float at the water height they placed themselves at.
    if (!dynamic_cast<ship*>(unit))
        unit->position = at;
    return keepClass(unit);
}

bool isUnitClassType(int32_t type) {
    return (type >= 1 && type <= 19) || (type >= scoutheli::kType && type <= missShip::kType);
}

bool isBuildingClassType(int32_t type) {
    return (type >= 32 && type <= 70) && type != 38 && type != 68;
}
} // namespace

namespace jxtest {

FactorySettings& factorySettings() {
    static FactorySettings settings;
    return settings;
}

std::vector<game_object*> madeObjects() {
    std::vector<game_object*> objects;
    for (const madeEntry& e : madeList())
        if (game_object* o = e.own ? e.own : obj_index_list::getObject(e.handle))
            objects.push_back(o);
    return objects;
}

void deleteMadeObjects() {
    std::vector<madeEntry> entries;
    entries.swap(madeList());
    // The live-object list's objects go through it, while it is there.
    for (const madeEntry& e : entries)
        if (e.handle != 0 && theObjectHandler)
            if (commandObj* o = obj_index_list::getObject(e.handle))
                theObjectHandler->deleteObject(o);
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
        if (isUnitClassType(type))                                                                 \
            return takeOrder(#name, type) ? makeUnitClass(type, position, owner) : nullptr;        \
        if (type <= 31)                                                                            \
            return make<testUnit>(#name, type, position, owner);                                   \
        if (isBuildingClassType(type))                                                             \
            return takeOrder(#name, type) ? makeBuildingClass(type, position, owner) : nullptr;    \
        return make<testBuilding>(#name, type, position, owner);                                   \
    }
JX_PLAYER_MAKES(JX_DEFINE_MAKE)
#undef JX_DEFINE_MAKE

commandObj* player3D::makeManF(const objpos& position, player* owner, int32_t variant) {
    if (!takeOrder("ManF", variant))
        return nullptr;
    return keepClass(new manF(position, owner, variant));
}

game_object* player3D::makePowerup(const objpos& position, int32_t type, player* owner) {
    return make<testPickup>("Powerup", type, position, owner);
}
