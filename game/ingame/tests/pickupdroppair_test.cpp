// Two machines of one network game on the loopback, each a process of its own: the host's unit
// carries a pickup and the host clicks the unit panel's small model. The click sends one order
// message; both machines put the pickup down when it is carried out, at the same frame, and not
// before.
#include "buildings/powerup.h"
#include "ingame/unitinfo.h"
#include "netsystem.h"
#include "players/gameplayers.h"
#include "players/multorder.h"
#include "players/orders.h"
#include "tests/support/journal.h"
#include "tests/support/loopbackpair.h"
#include "tests/support/playertable.h"
#include "tests/support/sentorders.h"
#include "world/tests/buildingtestworld.h"

#include <string>
#include <vector>

#include "oxlockstep.h"

namespace {

constexpr int kJoinSeconds = 20;
constexpr unsigned kChildSeconds = 120;
constexpr int kFrames = 20;
constexpr int kClickFrame = 3;
constexpr int kRobot = 1;
constexpr int kPickupType = 71;

class dropPair : public jxtest::buildingWorld {
  protected:
    std::string play(bool host, std::vector<std::string>& lines) {
        netCSystem& net = networkSystem();
        if (std::string fault = jxtest::startLoopbackGame(net, host, "drop", kJoinSeconds);
            !fault.empty())
            return fault;
        int32_t me = 0, other = 0;
        if (std::string fault = jxtest::seatTwoPlayers(net, me, other); !fault.empty())
            return fault;
        player* carrierOwner = cJxGamePlayers::getPlayer(host ? me : other);
        jxtest::testSob* carrier = unit(carrierOwner, kRobot, objpos(20, 0, 20));
        auto* pickup = new powerup(carrier->position, kPickupType, nullptr);
        carrier->carriedPowerup = pickup;
        if (std::string fault = jxtest::firstLoopbackFrame(net); !fault.empty())
            return fault;
        jxtest::clearJournal();
        for (int i = 0; i < kFrames; ++i) {
            int sent = 0;
            if (host && i == kClickFrame) {
                if (!unitInfo::requestPickupDrop(carrier->handleRecord.handle))
                    return "the click sent nothing";
                const std::vector<jxtest::sentOrder> mine = jxtest::takeSentOrdersOf(me);
                jxtest::putBackSentOrders(mine);
                sent = int(mine.size());
                if (carrier->carriedPowerup == nullptr)
                    return "the pickup went down before its message was carried out";
            }
            if (std::string failed = jxtest::endLoopbackFrame(net); !failed.empty())
                return failed;
            // Only the host clicks: the joined machine's line shows what the host sent.
            const int shownSent = i == kClickFrame ? 1 : 0;
            if (host && sent != shownSent)
                return "the click sent " + std::to_string(sent) + " messages";
            lines.push_back("frame " + std::to_string(gameClock.getFrameCount()) + " sent " +
                            std::to_string(shownSent) + " carried " +
                            std::to_string(carrier->carriedPowerup != nullptr ? 1 : 0) +
                            " dropped " + std::to_string(pickup->isAvailable() ? 0 : 1));
        }
        return "";
    }
};

TEST_F(dropPair, BothMachinesPutThePickupDownAtTheSameFrameOnce) {
    const jxtest::loopbackRecords records = jxtest::playOnTwoMachines(
        [this](bool host, std::vector<std::string>& lines) { return play(host, lines); },
        kChildSeconds);
    ASSERT_EQ(records.hostFault, "") << records.host << "joined:\n" << records.joined;
    ASSERT_TRUE(records.joinedEnded) << records.joined;
    EXPECT_EQ(records.host, records.joined);
    ASSERT_EQ(records.hostLines.size(), size_t(kFrames));
    // Carried up to the click's frame, then on the ground (its re-pickup delay running) on both.
    EXPECT_NE(records.hostLines[kClickFrame].find("carried 1 dropped 0"), std::string::npos)
        << records.hostLines[kClickFrame];
    EXPECT_NE(records.hostLines.back().find("carried 0 dropped 1"), std::string::npos)
        << records.hostLines.back();
}

} // namespace
