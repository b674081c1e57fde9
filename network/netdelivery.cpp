// netCSystem: guaranteed delivery with sequence numbers and the resend history, the receive
// thread, and the checks every received message passes before its handler.
#include "netsystem.h"

#include "neterror.h"
#include "tistopwatch.h"

#include <cstddef>
#include <cstring>
#include <poll.h>

namespace {

// A refused send is tried again for at most this long, then given up and returned.
constexpr uint32_t kSendRetryMs = 1000;
constexpr uint32_t kSendRetrySleepMs = 5;
constexpr uint32_t kReceiveBufferSize = 1024;

// Failures that another try cannot mend: the target or the session is gone, or the call
// itself is wrong.
bool isLasting(npResult r) {
    switch (r) {
    case npErrInvalidPlayer:
    case npErrInvalidParams:
    case npErrInvalidFlags:
    case npErrInvalidObject:
    case npErrSendTooBig:
    case npErrSessionLost:
    case npErrNoSessions:
    case npErrConnectionLost:
    case npErrPlayerLost:
    case npErrUninitialized:
        return true;
    default:
        return false;
    }
}

// The frame's write batch the calling thread holds open, and for which system. Plain pointers:
// a system kept until the program ends may end the batch after this thread's objects are gone.
thread_local const netCSystem* t_frameBatchOwner = nullptr;
thread_local npInterface::WriteBatch* t_frameBatch = nullptr;

uint32_t readU32(const uint8_t* p, size_t offset) {
    uint32_t v = 0;
    std::memcpy(&v, p + offset, 4);
    return v;
}

} // namespace

void netCSystem::beginFrameBatch() {
    if (t_frameBatchOwner || !directPlay)
        return;
    t_frameBatchOwner = this;
    t_frameBatch = new npInterface::WriteBatch(*directPlay);
}

void netCSystem::endFrameBatch() {
    if (t_frameBatchOwner != this)
        return;
    delete t_frameBatch;
    t_frameBatch = nullptr;
    t_frameBatchOwner = nullptr;
}

npResult netCSystem::sendRaw(uint32_t to, uint32_t flags, const void* bytes, uint32_t length) {
    if (!directPlay)
        return npErrInvalidObject;
    // Only the lock-step's own messages wait for the frame's write; the others (handshakes,
    // requests, answers, chat, files) go at once, after what the frame holds.
    const uint32_t type = length >= 4 ? readU32(static_cast<const uint8_t*>(bytes), 0) : 0;
    if (type != netSYNC && type != netGDATA)
        endFrameBatch();
    uint32_t waited = 0;
    for (;;) {
        const npResult r =
            directPlay->send(myId, to, flags, bytes, length, nullptr, &lastMessageId);
        if (r == npOk || r == npPending)
            return r;
        if (isLasting(r) || waited >= kSendRetryMs) {
            netCError error;
            netCError::report("Send of %s refused",
                              netMessageTypeName(readU32(static_cast<const uint8_t*>(bytes), 0)));
            error.isValid(r, __LINE__);
            return r;
        }
        sys::sleep(kSendRetrySleepMs);
        waited += kSendRetrySleepMs;
    }
}

npResult netCSystem::sendPlain(uint32_t to, uint32_t flags, void* message, uint32_t length) {
    netSealMessage(message, length);
    Hold hold(*this);
    const npResult r = sendRaw(to, flags, message, length);
    if ((r == npOk || r == npPending) && netCError::getErrorLevel() >= 1)
        logSent(static_cast<const uint8_t*>(message), to);
    if (r == npOk || r == npPending)
        ++stats.sent;
    return r;
}

npResult netCSystem::sendGuaranteedDelivery(netCPlayer* to, const void* bytes, int length,
                                            bool isResend) {
    if (!bytes || length < int(sizeof(netMessage)) || length > int(netMaxMessageLength))
        return npErrInvalidParams;
    Hold hold(*this);
    uint8_t buffer[netMaxMessageLength + 1];
    std::memcpy(buffer, bytes, size_t(length));
    uint32_t size = uint32_t(length);
    if (size & 1)
        buffer[size++] = 0;
    if (size > netMaxMessageLength)
        return npErrSendTooBig;
    if (!isResend)
        history.addPacket(buffer, uint16_t(size));
    netSealMessage(buffer, size);
    const uint32_t target = to ? to->getId() : 0;
    const npResult r = sendRaw(target, npSendGuaranteed | npSendAsync, buffer, size);
    if (r != npOk && r != npPending)
        return r;
    if (netCError::getErrorLevel() >= 1)
        logSent(buffer, target);
    ++stats.sent;
    return r;
}

npResult netCSystem::testResend(int sequence, netCPlayer* player) {
    netResendMessage m;
    const uint32_t length = netBuildResend(m, uint32_t(sequence));
    return sendGuaranteedDelivery(player, &m, int(length), true);
}

npResult netCSystem::sendResendRequest(netCPlayer* player) {
    if (!player)
        return npErrInvalidPlayer;
    return testResend(int(player->getRXPacketNumber()), player);
}

namespace {

// The stopwatches are started by the game thread and read by the receive thread.
std::mutex& timerLock() {
    static std::mutex m;
    return m;
}

} // namespace

int64_t netCSystem::resendTimerMs() {
    std::lock_guard<std::mutex> lock(timerLock());
    return m_resendTimer.elapsedMs();
}

int64_t netCSystem::pingTimerMs(bool system) {
    std::lock_guard<std::mutex> lock(timerLock());
    return system ? m_SysPingTimer.elapsedMs() : m_pingTimer.elapsedMs();
}

void netCSystem::startPingTimers() {
    std::lock_guard<std::mutex> lock(timerLock());
    m_pingTimer.start();
    m_SysPingTimer = m_pingTimer;
}

void netCSystem::stopResendTimer() {
    std::lock_guard<std::mutex> lock(timerLock());
    m_resendTimer.stop();
}

void netCSystem::startResendTimer() {
    {
        std::lock_guard<std::mutex> lock(timerLock());
        m_resendTimer.start();
    }
    // Times heard before were read on the stopped timer: everybody counts as heard at its start.
    Hold hold(*this);
    playerList.lock();
    for (int i = 0; i < playerList.getSize(); ++i)
        playerList.getPlayer(i)->setRXWaitTime(0);
    playerList.unlock();
}

bool netCSystem::resendTimerStarted() {
    std::lock_guard<std::mutex> lock(timerLock());
    return m_resendTimer.isRunning();
}

void netCSystem::checkTimeout() {
    if (!resendTimerStarted())
        return;
    Hold hold(*this);
    const int64_t now = resendTimerMs();
    playerList.lock();
    for (int i = 0; i < playerList.getSize(); ++i) {
        netCPlayer* p = playerList.getPlayer(i);
        if (p->getId() == myId || !p->isAlive() || !p->isHuman())
            continue;
        if (now <= p->getRXWaitTime() + resendTimeout)
            continue;
        if (netCError::getErrorLevel() >= 2)
            netCError::report("    old rx wait time = %lld, resend_timeout = %lld new rx wait "
                              "time = %lld",
                              (long long)p->getRXWaitTime(), (long long)resendTimeout,
                              (long long)now);
        p->setRXWaitTime(now);
        sendResendRequest(p);
    }
    playerList.unlock();
}

void netCSystem::getStats(netStats& out) {
    {
        Hold hold(*this);
        out = stats;
    }
    out.gameDataQueued = uint32_t(store.getTotal());
}

void netCSystem::clearStats() {
    Hold hold(*this);
    stats = netStats();
}

int netCSystem::getMessageCount() {
    if (!directPlay)
        return -1;
    uint32_t count = 0;
    if (directPlay->getMessageCount(myId, count) != npOk)
        return -1;
    return int(count);
}

npResult netCSystem::setupConnection(void*, void*) {
    receiveEvent = sys::createEvent(false);
    quitEvent = sys::createEvent(false);
    if (receiveEvent && quitEvent)
        thread = sys::createThread(&netCSystem::receiveThread, this, "jxnet receive");
    if (!thread) {
        netCError::report("E_OUTOFMEMORY");
        shutdownConnection();
        return npErrOutOfMemory;
    }
    threadId = sys::getThreadId(thread);
    return npOk;
}

npResult netCSystem::shutdownConnection() {
    if (thread) {
        sys::setEvent(quitEvent);
        sys::waitForThread(thread, sys::kInfinite);
        sys::closeThread(thread);
        thread = nullptr;
        threadId = 0;
    }
    {
        Hold hold(*this);
        endFrameBatch();
        if (directPlay && myId)
            directPlay->destroyPlayer(myId);
        if (directPlay) {
            directPlay->close();
            directPlay.reset();
        }
    }
    // The interface that fired it is gone: nobody sets the events any more.
    if (receiveEvent)
        sys::closeEvent(receiveEvent);
    if (quitEvent)
        sys::closeEvent(quitEvent);
    receiveEvent = nullptr;
    quitEvent = nullptr;
    currentConnection = -1;
    return npOk;
}

namespace {

// The system draining on this thread, if any: a signal its own handlers' sends fire is for the
// drain under way, which takes the message next.
thread_local const netCSystem* t_draining = nullptr;
// The system whose arrivals this thread waits for, reading the session's connections itself.
thread_local const netCSystem* t_waiting = nullptr;
// The system whose section this thread holds (outermost), how deep, and whether messages came
// meanwhile that it is to handle once it holds the section no more.
thread_local const netCSystem* t_holding = nullptr;
thread_local int t_holds = 0;
thread_local bool t_owed = false;

} // namespace

uint32_t netCSystem::receiveThread(void* context) {
    netCSystem* system = static_cast<netCSystem*>(context);
    for (;;) {
        const sys::WaitResult w =
            sys::waitForEvents(system->receiveEvent, system->quitEvent, sys::kInfinite);
        if (w != sys::kWaitFirst)
            return 0;
        system->receiveMessage();
    }
}

netCSystem::Hold::Hold(netCSystem& s) : s_(s) {
    s_.section.enter();
    held();
}

netCSystem::Hold::Hold(netCSystem& s, std::adopt_lock_t) : s_(s) {
    held();
}

void netCSystem::Hold::held() {
    if (!t_holding)
        t_holding = &s_;
    if (t_holding == &s_)
        ++t_holds;
}

netCSystem::Hold::~Hold() {
    s_.section.leave();
    if (t_holding != &s_ || --t_holds > 0)
        return;
    t_holding = nullptr;
    if (!t_owed)
        return;
    // No lock of the system is held here any more: the handlers run as on the receive thread.
    t_owed = false;
    s_.drainHere(true);
}

void netCSystem::receiveMessage() {
    drainHere(true);
}

bool netCSystem::drainHere(bool mayWait) {
    // Signals that the handlers' own sends fire are for this drain, which takes the messages
    // next.
    const netCSystem* outer = t_draining;
    t_draining = this;
    const bool drained = drainMessages(mayWait);
    t_draining = outer;
    return drained;
}

void netCSystem::messagesWaiting(void* context) {
    netCSystem* system = static_cast<netCSystem*>(context);
    if (t_draining == system)
        return;
    if (t_waiting == system) {
        // The waiting thread read them: it handles them too, one thread switch less than
        // handing them on. It holds no lock, and nobody waits for it while it waits.
        system->drainHere(true);
        return;
    }
    if (t_holding == system && !npOnNetworkThread()) {
        // Queued by a call of this thread under the section (a send's completion above all):
        // handled when that call lets the section go.
        t_owed = true;
        return;
    }
    if (npOnNetworkThread()) {
        // The network thread never waits for the section: the game thread may hold it while
        // closing the session, which joins this thread.
        if (system->drainHere(false))
            return;
    }
    sys::setEvent(system->receiveEvent);
}

void netCSystem::noteArrival() {
    std::lock_guard<std::mutex> lock(arrivalLock);
    ++arrivals;
    // A waiter that noted it itself needs no wake-up, unless another thread waits too.
    const int others = arrivalPollers - (t_waiting == this ? 1 : 0);
    if (others > 0 && !arrivalRaised) {
        arrivalRaised = true;
        arrivalWakeup.raise();
    }
}

uint64_t netCSystem::arrivalCount() {
    std::lock_guard<std::mutex> lock(arrivalLock);
    return arrivals;
}

void netCSystem::waitForArrival(uint64_t seen, uint32_t ms, bool readHere) {
    const int64_t deadline = steadyMs() + ms;
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(arrivalLock);
            if (arrivals != seen)
                return;
            ++arrivalPollers;
        }
        const int64_t left = deadline - steadyMs();
        if (left > 0) {
            // Reading the connections here saves the hop through the network thread; otherwise
            // (or without a session) only the wake-up is watched.
            const netCSystem* outer = t_waiting;
            t_waiting = this;
            npInterface* iface = readHere ? directPlay.get() : nullptr;
            if (!iface || iface->serveWhileWaiting(arrivalWakeup.fd(), uint32_t(left)) != npOk) {
                pollfd p{arrivalWakeup.fd(), POLLIN, 0};
                ::poll(&p, 1, int(left));
            }
            t_waiting = outer;
        }
        {
            std::lock_guard<std::mutex> lock(arrivalLock);
            // The last waiter out takes the wake-up down; no raise can come between.
            if (--arrivalPollers == 0 && arrivalRaised) {
                arrivalRaised = false;
                arrivalWakeup.clear();
            }
            if (arrivals != seen || left <= 0)
                return;
        }
    }
}

bool netCSystem::drainMessages(bool mayWait) {
    // The section is taken for each message, not the whole drain: the game thread's sends slip
    // in between.
    std::vector<uint8_t>& buffer = receiveBuffer;
    for (;;) {
        std::unique_lock<std::mutex> order(drainLock, std::defer_lock);
        uint32_t fileType = kDropped;
        {
            if (mayWait)
                section.enter();
            else if (!section.tryEnter())
                return false;
            Hold hold(*this, std::adopt_lock);
            if (mayWait)
                order.lock();
            else if (!order.try_lock())
                return false;
            // A handler (or the game thread) may have closed the session.
            if (!directPlay)
                return true;
            if (buffer.size() < kReceiveBufferSize)
                buffer.assign(kReceiveBufferSize, 0);
            npPlayerId from = 0;
            npPlayerId to = 0;
            uint32_t size = uint32_t(buffer.size());
            npResult r = directPlay->receive(from, to, buffer.data(), size);
            if (r == npErrBufferTooSmall) {
                buffer.assign(size, 0);
                r = directPlay->receive(from, to, buffer.data(), size);
            }
            if (r == npErrNoMessages)
                return true;
            if (r != npOk || size < 4) {
                netCError::report("Receive ERROR %x %x", unsigned(r), size);
                return true;
            }
            netCPlayer* sender = nullptr;
            if (from == npSystemPlayer)
                handleSystemMessage(buffer.data(), size, from, to);
            else
                fileType = checkApplicationMessage(buffer.data(), size, from, to, sender);
        }
        // Still in order (the drain lock is held), but outside the system's section.
        if (fileType != kDropped)
            handleFileMessage(fileType, buffer.data());
    }
}

const char* netCSystem::playerName(uint32_t id, char* buffer, size_t size) {
    if (id == 0)
        return "ALL PLAYERS";
    const netCPlayer* p = playerList.findPlayer(id);
    if (!p)
        return "Unknown player !!";
    std::snprintf(buffer, size, "%s", p->getName());
    return buffer;
}

void netCSystem::logSent(const uint8_t* m, uint32_t to) {
    char name[64];
    const char* who = playerName(to, name, sizeof name);
    const uint32_t type = readU32(m, 0);
    const uint32_t sequence = readU32(m, 8);
    if (type == netSYNC) {
        netSyncMessage s;
        std::memcpy(&s, m, sizeof s);
        netCError::report("Sent SYNC sq=%d sy=%d ft=%i to %s", int(sequence), int(s.sync),
                          int(s.frameTime), who);
    } else if (type == netRESEND) {
        netCError::report("Sent RESEND sq=%d rs=%d to %s", int(sequence), int(readU32(m, 12)), who);
    } else {
        netCError::report("Sent %s sq=%d to %s", netMessageTypeName(type), int(sequence), who);
    }
}

void netCSystem::logReceived(const uint8_t* m, const netCPlayer* sender) {
    if (!sender) {
        netCError::report("Received message from unknown player !!");
        return;
    }
    const uint32_t type = readU32(m, 0);
    const int sequence = int(readU32(m, 8));
    const int pk = int(sender->getRXPacketNumber());
    const int rc = sender->getRXCount();
    if (type == netSYNC) {
        netSyncMessage s;
        std::memcpy(&s, m, sizeof s);
        netCError::report("Received MSYNC sq=%d sy=%d ft=%i pk=%d rc=%d from %s", sequence,
                          int(s.sync), int(s.frameTime), pk, rc, sender->getName());
    } else if (type == netRESEND) {
        netCError::report("Received RESEND sq=%d pk=%d re=%d rc=%d from %s", sequence, pk,
                          int(readU32(m, 12)), rc, sender->getName());
    } else {
        netCError::report("Received %s sq=%d pk=%d rc=%d from %s", netMessageTypeName(type),
                          sequence, pk, rc, sender->getName());
    }
}

void netCSystem::handleApplicationMessage(const void* message, uint32_t size, uint32_t from,
                                          uint32_t to) {
    if (!message)
        return;
    const uint8_t* m = static_cast<const uint8_t*>(message);
    netCPlayer* sender = nullptr;
    const uint32_t type = checkApplicationMessage(m, size, from, to, sender);
    if (type != kDropped)
        handleFileMessage(type, m);
}

void netCSystem::handleFileMessage(uint32_t type, const uint8_t* m) {
    switch (type) {
    case netFILE:
        onFile(m);
        return;
    case netFILESTART:
        onFileStart(m);
        return;
    case netFILEEND:
        onFileEnd(m);
        return;
    default:
        return;
    }
}

uint32_t netCSystem::checkApplicationMessage(const uint8_t* m, uint32_t size, uint32_t from,
                                             uint32_t to, netCPlayer*& sender) {
    Hold hold(*this);
    char name[64];
    // Too short for its header or its type: nothing of it may be read.
    const uint32_t type = size >= 4 ? readU32(m, 0) : 0xFFFFFFFFu;
    const uint32_t least = netWireLength(type, netMessageLength(type));
    if (size < sizeof(netMessage) || size < least) {
        netCError::error("Dropped a message of %u bytes from %s: too short", size,
                         playerName(from, name, sizeof name));
        return kDropped;
    }
    sender = playerList.findPlayer(from);
    ++stats.received;
    if (!netCheckMessage(m, size)) {
        netCError::report("We have a CRC error in netCSystem");
        if (sender)
            sendResendRequest(sender);
        return kDropped;
    }
    const char* why = nullptr;
    if (!netValidateMessage(m, size, &why)) {
        netCError::error("Dropped %s from %s: %s", netMessageTypeName(type),
                         playerName(from, name, sizeof name), why ? why : "malformed");
        return kDropped;
    }
    if (const netCPlayer* receiver = playerList.findPlayer(to)) {
        if (!receiver->isHuman() && type != netNEWID && type != netNEWID_GOT) {
            --stats.received;
            ++stats.dropped;
            return kDropped;
        }
    }
    if (netCError::getErrorLevel() >= 1)
        logReceived(m, sender);

    if (sender && netIsSequenced(type)) {
        sender->setRXWaitTime(resendTimerMs());
        const uint32_t s = readU32(m, 8);
        const uint32_t e = sender->getRXPacketNumber();
        if (s < e)
            return kDropped;
        if (s == e) {
            sender->updateRX(s);
        } else {
            sendResendRequest(sender);
            // A second copy of a message already handled ahead of its turn.
            if (sender->checkRX(s))
                return kDropped;
            sender->storeRX(s);
            // A sync number vouches for everything its sender sent before it (the orders of
            // its frame above all): it counts only once the gap before it has closed.
            if (type == netSYNC) {
                netSyncMessage sync;
                std::memcpy(&sync, m, sizeof sync);
                sender->holdSync(s, sync.sync, sync.frameTime);
                return kDropped;
            }
        }
    }

    if (type == netFILE || type == netFILESTART || type == netFILEEND) {
        if (sender)
            releaseSyncs(sender);
        return sender ? type : kDropped;
    }
    dispatch(m, size, type, from, sender);
    if (sender)
        releaseSyncs(sender);
    return kDropped;
}

void netCSystem::releaseSyncs(netCPlayer* sender) {
    uint32_t sequence = 0;
    uint8_t number = 0;
    int64_t frameTime = 0;
    while (sender->takeHeldSync(sequence, number, frameTime)) {
        netSyncMessage sync;
        netBuildSync(sync, number, frameTime);
        std::memcpy(reinterpret_cast<uint8_t*>(&sync) + 8, &sequence, 4);
        onSync(reinterpret_cast<const uint8_t*>(&sync), sender);
    }
}

void netCSystem::dispatch(const uint8_t* m, uint32_t size, uint32_t type, uint32_t from,
                          netCPlayer* sender) {
    switch (type) {
    case netCHATSTRING:
        onChat(m, from);
        break;
    case netSEND_PING:
        onPing(m, from, false);
        break;
    case netRETURN_PING:
        onPing(m, from, true);
        break;
    case netSYNC:
        onSync(m, sender);
        break;
    case netGDATA:
        onGameData(m, size, sender);
        break;
    case netRESEND:
        onResend(m, sender);
        break;
    case netNEWID:
        onPlayerInfo(m, from, true);
        break;
    case netNEWID_GOT:
        onNewIdGot(from);
        break;
    case netCOLOURS:
        onPlayerInfo(m, from, false);
        break;
    case netREADY:
        onReady(m, from);
        break;
    case netREQUESTCOLOURS:
        onRequestColours(from);
        break;
    case netSETUP:
        onSetup(m, from);
        break;
    case netGOTSETUP:
        onGotSetup(from);
        break;
    case netREQUESTSETUP:
        onRequestSetup(from);
        break;
    default:
        break;
    }
}

void netCSystem::onResend(const uint8_t* m, netCPlayer* sender) {
    if (!sender)
        return;
    // A request tells nothing of what the asker sent: it does not count as heard from it, or two
    // machines each waiting for the other's next message would keep each other from asking.
    const uint32_t wanted = readU32(m, 12);
    const uint16_t index = history.findPacket(wanted);
    if (index == netCHistory::kNotFound) {
        netCError::report("Couldn't find sq=%d in history", int(wanted));
        return;
    }
    uint8_t bytes[netMaxMessageLength];
    uint16_t length = 0;
    if (!history.getPacket(index, bytes, length))
        return;
    sendGuaranteedDelivery(sender, bytes, length, true);
    if (netCError::getErrorLevel() >= 1)
        netCError::report("Resending sq=%d to %s", int(wanted), sender->getName());
}
