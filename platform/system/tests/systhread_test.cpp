// Threads with their message queues, auto-reset events, recursive critical sections, priorities
// and times.
#include "syscriticalsection.h"
#include "sysevent.h"
#include "sysmessage.h"
#include "systhread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// What a test and its threads share. It lives on the test's stack and threads get a bare pointer
// to it, so a test must wait for its thread before returning. The events are created before the
// thread starts. received has no lock: the thread fills it, and the test reads it only after
// waiting for the thread's end.
struct Shared {
    std::atomic<sys::ThreadId> seenId{0};
    std::vector<sys::ThreadMessage> received;
    sys::EventHandle go = nullptr;
    sys::EventHandle done = nullptr;
    // -100 lies outside the nice range of -20 to 19, so a thread that stored nothing cannot pass
    // for one at some level.
    std::atomic<int> nice{-100};
    std::atomic<bool> held{false};
};

uint32_t returnsSeven(void* arg) {
    static_cast<Shared*>(arg)->seenId = sys::currentThreadId();
    return 7;
}

// Collects messages until the quit message, whose wParam becomes the exit code.
uint32_t messageLoop(void* arg) {
    Shared* s = static_cast<Shared*>(arg);
    for (;;) {
        sys::ThreadMessage m;
        // A true second argument takes the message off the queue. When there is none, the thread
        // blocks in waitMessage and then peeks again, so a wake without a message does no harm.
        if (!sys::peekMessage(m, true)) {
            sys::waitMessage();
            continue;
        }
        // The quit message ends the loop before it is stored, so received holds just what was
        // posted ahead of it.
        if (m.message == sys::kQuitMessage)
            return uint32_t(m.wParam);
        s->received.push_back(m);
    }
}

uint32_t waitsForGo(void* arg) {
    Shared* s = static_cast<Shared*>(arg);
    sys::waitForEvent(s->go, sys::kInfinite);
    // On Linux, PRIO_PROCESS with 0 reads the nice value of the calling thread, not of the whole
    // process. It is read after go, so it shows the priority the test set while the thread was
    // waiting.
    s->nice = getpriority(PRIO_PROCESS, 0);
    // volatile keeps the compiler from dropping the loop, which has to use measurable processor
    // time for the check on user and kernel times.
    volatile uint64_t sum = 0;
    for (uint64_t i = 0; i < 20000000; ++i)
        sum = sum + i;
    return 0;
}

} // namespace

TEST(Thread, RunsAndEndsWithItsCode) {
    Shared s;
    sys::ThreadHandle t = sys::createThread(returnsSeven, &s, "worker");
    ASSERT_NE(t, nullptr);
    // Waiting does not use the handle up: exit code and id are still asked for afterwards, until
    // closeThread.
    ASSERT_TRUE(sys::waitForThread(t, sys::kInfinite));
    uint32_t code = 0;
    ASSERT_TRUE(sys::getThreadExitCode(t, code));
    EXPECT_EQ(code, 7u);
    EXPECT_EQ(s.seenId.load(), sys::getThreadId(t));
    EXPECT_NE(sys::getThreadId(t), sys::currentThreadId());
    EXPECT_FALSE(sys::isCurrentThread(t));
    EXPECT_FALSE(sys::postThreadMessage(sys::getThreadId(t), 1, 0, 0)) << "its queue went";
    sys::closeThread(t);
    EXPECT_EQ(sys::createThread(nullptr, nullptr), nullptr);
}

TEST(Thread, MessagesPostedAtOnceArriveInOrder) {
    Shared s;
    sys::ThreadHandle t = sys::createThread(messageLoop, &s);
    ASSERT_NE(t, nullptr);
    // The queue exists before the thread has run a single instruction of its own.
    for (uint32_t i = 0; i < 100; ++i)
        ASSERT_TRUE(sys::postThreadMessage(sys::getThreadId(t), 0x8000 + i, i, -intptr_t(i)));
    // The thread is still in its loop as no quit message has come, so a wait of 10 ms runs out and
    // there is no exit code yet.
    EXPECT_FALSE(sys::waitForThread(t, 10));
    uint32_t code = 0;
    EXPECT_FALSE(sys::getThreadExitCode(t, code));
    ASSERT_TRUE(sys::postThreadMessage(sys::getThreadId(t), sys::kQuitMessage, 42, 0));
    ASSERT_TRUE(sys::waitForThread(t, sys::kInfinite));
    ASSERT_TRUE(sys::getThreadExitCode(t, code));
    EXPECT_EQ(code, 42u);
    ASSERT_EQ(s.received.size(), 100u);
    for (uint32_t i = 0; i < 100; ++i) {
        EXPECT_EQ(s.received[i].message, 0x8000 + i);
        EXPECT_EQ(s.received[i].wParam, i);
        // lParam runs from 0 down to -99, which shows that the sign survives the queue.
        EXPECT_EQ(s.received[i].lParam, -intptr_t(i));
    }
    sys::closeThread(t);
}

// Here the test's own thread, not made by createThread, posts to itself. Peeking with false leaves
// the message in place, so the next wait returns at once and the peek with true still finds it;
// after that the queue is empty.
TEST(Thread, OtherThreadsGetAQueueOnDemand) {
    sys::ThreadMessage m;
    EXPECT_FALSE(sys::peekMessage(m, false));
    EXPECT_FALSE(sys::waitMessage(5));
    ASSERT_TRUE(sys::postThreadMessage(sys::currentThreadId(), 5, 6, 7));
    ASSERT_TRUE(sys::peekMessage(m, false));
    ASSERT_TRUE(sys::waitMessage(0));
    ASSERT_TRUE(sys::peekMessage(m, true));
    EXPECT_EQ(m.message, 5u);
    EXPECT_EQ(m.wParam, 6u);
    EXPECT_EQ(m.lParam, 7);
    EXPECT_FALSE(sys::peekMessage(m, true));
    EXPECT_FALSE(sys::postThreadMessage(0xFFFFFFF0u, 1, 0, 0)) << "no such thread";
}

// The thread is held at go while its priority is set and its times are read, so it is surely alive
// and its exit time still 0. After its end the times can still be read, but a new priority is
// refused.
TEST(Thread, PriorityLowersTheThreadAndTimesAreKept) {
    Shared s;
    s.go = sys::createEvent();
    sys::ThreadHandle t = sys::createThread(waitsForGo, &s);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(sys::getThreadPriority(t), sys::kThreadPriorityNormal);
    EXPECT_FALSE(sys::setThreadPriority(t, 3));
    EXPECT_FALSE(sys::setThreadPriority(t, -3));
    ASSERT_TRUE(sys::setThreadPriority(t, sys::kThreadPriorityLowest));
    EXPECT_EQ(sys::getThreadPriority(t), sys::kThreadPriorityLowest);
    sys::ThreadTimes running;
    ASSERT_TRUE(sys::getThreadTimes(t, running));
    EXPECT_GT(running.creation, 0u);
    EXPECT_EQ(running.exit, 0u);
    sys::setEvent(s.go);
    ASSERT_TRUE(sys::waitForThread(t, sys::kInfinite));
    // The lowest level shows up as nice 10 when the thread reads it itself.
    EXPECT_EQ(s.nice.load(), 10);
    sys::ThreadTimes ended;
    ASSERT_TRUE(sys::getThreadTimes(t, ended));
    EXPECT_EQ(ended.creation, running.creation);
    EXPECT_GE(ended.exit, ended.creation);
    EXPECT_GT(ended.user + ended.kernel, 0u) << "the busy loop used the processor";
    EXPECT_FALSE(sys::setThreadPriority(t, sys::kThreadPriorityNormal)) << "ended";
    sys::closeThread(t);
    sys::closeEvent(s.go);
}

namespace {

// The calling thread as an ordinary user's: CAP_SYS_NICE out of its effective set (when it
// had it) and the process's nice limit at 0, so that no priority can be raised.
class WithoutNicePrivilege {
  public:
    WithoutNicePrivilege() {
        // Version 3 of the interface spreads the capability bits over two structures, hence the
        // arrays of two. A pid of 0 means the calling thread; other threads keep their
        // capabilities.
        header.version = _LINUX_CAPABILITY_VERSION_3;
        header.pid = 0;
        if (syscall(SYS_capget, &header, saved) == 0) {
            __user_cap_data_struct dropped[2] = {saved[0], saved[1]};
            // Only the effective bit is cleared. The permitted one stays, and without it the
            // destructor could not switch the capability on again.
            dropped[CAP_TO_INDEX(CAP_SYS_NICE)].effective &= ~CAP_TO_MASK(CAP_SYS_NICE);
            capsChanged = syscall(SYS_capset, &header, dropped) == 0;
        }
        getrlimit(RLIMIT_NICE, &limit);
        rlimit none = limit;
        // The best nice value allowed is 20 minus this limit; 0 gives 20, past the worst value of
        // 19, so nothing can be raised. The hard limit is left as it was, so the soft one can go
        // back up without privilege.
        none.rlim_cur = 0;
        setrlimit(RLIMIT_NICE, &none);
    }
    ~WithoutNicePrivilege() {
        setrlimit(RLIMIT_NICE, &limit);
        if (capsChanged)
            syscall(SYS_capset, &header, saved);
    }

  private:
    __user_cap_header_struct header{};
    __user_cap_data_struct saved[2]{};
    bool capsChanged = false;
    rlimit limit{};
};

} // namespace

// A refused raise must change neither the reported level nor the real one. The way down from
// lowest to idle needs no privilege, and the nice value of 19 the thread reads itself confirms
// that last level.
TEST(Thread, RaisingAPriorityWithoutThePrivilegeFailsAndKeepsTheLevel) {
    Shared s;
    s.go = sys::createEvent();
    sys::ThreadHandle t = sys::createThread(waitsForGo, &s);
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(sys::setThreadPriority(t, sys::kThreadPriorityLowest));
    {
        WithoutNicePrivilege ordinaryUser;
        EXPECT_FALSE(sys::setThreadPriority(t, sys::kThreadPriorityNormal)) << "back up";
        EXPECT_EQ(sys::getThreadPriority(t), sys::kThreadPriorityLowest);
        EXPECT_FALSE(sys::setThreadPriority(t, sys::kThreadPriorityAboveNormal));
        EXPECT_EQ(sys::getThreadPriority(t), sys::kThreadPriorityLowest);
        EXPECT_TRUE(sys::setThreadPriority(t, sys::kThreadPriorityIdle)) << "down is allowed";
        EXPECT_EQ(sys::getThreadPriority(t), sys::kThreadPriorityIdle);
    }
    sys::setEvent(s.go);
    ASSERT_TRUE(sys::waitForThread(t, sys::kInfinite));
    EXPECT_EQ(s.nice.load(), 19) << "the thread runs at the level reported";
    sys::closeThread(t);
    sys::closeEvent(s.go);
}

// The section is recursive, so a try by the test's own thread would succeed at once; the timed
// tries therefore run on other threads while this one holds it.
TEST(CriticalSection, ATimedEnterWaitsForTheHolderOrGivesUp) {
    sys::CriticalSection section;
    section.enter();
    struct Try {
        sys::CriticalSection* section;
        uint32_t timeoutMs;
        std::atomic<bool> got{false};
    };
    auto tryFor = [](void* arg) -> uint32_t {
        Try* t = static_cast<Try*>(arg);
        t->got = t->section->tryEnterFor(t->timeoutMs);
        if (t->got)
            t->section->leave();
        return 0;
    };
    Try shortWait{&section, 20};
    sys::ThreadHandle a = sys::createThread(tryFor, &shortWait);
    ASSERT_TRUE(sys::waitForThread(a, sys::kInfinite));
    sys::closeThread(a);
    EXPECT_FALSE(shortWait.got) << "held all the time";
    Try longWait{&section, 10000};
    sys::ThreadHandle b = sys::createThread(tryFor, &longWait);
    // Gives the second thread time to start waiting before the section is left. If it starts late
    // it finds the section free, and the result is the same.
    sys::sleep(20);
    section.leave();
    ASSERT_TRUE(sys::waitForThread(b, sys::kInfinite));
    sys::closeThread(b);
    EXPECT_TRUE(longWait.got) << "entered once left";
}

TEST(Thread, SleepWaitsAtLeastTheTime) {
    const auto start = std::chrono::steady_clock::now();
    sys::sleep(0);
    sys::sleep(20);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(20));
}

TEST(Event, AutoResetReleasesOneWait) {
    sys::EventHandle e = sys::createEvent();
    EXPECT_EQ(sys::waitForEvent(e, 0), sys::kWaitTimeout);
    ASSERT_TRUE(sys::setEvent(e));
    ASSERT_TRUE(sys::setEvent(e)); // setting twice is still one release
    EXPECT_EQ(sys::waitForEvent(e, 0), sys::kWaitFirst);
    EXPECT_EQ(sys::waitForEvent(e, 10), sys::kWaitTimeout);
    sys::setEvent(e);
    // A reset takes back a set that no wait has used yet.
    ASSERT_TRUE(sys::resetEvent(e));
    EXPECT_EQ(sys::waitForEvent(e, 0), sys::kWaitTimeout);
    sys::closeEvent(e);

    sys::EventHandle initially = sys::createEvent(true);
    EXPECT_EQ(sys::waitForEvent(initially, 0), sys::kWaitFirst);
    sys::closeEvent(initially);
    EXPECT_EQ(sys::waitForEvent(nullptr, 0), sys::kWaitFailed);
    EXPECT_FALSE(sys::setEvent(nullptr));
}

// The first event wins only when both are set, and a wait uses up just the event it reports.
TEST(Event, WaitOnTwoTakesTheSetOneFirstPreferred) {
    sys::EventHandle a = sys::createEvent();
    sys::EventHandle b = sys::createEvent();
    sys::setEvent(b);
    EXPECT_EQ(sys::waitForEvents(a, b, 0), sys::kWaitSecond);
    sys::setEvent(a);
    sys::setEvent(b);
    EXPECT_EQ(sys::waitForEvents(a, b, 0), sys::kWaitFirst);
    EXPECT_EQ(sys::waitForEvents(a, b, 0), sys::kWaitSecond) << "b stayed set";
    EXPECT_EQ(sys::waitForEvents(a, b, 5), sys::kWaitTimeout);
    sys::closeEvent(a);
    sys::closeEvent(b);
}

namespace {

uint32_t setsDoneAfterGo(void* arg) {
    Shared* s = static_cast<Shared*>(arg);
    sys::waitForEvent(s->go, sys::kInfinite);
    // The pause makes it likely that the test is already waiting when done is set. A set that came
    // earlier would not be lost, since the event stays set until a wait takes it.
    sys::sleep(5);
    sys::setEvent(s->done);
    return 0;
}

} // namespace

TEST(Event, ASetFromAnotherThreadWakesTheWait) {
    Shared s;
    s.go = sys::createEvent();
    s.done = sys::createEvent();
    sys::EventHandle never = sys::createEvent();
    sys::ThreadHandle t = sys::createThread(setsDoneAfterGo, &s);
    ASSERT_NE(t, nullptr);
    sys::setEvent(s.go);
    // never is not set by anyone, so the second event must be what ended the wait. The events are
    // closed only after the thread has ended, as it still uses done.
    EXPECT_EQ(sys::waitForEvents(never, s.done, sys::kInfinite), sys::kWaitSecond);
    ASSERT_TRUE(sys::waitForThread(t, sys::kInfinite));
    sys::closeThread(t);
    for (sys::EventHandle e : {s.go, s.done, never})
        sys::closeEvent(e);
}

// Two threads wait on a and one on b. Their limit of 5000 ms lets the joins return even if a
// release goes missing.
TEST(Event, EachSetReleasesOneOfItsOwnWaitersAndNoOtherEventsWaiter) {
    sys::EventHandle a = sys::createEvent();
    sys::EventHandle b = sys::createEvent();
    sys::EventHandle never = sys::createEvent();
    std::atomic<int> releasedOnA{0};
    std::atomic<int> releasedOnB{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 2; ++i)
        waiters.emplace_back([&] {
            if (sys::waitForEvents(never, a, 5000) == sys::kWaitSecond)
                ++releasedOnA;
        });
    waiters.emplace_back([&] {
        if (sys::waitForEvent(b, 5000) == sys::kWaitFirst)
            ++releasedOnB;
    });
    // Time for all three threads to reach their waits, so that the set meets two waiters on a at
    // once.
    sys::sleep(50);
    sys::setEvent(a);
    // Polls for the first release for about a second (200 times 5 ms). The further 50 ms give a
    // wrong second release time to show before the count is checked.
    for (int i = 0; i < 200 && releasedOnA < 1; ++i)
        sys::sleep(5);
    sys::sleep(50);
    EXPECT_EQ(releasedOnA, 1) << "one set releases one wait";
    EXPECT_EQ(releasedOnB, 0);
    sys::setEvent(a);
    sys::setEvent(b);
    for (std::thread& t : waiters)
        t.join();
    EXPECT_EQ(releasedOnA, 2);
    EXPECT_EQ(releasedOnB, 1);
    for (sys::EventHandle e : {a, b, never})
        sys::closeEvent(e);
}

namespace {

struct Locked {
    sys::CriticalSection section;
    // Counted apart from got, so that a refused try can be told from a thread that never ran.
    std::atomic<int> tries{0};
    std::atomic<int> got{0};
};

uint32_t triesTheSection(void* arg) {
    Locked* l = static_cast<Locked*>(arg);
    ++l->tries;
    if (l->section.tryEnter()) {
        ++l->got;
        l->section.leave();
    }
    return 0;
}

// Runs one try on a new thread to its end and returns the successes so far, not just this try's.
int runTry(Locked& l) {
    sys::ThreadHandle t = sys::createThread(triesTheSection, &l);
    sys::waitForThread(t, sys::kInfinite);
    sys::closeThread(t);
    return l.got.load();
}

} // namespace

// Three enters, one of them by tryEnter, need three leaves. After two the depth is still 1 and the
// other thread is refused; after the third it gets in.
TEST(CriticalSection, RecursiveForItsHolderExclusiveForOthers) {
    Locked l;
    l.section.enter();
    EXPECT_TRUE(l.section.tryEnter()) << "the holder enters again";
    l.section.enter();
    EXPECT_EQ(runTry(l), 0);
    l.section.leave();
    l.section.leave();
    EXPECT_EQ(runTry(l), 0) << "still held once";
    l.section.leave();
    EXPECT_EQ(runTry(l), 1);
    EXPECT_EQ(l.tries.load(), 3);
}
