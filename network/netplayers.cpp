// netCSystem: the players, their colours and numbers, and the player handshakes (NEWID and
// its acknowledgements, COLOURS, READY).
#include "netsystem.h"

#include "neterror.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

netCPlayer* netCSystem::getMyPlayer() {
    return myId ? playerList.findPlayer(myId) : nullptr;
}

bool netCSystem::isPlayerMe(const netCPlayer* player) const {
    return player && myId && player->getId() == myId;
}

bool netCSystem::isPlayerAlive(int index) {
    const netCPlayer* p = playerList.getPlayer(index);
    return p && p->isAlive();
}

int netCSystem::getNumHumanPlayers() {
    playerList.lock();
    int n = 0;
    for (int i = 0; i < playerList.getSize(); ++i)
        if (playerList.getPlayer(i)->isHuman())
            ++n;
    playerList.unlock();
    return n;
}

int netCSystem::countAnswering() {
    playerList.lock();
    int n = 0;
    for (int i = 0; i < playerList.getSize(); ++i)
        if (playerList.getPlayer(i)->isHuman() && !playerList.getPlayer(i)->isLeaving())
            ++n;
    playerList.unlock();
    return n;
}

bool netCSystem::allPlayersReady() {
    playerList.lock();
    int humans = 0;
    bool all = true;
    for (int i = 0; i < playerList.getSize(); ++i) {
        const netCPlayer* p = playerList.getPlayer(i);
        if (!p->isAlive() || !p->isHuman())
            continue;
        ++humans;
        all = all && p->isReady();
    }
    playerList.unlock();
    return humans > 1 && all;
}

bool netCSystem::allPlayersReadyExceptMe() {
    if (!getMyPlayer())
        return false;
    playerList.lock();
    int others = 0;
    bool all = true;
    for (int i = 0; i < playerList.getSize(); ++i) {
        const netCPlayer* p = playerList.getPlayer(i);
        if (p->getId() == myId || !p->isAlive() || !p->isHuman())
            continue;
        ++others;
        all = all && p->isReady();
    }
    playerList.unlock();
    return others >= 1 && all;
}

void netCSystem::createSP(int n) {
    Hold hold(*this);
    playerList.clear();
    for (int i = 1; i <= n; ++i) {
        netCPlayer* p = new netCPlayer;
        p->setNumber(int8_t(i));
        p->setColour(int8_t(i));
        playerList.addPlayer(p);
    }
}

bool netCSystem::makeUniqueName(const char* name, char* out, size_t outSize) {
    if (!name || !out || outSize == 0)
        return false;
    if (!playerList.findPlayer(name)) {
        std::snprintf(out, outSize, "%s", name);
        return true;
    }
    char candidate[npMaxNameLength + 8];
    for (int i = 1; i <= 999; ++i) {
        std::snprintf(candidate, sizeof candidate, "%s%i", name, i);
        if (!playerList.findPlayer(candidate)) {
            std::snprintf(out, outSize, "%s", candidate);
            return true;
        }
    }
    return false;
}

void netCSystem::addNewPlayer(uint32_t id, const char* name, npResult* result) {
    const bool added = playerList.addPlayer(id, name);
    if (result)
        *result = added ? npOk : npErrCantCreatePlayer;
}

bool netCSystem::deletePlayerById(uint32_t id) {
    if (!playerList.deletePlayer(id))
        return false;
    netCError::report("Player deleted");
    return true;
}

bool netCSystem::enumPlayersCallBack(uint32_t id, const char* name, uint32_t, void* context) {
    netCSystem* self = static_cast<netCSystem*>(context);
    Hold hold(*self);
    self->addNewPlayer(id, name);
    return true;
}

npResult netCSystem::enumeratePlayers(const npGuid& session, bool clear) {
    if (!directPlay)
        return npErrInvalidObject;
    // The receive thread uses the records it finds under the system's section.
    Hold hold(*this);
    if (clear)
        playerList.clear();
    npResult r = npOk;
    if (npIsNullGuid(session) || session == joinedSession)
        r = directPlay->enumPlayers(nullptr, &netCSystem::enumPlayersCallBack, this);
    else if (sessionList.getSession(session))
        r = directPlay->enumPlayers(&session, &netCSystem::enumPlayersCallBack, this);
    netCError::report("enumeratePlayers found %i players", playerList.getSize());
    if (amHost)
        playerList.sortColours();
    return r;
}

npResult netCSystem::createPlayer(const npGuid& session, const char* name) {
    if (sessionList.getSize() == 0) {
        netCError::report("netCSystem::m_session_list empty");
        return npErrNoSessions;
    }
    if (!directPlay)
        return npErrInvalidObject;
    npPlayerId id = 0;
    const npResult r = directPlay->createPlayer(id, name, receiveSignal(), 0);
    if (r != npOk) {
        netCError::report("ERROR netCSystem::addPlayer %d", int(r));
        return r;
    }
    enumeratePlayers(session, false);
    if (netCPlayer* p = playerList.findPlayer(id))
        p->setHuman(false);
    selectSession(session);
    return npOk;
}

npResult netCSystem::deletePlayer(int index) {
    const netCPlayer* p = playerList.getPlayer(index);
    if (!p || !directPlay)
        return npErrInvalidPlayer;
    const npResult r = directPlay->destroyPlayer(p->getId());
    if (r != npOk)
        netCError::report("netCSystem::deletePlayer couldn't delete");
    return r;
}

npResult netCSystem::waitForAcknowledgements(netCList<unsigned long>& acks,
                                             std::atomic<bool>& waiting, void* message,
                                             uint32_t length, bool wait) {
    if (amHost) {
        {
            Hold hold(*this);
            acks.clear();
            waiting = false;
        }
        npResult r = sendPlain(0, npSendGuaranteed, message, length);
        if (r != npOk || !wait)
            return r;
        const auto started = std::chrono::steady_clock::now();
        std::vector<uint32_t> given;
        for (;;) {
            int acknowledged = 0;
            {
                Hold hold(*this);
                acknowledged = acks.getSize();
            }
            if (acknowledged + 1 >= countAnswering())
                return npOk;
            sys::sleep(500);
            if (directPlayFailed)
                return npErrSessionLost;
            // A machine that does not answer within the silence limit is sent away, so that the
            // others are not held up by it.
            const int64_t waited = std::chrono::duration_cast<std::chrono::milliseconds>(
                                       std::chrono::steady_clock::now() - started)
                                       .count();
            if (waited > int64_t(silenceLimit))
                expelUnanswered(acks, given);
            {
                Hold hold(*this);
                acknowledged = acks.getSize();
            }
            if (acknowledged + 1 < countAnswering()) {
                netCError::report("Waiting...");
                r = sendPlain(0, npSendGuaranteed, message, length);
                if (r != npOk)
                    return r;
            }
        }
    }
    if (!wait)
        return npOk;
    for (;;) {
        if (!waiting)
            return npOk;
        sys::sleep(100);
        if (directPlayFailed)
            return npErrSessionLost;
        netCError::report("Waiting...");
    }
}

void netCSystem::expelUnanswered(netCList<unsigned long>& acks, std::vector<uint32_t>& given) {
    std::vector<uint32_t> silent;
    {
        Hold hold(*this);
        playerList.lock();
        for (int i = 0; i < playerList.getSize(); ++i) {
            const netCPlayer* p = playerList.getPlayer(i);
            if (p->getId() != myId && p->isHuman() && !acks.contains(p->getId()) &&
                std::find(given.begin(), given.end(), p->getId()) == given.end())
                silent.push_back(p->getId());
        }
        playerList.unlock();
    }
    for (uint32_t id : silent) {
        char name[64];
        netCError::report("Player %s did not answer: expelled", playerName(id, name, sizeof name));
        if (directPlay)
            directPlay->destroyPlayer(id);
        given.push_back(id);
    }
}

npResult netCSystem::sendPlayerInfo(bool wait) {
    // The game starts: the session takes no further machines or players.
    if (wait && amHost) {
        if (netCSession* s = sessionList.getSession(selectedSession)) {
            s->lock();
            updateHostedSession();
        }
    }
    netPlayerInfoEntry entries[netMaxInfoPlayers];
    int count = 0;
    playerList.lock();
    // The host never tells a player without a number.
    if (amHost)
        playerList.sortColours();
    for (int i = 0; i < playerList.getSize() && count < netMaxInfoPlayers; ++i, ++count) {
        const netCPlayer* p = playerList.getPlayer(i);
        entries[count] = {p->getId(), p->getColour(), p->getNumber(), p->isHuman(), p->isReady()};
    }
    playerList.unlock();
    netPlayerInfoMessage m;
    const uint32_t length = netBuildPlayerInfo(m, wait, entries, count);
    // COLOURS asks for no acknowledgement: it leaves those of a NEWID being waited for alone.
    if (!wait)
        return amHost ? sendPlain(0, npSendGuaranteed, &m, length) : npOk;
    return waitForAcknowledgements(newIdAcks, newIdWaiting, &m, length, wait);
}

npResult netCSystem::sendPlayerReady(bool ready) {
    if (!getMyPlayer())
        return npOk;
    {
        Hold hold(*this);
        readyWanted = ready;
        readyUnconfirmed = !amHost;
        readySentMs = steadyMs();
    }
    netReadyMessage m;
    const uint32_t length = netBuildReady(m, myId, ready);
    return sendPlain(0, npSendGuaranteed, &m, length);
}

void netCSystem::keepLobbyInStep() {
    const int64_t now = steadyMs();
    if (amHost) {
        // Every human player, acknowledged or not: an acknowledgement does not say which set-up
        // it answers. Two set-ups sent close together (a change of the player count sends the
        // new map, then the new count) may arrive the other way round, or the later one may be
        // lost while the earlier one's acknowledgement comes in after the later one went out;
        // either way the machine keeps an older set-up that the host takes as acknowledged.
        std::vector<uint32_t> humans;
        netSetupMessage m;
        uint32_t length = 0;
        {
            Hold hold(*this);
            const netCSession* s = sessionList.getSession(selectedSession);
            if (!directPlay || !s || now - setupSentMs < kLobbyResendMs)
                return;
            playerList.lock();
            for (int i = 0; i < playerList.getSize(); ++i) {
                const netCPlayer* p = playerList.getPlayer(i);
                if (p->getId() != myId && p->isHuman() && !p->isLeaving())
                    humans.push_back(p->getId());
            }
            playerList.unlock();
            if (humans.empty())
                return;
            length = netBuildSetup(m, s->getSetupInfo());
            setupSentMs = now;
        }
        for (uint32_t id : humans)
            sendPlain(id, npSendGuaranteed, &m, length);
        return;
    }
    bool ready = false;
    {
        Hold hold(*this);
        if (!directPlay || !readyUnconfirmed || now - readySentMs < kLobbyResendMs)
            return;
        ready = readyWanted;
    }
    sendPlayerReady(ready);
    requestColours();
}

npResult netCSystem::requestColours() {
    netMessage m;
    const uint32_t length = netBuildRequest(m, netREQUESTCOLOURS);
    const npResult r = sendPlain(0, npSendGuaranteed | npSendAsync, &m, length);
    return r == npPending ? npOk : r;
}

npResult netCSystem::returnColour() {
    netGotIdMessage m;
    const uint32_t length = netBuildGotId(m);
    return sendPlain(0, npSendGuaranteed, &m, length);
}

bool netCSystem::isFromHost(uint32_t from) {
    if (!directPlay || from == 0)
        return false;
    uint32_t flags = 0;
    return directPlay->getPlayerFlags(from, flags) == npOk && (flags & npPlayerServer);
}

void netCSystem::onPlayerInfo(const uint8_t* message, uint32_t from, bool newId) {
    if (!isFromHost(from)) {
        netCError::error("Dropped %s not sent by the host", newId ? "NEWID" : "COLOURS");
        return;
    }
    netPlayerInfoMessage m;
    std::memcpy(&m, message, sizeof m);
    // Every player the host lists must be known here before the start is taken: a machine
    // that has not yet heard of one (its notice still on the way) leaves the message
    // unanswered, and the host sends it again. Bounding the entries by this machine's own list
    // instead would take the start with a player left unnumbered.
    bool allFound = true;
    playerList.lock();
    for (int i = 0; i < netMaxInfoPlayers; ++i) {
        if (m.id[i] == 0)
            continue;
        netCPlayer* p = playerList.findPlayer(m.id[i]);
        if (!p) {
            allFound = false;
            continue;
        }
        p->setColour(m.colour[i]);
        p->setNumber(m.number[i]);
        p->setHuman(m.human[i] == 1);
        // The host's list confirms the own flag once it shows it; until then the list is older
        // than the READY on its way, and the flag stays as this machine set it.
        const bool ready = m.ready[i] == 1;
        if (m.id[i] == myId && readyUnconfirmed && ready != readyWanted)
            continue;
        if (m.id[i] == myId)
            readyUnconfirmed = false;
        p->setReady(ready);
    }
    playerList.unlock();
    if (!newId || !allFound)
        return;
    gotStartFlag = true;
    returnColour();
    newIdWaiting = false;
}

void netCSystem::acknowledge(netCList<unsigned long>& acks, uint32_t from) {
    if (from != myId && !acks.contains(from))
        acks.add(from);
}

void netCSystem::onNewIdGot(uint32_t from) {
    acknowledge(newIdAcks, from);
}

void netCSystem::onReady(const uint8_t* message, uint32_t from) {
    netReadyMessage m;
    std::memcpy(&m, message, sizeof m);
    if (m.id != from) {
        netCError::error("Dropped READY about another player");
        return;
    }
    if (m.id == myId)
        return;
    if (netCPlayer* p = playerList.findPlayer(m.id))
        p->setReady(m.ready != 0);
}

void netCSystem::onRequestColours(uint32_t) {
    if (amHost)
        sendPlayerInfo(false);
}
