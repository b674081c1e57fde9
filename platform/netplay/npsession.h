// An open session as one machine sees it: the host, or a machine joined to it.
//
// The host is the authority. It hands out player ids, keeps the player table, and relays every
// message between joined machines over their TCP connections (a star); a joined machine keeps
// a copy of the table that the host updates. A message's sender is the connection it came on:
// the host drops a connection whose message claims a player of another machine, and a machine
// drops a host that addresses it wrongly. Each connection sends a heartbeat when idle and is
// dropped when silent too long. When a joined machine goes (or the host expels it), the host
// destroys its players on every machine.
//
// Every machine has a number, given by the first host. When the host goes and the session lets
// the host migrate, the machine of the lowest number that is left takes over: every joined
// machine listens for that call, the others join it again ("rejoin"), the new host gets
// npSysHost, and the players of machines that do not come back in time are destroyed. A host
// killed while writing may leave its machines with different numbers of its last broadcasts:
// each joined machine keeps the host's latest ones, the machines compare their counts as they
// rejoin and hand on what another lacks, and only then are the old host's players destroyed
// everywhere, so that every machine has received the same messages of them. Without migration (or
// when no machine is left to call), each joined machine gets npSysSessionLost and a
// npSysDestroyPlayer for every player that was not its own.
//
// One thread per session does the socket work (accepting, reading, relaying, heartbeats, the
// host's enumeration answers). Calls from the owner's threads never wait for it except where
// an answer from the host is needed (joining, creating a player on a joined machine), and then
// at most the configured connect time.
#pragma once

#include "npconfig.h"
#include "npframe.h"
#include "npmailbox.h"
#include "npsocket.h"
#include "nptypes.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <poll.h>
#include <string>
#include <thread>
#include <vector>

class npSession {
  public:
    struct PlayerInfo {
        npPlayerId id = 0;
        uint32_t flags = 0; // npPlayerServer, npPlayerLocal
        std::string name;
        uint32_t machine = 0;
    };

    // Opens a new session described by desc (its instance made when null) and starts listening.
    static npResult host(const npConfig& config, npMailbox& mailbox, const npSessionDesc& desc,
                         std::unique_ptr<npSession>& out);
    // Joins the session `instance` of `application` whose host listens at `address`.
    static npResult join(const npConfig& config, npMailbox& mailbox, const sockaddr_in& address,
                         const npGuid& application, const npGuid& instance,
                         std::unique_ptr<npSession>& out);
    // Asks the host at `address` for the players of its session, without joining.
    static npResult listPlayers(const npConfig& config, const sockaddr_in& address,
                                const npGuid& application, const npGuid& instance,
                                std::vector<PlayerInfo>& out);

    // Closes: the thread stops and every connection goes.
    ~npSession();

    npSessionDesc desc() const;
    npResult setDesc(const npSessionDesc& desc);

    npResult createPlayer(npPlayerId& id, const char* name, npReceiveSignal signal, uint32_t flags);
    // A player of this machine leaves. On the host a player of another machine may be named too:
    // its machine is expelled from the session, as one that went silent.
    npResult destroyPlayer(npPlayerId id);
    std::vector<PlayerInfo> players() const;
    bool findPlayer(npPlayerId id, PlayerInfo& out) const;

    npResult send(npPlayerId from, npPlayerId to, uint32_t flags, const void* data, uint32_t size,
                  void* context, uint32_t* messageId);
    // Between these two calls (they nest), what the calling thread sends through this session
    // is queued and written at the outermost endBatch, or once a connection has a batch's worth
    // waiting: a run of sends costs a few large writes (and wake-ups on the other side) rather
    // than one each. Sends from other threads are written at once as usual.
    void beginBatch();
    void endBatch();
    // A thread that waits for messages reads them itself rather than being woken for them: it
    // waits at most timeoutMs for something to read on the session's connections, or for
    // `wakeFd` (the caller's) to become readable, and reads what came as the network thread
    // would. The messages are queued as usual; their receive signals fire on this thread once
    // the session's lock is let go, with no lock of the stand-in held. One round: the caller
    // looks at what it waits for and calls again. The socket thread reads those connections
    // again at most a few milliseconds after the last waiter has left them.
    void serveWhileWaiting(int wakeFd, uint32_t timeoutMs);

  private:
    struct Player {
        npPlayerId id = 0;
        uint32_t flags = 0;
        std::string name;
        uint32_t machine = 0; // the machine it lives on
        bool local = false;   // lives on this machine
        bool leaving = false; // its destruction was asked for
    };
    struct Mark { // an asynchronous send that waits for these bytes to be written
        uint64_t endOffset;
        uint32_t sendId;
    };
    struct Connection {
        uint32_t id = 0;
        npSocket socket;
        sockaddr_in peer{};
        npFrameReader reader;
        std::vector<uint8_t> out;
        size_t outStart = 0;
        uint64_t appended = 0; // bytes ever queued
        uint64_t written = 0;  // bytes ever written
        std::vector<Mark> marks;
        uint64_t openedMs = 0;
        uint64_t lastHeardMs = 0;
        uint64_t lastSentMs = 0;
        uint64_t behindSinceMs = 0; // since when much has waited to be written, 0: not behind
        uint32_t machine = 0;       // host side: the machine that joined on it
        bool joined = false;        // host side: said hello to join; joined side: always
        bool closeWhenSent = false; // refused or listed: goes once its bytes are out
        bool connecting = false;    // joined side: the call to a new host is not answered yet
        bool toHost = false;        // joined side: the connection to the host
        bool welcomed = false;      // joined side: the host's welcome came
        bool heldHello = false;     // a rejoin came before this machine took over: it waits
        bool rejoined = false;      // host side: a machine of the lost host's session came back
        uint32_t tailHeard = 0;     // host side, rejoined: the lost host's broadcasts it has
        int waiters = 0;            // threads waiting for messages that read it themselves
        uint64_t waitedUntilMs = 0; // the last waiter's hold lasts until then
    };
    struct TailEntry { // one broadcast of the host, kept in case the host is lost
        uint32_t index = 0;
        npPlayerId from = 0;
        std::vector<uint8_t> bytes;
    };
    struct PendingSend {
        npPlayerId from = 0;
        npPlayerId to = 0;
        uint32_t flags = 0;
        uint32_t messageId = 0;
        void* context = nullptr;
        uint32_t remaining = 0;
        npResult result = npOk;
    };
    struct PendingCreate {
        npReceiveSignal signal;
        bool done = false;
        npResult result = npErrTimeout;
        npPlayerId id = 0;
    };

    // What the socket thread waits on, and for how long.
    struct Poll {
        std::vector<pollfd> fds;
        std::vector<uint32_t> ids; // the connection of each entry from firstConnection on
        size_t listenerAt = 0;
        size_t responderAt = 0;
        size_t broadcastAt = 0;
        size_t firstConnection = 0;
        int timeoutMs = 0;
    };

    npSession(const npConfig& config, npMailbox& mailbox, bool host);
    void start();
    void stop();
    void run();

    // Everything below runs with lock_ held.
    void preparePoll(Poll& poll) const;
    void serve(const Poll& poll);
    void serveConnections(const Poll& poll);
    // Writes what handling frames queued (relays above all); `scratch` is the caller's.
    void flushQueued(std::vector<uint32_t>& scratch);
    void queueFrame(Connection& c, const npFrame& frame, uint32_t sendId = 0);
    void flush(Connection& c);
    // Flushes these connections; the socket thread is woken for what they do not take now.
    void writeOut(const std::vector<uint32_t>& ids);
    void wake();
    void drop(Connection& c, const char* reason);
    void dropMarks(Connection& c);
    void completeSend(uint32_t sendId, npResult result);
    void readFrom(Connection& c);
    // Whether the connections are read now: not while the mailbox is full or one connection
    // is far behind with what it is sent.
    bool reading() const;
    void handleFrame(Connection& c, const npFrame& f);
    void handleAtHost(Connection& c, const npFrame& f);
    void handleAtJoiner(Connection& c, const npFrame& f);
    void answerEnumeration(int fd);
    npResult openResponders();
    void acceptAll();
    void timers(uint64_t now);
    void sendHostList(Connection& c);
    npPlayerId newPlayerId();
    Player* find(npPlayerId id);
    const Player* find(npPlayerId id) const;
    npPlayerId systemAddressee() const;
    static uint32_t reportedFlags(const Player& p);
    void postPlayerMessage(npSystemMessageType type, const Player& p);
    void removePlayer(npPlayerId id, bool tellJoiners);
    void deliverLocal(npPlayerId from, npPlayerId to, const uint8_t* data, uint32_t size);
    void hostLost(const char* reason);
    Connection* connection(uint32_t id);
    Connection* hostLink();
    Connection* connectionOf(uint32_t machine);
    void removeMachine(uint32_t machine, bool tellJoiners);
    void queueMachine(Connection& c, uint32_t machine, uint16_t port);
    void sendWelcome(Connection& c);
    void helloAtHost(Connection& c, const npFrame& f);
    // Migration.
    void migrate();
    void callSuccessor();
    void takeOver();
    void rejoinListed(Connection& c, const npFrame& f);
    void rejoinEnded(Connection& c);
    void expireAbsentees(uint64_t now);
    void readFrames(Connection& c);
    // The lost host's broadcasts: kept as they come, queued for a machine that lacks those after
    // `after`, taken from a machine that has the next one, and settled by the new host (the old
    // host's players go on every machine after what each lacked) once every machine that may
    // come back has come back and handed on what it had, or its time is up (force: at once).
    void keepTail(npPlayerId from, const uint8_t* data, uint32_t size);
    void sendTail(Connection& c, uint32_t after);
    void takeTail(const npFrame& f);
    void settleTail(bool force);
    void forgetTail();

    const npConfig config_;
    npMailbox& mailbox_;
    bool host_; // changes only under lock_ (a migration)

    mutable std::mutex lock_;
    std::condition_variable answered_; // a create reply came, or the host was lost
    npSessionDesc desc_;
    std::vector<Player> players_; // in the order they were made
    // Machines that can take over as host: where each listens for the others' call.
    std::map<uint32_t, sockaddr_in> machines_;
    uint32_t self_ = 0;        // this machine's number
    uint32_t hostMachine_ = 0; // the host's
    uint32_t nextMachine_ = 1; // host: the number the next machine that joins gets
    // Host after a migration: machines that have not joined it again yet, and until when they
    // may.
    std::vector<uint32_t> absent_;
    uint64_t absentUntilMs_ = 0;
    // Joined side while the host is being replaced: the machines not yet called, and the list the
    // new host sends.
    std::vector<uint32_t> successors_;
    std::vector<PlayerInfo> rejoinList_;
    std::vector<uint32_t> rejoinListMachines_;
    // The host's latest broadcasts (joined side) and how many came in all; after the host is lost,
    // its machine, whose players wait until every machine left has the same of them (0: none).
    std::deque<TailEntry> tail_;
    size_t tailBytes_ = 0;
    uint32_t tailCount_ = 0;
    uint32_t leftHost_ = 0;
    std::map<uint32_t, std::unique_ptr<Connection>> connections_;
    std::map<uint32_t, PendingSend> sends_;
    std::map<uint32_t, PendingCreate> creates_;
    uint32_t nextConnection_ = 1;
    uint32_t nextSend_ = 1;
    uint32_t nextRequest_ = 1;
    uint32_t nextMessageId_ = 1;
    npPlayerId nextPlayer_ = 1;
    bool lost_ = false;
    bool stopping_ = false;
    bool listened_ = true; // the connections were read at the last round of the timers

    npSocket listener_; // the host's game port; a joined machine's port for a new host's call
    npSocket responder_;
    npSocket broadcastResponder_; // on the broadcast address of the listen address's network
    uint16_t gamePort_ = 0;
    npWakeup wakeup_;
    std::thread thread_;
};
