// The session engine: host and joined machines, their connections and the socket thread.
#include "npsession.h"

#include "npdiscovery.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <netinet/tcp.h>
#include <poll.h>
#include <random>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A host serves at most this many connections at once (joined, joining and listing).
constexpr size_t kMaxConnections = 64;
// A connection whose peer does not read is dropped once this much waits to be written.
constexpr size_t kMaxUnsent = 16u << 20;
// While this much waits for one connection, nothing more is read from any: a machine that
// sends faster than another takes in is slowed to its pace (the TCP window does it), and the
// buffers stay small. A connection that stays that far behind for the silence limit is dropped.
constexpr size_t kBehindBytes = 1u << 20;
// One connection is read this far per round, so that a flood from one leaves time for the rest.
constexpr size_t kReadPerRound = 64u << 10;
// A batch of sends is written once this much waits for a connection.
constexpr size_t kBatchBytes = 64u << 10;
// A connection a waiting thread has read stays its own this long after it leaves (a thread that
// waits for answers in turn comes back sooner), and the socket thread looks again this often
// while waiters read it: waking the socket thread each time a waiter leaves cost more than the
// round trip it saved.
constexpr uint64_t kHandBackMs = 2;
// A joined machine keeps at most this many of the host's latest broadcasts, and this many bytes
// of them: far more than machines in lock-step can be apart when the host dies.
constexpr size_t kTailKept = 1024;
constexpr size_t kTailBytes = 1u << 20;

// The batch the calling thread has open, if any: its session and the connections it queued to.
struct OpenBatch {
    // The connections are kept by id and not by pointer, because one may be dropped before the
    // batch ends. depth counts nested beginBatch calls on the same session, and the outermost
    // endBatch writes.
    const npSession* session = nullptr;
    int depth = 0;
    std::vector<uint32_t> touched;
};
thread_local OpenBatch t_batch;
// Set for the life of a session's socket thread.
thread_local bool t_networkThread = false;

npSession::PlayerInfo infoOf(npPlayerId id, uint32_t flags, const char* name,
                             uint32_t machine = 0) {
    npSession::PlayerInfo p;
    p.id = id;
    p.flags = flags;
    p.name = name;
    p.machine = machine;
    return p;
}

// The four address bytes are already in network order and are copied as they stand; only the port
// is converted.
sockaddr_in machineAddress(const uint8_t address[4], uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    std::memcpy(&a.sin_addr, address, 4);
    a.sin_port = htons(port);
    return a;
}

// What a host tells a machine that says hello: the session, the machine's number and the
// host's, its players and the machines that can take over.
struct HostAnswer {
    npSessionDesc desc;
    uint32_t machine = 0;
    uint32_t hostMachine = 0;
    std::vector<npSession::PlayerInfo> players;
    std::map<uint32_t, sockaddr_in> machines;
};

// Connects to a host, says hello and reads its answer up to the end of the player list.
npResult handshake(const npConfig& config, const sockaddr_in& address, uint8_t purpose,
                   const npGuid& application, const npGuid& instance, uint16_t listenPort,
                   npSocket& sock, npFrameReader& reader, HostAnswer& answer) {
    // One deadline covers connecting and the exchange after it: with a limit of 5000 ms and a
    // connect that took 3000, the host has 2000 left to answer in full.
    const uint64_t deadline = npNowMs() + config.connectTimeoutMs;
    npResult r = npConnectTcp(address, config.connectTimeoutMs, sock);
    if (r != npOk)
        return r;
    npFrame hello;
    hello.type = npFrameHello;
    hello.purpose = purpose;
    hello.application = application;
    hello.instance = instance;
    hello.listenPort = listenPort;
    std::vector<uint8_t> bytes;
    npEncodeFrame(bytes, hello);
    size_t sent = 0;
    bool welcomed = false;
    for (;;) {
        const uint64_t now = npNowMs();
        if (now >= deadline)
            return npErrTimeout;
        // Writability is asked for only while part of the hello is unsent; an idle socket is
        // nearly always writable, and poll would return at once each time.
        pollfd p{sock.fd(), short(POLLIN | (sent < bytes.size() ? POLLOUT : 0)), 0};
        const int n = ::poll(&p, 1, int(deadline - now));
        if (n < 0 && errno != EINTR)
            return npErrNoConnection;
        if (n <= 0)
            continue;
        if ((p.revents & POLLOUT) && sent < bytes.size()) {
            // MSG_NOSIGNAL turns a write to a closed connection into an error return instead of a
            // SIGPIPE that could end the process.
            const ssize_t w =
                ::send(sock.fd(), bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (w > 0)
                sent += size_t(w);
            else if (w < 0 && errno != EAGAIN && errno != EINTR)
                return npErrNoConnection;
        }
        if (!(p.revents & (POLLIN | POLLHUP | POLLERR)))
            continue;
        uint8_t buf[4096];
        const ssize_t got = ::recv(sock.fd(), buf, sizeof buf, 0);
        if (got == 0)
            return npErrNoConnection;
        if (got < 0) {
            if (errno == EAGAIN || errno == EINTR)
                continue;
            return npErrNoConnection;
        }
        reader.append(buf, size_t(got));
        npFrame f;
        const char* why = nullptr;
        npFrameStatus status;
        while ((status = reader.next(f, &why)) == npFrameReady) {
            // A refusal counts only as the first answer, and its code becomes the result. After
            // the welcome it falls through to the out-of-turn case.
            if (!welcomed && f.type == npFrameRefuse)
                return npResult(f.result);
            // A joining machine must be given a number, and 0 means none. A caller that only lists
            // players gets 0 and is content with it.
            if (!welcomed && f.type == npFrameWelcome &&
                (purpose != npHelloJoin || f.machine != 0)) {
                answer.desc = f.desc;
                answer.machine = f.machine;
                answer.hostMachine = f.hostMachine;
                welcomed = true;
            } else if (welcomed && f.type == npFramePlayerAdd && !f.announce) {
                answer.players.push_back(infoOf(f.player, f.flags, f.name, f.machine));
            } else if (welcomed && f.type == npFrameMachine && f.port != 0) {
                answer.machines[f.machine] = machineAddress(f.address, f.port);
            } else if (welcomed && f.type == npFrameListEnd) {
                // Bytes after the end of the list stay in the reader. join moves the reader into
                // the connection, and run handles those frames first.
                return npOk;
            } else {
                npReport("netplay: host %s answered out of turn; join abandoned",
                         npAddressText(address).c_str());
                return npErrGeneric;
            }
        }
        if (status == npFrameMalformed) {
            npReport("netplay: host %s sent a %s; join abandoned", npAddressText(address).c_str(),
                     why);
            return npErrGeneric;
        }
    }
}

} // namespace

bool npOnNetworkThread() {
    return t_networkThread;
}

npSession::npSession(const npConfig& config, npMailbox& mailbox, bool host)
    : config_(config), mailbox_(mailbox), host_(host) {}

// Used by a new host and by a machine that takes over. Failing on the main address is an error;
// failing on the extra broadcast socket only costs broadcast enumeration and is reported.
npResult npSession::openResponders() {
    const std::string& listen = config_.listenAddress;
    if (npIsAnyAddress(listen))
        return npBindUdp(nullptr, config_.enumPort, true, responder_);
    // A socket bound to one address hears what is sent to that address only: broadcasts come
    // to the network's broadcast address, which gets a socket of its own.
    const npResult r = npBindUdp(listen.c_str(), config_.enumPort, true, responder_);
    if (r != npOk)
        return r;
    const std::string broadcast = npBroadcastFor(listen);
    if (!broadcast.empty() && broadcast != listen &&
        npBindUdp(broadcast.c_str(), config_.enumPort, true, broadcastResponder_) != npOk)
        npReport("netplay: cannot hear enumeration broadcasts on %s", broadcast.c_str());
    return npOk;
}

npResult npSession::host(const npConfig& config, npMailbox& mailbox, const npSessionDesc& desc,
                         std::unique_ptr<npSession>& out) {
    std::unique_ptr<npSession> s(new npSession(config, mailbox, true));
    if (!s->wakeup_.valid())
        return npErrCannotCreateServer;
    s->desc_ = desc;
    s->desc_.name[npMaxNameLength] = 0;
    if (npIsNullGuid(s->desc_.instance))
        s->desc_.instance = npNewGuid();
    // gamePort_ receives the port the listener got, and that is what the enumeration replies
    // carry.
    npResult r =
        npListenTcp(config.listenAddress.c_str(), config.gamePort, s->listener_, s->gamePort_);
    if (r != npOk) {
        npReport("netplay: cannot listen on %s:%u", config.listenAddress.c_str(),
                 unsigned(config.gamePort));
        return r;
    }
    r = s->openResponders();
    if (r != npOk) {
        npReport("netplay: cannot answer enumeration on %s, UDP port %u",
                 config.listenAddress.c_str(), unsigned(config.enumPort));
        return r;
    }
    std::random_device source;
    // Setting bit 8 makes the first id at least 256 whatever the random source gives. newPlayerId
    // counts up from here.
    s->nextPlayer_ = source() | 0x100u; // ids of different sessions rarely meet
    // The first host is machine 1 and joiners count from 2; 0 is left to mean no machine.
    s->self_ = s->hostMachine_ = 1;
    s->nextMachine_ = 2;
    // Comes last, because the socket thread uses the fields set above and they are written here
    // without the lock.
    s->start();
    out = std::move(s);
    return npOk;
}

npResult npSession::join(const npConfig& config, npMailbox& mailbox, const sockaddr_in& address,
                         const npGuid& application, const npGuid& instance,
                         std::unique_ptr<npSession>& out) {
    // Where a new host would call this machine, should this session's host go.
    npSocket listener;
    uint16_t listenPort = 0;
    // Opened before the handshake because the hello must carry its port. If it fails the join goes
    // on with port 0, and the host then does not list this machine among those that can take over.
    if (npListenTcp(config.listenAddress.c_str(), 0, listener, listenPort) != npOk)
        listenPort = 0;
    npSocket sock;
    npFrameReader reader;
    HostAnswer answer;
    const npResult r = handshake(config, address, npHelloJoin, application, instance, listenPort,
                                 sock, reader, answer);
    if (r != npOk)
        return r;
    std::unique_ptr<npSession> s(new npSession(config, mailbox, false));
    if (!s->wakeup_.valid())
        return npErrOutOfMemory;
    s->desc_ = answer.desc;
    s->self_ = answer.machine;
    s->hostMachine_ = answer.hostMachine;
    s->machines_ = answer.machines;
    // A session that does not migrate needs no way in, so its listener is left to close when this
    // function ends.
    if (answer.desc.flags & npSessionMigrateHost) {
        s->listener_ = std::move(listener);
        s->gamePort_ = listenPort;
    }
    for (const PlayerInfo& p : answer.players) {
        Player player;
        player.id = p.id;
        player.flags = p.flags;
        player.name = p.name;
        player.machine = p.machine;
        s->players_.push_back(std::move(player));
    }
    auto c = std::make_unique<Connection>();
    c->id = s->nextConnection_++;
    c->socket = std::move(sock);
    c->peer = address;
    c->reader = std::move(reader);
    // All three are set because the handshake has already done the welcome and the list; without
    // welcomed, handleAtJoiner would treat the next frame as an answer to a rejoin call.
    c->joined = c->toHost = c->welcomed = true;
    c->openedMs = c->lastHeardMs = c->lastSentMs = npNowMs();
    s->connections_[c->id] = std::move(c);
    s->start();
    out = std::move(s);
    return npOk;
}

// Makes a short connection of its own and starts no session. It offers port 0, since it can never
// take over, and out changes only on success.
npResult npSession::listPlayers(const npConfig& config, const sockaddr_in& address,
                                const npGuid& application, const npGuid& instance,
                                std::vector<PlayerInfo>& out) {
    npSocket sock;
    npFrameReader reader;
    HostAnswer answer;
    const npResult r = handshake(config, address, npHelloListPlayers, application, instance, 0,
                                 sock, reader, answer);
    if (r == npOk)
        out = std::move(answer.players);
    return r;
}

npSession::~npSession() {
    // The mailbox is the caller's and outlives the session, so its callback must be gone before
    // this object is.
    mailbox_.clearTimerChanged(this);
    stop();
}

void npSession::start() {
    mailbox_.setTimerChanged(this, [this] { wake(); });
    thread_ = std::thread(&npSession::run, this);
}

// The lock is released before the join, since the thread needs it to see stopping_ and would
// otherwise never end. Connections are cleared directly and not through drop, so closing starts no
// migration and posts no messages. A session that failed before start has no thread to join.
void npSession::stop() {
    {
        std::lock_guard<std::mutex> guard(lock_);
        stopping_ = true;
    }
    wake();
    if (thread_.joinable())
        thread_.join();
    std::lock_guard<std::mutex> guard(lock_);
    connections_.clear();
}

// Takes no lock. The mailbox may call it while the session's lock is held, as when deliverLocal
// starts a timed fault.
void npSession::wake() {
    wakeup_.raise();
}

// Code that may drop a connection keeps the id and asks here again, because drop destroys the
// object and leaves any pointer to it dangling.
npSession::Connection* npSession::connection(uint32_t id) {
    const auto it = connections_.find(id);
    return it == connections_.end() ? nullptr : it->second.get();
}

// Null on a host, and on a joined machine while it has no connection to a host.
npSession::Connection* npSession::hostLink() {
    for (auto& [id, c] : connections_)
        if (c->toHost)
            return c.get();
    return nullptr;
}

npSession::Connection* npSession::connectionOf(uint32_t machine) {
    for (auto& [id, c] : connections_)
        if (c->joined && !c->toHost && c->machine == machine)
            return c.get();
    return nullptr;
}

// Whether a player is local depends on the machine that asks, so the flag is added on the way out
// and the stored flags stay the same everywhere.
uint32_t npSession::reportedFlags(const Player& p) {
    return p.flags | (p.local ? uint32_t(npPlayerLocal) : 0u);
}

npSession::Player* npSession::find(npPlayerId id) {
    for (Player& p : players_)
        if (p.id == id)
            return &p;
    return nullptr;
}

const npSession::Player* npSession::find(npPlayerId id) const {
    for (const Player& p : players_)
        if (p.id == id)
            return &p;
    return nullptr;
}

// System messages for the whole machine go to its first local player, or to 0 when it has none.
npPlayerId npSession::systemAddressee() const {
    for (const Player& p : players_)
        if (p.local)
            return p.id;
    return 0;
}

// The counter may wrap round, so 0 and ids still in use are passed over.
npPlayerId npSession::newPlayerId() {
    for (;;) {
        const npPlayerId id = nextPlayer_++;
        if (id != 0 && !find(id))
            return id;
    }
}

// ---- the socket thread ----

void npSession::run() {
    t_networkThread = true;
    Poll poll;
    {
        // poll watches the socket and not the reader, so frames that already sit in the reader
        // would wait for unrelated traffic if they were not handled before the first poll.
        npMailbox::DeferSignals defer;
        std::lock_guard<std::mutex> guard(lock_);
        // Frames that came in with the join's handshake.
        if (Connection* c = hostLink())
            readFrames(*c);
        preparePoll(poll);
    }
    std::vector<uint32_t> pending;
    for (;;) {
        // Waits without the lock, so that calls of the owner can go on. Connections may come and
        // go meanwhile, which is why the poll entries are matched to connections by id afterwards.
        const int n = ::poll(poll.fds.data(), nfds_t(poll.fds.size()), poll.timeoutMs);
        {
            // Signals fire once the lock is let go, so that a woken receiver finds it free,
            // and before the round's housekeeping, so that it need not wait for that.
            npMailbox::DeferSignals defer;
            std::lock_guard<std::mutex> guard(lock_);
            if (stopping_)
                return;
            if (n > 0)
                serve(poll);
            flushQueued(pending);
        }
        npMailbox::DeferSignals defer;
        std::lock_guard<std::mutex> guard(lock_);
        if (stopping_)
            return;
        const uint64_t now = npNowMs();
        timers(now);
        // Comes before preparePoll, so that the next timeout is worked out from what is still held
        // back.
        mailbox_.releaseDue(now);
        preparePoll(poll);
    }
}

void npSession::preparePoll(Poll& poll) const {
    poll.fds.clear();
    poll.ids.clear();
    poll.fds.push_back({wakeup_.fd(), POLLIN, 0});
    poll.listenerAt = poll.fds.size();
    if (listener_.valid())
        poll.fds.push_back({listener_.fd(), POLLIN, 0});
    poll.responderAt = poll.fds.size();
    if (responder_.valid())
        poll.fds.push_back({responder_.fd(), POLLIN, 0});
    poll.broadcastAt = poll.fds.size();
    if (broadcastResponder_.valid())
        poll.fds.push_back({broadcastResponder_.fd(), POLLIN, 0});
    poll.firstConnection = poll.fds.size();
    const uint64_t now = npNowMs();
    uint64_t due = mailbox_.nextDueMs();
    // A machine called to take over may notice the loss of the old host only after the whole
    // silence limit, so a call to it may wait that long on top of the connect time.
    const uint64_t patience = uint64_t(config_.connectTimeoutMs) + config_.silenceTimeoutMs;
    // With reading paused the sockets stay in the list with no events asked for, and poll still
    // reports hang-ups and errors on them.
    const short in = reading() ? POLLIN : 0;
    for (const auto& [id, c] : connections_) {
        const bool unsent = c->outStart < c->out.size();
        // A connection a waiting thread reads is not watched for data here (both would wake
        // for it) until its hand-back time has passed with no waiter.
        const bool yielded = c->waiters > 0 || now < c->waitedUntilMs;
        const short read = yielded ? 0 : in;
        // While a waiter reads the connection, look again in 2 ms; once it has left, wake exactly
        // when the hand-back time ends.
        if (yielded)
            due = std::min(due, c->waiters > 0 ? now + kHandBackMs : c->waitedUntilMs);
        // A connect in progress shows its end as writability, so it is watched for that even with
        // nothing to send.
        poll.fds.push_back(
            {c->socket.fd(), short(read | (unsent || c->connecting ? POLLOUT : 0)), 0});
        poll.ids.push_back(id);
        // These due times follow the limits that timers enforces. A limit changed in one place
        // must change in the other, or the thread wakes too late or for nothing.
        due = std::min(due, c->lastHeardMs + config_.silenceTimeoutMs);
        if (c->joined || c->heldHello)
            due = std::min(due, c->lastSentMs + config_.heartbeatMs);
        if (c->heldHello || (c->toHost && !c->welcomed))
            due = std::min(due, c->openedMs + patience);
        else if (!c->joined && !c->closeWhenSent)
            due = std::min(due, c->openedMs + config_.connectTimeoutMs);
    }
    if (!absent_.empty())
        due = std::min(due, absentUntilMs_);
    // Sleeps at most 1000 ms even with nothing due, which also keeps the large "none" value out of
    // an int. With now at 1000 and due at 1250 the wait is 250.
    poll.timeoutMs = due <= now ? 0 : int(std::min<uint64_t>(due - now, 1000));
}

void npSession::serve(const Poll& poll) {
    // Cleared before the work, so that a wake raised while serving still ends the next poll.
    if (poll.fds[0].revents)
        wakeup_.clear();
    if (listener_.valid() && poll.fds[poll.listenerAt].revents)
        acceptAll();
    if (responder_.valid() && poll.fds[poll.responderAt].revents)
        answerEnumeration(responder_.fd());
    if (broadcastResponder_.valid() && poll.fds[poll.broadcastAt].revents)
        answerEnumeration(broadcastResponder_.fd());
    serveConnections(poll);
}

void npSession::flushQueued(std::vector<uint32_t>& scratch) {
    // Relays queued while handling frames go out now rather than after another poll.
    scratch.clear();
    // The ids are collected first, because flush may drop a connection, and erasing from the map
    // would break a loop over it.
    for (const auto& [id, c] : connections_)
        if (c->outStart < c->out.size())
            scratch.push_back(id);
    for (uint32_t id : scratch)
        if (Connection* c = connection(id))
            flush(*c);
}

// Lets a thread that waits for messages read the sockets itself, which saves a switch to the
// socket thread and back. wakeFd ends the wait early and is not cleared here. The call may return
// with nothing received.
void npSession::serveWhileWaiting(int wakeFd, uint32_t timeoutMs) {
    Poll poll;
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (stopping_)
            return;
        poll.fds.push_back({wakeFd, POLLIN, 0});
        poll.firstConnection = poll.fds.size();
        // Writing, connecting and the timers stay the network thread's; a connection not read
        // now (the mailbox is full) still wakes the wait when it fails.
        const short in = reading() ? POLLIN : 0;
        for (const auto& [id, c] : connections_) {
            if (c->connecting)
                continue;
            poll.fds.push_back({c->socket.fd(), in, 0});
            poll.ids.push_back(id);
            // Counted under the lock and taken off again after the poll. While it is above zero
            // the socket thread leaves plain data on this connection to the waiters.
            ++c->waiters;
        }
    }
    // poll takes an int, and a larger unsigned value would turn negative and mean no timeout at
    // all.
    const int n = ::poll(poll.fds.data(), nfds_t(poll.fds.size()),
                         int(std::min<uint32_t>(timeoutMs, 1u << 30)));
    const bool ready =
        n > 0 && std::any_of(poll.fds.begin() + std::ptrdiff_t(poll.firstConnection),
                             poll.fds.end(), [](const pollfd& p) { return p.revents != 0; });
    // Signals fire on this thread once the lock is let go.
    npMailbox::DeferSignals defer;
    std::lock_guard<std::mutex> guard(lock_);
    // The socket thread is not woken: it takes the connections back once their hand-back
    // time has passed.
    const uint64_t until = npNowMs() + kHandBackMs;
    // Runs before the early return below, so that each count is given back even when nothing
    // arrived or the session is stopping. Only the last waiter to leave starts the hand-back time.
    for (uint32_t id : poll.ids)
        if (Connection* c = connection(id); c && --c->waiters == 0)
            c->waitedUntilMs = until;
    if (!ready || stopping_)
        return;
    serveConnections(poll);
    std::vector<uint32_t> scratch;
    flushQueued(scratch);
}

// Finishes a connect, then reads, then writes. Each step looks the connection up again, since the
// one before may have dropped it.
void npSession::serveConnections(const Poll& poll) {
    for (size_t i = poll.firstConnection; i < poll.fds.size(); ++i) {
        const short ev = poll.fds[i].revents;
        const uint32_t id = poll.ids[i - poll.firstConnection];
        // A connection dropped meanwhile is gone from the map; a new one with a reused
        // descriptor has a new id.
        if (Connection* c = connection(id); c && c->connecting && ev) {
            int error = 0;
            socklen_t len = sizeof error;
            // Writability only says that the connect has ended; SO_ERROR says how. A failed call
            // goes to drop, which moves on to the next machine in line.
            if (getsockopt(c->socket.fd(), SOL_SOCKET, SO_ERROR, &error, &len) != 0 || error) {
                drop(*c, "did not take the call");
                continue;
            }
            c->connecting = false;
            const int one = 1;
            // Without this, small frames could be held back by the system until earlier ones are
            // acknowledged.
            setsockopt(c->socket.fd(), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        }
        // Data alone on a connection that a waiting thread polls is that thread's to read.
        if (Connection* c = connection(id);
            c && (ev & (POLLIN | POLLHUP | POLLERR)) &&
            !(t_networkThread && c->waiters > 0 && !(ev & (POLLHUP | POLLERR))))
            readFrom(*c);
        if (Connection* c = connection(id); c && (ev & POLLOUT))
            flush(*c);
    }
}

// Takes callers until none is left. A new connection counts as neither joined nor welcomed, so its
// first frame must be a hello. Joined machines of a migrating session run this too, as others may
// call them to take over.
void npSession::acceptAll() {
    for (;;) {
        npSocket s;
        sockaddr_in peer{};
        if (!npAccept(listener_.fd(), s, peer))
            return;
        if (connections_.size() >= kMaxConnections) {
            npReport("netplay: %s refused: %zu connections already", npAddressText(peer).c_str(),
                     kMaxConnections);
            // The refused socket closes as the loop goes round, and the remaining callers are
            // still taken off the queue.
            continue;
        }
        auto c = std::make_unique<Connection>();
        c->id = nextConnection_++;
        c->socket = std::move(s);
        c->peer = peer;
        c->openedMs = c->lastHeardMs = c->lastSentMs = npNowMs();
        connections_[c->id] = std::move(c);
    }
}

void npSession::answerEnumeration(int fd) {
    for (;;) {
        // One byte more than the limit, so that a datagram that is too long shows as such instead
        // of arriving cut to a size that looks right.
        uint8_t buf[npMaxDatagram + 1];
        sockaddr_in from{};
        socklen_t len = sizeof from;
        const ssize_t n =
            ::recvfrom(fd, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &len);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        npEnumRequest q;
        // Anything that is not a request for this application gets no answer at all, and neither
        // does any request while this machine is not the host.
        if (!host_ || !npDecodeEnumRequest(buf, size_t(n), q) || q.application != desc_.application)
            continue;
        npEnumReply a;
        a.nonce = q.nonce;
        a.gamePort = gamePort_;
        in_addr listen{};
        if (inet_pton(AF_INET, config_.listenAddress.c_str(), &listen) == 1)
            std::memcpy(a.hostAddress, &listen, 4);
        a.desc = desc_;
        // The player count is filled in from players_ each time the description goes out, and the
        // same is done in desc, setDesc and sendWelcome.
        a.desc.currentPlayers = uint32_t(players_.size());
        if (!npSessionAvailable(a.desc))
            continue;
        std::vector<uint8_t> reply;
        npEncodeEnumReply(reply, a);
        ::sendto(fd, reply.data(), reply.size(), MSG_NOSIGNAL,
                 reinterpret_cast<const sockaddr*>(&from), len);
    }
}

// Handles the complete frames in the reader and leaves a partial one for later. A frame may drop
// its own connection, so the connection is looked up again after each one.
void npSession::readFrames(Connection& c) {
    const uint32_t id = c.id;
    npFrame f;
    const char* why = nullptr;
    npFrameStatus status = npFrameNeedMore;
    Connection* at = &c;
    // A held call keeps what follows it until this machine takes over.
    while (at && !at->heldHello && (status = at->reader.next(f, &why)) == npFrameReady) {
        handleFrame(*at, f);
        at = connection(id);
    }
    if (at && status == npFrameMalformed)
        drop(*at, why);
}

// One brake for the whole session: a full mailbox, or a single connection with 1 MiB unsent, stops
// reading from every connection.
bool npSession::reading() const {
    if (mailbox_.full())
        return false;
    for (const auto& [id, c] : connections_)
        if (c->out.size() - c->outStart >= kBehindBytes)
            return false;
    return true;
}

void npSession::readFrom(Connection& c) {
    const uint32_t id = c.id;
    // With full buffers the limit of 65536 bytes is reached after four reads of 16384. What
    // remains stays in the socket and wakes the next poll.
    for (size_t taken = 0; taken < kReadPerRound;) {
        Connection* at = connection(id);
        if (!at)
            return;
        uint8_t buf[16384];
        const ssize_t n = ::recv(at->socket.fd(), buf, sizeof buf, 0);
        if (n == 0) {
            // A peer that hangs up after its refusal or its list is expected, so that case is
            // dropped without a report.
            drop(*at, at->closeWhenSent ? nullptr : "closed its connection");
            return;
        }
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK)
                drop(*at, "connection failed");
            return;
        }
        // Any bytes count as a sign of life, not just heartbeats.
        at->lastHeardMs = npNowMs();
        taken += size_t(n);
        if (at->closeWhenSent)
            continue; // refused or listed: whatever it says now changes nothing
        at->reader.append(buf, size_t(n));
        readFrames(*at);
        // A short read emptied the socket: asking again would only answer "nothing" (what
        // comes meanwhile wakes the next poll).
        if (size_t(n) < sizeof buf)
            return;
    }
}

// Only appends to the buffer; the caller must see that it is flushed. The offsets count from the
// start of the connection and not of the buffer: with 500 bytes appended so far, a 40-byte frame
// gets its mark at 540, and its send is complete once 540 bytes are written.
void npSession::queueFrame(Connection& c, const npFrame& frame, uint32_t sendId) {
    const size_t before = c.out.size();
    npEncodeFrame(c.out, frame);
    c.appended += c.out.size() - before;
    if (sendId)
        c.marks.push_back({c.appended, sendId});
}

// Writes as much as the socket takes. It may drop the connection, so callers look it up by id
// before using it again.
void npSession::flush(Connection& c) {
    if (c.connecting)
        return;
    while (c.outStart < c.out.size()) {
        const ssize_t n = ::send(c.socket.fd(), c.out.data() + c.outStart,
                                 c.out.size() - c.outStart, MSG_NOSIGNAL);
        if (n > 0) {
            c.outStart += size_t(n);
            c.written += uint64_t(n);
            c.lastSentMs = npNowMs();
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            break;
        } else {
            drop(c, "connection failed");
            return;
        }
    }
    if (c.outStart == c.out.size()) {
        c.out.clear();
        // The written front of the buffer is cut off only past 65536 bytes, since moving the rest
        // down after each partial write would cost more than the space is worth.
        c.outStart = 0;
    } else if (c.outStart > 65536) {
        c.out.erase(c.out.begin(), c.out.begin() + std::ptrdiff_t(c.outStart));
        c.outStart = 0;
    }
    // Marks were added in order of offset, so the first unfinished one ends the search.
    size_t done = 0;
    while (done < c.marks.size() && c.marks[done].endOffset <= c.written)
        ++done;
    const std::vector<Mark> finished(c.marks.begin(), c.marks.begin() + std::ptrdiff_t(done));
    // Taken off the connection before they are completed, so that a later drop cannot complete the
    // same sends a second time.
    c.marks.erase(c.marks.begin(), c.marks.begin() + std::ptrdiff_t(done));
    for (const Mark& m : finished)
        completeSend(m.sendId, npOk);
    if (c.out.size() - c.outStart > kMaxUnsent) {
        drop(c, "does not read what it is sent");
        return;
    }
    // A refused or listed caller is let go only after the last byte of its answer has been handed
    // to the socket.
    if (c.closeWhenSent && c.out.empty())
        drop(c, nullptr);
}

// Called once for each frame of an asynchronous send and once by send itself; the last call posts
// the result. A send to three machines starts at 4, so it reports after the third frame is through
// and send has given up its own share.
void npSession::completeSend(uint32_t sendId, npResult result) {
    const auto it = sends_.find(sendId);
    if (it == sends_.end())
        return;
    PendingSend& s = it->second;
    // A failure is kept even if other machines got the message, because a later npOk does not
    // overwrite it.
    if (result != npOk)
        s.result = result;
    if (s.remaining > 1) {
        --s.remaining;
        return;
    }
    npSysSendCompleteMessage m{};
    m.type = npSysSendComplete;
    m.from = s.from;
    m.to = s.to;
    m.flags = s.flags;
    m.messageId = s.messageId;
    m.context = s.context;
    m.result = s.result;
    // The sender may have left since, and the message then goes to the machine's first local
    // player.
    const Player* sender = find(s.from);
    const npPlayerId addressee = sender && sender->local ? s.from : systemAddressee();
    // s refers into the map, so the message is filled in completely before the entry is erased.
    sends_.erase(it);
    mailbox_.postSystem(addressee, &m, sizeof m);
}

// Completes the sends still waiting on this connection as lost. Without it an asynchronous send to
// a dropped machine would never report.
void npSession::dropMarks(Connection& c) {
    const std::vector<Mark> marks = std::move(c.marks);
    c.marks.clear();
    for (const Mark& m : marks)
        completeSend(m.sendId, npErrConnectionLost);
}

// Destroys c, so what is needed later is copied out first. What follows depends on the role: a
// lost host ends the session or starts migration, and a host that loses a joined machine removes
// that machine's players. A null reason drops without a report.
void npSession::drop(Connection& c, const char* reason) {
    if (reason)
        npReport("netplay: %s %s; connection dropped", npAddressText(c.peer).c_str(), reason);
    const uint32_t id = c.id;
    const uint32_t machine = c.machine;
    const bool wasJoined = c.joined;
    const bool wasHost = c.toHost;
    const bool wasWelcomed = c.welcomed;
    dropMarks(c);
    connections_.erase(id); // c is gone from here on
    if (wasHost) {
        // While the session closes or is already lost there is nothing left to migrate.
        if (stopping_ || lost_)
            return;
        if (!(desc_.flags & npSessionMigrateHost)) {
            hostLost(reason ? reason : "closed");
        } else if (wasWelcomed && rejoinList_.empty() && successors_.empty()) {
            // Only an established host starts a new round. If a call is still unanswered, its list
            // incomplete or successors left over, the branch below carries on with the round
            // already begun.
            migrate();
        } else {
            // The machine called to take over did not: it counts as gone, the next is called.
            removeMachine(hostMachine_, false);
            callSuccessor();
        }
        return;
    }
    if (!host_ || !wasJoined)
        return;
    removeMachine(machine, true);
}

void npSession::hostLost(const char*) {
    // Several paths can end here, and the lost message must be posted only once.
    if (lost_)
        return;
    lost_ = true;
    npSysSessionLostMessage m{npSysSessionLost};
    mailbox_.postSystem(systemAddressee(), &m, sizeof m);
    // removePlayer changes players_, so the ids are collected first. Local players stay, and the
    // owner still destroys them itself.
    std::vector<npPlayerId> remote;
    for (const Player& p : players_)
        if (!p.local)
            remote.push_back(p.id);
    for (npPlayerId p : remote)
        removePlayer(p, false);
    // Wakes threads waiting in createPlayer, whose condition also checks lost_.
    answered_.notify_all();
}

void npSession::postPlayerMessage(npSystemMessageType type, const Player& p) {
    npSysPlayerMessage m{};
    m.type = type;
    m.player = p.id;
    m.flags = p.flags & npPlayerServer;
    npSetName(m.name, p.name.c_str());
    mailbox_.postSystem(systemAddressee(), &m, sizeof m);
}

// Erases the player first and posts last, so the system message never goes to the player that has
// just left. An unknown id is ignored.
void npSession::removePlayer(npPlayerId id, bool tellJoiners) {
    const auto it = std::find_if(players_.begin(), players_.end(),
                                 [id](const Player& p) { return p.id == id; });
    if (it == players_.end())
        return;
    // A copy, because the messages below need its name and flags after it has been erased.
    const Player gone = *it;
    players_.erase(it);
    // Once the lost host's last player is gone its broadcasts can no longer be delivered, as
    // takeTail needs a sender that is still listed.
    if (leftHost_ && gone.machine == leftHost_ &&
        std::none_of(players_.begin(), players_.end(),
                     [&](const Player& p) { return p.machine == leftHost_; }))
        forgetTail();
    // Takes away the signal and the waiting application messages, so that nothing is delivered or
    // fired for a player that no longer exists.
    if (gone.local) {
        mailbox_.removeSignal(id);
        mailbox_.dropFor(id);
    }
    if (tellJoiners) {
        npFrame f;
        f.type = npFramePlayerRemove;
        f.player = id;
        for (auto& [cid, c] : connections_)
            if (c->joined && !c->toHost)
                queueFrame(*c, f);
    }
    postPlayerMessage(npSysDestroyPlayer, gone);
}

void npSession::removeMachine(uint32_t machine, bool tellJoiners) {
    std::vector<npPlayerId> owned;
    for (const Player& p : players_)
        if (p.machine == machine && !p.local)
            owned.push_back(p.id);
    for (npPlayerId p : owned)
        removePlayer(p, tellJoiners);
    // Port 0 tells the others that the machine is gone. One that offered no listening port was
    // never in the list, so erase gives 0 and nothing is sent.
    if (machines_.erase(machine) && tellJoiners)
        for (auto& [cid, c] : connections_)
            if (c->joined && !c->toHost)
                queueMachine(*c, machine, 0);
}

void npSession::queueMachine(Connection& c, uint32_t machine, uint16_t port) {
    npFrame f;
    f.type = npFrameMachine;
    f.machine = machine;
    const auto at = machines_.find(machine);
    if (port && at != machines_.end())
        std::memcpy(f.address, &at->second.sin_addr, 4);
    f.port = port;
    queueFrame(c, f);
}

void npSession::deliverLocal(npPlayerId from, npPlayerId to, const uint8_t* data, uint32_t size) {
    mailbox_.postApp(from, to, data, size);
}

// The order is fixed: welcome, players, machines, end of list. handshake and rejoinListed drop or
// abandon a host that answers otherwise.
void npSession::sendWelcome(Connection& c) {
    npFrame welcome;
    welcome.type = npFrameWelcome;
    welcome.desc = desc_;
    welcome.desc.currentPlayers = uint32_t(players_.size());
    welcome.machine = c.machine;
    welcome.hostMachine = self_;
    // Tells a rejoining machine how many of the lost host's broadcasts this one has, so that it
    // can send those beyond that number.
    welcome.heard = leftHost_ ? tailCount_ : 0;
    queueFrame(c, welcome);
    for (const Player& p : players_) {
        npFrame add;
        add.type = npFramePlayerAdd;
        add.player = p.id;
        add.flags = p.flags & npPlayerServer;
        // These players were there before the caller, so it is not to report them as newly
        // created.
        add.announce = false;
        add.machine = p.machine;
        npSetName(add.name, p.name.c_str());
        queueFrame(c, add);
    }
    // Number 0 is a caller that only lists players and is not told where the machines are. A
    // joining machine finds its own entry in the list too, which is how callSuccessor later knows
    // that its turn has come.
    if (c.machine)
        for (const auto& [m, where] : machines_)
            queueMachine(c, m, ntohs(where.sin_port));
    npFrame end;
    end.type = npFrameListEnd;
    queueFrame(c, end);
}

void npSession::sendHostList(Connection& c) {
    sendWelcome(c);
}

void npSession::timers(uint64_t now) {
    // A drop in the loop erases from connections_ and may add a call to a successor, so the loop
    // runs over a copy of the ids.
    std::vector<uint32_t> ids;
    for (const auto& [id, c] : connections_)
        ids.push_back(id);
    const uint64_t patience = uint64_t(config_.connectTimeoutMs) + config_.silenceTimeoutMs;
    // While nothing is read nobody can be heard: silence counts from when reading resumes.
    const bool listening = reading();
    const bool resumed = listening && !listened_;
    listened_ = listening;
    for (uint32_t id : ids) {
        Connection* c = connection(id);
        if (!c)
            continue;
        // Runs in each round of a pause and once more on resuming, so a peer gets the full silence
        // limit from the moment it can be heard again.
        if (!listening || resumed)
            c->lastHeardMs = std::max(c->lastHeardMs, now);
        const bool behind = c->out.size() - c->outStart >= kBehindBytes;
        // Zero stands for not behind. The time is set when the backlog first reaches 1 MiB and
        // cleared as soon as it falls below.
        if (!behind)
            c->behindSinceMs = 0;
        else if (!c->behindSinceMs)
            c->behindSinceMs = now;
        if (now > c->lastHeardMs + config_.silenceTimeoutMs) {
            drop(*c, "was silent too long");
        } else if (behind && now > c->behindSinceMs + config_.silenceTimeoutMs) {
            drop(*c, "does not read what it is sent");
        } else if (c->heldHello && now > c->openedMs + patience) {
            drop(*c, "waited too long for this machine to take over");
        } else if (c->toHost && !c->welcomed && now > c->openedMs + patience) {
            drop(*c, "did not take over in time");
        } else if (!c->joined && !c->closeWhenSent && !c->heldHello &&
                   now > c->openedMs + config_.connectTimeoutMs) {
            drop(*c, "said no hello in time");
        } else if ((c->joined || c->heldHello) && !c->connecting && c->outStart == c->out.size() &&
                   now >= c->lastSentMs + config_.heartbeatMs) {
            // Sent only when nothing else waits in the buffer, since data on its way shows life
            // just as well. The flush renews lastSentMs and with it the next due time.
            npFrame beat;
            beat.type = npFrameHeartbeat;
            queueFrame(*c, beat);
            flush(*c);
        }
    }
    expireAbsentees(now);
    // Its waiting time may have run out with no frame arriving to trigger it.
    settleTail(false);
}

// ---- migration ----

void npSession::migrate() {
    const uint32_t old = hostMachine_;
    // A host lost before an earlier one's broadcasts were settled: that one's players go now.
    if (leftHost_)
        removeMachine(leftHost_, false);
    // The old host's players stay until the new host has settled what each machine heard of them.
    machines_.erase(old);
    if (std::any_of(players_.begin(), players_.end(),
                    [&](const Player& p) { return p.machine == old && !p.local; }))
        leftHost_ = old;
    else
        forgetTail();
    successors_.clear();
    // The map is in order of machine number, so machines with the same list call the same
    // successor without having to agree on it.
    for (const auto& [m, where] : machines_)
        successors_.push_back(m);
    callSuccessor();
}

// Works through the list until a call is under way, this machine's own turn comes, or nobody is
// left. A call that fails later comes back here through drop.
void npSession::callSuccessor() {
    while (!successors_.empty()) {
        const uint32_t next = successors_.front();
        successors_.erase(successors_.begin());
        if (next == self_) {
            takeOver();
            return;
        }
        const auto where = machines_.find(next);
        if (where == machines_.end())
            continue;
        // Does not block, because the session's lock is held; serveConnections picks up the result
        // of the connect.
        npSocket sock(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
        bool connecting = false;
        if (sock.valid() && ::connect(sock.fd(), reinterpret_cast<const sockaddr*>(&where->second),
                                      sizeof where->second) != 0) {
            connecting = errno == EINPROGRESS;
            if (!connecting)
                sock.reset();
        }
        if (!sock.valid()) {
            removeMachine(next, false);
            continue;
        }
        auto c = std::make_unique<Connection>();
        c->id = nextConnection_++;
        c->socket = std::move(sock);
        c->peer = where->second;
        // joined and toHost without welcomed marks a call not yet answered, and handleAtJoiner
        // sends its frames to rejoinListed.
        c->joined = c->toHost = true;
        c->connecting = connecting;
        c->openedMs = c->lastHeardMs = c->lastSentMs = npNowMs();
        // Set before the answer comes, because drop uses it to strike out a machine that fails to
        // take over.
        hostMachine_ = next;
        npReport("netplay: the host is gone; machine %u calls machine %u to take over",
                 unsigned(self_), unsigned(next));
        npFrame hello;
        hello.type = npFrameHello;
        hello.purpose = npHelloRejoin;
        hello.application = desc_.application;
        hello.instance = desc_.instance;
        hello.machine = self_;
        hello.listenPort = gamePort_;
        hello.heard = leftHost_ ? tailCount_ : 0;
        // May be queued before the connect is done: flush writes nothing while connecting is set,
        // and the hello goes out first afterwards.
        queueFrame(*c, hello);
        connections_[c->id] = std::move(c);
        return;
    }
    hostLost("no machine left to take over");
}

// Turns this joined machine into the host under the lock. The listed machines are awaited until
// absentUntilMs_, and their players stay in the session meanwhile.
void npSession::takeOver() {
    npReport("netplay: the host is gone; machine %u takes over", unsigned(self_));
    host_ = true;
    hostMachine_ = self_;
    // Only reported, because the session can go on without being found by enumeration.
    if (openResponders() != npOk)
        npReport("netplay: cannot answer enumeration on %s, UDP port %u",
                 config_.listenAddress.c_str(), unsigned(config_.enumPort));
    absent_.clear();
    // New machines are numbered from above the highest in the list, so that they do not take the
    // number of one still expected back.
    uint32_t highest = self_;
    for (const auto& [m, where] : machines_) {
        highest = std::max(highest, m);
        if (m != self_)
            absent_.push_back(m);
    }
    nextMachine_ = highest + 1;
    absentUntilMs_ = npNowMs() + config_.connectTimeoutMs + config_.silenceTimeoutMs;
    std::random_device source;
    nextPlayer_ = source() | 0x100u;
    npSysHostMessage m{npSysHost};
    mailbox_.postSystem(systemAddressee(), &m, sizeof m);
    // The calls that came before this machine knew it was to take over.
    std::vector<uint32_t> held;
    // Collected first, since answering a call may drop connections.
    for (const auto& [id, c] : connections_)
        if (c->heldHello)
            held.push_back(id);
    for (uint32_t id : held) {
        Connection* c = connection(id);
        if (!c)
            continue;
        c->heldHello = false;
        // The held hello was already consumed, so it is built again from what was kept of it. With
        // host_ now true, helloAtHost decides on it instead of holding it again.
        npFrame hello;
        hello.type = npFrameHello;
        hello.purpose = npHelloRejoin;
        hello.application = desc_.application;
        hello.instance = desc_.instance;
        hello.machine = c->machine;
        hello.heard = c->tailHeard;
        helloAtHost(*c, hello);
        // Frames that followed the hello were left in the reader, and nothing but this call would
        // bring them up if the peer stays quiet.
        if ((c = connection(id)))
            readFrames(*c);
    }
    settleTail(false);
}

// Numbers the broadcast and keeps the latest within both limits: with 1024 entries kept, number
// 1025 pushes out the oldest. tailCount_ goes on counting whatever is thrown away.
void npSession::keepTail(npPlayerId from, const uint8_t* data, uint32_t size) {
    TailEntry e;
    while (!tail_.empty() && (tail_.size() >= kTailKept || tailBytes_ + size > kTailBytes)) {
        e = std::move(tail_.front()); // its buffer is used again
        tail_.pop_front();
        tailBytes_ -= e.bytes.size();
    }
    e.index = ++tailCount_;
    e.from = from;
    e.bytes.assign(data, data + size);
    tailBytes_ += size;
    tail_.push_back(std::move(e));
}

// Sends the kept entries numbered above after: with 7 given and 10 counted, these are 8, 9 and 10.
// The payload points into the entry, and queueFrame encodes it into the connection's buffer.
void npSession::sendTail(Connection& c, uint32_t after) {
    npReport("netplay: machine %u hands machine %u the lost host's broadcasts %u to %u",
             unsigned(self_), unsigned(c.machine ? c.machine : hostMachine_), unsigned(after + 1),
             unsigned(tailCount_));
    npFrame f;
    f.type = npFrameTail;
    for (const TailEntry& e : tail_) {
        if (e.index <= after)
            continue;
        f.index = e.index;
        f.from = e.from;
        f.payload = e.bytes.data();
        f.payloadSize = uint32_t(e.bytes.size());
        queueFrame(c, f);
    }
}

// Accepts only the very next number: with 7 counted, 8 is delivered, while 7 is a repeat and 9
// would leave a gap. Several machines may therefore send the same entries and the players still
// get each one once.
void npSession::takeTail(const npFrame& f) {
    // One this machine has, or one it cannot place (the other kept no more): nothing to do.
    if (!leftHost_ || f.index != tailCount_ + 1)
        return;
    const Player* sender = find(f.from);
    if (!sender || sender->machine != leftHost_)
        return;
    for (const Player& p : players_)
        if (p.local)
            deliverLocal(f.from, p.id, f.payload, f.payloadSize);
    // Kept and counted here as well, so that a new host can pass it on to machines that have less.
    keepTail(f.from, f.payload, f.payloadSize);
}

// Ends the wait for the lost host's broadcasts on the new host. It is called whenever something
// may have changed and does nothing until the absentees are back, and those that heard more have
// sent it, or the time is up. force skips the waiting.
void npSession::settleTail(bool force) {
    if (!host_ || !leftHost_)
        return;
    if (!force && npNowMs() < absentUntilMs_) {
        if (!absent_.empty())
            return;
        for (const auto& [id, c] : connections_)
            if (c->rejoined && c->tailHeard > tailCount_)
                return; // what it has more is on its way
    }
    // The missing broadcasts are queued before the players are removed. In the other order the
    // receivers would no longer know the sender, and takeTail would ignore them.
    for (auto& [id, c] : connections_) {
        if (!c->rejoined)
            continue;
        if (c->tailHeard < tailCount_)
            sendTail(*c, c->tailHeard);
        c->rejoined = false;
    }
    // Copied, because removing the last of its players makes removePlayer call forgetTail, which
    // sets leftHost_ to 0.
    const uint32_t left = leftHost_;
    npReport("netplay: machine %u's last %u broadcasts settled; its players go", unsigned(left),
             unsigned(tailCount_));
    removeMachine(left, true);
    forgetTail();
}

void npSession::forgetTail() {
    tail_.clear();
    tailBytes_ = 0;
    tailCount_ = 0;
    leftHost_ = 0;
}

// Machines that did not call in time are removed with their players. settleTail, which timers runs
// next, then no longer waits for them.
void npSession::expireAbsentees(uint64_t now) {
    if (!host_ || absent_.empty() || now < absentUntilMs_)
        return;
    const std::vector<uint32_t> gone = std::move(absent_);
    absent_.clear();
    for (uint32_t m : gone) {
        npReport("netplay: machine %u did not join the new host in time", unsigned(m));
        removeMachine(m, true);
    }
}

// Reads the answer of a machine called to take over: the welcome first, then the same list a new
// joiner gets. Anything out of turn drops the connection, and drop goes on to the next successor.
void npSession::rejoinListed(Connection& c, const npFrame& f) {
    if (!c.welcomed) {
        if (f.type == npFrameRefuse) {
            // A refusal is treated like a machine that is gone.
            drop(c, "refused to take over");
        } else if (f.type != npFrameWelcome || f.machine != self_ ||
                   f.hostMachine != hostMachine_ || f.desc.instance != desc_.instance) {
            drop(c, "answered the call out of turn");
        } else {
            c.welcomed = true;
            // The new host counts fewer broadcasts than this machine, so it gets the rest now and
            // can pass them on before it settles.
            if (leftHost_ && tailCount_ > f.heard)
                sendTail(c, f.heard);
            rejoinList_.clear();
            rejoinListMachines_.clear();
            // An empty list still marks the call as answered.
            rejoinList_.push_back(infoOf(0, 0, "", 0));
        }
        return;
    }
    switch (f.type) {
    case npFramePlayerAdd:
        // An announced player is news and not part of the list, so it leaves the switch and counts
        // as out of turn.
        if (f.announce)
            break;
        rejoinList_.push_back(infoOf(f.player, f.flags, f.name, f.machine));
        return;
    case npFrameMachine:
        if (f.port == 0)
            break;
        machines_[f.machine] = machineAddress(f.address, f.port);
        rejoinListMachines_.push_back(f.machine);
        return;
    case npFrameListEnd:
        rejoinEnded(c);
        return;
    default:
        break;
    }
    drop(c, "sent its list out of turn");
}

void npSession::rejoinEnded(Connection&) {
    // The first entry is only the mark that the call was answered. Clearing the list sends later
    // frames to the normal handling, and with successors_ empty as well the next loss starts a new
    // round.
    std::vector<PlayerInfo> list(rejoinList_.begin() + 1, rejoinList_.end());
    rejoinList_.clear();
    successors_.clear();
    // Machines the new host does not know are gone, and so are players it does not list.
    std::vector<uint32_t> unknown;
    // Collected before erasing, since the loop runs over the same map.
    for (const auto& [m, where] : machines_)
        if (std::find(rejoinListMachines_.begin(), rejoinListMachines_.end(), m) ==
            rejoinListMachines_.end())
            unknown.push_back(m);
    for (uint32_t m : unknown)
        machines_.erase(m);
    rejoinListMachines_.clear();
    std::vector<npPlayerId> gone;
    // Local players are kept even if the new host does not list them; only remote ones can be
    // found gone here.
    for (const Player& p : players_)
        if (!p.local && std::none_of(list.begin(), list.end(),
                                     [&](const PlayerInfo& i) { return i.id == p.id; }))
            gone.push_back(p.id);
    for (npPlayerId id : gone)
        removePlayer(id, false);
    // Players this machine had not heard of before the change are added and reported as created.
    for (const PlayerInfo& i : list) {
        if (find(i.id))
            continue;
        Player p;
        p.id = i.id;
        p.flags = i.flags;
        p.name = i.name;
        p.machine = i.machine;
        players_.push_back(p);
        postPlayerMessage(npSysCreatePlayer, p);
    }
}

// ---- frames ----

void npSession::handleFrame(Connection& c, const npFrame& f) {
    if (c.toHost)
        handleAtJoiner(c, f);
    else
        handleAtHost(c, f);
}

// Decides on the first frame of a connection: refuse, hold, answer with a list, or take in. A
// refusal is queued and the connection closed once it is written, so that the caller learns the
// reason.
void npSession::helloAtHost(Connection& c, const npFrame& f) {
    if (f.type != npFrameHello) {
        drop(c, "spoke before saying hello");
        return;
    }
    npFrame refuse;
    refuse.type = npFrameRefuse;
    if (f.version != npProtocolVersion) {
        refuse.result = npErrUnsupported;
    } else if (f.application != desc_.application || f.instance != desc_.instance) {
        refuse.result = npErrNoSessions;
    } else if (f.purpose == npHelloRejoin) {
        const auto known = machines_.find(f.machine);
        // The call must come from where that machine was when the first host knew it.
        const bool fromIt = known != machines_.end() && f.machine != self_ &&
                            known->second.sin_addr.s_addr == c.peer.sin_addr.s_addr;
        // The caller may have noticed the loss before this machine did. The hello is held, not
        // refused, because a refusal would make the caller strike this machine out and go on to
        // the next.
        if (!host_ && fromIt && !connectionOf(f.machine)) {
            // This machine may be about to take over: the call waits until it knows.
            c.heldHello = true;
            c.machine = f.machine;
            c.tailHeard = f.heard;
            return;
        }
        // Each machine is let back in once: its entry is erased on success, so a second call under
        // the same number is refused.
        const auto awaited = std::find(absent_.begin(), absent_.end(), f.machine);
        if (!host_ || !fromIt || awaited == absent_.end()) {
            refuse.result = npErrAccessDenied;
        } else {
            absent_.erase(awaited);
            c.machine = f.machine;
            c.joined = true;
            c.rejoined = true;
            c.tailHeard = f.heard;
            sendWelcome(c);
            settleTail(false);
            return;
        }
    } else if (!host_) {
        refuse.result = npErrNoSessions;
    } else if (f.purpose == npHelloListPlayers) {
        // The caller stays without a number and unjoined, and the connection closes after the list
        // is written.
        sendHostList(c);
        c.closeWhenSent = true;
        return;
    } else {
        npSessionDesc d = desc_;
        d.currentPlayers = uint32_t(players_.size());
        if (!npSessionAvailable(d))
            refuse.result = npErrNoNewPlayers;
    }
    if (refuse.result != npOk) {
        queueFrame(c, refuse);
        c.closeWhenSent = true;
        return;
    }
    c.joined = true;
    c.machine = nextMachine_++;
    if (f.listenPort) {
        // The address is the one the host sees, but its port belongs to this connection, so the
        // listening port from the hello replaces it.
        sockaddr_in where = c.peer;
        where.sin_port = htons(f.listenPort);
        machines_[c.machine] = where;
        // The others learn of the newcomer as a possible successor. The newcomer itself is left
        // out, as its own list comes with the welcome.
        for (auto& [cid, other] : connections_)
            if (other->joined && !other->toHost && cid != c.id)
                queueMachine(*other, c.machine, f.listenPort);
    }
    sendWelcome(c);
}

// Handles what a joined machine sends. A machine may speak only for players of its own, and one
// that does otherwise is dropped.
void npSession::handleAtHost(Connection& c, const npFrame& f) {
    if (!c.joined) {
        helloAtHost(c, f);
        return;
    }
    switch (f.type) {
    case npFrameHeartbeat:
        return;
    // The new player is queued to the asking machine before the reply, because that machine looks
    // the id up when the reply arrives and drops the connection if it is unknown.
    case npFrameCreateRequest: {
        npFrame reply;
        reply.type = npFrameCreateReply;
        reply.request = f.request;
        if (f.flags & npPlayerServer) {
            reply.result = npErrAccessDenied;
        } else if ((desc_.flags & npSessionJoinDisabled) ||
                   (desc_.maxPlayers && players_.size() >= desc_.maxPlayers)) {
            reply.result = npErrCantAddPlayer;
        } else {
            Player p;
            p.id = newPlayerId();
            p.flags = 0;
            p.name = f.name;
            p.machine = c.machine;
            players_.push_back(p);
            npFrame add;
            add.type = npFramePlayerAdd;
            add.player = p.id;
            add.flags = 0;
            add.machine = p.machine;
            npSetName(add.name, f.name);
            for (auto& [cid, other] : connections_) {
                if (!other->joined || other->toHost)
                    continue;
                // The asking machine is not to report its own player as created; its createPlayer
                // call returns it.
                add.announce = cid != c.id;
                queueFrame(*other, add);
            }
            reply.player = p.id;
            postPlayerMessage(npSysCreatePlayer, p);
        }
        queueFrame(c, reply);
        return;
    }
    case npFrameDestroyRequest: {
        const Player* p = find(f.player);
        if (!p || p->machine != c.machine) {
            drop(c, "asked to destroy a player of another machine");
            return;
        }
        removePlayer(f.player, true);
        return;
    }
    case npFrameTail:
        // Broadcasts of the lost host are taken only from a machine that has rejoined and is not
        // yet settled. Each may be the one settleTail was waiting for.
        if (c.rejoined) {
            takeTail(f);
            settleTail(false);
        }
        return;
    case npFrameApp: {
        const Player* sender = find(f.from);
        if (!sender || sender->machine != c.machine || sender->local) {
            drop(c, "claimed a player of another machine as sender");
            return;
        }
        if (f.to == 0) {
            for (const Player& p : players_)
                if (p.local)
                    deliverLocal(f.from, p.id, f.payload, f.payloadSize);
            // The sender's machine is left out, since send has already delivered to its other
            // local players.
            for (auto& [cid, other] : connections_)
                if (other->joined && !other->toHost && cid != c.id)
                    queueFrame(*other, f);
            return;
        }
        const Player* target = find(f.to);
        if (!target)
            return; // it left while the message was on its way
        if (target->local)
            deliverLocal(f.from, f.to, f.payload, f.payloadSize);
        else if (Connection* owner = connectionOf(target->machine))
            queueFrame(*owner, f);
        return;
    }
    default:
        drop(c, "sent a frame only a host may send");
        return;
    }
}

// Handles what the host sends. The first test catches both stages of a rejoin: no welcome yet, or
// a list still being read.
void npSession::handleAtJoiner(Connection& c, const npFrame& f) {
    if (!c.welcomed || !rejoinList_.empty()) {
        rejoinListed(c, f);
        return;
    }
    switch (f.type) {
    case npFrameHeartbeat:
        return;
    case npFramePlayerAdd: {
        if (find(f.player)) {
            drop(c, "announced a player twice");
            return;
        }
        Player p;
        p.id = f.player;
        p.flags = f.flags;
        p.name = f.name;
        p.machine = f.machine;
        players_.push_back(p);
        if (f.announce)
            postPlayerMessage(npSysCreatePlayer, p);
        return;
    }
    case npFramePlayerRemove:
        if (!find(f.player)) {
            drop(c, "removed an unknown player");
            return;
        }
        removePlayer(f.player, false);
        return;
    case npFrameMachine:
        if (f.port == 0)
            machines_.erase(f.machine);
        else
            machines_[f.machine] = machineAddress(f.address, f.port);
        return;
    case npFrameCreateReply: {
        // The reply is valid only for a player that was added before it and is not yet local.
        Player* p = f.result == npOk ? find(f.player) : nullptr;
        if (f.result == npOk && (!p || p->local)) {
            drop(c, "answered a create with an unknown player");
            return;
        }
        const auto it = creates_.find(f.request);
        if (p) {
            p->local = true;
            // The entry is missing when createPlayer gave up waiting. Only now is the player
            // marked local, so the signal is set here too, before a message for it can arrive.
            if (it != creates_.end()) {
                mailbox_.setSignal(p->id, it->second.signal);
            } else {
                // Nobody waits for it any more: let it go again.
                p->leaving = true;
                npFrame destroy;
                destroy.type = npFrameDestroyRequest;
                destroy.player = p->id;
                queueFrame(c, destroy);
            }
        }
        if (it != creates_.end()) {
            it->second.done = true;
            it->second.result = npResult(f.result);
            it->second.id = f.player;
            answered_.notify_all();
        }
        return;
    }
    case npFrameApp: {
        const Player* sender = find(f.from);
        if (!sender || sender->local) {
            drop(c, "relayed a message from a sender that is not a remote player");
            return;
        }
        if (f.to == 0) {
            for (const Player& p : players_)
                if (p.local)
                    deliverLocal(f.from, p.id, f.payload, f.payloadSize);
            // One tail holds the broadcasts of one host, so nothing is added while those of an
            // earlier host are still unsettled.
            if (sender->machine == hostMachine_ && !leftHost_)
                keepTail(f.from, f.payload, f.payloadSize);
            return;
        }
        const Player* target = find(f.to);
        if (!target || !target->local) {
            drop(c, "relayed a message for a player that is not here");
            return;
        }
        deliverLocal(f.from, f.to, f.payload, f.payloadSize);
        return;
    }
    case npFrameTail:
        takeTail(f);
        return;
    case npFrameSessionDesc: {
        desc_ = f.desc;
        npSysSessionDescMessage m{};
        m.type = npSysSessionDesc;
        m.desc = desc_;
        m.desc.currentPlayers = uint32_t(players_.size());
        mailbox_.postSystem(systemAddressee(), &m, sizeof m);
        return;
    }
    default:
        drop(c, "sent a frame only a joining machine may send");
        return;
    }
}

// ---- calls of the owner ----

npSessionDesc npSession::desc() const {
    std::lock_guard<std::mutex> guard(lock_);
    npSessionDesc d = desc_;
    d.currentPlayers = uint32_t(players_.size());
    return d;
}

// The instance and application ids stay as they were, since joined machines and rejoin calls are
// matched by them.
npResult npSession::setDesc(const npSessionDesc& d) {
    std::lock_guard<std::mutex> guard(lock_);
    if (!host_)
        return npErrAccessDenied;
    desc_.flags = d.flags;
    desc_.maxPlayers = d.maxPlayers;
    desc_.user1 = d.user1;
    desc_.user2 = d.user2;
    std::memcpy(desc_.name, d.name, sizeof desc_.name);
    desc_.name[npMaxNameLength] = 0;
    npFrame f;
    f.type = npFrameSessionDesc;
    f.desc = desc_;
    f.desc.currentPlayers = uint32_t(players_.size());
    for (auto& [id, c] : connections_)
        if (c->joined && !c->toHost)
            queueFrame(*c, f);
    // The frames are only queued here; the socket thread writes them when it wakes.
    wake();
    return npOk;
}

// A host creates the player on the spot. A joined machine must ask the host, which gives out the
// ids, and waits for the reply, so this must not be called on the socket thread: nobody would be
// left to read the answer.
npResult npSession::createPlayer(npPlayerId& id, const char* name, npReceiveSignal signal,
                                 uint32_t flags) {
    if (name && std::strlen(name) > npMaxNameLength)
        return npErrInvalidParams;
    if (flags & ~uint32_t(npPlayerServer))
        return npErrInvalidFlags;
    std::unique_lock<std::mutex> lock(lock_);
    if (lost_)
        return npErrSessionLost;
    if (host_) {
        // A session has at most one server player.
        if ((flags & npPlayerServer) &&
            std::any_of(players_.begin(), players_.end(),
                        [](const Player& p) { return p.flags & npPlayerServer; }))
            return npErrCantCreatePlayer;
        if (desc_.maxPlayers && players_.size() >= desc_.maxPlayers)
            return npErrCantAddPlayer;
        Player p;
        p.id = newPlayerId();
        p.flags = flags;
        p.name = name ? name : "";
        p.machine = self_;
        p.local = true;
        players_.push_back(p);
        mailbox_.setSignal(p.id, signal);
        npFrame add;
        add.type = npFramePlayerAdd;
        add.player = p.id;
        add.flags = flags;
        add.announce = true;
        add.machine = self_;
        npSetName(add.name, name);
        for (auto& [cid, c] : connections_)
            if (c->joined && !c->toHost)
                queueFrame(*c, add);
        id = p.id;
        wake();
        return npOk;
    }
    if (flags & npPlayerServer)
        return npErrAccessDenied; // only the host's machine has the server player
    Connection* c = hostLink();
    if (!c)
        return npErrSessionLost;
    const uint32_t request = nextRequest_++;
    // Entered before the request goes out, so that the reply finds where to put its result.
    creates_[request].signal = signal;
    npFrame f;
    f.type = npFrameCreateRequest;
    f.request = request;
    f.flags = flags;
    npSetName(f.name, name);
    queueFrame(*c, f);
    wake();
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(config_.connectTimeoutMs);
    // The wait lets go of the lock, which the socket thread needs to handle the reply.
    answered_.wait_until(lock, deadline, [&] { return creates_[request].done || lost_; });
    const PendingCreate done = creates_[request];
    // Erased even after a timeout. A reply that comes later finds no entry, and handleAtJoiner
    // then asks the host to destroy the player again.
    creates_.erase(request);
    if (!done.done)
        return lost_ ? npErrSessionLost : npErrTimeout;
    if (done.result == npOk)
        id = done.id;
    return done.result;
}

npResult npSession::destroyPlayer(npPlayerId id) {
    npMailbox::DeferSignals defer;
    std::lock_guard<std::mutex> guard(lock_);
    Player* p = find(id);
    if (!p || p->leaving)
        return npErrInvalidPlayer;
    if (!p->local) {
        if (!host_)
            return npErrAccessDenied;
        // The host expels the player's machine, as it does a machine that went silent.
        if (p->machine == leftHost_)
            settleTail(true);
        else if (Connection* c = connectionOf(p->machine))
            drop(*c, "was expelled by the host");
        else
            removeMachine(p->machine, true);
        wake();
        return npOk;
    }
    // Without a host to ask, the player is removed at once. Only a host has others to tell.
    Connection* link = host_ || lost_ ? nullptr : hostLink();
    if (!link) {
        removePlayer(id, host_);
        wake();
        return npOk;
    }
    // The player stays listed until the host's removal frame arrives. Until then the mark refuses
    // a second destroy and any further send from it.
    p->leaving = true;
    npFrame f;
    f.type = npFrameDestroyRequest;
    f.player = id;
    queueFrame(*link, f);
    wake();
    return npOk;
}

std::vector<npSession::PlayerInfo> npSession::players() const {
    std::lock_guard<std::mutex> guard(lock_);
    std::vector<PlayerInfo> list;
    for (const Player& p : players_)
        list.push_back(infoOf(p.id, reportedFlags(p), p.name.c_str(), p.machine));
    return list;
}

bool npSession::findPlayer(npPlayerId id, PlayerInfo& out) const {
    std::lock_guard<std::mutex> guard(lock_);
    const Player* p = find(id);
    if (!p)
        return false;
    out = infoOf(p->id, reportedFlags(*p), p->name.c_str());
    return true;
}

npResult npSession::send(npPlayerId from, npPlayerId to, uint32_t flags, const void* data,
                         uint32_t size, void* context, uint32_t* messageId) {
    if (size > npMaxMessageSize)
        return npErrSendTooBig;
    if (size && !data)
        return npErrInvalidParams;
    if (flags & ~uint32_t(npSendGuaranteed | npSendAsync))
        return npErrInvalidFlags;
    // Declared before the guard and so destroyed after it: the signals of local deliveries fire
    // once the lock is released.
    npMailbox::DeferSignals defer;
    std::lock_guard<std::mutex> guard(lock_);
    if (lost_)
        return npErrSessionLost;
    const Player* sender = find(from);
    if (!sender || !sender->local || sender->leaving)
        return npErrInvalidPlayer;
    const Player* target = to ? find(to) : nullptr;
    if (to && !target)
        return npErrInvalidPlayer;
    const bool async = flags & npSendAsync;
    // Zero means that no completion is wanted, and queueFrame then sets no mark.
    const uint32_t sendId = async ? nextSend_++ : 0;
    const uint32_t id = nextMessageId_++;
    if (messageId)
        *messageId = id;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);

    // A broadcast reaches the other local players directly and never the sender itself.
    if (to == 0) {
        for (const Player& p : players_)
            if (p.local && p.id != from)
                deliverLocal(from, p.id, bytes, size);
    } else if (target->local) {
        deliverLocal(from, to, bytes, size);
    }

    npFrame f;
    f.type = npFrameApp;
    f.from = from;
    f.to = to;
    // Points at the caller's data. queueFrame encodes it into the connection's buffer, so the
    // caller may use its memory again on return, even for an asynchronous send.
    f.payload = bytes;
    f.payloadSize = size;
    uint32_t frames = 0;
    std::vector<uint32_t> touched;
    if (host_) {
        // The host sends straight to the machines concerned: every joined one for a broadcast, or
        // just the target's. A joined machine hands the message to the host, which relays it.
        for (auto& [cid, c] : connections_) {
            if (!c->joined || c->toHost || (to != 0 && target->machine != c->machine))
                continue;
            queueFrame(*c, f, sendId);
            touched.push_back(cid);
            ++frames;
        }
    } else if (to == 0 || !target->local) {
        // While the host is being replaced there may be no connection: the message is lost, as
        // one that the lost host had not passed on.
        if (Connection* c = hostLink()) {
            queueFrame(*c, f, sendId);
            touched.push_back(c->id);
            ++frames;
        }
    }
    if (async) {
        PendingSend& s = sends_[sendId];
        s.from = from;
        s.to = to;
        s.flags = flags;
        s.messageId = id;
        s.context = context;
        // The extra one keeps the count from reaching zero before the entry is complete. A send
        // that needed no frame starts at 1 and is reported as done right here.
        s.remaining = frames + 1; // the last one is taken off just below
        completeSend(sendId, npOk);
    }
    // Write now if the socket takes it, so that a send costs no thread switch; what is left
    // goes out from the socket thread. A batch writes when it ends.
    if (t_batch.session == this) {
        // Within a batch only connections with 65536 bytes or more waiting are written now; the
        // others are noted once each for endBatch.
        std::vector<uint32_t> now;
        for (uint32_t cid : touched) {
            const Connection* c = connection(cid);
            if (c && c->out.size() - c->outStart >= kBatchBytes)
                now.push_back(cid);
            else if (c && std::find(t_batch.touched.begin(), t_batch.touched.end(), cid) ==
                              t_batch.touched.end())
                t_batch.touched.push_back(cid);
        }
        touched = std::move(now);
    }
    writeOut(touched);
    return async ? npPending : npOk;
}

void npSession::writeOut(const std::vector<uint32_t>& ids) {
    bool unsent = false;
    for (uint32_t cid : ids) {
        if (Connection* c = connection(cid)) {
            flush(*c);
            if (Connection* still = connection(cid))
                unsent = unsent || still->outStart < still->out.size();
        }
    }
    // The socket thread's poll did not ask for writability when these bytes were queued, so it
    // must build its list again to see them out.
    if (unsent)
        wake();
}

void npSession::beginBatch() {
    if (t_batch.session && t_batch.session != this)
        return; // one session's batch at a time: another's sends are written at once
    t_batch.session = this;
    ++t_batch.depth;
}

void npSession::endBatch() {
    // Does nothing for a session whose batch is not the open one, and an inner end only lowers the
    // depth.
    if (t_batch.session != this || --t_batch.depth > 0)
        return;
    const std::vector<uint32_t> touched = std::move(t_batch.touched);
    // The batch is closed before the writing starts, so the thread is free to open another.
    // writeOut skips connections that have gone since.
    t_batch = OpenBatch();
    npMailbox::DeferSignals defer;
    std::lock_guard<std::mutex> guard(lock_);
    writeOut(touched);
}
