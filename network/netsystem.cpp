// netCSystem: construction, create, new game, destroy, the statics and the network layer's
// own messages.
#include "netsystem.h"

#include "neterror.h"
#include "tistopwatch.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>

tiCStopwatch netCSystem::m_resendTimer;
tiCStopwatch netCSystem::m_pingTimer;
tiCStopwatch netCSystem::m_SysPingTimer;

namespace {

// Read by the receive thread's reports as well as the game thread's.
std::atomic<bool> m_log_enable{false};
std::atomic<bool> m_LobbyLaunch{false};

// The protocol version, 5.0 from start-up.
std::mutex& versionLock() {
    // Made on first use rather than at start-up, because the constructor of a system built before
    // main calls setVersion, whatever order the source files are initialised in. The version below
    // is held the same way.
    static std::mutex m;
    return m;
}
netCVersion& m_version() {
    static netCVersion v(5, 0);
    return v;
}

const char* sendFailureText(npResult result) {
    switch (result) {
    case npErrGeneric:
        return "Generic";
    case npErrTimeout:
        return "Timed out";
    case npErrCancelled:
        return "Cancelled";
    case npErrAborted:
        return "Aborted";
    default:
        return "Unknown";
    }
}

} // namespace

void netCSystem::enableLog() {
    m_log_enable.store(true);
}

bool netCSystem::isLogEnabled() {
    return m_log_enable.load();
}

bool netCSystem::isLobbyLaunch() {
    return m_LobbyLaunch.load();
}

void netCSystem::setLobbyLaunch(bool on) {
    m_LobbyLaunch.store(on);
}

netCVersion netCSystem::getVersion() {
    std::lock_guard<std::mutex> lock(versionLock());
    // The copy is made while the lock is held, so a caller never sees a version half replaced by
    // setVersion.
    return m_version();
}

void netCSystem::setVersion(const netCVersion& version) {
    std::lock_guard<std::mutex> lock(versionLock());
    m_version() = version;
}

// Opens the error log that the destructor closes and puts the process-wide version and lobby flag
// back to their start values. No connection is set up until create.
netCSystem::netCSystem() {
    netCError::create();
    const npConfig config = npGetConfig();
    silenceLimit = config.silenceTimeoutMs;
    fileLimit = config.fileLimitBytes;
    sectionExists = true;
    setVersion(netCVersion(5, 0));
    setLobbyLaunch(false);
}

netCSystem::~netCSystem() {
    if (netCError::getErrorLevel() >= 1)
        netCError::report("netCSystem::~netCSystem()");
    // The session and the receive thread must be gone before the members are. The file list is
    // emptied here because destroy leaves it alone, and the log closes last since destroy still
    // reports to it.
    destroy();
    {
        std::lock_guard<std::mutex> lock(filesLock);
        for (int i = 0; i < files.getSize(); ++i)
            delete files[i];
        files.clear();
    }
    netCError::destroy();
}

void netCSystem::playerLeft(uint32_t id) {
    if (playerList.playerLeft(id))
        netCError::report("Player deleted");
    // Counted whether or not the list dropped the player at once: a barrier waiting for that
    // player has to look at the list again.
    noteArrival();
}

void netCSystem::setTestLatency(int a, int b) {
    testLatency[0] = a;
    testLatency[1] = b;
}

// Sets the per-game state back without touching the connection, the session or the lists of
// connections and modems. freeChat enters the section again inside this hold, so the section must
// allow repeated entry by one thread.
void netCSystem::resetGame() {
    // The receive thread uses the players, lists and store under the system's section.
    Hold hold(*this);
    // Both frame times need a usable value before the first barrier ends; from then on endSync
    // sets the predicted one.
    lastFrameTime = 66;
    predictedFrameTime = 66;
    gotStartFlag = false;
    newIdAcks.clear();
    newIdWaiting = true;
    setupAcks.clear();
    setupWaiting = true;
    setupSentMs = 0;
    readyUnconfirmed = false;
    directPlayFailed = false;
    debug = false;
    freeChat();
    history.init();
    store.flush();
    stopResendTimer();
    fileCounter = 0;
    playerList.clear();
    stats = netStats();
}

void netCSystem::initNewGame() {
    resetGame();
}

// Builds up in steps and sets initialized only at the end. Each failure goes through destroy, so a
// false result leaves nothing half set up.
bool netCSystem::create(int) {
    // Read again here, so settings changed since the constructor ran take effect.
    const npConfig config = npGetConfig();
    silenceLimit = config.silenceTimeoutMs;
    fileLimit = config.fileLimitBytes;
    resetGame();
    currentConnection = -1;
    selectSession(npGuid());
    resendTimeout = 2000;
    history.init();
    stopResendTimer();
    directPlayFailed = false;
    amHost = false;
    freeChat();
    sectionExists = true;
    newIdWaiting = true;
    setupWaiting = true;
    store.flush();
    fileCounter = 0;
    if (netCError::getErrorLevel() >= 1)
        netCError::report("netCSystem::create()");
    // An interface still open is closed and the call fails. Since exit releases it, a later create
    // gets past this test.
    if (directPlay) {
        exit();
        destroy();
        return false;
    }
    connectionList.clear();
    {
        Hold hold(*this);
        sessionList.clear();
        playerList.clear();
    }
    modemList.clear();
    pingLimit = 2000;
    netCError::report("CoInitialize");
    // The stand-in needs no component library: starting it always succeeds.
    comInitialized = true;
    if (setupConnection(nullptr, nullptr) != npOk) {
        destroy();
        return false;
    }
    lastFrameTime = 66;
    predictedFrameTime = 66;
    initialized = true;
    // By now the connection is set up and other threads may be running, so this second reset
    // relies on the section that resetGame holds.
    resetGame();
    return true;
}

// Also runs after a create that failed halfway and again from the destructor, so each step has to
// cope with having nothing to undo. The store and the send history are not emptied here; resetGame
// does that.
void netCSystem::destroy() {
    if (netCError::getErrorLevel() >= 1)
        netCError::report("netCSystem::destroy()");
    closeMe();
    freeChat();
    shutdownConnection();
    comInitialized = false;
    sessionDesc.reset();
    connectionList.clear();
    modemList.clear();
    {
        // Message handlers use the session and player lists under the section, so they are cleared
        // under it.
        Hold hold(*this);
        sessionList.clear();
        playerList.clear();
    }
    directPlayFailed = false;
    initialized = false;
}

bool netCSystem::exit() {
    Hold hold(*this);
    // Noted before the pointers are reset, since afterwards there is nothing left to tell by.
    const bool had = directPlay || lobby;
    // Messages the calling thread still holds back for this frame must leave before the interface
    // closes.
    endFrameBatch();
    if (directPlay) {
        directPlay->close();
        directPlay.reset();
    }
    lobby.reset();
    return had;
}

void netCSystem::freeChat() {
    Hold hold(*this);
    chatQueue.clear();
}

// Works in two stages: the common head gives the type, then each case checks the size again for
// its own, larger structure. Messages that are too short are dropped without a report. The section
// is held throughout, so the lists and the interface cannot change under a case.
void netCSystem::handleSystemMessage(const void* message, uint32_t size, uint32_t, uint32_t) {
    if (!message || size < sizeof(npSysMessage))
        return;
    Hold hold(*this);
    npSysMessage head;
    // Copied rather than cast, as the bytes may not be aligned for the structure.
    std::memcpy(&head, message, sizeof head);
    switch (head.type) {
    case npSysCreatePlayer: {
        if (size < sizeof(npSysPlayerMessage))
            return;
        npSysPlayerMessage m;
        std::memcpy(&m, message, sizeof m);
        // The name comes from outside and is used as a C string below, so its last byte is forced
        // to be the terminator.
        m.name[sizeof m.name - 1] = 0;
        // A game holds kMaxPlayers: the host sends a player beyond them away again, and no
        // machine lists it meanwhile.
        if (playerList.getSize() >= kMaxPlayers) {
            netCError::error("Refused player %s: the game has %d players", m.name, kMaxPlayers);
            if (amHost && directPlay)
                directPlay->destroyPlayer(m.player);
            break;
        }
        // Listed and numbered in one hold of the list: whoever counts the players (the host
        // starting the game) never sees one without its number.
        playerList.lock();
        playerList.addPlayer(m.player, m.name[0] ? m.name : "unknown");
        // Only the host gives out colours; the other machines just list the player.
        if (amHost)
            playerList.sortColours();
        playerList.unlock();
        break;
    }
    case npSysDestroyPlayer: {
        if (size < sizeof(npSysPlayerMessage))
            return;
        npSysPlayerMessage m;
        std::memcpy(&m, message, sizeof m);
        m.name[sizeof m.name - 1] = 0;
        // Stamped before playerLeft wakes the waiting thread, because endSync measures silence
        // from the later of the wait's start and this time. For a wait begun at 1000 ms and a
        // player leaving at 9000, it counts 3000 ms at 12000 instead of 11000, so with a limit of
        // 10000 nobody else is given up.
        lastChange = steadyMs();
        playerLeft(m.player);
        netCError::report("player %s has left", m.name[0] ? m.name : "unknown");
        break;
    }
    case npSysSessionLost:
        netCError::report("Received SESSION LOST from unknown player");
        // Every wait on the other machines ends on this flag.
        directPlayFailed = true;
        // Comes after the flag, so that the wait it wakes finds the flag set.
        noteArrival();
        break;
    case npSysHost:
        // A new host gives the players the full silence limit again, as a departure does. No
        // arrival is counted, so a running barrier sees the change at its next periodic look.
        lastChange = steadyMs();
        amHost = true;
        netCError::report("This machine has become the host");
        break;
    case npSysSessionDesc: {
        if (size < sizeof(npSysSessionDescMessage))
            return;
        npSysSessionDescMessage m;
        std::memcpy(&m, message, sizeof m);
        // Only the selected session is updated. When it is not in the list, the description is
        // dropped.
        if (netCSession* s = sessionList.getSession(selectedSession)) {
            s->copyFrom(m.desc);
            netCError::report("Session updated from host");
        }
        break;
    }
    case npSysSendComplete: {
        if (size < sizeof(npSysSendCompleteMessage))
            return;
        npSysSendCompleteMessage m;
        std::memcpy(&m, message, sizeof m);
        // Successful sends are only counted; failed ones are counted and logged with the reason as
        // text.
        if (m.result == npOk) {
            ++stats.completions;
            break;
        }
        // A send that broke with its connection says nothing of its target (the link to a lost
        // host breaks them all): players go when the network reports them gone.
        ++stats.failures;
        netCError error;
        netCError::report("transmission failed. err = %s", sendFailureText(m.result));
        error.isValid(m.result, __LINE__);
        break;
    }
    // Unknown types are ignored.
    default:
        break;
    }
}
