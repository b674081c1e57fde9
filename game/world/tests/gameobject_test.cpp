// Game objects: construction and destruction with their counts and grid filing, the default
// constructor outside an archive, damage, ownership and colour, the per-frame update, fire, the
// cargo link and the small operations.
#include "buildings/objburn.h"
#include "catalogue/objinfo.h"
#include "players/gameplayers.h"
#include "players/player.h"
#include "poArchive.h"
#include "poDynCreate.h"
#include "shell/gametime.h"
#include "tests/support/capturesink.h"
#include "tests/support/gameclock.h"
#include "tests/support/journal.h"
#include "tests/support/playertable.h"
#include "world/gameobject.h"
#include "world/ghost.h"
#include "world/objectmap.h"
#include "world/tests/testobjects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using jxtest::testCommand;
using jxtest::testMover;

// Type 100 lies above 70, the bound the hand-over test uses for owned types, so it takes no colour
// and moves no allowance. Type 5 is counted as a unit and type 40 as a building when an object
// changes owner.
constexpr int kShotType = 100;
constexpr int kRobotType = 5;
constexpr int kBuildingType = 40;

// Gives each test an empty object map, three players and a cleared journal, and owns the objects
// the tests make. Constructing an object files it in a map cell and counts it on its player, and
// destroying it undoes both. The tests therefore read cells, counters and the journal before and
// after such steps.
class gameObject : public ::testing::Test {
  protected:
    void SetUp() override {
        // The map has to exist before the first object, because construction files the object in
        // one of its cells.
        theObjectMap = new ObjectMap(16, 256.0f);
        // The last argument is the colour index. Red's 2 gives its units the mask 0x1000 << 2 =
        // 0x4000, while an index of 8, as here, gives no mask bit. Player 0 is also the one an
        // object gets when it is made without an owner.
        neutral = cJxGamePlayers::addPlayer(0, 0, 8);
        red = cJxGamePlayers::addPlayer(1, 0, 2);
        blue = cJxGamePlayers::addPlayer(2, 0, 5);
        jxtest::clearJournal();
    }
    void TearDown() override {
        // Objects go first: their destructors take them out of the map's cells and count them down
        // on their players, so both must still be there.
        objects.clear();
        delete theObjectMap;
        theObjectMap = nullptr;
        jxtest::clearPlayersTable();
    }
    // The fixture keeps ownership; the pointer handed back is good until destroy() or TearDown().
    template <class T, class... A> T* make(A&&... args) {
        auto* o = new T(std::forward<A>(args)...);
        objects.emplace_back(o);
        return o;
    }
    // Erasing the list entry runs the destructor at once, so its effects can be checked on the
    // next line. The object must have come from make() and still be listed, since erasing the end
    // iterator is undefined.
    void destroy(game_object* o) {
        objects.erase(std::find_if(objects.begin(), objects.end(),
                                   [o](const auto& p) { return p.get() == o; }));
    }
    // Whether the entry is in its cell's list of the category (and list 0 when asked).
    static bool filedUnder(const game_object& o, int category) {
        const ObjectMapArea* cell = o.mapEntry.cell;
        if (!cell)
            return false;
        // The list's find answers -1 for an entry it does not hold. The cast is there only because
        // the lookup takes a non-const pointer; nothing is changed.
        return cell->lists[category].find(const_cast<ObjectMapEntry*>(&o.mapEntry)) >= 0;
    }

    player* neutral = nullptr;
    player* red = nullptr;
    player* blue = nullptr;
    // Objects are deleted through the base pointer, which relies on game_object having a virtual
    // destructor.
    std::vector<std::unique_ptr<game_object>> objects;
};

TEST_F(gameObject, ConstructionCountsColoursAndFilesTheObject) {
    // The live count is static and shared by all objects, so the test compares against its
    // starting value instead of assuming zero.
    const int32_t live = game_object::liveObjectCount;
    testCommand* unit = make<testCommand>(red, kRobotType, "unit", objpos(40, 0, 56));
    testMover* shot = make<testMover>(nullptr, kShotType, "shot", objpos(40, 0, 56));

    EXPECT_EQ(game_object::liveObjectCount, live + 2);
    EXPECT_EQ(red->getTypeCount(kRobotType), 1);
    EXPECT_EQ(unit->owner, red);
    EXPECT_EQ(shot->owner, neutral); // none given: the neutral player
    EXPECT_EQ(neutral->getTypeCount(kShotType), 1);
    // A pointer comparison: the object refers to the catalogue's own record, not to a copy of it.
    EXPECT_EQ(unit->info, objectInfoTable[kRobotType]);
    EXPECT_FLOAT_EQ(unit->health, objectInfoTable[kRobotType]->maxHealth);
    EXPECT_EQ(unit->colourMask, 0x1000 << 2);
    EXPECT_EQ(shot->colourMask, 0); // only owned types take colours
    EXPECT_EQ(unit->nodeLink.object, unit);
    EXPECT_EQ(unit->flags, 0u);
    EXPECT_EQ(unit->spareByte1, 1);
    EXPECT_EQ(unit->seen, 0);
    EXPECT_EQ(unit->orders.owner, unit);
    // The plain object is filed as one, with list 0; both share the cell of their place.
    EXPECT_EQ(shot->mapEntry.category, OBJMAP_GAME_OBJECT);
    EXPECT_TRUE(filedUnder(*shot, OBJMAP_GAME_OBJECT));
    EXPECT_TRUE(filedUnder(*shot, OBJMAP_ALL));
    EXPECT_FALSE(filedUnder(*shot, OBJMAP_NEW));
    EXPECT_EQ(shot->mapEntry.cell, unit->mapEntry.cell);

    // A facility part is held as its facility's type.
    testMover* part = make<testMover>(red, 166, "part");
    EXPECT_EQ(part->objType, 68);
    EXPECT_EQ(part->info, objectInfoTable[68]);
}

TEST_F(gameObject, DestructionUndoesEveryRegistration) {
    const int32_t live = game_object::liveObjectCount;
    testMover* shot = make<testMover>(red, kShotType, "shot", objpos(10, 0, 10));
    testMover* quiet = make<testMover>(blue, kShotType, "quiet");
    testCommand* flag = make<testCommand>(red, game_object::kFlagType, "flag");
    blue->setFinished(true); // its game is decided: no more statistics
    // The shot is listed twice so that its destruction has to remove every occurrence, not just
    // the first, and leave the flag in place.
    game_object::pickedObjects = {shot, flag, shot};
    // The cell is remembered now because the shot can't be asked for it once destroyed; the cell
    // itself belongs to the map and stays.
    ObjectMapArea* cell = shot->mapEntry.cell;
    ASSERT_NE(cell, nullptr);
    const int filed = cell->lists[OBJMAP_ALL].count;

    destroy(shot);
    EXPECT_EQ(game_object::pickedObjects, std::vector<game_object*>{flag});
    EXPECT_EQ(cell->lists[OBJMAP_ALL].count, filed - 1);
    EXPECT_EQ(red->getTypeCount(kShotType), 0);
    EXPECT_EQ(red->getLosses(kShotType), 1);

    destroy(quiet); // counted down, but no loss while statistics are off
    EXPECT_EQ(blue->getTypeCount(kShotType), 0);
    EXPECT_EQ(blue->getLosses(kShotType), 0);

    destroy(flag); // a flag's count stays
    EXPECT_EQ(red->getTypeCount(game_object::kFlagType), 1);
    EXPECT_EQ(red->getLosses(game_object::kFlagType), 0);
    EXPECT_EQ(game_object::liveObjectCount, live);
}

// It is inCargo, not carrierHandle, that decides whether a dying object is taken out of its
// carrier. The walker has only carrierHandle and must cause no call, the passenger has both, and
// the waiting one has only inCargo.
TEST_F(gameObject, ADestroyedPassengerLeavesItsCarrier) {
    testCommand* carrier = make<testCommand>(red, 20, "carrier");
    testCommand* passenger = make<testCommand>(red, kRobotType, "passenger");
    testCommand* walker = make<testCommand>(red, kRobotType, "walker");
    testCommand* waiting = make<testCommand>(red, kRobotType, "waiting");
    passenger->inCargo = carrier->handle();
    passenger->carrierHandle = carrier->handle();
    walker->carrierHandle = carrier->handle(); // not carried: inCargo 0
    waiting->inCargo = carrier->handle();      // carried; its wait order cleared the other mark
    // Handles are taken before the objects go, as the expected journal lines are built afterwards.
    const int32_t own = passenger->handle();
    const int32_t waits = waiting->handle();
    destroy(walker);
    destroy(passenger);
    destroy(waiting);
    EXPECT_EQ(jxtest::journalOf("removeCargo"),
              (std::vector<std::string>{"removeCargo carrier " + std::to_string(own),
                                        "removeCargo carrier " + std::to_string(waits)}));
}

TEST_F(gameObject, TheDefaultConstructorIsTheArchiveOnly) {
    auto* capture = new jxtest::CaptureSink;
    poCArchive::poErr.addSink(capture, true);
    {
        // While this scope object lives, default construction counts as the archive's doing. It is
        // declared before the loaded object and so outlives it.
        poNDynCreate::dynScope archiveMakes;
        testMover loaded;
    }
    EXPECT_TRUE(capture->lines.empty());
    { testMover misused; }
    // Must stop the test on failure, because the first line is read next.
    ASSERT_EQ(capture->lines.size(), 1u);
    EXPECT_NE(capture->lines[0].find("Default constructor only for use by serialization"),
              std::string::npos);
    // The error stream is static, so a sink left in place would go on collecting messages from
    // later tests.
    poCArchive::poErr.removeSink(capture);
}

TEST_F(gameObject, DamageKillsBelowZeroAndSparesPickupsAndMissionObjects) {
    // Health of exactly 0 survives: 10 - 10 leaves 0 and no dead flag, 10 - 10.1 leaves -0.1 and
    // sets it. In the third row the source's health replaces the amount, so 10 - 12 = -2 although
    // the amount is 1. Types 71, 75, 141 and 162 lose nothing, but their neighbours 70 and 163 do,
    // and so does 100, so the spared types are not one unbroken range.
    struct Case {
        int type;
        float health, amount, sourceHealth; // a source of health > 0 gives its health
        float after;
        bool dead;
    } cases[] = {
        {kRobotType, 10.0f, 10.0f, 0.0f, 0.0f, false},
        {kRobotType, 10.0f, 10.1f, 0.0f, -0.1f, true},
        {kRobotType, 10.0f, 1.0f, 12.0f, -2.0f, true},
        {kShotType, 5.0f, 2.5f, 0.0f, 2.5f, false},
        {71, 10.0f, 50.0f, 0.0f, 10.0f, false},
        {75, 10.0f, 50.0f, 0.0f, 10.0f, false},
        {141, 10.0f, 50.0f, 0.0f, 10.0f, false},
        {162, 10.0f, 50.0f, 0.0f, 10.0f, false},
        {70, 10.0f, 50.0f, 0.0f, -40.0f, true},
        {163, 10.0f, 50.0f, 0.0f, -40.0f, true},
    };
    for (const Case& c : cases) {
        testMover* victim = make<testMover>(red, c.type, "victim");
        victim->health = c.health;
        if (c.sourceHealth > 0.0f) {
            testMover* source = make<testMover>(blue, kShotType, "source");
            source->health = c.sourceHealth;
            victim->takeDamage(source, c.amount);
        } else {
            victim->takeDamage(nullptr, c.amount);
        }
        // Compared with a tolerance, since 10.1 and 0.1 have no exact float value.
        EXPECT_NEAR(victim->health, c.after, 1e-5f) << c.type << " " << c.amount;
        EXPECT_EQ((victim->flags & game_object::kDeadFlag) != 0, c.dead)
            << c.type << " " << c.amount;
    }
}

TEST_F(gameObject, AnOwnerColourSetsTheMask) {
    // Colour indices 0..9: 0..7 give a mask bit, 8 and 9 none; a value outside leaves the mask.
    for (int colour = 0; colour <= 10; ++colour) {
        // A fresh red unit each round starts at 0x4000, which is how index 10 can be seen to leave
        // the mask alone rather than clear it.
        testCommand* unit = make<testCommand>(red, kRobotType, "unit");
        ASSERT_EQ(unit->colourMask, 0x1000 << 2);
        blue->setColourIndex(colour);
        unit->setOwner(blue);
        // For example, 3 gives 0x8000, 7 gives 0x80000, 8 and 9 give 0, and 10 keeps red's 0x4000.
        const int32_t expected = colour <= 7 ? 0x1000 << colour : colour <= 9 ? 0 : 0x1000 << 2;
        EXPECT_EQ(unit->colourMask, expected) << colour;
        EXPECT_EQ(unit->owner, blue);
    }
}

TEST_F(gameObject, HandingOverMovesAllowanceAndCommandCountsOfOwnedTypesOnly) {
    struct Case {
        int type;
        int units, buildings;
    } cases[] = {{kRobotType, 1, 0}, {kBuildingType, 0, 1}, {kShotType, 0, 0}};
    for (const Case& c : cases) {
        // The changes the hand-over makes, against the players' values before it.
        const int32_t redAllowance = red->getAllowance(c.type);
        const int32_t blueAllowance = blue->getAllowance(c.type);
        const int32_t redCommand = red->getUnitCount() + red->getBuildingCount();
        const int32_t blueUnits = blue->getUnitCount(), blueBuildings = blue->getBuildingCount();
        // The figures above were read before the object was made, so each difference below is the
        // net of making it and handing it over.
        testMover* o = make<testMover>(red, c.type, "o");
        o->setOwner(blue);
        const bool owned = c.type <= 70;
        EXPECT_EQ(red->getAllowance(c.type) - redAllowance, owned ? 1 : 0) << c.type;
        // Allowance runs opposite to the counts: for type 5 red gets one back and blue spends one,
        // while red's command count falls by one and blue's unit count rises by one. Type 100
        // moves none of them.
        EXPECT_EQ(blue->getAllowance(c.type) - blueAllowance, owned ? -1 : 0) << c.type;
        EXPECT_EQ(red->getUnitCount() + red->getBuildingCount() - redCommand, owned ? -1 : 0)
            << c.type;
        EXPECT_EQ(blue->getUnitCount() - blueUnits, c.units) << c.type;
        EXPECT_EQ(blue->getBuildingCount() - blueBuildings, c.buildings) << c.type;
        // The object lives on until TearDown, so its link to blue is cut here rather than left for
        // the destructor to follow.
        o->owner = nullptr;
    }
}

TEST_F(gameObject, UpdateAnswersDeathAndTicksFireAndCompanions) {
    testMover* plain = make<testMover>(red, kShotType, "plain");
    testCommand* unit = make<testCommand>(red, kRobotType, "unit");
    testMover* empty = make<testMover>(red, 0, "empty"); // no record: health 0
    // The companions step once per update of a command object: a stun of no time ends at its
    // first step.
    unit->stun(0);
    ASSERT_NE(unit->getStun(), nullptr);
    EXPECT_EQ(plain->update(), 0);
    EXPECT_EQ(unit->update(), 0);
    // An update answers 1 for an object that is to die. Health 0 is enough for that on type 0,
    // while a typed object needs the dead flag.
    EXPECT_EQ(empty->update(), 1);
    EXPECT_EQ(unit->getStun(), nullptr);
    plain->flags |= game_object::kDeadFlag;
    EXPECT_EQ(plain->update(), 1);
    unit->health = 0.0f; // health 0 alone is no death for a typed object
    EXPECT_EQ(unit->update(), 0);

    // Fire: made once, heated, ticked each update, dropped once it has gone out.
    jxtest::setGameClock(10000, 40);
    unit->health = 100.0f;
    unit->setOnFire(3);
    objburn* fire = unit->burn;
    ASSERT_NE(fire, nullptr);
    unit->setOnFire(4);
    EXPECT_EQ(unit->burn, fire);
    // The second call heats the existing fire instead of replacing it, so strengths 3 and 4 add up
    // to 7, scaled by the frame time in seconds. A frame time of 40 would give 0.04 * 7 = 0.28.
    EXPECT_FLOAT_EQ(fire->getHeat(), float(gameClock.getFrameTime()) * 0.001f * 7.0f);
    ASSERT_TRUE(fire->isBurning());
    unit->update();
    // Running out of heat does not by itself drop the fire: it is still attached at heat 0 and
    // goes only with the update after it has stopped burning.
    EXPECT_EQ(unit->burn, fire);
    EXPECT_EQ(fire->getHeat(), 0.0f) << "burned by the update's step";
    while (fire->isBurning())
        fire->cool();
    unit->update();
    EXPECT_EQ(unit->burn, nullptr);
}

TEST_F(gameObject, SmallOperations) {
    // The factor is kept per player and class type. It multiplies the robot's catalogue maximum by
    // 1.5 and leaves the building's as it is.
    red->setHealthFactor(int32_t(objectInfoTable[kRobotType]->getUnitClassType()), 1.5f);
    testCommand* robot = make<testCommand>(red, kRobotType, "robot");
    testCommand* building = make<testCommand>(red, kBuildingType, "building");
    // The catalogue's maximum (command objects answer their cached one instead).
    EXPECT_FLOAT_EQ(robot->game_object::getMaxHealth(),
                    objectInfoTable[kRobotType]->maxHealth * 1.5f);
    EXPECT_FLOAT_EQ(building->game_object::getMaxHealth(),
                    objectInfoTable[kBuildingType]->maxHealth);
    EXPECT_FLOAT_EQ(robot->getVisibleRange(), objectInfoTable[kRobotType]->visibleRange);

    robot->upgradeLevel = 0x1F0;
    robot->addUpgradeLevel(0x20);
    // 0x1F0 + 0x20 is 0x210, and the 0x200 bit is dropped, leaving 0x10.
    EXPECT_EQ(robot->upgradeLevel, 0x10);

    // Types 25 and 26 are the ones off the ground; 24 and 27 check that the exception ends on both
    // sides.
    for (int t : {24, 25, 26, 27}) {
        // Made on the stack, outside the fixture's list, so it is destroyed at the end of each
        // round.
        testMover o(red, t, "o");
        EXPECT_EQ(o.isOnGround(), t != 25 && t != 26) << t;
        o.owner = nullptr;
    }
    robot->onRevealed();
    EXPECT_EQ(robot->seen, 1);
}

TEST_F(gameObject, PreUpdateRefilesAMovedObject) {
    testMover* o = make<testMover>(red, kShotType, "o", objpos(1, 0, 1));
    ObjectMapArea* first = o->mapEntry.cell;
    // Writing the position does not touch the filing; the entry stays in its old cell until
    // preUpdate() moves it.
    o->position = objpos(200, 0, 200);
    o->preUpdate();
    EXPECT_NE(o->mapEntry.cell, first);
    EXPECT_TRUE(filedUnder(*o, OBJMAP_GAME_OBJECT));
    // The entry must also leave the old cell, or the object would be found in two places.
    EXPECT_EQ(first->lists[OBJMAP_ALL].find(&o->mapEntry), -1);
}

} // namespace

namespace {

TEST_F(gameObject, TheColourIndexGoesThroughTheArchiveWithinItsRange) {
    testMover* o = make<testMover>(red, kShotType, "o");
    poCArchive out;
    out.openMemory();
    // Three indices go into the archive, -1 from the object and then 8 and 9 written directly, and
    // the three reads below take them in that order.
    o->serializeColour(out, false); // no node: -1
    for (int32_t index : {8, 9})
        out.serialize(index, false);
    ASSERT_TRUE(out.close());
    const std::vector<unsigned char> bytes = out.getBytes();

    poCArchive in;
    ASSERT_TRUE(in.openMemory(bytes.data(), bytes.size()));
    o->ghost = new ghostBuilding(o);
    // A mark on the old ghost: the handle of 0 found after loading shows that a new one took its
    // place.
    o->ghost->handle = 99;
    o->serializeColour(in, true); // -1
    EXPECT_FALSE(in.isFailed());
    // A ghost is made again from the object in place of the loaded one.
    ASSERT_NE(o->ghost, nullptr);
    EXPECT_EQ(o->ghost->handle, 0);
    EXPECT_EQ(o->ghost->entry.object, o);
    o->serializeColour(in, true); // 8
    EXPECT_FALSE(in.isFailed());
    // The archive's limit is tighter than the owner colour's: 8 is the highest index it accepts,
    // while 9 fails the archive even though setOwner() treats it as a colour without a mask.
    o->serializeColour(in, true); // 9: outside
    EXPECT_TRUE(in.isFailed());
    EXPECT_NE(std::string(in.getError()).find("colour index 9"), std::string::npos)
        << in.getError();
}

} // namespace
