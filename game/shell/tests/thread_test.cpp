// The worker thread class: message order and the idle callback, posting at once after the
// start, ending by request with the owner's lock free afterwards, plain workers, the fields a
// body sees, exit from inside the body, posting while a worker stops, an owner holding a lock
// the worker wants, a route search stopped through its abort flag, and many starts and exits.
#include "shell/thread.h"

#include "rfroutemanager.h"
#include "syscriticalsection.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// The message number the tests post; the posting test also uses the next one up for its second
// poster.
constexpr uint32_t kRequest = 0x8000;

// Waits up to ten seconds for a condition that another thread makes true.
template <class Condition> bool eventually(Condition condition) {
    // A steady clock, so that setting the system time cannot shorten or stretch the wait.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The condition is tested before the deadline, so one that already holds returns true without
    // sleeping.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        sys::sleep(1);
    }
    return true;
}

// Written by the worker and read by the test. The entries need the mutex; the two counters are
// atomic so that a test can poll them without taking it.
struct Log {
    std::mutex mutex;
    std::vector<std::string> entries;
    std::atomic<int> idles{0};
    std::atomic<int> messages{0};

    void add(const std::string& s) {
        std::lock_guard<std::mutex> lock(mutex);
        entries.push_back(s);
    }
    // Returns a copy made under the lock, so the caller can walk it while the worker goes on
    // logging.
    std::vector<std::string> snapshot() {
        std::lock_guard<std::mutex> lock(mutex);
        return entries;
    }
};

// The entry is added before the count goes up, so a test that sees messages reach n will also find
// the nth entry.
void logMessage(void* data, const sys::ThreadMessage& m) {
    Log* log = static_cast<Log*>(data);
    log->add(std::string("m").append(std::to_string(m.wParam)));
    ++log->messages;
}

void logIdle(void* data) {
    Log* log = static_cast<Log*>(data);
    // One entry per run of idle calls is enough to show where they ran.
    {
        // Looking at the last entry and appending must happen under one lock. Calling add from
        // here would lock the same non-recursive mutex twice.
        std::lock_guard<std::mutex> lock(log->mutex);
        if (log->entries.empty() || log->entries.back() != "idle")
            log->entries.push_back("idle");
    }
    // Raised after the entry is in, so idles above 0 means that "idle" is already in the log.
    ++log->idles;
    // Keeps a worker with nothing to do from spinning through its idle callback.
    sys::sleep(1);
}

} // namespace

TEST(WorkerThread, AMessagePostedRightAfterTheStartArrives) {
    Log log;
    thread worker("waysmith");
    // The calls of this class return true on failure, so ASSERT_FALSE means that the start worked.
    // The same holds for post, start, setPriority and getTimes.
    ASSERT_FALSE(worker.start_message_loop(nullptr, logMessage, &log, 0));
    // A message loop worker has no event; a plain worker started with start does.
    EXPECT_EQ(worker.event, nullptr);
    EXPECT_NE(worker.threadId, 0u);
    // Posted with no wait in between: the start must not return before the worker can take
    // messages, or this one would be lost.
    EXPECT_FALSE(worker.post(kRequest, 1, 0));
    ASSERT_TRUE(eventually([&] { return log.messages == 1; }));
    EXPECT_EQ(worker.running.load(), 1);
    worker.exit();
    EXPECT_EQ(worker.running.load(), 0);
    EXPECT_EQ(worker.handle, nullptr);
    // With no idle callback given, the log holds nothing but the message.
    EXPECT_EQ(log.snapshot(), std::vector<std::string>{"m1"});
}

TEST(WorkerThread, MessagesKeepTheirOrderAndIdleRunsBetweenThem) {
    Log log;
    thread worker("waysmith");
    ASSERT_FALSE(worker.start_message_loop(logIdle, logMessage, &log, 0));
    ASSERT_TRUE(eventually([&] { return log.idles > 0; }));
    for (int i = 1; i <= 3; ++i) {
        ASSERT_FALSE(worker.post(kRequest, uintptr_t(i), 0));
        ASSERT_TRUE(eventually([&] { return log.messages == i; }));
        // Counted after the message: a further idle call ran after it.
        const int idles = log.idles;
        // Waiting for an idle call after each of the first three messages is what makes the head
        // of the log predictable for the check at the end.
        ASSERT_TRUE(eventually([&] { return log.idles > idles; }));
    }
    // A burst is handled in order.
    for (int i = 4; i <= 40; ++i)
        ASSERT_FALSE(worker.post(kRequest, uintptr_t(i), 0));
    ASSERT_TRUE(eventually([&] { return log.messages == 40; }));
    worker.exit();

    std::vector<std::string> withoutIdle;
    const std::vector<std::string> entries = log.snapshot();
    // How many idle runs fall inside the burst depends on timing, so they are dropped before the
    // order of the messages is compared.
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i] != "idle")
            withoutIdle.push_back(entries[i]);
    }
    // Must hold before the loop below, which indexes 40 entries.
    ASSERT_EQ(withoutIdle.size(), 40u);
    for (int i = 1; i <= 40; ++i)
        EXPECT_EQ(withoutIdle[size_t(i - 1)], std::string("m").append(std::to_string(i)));
    // Idle ran before the first message and between the first three.
    const std::vector<std::string> head(entries.begin(), entries.begin() + 6);
    // Runs of idle calls are merged by logIdle, so exactly one "idle" stands before each of the
    // first three messages.
    EXPECT_EQ(head, (std::vector<std::string>{"idle", "m1", "idle", "m2", "idle", "m3"}));
}

namespace {

// inside is set while the lock is held and left after it was given back, so the pair shows how far
// the body has come.
struct Owner {
    sys::CriticalSection lock;
    std::atomic<bool> inside{false};
    std::atomic<bool> left{false};
};

// The sleep keeps the lock held long enough for the test to find it taken and to call exit while
// the body is still busy.
void holdTheLock(void* data, const sys::ThreadMessage&) {
    Owner* o = static_cast<Owner*>(data);
    o->lock.enter();
    o->inside = true;
    sys::sleep(100);
    o->lock.leave();
    o->left = true;
}

std::atomic<bool> g_free{false};

// Has to run on a thread of its own: the critical section lets its holder enter again, so a try by
// the holder would prove nothing.
uint32_t tryTheLock(void* data) {
    Owner* o = static_cast<Owner*>(data);
    g_free = o->lock.tryEnter();
    // Gives the lock straight back, so that the probe leaves no trace for a later check.
    if (g_free)
        o->lock.leave();
    return 0;
}

bool lockIsFreeForAnotherThread(Owner& o) {
    g_free = false;
    sys::ThreadHandle t = sys::createThread(tryTheLock, &o);
    // The result is read only after the probing thread has ended.
    sys::waitForThread(t, sys::kInfinite);
    sys::closeThread(t);
    return g_free;
}

} // namespace

TEST(WorkerThread, ExitReturnsAfterTheBodyLeftWithTheLockFree) {
    Owner owner;
    thread worker("waysmith");
    ASSERT_FALSE(worker.start_message_loop(nullptr, holdTheLock, &owner, 0));
    ASSERT_FALSE(worker.post(kRequest, 0, 0));
    ASSERT_TRUE(eventually([&] { return owner.inside.load(); }));
    // The worker is still in its 100 ms sleep with the lock held.
    EXPECT_FALSE(lockIsFreeForAnotherThread(owner));
    worker.exit();
    // exit was called in the middle of the body, so left being true shows that exit waited for the
    // body to finish rather than cutting it off.
    EXPECT_TRUE(owner.left);
    EXPECT_EQ(worker.running.load(), 0);
    EXPECT_TRUE(lockIsFreeForAnotherThread(owner));
    EXPECT_GE(worker.exitTime, worker.creationTime);
    EXPECT_GT(worker.exitTime, 0u);
}

TEST(WorkerThread, ExitWakesAWaitingWorker) {
    Log log;
    thread worker("waysmith");
    ASSERT_FALSE(worker.start_message_loop(nullptr, logMessage, &log, 0));
    // The start may return before the worker marks itself running, so the test waits for that
    // first.
    ASSERT_TRUE(eventually([&] { return worker.running == 1; }));
    sys::sleep(20); // well inside its wait for a message
    const auto start = std::chrono::steady_clock::now();
    worker.exit();
    // The worker has no message to wake it, so exit itself must end its wait; a loop left asleep
    // would keep exit from returning.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(worker.running.load(), 0);
    EXPECT_TRUE(log.snapshot().empty());
    EXPECT_TRUE(worker.post(kRequest, 0, 0)) << "nothing to post to after exit";
}

namespace {

std::atomic<int> g_bodyRuns{0};

void returnsAtOnce(void*) {
    ++g_bodyRuns;
}

// Gets its own worker object as data. The count rises only after the event was signalled, so it
// also proves the wake-up.
void waitsForItsEvent(void* data) {
    thread* self = static_cast<thread*>(data);
    sys::waitForEvent(self->event, sys::kInfinite);
    ++g_bodyRuns;
}

} // namespace

TEST(WorkerThread, APlainWorkerWhoseBodyReturnedIsClosedByExit) {
    g_bodyRuns = 0;
    thread worker("file read");
    ASSERT_FALSE(worker.start(returnsAtOnce, nullptr, 0));
    ASSERT_NE(worker.event, nullptr);
    ASSERT_NE(worker.handle, nullptr);
    // Waits on the thread itself instead of calling exit, to look at the state in between: the
    // body has returned and running is 0, but the handle and the event stay open until exit closes
    // them.
    ASSERT_TRUE(sys::waitForThread(worker.handle, sys::kInfinite));
    EXPECT_EQ(worker.running.load(), 0);
    EXPECT_EQ(g_bodyRuns.load(), 1);
    worker.exit();
    EXPECT_EQ(worker.handle, nullptr);
    EXPECT_EQ(worker.event, nullptr);
    // The object can start again after exit.
    ASSERT_FALSE(worker.start(returnsAtOnce, nullptr, 0));
    // Called right after the start; the count of 2 below shows that the body still ran in full.
    worker.exit();
    EXPECT_EQ(g_bodyRuns.load(), 2);
}

TEST(WorkerThread, APlainWorkerIsWokenThroughItsEventAtExit) {
    g_bodyRuns = 0;
    thread worker("file read");
    ASSERT_FALSE(worker.start(waitsForItsEvent, &worker, 0));
    // Makes sure that the thread is up before exit is called.
    ASSERT_TRUE(eventually([&] { return worker.running == 1; }));
    // The body waits without a time limit, so this returns only if exit signals the event.
    worker.exit();
    EXPECT_EQ(g_bodyRuns.load(), 1);
    EXPECT_EQ(worker.running.load(), 0);
}

// A refused start must leave the object as it was: after two refusals the handle is still null and
// a proper start succeeds.
TEST(WorkerThread, StartsThatAreRefused) {
    Log log;
    thread worker("waysmith");
    EXPECT_TRUE(worker.post(kRequest, 0, 0)) << "not started";
    EXPECT_TRUE(worker.start_message_loop(nullptr, logMessage, &log, 4)) << "suspended start";
    EXPECT_EQ(worker.handle, nullptr);
    EXPECT_TRUE(worker.start(nullptr, nullptr, 0));
    ASSERT_FALSE(worker.start_message_loop(nullptr, logMessage, &log, 0));
    // A second start on a running worker is refused, and the first one carries on until exit.
    EXPECT_TRUE(worker.start_message_loop(nullptr, logMessage, &log, 0)) << "already running";
    worker.exit();
    worker.exit(); // a second exit has nothing left to do
}

TEST(WorkerThread, PriorityAndTimes) {
    Log log;
    thread worker("waysmith");
    EXPECT_TRUE(worker.setPriority(sys::kThreadPriorityLowest)) << "not started";
    // With no thread there are no times to read, so this fails like the priority call above it.
    EXPECT_TRUE(worker.getTimes());
    ASSERT_FALSE(worker.start_message_loop(nullptr, logMessage, &log, 0));
    EXPECT_EQ(worker.getPriority(), sys::kThreadPriorityNormal);
    EXPECT_GT(worker.creationTime, 0u);
    // Stays 0 while the worker runs; the creation time is there as soon as the start returns.
    EXPECT_EQ(worker.exitTime, 0u);
    EXPECT_FALSE(worker.setPriority(sys::kThreadPriorityBelowNormal));
    EXPECT_EQ(worker.getPriority(), sys::kThreadPriorityBelowNormal);
    // A value that is refused must leave the earlier priority in force, which the next line
    // checks.
    EXPECT_TRUE(worker.setPriority(7));
    EXPECT_EQ(worker.getPriority(), sys::kThreadPriorityBelowNormal);
    EXPECT_FALSE(worker.getTimes());
    // The destructor ends the worker.
}

namespace {

// Copies of what the body saw, to compare with the object afterwards. The start values, null, 0
// and -100, differ from what the test expects, so a field that was not filled shows up.
struct Seen {
    thread* self = nullptr;
    std::atomic<sys::ThreadHandle> handle{nullptr};
    std::atomic<uint32_t> threadId{0};
    std::atomic<int32_t> priority{-100};
    std::atomic<uint64_t> created{0};
};

// Reads at once and without waiting, so the start must have filled these fields before it lets the
// body run.
void readsItsFields(void* data) {
    Seen* seen = static_cast<Seen*>(data);
    seen->handle = seen->self->handle;
    seen->threadId = seen->self->threadId;
    seen->priority = seen->self->priority;
    seen->created = seen->self->creationTime;
}

} // namespace

TEST(WorkerThread, TheBodySeesItsHandleIdPriorityAndTimesFromItsFirstInstruction) {
    // Repeated 20 times because a body that outruns the starting thread would show itself only now
    // and then.
    for (int i = 0; i < 20; ++i) {
        thread worker("file read");
        Seen seen;
        seen.self = &worker;
        ASSERT_FALSE(worker.start(readsItsFields, &seen, 0));
        // The comparison needs the body finished but the worker not yet exited, since exit sets
        // the handle to null.
        ASSERT_TRUE(sys::waitForThread(worker.handle, sys::kInfinite));
        EXPECT_EQ(seen.handle.load(), worker.handle);
        EXPECT_EQ(seen.threadId.load(), worker.threadId);
        EXPECT_NE(seen.threadId.load(), 0u);
        EXPECT_EQ(seen.priority.load(), sys::kThreadPriorityNormal);
        EXPECT_EQ(seen.created.load(), worker.creationTime);
        EXPECT_GT(seen.created.load(), 0u);
        worker.exit();
    }
}

namespace {

// asked is set once the body's own exit call has returned, left when the body is done.
struct SelfStopping {
    thread* self = nullptr;
    std::atomic<bool> asked{false};
    std::atomic<bool> left{false};
};

// A thread cannot wait for its own end, so exit called from inside only asks for the stop and
// returns. The sleep then keeps the body alive, so that the owner's exit has something to wait
// for.
void stopsItselfThenWorksOn(void* data) {
    SelfStopping* s = static_cast<SelfStopping*>(data);
    s->self->exit();
    s->asked = true;
    sys::sleep(100);
    s->left = true;
}

void stopsItselfOnAMessage(void* data, const sys::ThreadMessage&) {
    stopsItselfThenWorksOn(data);
}

} // namespace

// Inside the worker, exit raises the stop request but keeps the handle. The owner's later exit
// does the waiting, closes the handle and clears the request.
TEST(WorkerThread, AWorkerThatEndsItselfIsStillWaitedForByItsOwner) {
    for (bool messageLoop : {true, false}) {
        SCOPED_TRACE(messageLoop ? "message loop" : "plain worker");
        SelfStopping s;
        thread worker("waysmith");
        s.self = &worker;
        if (messageLoop) {
            ASSERT_FALSE(worker.start_message_loop(nullptr, stopsItselfOnAMessage, &s, 0));
            ASSERT_FALSE(worker.post(kRequest, 0, 0));
        } else {
            ASSERT_FALSE(worker.start(stopsItselfThenWorksOn, &s, 0));
        }
        ASSERT_TRUE(eventually([&] { return s.asked.load(); }));
        EXPECT_TRUE(worker.stopRequested());
        EXPECT_NE(worker.handle, nullptr) << "the owner still has the worker to wait for";
        EXPECT_TRUE(worker.post(kRequest, 0, 0)) << "a stopping worker takes no requests";
        worker.exit();
        EXPECT_TRUE(s.left) << "exit returned only after the body had left";
        EXPECT_EQ(worker.running.load(), 0);
        EXPECT_EQ(worker.handle, nullptr);
        // Cleared again, so the ended worker is back in the state from which it can be started.
        EXPECT_FALSE(worker.stopRequested());
    }
}

namespace {

struct Blocking {
    std::atomic<bool> inside{false};
    std::atomic<bool> release{false};
};

// Does not look at stop requests, so an exit on this worker cannot return before release is set.
// That holds the stopping phase open for as long as the test needs it.
void blocksUntilReleased(void* data, const sys::ThreadMessage&) {
    Blocking* b = static_cast<Blocking*>(data);
    b->inside = true;
    while (!b->release)
        sys::sleep(1);
}

} // namespace

TEST(WorkerThread, PostingWhileTheWorkerStopsIsRefusedSafely) {
    Blocking b;
    thread worker("waysmith");
    ASSERT_FALSE(worker.start_message_loop(nullptr, blocksUntilReleased, &b, 0));
    // Another thread posts all along, before, during and after the exit.
    std::atomic<bool> stopPosting{false};
    std::atomic<int> accepted{0};
    std::atomic<int> refused{0};
    // post returning true means refused, which picks the counter. The poster keeps calling while
    // the handle is being closed, the moment that post and exit must agree on.
    std::thread poster([&] {
        while (!stopPosting) {
            (worker.post(kRequest + 1, 0, 0) ? refused : accepted)++;
            sys::sleep(0);
        }
    });
    ASSERT_FALSE(worker.post(kRequest, 0, 0));
    // Needs both: the body is stuck in a message, and the poster has had at least one post
    // accepted before the stop begins.
    ASSERT_TRUE(eventually([&] { return b.inside.load() && accepted.load() > 0; }));
    // The body is busy: exit waits for it on a thread of its own.
    std::thread owner([&] { worker.exit(); });
    // Without this wait the next post could come before the exit has begun and be accepted.
    ASSERT_TRUE(eventually([&] { return worker.stopRequested(); }));
    EXPECT_TRUE(worker.post(kRequest, 0, 0)) << "refused while stopping";
    // Taken before the release, so the later check for a higher count shows that the poster was
    // still running and being refused after this point.
    const int refusedWhileStopping = refused.load();
    b.release = true;
    owner.join();
    EXPECT_EQ(worker.handle, nullptr);
    EXPECT_TRUE(worker.post(kRequest, 0, 0)) << "refused once ended";
    ASSERT_TRUE(eventually([&] { return refused.load() > refusedWhileStopping; }));
    stopPosting = true;
    // The poster uses the worker and the counters by reference, so it has to end before they go
    // out of scope.
    poster.join();
}

namespace {

// result is -1 while undecided, 1 if the lock was entered and 0 if the worker gave up because of a
// stop.
struct LockWanted {
    thread* self = nullptr;
    sys::CriticalSection* lock = nullptr;
    std::atomic<bool> waiting{false};
    std::atomic<int> result{-1};
};

void wantsTheLock(void* data, const sys::ThreadMessage&) {
    LockWanted* w = static_cast<LockWanted*>(data);
    w->waiting = true;
    // Waits for the lock but returns false once a stop is requested; the lock is left only if it
    // was really entered.
    const bool entered = w->self->enterUnlessStopping(*w->lock);
    if (entered)
        w->lock->leave();
    w->result = entered ? 1 : 0;
}

} // namespace

TEST(WorkerThread, AnOwnerHoldingTheLockTheWorkerWaitsForStopsItWithoutAHang) {
    sys::CriticalSection lock;
    thread worker("waysmith");
    LockWanted w;
    w.self = &worker;
    w.lock = &lock;
    ASSERT_FALSE(worker.start_message_loop(nullptr, wantsTheLock, &w, 0));
    // A free lock is taken.
    ASSERT_FALSE(worker.post(kRequest, 0, 0));
    ASSERT_TRUE(eventually([&] { return w.result.load() == 1; }));

    // Back to undecided, so that the second round cannot pass on the results of the first.
    w.result = -1;
    w.waiting = false;
    // From here on the owner holds the lock across exit. With a plain enter in the worker, the
    // owner would wait for the worker and the worker for the lock, and neither would move.
    lock.enter();
    ASSERT_FALSE(worker.post(kRequest, 0, 0));
    ASSERT_TRUE(eventually([&] { return w.waiting.load(); }));
    // waiting is set just before the call, so this gives the worker time to get into the wait
    // itself.
    sys::sleep(20);
    EXPECT_EQ(w.result.load(), -1) << "still waiting for the lock";
    const auto start = std::chrono::steady_clock::now();
    worker.exit();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(w.result.load(), 0) << "the worker gave the lock up and left";
    EXPECT_EQ(worker.running.load(), 0);
    // The holder may enter again, so this succeeds on the owner's thread and makes a second level.
    // That is why two leaves follow.
    EXPECT_TRUE(lock.tryEnter()) << "the owner still holds it";
    lock.leave();
    lock.leave();
}

namespace {

std::atomic<int> g_slowCosts{0};

// A step cost that takes a millisecond: a search over a few thousand cells takes seconds.
float slowCost(rfCQuadTreeNode*, rfCQuadTreeNode*) {
    ++g_slowCosts;
    sys::sleep(1);
    return 1.0f;
}

// abort is the flag shared by both sides: findRoute reads it on the worker's thread while exit
// raises it from the owner's.
struct Router {
    rfCRouteManager manager;
    rfCVehicle vehicle;
    volatile bool abort = false;
    std::atomic<bool> searching{false};
    std::atomic<int> result{-1};
};

void searches(void* data, const sys::ThreadMessage&) {
    Router* r = static_cast<Router*>(data);
    r->searching = true;
    r->result = r->manager.findRoute(r->vehicle, r->abort, RF_FIND_SEARCH) ? 1 : 0;
}

} // namespace

TEST(WorkerThread, ExitStopsARunningRouteSearchThroughItsAbortFlag) {
    Router r;
    // Every cell a leaf of its own, all passable.
    const int side = 64;
    std::vector<uint32_t> cells(size_t(side * side));
    // A checkerboard of two bits: cell (0,0) gets 1, (1,0) and (0,1) get 2, (1,1) gets 1. No block
    // of neighbours is uniform, so the quadtree cannot merge cells and the search stays long.
    for (int i = 0; i < side * side; ++i)
        cells[size_t(i)] = 1u << ((i % side + i / side) % 2);
    ASSERT_TRUE(r.manager.initMap(side, 1));
    r.manager.setAllAttributeData(cells.data());
    r.manager.setCostCallback(slowCost);
    // From the middle of one corner cell to the middle of the opposite one, (0.5, 0.5) to (63.5,
    // 63.5), so the search has the whole map to cross.
    r.vehicle.setStartRoutePoint(rfCRoutePoint(0.5f, 0.5f, RF_LAYER_GROUND));
    r.vehicle.setEndRoutePoint(rfCRoutePoint(side - 0.5f, side - 0.5f, RF_LAYER_GROUND));

    thread worker("waysmith");
    // Given before the start, so the worker has the flag from its first message on.
    worker.setAbortFlag(&r.abort);
    ASSERT_FALSE(worker.start_message_loop(nullptr, searches, &r, 0));
    ASSERT_FALSE(worker.post(kRequest, 0, 0));
    // More than ten costed steps show that the search is well under way and not just about to
    // begin.
    ASSERT_TRUE(eventually([&] { return r.searching.load() && g_slowCosts.load() > 10; }));
    const auto start = std::chrono::steady_clock::now();
    worker.exit();
    // Costing all 64 * 64 = 4096 cells at a millisecond or more each takes over four seconds, so
    // ending within two means that the search was broken off.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_EQ(r.result.load(), 0) << "the search was aborted";
    EXPECT_TRUE(r.abort);
    EXPECT_LT(g_slowCosts.load(), side * side) << "far from every cell costed";
    r.manager.setCostCallback(nullptr);
}

TEST(WorkerThread, ManyStartsAndExits) {
    Log log;
    thread worker("waysmith");
    for (int i = 0; i < 100; ++i) {
        // Odd rounds run with an idle callback and even rounds without, so both ways of waiting
        // for messages are started and stopped.
        ASSERT_FALSE(worker.start_message_loop(i % 2 ? logIdle : nullptr, logMessage, &log, 0));
        ASSERT_FALSE(worker.post(kRequest, uintptr_t(i), 0));
        // Follows the post directly: the stop must not overtake the waiting message, or the total
        // of 100 below would fall short.
        worker.exit();
        ASSERT_EQ(worker.running.load(), 0);
        ASSERT_EQ(worker.handle, nullptr);
    }
    EXPECT_EQ(log.messages.load(), 100) << "a request posted before exit is handled first";
    // The counter is shared with other tests, so it starts from 0 here.
    g_bodyRuns = 0;
    for (int i = 0; i < 100; ++i) {
        ASSERT_FALSE(worker.start(waitsForItsEvent, &worker, 0));
        // exit may signal the event before the body has reached its wait. The signal must last
        // until then, or the body would sleep for good and exit with it.
        worker.exit();
        ASSERT_EQ(worker.event, nullptr);
    }
    EXPECT_EQ(g_bodyRuns.load(), 100);
}
