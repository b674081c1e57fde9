// The network log: nothing while logging is off, the line filter, flushing every N + 2 lines,
// the log file's name and place, the names of results, and the bound on a line.
#include "neterror.h"
#include "netsystem.h"
#include "npresult.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Filled by collect() through the error callback. It is shared by the tests of this process, so
// SetUp empties it before the callback goes in.
std::vector<std::string> g_lines;

// A callback is a plain function pointer and can carry no state, hence the global list; the text
// is copied into a string, so the caller may reuse its buffer afterwards.
void collect(const char* text) {
    g_lines.push_back(text);
}

// JX_HOME must be set, since a path cannot be built from a null pointer.
fs::path userFolder() {
    return fs::path(std::getenv("JX_HOME"));
}

// The one log file the test opened in the user folder.
fs::path onlyLogFile() {
    // Stays empty when no name begins with "jxnet". With several such files the last one visited
    // would win, in no fixed order, so the tests rely on TearDown having removed earlier logs.
    fs::path found;
    for (const auto& e : fs::directory_iterator(userFolder()))
        if (e.path().filename().string().rfind("jxnet", 0) == 0)
            found = e.path();
    return found;
}

std::vector<std::string> fileLines(const fs::path& p) {
    std::ifstream in(p);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Asks the file system, so text still held in the process's own buffer does not count; that is how
// the tests tell a flushed line from a pending one. A missing file gives -1, which differs from an
// empty file's 0.
long diskSize(const fs::path& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 ? long(st.st_size) : -1;
}

// The log's settings are static and outlive a test, so what a test changes through the callback,
// filter and flush count is put back here. Logging itself stays enabled afterwards.
class NetLog : public testing::Test {
  protected:
    void SetUp() override {
        netCSystem::enableLog();
        g_lines.clear();
        netCError::setErrorCallback(collect);
    }
    // The log file is closed before its entry is removed from the folder, and the filter, callback
    // and flush count return to neutral values for the next test.
    void TearDown() override {
        netCError::closeLogFile();
        netCError::setErrorCallback(nullptr);
        netCError::setErrorFilter(nullptr);
        netCError::setNetERRORS_BEFORE_FLUSH(0);
        for (const auto& e : fs::directory_iterator(userFolder()))
            if (e.path().filename().string().rfind("jxnet", 0) == 0)
                fs::remove(e.path());
    }
};

} // namespace

TEST(NetLogOff, NothingIsCalledOrWrittenWhileLoggingIsOff) {
    // A fresh process, in which nothing has switched the log on.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The body runs in a child process, so its verdict has to travel in the exit code: 0 when the
    // conditions all hold, otherwise 1. Opening must still succeed and create the file, yet its
    // size must be exactly 0 after the flush; a missing file would give -1 and fail. The size is
    // taken before the close. The counter is reached through a static pointer because only a
    // lambda without captures converts to a function pointer.
    EXPECT_EXIT(
        {
            int calls = 0;
            static int* counter = &calls;
            netCError::setErrorCallback([](const char*) { ++*counter; });
            const bool opened = netCError::openLogFile("C:\\jxnet");
            netCError::report("report %d", 1);
            netCError::error("error %d", 2);
            netCError c;
            const bool valid = c.isValid(npErrTimeout, 3);
            netCError::flush();
            const fs::path file = onlyLogFile();
            const long size = diskSize(file);
            netCError::closeLogFile();
            std::exit(
                opened && !valid && calls == 0 && size == 0 && !netCSystem::isLogEnabled() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST_F(NetLog, TheLogFileLandsInTheUserFolderBetweenItsOpeningAndClosingLines) {
    ASSERT_TRUE(netCError::openLogFile("C:\\jxnet"));
    netCError::report("player %s has left", "Anna");
    EXPECT_EQ(netCError::closeLogFile(), 0);
    EXPECT_EQ(netCError::closeLogFile(), 0); // none open any more
    const fs::path file = onlyLogFile();
    ASSERT_FALSE(file.empty());
    // The digits are the day (one or two), six for the time and four for the year: 1 + 6 + 4 = 11
    // or 2 + 6 + 4 = 12.
    EXPECT_TRUE(std::regex_match(file.filename().string(), std::regex(R"(jxnet\d{11,12}\.log)")))
        << file;
    const std::vector<std::string> lines = fileLines(file);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].rfind("Log file opened at ", 0), 0u);
    EXPECT_EQ(lines[1], "player Anna has left");
    EXPECT_EQ(lines[2].rfind("Log file closed at ", 0), 0u);
    // The opening and closing lines go through the callback as well, so one report makes three.
    EXPECT_EQ(g_lines.size(), 3u);
}

TEST_F(NetLog, TheFileNameRunsTheDigitsOfTheDateTogether) {
    // Day 11, time 04:05:12 and year 2026 give 11 040512 2026; the names of weekday and month, the
    // spaces and the colons drop out.
    EXPECT_EQ(netCError::logFileName("C:\\jxnet", "Thu Dec 11 04:05:12 2026"),
              "C:\\jxnet110405122026.log");
    // A one-digit day is padded with a space, not a zero, so this name is one digit shorter.
    EXPECT_EQ(netCError::logFileName("C:\\jxnet", "Mon Jan  5 23:59:01 2026"), "C:\\jxnet5235901"
                                                                               "2026.log");
}

TEST_F(NetLog, TheDateTextIsTheCLibrarysAsctimeWithoutItsLineEnd) {
    // The second may change between taking the reference and asking for the text, so a mismatch
    // gets two more tries before it counts as a failure.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const std::time_t now = std::time(nullptr);
        std::tm t{};
        localtime_r(&now, &t);
        char reference[64];
        asctime_r(&t, reference);
        // asctime_r ends its text with a newline; the string is cut there.
        reference[std::strcspn(reference, "\n")] = 0;
        if (std::string(netCError::getTimeAndDateString()) == reference)
            return;
    }
    ADD_FAILURE() << netCError::getTimeAndDateString();
}

TEST_F(NetLog, AFilterWritesOnlyMatchingLinesAndWritesThemLowerCased) {
    ASSERT_TRUE(netCError::openLogFile("C:\\jxnet"));
    netCError::setErrorFilter("sync");
    // Drops the opening line, so that the comparison at the end covers just the four messages
    // below.
    g_lines.clear();
    netCError::report("Waiting for SYNC (%d)", 4);
    netCError::report("Player deleted");
    netCError::report("setSync(%d) for player %s", 3, "Bert");
    netCError::error("Error DPCAPS_ASYNCSUPPORTED"); // errors pass unfiltered, as written
    const fs::path file = onlyLogFile();
    netCError::setErrorFilter(nullptr);
    // The file is still open, so its lines must be pushed to the disk before they are read back.
    // For the same reason no closing line is expected.
    netCError::flush();
    const std::vector<std::string> lines = fileLines(file);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].rfind("Log file opened at ", 0), 0u);
    EXPECT_EQ(lines[1], "waiting for sync (4)");
    EXPECT_EQ(lines[2], "setsync(3) for player bert");
    EXPECT_EQ(lines[3], "Error DPCAPS_ASYNCSUPPORTED");
    // The callback sees every line as it was formatted.
    EXPECT_EQ(g_lines, (std::vector<std::string>{"Waiting for SYNC (4)", "Player deleted",
                                                 "setSync(3) for player Bert",
                                                 "Error DPCAPS_ASYNCSUPPORTED"}));
}

TEST_F(NetLog, WithThreeLinesBeforeAFlushTheFileReachesTheDiskEveryFifthLine) {
    ASSERT_TRUE(netCError::openLogFile("C:\\jxnet"));
    // With N = 3 a flush is due after N + 2 = 5 lines.
    netCError::setNetERRORS_BEFORE_FLUSH(3);
    EXPECT_EQ(netCError::getNetERRORS_BEFORE_FLUSH(), 3);
    const fs::path file = onlyLogFile();
    std::vector<int> flushedAfter;
    long before = diskSize(file);
    for (int line = 1; line <= 15; ++line) {
        netCError::report("line %02d", line);
        const long now = diskSize(file);
        if (now != before)
            flushedAfter.push_back(line);
        before = now;
    }
    EXPECT_EQ(flushedAfter, (std::vector<int>{5, 10, 15}));
}

TEST_F(NetLog, AValidResultReportsNothing) {
    netCError e;
    // A leftover error is planted first, so that the 0 read below proves isValid() stored the new
    // result.
    e.setError(7);
    EXPECT_TRUE(e.isValid(0, 10));
    EXPECT_EQ(e.getError(), 0);
    EXPECT_TRUE(g_lines.empty());
}

TEST_F(NetLog, AFailedResultIsReportedByNameWithItsLine) {
    struct Case {
        long result;
        const char* text;
    };
    // Results without a name appear as eight hexadecimal digits: 1234 is 0x4D2, and -1000 is taken
    // as 32 bits, 0x100000000 - 0x3E8 = 0xFFFFFC18, even where long is wider.
    const Case cases[] = {
        {npPending, "jxnet Error DPERR_PENDING at line 12"},
        {npErrTimeout, "jxnet Error DPERR_TIMEOUT at line 12"},
        {npErrNotLobbied, "jxnet Error DPERR_NOTLOBBIED at line 12"},
        {npErrLogonDenied, "jxnet Error DPERR_LOGONDENIED at line 12"},
        {1234, "jxnet Error 0x000004D2 at line 12"},
        {-1000, "jxnet Error 0xFFFFFC18 at line 12"},
    };
    for (const Case& c : cases) {
        g_lines.clear();
        netCError e;
        EXPECT_FALSE(e.isValid(c.result, 12));
        EXPECT_EQ(e.getError(), c.result);
        ASSERT_EQ(g_lines.size(), 1u);
        EXPECT_EQ(g_lines[0], c.text);
    }
}

TEST_F(NetLog, EveryResultOfTheStandInHasItsOwnName) {
    std::set<std::string> names;
    for (long r = npLowestResult; r <= npPending; ++r) {
        if (r == npOk)
            continue;
        g_lines.clear();
        // The line number is the same in each round, so two reported lines can differ only through
        // the result's name.
        netCError().isValid(r, 1);
        ASSERT_EQ(g_lines.size(), 1u);
        const std::string& line = g_lines[0];
        EXPECT_EQ(line.rfind("jxnet Error DPERR_", 0), 0u) << r << ": " << line;
        names.insert(line);
    }
    // The range holds npPending - npLowestResult + 1 values and npOk is skipped, which leaves the
    // difference. The set drops duplicates, so two results sharing a name would make it too small.
    EXPECT_EQ(names.size(), size_t(npPending - npLowestResult));
}

TEST_F(NetLog, ALongLineIsCutTo999Characters) {
    const std::string chat(3000, 'x');
    // "Anna > " is 7 characters, so the full line would have 3007.
    netCError::report("%s > %s", "Anna", chat.c_str());
    ASSERT_EQ(g_lines.size(), 1u);
    EXPECT_EQ(g_lines[0].size(), 999u);
    EXPECT_EQ(g_lines[0].rfind("Anna > xxx", 0), 0u);
}

TEST_F(NetLog, TheErrorLevelStartsAtTwo) {
    EXPECT_EQ(netCError::getErrorLevel(), 2);
    netCError::setErrorLevel(1);
    EXPECT_EQ(netCError::getErrorLevel(), 1);
    // TearDown does not reset the level, so the test restores the starting value itself.
    netCError::setErrorLevel(2);
}
