// The worker thread class: message order and the idle callback, posting at once after the
// start, ending by request with the owner's lock free afterwards, and plain workers.
#include "shell/thread.h"

#include "syscriticalsection.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kRequest = 0x8000;

// Waits up to ten seconds for a condition that another thread makes true.
template <class Condition> bool eventually(Condition condition) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        sys::sleep(1);
    }
    return true;
}

struct Log {
    std::mutex mutex;
    std::vector<std::string> entries;
    std::atomic<int> idles{0};
    std::atomic<int> messages{0};

    void add(const std::string& s) {
        std::lock_guard<std::mutex> lock(mutex);
        entries.push_back(s);
    }
    std::vector<std::string> snapshot() {
        std::lock_guard<std::mutex> lock(mutex);
        return entries;
    }
};

void logMessage(void* data, const sys::ThreadMessage& m) {
    Log* log = static_cast<Log*>(data);
    log->add("m" + std::to_string(m.wParam));
    ++log->messages;
}

void logIdle(void* data) {
    Log* log = static_cast<Log*>(data);
    // One entry per run of idle calls is enough to show where they ran.
    {
        std::lock_guard<std::mutex> lock(log->mutex);
        if (log->entries.empty() || log->entries.back() != "idle")
            log->entries.push_back("idle");
    }
    ++log->idles;
    sys::sleep(1);
}

} // namespace

TEST(WorkerThread, AMessagePostedRightAfterTheStartArrives) {
    Log log;
    thread worker("waysmith");
    ASSERT_FALSE(worker.start_message_loop(nullptr, logMessage, &log, 0));
    EXPECT_EQ(worker.event, nullptr);
    EXPECT_NE(worker.threadId, 0u);
    EXPECT_FALSE(worker.post(kRequest, 1, 0));
    ASSERT_TRUE(eventually([&] { return log.messages == 1; }));
    EXPECT_EQ(worker.running.load(), 1);
    worker.exit();
    EXPECT_EQ(worker.running.load(), 0);
    EXPECT_EQ(worker.handle, nullptr);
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
        ASSERT_TRUE(eventually([&] { return log.idles > idles; }));
    }
    // A burst is handled in order.
    for (int i = 4; i <= 40; ++i)
        ASSERT_FALSE(worker.post(kRequest, uintptr_t(i), 0));
    ASSERT_TRUE(eventually([&] { return log.messages == 40; }));
    worker.exit();

    std::vector<std::string> withoutIdle;
    const std::vector<std::string> entries = log.snapshot();
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i] != "idle")
            withoutIdle.push_back(entries[i]);
    }
    ASSERT_EQ(withoutIdle.size(), 40u);
    for (int i = 1; i <= 40; ++i)
        EXPECT_EQ(withoutIdle[size_t(i - 1)], "m" + std::to_string(i));
    // Idle ran before the first message and between the first three.
    const std::vector<std::string> head(entries.begin(), entries.begin() + 6);
    EXPECT_EQ(head, (std::vector<std::string>{"idle", "m1", "idle", "m2", "idle", "m3"}));
}

namespace {

struct Owner {
    sys::CriticalSection lock;
    std::atomic<bool> inside{false};
    std::atomic<bool> left{false};
};

void holdTheLock(void* data, const sys::ThreadMessage&) {
    Owner* o = static_cast<Owner*>(data);
    o->lock.enter();
    o->inside = true;
    sys::sleep(100);
    o->lock.leave();
    o->left = true;
}

std::atomic<bool> g_free{false};

uint32_t tryTheLock(void* data) {
    Owner* o = static_cast<Owner*>(data);
    g_free = o->lock.tryEnter();
    if (g_free)
        o->lock.leave();
    return 0;
}

bool lockIsFreeForAnotherThread(Owner& o) {
    g_free = false;
    sys::ThreadHandle t = sys::createThread(tryTheLock, &o);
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
    EXPECT_FALSE(lockIsFreeForAnotherThread(owner));
    worker.exit();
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
    ASSERT_TRUE(eventually([&] { return worker.running == 1; }));
    sys::sleep(20); // well inside its wait for a message
    const auto start = std::chrono::steady_clock::now();
    worker.exit();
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
    ASSERT_TRUE(sys::waitForThread(worker.handle, sys::kInfinite));
    EXPECT_EQ(worker.running.load(), 0);
    EXPECT_EQ(g_bodyRuns.load(), 1);
    worker.exit();
    EXPECT_EQ(worker.handle, nullptr);
    EXPECT_EQ(worker.event, nullptr);
    // The object can start again after exit.
    ASSERT_FALSE(worker.start(returnsAtOnce, nullptr, 0));
    worker.exit();
    EXPECT_EQ(g_bodyRuns.load(), 2);
}

TEST(WorkerThread, APlainWorkerIsWokenThroughItsEventAtExit) {
    g_bodyRuns = 0;
    thread worker("file read");
    ASSERT_FALSE(worker.start(waitsForItsEvent, &worker, 0));
    ASSERT_TRUE(eventually([&] { return worker.running == 1; }));
    worker.exit();
    EXPECT_EQ(g_bodyRuns.load(), 1);
    EXPECT_EQ(worker.running.load(), 0);
}

TEST(WorkerThread, StartsThatAreRefused) {
    Log log;
    thread worker("waysmith");
    EXPECT_TRUE(worker.post(kRequest, 0, 0)) << "not started";
    EXPECT_TRUE(worker.start_message_loop(nullptr, logMessage, &log, 4)) << "suspended start";
    EXPECT_EQ(worker.handle, nullptr);
    EXPECT_TRUE(worker.start(nullptr, nullptr, 0));
    ASSERT_FALSE(worker.start_message_loop(nullptr, logMessage, &log, 0));
    EXPECT_TRUE(worker.start_message_loop(nullptr, logMessage, &log, 0)) << "already running";
    worker.exit();
    worker.exit(); // a second exit has nothing left to do
}

TEST(WorkerThread, PriorityAndTimes) {
    Log log;
    thread worker("waysmith");
    EXPECT_TRUE(worker.setPriority(sys::kThreadPriorityLowest)) << "not started";
    EXPECT_TRUE(worker.getTimes());
    ASSERT_FALSE(worker.start_message_loop(nullptr, logMessage, &log, 0));
    EXPECT_EQ(worker.getPriority(), sys::kThreadPriorityNormal);
    EXPECT_GT(worker.creationTime, 0u);
    EXPECT_EQ(worker.exitTime, 0u);
    EXPECT_FALSE(worker.setPriority(sys::kThreadPriorityBelowNormal));
    EXPECT_EQ(worker.getPriority(), sys::kThreadPriorityBelowNormal);
    EXPECT_TRUE(worker.setPriority(7));
    EXPECT_EQ(worker.getPriority(), sys::kThreadPriorityBelowNormal);
    EXPECT_FALSE(worker.getTimes());
    // The destructor ends the worker.
}
