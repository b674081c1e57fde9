// The lock-step sync barrier: each frame a machine sends the next sync number with its last
// frame duration, then waits until every other live human player has sent the number three
// behind; the mean of the durations reported with that number is the next frame's duration.
#include "neterror.h"
#include "netplayerlist.h"
#include "netsystem.h"
#include "tistopwatch.h"

#include <cstring>

namespace {

// Frame times a peer reports are held within this, so that their sum cannot overflow.
constexpr int64_t kMaxFrameTimeMs = 60000;
constexpr uint32_t kSyncPollMs = 10;

} // namespace

void netCPlayerList::beginSync(netCSystem* system) {
    const uint8_t next = lastSync == 255 ? 1 : uint8_t(lastSync + 1);
    if (next == currentSync)
        return;
    system->sendSync(next);
    currentSync = next;
}

bool netCPlayerList::endSync(netCSystem* system) {
    if (netCError::getErrorLevel() >= 2)
        netCError::report("Waiting for sync (%d)", int(currentSync));
    const int awaited = currentSync > 3 ? currentSync - 3 : 1;
    const uint32_t me = system->getMyId();
    int lastCount = 0;
    for (;;) {
        if (system->dplayFail())
            return false;
        int replies = 0;
        int needed = 0;
        lock();
        for (int i = 0; i < players.getSize(); ++i) {
            const netCPlayer* p = players[i];
            // A player that is not alive sends nothing: it cannot hold the wait up.
            if (p->getId() == me || !p->isAlive())
                continue;
            ++needed;
            if (!p->isHuman() || p->getSync(awaited))
                ++replies;
        }
        unlock();
        if (replies >= needed)
            break;
        system->checkTimeout();
        if (replies != lastCount && replies != 0 && netCError::getErrorLevel() >= 2)
            netCError::report("   found %d replies", replies);
        lastCount = replies;
        sys::sleep(kSyncPollMs);
    }
    int64_t predicted = 0;
    lock();
    if (currentSync > 3 && players.getSize() > 0) {
        int64_t sum = 0;
        int64_t humans = 0;
        for (int i = 0; i < players.getSize(); ++i) {
            const netCPlayer* p = players[i];
            if (!p->isHuman())
                continue;
            sum += p->getFrameTime(awaited);
            ++humans;
        }
        if (humans > 0)
            predicted = sum / humans;
        for (int i = 0; i < players.getSize(); ++i)
            players[i]->clearSync(awaited);
    }
    unlock();
    system->setPredictedFrameTime(predicted);
    lastSync = currentSync;
    if (!system->resendTimerStarted())
        system->startResendTimer();
    return true;
}

bool netCPlayerList::updateSync(netCSystem* system) {
    beginSync(system);
    return endSync(system);
}

void netCSystem::sendSync(uint8_t number) {
    if (netCPlayer* me = getMyPlayer())
        me->setFrameTime(number, lastFrameTime);
    checkCaps();
    netSyncMessage m;
    const uint32_t length = netBuildSync(m, number, lastFrameTime);
    sendGuaranteedDelivery(nullptr, &m, int(length), false);
}

void netCSystem::onSync(const uint8_t* message, netCPlayer* sender) {
    if (!sender)
        return;
    netSyncMessage m;
    std::memcpy(&m, message, sizeof m);
    int64_t frameTime = m.frameTime;
    if (frameTime < 0)
        frameTime = 0;
    if (frameTime > kMaxFrameTimeMs)
        frameTime = kMaxFrameTimeMs;
    sender->setSync(m.sync, frameTime);
}
