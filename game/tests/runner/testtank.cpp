// The runner's battle tank: the vehicle's handlers through the frame update.
#include "testtank.h"

#include "players/player.h"
#include "shell/attributemap.h"
#include "shell/gametime.h"
#include "tests/support/journal.h"
#include "world/apath.h"
#include "world/combat.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <thread>

#include "oxlockstep.h"

namespace {

// The longest the game thread waits for the route worker.
constexpr std::chrono::seconds kWorkerWait{30};

int slotOf(const player* p) {
    const int slot = p ? p->getPlayerNumber() : -1;
    return slot >= 0 && slot < player::kPlayers ? slot : -1;
}

} // namespace

testTank::testTank(int32_t type, const objpos& at, player* tankOwner)
    : vehicle(type, at, tankOwner) {
    // The shared inert component is replaced by one of the real class: attaching gives it the
    // type's weapon and aggression.
    if (combat != getDummyCombat())
        delete combat;
    combat = nullptr;
    (new ::combat())->attachTo(this);
    setState(GS_STAND, __FILE__, __LINE__);
}

void testTank::settleRoute() {
    if (!path)
        return;
    const auto deadline = std::chrono::steady_clock::now() + kWorkerWait;
    while (!path->isReady() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

bool testTank::hasSpotted(const commandObj* enemy) const {
    const int slot = slotOf(owner);
    if (!enemy || slot < 0 || enemy->perPlayer[slot] == 0)
        return false;
    for (int i = 0; i < sightList.count; ++i)
        if (sightList[i] == uint32_t(enemy->handleRecord.handle))
            return true;
    return false;
}

void testTank::standHandler() {
    objpos aim;
    if (combat->getAggression() & AGGRESSION_AUTO_TARGET)
        combat->chooseTarget(aim);
}

int testTank::update() {
    settleRoute();
    takeOverState();
    if (firstSpottedFrame < 0 && hasSpotted(watchedEnemy))
        firstSpottedFrame = int32_t(gameClock.getFrameCount());
    frameService();
    switch (state) {
    case GS_STAND:
        standHandler();
        break;
    case GS_WAIT_FOR_PATH:
        vehWaitForPath();
        break;
    case GS_TURN:
        turnTowardsPath();
        break;
    case GS_DRIVE:
        vehDrive();
        break;
    case GS_ATTACK:
        vehAttack();
        break;
    default:
        break;
    }
    settleRoute();
    if (const int32_t target = combat->getTargetHandle();
        target != 0 &&
        std::find(targetsTaken.begin(), targetsTaken.end(), target) == targetsTaken.end()) {
        if (targetsTaken.empty())
            firstTargetFrame = int32_t(gameClock.getFrameCount());
        targetsTaken.push_back(target);
    }
    // Where it is and what it does in every frame: the runner's two runs must record the same.
    objpos at;
    getPosition(at);
    char line[160];
    std::snprintf(line, sizeof line, "testTank %d frame %d state %d target %d at %a %a %a",
                  int(handleRecord.handle), int(gameClock.getFrameCount()), int(state),
                  combat->getTargetHandle(), double(at.x), double(at.y), double(at.z));
    jxtest::note(line);
    return game_object::update();
}
