// The core error callback, the profiling markers and the text console.
#include "oxconsole.h"
#include "oxcoreerror.h"
#include "oxprofile.h"
#include "sysdebug.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The callback is a plain function pointer and cannot carry state, so the messages go into this
// shared list. Each test that uses it clears it first.
std::vector<std::string> g_messages;
void collect(const char* text) {
    g_messages.push_back(text);
}

std::string row(const oxCTextConsole& c, int r) {
    std::string s;
    for (int x = 0; x < c.getColumns(); ++x)
        s += c.getChar(x, r);
    return s;
}

} // namespace

TEST(oxCoreError, MessagesReachTheInstalledCallbackOnly) {
    g_messages.clear();
    // With no callback installed a message is dropped, not kept for a later one. The test also
    // ends with none installed, so other tests do not write into the list.
    oxSetCoreErrorCallback(nullptr);
    oxCoreError("dropped %d", 1);
    EXPECT_TRUE(g_messages.empty());
    oxSetCoreErrorCallback(collect);
    EXPECT_EQ(oxGetCoreErrorCallback(), &collect);
    oxCoreError("oxCRenderDevice::openContext : %s", "driver not found");
    oxSetCoreErrorCallback(nullptr);
    oxCoreError("dropped again");
    EXPECT_EQ(g_messages,
              std::vector<std::string>{"oxCRenderDevice::openContext : driver not found"});
}

TEST(oxCoreError, LongMessagesAreCutTo255Characters) {
    g_messages.clear();
    oxSetCoreErrorCallback(collect);
    // The limit counts the formatted text: the 10 characters up to the opening quote leave room
    // for 245 of the 600, and the closing quote is lost.
    const std::string text(600, 'x');
    oxCoreError("Texture: \"%s\"", text.c_str());
    oxSetCoreErrorCallback(nullptr);
    ASSERT_EQ(g_messages.size(), 1u);
    EXPECT_EQ(g_messages[0].size(), 255u);
    EXPECT_EQ(g_messages[0].substr(0, 10), "Texture: \"");
}

TEST(oxProfile, SectionsAndMarkers) {
    const char* names[] = {"null",    "sceneRender", "sceneUpdate", "childrenUpdate", "collitions",
                           "physics", "relink",      "nodeiter",    "ctRTtest8"};
    for (int i = 0; i < oxPROFILE_SECTIONS; ++i) {
        EXPECT_STREQ(oxProfileSections[i].name, names[i]);
        EXPECT_STREQ(oxProfileSections[i].text, "");
        // The sections form a ring: each points to the one after it and the last points back to 0.
        EXPECT_EQ(oxProfileSections[i].next, (i + 1) % oxPROFILE_SECTIONS);
    }
    g_messages.clear();
    sys::setDebugOutputSink(collect);
    oxProfileStart();
    oxProfileEnd();
    // The sink is removed before the checks, since a failing ASSERT leaves the test at once and
    // would keep it installed.
    sys::setDebugOutputSink(nullptr);
    ASSERT_EQ(g_messages.size(), 60u);
    EXPECT_EQ(g_messages.front(), "Profile starting...");
    EXPECT_EQ(g_messages[29], "Profile starting...");
    EXPECT_EQ(g_messages[30], "Profile stopping...");
}

TEST(oxCTextConsole, ScrollModeOneScrollsUp) {
    oxCTextConsole c(0, 0, 4, 2);
    EXPECT_EQ(c.getScrollMode(), 1);
    // The grid has eight cells, so the ninth character needs a new row: "1234" is lost, "5678"
    // moves up and the freed row is blank apart from the 9.
    for (char ch : std::string("123456789"))
        c.putChar(ch);
    EXPECT_EQ(row(c, 0), "5678");
    EXPECT_EQ(row(c, 1), "9   ");
    EXPECT_EQ(c.getCursorColumn(), 1);
    EXPECT_EQ(c.getCursorRow(), 1);
}

TEST(oxCTextConsole, ScrollModeZeroStartsAgainAtTheTop) {
    oxCTextConsole c(0, 0, 4, 2);
    c.setScrollMode(0);
    for (char ch : std::string("123456789"))
        c.putChar(ch);
    EXPECT_EQ(row(c, 0), "9   ");
    // Starting again at the top also blanks the grid; otherwise "5678" would still stand here.
    EXPECT_EQ(row(c, 1), "    ");
    EXPECT_EQ(c.getCursorColumn(), 1);
    EXPECT_EQ(c.getCursorRow(), 0);
}

TEST(oxCTextConsole, CursorNeverLeavesTheGrid) {
    oxCTextConsole c(0, 0, 3, 2);
    c.setScrollMode(7); // any other mode scrolls
    // Twenty characters pass through six cells, so the grid scrolls several times.
    for (int i = 0; i < 20; ++i)
        c.putChar('a' + char(i));
    EXPECT_LT(c.getCursorRow(), 2);
    // Both coordinates are held to the grid: 10 becomes the last column, 2, and -4 becomes row 0.
    // A character put in that last column then wraps the cursor to row 1.
    c.setCursor(10, -4);
    EXPECT_EQ(c.getCursorColumn(), 2);
    EXPECT_EQ(c.getCursorRow(), 0);
    c.putChar('Z');
    EXPECT_EQ(c.getChar(2, 0), 'Z');
    EXPECT_EQ(c.getCursorRow(), 1);
    c.clear();
    EXPECT_EQ(row(c, 0), "   ");
    c.home();
    EXPECT_EQ(c.getCursorColumn(), 0);
    // Advancing moves the cursor without writing, so the cell it leaves is still a blank.
    c.advance();
    EXPECT_EQ(c.getCursorColumn(), 1);
    EXPECT_EQ(c.getChar(0, 0), ' ');
    // A position outside the grid reads as 0, which differs from the blank of an empty cell.
    EXPECT_EQ(c.getChar(5, 5), 0);
}
