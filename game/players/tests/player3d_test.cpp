// The game's object factory: every make operation constructs its own class with the asked type
// at the position for the owner; the facility part and the pickup take only their own types.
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
#include "buildings/powerup.h"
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
#include "buildings/weathercent.h"
#include "players/player.h"
#include "players/player3d.h"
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
#include "units/shockv.h"
#include "units/stealth.h"
#include "units/thebug.h"
#include "units/tranheli.h"
#include "units/wasp.h"
#include "world/objecthandler.h"
#include "world/objectmap.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <typeinfo>

namespace {

// The map and the live-object list are globals, so each test builds its own pair and clears the
// pointers afterwards; an object made by one test is not seen by the next. The factory is separate
// from the owner: every make call is told whom the object belongs to.
class objectFactory : public testing::Test {
  protected:
    void SetUp() override {
        theObjectMap = new ObjectMap(16);
        theObjectHandler = new jxCObjectHandler();
        owner.reset(createPlayerOfKind(1, 1, nullptr, 0));
    }
    // Objects go first, while the list that holds them, the player they name as owner and the map
    // all still exist. Deleting the player earlier would leave live objects with a dangling owner
    // pointer during their own destruction.
    void TearDown() override {
        theObjectHandler->deleteAll();
        delete theObjectHandler;
        theObjectHandler = nullptr;
        owner.reset();
        delete theObjectMap;
        theObjectMap = nullptr;
    }
    // Whether the live-object list holds the object (its constructor files it there).
    static bool listed(const game_object* object) {
        // The list closes with the node that end() returns rather than with null. Only addresses
        // are compared, so the object itself is not read here.
        for (auto* e = theObjectHandler->first(); e != theObjectHandler->end(); e = e->next)
            if (e->object == object)
                return true;
        return false;
    }
    player3D factory;
    std::unique_ptr<player> owner;
};

using makeOperation = commandObj* (playerImplementation::*)(const objpos&, player*);

// One row per make operation that takes just a position and an owner. The class is kept as a
// pointer because a type_info object cannot be copied.
struct MakeCase {
    const char* operation;
    makeOperation make;
    const std::type_info* cls;
    int32_t type;
};

// The name is used twice, as text and pasted after "make", so it must match the operation's suffix
// exactly. JX_CASE(Apc, apc, 15) becomes { "Apc", &playerImplementation::makeApc, &typeid(apc), 15
// }.
#define JX_CASE(name, cls, type)                                                                   \
    { #name, &playerImplementation::make##name, &typeid(cls), type }
// The types run from 1 to 67 and then 69 and 70, each once, which gives 69 rows. Type 68 is left
// out because makeManF takes a further argument and does not fit makeOperation; it has its own
// test below. The 31 rows up to Mobmiss are the units and the 38 after it the buildings, the same
// split that the slot test counts on.
const MakeCase kMakeCases[] = {
    JX_CASE(Apc, apc, 15),
    JX_CASE(Laser, laser, 1),
    JX_CASE(Psycho, psycho, 2),
    JX_CASE(Pyro, pyro, 3),
    JX_CASE(Tough, tough, 4),
    JX_CASE(Sniper, sniper, 5),
    JX_CASE(Exexpert, exexpert, 6),
    JX_CASE(Spy, spy, 7),
    JX_CASE(Engineer, engineer, 8),
    JX_CASE(ConstRob, constRob, 9),
    JX_CASE(Htank, htank, 10),
    JX_CASE(Scoutvehicle, scoutvehicle, 16),
    JX_CASE(Mradar, mradar, 17),
    JX_CASE(Shockv, shockv, 18),
    JX_CASE(Disrupter, disrupter, 19),
    JX_CASE(Cruiser, cruiser, 28),
    JX_CASE(Destroyer, destroyer, 29),
    JX_CASE(Battlecruiser, battlecruiser, 30),
    JX_CASE(Scoutheli, scoutheli, 20),
    JX_CASE(Wasp, wasp, 24),
    JX_CASE(Stealth, stealth, 25),
    JX_CASE(Fighter, fighter, 26),
    JX_CASE(Ltank, ltank, 11),
    JX_CASE(Mediumtank, mediumtank, 12),
    JX_CASE(Mortartank, mortartank, 13),
    JX_CASE(Attaheli, attaheli, 21),
    JX_CASE(Tranheli, tranheli, 22),
    JX_CASE(Thebug, thebug, 23),
    JX_CASE(Gunboat, gunboat, 27),
    JX_CASE(MissShip, missShip, 31),
    JX_CASE(Mobmiss, mobmiss, 14),
    JX_CASE(Weaponf, weaponf, 33),
    JX_CASE(Airhanger, airhanger, 34),
    JX_CASE(Robotf, robotf, 35),
    JX_CASE(TechCentre, techCentre, 37),
    JX_CASE(WeatherCentre, weatherCentre, 38),
    JX_CASE(WallTower, wallTower, 39),
    JX_CASE(DefTower, defTower, 40),
    JX_CASE(GunTower, gunTower, 55),
    JX_CASE(Wall, wall, 41),
    JX_CASE(Wallgate, wallgate, 42),
    JX_CASE(Bridge, bridge, 43),
    JX_CASE(CommandCentre, commandCentre, 36),
    JX_CASE(Teleporter, teleporter, 44),
    JX_CASE(Repairbay, repairbay, 45),
    JX_CASE(Bunker, bunker, 46),
    JX_CASE(Researchf, researchf, 47),
    JX_CASE(Refinery, refinery, 48),
    JX_CASE(Forcegenerator, forcegenerator, 49),
    JX_CASE(Converter2, converter2, 50),
    JX_CASE(Shipyard, shipyard, 51),
    JX_CASE(Heavygun, heavygun, 53),
    JX_CASE(Antiairgun, antiairgun, 54),
    JX_CASE(Antitankgun, antitankgun, 52),
    JX_CASE(Antimissilegun, antimissilegun, 56),
    JX_CASE(Radar, radar, 32),
    JX_CASE(Mine1, mine1, 57),
    JX_CASE(Mine2, mine2, 58),
    JX_CASE(Store1, store1, 59),
    JX_CASE(CrashHeli, crashHeli, 60),
    JX_CASE(TrDebris, trDebris, 61),
    JX_CASE(Prison, prison, 62),
    JX_CASE(PowCamp, powCamp, 63),
    JX_CASE(CommTower, commTower, 64),
    JX_CASE(Intelligence, intelligence, 65),
    JX_CASE(Interrogation, interrogation, 66),
    JX_CASE(Vault, vault, 67),
    JX_CASE(ViperHq, viperHq, 69),
    JX_CASE(Senate, senate, 70),
};
#undef JX_CASE

TEST_F(objectFactory, EachMakeOperationMakesItsClassAndTypeForTheOwnerInTheLiveObjectList) {
    // Guards the table itself: a row dropped by accident would otherwise only make the loop
    // shorter and the test would still pass.
    EXPECT_EQ(std::size(kMakeCases), 69u);
    playerImplementation& implementation = factory;
    for (const MakeCase& c : kMakeCases) {
        const objpos at(40.0f, 0.0f, 56.0f);
        commandObj* made = (implementation.*c.make)(at, owner.get());
        // A null result ends the whole test here, because the lines below read through the
        // pointer.
        ASSERT_NE(made, nullptr) << c.operation;
        // typeid gives the class actually constructed only when it is applied to an object of
        // polymorphic type; applied to the pointer it would just say commandObj*.
        const commandObj& object = *made;
        EXPECT_EQ(typeid(object), *c.cls) << c.operation;
        EXPECT_EQ(made->objType, c.type) << c.operation;
        EXPECT_EQ(made->owner, owner.get()) << c.operation;
        EXPECT_FLOAT_EQ(made->position.x, at.x) << c.operation;
        EXPECT_FLOAT_EQ(made->position.z, at.z) << c.operation;
        EXPECT_NE(made->handleRecord.handle, 0) << c.operation;
        EXPECT_TRUE(listed(made)) << c.operation;
        // Every case uses the same position, so the object is removed before the next one is made
        // there.
        theObjectHandler->deleteObject(made);
    }
}

// The variant asked for and the type the object reports are different numbers: 164, 166 and 168
// each give a manF whose objType is 68. The refused values include 163 and 169, just outside the
// accepted ones, and 68 itself, which is the resulting type but not a variant that can be asked
// for.
TEST_F(objectFactory, TheFacilityPartReadsAsTheFacilityAndOtherVariantsAreRefused) {
    struct Case {
        int32_t variant;
        bool made;
    } cases[] = {{164, true},  {166, true}, {168, true}, {163, false},
                 {169, false}, {68, false}, {0, false}};
    for (const Case& c : cases) {
        commandObj* made = factory.makeManF(objpos(30.0f, 0.0f, 30.0f), owner.get(), c.variant);
        EXPECT_EQ(made != nullptr, c.made) << c.variant;
        if (!made)
            continue;
        const commandObj& object = *made;
        EXPECT_EQ(typeid(object), typeid(manF)) << c.variant;
        EXPECT_EQ(made->objType, 68) << c.variant;
        theObjectHandler->deleteObject(made);
    }
}

// The factory's slots keep their order: the facility part after the units and before the other
// buildings, the pickup last. A virtual member pointer holds its slot's offset in the table
// (plus one) in its first word on this platform's ABI.
TEST(factorySlots, TheFacilityPartSitsBetweenTheUnitsAndTheBuildingsAndThePickupComesLast) {
    // The parameter is generic because makeManF and makePowerup have signatures of their own. Just
    // the first word of the member pointer is copied; the extra one in it cancels out, since the
    // test uses differences between slots and never a slot value by itself.
    const auto slot = [](auto member) {
        std::ptrdiff_t offset = 0;
        std::memcpy(&offset, &member, sizeof offset);
        return offset;
    };
    const std::ptrdiff_t mobmiss = slot(&playerImplementation::makeMobmiss);
    const std::ptrdiff_t manF = slot(&playerImplementation::makeManF);
    const std::ptrdiff_t weaponf = slot(&playerImplementation::makeWeaponf);
    const std::ptrdiff_t senate = slot(&playerImplementation::makeSenate);
    const std::ptrdiff_t pickup = slot(&playerImplementation::makePowerup);
    const std::ptrdiff_t apc = slot(&playerImplementation::makeApc);
    // makeApc and makeLaser are neighbours, so their distance is the size of one table entry. With
    // entries of 8 bytes, makeManF lies 248 bytes after makeApc, and 248 / 8 = 31.
    const std::ptrdiff_t width = slot(&playerImplementation::makeLaser) - apc;
    // The width is a divisor below, so a zero must stop the test here.
    ASSERT_GT(width, 0);
    EXPECT_EQ((manF - apc) / width, 31);
    EXPECT_EQ(manF - mobmiss, width);
    EXPECT_EQ(weaponf - manF, width);
    EXPECT_EQ(pickup - senate, width);
    // Before the pickup come 31 units, the facility part and 38 buildings, 70 slots in all. A
    // virtual operation inserted anywhere between makeApc and makePowerup changes this number even
    // if the neighbour checks above still hold.
    EXPECT_EQ((pickup - apc) / width, 70);
}

// The cases sit on the edges of two accepted ranges: 70 is refused and 71 made, 75 made and 76
// refused, then 140 refused and 141 made, 162 made and 163 refused. An ordinary unit type such as
// 15 and a negative one give null too.
TEST_F(objectFactory, PowerupsAreMissionObjectsOrPickupsOfTheGivenTypeAndNothingElse) {
    struct Case {
        int32_t type;
        bool made;
    } cases[] = {{71, true},  {75, true},   {141, true},  {150, true}, {162, true}, {70, false},
                 {76, false}, {140, false}, {163, false}, {15, false}, {-1, false}};
    for (const Case& c : cases) {
        game_object* made = factory.makePowerup(objpos(20.0f, 0.0f, 20.0f), c.type, owner.get());
        EXPECT_EQ(made != nullptr, c.made) << c.type;
        if (!made)
            continue;
        // A dynamic_cast is used instead of comparing typeid, so a class derived from powerup
        // would satisfy the check as well.
        EXPECT_NE(dynamic_cast<powerup*>(made), nullptr) << c.type;
        EXPECT_EQ(made->objType, c.type) << c.type;
        EXPECT_TRUE(listed(made)) << c.type;
        theObjectHandler->deleteObject(made);
    }
}

// The kind selects the player's class, but the implementation object behind it has to be exactly
// player3D for all three kinds; a subclass would fail the typeid comparison.
TEST_F(objectFactory, EveryKindOfPlayerIsMadeWithTheGamesFactory) {
    for (int32_t kind = 0; kind <= 2; ++kind) {
        std::unique_ptr<player> made(createPlayerOfKind(2, kind, nullptr, 1));
        ASSERT_NE(made, nullptr) << kind;
        ASSERT_NE(made->getImplementation(), nullptr) << kind;
        const playerImplementation& implementation = *made->getImplementation();
        EXPECT_EQ(typeid(implementation), typeid(player3D)) << kind;
    }
}

} // namespace
