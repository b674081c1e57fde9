// A level's events acting on the game's own unit classes in a running world, frame by frame as
// the game runs them (the live objects, then the events, then the orders due): a move order
// leaves as a lock-step order message stamped with the frame it is carried out at, and nothing
// moves the unit before; a network client sends none for a computer player's unit, the host
// does; a board holds its event's next action until the hero is aboard, and for good when the
// hero dies on the way.
#include "mission/eventaction.h"
#include "mission/gamelists.h"
#include "mission/missionitems.h"
#include "mission/variables.h"
#include "netsystem.h"
#include "players/heroes.h"
#include "players/multorder.h"
#include "players/orders.h"
#include "players/zones.h"
#include "shell/levellist.h"
#include "tests/support/levelrecords.h"
#include "tests/support/loopbacksession.h"
#include "units/tests/unitworld.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "oxlockstep.h"

namespace {

using namespace unittest;

constexpr int kLaserRobot = 1;
constexpr int kLightTank = 11;
constexpr int kApc = 15;

// What the order messages of this machine did: each sent one's kind, due frame and unit, and the
// frame each carried-out one was carried out at.
struct sentMessage {
    int kind;
    int64_t due;
    int32_t unit;
    // A move's order type and destination.
    int32_t orderType;
    float to[3];
};
std::vector<sentMessage> sent;
std::vector<int64_t> carriedAt;

void noteSent(const uint8_t* bytes, int length) {
    sentMessage m{bytes[32], 0, MultOrder::actingHandle(bytes, length), 0, {}};
    std::memcpy(&m.due, bytes + 16, sizeof m.due);
    if (m.kind == OM_SENDMOVE) {
        std::memcpy(&m.orderType, bytes + 39, sizeof m.orderType);
        std::memcpy(m.to, bytes + 47, sizeof m.to);
    }
    sent.push_back(m);
}
void noteCarriedOut(const uint8_t*, int, int32_t) {
    carriedAt.push_back(gameClock.getFrameCount());
}

// One event of the owner, holding from the start, with the actions (ident and values).
std::string event(const char* owner, bool oneShot,
                  std::initializer_list<std::pair<const char*, std::vector<std::string>>> actions) {
    std::string text =
        std::string("event ( eventtype ( \"EVNT\" ) eventname ( \"e\" ) oneshot ( ") +
        (oneShot ? "1" : "0") +
        " ) ownerlist ( owner ( ownertype ( \"OWNR\" ) ownerparameter ( \"" + owner +
        "\" ) ) ) conditionlist ( condition ( conditiontype ( \"ALWY\" ) "
        "conditionparameter ( \"current player\" ) ) ) actionlist ( ";
    for (const auto& [ident, values] : actions) {
        text += std::string("action ( actiontype ( \"") + ident + "\" ) ";
        for (const std::string& v : values)
            text += "actionparameter ( \"" + v + "\" ) ";
        text += ") ";
    }
    return text + ") ) ";
}

// This machine's network system and another machine's, both out of any session when this goes.
struct machines {
    netCSystem other;
    machines() = default;
    ~machines() {
        other.destroy();
        networkSystem().destroy();
    }
    machines(const machines&) = delete;
    machines& operator=(const machines&) = delete;
};

class scriptedUnits : public unitWorld {
  protected:
    void SetUp() override {
        unitWorld::SetUp();
        // The level reads the staged grammar.
        oxCFile::addPath((std::string(JX_STAGE_DIR) + "/grammar").c_str());
        // The start zone and the goal, both inside the play area.
        theZoneList->addZone(new CZone(nullptr, 36, 0, 26, 0, 8, 0, 8, "start"));
        theZoneList->addZone(new CZone(nullptr, 48, 0, 48, 0, 8, 0, 8, "goal"));
        sent.clear();
        carriedAt.clear();
        MultOrder::watchSent(noteSent);
        MultOrder::watchCarriedOut(noteCarriedOut);
    }
    void TearDown() override {
        MultOrder::watchSent(nullptr);
        MultOrder::watchCarriedOut(nullptr);
        endScript();
        unitWorld::TearDown();
    }

    // The level's script of the events; the host reads it at its first update.
    void startScript(const std::string& events) {
        std::ofstream("mission.qlv")
            << "( level ( title ( \"Units\" ) eventlist ( " << events << ") ) )\n";
        jxtest::addLevel("mission.qlv");
        campaignLevelIndex = 0;
        eventHost = new eventaction();
    }
    // The script and its names go, as at a level's end.
    static void endScript() {
        delete eventHost;
        eventHost = nullptr;
        deleteAllGameActions();
        deleteAllGameConditions();
        heroInfo::clearAll();
        theJx.clearLevelList();
    }
    // The object known to the script by the name.
    static void name(const char* name, commandObj* o) {
        const int32_t n = heroInfo::add(name, 0, 0, 0, 0, 0);
        ASSERT_GE(n, 0);
        heroInfo::get(n)->objectHandle = o->handleRecord.handle;
    }
    // One frame of the running game in its order: the clock, the scene and the live objects, the
    // events, the orders due.
    void gameFrame() {
        frame();
        eventHost->update();
        theJx.orders.processFrame();
    }
    static eaCFlag* flag(const char* name) {
        for (int i = 0; i < eaCFlag::list().count; ++i)
            if (std::string(eaCFlag::list()[i]->getName()) == name)
                return eaCFlag::list()[i];
        return nullptr;
    }
    static float distance(const commandObj* o, float x, float z) {
        return std::hypot(o->position.x - x, o->position.z - z);
    }
};

// The move order of a computer player's event: sent by a machine alone or by the host of a
// network game, stamped with the frame of the event (six frames on in a network game) and
// carried out at it; by a network client, not sent at all.
TEST_F(scriptedUnits, AScriptedMoveLeavesAsAnOrderMessageForItsStampedFrame) {
    enum class machine { alone, host, client };
    const struct {
        const char* what;
        machine on;
        bool sends;
        int delay;
    } cases[] = {
        {"a game of one machine", machine::alone, true, 0},
        {"the host of a network game", machine::host, true, MultOrder::kNetworkDelay},
        {"a client of a network game", machine::client, false, 0},
    };
    commandObj* tank = make(blue, kLightTank, objpos(40, 0, 30));
    // Another player's tank in the zone and one of the player's outside it are not ordered.
    commandObj* reds = make(red, kLightTank, objpos(38, 0, 28));
    commandObj* away = make(blue, kLightTank, objpos(20, 0, 40));
    ASSERT_TRUE(tank && reds && away);
    const objpos start = tank->position;
    const float startToGoal = distance(tank, 52, 52);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        jxtest::loopbackNetwork loopback;
        machines network;
        netCSystem& other = network.other;
        if (c.on == machine::host)
            ASSERT_TRUE(jxtest::hostLoopbackSession(networkSystem(), "orders"));
        if (c.on == machine::client) {
            ASSERT_TRUE(jxtest::hostLoopbackSession(other, "orders"));
            ASSERT_TRUE(jxtest::joinLoopbackSession(networkSystem(), "Client"));
            ASSERT_FALSE(networkSystem().amIHost());
        }
        // The tank stopped and back where it stood, without orders, and the script anew.
        tank->orders.clear();
        tank->orders.add(orderPacket(ORDER_STOP), 0);
        frame();
        tank->setPositionFrom(start);
        theObjectMap->move(tank);
        frames(2);
        ASSERT_EQ(distance(tank, start.x, start.z), 0.0f);
        startScript(
            event("player 2", true, {{"AORD", {"current player", "light tank", "start", "goal"}}}));
        sent.clear();
        carriedAt.clear();

        gameFrame();
        const int64_t fired = gameClock.getFrameCount();
        if (!c.sends) {
            for (int i = 0; i < 20; ++i)
                gameFrame();
            EXPECT_TRUE(sent.empty()) << sent.size() << " sent";
            EXPECT_TRUE(carriedAt.empty());
            EXPECT_EQ(tank->orders.count, 0);
            EXPECT_EQ(distance(tank, start.x, start.z), 0.0f);
        } else {
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_EQ(sent[0].kind, OM_SENDMOVE);
            EXPECT_EQ(sent[0].unit, tank->handleRecord.handle);
            EXPECT_EQ(sent[0].orderType, ORDER_MOVE);
            // The goal's centre.
            EXPECT_EQ(sent[0].to[0], 52.0f);
            EXPECT_EQ(sent[0].to[2], 52.0f);
            EXPECT_EQ(sent[0].due, fired + c.delay);
            // Nothing touches the unit before the stamped frame.
            while (gameClock.getFrameCount() < sent[0].due) {
                EXPECT_TRUE(carriedAt.empty()) << gameClock.getFrameCount();
                EXPECT_EQ(tank->orders.count, 0) << gameClock.getFrameCount();
                EXPECT_EQ(distance(tank, start.x, start.z), 0.0f) << gameClock.getFrameCount();
                gameFrame();
            }
            ASSERT_EQ(carriedAt.size(), 1u);
            EXPECT_EQ(carriedAt[0], sent[0].due);
            EXPECT_EQ(tank->orders.countOrders(ORDER_MOVE, 0), 1);
            // And it drives towards the goal.
            for (int i = 0; i < 40; ++i)
                gameFrame();
            EXPECT_LT(distance(tank, 52, 52), startToGoal - 3.0f);
        }
        EXPECT_EQ(sent.size(), c.sends ? 1u : 0u);
        EXPECT_EQ(reds->orders.count, 0);
        EXPECT_EQ(away->orders.count, 0);
        endScript();
    }
}

// "BOAR" then "SFLG" in one event: the flag is set once the hero is aboard the named carrier, not
// when the order goes; a hero that dies on the way never gets there and the flag is never set.
TEST_F(scriptedUnits, ABoardHoldsItsEventUntilTheHeroIsAboard) {
    const struct {
        const char* what;
        int killAtFrame; // after the order was carried out; -1: never
        bool aboard;
    } cases[] = {
        {"the hero walks to the carrier", -1, true},
        {"the hero dies on the way", 3, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        commandObj* hero = make(red, kLaserRobot, objpos(12, 0, 20));
        commandObj* carrier = make(red, kApc, objpos(22, 0, 20));
        ASSERT_TRUE(hero && carrier);
        const int32_t heroHandle = hero->handleRecord.handle;
        name("Hero", hero);
        name("Carrier", carrier);
        startScript(event("player 1", true, {{"BOAR", {"Hero", "Carrier"}}, {"SFLG", {"aboard"}}}));
        frames(2);
        sent.clear();
        gameFrame();
        // The board went out as its order message and was carried out in the frame.
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].kind, OM_BOARD);
        EXPECT_EQ(sent[0].unit, heroHandle);
        EXPECT_EQ(sent[0].due, gameClock.getFrameCount());
        eaCFlag* aboard = flag("aboard");
        ASSERT_NE(aboard, nullptr);
        EXPECT_FALSE(aboard->get());
        ASSERT_EQ(hero->orders.countOrders(ORDER_BOARD, 0), 1);

        // The flag follows the hero aboard in the same frame (its block is polled after the
        // live objects moved), never before.
        for (int i = 1; i <= 400 && !aboard->get(); ++i) {
            if (i == c.killAtFrame) {
                // On its way: not aboard yet.
                ASSERT_EQ(missionObject(uint32_t(hero->inCargo)), nullptr);
                hero->kill(0);
            }
            gameFrame();
            commandObj* h = missionObject(uint32_t(heroHandle));
            EXPECT_EQ(aboard->get(), h && h->inCargo == carrier->handleRecord.handle) << i;
        }
        EXPECT_EQ(aboard->get(), c.aboard);
        commandObj* h = missionObject(uint32_t(heroHandle));
        if (c.aboard) {
            ASSERT_NE(h, nullptr);
            EXPECT_EQ(h->inCargo, carrier->handleRecord.handle);
        } else {
            EXPECT_EQ(h, nullptr);
        }

        endScript();
        carrier->kill(0);
        frames(60);
    }
}

} // namespace
