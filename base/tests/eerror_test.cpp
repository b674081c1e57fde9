// The error object and its sinks: placing a report, the static and member report forms, the
// If forms, sink ownership, the log file in the user folder, the debugger output and the
// pass-on to another error object.
#include "capturesink.h"
#include "eError.h"
#include "eErrorSink.h"
#include "sysdebug.h"
#include "syspath.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Returns the bytes of the file. Binary mode leaves line ends untranslated, so the log tests
// compare exactly what the sink wrote.
std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Counts its own destruction, to show who deletes a sink.
class CountingSink : public eCErrorSink {
  public:
    explicit CountingSink(int& destroyed) : destroyed_(destroyed) {}
    ~CountingSink() override { ++destroyed_; }
    void outputString(int, const char*) override { ++received; }
    int received = 0;

  private:
    // Refers to the test's own counter, which must outlive the sink because the destructor still
    // writes to it.
    int& destroyed_;
};

} // namespace

TEST(eCError, APlacedReportCarriesLevelSourceLineAndText) {
    eCError error("Jx");
    CaptureSink sink(error);
    error.setData(5, "zone", 120);
    // handle is static and names no object; the report reaches error because setData has just made
    // it the target.
    EXPECT_EQ(eCError::handle("Zone list overflow %d", 7), eE_REPORTED);
    ASSERT_EQ(sink.reports.size(), 1u);
    const CapturedReport& r = sink.reports[0];
    EXPECT_EQ(r.errorName, "Jx");
    EXPECT_EQ(r.level, 5);
    EXPECT_EQ(r.source, "zone");
    EXPECT_EQ(r.line, 120);
    EXPECT_EQ(r.message, "Zone list overflow 7");
    // The text line is built as name, level, source(line), then the message, without a line end.
    EXPECT_EQ(sink.lines[0], "Jx 5 zone(120): Zone list overflow 7");
}

TEST(eCError, StaticReportsGoToTheObjectWhoseSetDataRanLast) {
    eCError first("first"), second("second");
    CaptureSink a(first), b(second);
    first.setData(5, "a.cpp", 1);
    // This call comes last, so it moves the static target from first to second, and the place
    // given to first is never reported.
    second.setData(3, "b.cpp", 2);
    eCError::handle("to second");
    // The place serves one report; the target stays.
    eCError::handle("again");
    EXPECT_TRUE(a.reports.empty());
    ASSERT_EQ(b.reports.size(), 2u);
    EXPECT_EQ(b.reports[0].level, 3);
    EXPECT_EQ(b.reports[0].source, "b.cpp");
    EXPECT_EQ(b.reports[1].level, eCError::kDefaultLevel);
    EXPECT_EQ(b.reports[1].source, "");
    EXPECT_EQ(b.reports[1].line, 0);
}

TEST(eCError, StaticReportsWithoutATargetGoNowhere) {
    {
        // setData makes this object the static target, so the block's end destroys the very object
        // that handle would report to.
        eCError gone("gone");
        gone.setData(5, "x", 1);
    }
    // The destroyed object is no target any more.
    EXPECT_EQ(eCError::handle("lost"), eE_NO_TARGET);
}

TEST(eCError, IfFormsReportOnlyWhenTheConditionHolds) {
    eCError error("Plotwright");
    CaptureSink sink(error);
    struct Case {
        bool condition;
        bool viaHandle;
        eEErrorCode expected;
    };
    const Case cases[] = {{true, true, eE_REPORTED},
                          {false, true, eE_OK},
                          {true, false, eE_REPORTED},
                          {false, false, eE_OK}};
    int expectedReports = 0;
    for (const Case& c : cases) {
        // The place is set anew on each round: a report uses it up, and the static handleIf also
        // needs error as its target.
        error.setData(5, "t", 1);
        const eEErrorCode rc = c.viaHandle
                                   ? eCError::handleIf(c.condition, "handleIf %d", int(c.condition))
                                   : error.ignoreIf(c.condition, "ignoreIf %d", int(c.condition));
        EXPECT_EQ(rc, c.expected);
        // Only the two true cases add a report, so the count runs 1, 1, 2, 2.
        expectedReports += c.condition ? 1 : 0;
        EXPECT_EQ(int(sink.reports.size()), expectedReports);
    }
    EXPECT_EQ(sink.messages(), (std::vector<std::string>{"handleIf 1", "ignoreIf 1"}));
    // ignore reports at the ignore level, whatever level setData placed.
    EXPECT_EQ(sink.reports[1].level, eCError::kIgnoreLevel);
    // Only the level is overridden; the source placed by setData still reaches an ignore report.
    EXPECT_EQ(sink.reports[1].source, "t");
}

TEST(eCError, OwnedSinksAreDeletedWithTheObjectOrOnRemoval) {
    int destroyed = 0;
    auto* owned = new CountingSink(destroyed);
    // Declared outside the block so that it outlives the error object; a wrong delete by that
    // object would show in the counter.
    CountingSink borrowed(destroyed);
    {
        eCError error("Jx", owned);
        EXPECT_TRUE(error.addSink(&borrowed, false));
        // A sink already in the list is refused, as is a null one, so the count below stays at
        // two: the constructor's sink and the borrowed one.
        EXPECT_FALSE(error.addSink(&borrowed, false));
        EXPECT_FALSE(error.addSink(nullptr, true));
        EXPECT_EQ(error.getNumSinks(), 2);
        error.ignore("x");
        EXPECT_EQ(owned->received, 1);
        EXPECT_EQ(borrowed.received, 1);
        auto* removed = new CountingSink(destroyed);
        error.addSink(removed, true);
        EXPECT_TRUE(error.removeSink(removed));
        // Removing a sink that was added as owned deletes it at once, not when the error object
        // ends.
        EXPECT_EQ(destroyed, 1);
        EXPECT_FALSE(error.removeSink(removed));
    }
    // One deletion came from removeSink and one from the end of error. The borrowed sink is still
    // alive here; counting it would give 3.
    EXPECT_EQ(destroyed, 2); // the owned one, not the borrowed one
}

TEST(eCErrorSinkCallback, ForwardsEachReportUnchangedAndStopsOnceRemoved) {
    eCError library("Plotwright");
    eCError host("Jx");
    CaptureSink hostSink(host);
    auto* forward = new eCErrorSinkCallback(&host);
    library.addSink(forward, true);
    // Only library gets a place, so the level, source and line checked on the host side must have
    // come through the forwarder. The error name is the exception: the host reports under its own,
    // Jx.
    library.setData(5, "eaIdent", 26);
    eCError::handle("Creating ident failed");
    ASSERT_EQ(hostSink.reports.size(), 1u);
    EXPECT_EQ(hostSink.reports[0].errorName, "Jx");
    EXPECT_EQ(hostSink.reports[0].level, 5);
    EXPECT_EQ(hostSink.reports[0].source, "eaIdent");
    EXPECT_EQ(hostSink.reports[0].line, 26);
    EXPECT_EQ(hostSink.reports[0].message, "Creating ident failed");
    // The forwarder was added as owned, so this also deletes it, and the pointer must not be used
    // afterwards.
    library.removeSink(forward);
    library.ignore("after removal");
    EXPECT_EQ(hostSink.reports.size(), 1u);
}

TEST(eCErrorSinkCallback, AForwardingCycleEndsAfterOneRound) {
    eCError a("a"), b("b");
    CaptureSink sa(a), sb(b);
    // The two forwarders form a loop, a to b and b to a. The ping must reach each capture sink
    // once and stop when it comes back to a; without that stop the reports would recurse without
    // end.
    a.addSink(new eCErrorSinkCallback(&b), true);
    b.addSink(new eCErrorSinkCallback(&a), true);
    a.ignore("ping");
    EXPECT_EQ(sa.reports.size(), 1u);
    EXPECT_EQ(sb.reports.size(), 1u);
}

TEST(eCErrorSinkLogfile, TheDriveRootedLogLandsInTheUserFolder) {
    const std::filesystem::path log = std::filesystem::path(sys::userFolder()) / "lanternGuide.log";
    {
        // The false asks for a fresh log, so text left by an earlier run cannot upset the exact
        // comparison. The block ends the error object and its owned sink before the file is read.
        eCError error("Jx", new eCErrorSinkLogfile("c:\\lanternGuide.log", false));
        error.setData(5, "const_rob", 12);
        eCError::handle("Cost guestimate: %f", 2.5);
        // The place was used up by the report before, so this line shows the ignore level 0 and
        // leaves out the source(line) part altogether.
        error.ignore("Attempting to disarm");
    }
    EXPECT_EQ(slurp(log),
              "Jx 5 const_rob(12): Cost guestimate: 2.500000\nJx 0: Attempting to disarm\n");
    {
        // Appending keeps what is there; a fresh log empties it.
        eCError error("Jx", new eCErrorSinkLogfile("c:\\lanternGuide.log", true));
        error.ignore("appended");
    }
    // The last 12 characters are compared: "0: " is 3, "appended" is 8 and the line end is 1.
    EXPECT_EQ(slurp(log).substr(slurp(log).size() - 12), "0: appended\n");
    { eCErrorSinkLogfile fresh("c:\\lanternGuide.log", false); }
    // Opening the log without appending is enough to empty it; no report was sent.
    EXPECT_EQ(slurp(log), "");
}

TEST(eCErrorSinkDebugger, WritesOneLineToTheDebuggerOutput) {
    // Static because the lambda below captures nothing and could not name an ordinary local. It
    // keeps its text between runs of the test in one process, hence the clear.
    static std::string seen;
    seen.clear();
    sys::setDebugOutputSink([](const char* text) { seen += text; });
    {
        eCError error("Jx", new eCErrorSinkDebugger);
        error.setData(5, "shot", 3);
        eCError::handle("out of bounds");
    }
    // Takes the lambda out again so that debugger output from later tests is not collected here.
    sys::setDebugOutputSink(nullptr);
    EXPECT_EQ(seen, "Jx 5 shot(3): out of bounds\n");
}

TEST(eCError, LongMessagesAreCut) {
    eCError error("Jx");
    CaptureSink sink(error);
    const std::string text(5000, 'x');
    // The long text goes in as a %s argument, so the limit is tested on the formatted message
    // rather than on the format string.
    error.ignore("%s", text.c_str());
    ASSERT_EQ(sink.reports.size(), 1u);
    // The kept text is exactly kMaxMessage characters long, so that limit does not include a
    // terminating null.
    EXPECT_EQ(sink.reports[0].message.size(), size_t(eCError::kMaxMessage));
}
