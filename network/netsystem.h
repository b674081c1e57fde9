// netCSystem: the networking library's one facade. The game keeps one, built before its main
// function, and calls it from the menus (connections, sessions, players, chat), the frame tick
// (sync barrier, game data) and the order system. It owns the network interface (and the lobby
// after a lobby launch), the lists of connections, modems, sessions, players and received
// files, the game-data store, the send history, the receive thread and the handshake state.
//
// The game thread calls the public operations; the message handlers run on the network
// thread as messages arrive, or on the receive thread when that would have to wait for a lock,
// or on the game thread: while it waits for a ping's answers (reading the connections itself),
// and when it lets the section go after sends whose completions came meanwhile (one thread at a
// time, in the messages' order). Locks, when nested, are taken
// in one order: the system's section, the drain lock, then the player list's, then the store's,
// with the log's innermost. Whoever closes the interface holds the system's section: no handler on
// the network thread then holds the session (its last holder would end it on its own thread).
//
// The statics (version, log switch, lobby flag, stopwatches) are process-wide: several
// machines of a game are several processes.
#pragma once

#include "netconnection.h"
#include "netfilebuffer.h"
#include "nethistory.h"
#include "netlist.h"
#include "netmessage.h"
#include "netplayerlist.h"
#include "netsession.h"
#include "netstore.h"
#include "netversion.h"
#include "npaddress.h"
#include "npinterface.h"
#include "nplobby.h"
#include "npsocket.h"
#include "syscriticalsection.h"
#include "sysevent.h"
#include "systhread.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class tiCStopwatch;

class netCSystem {
  public:
    netCSystem();
    ~netCSystem();
    netCSystem(const netCSystem&) = delete;
    netCSystem& operator=(const netCSystem&) = delete;

    // ---- Life cycle (netsystem.cpp) ----
    // Starts the receive thread and readies the per-game state (the argument is not used).
    // False when an interface was still open or the thread cannot be started.
    bool create(int players = 8);
    // Forgets the last game: handshakes, history, store, player list, statistics.
    void initNewGame();
    // Leaves any session, stops the receive thread, empties every list.
    void destroy();
    // Closes and releases the interfaces; false when there were none.
    bool exit();

    static netCVersion getVersion();
    static void setVersion(const netCVersion& version);
    // Turns the network log on for the rest of the program.
    static void enableLog();
    static bool isLogEnabled();
    static bool isLobbyLaunch();
    // The lobby program launched this one to host its session (read before create, which
    // starts a fresh system).
    bool isLobbyHost() const;

    // A game has at most this many players; numbers and colours run 1 ... kMaxPlayers.
    static constexpr int kMaxPlayers = 8;

    bool isInitialized() const { return initialized; }
    bool amIHost() const { return amHost; }
    bool gotStart() const { return gotStartFlag; }
    // The network has failed (session lost): every wait on other machines ends.
    bool dplayFail() const { return directPlayFailed; }
    int getNumPlayers() { return playerList.getSize(); }
    int getNumOfPlayersPlaying() { return playerList.getSize(); }
    void setTestLatency(int a, int b);
    void playxDebugToggle() { debug = !debug; }
    bool sendPauseRequest() { return false; }
    bool checkPauseRequest() { return false; }

    // Messages of the network layer itself (sender id 0).
    void handleSystemMessage(const void* message, uint32_t size, uint32_t from, uint32_t to);

    // ---- Guaranteed delivery and the receive path (netdelivery.cpp) ----
    // Numbers (unless isResend), checksums and sends a message to a player or everybody (null).
    npResult sendGuaranteedDelivery(netCPlayer* to, const void* bytes, int length, bool isResend);
    // RESEND for the player's next expected number / for the given one.
    npResult sendResendRequest(netCPlayer* player);
    npResult testResend(int sequence, netCPlayer* player);
    // RESEND to every alive human player heard from longer than the resend timeout ago.
    void checkTimeout();
    void startResendTimer();
    bool resendTimerStarted();
    void changeResendTimeOut(int64_t ms) { resendTimeout = ms; }
    int64_t getResendTimeOut() const { return resendTimeout; }
    int getResendCount() const { return 0; }
    npResult setupConnection(void* instance = nullptr, void* window = nullptr);
    npResult shutdownConnection();
    // Drains the interface's waiting messages into the handlers.
    void receiveMessage();
    // One application message: checks, sequence, then its handler.
    void handleApplicationMessage(const void* message, uint32_t size, uint32_t from, uint32_t to);
    void getStats(netStats& stats);
    void clearStats();
    // Messages waiting for the own player; -1 on error.
    int getMessageCount();

    // ---- Players and handshakes (netplayers.cpp) ----
    netCPlayer* getMyPlayer();
    netCPlayer* getPlayer(int index) { return playerList.getPlayer(index); }
    bool isPlayerMe(const netCPlayer* player) const;
    bool isPlayerAlive(int index);
    int getNumHumanPlayers();
    bool allPlayersReady();
    bool allPlayersReadyExceptMe();
    // A single-player game's list: n records numbered and coloured 1 ... n.
    void createSP(int n);
    // The name, or the name followed by 1 ... 999, that no player has; false when all are taken.
    bool makeUniqueName(const char* name, char* out, size_t outSize = 64);
    // A further local player for a computer player in the session.
    npResult createPlayer(const npGuid& session, const char* name);
    npResult deletePlayer(int index);
    npResult enumeratePlayers(const npGuid& session, bool clear);
    void setColours() { playerList.setDefaultColours(); }
    npResult sendPlayerInfo(bool wait);
    // Sends READY with the own player's flag; until a player list of the host shows that flag,
    // keepLobbyInStep sends it again.
    npResult sendPlayerReady(bool ready);
    // Called often while the set-up lobby is open (its timer): what the lobby needs of the
    // others reaches every machine however many messages the network loses and whenever a
    // machine joined. The host sends its set-up again to each human player, whether it
    // acknowledged one or not (one that joined after the set-up last changed has not seen it at
    // all, and an acknowledgement does not say which set-up it answers); a client whose ready
    // flag the host's player list does not show yet sends READY again and asks for the list
    // (REQUESTCOLOURS). Each at most every kLobbyResendMs.
    void keepLobbyInStep();
    static constexpr int64_t kLobbyResendMs = 500;
    npResult requestColours();
    npResult returnColour();
    netCPlayerList& getPlayerList() { return playerList; }
    uint32_t getMyId() const { return myId; }
    // The host expels the players that sent no sync while the wait lasted longer than the
    // connection's silence limit; a client that has waited twice that long counts them lost
    // itself. `given` lists those already given up in this wait.
    void syncOverdue(const std::vector<uint32_t>& missing, int64_t waitedMs,
                     std::vector<uint32_t>& given);
    // When a player last left or the host changed (steady clock, ms).
    int64_t lastChangeMs() const { return lastChange; }
    static int64_t steadyMs();

    // ---- Sync barrier and frame time (netsync.cpp) ----
    void beginSync() { playerList.beginSync(this); }
    bool endSync() { return playerList.endSync(this); }
    bool updateSync() { return playerList.updateSync(this); }
    void sendSync(uint8_t number);
    void setLastFrameTime(int64_t ms) { lastFrameTime = ms; }
    int64_t getLastFrameTime() const { return lastFrameTime; }
    void setPredictedFrameTime(int64_t ms) { predictedFrameTime = ms; }
    int64_t getPredictedFrameTime() const { return predictedFrameTime; }

    // ---- Game data (netgamedata.cpp) ----
    // Queues the own order locally, then sends it to everybody.
    void sendGameData(const void* message, int length, bool record);
    int getGameData(void* buffer, int bufferSize, int64_t frame, bool& late, int64_t window,
                    int owner) {
        return store.getGameData(buffer, bufferSize, frame, late, window, owner);
    }
    netCStore* getStore() { return &store; }
    bool load(short& counter) { return store.loadData(true, counter, this); }

    // ---- Connections (netconnections.cpp) ----
    npResult enumerateConnections();
    static bool directPlayEnumConnectionsCallback(const npProviderInfo& provider, void* context);
    netCConnection* getConnectionInfo(int index) { return connectionList.getConnection(index); }
    int getNumConnections() const { return connectionList.getSize(); }
    bool setCurrentConnection(int index);
    int getCurrentConnection() const { return currentConnection; }
    bool getServiceProviderGuid(npGuid* guid);
    void copyMyConnections(netCSystem& other) { connectionList.copyFrom(other.connectionList); }
    void setSerialParams(int port, int speed);
    // Cut to 20 characters.
    void setInternetParams(const char* address);
    const char* getInternetParams() const { return internetAddress; }
    // The compound address for the selected connection (the caller owns the block).
    npResult createServiceProviderAddress(npLobby* lobby, std::vector<uint8_t>& address);
    npResult createInterface();
    npResult createDirectPlayInterface(std::unique_ptr<npInterface>& out);
    npResult updateModemList();
    npResult fillModemComboBox(npLobby* lobby);
    static bool enumModemAddress(npAddressKind kind, const void* data, uint32_t size,
                                 void* context);
    const char* getModemName(int index);
    int getNumModems() const { return modemList.getSize(); }
    void checkCaps();
    npInterface* getInterface() { return directPlay.get(); }

    // ---- Sessions, lobby and set-up (netsessions.cpp) ----
    npResult enumerateSessions();
    npResult enumSessions(npInterface* iface);
    static bool enumSessionsCallback(const npSessionDesc* desc, bool timedOut, void* context);
    netCSession* getSessionInfo(const npGuid& instance) { return sessionList.getSession(instance); }
    netCSession* getSessionInfo(int index) { return sessionList.getSession(index); }
    int getNumSessions() const { return sessionList.getSize(); }
    const npGuid& getCurrentSession() const { return selectedSession; }
    bool canIHostOrJoin() const { return npIsNullGuid(joinedSession); }
    npResult hostSession(const char* playerName, const netCSession* settings);
    npResult joinSession(const npGuid& instance, const char* playerName);
    npResult updateHostedSession();
    npResult getSessDesc();
    npResult closeMe();
    npResult checkLobbyLaunch();
    npResult hostLobbySession();
    npResult joinLobbySession();
    npResult sendGameSetupInfo(bool wait);
    npResult requestSetup();
    npResult returnGotSetup();

    // ---- Ping and chat (netping.cpp) ----
    void ping(uint32_t to);
    void resetMenuPing();
    bool updateMenuPing(int64_t results[]);
    npResult sendPing(bool answer, int round, uint32_t to);
    void setPingLimit(int64_t ms) { pingLimit = ms; }
    int64_t getPingLimit() const { return pingLimit; }
    npResult sendChatMessage(const netChatText& text);
    bool getChatMessage(char* buffer, int size);
    void killAllChatStr();
    npResult newChatString(npInterface* iface, uint32_t sender, const netChatText& text);
    npResult getChatPlayerName(npInterface* iface, uint32_t id, std::string& name);

    // ---- Files (netfiles.cpp) ----
    bool sendFile(netCFileBuffer* buffer);
    int getNumFiles() const { return files.getSize(); }
    // With remove the buffer leaves the list and the caller owns it.
    netCFileBuffer* getFile(int index, bool remove);
    int findFile(int id);

  private:
    friend class netCPlayerList;

    // Holds the system's critical section for one scope. Messages that this thread's own sends
    // queued meanwhile (their completions) are handled when its outermost hold ends, on this
    // thread, rather than by waking the receive thread for them.
    class Hold {
      public:
        explicit Hold(netCSystem& s);
        // Takes over an entry already made.
        Hold(netCSystem& s, std::adopt_lock_t);
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

      private:
        void held();
        netCSystem& s_;
    };

    static uint32_t receiveThread(void* system);
    // The players' receive signal: on the network thread the messages are handled there and
    // then when the locks it needs are free, else the receive thread is woken for them.
    static void messagesWaiting(void* system);
    npReceiveSignal receiveSignal() { return npReceiveSignal{&netCSystem::messagesWaiting, this}; }
    // Takes and handles the waiting messages one at a time, each under the drain lock (so that
    // two threads draining keep their order) and, from taking it to the end of its handler, the
    // system's section (file messages are handled outside it). Without mayWait neither lock is
    // waited for: false when one was busy, the messages left being the receive thread's.
    bool drainMessages(bool mayWait);
    // drainMessages on this thread, its handlers' own signals left to it.
    bool drainHere(bool mayWait);
    // Closes the session (under the section, see above).
    void closeInterface();
    // A frame's messages leave in one write: what the calling thread sends from beginSync (its
    // sync, then the orders of the next frame) is held until its endSync begins to wait, it
    // sends a message of another kind, or it closes the session. The batch is the calling
    // thread's; another thread's endSync leaves it alone.
    void beginFrameBatch();
    void endFrameBatch();
    void handleFileMessage(uint32_t type, const uint8_t* message);
    // The receive thread reads the selected session (the host's set-up and description).
    void selectSession(const npGuid& session) {
        Hold hold(*this);
        selectedSession = session;
    }
    // What the waits on other machines watch: a handler counts each message that may end a
    // wait (a sync, a ping's answer, a player leaving, the session lost).
    void noteArrival();
    uint64_t arrivalCount();
    // Until the count differs from `seen`, at most ms; what another thread handles wakes it.
    // With readHere the waiting thread reads the session's connections itself meanwhile and
    // handles what it reads (it must hold no lock of the system): the answer one message awaits
    // comes a thread switch sooner. The sync barrier does not: in lock-step, where the wait is
    // for numbers three frames back, frames ran slower with the game thread reading (measured
    // with eight machines), the network thread reading as they come serves it better. Reading
    // holds the session for the wait: only the thread that waits may close it (the game thread
    // does both).
    void waitForArrival(uint64_t seen, uint32_t ms, bool readHere);
    // A player left the session: gone at once, or kept until its last sync number is used.
    void playerLeft(uint32_t id);
    // The received files not complete yet, in bytes announced, and the index of a file (the
    // files' lock held).
    uint64_t pendingFileBytes() const;
    int indexOfFile(int id) const;
    static void setLobbyLaunch(bool on);
    npResult connectLobbySession(bool host);
    // Sends one message with the stand-in, retrying a refused send within a bound.
    npResult sendRaw(uint32_t to, uint32_t flags, const void* bytes, uint32_t length);
    // Builds and seals a handshake message and sends it (the handshakes' plain sends).
    npResult sendPlain(uint32_t to, uint32_t flags, void* message, uint32_t length);
    void logSent(const uint8_t* message, uint32_t to);
    void logReceived(const uint8_t* message, const netCPlayer* sender);
    const char* playerName(uint32_t id, char* buffer, size_t size);
    bool isFromHost(uint32_t from);
    void resetGame();
    void freeChat();
    void addNewPlayer(uint32_t id, const char* name, npResult* result = nullptr);
    bool deletePlayerById(uint32_t id);
    static bool enumPlayersCallBack(uint32_t id, const char* name, uint32_t flags, void* context);
    // The host sends away the human players whose acknowledgement has not come (but those in
    // `given`, sent away already).
    void expelUnanswered(netCList<unsigned long>& acks, std::vector<uint32_t>& given);
    // The human players that can still answer a handshake (those leaving cannot).
    int countAnswering();
    // Another machine's acknowledgement, counted once.
    void acknowledge(netCList<unsigned long>& acks, uint32_t from);
    npResult waitForAcknowledgements(netCList<unsigned long>& acks, std::atomic<bool>& waiting,
                                     void* message, uint32_t length, bool wait);

    // The checks and sequence of an application message, and its handler when it has one
    // under the system's section: the type of a file message still to handle, else kDropped.
    static constexpr uint32_t kDropped = 0xFFFFFFFFu;
    uint32_t checkApplicationMessage(const uint8_t* message, uint32_t size, uint32_t from,
                                     uint32_t to, netCPlayer*& sender);
    // The stopwatches, read and started under a lock of their own.
    static int64_t resendTimerMs();
    static int64_t pingTimerMs(bool system);
    static void startPingTimers();
    static void stopResendTimer();
    // A validated message to its type's handler.
    void dispatch(const uint8_t* message, uint32_t size, uint32_t type, uint32_t from,
                  netCPlayer* sender);
    // The sender's sync numbers held back behind a gap that has closed since.
    void releaseSyncs(netCPlayer* sender);
    // Handlers, called under the system's section with a validated message.
    void onResend(const uint8_t* message, netCPlayer* sender);
    void onSync(const uint8_t* message, netCPlayer* sender);
    void onGameData(const uint8_t* message, uint32_t size, netCPlayer* sender);
    void onPlayerInfo(const uint8_t* message, uint32_t from, bool newId);
    void onNewIdGot(uint32_t from);
    void onReady(const uint8_t* message, uint32_t from);
    void onRequestColours(uint32_t from);
    void onPing(const uint8_t* message, uint32_t from, bool answer);
    void onChat(const uint8_t* message, uint32_t from);
    // The file messages run under the files' lock, not the system's: assembling a large file
    // never holds up the game thread's sends.
    void onFileStart(const uint8_t* message);
    void onFile(const uint8_t* message);
    void onFileEnd(const uint8_t* message);
    void onSetup(const uint8_t* message, uint32_t from);
    void onGotSetup(uint32_t from);
    void onRequestSetup(uint32_t from);

    // Fields, in the order the system keeps them.
    std::unique_ptr<npConnectionSettings> lobbySettings;
    int serialPort = 1;
    int serialSpeed = 1;
    char internetAddress[21] = {};
    int64_t lastFrameTime = 66;
    int64_t predictedFrameTime = 66;
    netCList<netCFileBuffer*> files;
    std::mutex filesLock;
    bool debug = false;
    netStats stats;
    netCConnectionList connectionList;
    int currentConnection = -1;
    netCModemList modemList;
    netCSessionList sessionList;
    npGuid selectedSession;
    netCStore store;
    sys::CriticalSection section;
    bool sectionExists = false;
    std::atomic<bool> gotStartFlag{false};
    netCHistory history;
    std::atomic<bool> directPlayFailed{false};
    netCList<unsigned long> newIdAcks;
    std::atomic<bool> newIdWaiting{true};
    netCList<unsigned long> setupAcks;
    std::atomic<bool> setupWaiting{true};
    // keepLobbyInStep's state: when the host last sent its set-up; the client's ready flag
    // that the host has not confirmed yet, and when READY last went.
    int64_t setupSentMs = 0;
    bool readyUnconfirmed = false;
    bool readyWanted = false;
    int64_t readySentMs = 0;
    std::unique_ptr<npInterface> directPlay;
    std::unique_ptr<npLobby> lobby;
    sys::EventHandle receiveEvent = nullptr;
    npGuid joinedSession;
    bool initialized = false;
    std::atomic<bool> amHost{false};
    void* window = nullptr;
    void* instance = nullptr;
    int testLatency[2] = {};
    std::unique_ptr<npSessionDesc> sessionDesc;
    uint32_t lastMessageId = 0;
    std::vector<std::string> chatQueue;
    int64_t resendTimeout = 2000;
    netCPlayerList playerList;
    int64_t pingLimit = 2000;
    std::atomic<uint32_t> myId{0};
    sys::ThreadHandle thread = nullptr;
    sys::ThreadId threadId = 0;
    sys::EventHandle quitEvent = nullptr;
    bool comInitialized = false;
    int fileCounter = 0;
    // From the network settings when the system is made.
    uint32_t silenceLimit = 10000;
    uint64_t fileLimit = 16u << 20;
    std::vector<uint8_t> receiveBuffer; // under drainLock
    std::mutex drainLock;
    std::atomic<int64_t> lastChange{0};
    std::mutex arrivalLock;
    uint64_t arrivals = 0;
    // The waits poll this (beside the session's connections); raised only while one polls.
    npWakeup arrivalWakeup;
    int arrivalPollers = 0;
    bool arrivalRaised = false;

    static tiCStopwatch m_resendTimer;
    static tiCStopwatch m_pingTimer;
    static tiCStopwatch m_SysPingTimer;
};
