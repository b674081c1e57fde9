// The game's error object and its sinks, and eventDebug: its positions, printing and measuring
// in FONT8 (8 by 8 a character without it), its archive form and its loading-only constructor.
#include "mission/errorsinks.h"
#include "mission/eventdebug.h"
#include "poArchive.h"
#include "shell/gateway.h"
#include "syspath.h"
#include "tests/support/capturesink.h"
#include "tests/support/frontend.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace {

using frontEnd = jxtest::FrontEndTest;

// Both sinks are counted before the test adds its own, so the count of 2 covers only what the game
// set up itself. The capture sink is made with new and added with true, and the test removes it
// but does not delete it; sinks on the stack are added with false.
TEST(gameError, IsNamedJxWithADebuggerAndALogFileSink) {
    EXPECT_STREQ(gameError.getName(), "Jx");
    EXPECT_EQ(gameError.getNumSinks(), 2);
    auto* capture = new jxtest::CaptureSink;
    ASSERT_TRUE(gameError.addSink(capture, true));
    gameError.setData(5, "test", 1);
    // handleIf is called on the class and not on gameError, yet its line arrives in the sink added
    // to gameError. A false condition gives no line, which is why exactly one is expected.
    eCError::handleIf(true, "reported %d", 7);
    eCError::handleIf(false, "not reported");
    ASSERT_EQ(capture->lines.size(), 1u);
    EXPECT_NE(capture->lines[0].find("reported 7"), std::string::npos);
    EXPECT_TRUE(gameError.removeSink(capture));
}

TEST(eCErrorSinkDisplayInGame, AppendsEachMessageUnchanged) {
    std::string path;
    ASSERT_TRUE(sys::mapPath("c:\\lanternError.txt", sys::PathUse::Write, path));
    // The sink appends, so text left by an earlier run would come before the two lines and fail
    // the comparison.
    std::filesystem::remove(path);
    eCErrorSinkDisplayInGame sink;
    // The "%d" must reach the file as it stands: the message is plain text here and not a format.
    sink.outputString(5, "first %d\n");
    sink.outputString(5, "second\n");
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "first %d\nsecond\n");
    std::filesystem::remove(path);
}

TEST(eventDebug, MovesDownAndHomes) {
    eventDebug d(20, 40);
    d.moveDown(10);
    d.moveDown(10);
    // 40 + 10 + 10 = 60; homeY goes back to the 40 given to the constructor.
    EXPECT_EQ(d.getY(), 60);
    d.homeY();
    EXPECT_EQ(d.getY(), 40);
    EXPECT_EQ(d.getX(), 20);
    d.homeX();
    EXPECT_EQ(d.getX(), 20);
}

TEST(eventDebug, WithoutAFontTheExtentIsEightByEightACharacter) {
    auto* capture = new jxtest::CaptureSink;
    gameError.addSink(capture, true);
    eventDebug d(0, 0);
    char text[] = "hello world";
    int32_t w = 0, h = 0;
    // The limit of 5 counts, not the 11 characters of the text: 5 * 8 = 40.
    d.getTextExtent(w, h, text, 5);
    EXPECT_EQ(w, 40);
    EXPECT_EQ(h, 8);
    ASSERT_EQ(capture->lines.size(), 1u);
    EXPECT_NE(capture->lines[0].find("No valid font. Cannot calculate string extents."),
              std::string::npos);
    gameError.removeSink(capture);
}

TEST_F(frontEnd, EventDebugMeasuresAPrefixAndPrintsInFontEight) {
    eventDebug d(30, 50);
    char text[] = "hello world";
    int32_t w = 0, h = 0;
    d.getTextExtent(w, h, text, 5);
    EXPECT_EQ(w, 40);
    EXPECT_EQ(h, 8);
    EXPECT_STREQ(text, "hello world") << "the text is whole again";
    // A limit past the end is cut to the text's length: 11 * 8 = 88.
    d.getTextExtent(w, h, text, 100);
    EXPECT_EQ(w, 88);
    d.print("line %d");
    const auto* printed = context()->log().last("print");
    ASSERT_NE(printed, nullptr);
    EXPECT_EQ(printed->args, "30,50,line %d");
    EXPECT_EQ(context()->log().last("selectFont")->pointers.front(), fonts[FONT8]);
}

TEST(eventDebug, ComesBackFromAnArchiveAndItsDefaultConstructorIsForLoading) {
    eventDebug d(3, 4);
    d.moveDown(5);
    poCArchive out;
    out.openMemory();
    // serialize takes the pointer by reference, so the object's address needs a variable of the
    // base type.
    poCPersistence* p = &d;
    out.serialize(p, false);
    ASSERT_TRUE(out.close());
    poCArchive in;
    ASSERT_TRUE(in.openMemory(out.getBytes().data(), out.getBytes().size()));
    eventDebug* read = nullptr;
    in.serialize(read, true);
    ASSERT_TRUE(in.claim(read));
    ASSERT_TRUE(in.close()) << in.getError();
    std::unique_ptr<eventDebug> owned(read);
    // Both the moved position, 4 + 5 = 9, and the home position 4 must have been saved; homeY
    // below shows the second.
    EXPECT_EQ(read->getY(), 9);
    read->homeY();
    EXPECT_EQ(read->getY(), 4);

    auto* capture = new jxtest::CaptureSink;
    poCArchive::poErr.addSink(capture, true);
    // Declaring the object is the whole action: its constructor reports to the archive's error
    // object, not to gameError.
    eventDebug outsideAFactory;
    ASSERT_EQ(capture->lines.size(), 1u);
    EXPECT_NE(capture->lines[0].find("Default constructor only for use by serialization"),
              std::string::npos);
    poCArchive::poErr.removeSink(capture);
}

} // namespace
