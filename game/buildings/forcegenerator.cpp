// forcegenerator: the frame, the shield made at the first update after construction and the
// shield order.
#include "buildings/forcegenerator.h"

#include "audio/sfxtable.h"
#include "buildings/buildingframe.h"
#include "ingame/userinterface.h"
#include "players/gameplayers.h"
#include "players/player.h"
#include "world/shield.h"

#include "poDynCreate.h"

#include "oxlockstep.h"

namespace {

// Gives the building a shield and lets a shield order toggle it. The shield is made from the
// update, through shieldWork, and executeOrder then only switches it.
poNDynCreate::factory<forcegenerator> factory("forcegenerator");

constexpr int32_t kShieldUpSound = 399;
constexpr int32_t kShieldHumSound = 317;

} // namespace

const commandObj::stateHandler forcegenerator::kStates[kStateCount] = {
    buildingFrame::kDyingEntry, buildingFrame::kDieEntry, buildingFrame::kBuildEntry};

forcegenerator::forcegenerator(const objpos& at, player* newOwner) : building(kType, at, newOwner) {
    buildingFrame::startWork(*this, at);
}

void forcegenerator::serialize(poCArchive& archive, bool loading) {
    buildingFrame::serializeBaseOnly<building>(*this, archive, loading);
}

namespace {

struct shieldWork : buildingFrame::classWork {
    forcegenerator& generator;
    explicit shieldWork(forcegenerator& g) : generator(g) {}
    // Checked at every update, so a generator still in GS_BUILD gets its shield at the first
    // update after leaving that state, and an existing shield is never replaced.
    void beforeStates() {
        if (!generator.shield && generator.state != GS_BUILD)
            generator.addShield(forcegenerator::kShieldRadius, forcegenerator::kShieldStrength);
    }
};

} // namespace

int forcegenerator::update() {
    return buildingFrame::update(*this, kStates, kStateCount, shieldWork(*this));
}

int forcegenerator::executeOrder() {
    const order* head = orders.head;
    if (!head || head->packet.type != ORDER_SHIELD)
        return building::executeOrder();
    if (shield) {
        // The new state is the opposite of the current one. The sounds play only when switching
        // on, and only for the local player's own generator.
        const bool up = shield->active == 0;
        shield->setActive(up);
        if (up && owner && owner == getLocalPlayer()) {
            playInterfaceSound(kShieldUpSound);
            playInterfaceSound(kShieldHumSound);
        }
        refreshCommandPanel();
    }
    // The order is used up even without a shield; otherwise it would stay at the head and block
    // those behind it.
    orders.nextOrder(0);
    return 0;
}
