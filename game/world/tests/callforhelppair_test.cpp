// Two machines of one network game on the loopback, each a process of its own: the host's
// building and then its unit are attacked by the joined player's tank, on both machines in the
// same frames. The building orders one helper itself; the unit's call, a second later, sends the
// other helpers attack-enemy messages. Both machines send the same messages (only the sender's
// number differs), only the owner's machine's are carried out, and every helper ends with one
// attack order on the attacker, the same on both machines at every frame.
#include "ai/battalion.h"
#include "ai/effectiveness.h"
#include "netsystem.h"
#include "players/gameplayers.h"
#include "players/multorder.h"
#include "players/orders.h"
#include "tests/support/loopbackpair.h"
#include "tests/support/playertable.h"
#include "tests/support/sentorders.h"
#include "world/tests/buildingtestworld.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "oxlockstep.h"

namespace {

using jxtest::sentOrder;
using jxtest::testBuilding;
using jxtest::testSob;

constexpr int kJoinSeconds = 20;
constexpr unsigned kChildSeconds = 120;
constexpr int kHelpers = 3;
// Frames played after the unit's call is carried out, and the most frames its second may take.
constexpr int kFramesAfter = 8;
constexpr int kMostFrames = 400;
constexpr int64_t kHelpInterval = 1000;
// Where a message holds its sender's player number.
constexpr size_t kSenderAt = 24;

class helpPair : public jxtest::buildingWorld {
  protected:
    void TearDown() override {
        for (player* p : {defender, attacker})
            if (p)
                p->setNullBattalion(nullptr);
        pool.reset();
        buildingWorld::TearDown();
    }

    // This machine's queued messages, read and put back: their bytes with the sender's number
    // masked (each machine sends as itself), or a fault when a message is not the call's or
    // not this machine's.
    static std::string readOwnMessages(int32_t me, std::string& fault) {
        const std::vector<sentOrder> sent = jxtest::takeSentOrdersOf(me);
        jxtest::putBackSentOrders(sent);
        std::string text;
        for (const sentOrder& m : sent) {
            if (m.size() <= 32 || m[32] != OM_SENDATTACK_NME)
                fault = "a message that is not an attack-enemy order";
            if (jxtest::fieldAt<int32_t>(m, kSenderAt) != me)
                fault = "a message not sent as this machine's player";
            text += " [";
            for (size_t i = 0; i < m.size(); ++i) {
                char hex[4];
                const bool sender = i >= kSenderAt && i < kSenderAt + 4;
                std::snprintf(hex, sizeof hex, "%02x", sender ? 0xEEu : unsigned(m[i]));
                text += hex;
            }
            text += "]";
        }
        return text;
    }

    // The unit's target and every helper's orders, one line per frame.
    std::string record(const std::string& sent) const {
        std::string line = "frame " + std::to_string(gameClock.getFrameCount()) + " time " +
                           std::to_string(gameClock.getTime()) + " called " +
                           std::to_string(defender->lastHelpCallTime) + " target " +
                           std::to_string(victim->combat->getTargetHandle());
        for (testSob* h : helpers) {
            const order* head = h->orders.head;
            line += " | " + std::to_string(h->handleRecord.handle) + " orders " +
                    std::to_string(h->orders.count) + " attack " +
                    std::to_string(h->orders.countOrders(ORDER_ATTACK_NME, 0)) + " on " +
                    std::to_string(head ? head->packet.getInt(0) : 0);
        }
        return line + " sent" + sent;
    }

    std::string play(bool host, std::vector<std::string>& lines) {
        netCSystem& net = networkSystem();
        if (std::string fault = jxtest::startLoopbackGame(net, host, "help", kJoinSeconds);
            !fault.empty())
            return fault;
        int32_t me = 0, other = 0;
        if (std::string fault = jxtest::seatTwoPlayers(net, me, other); !fault.empty())
            return fault;
        defender = cJxGamePlayers::getPlayer(host ? me : other);
        attacker = cJxGamePlayers::getPlayer(host ? other : me);
        if (!defender->isEnemyOf(attacker))
            return "the players are not enemies";
        pool = std::make_unique<nullBattalion>(defender);
        defender->setNullBattalion(pool.get());
        tuning.weapon(kTank, 0.0f, 20.0f, UNIT_TYPE(0xFF));
        tuning.visibleRange(kPlainType, 12.0f);
        // The strengths the building weighs its helpers by: a tank is worth a tank.
        buildEffectivenessMatrix();
        if (!(getTypeEffectivenessAverage(kTank) > 0.0f))
            return "a tank has no strength";
        // The unit stands its ground: it asks for no route to a firing spot.
        victim = unit(defender, kTank, objpos(20, 0, 20));
        victim->combat->aggression |= AGGRESSION_STAND_GROUND;
        testBuilding* house = make(kPlainType, objpos(30, 0, 20), defender);
        // Within the unit's call and the building's sight, off the building's footprint.
        for (int i = 0; i < kHelpers; ++i)
            helpers.push_back(unit(defender, kTank, objpos(24.5f, 0, 19.0f + 2.0f * float(i))));
        testSob* tank = unit(attacker, kTank, objpos(36, 0, 28));

        if (std::string fault = jxtest::firstLoopbackFrame(net); !fault.empty())
            return fault;
        int64_t houseCalled = -1;
        int unitCalls = 0;
        int after = -1;
        for (int i = 0; i < kMostFrames && after < kFramesAfter; ++i) {
            const int64_t now = gameClock.getTime();
            std::string fault;
            std::string sent;
            if (i == 2) {
                house->onAttackedBy(tank);
                houseCalled = now;
            } else if (i == 3) {
                // Within the owner's second: nothing is sent.
                if (now - houseCalled >= kHelpInterval)
                    return "a frame took a second";
                victim->onAttackedBy(tank);
                ++unitCalls;
                sent = readOwnMessages(me, fault);
            } else if (unitCalls == 1 && now - houseCalled >= kHelpInterval) {
                victim->onAttackedBy(tank);
                ++unitCalls;
                sent = readOwnMessages(me, fault);
                after = 0;
            } else if (after >= 0) {
                ++after;
            }
            if (!fault.empty())
                return fault;
            if (std::string failed = jxtest::endLoopbackFrame(net); !failed.empty())
                return failed;
            lines.push_back(record(sent));
        }
        if (after < kFramesAfter)
            return "the owner's second did not pass";
        attackerHandle = tank->handleRecord.handle;
        return "";
    }

    std::unique_ptr<nullBattalion> pool;
    player* defender = nullptr;
    player* attacker = nullptr;
    testSob* victim = nullptr;
    std::vector<testSob*> helpers;
    int32_t attackerHandle = 0;
};

TEST_F(helpPair, BothMachinesSendTheSameCallsAndGiveEachHelperOneAttackOrder) {
    const jxtest::loopbackRecords records = jxtest::playOnTwoMachines(
        [this](bool host, std::vector<std::string>& lines) { return play(host, lines); },
        kChildSeconds);
    ASSERT_EQ(records.hostFault, "") << records.host << "joined:\n" << records.joined;
    ASSERT_TRUE(records.joinedEnded) << records.joined;
    EXPECT_EQ(records.host, records.joined);
    ASSERT_FALSE(records.hostLines.empty());

    // The building ordered one helper (the need is one helper's strength); the unit's first call
    // came within the owner's second and sent nothing, its second sent the other helpers'.
    size_t calls = 0;
    for (const std::string& line : records.hostLines)
        for (size_t at = line.find(" ["); at != std::string::npos; at = line.find(" [", at + 1))
            ++calls;
    EXPECT_EQ(calls, size_t(kHelpers - 1));
    // Sent by both machines, each message was carried out once: one attack order per helper.
    const std::string& last = records.hostLines.back();
    for (testSob* h : helpers) {
        const std::string expected = " | " + std::to_string(h->handleRecord.handle) +
                                     " orders 1 attack 1 on " + std::to_string(attackerHandle);
        EXPECT_NE(last.find(expected), std::string::npos) << expected << "\n" << last;
    }
}

} // namespace
