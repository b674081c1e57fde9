// The messages waiting for an interface's local players, oldest first, and the test faults
// done to application messages on their way in (npFaults: loss, duplication, reordering,
// corruption, delay). Each queued message fires the receive signal of the player it is for.
// Safe to use from any thread; signals are fired with no lock held.
#pragma once

#include "npconfig.h"
#include "nptypes.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <random>
#include <vector>

class npMailbox {
  public:
    // While one of these lives on a thread, the signals that thread's posts would fire wait and
    // fire when it goes. An owner that posts while holding a lock of its own makes one before
    // taking the lock, so that a woken receiver does not at once block on that lock.
    class DeferSignals {
      public:
        DeferSignals();
        ~DeferSignals();
        DeferSignals(const DeferSignals&) = delete;
        DeferSignals& operator=(const DeferSignals&) = delete;

      private:
        std::vector<npReceiveSignal> signals_;
        bool outermost_ = false;
    };

    // A message held back by a reorder fault goes on after this long if nothing overtakes it.
    static constexpr uint64_t kReorderHoldMs = 30;
    // Holding this many bytes of application messages the mailbox is full: the owner reads no
    // more from the network until the receiver has taken half of them (it is told then).
    static constexpr size_t kFullBytes = 4u << 20;

    void setFaults(const npFaults& faults);
    // Called when a fault starts holding a message back, so that the owner's timer thread can
    // recompute when to call releaseDue, and when a full mailbox has been half emptied. One
    // owner at a time; clearing names the owner, so that a late clear by a previous owner leaves
    // its successor's callback alone.
    void setTimerChanged(const void* owner, std::function<void()> callback);
    void clearTimerChanged(const void* owner);

    void setSignal(npPlayerId player, npReceiveSignal signal);
    void removeSignal(npPlayerId player);

    // A system message for `to` (0 when there is no local player to address it to).
    void postSystem(npPlayerId to, const void* data, size_t size);
    // An application message; the faults apply.
    void postApp(npPlayerId from, npPlayerId to, const uint8_t* data, size_t size);

    // The oldest message. npErrNoMessages when there is none; npErrBufferTooSmall when it does
    // not fit (it stays queued and size receives its length).
    npResult receive(npPlayerId& from, npPlayerId& to, void* buffer, uint32_t& size);
    // Messages waiting for `to`, or for anybody when `to` is 0 (held-back ones not counted).
    uint32_t count(npPlayerId to) const;
    // Full: see kFullBytes.
    bool full() const;
    // Forgets the application messages for a player that is gone.
    void dropFor(npPlayerId to);
    void clear();

    // Steady-clock time at which held-back messages are due (UINT64_MAX when none).
    uint64_t nextDueMs() const;
    void releaseDue(uint64_t nowMs);

  private:
    struct Message {
        npPlayerId from = 0;
        npPlayerId to = 0;
        std::vector<uint8_t> bytes;
    };
    struct Delayed {
        uint64_t dueMs;
        Message message;
    };
    using Signals = std::vector<npReceiveSignal>;

    bool roll(uint32_t perMille);
    void afterDelay(Message&& m, uint64_t nowMs, Signals& fire);
    void enqueue(Message&& m, Signals& fire);
    static void fireAll(const Signals& fire);

    mutable std::mutex lock_;
    std::deque<Message> queue_;
    size_t bytes_ = 0; // of the application messages queued, held and delayed
    bool full_ = false;
    std::deque<Delayed> delayed_;
    bool holding_ = false;
    Message held_;
    uint64_t heldSinceMs_ = 0;
    npFaults faults_;
    std::mt19937 random_{1};
    std::map<npPlayerId, npReceiveSignal> signals_;
    const void* timerOwner_ = nullptr;
    std::function<void()> timerChanged_;
};
