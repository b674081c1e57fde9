// Threads on std::thread, with a shared record that outlives the handle when a running thread
// is let go; priorities through the per-thread nice value; times from the kernel's accounting.
#include "systhread.h"

#include "sysmessage.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <string>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace sys {

namespace {

// Starts threads, waits for them, and reports their ids, exit codes, priorities and processor
// times through a handle. createThread makes a Thread for the caller and a ThreadState that the
// handle and the running thread own together, so closeThread can drop the handle while the thread
// goes on. runThread fills that record under its mutex and signals it twice, once when the kernel
// id is known and once when the function has returned; waiters and queries rely on these two
// flags. Ids come from one counter starting at 1, which leaves 0 to mean no id.
std::atomic<ThreadId> g_nextId{1};

uint64_t nowIn100ns() {
    using namespace std::chrono;
    return uint64_t(duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count() /
                    100);
}

uint64_t timevalIn100ns(const timeval& tv) {
    // 2 s and 500000 us give 20000000 + 5000000 = 25000000 units.
    return uint64_t(tv.tv_sec) * 10000000u + uint64_t(tv.tv_usec) * 10u;
}

int niceFor(int priority) {
    switch (priority) {
    case kThreadPriorityIdle:
        return 19;
    case kThreadPriorityLowest:
        return 10;
    case kThreadPriorityBelowNormal:
        return 5;
    case kThreadPriorityNormal:
        return 0;
    case kThreadPriorityAboveNormal:
        return -5;
    case kThreadPriorityHighest:
        return -10;
    case kThreadPriorityTimeCritical:
        return -20;
    default:
        // Lies outside the nice range of -20 to 19, so setThreadPriority can tell an unknown
        // priority from a real value.
        return 100;
    }
}

} // namespace

// The mutex guards the fields below it; changed is notified after started and after ended is set.
struct ThreadState {
    std::mutex mutex;
    std::condition_variable changed;
    bool started = false;
    bool ended = false;
    uint32_t exitCode = 0;
    // The kernel's id, needed for setpriority and /proc; it is unrelated to the ThreadId handed to
    // callers.
    pid_t tid = 0;
    int priority = kThreadPriorityNormal;
    ThreadTimes times;
};

struct Thread {
    ThreadId id = 0;
    std::thread thread;
    std::shared_ptr<ThreadState> state;
};

namespace {
// Set first thing by threads made here; other threads take the next id when first asked.
thread_local ThreadId t_assignedId = 0;
} // namespace

ThreadId currentThreadId() {
    if (t_assignedId == 0)
        t_assignedId = g_nextId.fetch_add(1);
    return t_assignedId;
}

namespace {

// Takes the state by value: this copy keeps the record alive if closeThread deletes the handle
// while fn still runs.
void runThread(std::shared_ptr<ThreadState> state, ThreadId id, ThreadFunction fn, void* arg,
               std::string name) {
    t_assignedId = id;
    if (!name.empty()) {
        // Linux allows 15 characters plus the terminating zero; a longer name would be refused and
        // the thread left without it.
        name.resize(std::min<size_t>(name.size(), 15));
        pthread_setname_np(pthread_self(), name.c_str());
    }
    {
        std::lock_guard<std::mutex> lock(state->mutex);
        state->tid = pid_t(syscall(SYS_gettid));
        state->started = true;
    }
    state->changed.notify_all();

    const uint32_t code = fn(arg);

    rusage usage{};
    // RUSAGE_THREAD covers the calling thread only, so the final times must be taken here, before
    // it ends.
    getrusage(RUSAGE_THREAD, &usage);
    // Closed before ended is published, so whoever sees the thread as ended comes after this call.
    closeMessageQueue(id);
    {
        std::lock_guard<std::mutex> lock(state->mutex);
        state->times.exit = nowIn100ns();
        state->times.kernel = timevalIn100ns(usage.ru_stime);
        state->times.user = timevalIn100ns(usage.ru_utime);
        state->exitCode = code;
        state->ended = true;
    }
    state->changed.notify_all();
}

// Processor times of a running thread: utime and stime, fields 14 and 15 of its stat line.
bool readRunningTimes(pid_t tid, uint64_t& kernel, uint64_t& user) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/task/%d/stat", int(tid));
    FILE* f = std::fopen(path, "r");
    if (!f)
        return false;
    char line[1024];
    const size_t n = std::fread(line, 1, sizeof line - 1, f);
    std::fclose(f);
    line[n] = 0;
    // The command name may hold spaces and brackets: fields follow its last ')'.
    const char* p = std::strrchr(line, ')');
    if (!p)
        return false;
    unsigned long long utime = 0, stime = 0;
    // After ')' come the state (field 3) and fields 4 .. 13 before utime.
    if (std::sscanf(p + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &utime,
                    &stime) != 2)
        return false;
    const long ticks = sysconf(_SC_CLK_TCK);
    if (ticks <= 0)
        return false;
    // At 100 ticks a second one tick is 100000 units, so a utime of 250 becomes 25000000, or 2.5
    // s.
    user = uint64_t(utime) * (10000000u / uint64_t(ticks));
    kernel = uint64_t(stime) * (10000000u / uint64_t(ticks));
    return true;
}

} // namespace

ThreadHandle createThread(ThreadFunction fn, void* arg, const char* name) {
    if (!fn)
        return nullptr;
    std::unique_ptr<Thread> t(new Thread);
    t->id = g_nextId.fetch_add(1);
    t->state = std::make_shared<ThreadState>();
    t->state->times.creation = nowIn100ns();
    // Opened before the thread starts, so this call is over by the time fn runs; a failed start
    // closes the queue again below.
    openMessageQueue(t->id);
    try {
        t->thread = std::thread(runThread, t->state, t->id, fn, arg, std::string(name ? name : ""));
    } catch (...) {
        closeMessageQueue(t->id);
        return nullptr;
    }
    // Wait for the thread to be known to the kernel, so that priorities can be applied.
    std::unique_lock<std::mutex> lock(t->state->mutex);
    // The predicate also covers a thread that signalled before this wait began. Afterwards tid is
    // valid.
    t->state->changed.wait(lock, [&t] { return t->state->started; });
    lock.unlock();
    // The caller now owns the handle and gives it up through closeThread.
    return t.release();
}

ThreadId getThreadId(ThreadHandle thread) {
    return thread ? thread->id : 0;
}

bool isCurrentThread(ThreadHandle thread) {
    return thread && thread->thread.get_id() == std::this_thread::get_id();
}

// Returns true once the thread has ended, at once for a null handle, and false on a timeout. It
// does not join, so the handle must still be closed.
bool waitForThread(ThreadHandle thread, uint32_t timeoutMs) {
    if (!thread)
        return true;
    ThreadState& s = *thread->state;
    std::unique_lock<std::mutex> lock(s.mutex);
    if (timeoutMs == kInfinite) {
        s.changed.wait(lock, [&s] { return s.ended; });
        return true;
    }
    return s.changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&s] { return s.ended; });
}

bool getThreadExitCode(ThreadHandle thread, uint32_t& code) {
    if (!thread)
        return false;
    std::lock_guard<std::mutex> lock(thread->state->mutex);
    if (!thread->state->ended)
        return false;
    code = thread->state->exitCode;
    return true;
}

void closeThread(ThreadHandle thread) {
    if (!thread)
        return;
    // Destroying a joinable std::thread terminates the program, so it is joined or detached first.
    // A join happens only after ended is set, when little is left to wait for, and never from the
    // thread itself, which would deadlock.
    if (thread->thread.joinable()) {
        bool ended;
        {
            std::lock_guard<std::mutex> lock(thread->state->mutex);
            ended = thread->state->ended;
        }
        if (ended && !isCurrentThread(thread))
            thread->thread.join();
        else
            thread->thread.detach();
    }
    delete thread;
}

bool setThreadPriority(ThreadHandle thread, int priority) {
    const int nice = niceFor(priority);
    if (!thread || nice == 100)
        return false;
    // Held across setpriority: the thread cannot set ended and exit meanwhile, so the kernel
    // cannot give its tid to another thread.
    std::lock_guard<std::mutex> lock(thread->state->mutex);
    if (thread->state->ended)
        return false;
    // Raising needs privileges most processes lack: then nothing changes.
    if (setpriority(PRIO_PROCESS, id_t(thread->state->tid), nice) != 0)
        return false;
    thread->state->priority = priority;
    return true;
}

int getThreadPriority(ThreadHandle thread) {
    if (!thread)
        return kThreadPriorityNormal;
    std::lock_guard<std::mutex> lock(thread->state->mutex);
    // The last priority applied successfully, not one read back from the kernel.
    return thread->state->priority;
}

bool getThreadTimes(ThreadHandle thread, ThreadTimes& times) {
    if (!thread)
        return false;
    std::lock_guard<std::mutex> lock(thread->state->mutex);
    ThreadState& s = *thread->state;
    // A running thread has its processor times refreshed from /proc, while the exit time is not
    // written until it ends; an ended one keeps the final values from runThread.
    if (!s.ended && !readRunningTimes(s.tid, s.times.kernel, s.times.user))
        return false;
    times = s.times;
    return true;
}

void sleep(uint32_t ms) {
    if (ms == 0)
        std::this_thread::yield();
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

} // namespace sys
