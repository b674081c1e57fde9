// The network interface: provider choice, enumeration, and the calls into the open session.
#include "npinterface.h"

#include "npaddress.h"
#include "npdiscovery.h"
#include "npsession.h"
#include "npsocket.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <random>
#include <sys/socket.h>

namespace {

// An enumeration repeats its request this often, in case a datagram was lost.
constexpr uint64_t kEnumResendMs = 250;

bool isAnyAddress(const uint8_t bytes[4]) {
    static const uint8_t any[4] = {};
    return std::memcmp(bytes, any, 4) == 0;
}

} // namespace

// The configuration is copied once and is const from then on, so the methods read config_ without
// taking lock_.
npInterface::npInterface() : config_(npGetConfig()) {
    mailbox_.setFaults(config_.faults);
}

npInterface::~npInterface() {
    close();
}

// Hands out a shared reference taken under lock_. The callers then work on the session without the
// lock, and a close() on another thread cannot destroy it under them. Null when no session is
// open.
std::shared_ptr<npSession> npInterface::session() const {
    std::lock_guard<std::mutex> guard(lock_);
    return session_;
}

// The instance alone decides what is the same session, so a host that answers several requests of
// one enumeration appears once, with its newest description.
void npInterface::remember(std::vector<Found>& list, const Found& session) {
    for (Found& known : list)
        if (known.desc.instance == session.desc.instance) {
            known = session;
            return;
        }
    list.push_back(session);
}

// The result points into found_, where a later remember() can move or overwrite it. Hold lock_ for
// the call and copy the entry before letting go, as open and enumPlayers do.
const npInterface::Found* npInterface::found(const npGuid& instance) const {
    for (const Found& f : found_)
        if (f.desc.instance == instance)
            return &f;
    return nullptr;
}

// The address is parsed before the state is looked at, so a malformed one gives npErrInvalidParams
// even on an initialised interface. Only success sets initialized_, so after a failure the call
// can be made again with another address.
npResult npInterface::initializeConnection(const void* address, uint32_t size) {
    npGuid provider;
    if (!npAddressProvider(address, size, provider))
        return npErrInvalidParams;
    char inet[256];
    if (!npAddressInet(address, size, inet, sizeof inet))
        return npErrInvalidParams;
    std::lock_guard<std::mutex> guard(lock_);
    if (initialized_)
        return npErrAlreadyInitialized;
    if (provider == npProviderIpx || provider == npProviderModem || provider == npProviderSerial)
        return npErrUnavailable;
    if (provider != npProviderTcpIp)
        return npErrNoServiceProvider;
    inet_ = inet;
    initialized_ = true;
    return npOk;
}

npResult npInterface::getCaps(npCaps& caps) const {
    caps.flags = npCapsGuaranteed | npCapsAsyncSupported;
    caps.maxMessageSize = npMaxMessageSize;
    caps.maxPlayers = 0;
    return npOk;
}

// Copies the target under lock_, gathers answers on a socket of its own into a local list, then
// merges that list into found_ and calls back. The lock is not held while waiting or during
// callbacks, and the merge comes first, so a callback can already open the session it is shown.
npResult npInterface::enumSessions(const npGuid& application, uint32_t timeoutMs,
                                   SessionCallback callback, void* context) {
    if (!callback)
        return npErrInvalidParams;
    std::string target;
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (!initialized_)
            return npErrUninitialized;
        target = inet_;
    }
    const bool directed = !target.empty();
    const std::string broadcast = config_.broadcastAddress.empty()
                                      ? npBroadcastFor(config_.listenAddress)
                                      : config_.broadcastAddress;
    const std::string& where = directed ? target : broadcast;
    sockaddr_in to{};
    if (!npResolve(where.c_str(), config_.enumPort, to)) {
        npReport("netplay: cannot find the address \"%s\"", where.c_str());
        return npErrNoConnection;
    }
    // The request leaves from the listen address, so that the answers come back there only.
    npSocket sock;
    if (npBindUdp(config_.listenAddress.c_str(), 0, false, sock) != npOk)
        return npErrGeneric;

    std::random_device source;
    npEnumRequest request;
    // A random mark for this call: a reply with another nonce, such as a late answer to an earlier
    // enumeration, is dropped below.
    request.nonce = source();
    request.application = application;
    std::vector<uint8_t> datagram;
    npEncodeEnumRequest(datagram, request);

    std::vector<Found> sessions;
    const uint64_t deadline = npNowMs() + (timeoutMs ? timeoutMs : config_.enumTimeoutMs);
    // Zero makes the first pass send at once. With a timeout of 600 ms, requests go out at about
    // 0, 250 and 500 ms.
    uint64_t nextRequest = 0;
    for (;;) {
        const uint64_t now = npNowMs();
        if (now >= deadline || (directed && !sessions.empty()))
            break;
        if (now >= nextRequest) {
            ::sendto(sock.fd(), datagram.data(), datagram.size(), MSG_NOSIGNAL,
                     reinterpret_cast<const sockaddr*>(&to), sizeof to);
            nextRequest = now + kEnumResendMs;
        }
        pollfd p{sock.fd(), POLLIN, 0};
        // Both times lie after now at this point, so the unsigned difference cannot wrap. At 500
        // ms of 600, with the next request due at 750, the wait is 100 ms.
        const uint64_t wait = std::min(deadline, nextRequest) - now;
        // A timeout and an interrupted poll both go back to the top, where the deadline and the
        // next request are checked again.
        if (::poll(&p, 1, int(wait)) <= 0)
            continue;
        // Takes all waiting datagrams before polling again and leaves when recvfrom fails. This
        // relies on a non-blocking socket: a blocking one would hold the loop here past the
        // deadline.
        for (;;) {
            // One byte more than the largest datagram allowed, so that an oversized one shows a
            // size above npMaxDatagram instead of being cut to one that looks valid.
            uint8_t buf[npMaxDatagram + 1];
            sockaddr_in from{};
            socklen_t len = sizeof from;
            const ssize_t n =
                ::recvfrom(sock.fd(), buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &len);
            if (n < 0)
                break;
            npEnumReply reply;
            if (!npDecodeEnumReply(buf, size_t(n), reply) || reply.nonce != request.nonce ||
                reply.desc.application != application || !npSessionAvailable(reply.desc))
                continue;
            Found f;
            f.desc = reply.desc;
            f.address = from;
            if (!isAnyAddress(reply.hostAddress))
                std::memcpy(&f.address.sin_addr, reply.hostAddress, 4);
            // The sender's port belongs to the enumeration traffic; a join needs the game port the
            // reply names, in network order for sockaddr_in.
            f.address.sin_port = htons(reply.gamePort);
            remember(sessions, f);
        }
    }
    {
        std::lock_guard<std::mutex> guard(lock_);
        // Entries of earlier enumerations stay, so a session that did not answer this time can
        // still be joined or asked for its players.
        for (const Found& f : sessions)
            remember(found_, f);
    }
    for (const Found& f : sessions)
        if (!callback(&f.desc, false, context))
            return npOk;
    callback(nullptr, true, context);
    return npOk;
}

// Checks the state under lock_, then hosts or joins without it, because a join can wait for the
// network and would block every other call meanwhile. The state may have changed by then, so
// session_ is checked a second time before the new session is stored.
npResult npInterface::open(const npSessionDesc& desc, npOpenMode mode) {
    Found where;
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (!initialized_)
            return npErrUninitialized;
        if (session_)
            return npErrAlreadyInitialized;
        if (mode == npOpenJoin) {
            const Found* f = found(desc.instance);
            if (!f)
                return npErrNoSessions;
            where = *f;
        } else if (mode != npOpenCreate) {
            return npErrInvalidFlags;
        }
    }
    std::unique_ptr<npSession> s;
    const npResult r = mode == npOpenCreate
                           ? npSession::host(config_, mailbox_, desc, s)
                           : npSession::join(config_, mailbox_, where.address,
                                             where.desc.application, where.desc.instance, s);
    if (r != npOk)
        return r;
    // s is declared before this guard and so destroyed after it: a session that lost the race is
    // torn down with lock_ already released.
    std::lock_guard<std::mutex> guard(lock_);
    if (session_)
        return npErrAlreadyInitialized; // another thread opened one meanwhile; ours goes
    session_ = std::move(s);
    return npOk;
}

npResult npInterface::close() {
    std::shared_ptr<npSession> s;
    {
        std::lock_guard<std::mutex> guard(lock_);
        // Taking the session out under lock_ makes new calls see none at once, and of two
        // concurrent closes only one gets it. Its teardown then runs without the lock.
        s = std::move(session_);
    }
    if (!s)
        return npOk;
    // The session was given mailbox_ to deliver into, so it is let go before the mailbox is
    // cleared; in the other order, messages arriving in between would be left for the next
    // session.
    s.reset();
    mailbox_.clear();
    return npOk;
}

npResult npInterface::getSessionDesc(npSessionDesc& desc) const {
    const std::shared_ptr<npSession> s = session();
    if (!s)
        return npErrNoSessions;
    desc = s->desc();
    return npOk;
}

npResult npInterface::setSessionDesc(const npSessionDesc& desc) {
    const std::shared_ptr<npSession> s = session();
    return s ? s->setDesc(desc) : npErrNoSessions;
}

npResult npInterface::createPlayer(npPlayerId& id, const char* name, npReceiveSignal signal,
                                   uint32_t flags) {
    const std::shared_ptr<npSession> s = session();
    return s ? s->createPlayer(id, name, signal, flags) : npErrNoSessions;
}

npResult npInterface::destroyPlayer(npPlayerId id) {
    const std::shared_ptr<npSession> s = session();
    return s ? s->destroyPlayer(id) : npErrNoSessions;
}

// The open session answers from its own list. Any other instance must have been found by
// enumSessions before, and its host is asked over the network with lock_ released. With neither a
// session nor an id there is nothing to list.
npResult npInterface::enumPlayers(const npGuid* sessionId, PlayerCallback callback, void* context) {
    if (!callback)
        return npErrInvalidParams;
    const std::shared_ptr<npSession> s = session();
    std::vector<npSession::PlayerInfo> list;
    if (s && (!sessionId || *sessionId == s->desc().instance)) {
        list = s->players();
    } else if (sessionId) {
        Found where;
        {
            std::lock_guard<std::mutex> guard(lock_);
            const Found* f = found(*sessionId);
            if (!f)
                return npErrNoSessions;
            where = *f;
        }
        const npResult r = npSession::listPlayers(config_, where.address, where.desc.application,
                                                  where.desc.instance, list);
        if (r != npOk)
            return r;
    } else {
        return npErrNoSessions;
    }
    // The list is a local copy and no lock is held, so the callback may call back into the
    // interface. Stopping early still counts as npOk.
    for (const npSession::PlayerInfo& p : list)
        if (!callback(p.id, p.name.c_str(), p.flags, context))
            break;
    return npOk;
}

npResult npInterface::getPlayerName(npPlayerId id, char* name, uint32_t& size) const {
    const std::shared_ptr<npSession> s = session();
    npSession::PlayerInfo p;
    if (!s)
        return npErrNoSessions;
    if (!s->findPlayer(id, p))
        return npErrInvalidPlayer;
    const uint32_t needed = uint32_t(p.name.size() + 1);
    const uint32_t room = size;
    // size is the room on entry and the need on return, set before the check so that a call with a
    // null name asks for it. "Host" needs 4 + 1 = 5 bytes.
    size = needed;
    if (!name || room < needed)
        return npErrBufferTooSmall;
    std::memcpy(name, p.name.c_str(), needed);
    return npOk;
}

npResult npInterface::getPlayerFlags(npPlayerId id, uint32_t& flags) const {
    const std::shared_ptr<npSession> s = session();
    npSession::PlayerInfo p;
    if (!s)
        return npErrNoSessions;
    if (!s->findPlayer(id, p))
        return npErrInvalidPlayer;
    flags = p.flags;
    return npOk;
}

npResult npInterface::send(npPlayerId from, npPlayerId to, uint32_t flags, const void* data,
                           uint32_t size, void* context, uint32_t* messageId) {
    const std::shared_ptr<npSession> s = session();
    return s ? s->send(from, to, flags, data, size, context, messageId) : npErrNoSessions;
}

npResult npInterface::serveWhileWaiting(int wakeFd, uint32_t timeoutMs) {
    const std::shared_ptr<npSession> s = session();
    if (!s)
        return npErrNoSessions;
    s->serveWhileWaiting(wakeFd, timeoutMs);
    return npOk;
}

// Keeps the session for the life of the batch, so that endBatch reaches the session that
// beginBatch was called on even if the interface closes it or opens another meanwhile. Without an
// open session the batch does nothing.
npInterface::WriteBatch::WriteBatch(npInterface& owner) : session_(owner.session()) {
    if (session_)
        session_->beginBatch();
}

npInterface::WriteBatch::~WriteBatch() {
    if (session_)
        session_->endBatch();
}

// Goes straight to the mailbox and never looks at session_, so it takes no lock_ and an absent
// session is not an error of its own here.
npResult npInterface::receive(npPlayerId& from, npPlayerId& to, void* buffer, uint32_t& size) {
    return mailbox_.receive(from, to, buffer, size);
}

npResult npInterface::getMessageCount(npPlayerId player, uint32_t& count) const {
    count = mailbox_.count(player);
    return npOk;
}

void npInterface::setFaults(const npFaults& faults) {
    mailbox_.setFaults(faults);
}
