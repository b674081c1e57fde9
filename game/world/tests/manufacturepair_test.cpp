// Two machines of one network game on the loopback, each a process of its own (the networking
// library's and the world's statics are per process): each player clicks builds on its own
// factory, beyond what it may order, cancels one and lets the factory repeat; both machines
// must see the same counts, queues and units at every frame.
#include "netsystem.h"
#include "players/gameplayers.h"
#include "tests/support/loopbackpair.h"
#include "tests/support/playertable.h"
#include "world/tests/manufacturetestworld.h"

#include <cstdio>
#include <string>

#include "oxlockstep.h"

namespace {

using jxtest::testFactory;

constexpr int kFrames = 160;
constexpr int kJoinSeconds = 20;
constexpr unsigned kChildSeconds = 120;
// What each player may order of the tank type, and the clicks it makes (the rest is refused).
constexpr int kTankLimit = 4;
constexpr int kClicks = 6;

class manufacturePair : public jxtest::manufactureWorld {
  protected:
    // The counts of every player and its factory, one line per frame.
    std::string record(const std::vector<testFactory*>& factories) {
        std::string line = "frame " + std::to_string(gameClock.getFrameCount());
        for (testFactory* f : factories) {
            const player* p = f->owner;
            line += " | p" + std::to_string(p->getPlayerNumber()) + " allow " +
                    std::to_string(p->getAllowance(kTank)) + " pending " +
                    std::to_string(p->getPendingObjects()) + " units " +
                    std::to_string(p->getUnitCount()) + " queue " +
                    std::to_string(f->orders.count) + " state " + std::to_string(f->state) +
                    " repeat " + std::to_string(f->repeatBuild) + " spent " +
                    std::to_string(f->timer->spent);
        }
        for (game_object* made : jxtest::playersUnits()) {
            char at[64];
            std::snprintf(at, sizeof at, " (%d %.3f %.3f)", int(made->objType),
                          double(made->position.x), double(made->position.z));
            line += at;
        }
        return line;
    }

    // Plays the game on this machine; the records of every frame, or why it failed.
    std::string play(bool host, std::vector<std::string>& lines) {
        netCSystem& net = networkSystem();
        if (std::string fault = jxtest::startLoopbackGame(net, host, "manufacture", kJoinSeconds);
            !fault.empty())
            return fault;

        // The same players and factories on both machines, in player-number order.
        std::vector<testFactory*> factories;
        for (int32_t number : jxtest::sessionPlayerNumbers(net)) {
            // The test world's players keep their teams; a slot it has not filled gets one.
            player* p = cJxGamePlayers::getPlayer(number);
            if (p)
                p->setKind(1);
            else
                p = jxtest::playingPlayerAt(number, 1);
            if (!p)
                return "no player for number " + std::to_string(number);
            p->setTypeLimit(kTank, kTankLimit);
            p->setMaxUnits(kUnitLimit);
            p->credits.max = 2000000.0f;
            p->setCredits(1000000);
            factories.push_back(
                factory(kPlainType, objpos(10.5f + 20.0f * float(number), 0, 30.5f), p));
        }
        const int32_t me = net.getMyPlayer()->getNumber();
        cJxGamePlayers::setLocalPlayer(me);
        testFactory* mine = nullptr;
        for (testFactory* f : factories)
            if (f->owner->getPlayerNumber() == me)
                mine = f;
        if (!mine)
            return "no factory of this machine's player";

        if (std::string fault = jxtest::firstLoopbackFrame(net); !fault.empty())
            return fault;
        for (int i = 0; i < kFrames; ++i) {
            const int32_t frame = gameClock.getFrameCount();
            // Clicks on a busy factory: more than may be ordered, one cancelled later.
            if (frame >= 2 && frame < 2 + kClicks)
                buildClick(1, kTank, mine);
            if (frame == 20)
                mine->panelOrder(2, 0, 0, true, kTank);
            // The switch, as an order would set it on every machine.
            if (frame == 30)
                for (testFactory* f : factories)
                    f->repeatBuild = 1;
            for (testFactory* f : factories) {
                f->owner->workBudget = 400.0f;
                f->update();
            }
            if (std::string fault = jxtest::endLoopbackFrame(net); !fault.empty())
                return fault;
            lines.push_back(record(factories));
        }
        return "";
    }
};

TEST_F(manufacturePair, BothMachinesKeepTheSameCountsQueuesAndUnits) {
    const jxtest::loopbackRecords records = jxtest::playOnTwoMachines(
        [this](bool host, std::vector<std::string>& lines) { return play(host, lines); },
        kChildSeconds);
    ASSERT_EQ(records.hostFault, "");
    ASSERT_TRUE(records.joinedEnded);
    EXPECT_EQ(records.host, records.joined);
    // The game did what it should: each player made what it could order, and no more.
    ASSERT_FALSE(records.hostLines.empty());
    const std::string& last = records.hostLines.back();
    EXPECT_EQ(last.find("allow -"), std::string::npos) << last;
    size_t made = 0;
    for (game_object* object : jxtest::playersUnits())
        made += object->objType == kTank ? 1 : 0;
    EXPECT_EQ(made, size_t(2 * kTankLimit)) << last;
}

} // namespace
