// The manufacture's test world: the buildings' world with a test factory of the human player, the
// owner's counts set for building tanks, and frames as the game runs them (the factory's update,
// then the order messages of this machine's queue carried out).
#pragma once

#include "netsystem.h"
#include "players/multorder.h"
#include "players/orders.h"
#include "tests/support/playerstores.h"
#include "tests/support/sentorders.h"
#include "world/comtimer.h"
#include "world/manufacture.h"
#include "world/tests/buildingtestworld.h"

#include <vector>

namespace jxtest {

class manufactureWorld : public buildingWorld {
  protected:
    static constexpr int kTanks = 10;
    static constexpr int kUnitLimit = 20;
    static constexpr int kBomber = 25;
    static constexpr int kFighter = 26;

    void SetUp() override {
        buildingWorld::SetUp();
        human->setTypeLimit(kTank, kTanks);
        human->setMaxUnits(kUnitLimit);
        human->credits.max = 2000000.0f;
        human->setCredits(1000000);
        computer->credits.max = 2000000.0f;
        computer->setCredits(1000000);
        // Units with models of their own, so that they have a heading.
        for (int type : {kTank, kBomber, kFighter})
            writeModel(type, (std::to_string(type) + ".oxs").c_str(),
                       ("unit" + std::to_string(type)).c_str(), "");
        takeSentOrders();
    }
    testFactory* factory(int type, objpos at, player* owner) {
        return new testFactory(type, at, owner);
    }
    // One running frame: the object update with a whole second of paid work, then the messages.
    void frame(std::vector<testFactory*> factories) {
        for (testFactory* f : factories) {
            if (f->owner)
                f->owner->workBudget = 1000.0f;
            f->update();
        }
        theJx.orders.processFrame();
    }
    // The frames until the factory has made what is queued (at most the frames given).
    void runUntilIdle(testFactory* f, int frames = 200) {
        for (int i = 0; i < frames && (f->orders.count > 0 || f->state != GS_WORK); ++i)
            frame({f});
    }
    // Messages taken out to be read go back into the queue, in order.
    static void putBack(const std::vector<sentOrder>& sent) { putBackSentOrders(sent); }
    // The kinds of the messages this machine has sent since the last call (they stay queued).
    static std::vector<uint8_t> sentKinds(const std::vector<sentOrder>& sent) {
        std::vector<uint8_t> kinds;
        for (const sentOrder& m : sent)
            kinds.push_back(m.size() > 32 ? m[32] : 0xFF);
        return kinds;
    }
};

} // namespace jxtest
