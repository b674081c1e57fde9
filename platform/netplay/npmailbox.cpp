// Receive queue with test faults.
#include "npmailbox.h"

#include "npsocket.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// The signals held back by the outermost DeferSignals of this thread, if any.
thread_local std::vector<npReceiveSignal>* t_deferred = nullptr;

} // namespace

// Only the outermost one on a thread collects; one made inside it leaves t_deferred alone, and its
// signals wait for the outer one to go.
npMailbox::DeferSignals::DeferSignals() {
    if (!t_deferred) {
        t_deferred = &signals_;
        outermost_ = true;
    }
}

npMailbox::DeferSignals::~DeferSignals() {
    if (!outermost_)
        return;
    // Reset before firing, so that a post made from within a signal fires at once instead of
    // growing the list this loop is walking.
    t_deferred = nullptr;
    for (const npReceiveSignal& s : signals_)
        s.fire(s.context);
}

// Seeding again makes the random draws repeat for the same seed and the same sequence of posts.
void npMailbox::setFaults(const npFaults& faults) {
    std::lock_guard<std::mutex> guard(lock_);
    faults_ = faults;
    random_.seed(faults.seed);
}

void npMailbox::setTimerChanged(const void* owner, std::function<void()> callback) {
    std::lock_guard<std::mutex> guard(lock_);
    timerOwner_ = owner;
    timerChanged_ = std::move(callback);
}

void npMailbox::clearTimerChanged(const void* owner) {
    std::lock_guard<std::mutex> guard(lock_);
    if (timerOwner_ != owner)
        return;
    timerOwner_ = nullptr;
    timerChanged_ = nullptr;
}

void npMailbox::setSignal(npPlayerId player, npReceiveSignal signal) {
    std::lock_guard<std::mutex> guard(lock_);
    signals_[player] = signal;
}

void npMailbox::removeSignal(npPlayerId player) {
    std::lock_guard<std::mutex> guard(lock_);
    signals_.erase(player);
}

// True for about perMille of 1000 calls: with 250 the draws 0 to 249 hit, and with 1000 each draw
// does. A rate of 0 draws nothing, so a fault that is off does not shift the random sequence of
// the others.
bool npMailbox::roll(uint32_t perMille) {
    if (perMille == 0)
        return false;
    return std::uniform_int_distribution<uint32_t>(0, 999)(random_) < perMille;
}

bool npMailbox::full() const {
    std::lock_guard<std::mutex> guard(lock_);
    return full_;
}

// Runs with lock_ held, so it only notes the signal; the caller passes the list to fireAll once
// the lock is released.
void npMailbox::enqueue(Message&& m, Signals& fire) {
    const auto s = signals_.find(m.to);
    if (s != signals_.end() && s->second.fire)
        fire.push_back(s->second);
    queue_.push_back(std::move(m));
}

void npMailbox::fireAll(const Signals& fire) {
    if (t_deferred) {
        t_deferred->insert(t_deferred->end(), fire.begin(), fire.end());
        return;
    }
    for (const npReceiveSignal& s : fire)
        s.fire(s.context);
}

void npMailbox::postSystem(npPlayerId to, const void* data, size_t size) {
    Signals fire;
    {
        std::lock_guard<std::mutex> guard(lock_);
        Message m;
        m.to = to;
        const uint8_t* p = static_cast<const uint8_t*>(data);
        m.bytes.assign(p, p + size);
        enqueue(std::move(m), fire);
    }
    fireAll(fire);
}

// Swaps neighbours: one message is held, the next one is queued, and the held one follows it. Only
// one is held at a time, so while one waits no second reorder is drawn.
void npMailbox::afterDelay(Message&& m, uint64_t nowMs, Signals& fire) {
    if (!holding_ && roll(faults_.reorderPerMille)) {
        held_ = std::move(m);
        holding_ = true;
        heldSinceMs_ = nowMs;
        return;
    }
    enqueue(std::move(m), fire);
    if (holding_) {
        holding_ = false;
        enqueue(std::move(held_), fire);
    }
}

void npMailbox::postApp(npPlayerId from, npPlayerId to, const uint8_t* data, size_t size) {
    Signals fire;
    bool timerChanged = false;
    std::function<void()> notify;
    {
        std::lock_guard<std::mutex> guard(lock_);
        Message m;
        m.from = from;
        m.to = to;
        m.bytes.assign(data, data + size);
        // Counted before the faults are drawn; a lost message is taken off again and a duplicate
        // added once more, so bytes_ covers queued, held and delayed copies.
        bytes_ += size;
        full_ = full_ || bytes_ >= kFullBytes;
        if (!faults_.any()) {
            enqueue(std::move(m), fire);
        } else if (roll(faults_.lossPerMille)) {
            bytes_ -= size;
        } else {
            if (!m.bytes.empty() && roll(faults_.corruptPerMille)) {
                const size_t at =
                    std::uniform_int_distribution<size_t>(0, m.bytes.size() - 1)(random_);
                // Flips a single bit, so the message keeps its length but is sure to differ.
                m.bytes[at] ^= uint8_t(1u << std::uniform_int_distribution<int>(0, 7)(random_));
            }
            const int copies = roll(faults_.duplicatePerMille) ? 2 : 1;
            bytes_ += size * size_t(copies - 1);
            const uint64_t now = npNowMs();
            const bool wasTimed = holding_ || !delayed_.empty();
            for (int i = 0; i < copies; ++i) {
                // All copies but the last are real copies; the last one takes over the buffer.
                Message copy = i + 1 < copies ? m : std::move(m);
                if (faults_.delayMs)
                    delayed_.push_back({now + faults_.delayMs, std::move(copy)});
                else
                    afterDelay(std::move(copy), now, fire);
            }
            // Only the step from nothing timed to something timed needs a call, as otherwise the
            // owner already has a due time to wake for. The callback is copied here and called
            // after the lock is released.
            timerChanged = !wasTimed && (holding_ || !delayed_.empty());
            notify = timerChanged_;
        }
    }
    fireAll(fire);
    if (timerChanged && notify)
        notify();
}

npResult npMailbox::receive(npPlayerId& from, npPlayerId& to, void* buffer, uint32_t& size) {
    std::function<void()> notify;
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (queue_.empty())
            return npErrNoMessages;
        Message& m = queue_.front();
        const uint32_t length = uint32_t(m.bytes.size());
        if (!buffer || size < length) {
            size = length;
            return npErrBufferTooSmall;
        }
        if (length)
            std::memcpy(buffer, m.bytes.data(), length);
        size = length;
        from = m.from;
        to = m.to;
        // System messages have sender 0 and were never counted in bytes_. The min keeps the
        // unsigned counter from wrapping below zero.
        if (m.from != 0)
            bytes_ -= std::min(bytes_, size_t(length));
        queue_.pop_front();
        // Full is set at 4194304 bytes and cleared only at 2097152 or fewer, so that reading from
        // the network does not stop and start with each message.
        if (full_ && bytes_ <= kFullBytes / 2) {
            full_ = false;
            notify = timerChanged_;
        }
    }
    if (notify)
        notify();
    return npOk;
}

uint32_t npMailbox::count(npPlayerId to) const {
    std::lock_guard<std::mutex> guard(lock_);
    if (to == 0)
        return uint32_t(queue_.size());
    return uint32_t(
        std::count_if(queue_.begin(), queue_.end(), [to](const Message& m) { return m.to == to; }));
}

void npMailbox::dropFor(npPlayerId to) {
    std::lock_guard<std::mutex> guard(lock_);
    // Adjusts bytes_ as it decides, which works because remove_if applies it exactly once to each
    // element. System messages stay, whoever they are for.
    const auto gone = [&](const Message& m) {
        const bool drop = m.from != 0 && m.to == to;
        if (drop)
            bytes_ -= std::min(bytes_, m.bytes.size());
        return drop;
    };
    queue_.erase(std::remove_if(queue_.begin(), queue_.end(), gone), queue_.end());
    delayed_.erase(std::remove_if(delayed_.begin(), delayed_.end(),
                                  [&](const Delayed& d) { return gone(d.message); }),
                   delayed_.end());
    if (holding_ && gone(held_))
        holding_ = false;
}

void npMailbox::clear() {
    std::lock_guard<std::mutex> guard(lock_);
    queue_.clear();
    delayed_.clear();
    holding_ = false;
    bytes_ = 0;
    full_ = false;
}

uint64_t npMailbox::nextDueMs() const {
    std::lock_guard<std::mutex> guard(lock_);
    // The largest value stands for nothing due. With a front message due at 1010 and one held
    // since 1000, which is due at 1030, the answer is 1010.
    uint64_t due = std::numeric_limits<uint64_t>::max();
    if (!delayed_.empty())
        due = delayed_.front().dueMs;
    if (holding_)
        due = std::min(due, heldSinceMs_ + kReorderHoldMs);
    return due;
}

void npMailbox::releaseDue(uint64_t nowMs) {
    Signals fire;
    {
        std::lock_guard<std::mutex> guard(lock_);
        // While one delay is in force the deque is in due order, so the loop can stop at the first
        // message not yet due. Each released message still goes through the reorder fault.
        while (!delayed_.empty() && delayed_.front().dueMs <= nowMs) {
            Message m = std::move(delayed_.front().message);
            delayed_.pop_front();
            afterDelay(std::move(m), nowMs, fire);
        }
        // Checked after the delayed messages, which may have overtaken the held one already or
        // caused a new one to be held; a new one waits its full 30 ms from nowMs.
        if (holding_ && nowMs >= heldSinceMs_ + kReorderHoldMs) {
            holding_ = false;
            enqueue(std::move(held_), fire);
        }
    }
    fireAll(fire);
}
