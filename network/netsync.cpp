// The lock-step sync barrier: each frame a machine sends the next sync number with its last
// frame duration, then waits until every other live human player has sent the number three
// behind; the mean of the durations reported with that number is the next frame's duration.
// The wait sleeps until the receive thread hands over a message, so a frame takes no longer
// than its messages do.
#include "neterror.h"
#include "netplayerlist.h"
#include "netsystem.h"
#include "tistopwatch.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

namespace {

// Frame times a peer reports are held within this, so that their sum cannot overflow.
constexpr int64_t kMaxFrameTimeMs = 60000;
// A wait with nothing arriving looks at the silent players this often.
constexpr uint32_t kSyncCheckMs = 50;

} // namespace

int64_t netCSystem::steadyMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void netCPlayerList::beginSync(netCSystem* system) {
    const uint8_t next = lastSync == 255 ? 1 : uint8_t(lastSync + 1);
    if (next == currentSync)
        return;
    system->beginFrameBatch();
    system->sendSync(next);
    lock();
    currentSync = next;
    ++syncsSent;
    unlock();
}

bool netCPlayerList::endSync(netCSystem* system) {
    if (netCError::getErrorLevel() >= 2)
        netCError::report("Waiting for sync (%d)", int(currentSync));
    const int awaited = currentSync > 3 ? currentSync - 3 : 1;
    const uint32_t me = system->getMyId();
    // The others wait for what this frame holds back.
    system->endFrameBatch();
    const int64_t started = netCSystem::steadyMs();
    std::vector<uint32_t> missing;
    std::vector<uint32_t> given;
    int lastCount = 0;
    for (;;) {
        if (system->dplayFail())
            return false;
        // Taken before counting: whatever arrives after it ends the wait below at once.
        const uint64_t seen = system->arrivalCount();
        int replies = 0;
        int needed = 0;
        missing.clear();
        lock();
        for (int i = 0; i < players.getSize(); ++i) {
            const netCPlayer* p = players[i];
            // A player that is not alive sends nothing: it cannot hold the wait up.
            if (p->getId() == me || !p->isAlive())
                continue;
            ++needed;
            if (!p->isHuman() || p->getSync(awaited))
                ++replies;
            else
                missing.push_back(p->getId());
        }
        unlock();
        if (replies >= needed)
            break;
        system->checkTimeout();
        if (replies != lastCount && replies != 0 && netCError::getErrorLevel() >= 2)
            netCError::report("   found %d replies", replies);
        lastCount = replies;
        // A player leaving (or the host changing) gives everybody the limit afresh: the network
        // may need it to settle.
        system->syncOverdue(
            missing, netCSystem::steadyMs() - std::max(started, system->lastChangeMs()), given);
        system->waitForArrival(seen, kSyncCheckMs, false);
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
    // At the same frame on every machine: the one whose wait used a leaver's last number.
    removeLeavers();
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
    if (netCPlayer* me = getMyPlayer()) {
        playerList.lock();
        me->setFrameTime(number, lastFrameTime);
        playerList.unlock();
    }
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
    playerList.lock();
    sender->setSync(m.sync, frameTime);
    sender->countSync();
    playerList.unlock();
    noteArrival();
}

void netCSystem::syncOverdue(const std::vector<uint32_t>& missing, int64_t waitedMs,
                             std::vector<uint32_t>& given) {
    if (waitedMs <= int64_t(silenceLimit))
        return;
    for (uint32_t id : missing) {
        if (std::find(given.begin(), given.end(), id) != given.end())
            continue;
        char name[64];
        if (amHost) {
            // Expelled from the session: every machine hears it leave, after all it sent.
            netCError::report("Player %s sent no sync for %lld ms: expelled",
                              playerName(id, name, sizeof name), (long long)waitedMs);
            if (directPlay)
                directPlay->destroyPlayer(id);
            given.push_back(id);
        } else if (waitedMs > 2 * int64_t(silenceLimit)) {
            // The host has not expelled it: it may be the host itself, gone quiet.
            netCError::report("Player %s sent no sync for %lld ms: lost",
                              playerName(id, name, sizeof name), (long long)waitedMs);
            playerList.playerLeft(id);
            given.push_back(id);
        }
    }
}
