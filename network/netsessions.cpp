// netCSystem: listing, hosting, joining and leaving sessions, the lobby launch, and the
// exchange of the host's game set-up.
#include "neterror.h"
#include "netsystem.h"

#include <cstring>

namespace {

// Takes this machine into and out of a session: sessions with its own protocol version are listed,
// then one is hosted or joined, or a lobby connection supplies it. The ways in create the local
// player, set myId, amHost and joinedSession, and only then read the player list and select the
// session; closeMe leaves it again. The host's set-up travels as SETUP messages, whose answers
// gather in setupAcks while waitForAcknowledgements does the waiting.
npSessionDesc applicationDesc() {
    npSessionDesc d;
    d.application = netApplicationGuid;
    return d;
}

} // namespace

// Called back by the network layer during enumSessions, with this system as context. A session is
// kept only when both versions are valid and equal; others are deleted here, as the list never
// came to own them. Returns true for a session either way, false on a timeout or a missing
// description.
bool netCSystem::enumSessionsCallback(const npSessionDesc* desc, bool timedOut, void* context) {
    if (timedOut || !desc)
        return false;
    netCSystem* self = static_cast<netCSystem*>(context);
    netCSession* s = new netCSession(desc->instance, *desc);
    const netCVersion mine = getVersion();
    const netCVersion theirs = s->getVersion();
    if (mine.isValid() && theirs.isValid() && mine == theirs) {
        Hold hold(*self);
        self->sessionList.addSession(s);
    } else {
        delete s;
    }
    return true;
}

npResult netCSystem::enumSessions(npInterface* iface) {
    if (!iface)
        return npErrInvalidObject;
    npResult r;
    // A round that ends in npErrConnecting is run again. The list is emptied before each round, so
    // sessions added by an earlier one are not listed twice. The section is left before the
    // enumeration, and the callback takes it for itself.
    do {
        {
            Hold hold(*this);
            sessionList.clear();
        }
        r = iface->enumSessions(netApplicationGuid, 0, &netCSystem::enumSessionsCallback, this);
    } while (r == npErrConnecting);
    return r;
}

npResult netCSystem::enumerateSessions() {
    // Inside a session nothing is enumerated: the player count is refreshed and, on the host,
    // COLOURS is sent; on another machine sendPlayerInfo(false) just returns npOk.
    if (!npIsNullGuid(joinedSession)) {
        getSessDesc();
        return sendPlayerInfo(false);
    }
    if (!directPlay)
        createInterface();
    if (!directPlay)
        return npOk;
    const npResult r = enumSessions(directPlay.get());
    netCError error;
    error.isValid(r, __LINE__);
    return r;
}

npResult netCSystem::getSessDesc() {
    if (!directPlay)
        return npErrInvalidObject;
    if (!sessionDesc)
        sessionDesc = std::make_unique<npSessionDesc>();
    const npResult r = directPlay->getSessionDesc(*sessionDesc);
    if (r != npOk) {
        if (netCError::getErrorLevel() >= 1)
            netCError::report("netCSystem::getSessDesc() : error getting session desc %x",
                              unsigned(r));
        return r;
    }
    // Only the player count is carried over to the listed session.
    if (netCSession* s = sessionList.getSession(sessionDesc->instance))
        s->setCurrentPlayers(sessionDesc->currentPlayers);
    return npOk;
}

npResult netCSystem::hostSession(const char* name, const netCSession* settings) {
    // Deselects the old session first, so a failed attempt leaves none selected.
    selectSession(npGuid());
    playerList.setDefaultColours();
    if (!directPlay) {
        netCError::report("netCSystem::HostSession m_DirectPlay == 0");
        return npErrInvalidObject;
    }
    if (!settings)
        return npErrInvalidParams;
    npSessionDesc desc;
    settings->copyTo(desc);
    // A game holds at most kMaxPlayers (the player numbers and the start message's entries).
    if (desc.maxPlayers == 0 || desc.maxPlayers > uint32_t(kMaxPlayers))
        desc.maxPlayers = kMaxPlayers;
    const char* reason = "Cant open direct Play";
    npResult r = directPlay->open(desc, npOpenCreate);
    if (r == npOk) {
        // Read back after opening, because joinedSession and the list entry must carry the
        // instance the open session really has.
        r = directPlay->getSessionDesc(desc);
        if (r != npOk) {
            netCError::report("netCSystem::hostSession : error getting session desc %x",
                              unsigned(r));
            return r;
        }
        reason = "Cant CreatePlayer";
        npPlayerId id = 0;
        // The npPlayerServer flag is what isFromHost looks for on the other machines: without it
        // they would drop this machine's NEWID, COLOURS and SETUP.
        r = directPlay->createPlayer(id, name, receiveSignal(), npPlayerServer);
        if (r == npOk) {
            // Set before enumeratePlayers, which compares the session with joinedSession to ask
            // for the players of the open one, and numbers them only when amHost is set.
            myId = id;
            amHost = true;
            joinedSession = desc.instance;
            netCSession* session = new netCSession(desc.instance, desc);
            session->updateSetupInfo(settings->getSetupInfo());
            // Read only to clear the flag updateSetupInfo has just raised: the host's own set-up
            // is no news to it.
            session->isUpdated();
            {
                Hold hold(*this);
                sessionList.addSession(session);
            }
            enumeratePlayers(desc.instance, true);
            selectSession(desc.instance);
            return npOk;
        }
    }
    netCError::report("ERROR netCSystem::HostSession  %s %d ", reason, int(r));
    closeInterface();
    return r;
}

npResult netCSystem::joinSession(const npGuid& guid, const char* name) {
    selectSession(npGuid());
    if (!directPlay) {
        netCError::report("netCSystem::joinSession lpDirectPlay is NULL");
        return npErrInvalidObject;
    }
    if (sessionList.getSize() == 0) {
        netCError::report("netCSystem::m_session_list empty");
        return npErrNoSessions;
    }
    // Only a session that is already listed can be joined, so enumerateSessions has to come first.
    if (!sessionList.getSession(guid)) {
        netCError::report("netCSystem::joinSession invalid session");
        return npErrNoSessions;
    }
    npSessionDesc desc = applicationDesc();
    desc.instance = guid;
    const char* reason = "Cant open direct Play";
    npResult r = directPlay->open(desc, npOpenJoin);
    if (r == npOk) {
        reason = "Cant CreatePlayer";
        npPlayerId id = 0;
        r = directPlay->createPlayer(id, name, receiveSignal(), 0);
        if (r == npOk) {
            myId = id;
            joinedSession = guid;
            amHost = false;
            // The session as the host has it now: its player count may have changed since it
            // was listed, and no update follows until the host changes it again.
            npSessionDesc now;
            // A failure here does not fail the join; the listed values then stay.
            if (directPlay->getSessionDesc(now) == npOk) {
                Hold hold(*this);
                if (netCSession* s = sessionList.getSession(guid))
                    s->copyFrom(now);
            }
            enumeratePlayers(guid, true);
            selectSession(guid);
            return npOk;
        }
    }
    netCError::report("ERROR netCSystem::JoinSession  %s %d ", reason, int(r));
    closeInterface();
    return r;
}

// Sends the whole description built from the selected session, so a change such as lock() reaches
// the network layer only once this is called.
npResult netCSystem::updateHostedSession() {
    const netCSession* s = sessionList.getSession(selectedSession);
    if (!directPlay || !s)
        return npErrInvalidObject;
    npSessionDesc desc;
    s->copyTo(desc);
    const npResult r = directPlay->setSessionDesc(desc);
    if (r != npOk)
        netCError::report("ERROR netCSystem::UpdateHostedSession  %d ", int(r));
    return r;
}

// Closes the connection but keeps the interface object, so hostSession or joinSession can open it
// again. joinedSession and myId are not touched; closeMe resets those.
void netCSystem::closeInterface() {
    Hold hold(*this);
    endFrameBatch();
    if (directPlay)
        directPlay->close();
}

npResult netCSystem::closeMe() {
    Hold hold(*this);
    // Outside a session there is nothing to undo, so a second call returns npOk without closing
    // again.
    if (npIsNullGuid(joinedSession))
        return npOk;
    // Must come before myId is zeroed below, as the own player is found by that id.
    deletePlayerById(myId);
    playerList.clear();
    gotStartFlag = false;
    readyUnconfirmed = false;
    joinedSession = npGuid();
    netCError::report("DirectPlay->Close()");
    endFrameBatch();
    const npResult r = directPlay ? directPlay->close() : npOk;
    myId = 0;
    // Left set, it would make the waits of the next session give up with npErrSessionLost.
    directPlayFailed = false;
    netCError::report("Connection closed");
    return r;
}

// npOk does not mean that a lobby started the game: it is also returned when none did. The lobby
// launch flag tells the two apart; it is cleared first and set only after the last step has
// succeeded.
npResult netCSystem::checkLobbyLaunch() {
    setLobbyLaunch(false);
    auto created = std::make_unique<npLobby>();
    uint32_t size = 0;
    // Asked without a buffer, the expected answer is npErrBufferTooSmall, meaning that settings
    // exist; the second call fetches them.
    npResult r = created->getConnectionSettings(nullptr, size);
    if (r == npErrNotLobbied)
        return npOk;
    if (r != npErrBufferTooSmall)
        return r;
    auto settings = std::make_unique<npConnectionSettings>();
    size = sizeof *settings;
    r = created->getConnectionSettings(settings.get(), size);
    if (r != npOk)
        return r;
    // The lobby's connect is given no description later, so the game's session flags have to be
    // written into the settings beforehand.
    settings->desc.flags = netSessionFlags;
    r = created->setConnectionSettings(*settings);
    if (r != npOk)
        return r;
    lobbySettings = std::move(settings);
    lobby = std::move(created);
    setLobbyLaunch(true);
    return npOk;
}

bool netCSystem::isLobbyHost() const {
    return lobbySettings && lobbySettings->role == npLobbyHost;
}

npResult netCSystem::connectLobbySession(bool host) {
    const char* who = host ? "hostLobbySession" : "joinLobbySession";
    if (!lobby || !lobbySettings)
        return npErrNotLobbied;
    {
        // The old interface is closed and destroyed before the lobby makes a new one. The section
        // is left during connect and taken again to put the new interface in place.
        Hold hold(*this);
        endFrameBatch();
        if (directPlay) {
            directPlay->close();
            directPlay.reset();
        }
    }
    std::unique_ptr<npInterface> connected;
    npResult r = lobby->connect(connected);
    {
        Hold hold(*this);
        directPlay = std::move(connected);
    }
    if (r != npOk) {
        netCError::report("netCSystem::%s couldn't connect", who);
        return r;
    }
    selectSession(npGuid());
    playerList.setDefaultColours();
    if (!directPlay) {
        netCError::report("netCSystem::%s m_DirectPlay == 0", who);
        return npErrInvalidObject;
    }
    npPlayerId id = 0;
    r = directPlay->createPlayer(id, lobbySettings->playerName, receiveSignal(),
                                 host ? uint32_t(npPlayerServer) : 0u);
    npSessionDesc desc;
    if (r == npOk)
        r = directPlay->getSessionDesc(desc);
    if (r != npOk) {
        netCError::report("ERROR netCSystem::%s  %s %d ", who, "Cant CreatePlayer", int(r));
        closeInterface();
        return r;
    }
    myId = id;
    amHost = host;
    joinedSession = desc.instance;
    {
        Hold hold(*this);
        // No enumeration precedes a lobby launch, so the list is rebuilt to hold just this
        // session, which selectSession can then name.
        sessionList.clear();
        sessionList.addSession(new netCSession(desc.instance, desc));
    }
    enumeratePlayers(desc.instance, true);
    selectSession(desc.instance);
    return npOk;
}

npResult netCSystem::hostLobbySession() {
    return connectLobbySession(true);
}

npResult netCSystem::joinLobbySession() {
    return connectLobbySession(false);
}

// The message is built once under the section, and a waiting host resends that same copy, so
// changes made meanwhile need another call. Without a selected session a default set-up is used.
// On a machine that is not the host nothing is sent: with wait it stays until setupWaiting falls,
// else it returns at once.
npResult netCSystem::sendGameSetupInfo(bool wait) {
    netSetupMessage m;
    uint32_t length = 0;
    {
        Hold hold(*this);
        const netCSession* s = sessionList.getSession(selectedSession);
        length = netBuildSetup(m, s ? s->getSetupInfo() : netGameSetup{});
        // keepLobbyInStep counts its resend interval from here, so it does not repeat a set-up
        // that has just gone out.
        setupSentMs = steadyMs();
    }
    return waitForAcknowledgements(setupAcks, setupWaiting, &m, length, wait);
}

npResult netCSystem::requestSetup() {
    if (amHost)
        return npOk;
    netMessage m;
    const uint32_t length = netBuildRequest(m, netREQUESTSETUP);
    const npResult r = sendPlain(0, npSendGuaranteed | npSendAsync, &m, length);
    // An asynchronous send that is still pending counts as sent.
    return r == npPending ? npOk : r;
}

npResult netCSystem::returnGotSetup() {
    netGotSetupMessage m;
    const uint32_t length = netBuildGotSetup(m);
    return sendPlain(0, npSendGuaranteed, &m, length);
}

// The caller must hand over at least sizeof(netSetupMessage) bytes, as the length is not checked
// here.
void netCSystem::onSetup(const uint8_t* message, uint32_t from) {
    if (!isFromHost(from)) {
        netCError::error("Dropped SETUP not sent by the host");
        return;
    }
    netSetupMessage m;
    std::memcpy(&m, message, sizeof m);
    netCSession* s = sessionList.getSession(selectedSession);
    // Left unanswered on purpose of the count: a host that is waiting sends the set-up again.
    if (!s)
        return;
    // The set-up is stored before setupWaiting falls, so a thread released by that flag finds it
    // in place.
    s->updateSetupInfo(m.setup);
    setupWaiting = false;
    returnGotSetup();
}

// A repeated answer is not counted twice, nor is the own id. With four human players, none
// leaving, the host's wait ends at three entries, since 3 + 1 >= 4.
void netCSystem::onGotSetup(uint32_t from) {
    acknowledge(setupAcks, from);
}

// Answering also empties setupAcks, so a wait already running counts afresh from the answers to
// this set-up.
void netCSystem::onRequestSetup(uint32_t from) {
    if (from != myId && amHost)
        sendGameSetupInfo(false);
}
