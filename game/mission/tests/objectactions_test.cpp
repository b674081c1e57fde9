// The object and unit actions: which objects the area actions take (the acting player's command
// objects of the type in the area, collected before any is changed), the empty slots and
// unknown names that do nothing, the omega switch, and the order block's archive form.
#include "eaActionQueue.h"
#include "eaGameAction.h"
#include "mission/factories.h"
#include "mission/objectactions.h"
#include "mission/tests/scriptitems.h"
#include "players/gameplayers.h"
#include "players/player.h"
#include "players/territory.h"
#include "players/zones.h"
#include "poArchive.h"
#include "tests/support/mapobjects.h"
#include "tests/support/playertable.h"
#include "world/objectmap.h"

#include <gtest/gtest.h>

#include <memory>

extern uint8_t omegaInfectActive;

namespace {

using missiontest::scriptItems;

// A command object that notes what the actions do to it instead of doing it.
class target : public jxtest::commanded {
  public:
    target(int type, float x, float z, player* by) : commanded(type, x, z) { owner = by; }
    // The owner only names it: no player's store holds it.
    ~target() override { owner = nullptr; }
    void kill(int32_t) override { ++killed; }
    int giveTo(player* to) override {
        givenTo = to;
        return 1;
    }
    int killed = 0;
    player* givenTo = nullptr;
};

class objectActions : public testing::Test {
  protected:
    void SetUp() override {
        jxtest::clearPlayersTable();
        neutral = jxtest::playingPlayerAt(0, 0);
        two = jxtest::playingPlayerAt(2, 1);
        three = jxtest::playingPlayerAt(3, 2);
        five = jxtest::playingPlayerAt(5, 2);
        theZoneList->addZone(new CZone(nullptr, 20, 0, 30, 0, 60, 0, 40, "field"));
        theObjectMap = new ObjectMap(16, 256.0f);
        // In the field: two light tanks (11) of player 2, one of player 3, one of the neutral
        // player, a heavy tank (10) of player 2; outside it a light tank of player 2.
        add(11, 30, 40, two);
        add(11, 70, 60, two);
        add(11, 50, 50, three);
        add(11, 40, 35, neutral);
        add(10, 45, 45, two);
        add(11, 150, 150, two);
    }
    void TearDown() override {
        objects.clear();
        delete theObjectMap;
        theObjectMap = nullptr;
        jxtest::clearPlayersTable();
    }
    target* add(int type, float x, float z, player* by) {
        objects.push_back(std::make_unique<target>(type, x, z, by));
        theObjectMap->add(objects.back().get());
        return objects.back().get();
    }
    std::vector<int> killed() const {
        std::vector<int> out;
        for (const auto& o : objects)
            out.push_back(o->killed);
        return out;
    }
    std::vector<player*> givenTo() const {
        std::vector<player*> out;
        for (const auto& o : objects)
            out.push_back(o->givenTo);
        return out;
    }
    player *neutral = nullptr, *two = nullptr, *three = nullptr, *five = nullptr;
    std::vector<std::unique_ptr<target>> objects;
};

TEST_F(objectActions, KillUnitsTakesTheActingPlayersObjectsOfTheTypeInTheArea) {
    scriptItems items;
    eaCGameAction* kill =
        createGameAction(items.action("KPUL", {"player 2", "light tank", "field"}));
    ASSERT_NE(kill, nullptr);
    kill->perform(nullptr, 2);
    EXPECT_EQ(killed(), (std::vector<int>{1, 1, 0, 0, 0, 0}));
    // An empty acting slot stands for the neutral player.
    kill->perform(nullptr, 4);
    EXPECT_EQ(killed(), (std::vector<int>{1, 1, 0, 1, 0, 0}));
    // An area that names nothing takes nothing.
    createGameAction(items.action("KPUL", {"player 2", "light tank", "nowhere"}))
        ->perform(nullptr, 2);
    EXPECT_EQ(killed(), (std::vector<int>{1, 1, 0, 1, 0, 0}));
}

TEST_F(objectActions, SetUnitOwnerGivesOnlyTheFromPlayersObjectsAndNeedsATakerInItsSlot) {
    scriptItems items;
    eaCGameAction* toEmpty =
        createGameAction(items.action("SUOW", {"player 2", "light tank", "field", "player 6"}));
    toEmpty->perform(nullptr, 1);
    EXPECT_EQ(givenTo(), std::vector<player*>(6, nullptr));
    eaCGameAction* give =
        createGameAction(items.action("SUOW", {"player 2", "light tank", "field", "player 5"}));
    // The acting player does not matter: the from player's objects go.
    give->perform(nullptr, 3);
    EXPECT_EQ(givenTo(), (std::vector<player*>{five, five, nullptr, nullptr, nullptr, nullptr}));
}

TEST_F(objectActions, NamedObjectActionsOnUnknownNamesAndEmptySlotsDoNothing) {
    scriptItems items;
    const struct {
        const char* ident;
        std::vector<std::string> values;
        unsigned player;
    } cases[] = {
        {"DNOB", {"Nobody"}, 2},
        {"CHNO", {"Nobody", "player 3"}, 2},
        {"CHTP", {"Nobody", "player 1"}, 2},
        {"ONAN", {"Nobody", "Nothing"}, 2},
        {"ONGN", {"Nobody", "Nothing"}, 2},
        {"EJCT", {"Nobody"}, 2},
        {"GIVE", {"Nobody", "Nothing"}, 2},
        {"CUAL", {"3", "light tank", "field", "current player"}, 4},
        {"CUAL", {"3", "light tank", "nowhere", "current player"}, 2},
        {"TELP", {"light tank", "current player", "field", "nowhere"}, 2},
    };
    const size_t before = objects.size();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ident);
        eaCActionQueue queue;
        eaCGameAction* a = createGameAction(items.action(c.ident, c.values));
        ASSERT_NE(a, nullptr);
        EXPECT_FALSE(a->perform(&queue, c.player));
        EXPECT_FALSE(queue.isBlocked());
    }
    EXPECT_EQ(objects.size(), before);
    EXPECT_EQ(killed(), std::vector<int>(6, 0));
    EXPECT_EQ(givenTo(), std::vector<player*>(6, nullptr));
    EXPECT_EQ(two->getTypeCount(11), 0);
}

TEST_F(objectActions, OmegaSetsTheSwitchEvenWithoutAPlayer) {
    scriptItems items;
    createGameAction(items.action("OMEG", {"Infect", "player 7", "any building", "30"}))
        ->perform(nullptr, 1);
    EXPECT_EQ(omegaInfectActive, 1);
    // The word is exact: anything but "Infect" cures.
    createGameAction(items.action("OMEG", {"infect", "player 2", "radar", "30"}))
        ->perform(nullptr, 1);
    EXPECT_EQ(omegaInfectActive, 0);
}

TEST_F(objectActions, AMoveOrderWithoutUnitsHandsAnEmptyBlockFinishedAtOnce) {
    scriptItems items;
    eaCActionQueue queue;
    createGameAction(items.action("AORD", {"current player", "apc", "field", "field"}))
        ->perform(&queue, 2);
    EXPECT_TRUE(queue.isBlocked());

    eaCOrderBlock block;
    EXPECT_TRUE(block.isFinished());
    block.waitSwitch = 1;
    EXPECT_FALSE(block.isFinished());
    for (int32_t h : {4097, 8194}) {
        block.units.add(h);
        block.values.add(1);
    }
    poCArchive out;
    out.openMemory();
    eaCOrderBlock* written = &block;
    out.serialize(written, false);
    ASSERT_TRUE(out.close());
    poCArchive in;
    ASSERT_TRUE(in.openMemory(out.getBytes().data(), out.getBytes().size()));
    eaCOrderBlock* read = nullptr;
    in.serialize(read, true);
    ASSERT_TRUE(in.claim(read));
    ASSERT_TRUE(in.close()) << in.getError();
    ASSERT_EQ(read->units.count, 2);
    EXPECT_EQ(read->units[1], 8194);
    EXPECT_EQ(read->values[0], 1);
    EXPECT_EQ(read->waitSwitch, 1);
    delete read;

    // Every cut of the record fails cleanly.
    const std::vector<unsigned char>& bytes = out.getBytes();
    for (size_t cut = 0; cut + 1 < bytes.size(); ++cut) {
        poCArchive part;
        if (!part.openMemory(bytes.data(), cut))
            continue;
        eaCOrderBlock* partial = nullptr;
        part.serialize(partial, true);
        EXPECT_FALSE(part.close()) << cut;
    }
}

} // namespace
