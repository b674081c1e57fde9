// netCPlayer: receive sequence, sync flags and ping rounds of one player.
#include "netplayer.h"

#include "neterror.h"

// The slots have no initial value in the class. Until they are marked empty, checkRX would compare
// against arbitrary contents.
netCPlayer::netCPlayer() {
    for (uint32_t& s : slots)
        s = kEmptySlot;
}

void netCPlayer::resetPings(int64_t limit) {
    for (int r = 0; r < kPingRounds; ++r) {
        pingReceived[r] = 0;
        pingTime[r] = limit;
    }
}

// With a fallback of 1000, eight rounds of 40 ms and one unanswered give (320 + 1000) / 9 = 146;
// the fraction is dropped.
int64_t netCPlayer::getAveragePing(int64_t fallback) {
    int64_t sum = 0;
    for (int r = 1; r < kPingRounds; ++r)
        sum += pingReceived[r] ? pingTime[r] : fallback;
    averagePing = sum / (kPingRounds - 1);
    return averagePing;
}

void netCPlayer::setPingSent(int round, int64_t ms) {
    if (validRound(round))
        pingSent[round] = ms;
}

void netCPlayer::setPingReceived(int round, int64_t ms) {
    if (validRound(round))
        pingReceived[round] = ms;
}

void netCPlayer::setPingTime(int round, int64_t ms) {
    if (validRound(round))
        pingTime[round] = ms;
}

int64_t netCPlayer::getPingSent(int round) const {
    return validRound(round) ? pingSent[round] : 0;
}

int64_t netCPlayer::getPingReceived(int round) const {
    return validRound(round) ? pingReceived[round] : 0;
}

int64_t netCPlayer::getPingTime(int round) const {
    return validRound(round) ? pingTime[round] : 0;
}

bool netCPlayer::checkRX(uint32_t sequence) const {
    // Numbers 1024 apart share a slot, such as 5 and 1029, so the whole number is compared.
    return slots[sequence % kReceiveSlots] == sequence;
}

void netCPlayer::storeRX(uint32_t sequence) {
    uint32_t& s = slots[sequence % kReceiveSlots];
    // Replacing another number leaves the count as it is, since the slot was already in use.
    if (s == kEmptySlot)
        ++slotsInUse;
    s = sequence;
}

// With 7 expected and 8 and 9 already stored, updateRX(7) empties both slots and leaves 10
// expected.
void netCPlayer::updateRX(uint32_t sequence) {
    auto release = [this](uint32_t n) {
        uint32_t& s = slots[n % kReceiveSlots];
        // A slot holding a different number is left alone, which keeps slotsInUse equal to the
        // slots filled.
        if (s == n) {
            s = kEmptySlot;
            --slotsInUse;
        }
    };
    release(sequence);
    expected = sequence + 1;
    while (checkRX(expected)) {
        release(expected);
        ++expected;
    }
}

void netCPlayer::setSync(int n, int64_t frameTime) {
    // The first frame time stands until clearSync; a repeat must not overwrite it.
    if (sync[slot(n)]) {
        if (netCError::getErrorLevel() >= 2)
            netCError::report("setSync(%d) for player %s - already set", n, getName());
        return;
    }
    sync[slot(n)] = true;
    frameTimes[slot(n)] = frameTime;
    if (netCError::getErrorLevel() >= 2)
        netCError::report("setSync(%d) for player %s", n, getName());
}

void netCPlayer::holdSync(uint32_t sequence, uint8_t n, int64_t frameTime) {
    if (heldSyncs.size() >= size_t(kReceiveSlots))
        return;
    auto at = heldSyncs.begin();
    // Finds the place that keeps the list sorted, which takeHeldSync relies on when it looks only
    // at the front. A number already held is dropped below.
    while (at != heldSyncs.end() && at->sequence < sequence)
        ++at;
    if (at != heldSyncs.end() && at->sequence == sequence)
        return;
    heldSyncs.insert(at, HeldSync{sequence, n, frameTime});
}

bool netCPlayer::takeHeldSync(uint32_t& sequence, uint8_t& n, int64_t& frameTime) {
    // A sync held as 9 stays while 8 is missing and becomes due once the expected number is 10.
    if (heldSyncs.empty() || heldSyncs.front().sequence >= expected)
        return false;
    sequence = heldSyncs.front().sequence;
    n = heldSyncs.front().number;
    frameTime = heldSyncs.front().frameTime;
    heldSyncs.erase(heldSyncs.begin());
    return true;
}
