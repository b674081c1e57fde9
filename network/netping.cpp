// netCSystem: round-trip times to the other machines (a blocking measurement and one a menu
// drives a step per frame), and chat lines queued on arrival until the game takes them.
#include "neterror.h"
#include "netsystem.h"
#include "tistopwatch.h"

#include <cstring>

namespace {

// The step-by-step measurement's state: one measurement at a time in the process.
struct MenuPing {
    // 0 starts a new measurement, 1 sends the ping of the current round, 2 waits for its answers,
    // 3 means the results have been handed over.
    int state = 0;
    int round = 0;
    // Reading of the ping timer taken just before the current round was sent; the round's time
    // limit runs from it.
    int64_t start = 0;
};
MenuPing g_menuPing;

} // namespace

// An asynchronous send may still be under way when the call returns, so npPending counts as
// success here. Without that, ping() would log an error and skip the round.
npResult netCSystem::sendPing(bool answer, int round, uint32_t to) {
    netPingMessage m;
    const uint32_t length = netBuildPing(m, answer, round);
    const npResult r = sendPlain(to, npSendGuaranteed | npSendAsync, &m, length);
    return r == npPending ? npOk : r;
}

void netCSystem::onPing(const uint8_t* message, uint32_t from, bool answer) {
    // The text begins right after the 12-byte header and its first character is the round's digit,
    // so '7' gives round 7.
    const int round = message[12] - '0';
    if (round < 0 || round > 9)
        return;
    // The answer carries the same round digit back, so the asking machine files it under the round
    // it belongs to, even when a later round is already running.
    if (!answer) {
        sendPing(true, round, from);
        return;
    }
    if (netCPlayer* p = playerList.findPlayer(from)) {
        // 0 means "no answer": an answer within the first millisecond still counts.
        const int64_t at = std::max<int64_t>(1, pingTimerMs(true));
        playerList.lock();
        p->setPingReceived(round, at);
        playerList.unlock();
        // Noted only after the time is stored, so a count made because of this arrival finds the
        // answer.
        noteArrival();
    }
}

namespace {

// Ping times of the alive players that answered the round (logging each); their number.
int countAnswers(netCPlayerList& list, int round) {
    // Counted afresh on each call, so a player that answered earlier in the round is counted, and
    // logged, again.
    int answered = 0;
    list.lock();
    for (int i = 0; i < list.getSize(); ++i) {
        netCPlayer* p = list.getPlayer(i);
        if (!p->isAlive() || !p->getPingReceived(round))
            continue;
        // Both values come from the same ping timer: sent at 120 and received at 165 gives 45 ms.
        p->setPingTime(round, p->getPingReceived(round) - p->getPingSent(round));
        netCError::report("Ping time for player %d = %d msec", int(p->getNumber()),
                          int(p->getPingTime(round)));
        ++answered;
    }
    list.unlock();
    return answered;
}

// Gives the alive players one common send time. The callers read the timer before sending, so the
// cost of the send is part of the measured time.
void markSent(netCPlayerList& list, int round, int64_t t0) {
    list.lock();
    for (int i = 0; i < list.getSize(); ++i)
        if (list.getPlayer(i)->isAlive())
            list.getPlayer(i)->setPingSent(round, t0);
    list.unlock();
}

} // namespace

// Blocks for up to pingLimit per round: with a limit of 1000 ms, ten silent rounds take about ten
// seconds. The old answers are cleared first, since a leftover one would count as an answer to the
// new round. A round whose send fails is skipped and enters the average as pingLimit.
void netCSystem::ping(uint32_t to) {
    playerList.resetPings(pingLimit);
    startPingTimers();
    for (int round = 0; round < netCPlayer::kPingRounds; ++round) {
        const int64_t t0 = pingTimerMs(false);
        markSent(playerList, round, t0);
        if (sendPing(false, round, to) != npOk) {
            netCError::report("PING error send");
            continue;
        }
        bool all = false;
        for (int64_t waited = 0; waited < pingLimit; waited = pingTimerMs(false) - t0) {
            // Taken before counting: an answer after it ends the wait below at once.
            const uint64_t seen = arrivalCount();
            int answered = 0;
            {
                // The hold ends with this block, so it is not kept during the wait below.
                Hold hold(*this);
                answered = countAnswers(playerList, round);
            }
            // This machine is in the list too but is not expected to answer itself: with four
            // players listed, three answers complete the round.
            if (answered + 1 == playerList.getSize()) {
                all = true;
                break;
            }
            // Waits only for what is left of the round: with a limit of 1000 and an answer after
            // 300 ms, the next wait lasts at most 700. The loop condition keeps the difference
            // above 0.
            waitForArrival(seen, uint32_t(pingLimit - waited), true);
        }
        if (all)
            continue;
        playerList.lock();
        for (int i = 0; i < playerList.getSize(); ++i) {
            const netCPlayer* p = playerList.getPlayer(i);
            if (p->isAlive() && p->getId() != myId && !p->getPingReceived(round))
                netCError::report("Ping > %d msec for player %d", int(pingLimit),
                                  int(p->getNumber()));
        }
        playerList.unlock();
    }
    playerList.lock();
    for (int i = 0; i < playerList.getSize(); ++i) {
        netCPlayer* p = playerList.getPlayer(i);
        if (p->isAlive() && p->getId() != myId)
            netCError::report("Average Ping Time for player %d = %d msec", int(p->getNumber()),
                              int(p->getAveragePing(pingLimit)));
    }
    playerList.unlock();
}

// Drops a measurement in progress, so the next updateMenuPing starts again at round 0.
void netCSystem::resetMenuPing() {
    g_menuPing = MenuPing();
}

// Never waits: a call sends at most one ping, counts what has come and returns. True comes once,
// when all rounds are over and `results` is filled; the call after that only returns to state 0,
// and the next one starts a new measurement. `results` needs room for one entry per listed player.
bool netCSystem::updateMenuPing(int64_t results[]) {
    MenuPing& s = g_menuPing;
    if (s.state == 3) {
        s.state = 0;
        return false;
    }
    if (s.state == 0) {
        playerList.resetPings(pingLimit);
        startPingTimers();
        s.round = 0;
        s.state = 1;
    }
    for (;;) {
        if (s.state == 1) {
            s.start = pingTimerMs(false);
            markSent(playerList, s.round, s.start);
            sendPing(false, s.round, 0);
            s.state = 2;
        }
        if (s.state == 2) {
            // Past the limit the round closes without another count. An answer that no count has
            // seen then keeps the limit that resetPings stored as its time.
            if (pingTimerMs(false) - s.start < pingLimit) {
                int answered = 0;
                {
                    Hold hold(*this);
                    answered = countAnswers(playerList, s.round);
                }
                if (answered + 1 != playerList.getSize())
                    return false;
            }
            if (++s.round < netCPlayer::kPingRounds) {
                s.state = 1;
                return false;
            }
            s.state = 3;
        }
        break;
    }
    Hold hold(*this);
    playerList.lock();
    for (int i = 0; i < playerList.getSize(); ++i) {
        netCPlayer* p = playerList.getPlayer(i);
        // The index is the position in the player list; this machine and players that are not
        // alive get 0.
        results[i] = 0;
        if (p->isAlive() && p->getId() != myId) {
            results[i] = p->getAveragePing(pingLimit);
            netCError::report("Average Ping Time for player %d = %d msec", int(p->getNumber()),
                              int(results[i]));
        }
    }
    playerList.unlock();
    return true;
}

// The recipients are not chosen here: the mask travels inside the message, and newChatString on
// the receiving machine decides whether to show the line.
npResult netCSystem::sendChatMessage(const netChatText& text) {
    netChatMessage m;
    const uint32_t length = netBuildChat(m, text);
    const npResult r = sendPlain(0, npSendGuaranteed | npSendAsync, &m, length);
    return r == npPending ? npOk : r;
}

void netCSystem::onChat(const uint8_t* message, uint32_t from) {
    netChatMessage m;
    std::memcpy(&m, message, sizeof m);
    // Forces an end inside the 32-byte field, whatever bytes arrived.
    m.chat.text[sizeof m.chat.text - 1] = 0;
    newChatString(directPlay.get(), from, m.chat);
}

// Asks twice: the first call passes no buffer and is expected to fail with npErrBufferTooSmall
// while giving the size. Success at that point yields no usable size and is turned into
// npErrGeneric.
npResult netCSystem::getChatPlayerName(npInterface* iface, uint32_t id, std::string& name) {
    if (!iface)
        return npErrInvalidObject;
    uint32_t size = 0;
    npResult r = iface->getPlayerName(id, nullptr, size);
    if (r != npErrBufferTooSmall)
        return r == npOk ? npErrGeneric : r;
    // The extra zero byte ends the string even when the name fills all of the reported size.
    std::vector<char> block(size + 1, 0);
    r = iface->getPlayerName(id, block.data(), size);
    if (r == npOk)
        name = block.data();
    return r;
}

npResult netCSystem::newChatString(npInterface* iface, uint32_t sender, const netChatText& text) {
    const netCPlayer* p = playerList.findPlayer(sender);
    if (!p)
        return npErrInvalidPlayer;
    // The mask names the recipients by colour, so the line is for this machine when it holds
    // this machine's colour bit (testing the sender's colour sent every addressed line to all
    // or to nobody).
    const netCPlayer* me = playerList.findPlayer(myId);
    // Colour 0 stands for "none yet", so only lines to everybody get through. For colour 3 the bit
    // is 1 << 2 = 4: mask 5 (colours 1 and 3) contains it, mask 3 does not.
    const int colour = me ? me->getColour() : 0;
    const bool forMe =
        text.mask == 255 || (colour >= 1 && colour <= 8 && (text.mask & (1u << (colour - 1))));
    if (!forMe)
        return npOk;
    std::string name;
    const npResult r = getChatPlayerName(iface, sender, name);
    if (r != npOk) {
        netCError error;
        error.isValid(r, __LINE__);
        return r;
    }
    char line[npMaxNameLength + 64];
    // The precision stops reading at the end of the text field, and snprintf cuts a line that is
    // too long for the buffer.
    std::snprintf(line, sizeof line, "%s > %.*s", name.empty() ? "unknown" : name.c_str(),
                  int(sizeof text.text), text.text);
    if (netCError::getErrorLevel() >= 1)
        netCError::report("%s", line);
    Hold hold(*this);
    chatQueue.push_back(line);
    return npOk;
}

// Takes the oldest line. With null or no room for the terminator the line stays queued; a line
// longer than the buffer is cut and its rest is lost: size 10 gives 9 characters and the zero.
bool netCSystem::getChatMessage(char* buffer, int size) {
    Hold hold(*this);
    if (chatQueue.empty() || !buffer || size <= 0)
        return false;
    const std::string& line = chatQueue.front();
    const size_t n = std::min(line.size(), size_t(size - 1));
    std::memcpy(buffer, line.data(), n);
    buffer[n] = 0;
    // Must come after the copy, because `line` refers to this entry.
    chatQueue.erase(chatQueue.begin());
    return true;
}

void netCSystem::killAllChatStr() {
    freeChat();
}
