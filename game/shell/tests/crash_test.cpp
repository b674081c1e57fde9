// The crash log, written by child processes that fault: the exception named, the code bytes
// (question marks where they cannot be read), the registers, 32 stack lines, the log file closed,
// no title line when the network log was already open, and a non-zero exit status.
#include "neterror.h"
#include "netsystem.h"
#include "shell/crash.h"
#include "syscrash.h"
#include "syspath.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Files of the user folder whose name begins with the prefix.
std::vector<fs::path> logsStartingWith(const std::string& prefix) {
    std::vector<fs::path> found;
    fs::create_directories(sys::userFolder());
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(sys::userFolder()))
        if (e.path().filename().string().rfind(prefix, 0) == 0)
            found.push_back(e.path());
    return found;
}

std::string readText(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void removeLogs() {
    for (const char* prefix : {"jxcrash", "jxnet"})
        for (const fs::path& p : logsStartingWith(prefix))
            fs::remove(p);
}

// Faults of several kinds, kept from the sanitizers so that the fault itself happens.
__attribute__((noinline, no_sanitize("undefined"))) int divide(int a, int b) {
    return a / b;
}

// The quotient is kept, so that an optimiser cannot drop the division as a call without effect.
volatile int quotient = 0;

void divideByZero() {
    installCrashGuard();
    volatile int zero = 0;
    quotient = divide(7, zero);
}

// clang's check of the called function's type reads the bytes before the target, and so would
// fault in this function instead of at the target.
#if defined(__clang__)
__attribute__((no_sanitize("function")))
#endif
void callNowhere() {
    installCrashGuard();
    // Code at an address no page holds: the bytes around it cannot be read either.
    auto nowhere = reinterpret_cast<void (*)()>(uintptr_t(0x10));
    nowhere();
}

void trap() {
    installCrashGuard();
    sys::breakpoint();
}

void faultWithTheNetworkLogOpen() {
    netCSystem::enableLog();
    netCError::openLogFile("C:\\jxnet");
    installCrashGuard();
    volatile int zero = 0;
    quotient = divide(1, zero);
}

class crashLog : public testing::Test {
  protected:
    void SetUp() override {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        removeLogs();
    }
    void TearDown() override { removeLogs(); }
    // The one log the child left.
    static std::string theLog(const char* prefix) {
        const std::vector<fs::path> logs = logsStartingWith(prefix);
        EXPECT_EQ(logs.size(), 1u) << prefix;
        return logs.empty() ? std::string() : readText(logs[0]);
    }
    static size_t count(const std::string& text, const std::regex& line) {
        size_t n = 0;
        std::istringstream in(text);
        std::string l;
        while (std::getline(in, l))
            n += std::regex_match(l, line);
        return n;
    }
};

TEST_F(crashLog, ADivisionByZeroIsNamedWithRegistersAndTheStack) {
    EXPECT_EXIT(divideByZero(), testing::ExitedWithCode(kCrashExitStatus), "");
    const std::string log = theLog("jxcrash");
    EXPECT_TRUE(std::regex_search(log, std::regex("^Jx Amber Legion Crash Log [0-9]+ v1\\.11\n")))
        << log;
    EXPECT_NE(log.find("FATAL EXCEPTION"), std::string::npos);
    EXPECT_NE(log.find("exception code = c0000094"), std::string::npos) << log;
    EXPECT_NE(log.find("\nINTEGER_DIVIDE_BY_ZERO\n"), std::string::npos) << log;
    EXPECT_TRUE(std::regex_search(log, std::regex("rip = [0-9a-f]{16} >>"))) << log;
    for (const char* pair :
         {"rax = [0-9a-f]{16} rsi = [0-9a-f]{16}", "rbx = [0-9a-f]{16} rdi = [0-9a-f]{16}",
          "rcx = [0-9a-f]{16} rbp = [0-9a-f]{16}", "rdx = [0-9a-f]{16} rsp = [0-9a-f]{16}"})
        EXPECT_EQ(count(log, std::regex(pair)), 1u) << pair;
    // The code bytes of the division can be read: four lines of eight, no question marks.
    EXPECT_EQ(count(log, std::regex(" {25}([0-9a-f]{2} ){8}")), 4u) << log;
    EXPECT_NE(log.find("Stack Dump:"), std::string::npos);
    EXPECT_EQ(count(log, std::regex("([0-9a-f?]{8} ){4}")), 32u) << log;
    EXPECT_NE(log.find("Log file closed at"), std::string::npos);
}

TEST_F(crashLog, CodeBytesThatCannotBeReadAreQuestionMarks) {
    EXPECT_EXIT(callNowhere(), testing::ExitedWithCode(kCrashExitStatus), "");
    const std::string log = theLog("jxcrash");
    EXPECT_NE(log.find("\nACCESS_VIOLATION\n"), std::string::npos) << log;
    EXPECT_NE(log.find("rip = 0000000000000010 >>"), std::string::npos) << log;
    EXPECT_EQ(count(log, std::regex(" {25}(\\?\\? ){8}")), 4u) << log;
}

TEST_F(crashLog, ABreakpointIsNamed) {
    EXPECT_EXIT(trap(), testing::ExitedWithCode(kCrashExitStatus), "");
    const std::string log = theLog("jxcrash");
    EXPECT_NE(log.find("exception code = 80000003"), std::string::npos) << log;
    EXPECT_NE(log.find("\nBREAKPOINT\n"), std::string::npos) << log;
}

TEST_F(crashLog, WithTheNetworkLogOpenTheLinesGoThereWithoutATitle) {
    EXPECT_EXIT(faultWithTheNetworkLogOpen(), testing::ExitedWithCode(kCrashExitStatus), "");
    EXPECT_TRUE(logsStartingWith("jxcrash").empty());
    const std::string log = theLog("jxnet");
    EXPECT_EQ(log.find("Crash Log"), std::string::npos) << log;
    EXPECT_NE(log.find("FATAL EXCEPTION"), std::string::npos) << log;
    EXPECT_NE(log.find("INTEGER_DIVIDE_BY_ZERO"), std::string::npos) << log;
}

TEST(crashCodes, EveryNamedCodeAndAnUnknownOne) {
    struct Case {
        uint32_t code;
        const char* name;
    } cases[] = {{0x80000001, "GUARD_PAGE_VIOLATION"},
                 {0x80000003, "BREAKPOINT"},
                 {0xC0000005, "ACCESS_VIOLATION"},
                 {0xC000001D, "ILLEGAL_INSTRUCTION"},
                 {0xC000008E, "FLOAT_DIVIDE_BY_ZERO"},
                 {0xC0000092, "FLOAT_STACK_CHECK"},
                 {0xC0000094, "INTEGER_DIVIDE_BY_ZERO"},
                 {0xC00000FD, "STACK_OVERFLOW"},
                 {0xC0000007, "unknown"},
                 {0, "unknown"}};
    for (const Case& c : cases)
        EXPECT_STREQ(crashCodeName(c.code), c.name) << std::hex << c.code;
}

TEST(crashCodes, OwnMemoryIsReadSafely) {
    const unsigned char bytes[4] = {1, 2, 3, 4};
    unsigned char copy[4] = {};
    EXPECT_TRUE(sys::readOwnMemory(uint64_t(uintptr_t(bytes)), copy, 4));
    EXPECT_EQ(copy[3], 4);
    EXPECT_FALSE(sys::readOwnMemory(16, copy, 4));
    EXPECT_FALSE(sys::readOwnMemory(0, copy, 1));
}

} // namespace
