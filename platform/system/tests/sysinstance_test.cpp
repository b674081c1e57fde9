// The single-instance lock: held by one process of the user at a time, a locked file in the user
// folder that the system gives up with its holder.
#include "sysinstance.h"
#include "sysroots.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using SingleInstance = SysFiles;

TEST_F(SingleInstance, OneHolderAtATimeAndTheLockFileLiesInTheUserFolder) {
    ASSERT_EQ(sys::acquireInstanceLock("MutexTest"), sys::InstanceLock::Acquired);
    const std::filesystem::path file = home_ / "MutexTest.lock";
    EXPECT_TRUE(std::filesystem::exists(file));
    // Taking it again here answers held; another process is refused.
    EXPECT_EQ(sys::acquireInstanceLock("MutexTest"), sys::InstanceLock::Acquired);
    const int other = ::open(file.c_str(), O_RDWR);
    ASSERT_GE(other, 0);
    EXPECT_NE(::flock(other, LOCK_EX | LOCK_NB), 0);
    sys::releaseInstanceLock("MutexTest");
    EXPECT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    // Now the other holder has it.
    EXPECT_EQ(sys::acquireInstanceLock("MutexTest"), sys::InstanceLock::HeldElsewhere);
    ::close(other);
    EXPECT_EQ(sys::acquireInstanceLock("MutexTest"), sys::InstanceLock::Acquired);
    sys::releaseInstanceLock("MutexTest");
}

TEST_F(SingleInstance, TheSystemGivesTheLockUpWhenItsHolderEnds) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Held, and never released: the process just ends.
        _exit(sys::acquireInstanceLock("MutexTest") == sys::InstanceLock::Acquired ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(sys::acquireInstanceLock("MutexTest"), sys::InstanceLock::Acquired);
    sys::releaseInstanceLock("MutexTest");
}

TEST_F(SingleInstance, NamesThatCouldReachOtherPathsAreRefused) {
    for (const char* name : {"", "../escape", "a/b", "a\\b", "c:x", "name with space"})
        EXPECT_EQ(sys::acquireInstanceLock(name), sys::InstanceLock::Unavailable) << name;
    EXPECT_EQ(sys::acquireInstanceLock(nullptr), sys::InstanceLock::Unavailable);
    sys::releaseInstanceLock(nullptr);
}

} // namespace
