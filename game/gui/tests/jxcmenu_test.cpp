// The menu container on the opened front end: its table of 256 (add and del with relative and
// absolute layouts, the dialog manager's capture forgotten), the default command handler (the
// toolkit's componant ids, hot keys with the left Alt key, Enter and Escape, the counted
// presses), and drawing: the 3-D frame holding the content back, the draw limits, the order of
// the componants, and each background read back from the overlay's layers.
#include "gui/jxcmenu.h"

#include "gui/camplayer.h"
#include "gui/componant.h"
#include "gui/dinfo.h"
#include "gui/objectdialog.h"
#include "ingame/keys.h"
#include "shell/attributemap.h"
#include "shell/fence.h"
#include "shell/jx.h"
#include "tests/support/frontend.h"
#include "tests/support/testkeys.h"

#include "oxanimator.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "oxlockstep.h"

namespace {

// What the probes and the menu were asked to do, in order.
std::vector<std::string>& calls() {
    // A function-local static, so it is built on first use and shared by probes, menus and tests.
    // It outlives a single test, which is why the fixture empties it in SetUp.
    static std::vector<std::string> log;
    return log;
}

// A componant that notes what the menu asks of it.
class probe : public jxComponant {
  public:
    // When given, deaths points at a counter of the test, which has to outlive the probe because
    // the destructor writes to it.
    explicit probe(const dInfo& layout, const char* name = "p", int* deaths = nullptr)
        : jxComponant(layout, kButton), name(name), deaths(deaths) {}
    // Counting here lets a test tell a componant that was deleted from one that was just taken out
    // of the table.
    ~probe() override {
        if (deaths)
            ++*deaths;
    }
    void draw(int32_t layer) override { note("draw", layer); }
    void drawBackground(int32_t layer) override { note("background", layer); }
    // Kept in a field and not logged, so a test can compare the value itself.
    void setColour(oxCColour argb) override { colour = argb; }
    // The base class runs first so that the pressed flag the tests read is up to date. The note
    // lands in the log before the command the menu sends afterwards.
    void press(int32_t part) override {
        jxComponant::press(part);
        calls().push_back(name + " press");
    }
    void release(int32_t part) override {
        jxComponant::release(part);
        calls().push_back(name + " release");
    }

    // Read by recordingMenu::command to name the componant in its log lines.
    std::string name;
    int* deaths;
    oxCColour colour{0u};

  private:
    // Builds entries such as "c draw 41": who, what, and the layer the menu passed down.
    void note(const char* what, int32_t layer) {
        calls().push_back(name + " " + what + " " + std::to_string(layer));
    }
};

// A screen that notes its commands and leaves them to the default handler.
class recordingMenu : public jxcMenu {
  public:
    using jxcMenu::jxcMenu;
    // The entry is logged before the default handler runs, so commands sent from inside it follow
    // their cause in the log: "command 256 null 97 0", then "first press", then "command 128 first
    // 97 1". The static_cast is valid because the componants put into a recordingMenu are probes;
    // anything else here would be undefined behaviour.
    int32_t command(int32_t message, jxComponant* c, int32_t key, int32_t buttons) override {
        const std::string who = c ? static_cast<probe*>(c)->name : "null";
        calls().push_back("command " + std::to_string(message) + " " + who + " " +
                          std::to_string(key) + " " + std::to_string(buttons));
        // A press is answered with 7 and not passed on, so a test can see that the result of the
        // nested press command travels back out through the character command.
        return message == kPress ? 7 : jxcMenu::command(message, c, key, buttons);
    }
};

// Left 100, top 50, 200 wide, 150 high, componant id 4. The absolute positions expected below come
// from this origin: a componant at (10, 20) ends at (110, 70).
const dInfo kMenuLayout(100, 50, 200, 150, 4, 1, 0);

// A 20 by 10 layout whose position is relative to the menu until add() makes it absolute. The
// default id 3 is one the default command handler leaves alone, so tests that don't care about ids
// see no side effects.
dInfo at(float x, float y, int16_t id = 3) {
    return dInfo(x, y, 20, 10, id, 1, 0);
}

// Each test starts on the opened front end with an empty call log, and the static screen size is
// put back afterwards, because the draw limit tests change it.
class menus : public jxtest::FrontEndTest {
  protected:
    void SetUp() override {
        jxtest::FrontEndTest::SetUp();
        calls().clear();
    }
    // The screen size is static in attributeMap, so an 800 by 600 set by one test would otherwise
    // carry over into the next one.
    void TearDown() override {
        attributeMap::screenWidth = savedScreen[0];
        attributeMap::screenHeight = savedScreen[1];
        jxtest::FrontEndTest::TearDown();
    }
    // Simulates the left Alt key, which letter hot keys need. A keyboard object is made if there
    // is none yet, and later calls reuse it.
    void holdAlt(bool held) {
        if (!theJx.keyboard)
            theJx.keyboard = new keysRelease();
        jxtest::holdKey(kScanLeftAlt, held);
    }
    // The shapes of a layer, in drawing order.
    static std::vector<const fenceShape*> layerShapes(int16_t layer) {
        // Collects pointers to the fence's own shapes by following their next links. Nothing is
        // copied, so callers read the result before they clear the fence again.
        std::vector<const fenceShape*> out;
        for (const fenceShape* s = fence::getLayerShapes(layer); s; s = s->next)
            out.push_back(s);
        return out;
    }
    // Joins the four channels, alpha last, so that a colour is compared in one expectation and a
    // failure prints all of it: "72,0,0,80".
    static std::string drawColour(const fenceShape& s) {
        return std::to_string(s.drawColour[0]) + "," + std::to_string(s.drawColour[1]) + "," +
               std::to_string(s.drawColour[2]) + "," + std::to_string(s.drawColour[3]);
    }
    // GUI bitmaps 1..100 loaded (the recording context makes an image of any bytes).
    static void loadBitmaps() {
        // The archive is a run of records, here a four-byte length followed by that many bytes.
        // One hundred records of 4 + 4 bytes make 800 bytes, and bitmap n is the nth record.
        std::string archive;
        for (int i = 0; i < 100; ++i) {
            const uint32_t length = 4;
            archive.append(reinterpret_cast<const char*>(&length), 4);
            archive += "bits";
        }
        oxtest::writeBytes("images.jx", archive);
        fence::loadBitmaps(0);
    }

    // Initialised when the fixture object is constructed, which is before SetUp runs, so these are
    // the values from before the test touched anything.
    const int32_t savedScreen[2] = {attributeMap::screenWidth, attributeMap::screenHeight};
};

// ---- The table ----

TEST_F(menus, ANewMenuIsAnEmptyKindFourComponantWithItsTitleStripLaidOut) {
    // The expected numbers follow from kMenuLayout: the minimise button sits 6 right and 4 down
    // from the corner (106, 54), the title button 12 further right at 118, and the title image is
    // 200 - 40 = 160 wide.
    jxcMenu m(kMenuLayout);
    EXPECT_EQ(m.kind, jxComponant::kMenu);
    EXPECT_EQ(m.count, 0);
    EXPECT_EQ(m.componants.getNth(0), nullptr);
    EXPECT_EQ(m.backgroundRed, 8);
    EXPECT_EQ(m.backgroundGreen, 8);
    EXPECT_EQ(m.backgroundBlue, 8);
    EXPECT_EQ(m.panelColour.getARGB(), 0xFFFFFFFFu);
    EXPECT_STREQ(m.title, " ");
    EXPECT_FLOAT_EQ(m.minimisedSize.x, 128);
    EXPECT_FLOAT_EQ(m.minimisedSize.z, 24);
    EXPECT_FLOAT_EQ(m.normalSize.x, 200);
    EXPECT_FLOAT_EQ(m.normalSize.z, 150);
    EXPECT_TRUE(m.minimisedPositionUnset);
    EXPECT_FLOAT_EQ(m.minimisedPosition.x, 100);
    EXPECT_FLOAT_EQ(m.restorePosition.z, 50);
    // The layout is held by reference, so the loop checks the menu's own members and not copies of
    // them.
    struct Case {
        const char* what;
        const dInfo& layout;
        float x, y, w, h;
    } cases[] = {
        {"minimise button", m.minimiseButtonLayout, 106, 54, 12, 12},
        {"title button", m.titleButtonLayout, 118, 54, 12, 12},
        // Fitted at once: the menu's width less 40.
        {"title image", m.titleImageLayout, 131, 56, 160, 10},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(c.layout.position.x, c.x) << c.what;
        EXPECT_FLOAT_EQ(c.layout.position.z, c.y) << c.what;
        EXPECT_FLOAT_EQ(c.layout.size.x, c.w) << c.what;
        EXPECT_FLOAT_EQ(c.layout.size.z, c.h) << c.what;
        EXPECT_EQ(c.layout.componantId, 4) << c.what;
    }
}

// Pins down the capacity: add() returns the entry it used, 0 to 255, and -1 once the table is
// full, in which case the caller still owns the componant.
TEST_F(menus, The256thAddSucceedsAndThe257thIsRefusedAndStaysWithItsCreator) {
    jxcMenu m(kMenuLayout);
    for (int i = 0; i < 255; ++i)
        ASSERT_EQ(m.add(new probe(at(0, 0))), i);
    EXPECT_EQ(m.add(new probe(at(0, 0))), 255);
    EXPECT_EQ(m.count, 256);
    // Held by a unique_ptr because a refused componant is not taken over. It is also destroyed
    // before the menu, so an entry still pointing at it would dangle.
    auto refused = std::make_unique<probe>(at(5, 6));
    EXPECT_EQ(m.add(refused.get()), -1);
    EXPECT_EQ(m.count, 256);
    // Not taken: still relative, and no entry points at it.
    EXPECT_FLOAT_EQ(refused->layout->position.x, 5);
    EXPECT_FLOAT_EQ(refused->layout->position.z, 6);
    for (int i = 0; i < 256; ++i)
        EXPECT_NE(m.componants.get(i), refused.get());
    EXPECT_EQ(m.add(nullptr), -1);
    EXPECT_EQ(m.count, 256);
}

// add() turns a relative position into an absolute one and del() turns it back. Without the second
// step, adding the same componant again would shift it by the menu's origin twice, to (210, 120)
// instead of (110, 70).
TEST_F(menus, AComponantRemovedAndAddedAgainEndsAtTheSameAbsolutePlace) {
    // Declared before the menu so that it is still alive when the menu is destroyed, as probes
    // that die with it write to the counter.
    int deaths = 0;
    jxcMenu m(kMenuLayout);
    auto* first = new probe(at(10, 20), "first", &deaths);
    auto* second = new probe(at(30, 40), "second", &deaths);
    ASSERT_EQ(m.add(first), 0);
    ASSERT_EQ(m.add(second), 1);
    EXPECT_FLOAT_EQ(first->layout->position.x, 110);
    EXPECT_FLOAT_EQ(first->layout->position.z, 70);

    // False means give up without deleting: the entry is emptied and the caller holds the
    // componant again, with its position relative once more.
    m.del(0, false);
    EXPECT_EQ(m.count, 1);
    EXPECT_EQ(m.componants.get(0), nullptr);
    EXPECT_FLOAT_EQ(first->layout->position.x, 10);
    EXPECT_FLOAT_EQ(first->layout->position.z, 20);
    // The lowest free entry again, at the same absolute place.
    EXPECT_EQ(m.add(first), 0);
    EXPECT_FLOAT_EQ(first->layout->position.x, 110);
    EXPECT_FLOAT_EQ(first->layout->position.z, 70);

    // The other overload finds the entry from the componant itself, and true deletes it. One death
    // shows that the earlier del(0, false) did not delete the first probe.
    m.del(second, true);
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(m.count, 1);
    EXPECT_EQ(m.componants.get(1), nullptr);
}

TEST_F(menus, RemovingAnEmptyIllegalOrForeignEntryChangesNothing) {
    jxcMenu m(kMenuLayout);
    jxcMenu other(kMenuLayout);
    auto* mine = new probe(at(1, 1));
    auto* theirs = new probe(at(2, 2));
    ASSERT_EQ(m.add(mine), 0);
    ASSERT_EQ(other.add(theirs), 0);
    // One below the table, an empty entry inside it, one past its end, and the largest int. None
    // may touch the count or the one componant in entry 0.
    for (int slot : {-1, 1, 256, 0x7FFFFFFF})
        m.del(slot, true);
    m.del(nullptr, true);
    // The other menu's componant names entry 0, which here holds another one.
    m.del(theirs, true);
    EXPECT_EQ(m.count, 1);
    EXPECT_EQ(m.componants.get(0), mine);
    EXPECT_EQ(other.componants.get(0), theirs);
    // Still 100 + 2: a rejected removal must not turn the position back into a relative one
    // either.
    EXPECT_FLOAT_EQ(theirs->layout->position.x, 102);
}

// The dialog manager keeps plain pointers to the captured componant and its menu, so both have to
// be dropped as soon as that componant leaves the menu or the menu dies.
TEST_F(menus, GivingUpOrDeletingTheCapturedComponantEndsTheCapture) {
    auto m = std::make_unique<jxcMenu>(kMenuLayout);
    auto* a = new probe(at(0, 0));
    auto* b = new probe(at(0, 0));
    m->add(a);
    m->add(b);
    // The capture is set by hand; both pointers belong together and are expected to be cleared
    // together.
    objectDialog::capturedComponant = a;
    objectDialog::capturedMenu = m.get();
    m->del(b, false);
    EXPECT_EQ(objectDialog::capturedComponant, a) << "another componant keeps the capture";
    m->del(a, false);
    EXPECT_EQ(objectDialog::capturedComponant, nullptr);
    EXPECT_EQ(objectDialog::capturedMenu, nullptr);
    // Both probes were given up without being deleted, so they can go back into the table for the
    // second half, where the menu itself is destroyed.
    m->add(a);
    m->add(b);

    objectDialog::capturedComponant = b;
    objectDialog::capturedMenu = m.get();
    // Destroying the menu has to end the capture as well, or the manager would keep pointers to
    // freed objects.
    m.reset();
    EXPECT_EQ(objectDialog::capturedComponant, nullptr);
    EXPECT_EQ(objectDialog::capturedMenu, nullptr);
}

TEST_F(menus, LookUpMoveAndColourReachEveryComponantInTableOrder) {
    jxcMenu m(kMenuLayout);
    auto* a = new probe(at(0, 0, 9), "a");
    auto* b = new probe(at(5, 5, 12), "b");
    auto* c = new probe(at(9, 9, 12), "c");
    m.add(a);
    m.add(b);
    m.add(c);
    // Two componants share id 12, and the one in the lower entry is found. Once b is deleted, the
    // same search reaches c.
    EXPECT_EQ(m.findComponant(12), b);
    EXPECT_EQ(m.findComponant(9), a);
    EXPECT_EQ(m.findComponant(77), nullptr);
    m.del(b, true);
    EXPECT_EQ(m.findComponant(12), c);

    // Moves the absolute positions: a goes from (100, 50) to (90, 70), and c from (109, 59) to
    // (99, 79). The screen's vertical axis is z; the middle value of an objpos is not used on
    // screen here.
    m.moveComponants(objpos(-10, 0, 20));
    EXPECT_FLOAT_EQ(a->layout->position.x, 90);
    EXPECT_FLOAT_EQ(a->layout->position.z, 70);
    EXPECT_FLOAT_EQ(c->layout->position.x, 99);
    EXPECT_FLOAT_EQ(c->layout->position.z, 79);

    m.setComponantsColour(oxCColour(1, 2, 3, 4));
    EXPECT_EQ(a->colour.getARGB(), oxCColour(1, 2, 3, 4).getARGB());
    EXPECT_EQ(c->colour.getARGB(), oxCColour(1, 2, 3, 4).getARGB());
}

TEST_F(menus, ThePanelAlphaIsClampedAndTheOtherValuesKept) {
    jxcMenu m(kMenuLayout);
    // Below the range, inside it, and above it. Only the first pair spells out its type; the
    // others take it over.
    for (auto [given, kept] : {std::pair{-5, 0}, {100, 100}, {300, 255}}) {
        m.setPanelAlpha(given);
        EXPECT_EQ(m.panelColour.getAlpha(), kept) << given;
        // The low 24 bits hold red, green and blue, which must stay white whatever the alpha.
        EXPECT_EQ(m.panelColour.getARGB() & 0xFFFFFFu, 0xFFFFFFu) << given;
    }
    m.setDockMode(5);
    m.setDialogId(24);
    m.setPanelValue(-3);
    EXPECT_EQ(m.getDockMode(), 5);
    EXPECT_EQ(m.dialogId, 24);
    EXPECT_EQ(m.panelValue, -3);
    EXPECT_FALSE(m.query(0));
}

// setPosition moves the menu and also remembers the place, in restorePosition while the menu is
// open and in minimisedPosition while it is minimised, so that switching between the two forms
// does not mix up their places.
TEST_F(menus, APositionIsRememberedForRestoringOrAsTheMinimisedOne) {
    jxcMenu m(kMenuLayout);
    m.setPosition(objpos(10, 0, 20));
    EXPECT_FLOAT_EQ(m.layout->position.x, 10);
    EXPECT_FLOAT_EQ(m.restorePosition.x, 10);
    EXPECT_FLOAT_EQ(m.restorePosition.z, 20);
    EXPECT_FLOAT_EQ(m.minimisedPosition.x, 100);
    m.minimised = true;
    m.setPosition(objpos(30, 0, 40));
    EXPECT_FLOAT_EQ(m.minimisedPosition.x, 30);
    EXPECT_FLOAT_EQ(m.minimisedPosition.z, 40);
    EXPECT_FLOAT_EQ(m.restorePosition.x, 10);
    // Moving a minimised menu does not clear this flag; setMinimisedPosition does, as the next
    // step shows.
    EXPECT_TRUE(m.minimisedPositionUnset);

    m.setMinimisedPosition(objpos(7, 0, 8));
    EXPECT_FALSE(m.minimisedPositionUnset);
    objpos out;
    m.getMinimisedPosition(out);
    EXPECT_FLOAT_EQ(out.x, 7);
    EXPECT_FLOAT_EQ(out.z, 8);
}

// ---- Commands ----

TEST_F(menus, AReleaseIsAnsweredByTheComponantsIdAndTakesItsFocus) {
    // Ids 1 and 15 hide the menu, and 9 just loses the pointer focus. For 26 and 27 the lowest bit
    // of buttons decides: with 1 or 3 the pointer focus goes, with 2 or 0 the keyboard focus. Id 3
    // stands for an ordinary componant, which keeps both.
    struct Case {
        int16_t id;
        int32_t buttons;
        int32_t result;
        bool pointerFocus, keyboardFocus; // after the release
    } cases[] = {
        {1, 1, jxcMenu::kHide, false, true},     {9, 1, jxcMenu::kNothing, false, true},
        {15, 2, jxcMenu::kHide, false, true},    {26, 1, jxcMenu::kNothing, false, true},
        {27, 3, jxcMenu::kNothing, false, true}, {26, 2, jxcMenu::kNothing, true, false},
        {27, 0, jxcMenu::kNothing, true, false}, {3, 1, jxcMenu::kNothing, true, true},
    };
    for (const Case& c : cases) {
        // A new menu and probe for each row, so that focus taken away in one case cannot affect
        // the next.
        jxcMenu m(kMenuLayout);
        auto* p = new probe(at(0, 0, c.id));
        m.add(p);
        p->pointerFocus = p->keyboardFocus = true;
        EXPECT_EQ(m.command(jxcMenu::kRelease, p, 0, c.buttons), c.result) << c.id;
        EXPECT_EQ(p->pointerFocus, c.pointerFocus) << c.id << " buttons " << c.buttons;
        EXPECT_EQ(p->keyboardFocus, c.keyboardFocus) << c.id << " buttons " << c.buttons;
        // Other messages are not the default handler's.
        p->pointerFocus = true;
        for (int32_t message : {jxcMenu::kPress, jxcMenu::kTimer, jxcMenu::kTextFinished})
            EXPECT_EQ(m.command(message, p, 0, 1), jxcMenu::kNothing) << message;
        EXPECT_TRUE(p->pointerFocus);
    }
    jxcMenu m(kMenuLayout);
    EXPECT_EQ(m.command(jxcMenu::kRelease, nullptr, 0, 1), jxcMenu::kNothing);
}

// Both conditions are checked before anything changes: the focus stays, no press is counted and
// the probe is not called.
TEST_F(menus, ADisabledComponantOrAClosingMenuGetsNoCommand) {
    jxcMenu m(kMenuLayout);
    auto* p = new probe(at(0, 0, 1));
    m.add(p);
    p->pointerFocus = true;
    p->state |= jxComponant::kDisabled;
    EXPECT_EQ(m.command(jxcMenu::kRelease, p, 0, 1), jxcMenu::kNothing);
    EXPECT_TRUE(p->pointerFocus);
    // Enabled again, so that from here on the closing flag alone holds commands back.
    p->state &= ~uint32_t(jxComponant::kDisabled);
    m.closing = true;
    EXPECT_EQ(m.command(jxcMenu::kRelease, p, 0, 1), jxcMenu::kNothing);
    EXPECT_TRUE(p->pointerFocus);
    // Enter works without Alt, so the missing modifier cannot be the reason that nothing happens.
    p->hotKey = 13;
    EXPECT_EQ(m.command(jxcMenu::kCharacter, nullptr, 13, 0), jxcMenu::kNothing);
    EXPECT_EQ(m.keysDown, 0);
    EXPECT_TRUE(calls().empty());
}

// A character command carries a positive number for a key going down and the negated number for it
// coming up. keysDown counts delivered presses, and a release is passed on only while that count
// is above zero.
TEST_F(menus, AltAndALetterPressTheFirstComponantWithThatHotKeyAndReleaseOnlyACountedPress) {
    recordingMenu m(kMenuLayout);
    auto* hidden = new probe(at(0, 0), "hidden");
    auto* first = new probe(at(0, 0), "first");
    auto* second = new probe(at(0, 0), "second");
    // All three share the key. The hidden one comes first in the table and is passed over, so the
    // first shown one gets the press and the second gets nothing.
    hidden->hotKey = first->hotKey = second->hotKey = 'a';
    hidden->shown = false;
    m.add(hidden);
    m.add(first);
    m.add(second);
    holdAlt(true);

    // A release before any press is not delivered.
    EXPECT_EQ(m.command(jxcMenu::kCharacter, nullptr, -'a', 0), jxcMenu::kNothing);
    EXPECT_EQ(m.keysDown, 0);
    // The press reaches the screen's command as 128, the release as 64, with the character.
    EXPECT_EQ(m.command(jxcMenu::kCharacter, nullptr, 'a', 0), 7);
    EXPECT_EQ(m.keysDown, 1);
    EXPECT_TRUE(first->pressed);
    EXPECT_FALSE(second->pressed);
    // The release goes through the default handler, which has no answer for id 3, hence kNothing
    // where the press gave 7.
    EXPECT_EQ(m.command(jxcMenu::kCharacter, nullptr, -'a', 0), jxcMenu::kNothing);
    EXPECT_EQ(m.keysDown, 0);
    EXPECT_FALSE(first->pressed);
    // A second release finds no counted press.
    EXPECT_EQ(m.command(jxcMenu::kCharacter, nullptr, -'a', 0), jxcMenu::kNothing);
    // No componant has 'b'.
    EXPECT_EQ(m.command(jxcMenu::kCharacter, nullptr, 'b', 0), jxcMenu::kNothing);
    EXPECT_EQ(m.keysDown, 0);

    // In both directions the probe is called before the screen's command, and that command gets
    // the positive character with buttons 1, even for a release that arrived as -97. The unmatched
    // releases and the 'b' leave just their own 256 entry.
    const std::vector<std::string> expected = {
        "command 256 null -97 0", "command 256 null 97 0",  "first press",
        "command 128 first 97 1", "command 256 null -97 0", "first release",
        "command 64 first 97 1",  "command 256 null -97 0", "command 256 null 98 0",
    };
    EXPECT_EQ(calls(), expected);
}

TEST_F(menus, EnterAndEscapeWorkWithoutAltAndOtherCharactersDoNot) {
    // Enter (13) and Escape (27) match with or without Alt, while a letter needs Alt held.
    struct Case {
        const char* what;
        bool alt;
        int32_t key;
        bool pressed;
    } cases[] = {
        {"Enter", false, 13, true},         {"Escape", false, 27, true},
        {"a letter", false, 'x', false},    {"a letter with Alt", true, 'x', true},
        {"Enter with Alt", true, 13, true}, {"no character with Alt", true, 0, false},
    };
    for (const Case& c : cases) {
        recordingMenu m(kMenuLayout);
        auto* enter = new probe(at(0, 0), "enter");
        auto* escape = new probe(at(0, 0), "escape");
        auto* letter = new probe(at(0, 0), "letter");
        enter->hotKey = 13;
        escape->hotKey = 27;
        letter->hotKey = 'x';
        m.add(enter);
        m.add(escape);
        m.add(letter);
        // Set anew for each row, because the key state outlives the menu of the previous one.
        holdAlt(c.alt);
        calls().clear();
        m.command(jxcMenu::kCharacter, nullptr, c.key, 0);
        EXPECT_EQ(m.keysDown, c.pressed ? 1 : 0) << c.what;
        EXPECT_EQ(enter->pressed || escape->pressed || letter->pressed, c.pressed) << c.what;
        if (c.pressed) {
            const std::string who = c.key == 13 ? "enter" : c.key == 27 ? "escape" : "letter";
            // The command is the last entry because the probe notes its press first.
            EXPECT_EQ(calls().back(), "command 128 " + who + " " + std::to_string(c.key) + " 1")
                << c.what;
        }
        // Escape's release comes through without Alt too.
        if (c.key == 27) {
            // The count is 1 from the press just made, so this release is delivered and brings it
            // back to 0.
            m.command(jxcMenu::kCharacter, nullptr, -27, 0);
            EXPECT_FALSE(escape->pressed);
            EXPECT_EQ(m.keysDown, 0);
        }
    }
}

// Unlike a hidden componant, a disabled one is not passed over: it ends the search, so a later
// componant with the same key is not pressed in its place.
TEST_F(menus, AHotKeyOfADisabledComponantOrBeyondOneByteDoesNothing) {
    recordingMenu m(kMenuLayout);
    auto* disabled = new probe(at(0, 0), "disabled");
    auto* later = new probe(at(0, 0), "later");
    auto* high = new probe(at(0, 0), "high");
    disabled->hotKey = later->hotKey = 13;
    // Where char is signed this holds -23, so the menu has to compare it as a byte for the
    // character 0xE9 (233) to match.
    high->hotKey = char(0xE9);
    disabled->state |= jxComponant::kDisabled;
    m.add(disabled);
    m.add(later);
    m.add(high);
    EXPECT_EQ(m.command(jxcMenu::kCharacter, nullptr, 13, 0), jxcMenu::kNothing);
    EXPECT_FALSE(later->pressed);
    EXPECT_EQ(m.keysDown, 0);
    holdAlt(true);
    // A Windows-1252 letter is a hot key as its byte; a number past one byte (or the most
    // negative one) matches nothing.
    EXPECT_EQ(m.command(jxcMenu::kCharacter, nullptr, 0xE9, 0), 7);
    EXPECT_TRUE(high->pressed);
    // 0xE9 + 256 is 489, which has the same low byte as the hot key, so cutting the number down to
    // a byte would match wrongly. The other value is the most negative int, which has no positive
    // counterpart: negating it to read it as a release would overflow.
    for (int32_t key : {0xE9 + 256, -0x7FFFFFFF - 1})
        EXPECT_EQ(m.command(jxcMenu::kCharacter, nullptr, key, 0), jxcMenu::kNothing) << key;
    // Still the one press of 0xE9; neither bad number was counted.
    EXPECT_EQ(m.keysDown, 1);
}

// ---- Drawing ----

TEST_F(menus, ShownComponantsDrawInTableOrderOneLayerUpAndNotWhileMinimisedWithItsButton) {
    jxcMenu m(kMenuLayout);
    auto* a = new probe(at(0, 0), "a");
    auto* hidden = new probe(at(0, 0), "hidden");
    auto* b = new probe(at(0, 0), "b");
    m.add(a);
    m.add(hidden);
    m.add(b);
    hidden->shown = false;
    // Frees entry 0, so the next add() fills it and c is drawn ahead of b.
    m.del(a, true);
    m.add(new probe(at(0, 0), "c")); // added last, into entry 0
    m.draw(40);
    const std::vector<std::string> expected = {"c background 41", "c draw 41", "b background 41",
                                               "b draw 41"};
    EXPECT_EQ(calls(), expected);
    EXPECT_TRUE(m.frameDone);

    calls().clear();
    // The content is left out only when minimised and minimiseShown are both set; this step sets
    // the first alone.
    m.minimised = true;
    m.draw(40);
    EXPECT_EQ(calls().size(), 4u) << "minimised without its button still shows the content";
    calls().clear();
    m.minimiseShown = true;
    m.draw(40);
    EXPECT_TRUE(calls().empty());
}

// While the frame's animator is playing, the menu draws neither content nor background and reports
// animating. As soon as it has ended, or there is none to wait for, the content is drawn.
TEST_F(menus, NoComponantShowsWhileTheFrameSlidesOpen) {
    jxcMenu m(kMenuLayout);
    m.add(new probe(at(0, 0)));
    oxCAnimator slider;
    // A global pointer to an animator on this test's stack; the last step below sets it back to
    // null before the test ends.
    menuFrameAnimator = &slider;
    m.frameAnimated = true;
    slider.setDuration(0.5f);
    // The clock does not move between this and the draw, so the slide is still at its beginning.
    slider.setMode(oxANIMATOR_PLAYONCE);
    m.draw(40);
    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(fence::getShapeCount(), 0) << "nor its background";
    EXPECT_TRUE(m.animating);
    EXPECT_FALSE(m.frameDone);

    // Skipped to its end (mode 2, finished flag cleared) the content shows.
    slider.setMode(oxANIMATOR_FINISHED);
    m.draw(40);
    // Two calls for one probe: its background and its content.
    EXPECT_EQ(calls().size(), 2u);
    EXPECT_TRUE(m.frameDone);

    // Played to its end, the same.
    calls().clear();
    // Put back by hand so that the second run starts from the same state as the first.
    m.frameDone = false;
    slider.setMode(oxANIMATOR_PLAYONCE);
    m.draw(40);
    EXPECT_TRUE(calls().empty());
    // Moves the animators' shared clock on by 1.0, twice the duration of 0.5, so the slide is
    // certainly over.
    oxCAnimator::setTime(oxCAnimator::getTime() + 1.0f, false);
    slider.getInterpolatedTime();
    ASSERT_TRUE(slider.isFinished());
    m.draw(40);
    EXPECT_EQ(calls().size(), 2u);

    // A frame that never started (its finished flag as made) keeps nothing back.
    calls().clear();
    oxCAnimator idle;
    // Makes sure this case differs from the skipped one: the content must appear although the mode
    // is not the finished one.
    ASSERT_NE(idle.getMode(), oxANIMATOR_FINISHED);
    menuFrameAnimator = &idle;
    m.draw(40);
    EXPECT_EQ(calls().size(), 2u);

    // Without a loaded frame there is nothing to wait for.
    calls().clear();
    menuFrameAnimator = nullptr;
    m.draw(40);
    EXPECT_EQ(calls().size(), 2u);
}

TEST_F(menus, AClosingMenuDrawsNothing) {
    jxcMenu m(kMenuLayout);
    m.add(new probe(at(0, 0)));
    // Set before the first draw, so no earlier shapes or calls can blur the result.
    m.closing = true;
    m.draw(40);
    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(fence::getShapeCount(), 0);
}

TEST_F(menus, AMenuBeyondTheDrawLimitsIsNotDrawn) {
    attributeMap::screenWidth = 800;
    attributeMap::screenHeight = 600;
    // The limits are 640 by 480 in the front end and when paused, whatever the screen size, and
    // the screen size itself in a running game. They are inclusive, and just the position counts:
    // a menu at 640 is drawn although it extends to 650. The end statistics at (641, 481) lie
    // beyond the smaller limit and are still drawn.
    struct Case {
        int32_t state;
        float x, y;
        bool drawn;
    } cases[] = {
        {GAME_FRONTEND, 640, 0, true},   {GAME_FRONTEND, 641, 0, false},
        {GAME_FRONTEND, 0, 480, true},   {GAME_FRONTEND, 0, 481, false},
        {GAME_PAUSED, 640, 480, true},   {GAME_PAUSED, 641, 0, false},
        {GAME_RUNNING, 800, 600, true},  {GAME_RUNNING, 801, 0, false},
        {GAME_RUNNING, 700, 601, false}, {GAME_END_STATS, 641, 481, true},
    };
    for (const Case& c : cases) {
        GAME_STATE = c.state;
        jxcMenu m(dInfo(c.x, c.y, 10, 10, 4, 1, 0));
        m.add(new probe(at(0, 0)));
        calls().clear();
        m.draw(40);
        EXPECT_EQ(!calls().empty(), c.drawn) << c.state << " at " << c.x << "," << c.y;
    }
}

// The state chooses the colour: grey in the front end, the profile's panel colour elsewhere. The
// dialog id then adjusts it: 38 and 56 get alpha 175 and the blend flag in place of the usual
// alpha, and 53 and 54 lose the frame texture in a game and have no panel at all in the front end.
TEST_F(menus, TheFramedPanelTakesTheStateTheProfileAndTheDialogIntoAccount) {
    theJx.profile = new camPlayer();
    theJx.profile->setPanelColour(oxCColour(72, 0, 0, 80));
    struct Case {
        const char* what;
        int32_t state;
        int32_t dialog;
        bool drawn;
        int32_t texture;
        const char* colour;
        uint8_t blend;
    } cases[] = {
        {"front end", GAME_FRONTEND, 16, true, 5, "128,128,128,255", 0},
        {"in a game, the profile's", GAME_RUNNING, 24, true, 5, "72,0,0,80", 0},
        {"end statistics 38", GAME_FRONTEND, 38, true, 5, "128,128,128,175", 1},
        {"end statistics 56", GAME_END_STATS, 56, true, 5, "72,0,0,175", 1},
        {"message box in a game", GAME_RUNNING, 53, true, 0, "72,0,0,80", 0},
        {"question box in a game", GAME_PAUSED, 54, true, 0, "72,0,0,80", 0},
        {"message box in the front end", GAME_FRONTEND, 53, false, 0, "", 0},
        {"question box in the front end", GAME_FRONTEND, 54, false, 0, "", 0},
    };
    attributeMap::screenWidth = 640;
    attributeMap::screenHeight = 480;
    for (const Case& c : cases) {
        // Shapes pile up in the fence, so it is emptied before each row for the total count below
        // to mean this menu alone.
        fence::clear();
        GAME_STATE = c.state;
        jxcMenu m(kMenuLayout);
        m.setDialogId(c.dialog);
        m.panelTexture = 13;
        // Three different bytes, so that a swapped channel shows: they are packed as red, green,
        // blue into 0x123456.
        m.backgroundRed = 0x12;
        m.backgroundGreen = 0x34;
        m.backgroundBlue = 0x56;
        m.draw(36);
        const auto shapes = layerShapes(36);
        // Counts the shapes of all layers, so together with the check of layer 36 it proves that
        // nothing was drawn elsewhere.
        EXPECT_EQ(fence::getShapeCount(), c.drawn ? 1 : 0) << c.what;
        if (!c.drawn)
            continue;
        ASSERT_EQ(shapes.size(), 1u) << c.what;
        const fenceShape& s = *shapes[0];
        EXPECT_EQ(s.kind, fence::kPanel) << c.what;
        EXPECT_EQ(s.x, 100) << c.what;
        EXPECT_EQ(s.y, 50) << c.what;
        EXPECT_EQ(s.width, 200) << c.what;
        EXPECT_EQ(s.height, 150) << c.what;
        EXPECT_EQ(s.texture, c.texture) << c.what;
        EXPECT_EQ(s.texture2, 13) << c.what;
        EXPECT_EQ(s.colour, 0x123456u) << c.what;
        EXPECT_EQ(drawColour(s), c.colour) << c.what;
        EXPECT_EQ(s.flags[0], c.blend) << c.what;
    }
}

// The game's panel normally takes its colour from the profile, so a missing profile has to fall
// back to grey instead of being read.
TEST_F(menus, WithoutACurrentProfileTheGamesPanelIsTheFrontEndsGrey) {
    GAME_STATE = GAME_PAUSED;
    jxcMenu m(kMenuLayout);
    m.draw(36);
    const auto shapes = layerShapes(36);
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_EQ(drawColour(*shapes[0]), "128,128,128,255");
    // The default background of 8, 8, 8 packed into one number.
    EXPECT_EQ(shapes[0]->colour, 0x080808u);
}

TEST_F(menus, ATexturedBackgroundIsOneQuadBelowTheMenuInThePanelColour) {
    // Two ways to the same quad: the textured flag alone, or a background bitmap number together
    // with a panel texture. In the second case the texture is drawn and not the bitmap.
    for (bool bitmapToo : {false, true}) {
        fence::clear();
        jxcMenu m(kMenuLayout);
        m.texturedBackground = !bitmapToo;
        m.backgroundBitmap = bitmapToo ? 3 : 0;
        m.panelTexture = 13;
        m.setPanelAlpha(90);
        m.draw(36);
        EXPECT_TRUE(layerShapes(36).empty()) << bitmapToo;
        // One layer below the menu, 36 - 1 = 35, so the quad stays behind whatever the menu puts
        // on its own layer.
        const auto shapes = layerShapes(35);
        ASSERT_EQ(shapes.size(), 1u) << bitmapToo;
        const fenceShape& s = *shapes[0];
        EXPECT_EQ(s.kind, fence::kQuad);
        EXPECT_EQ(s.texture, 13);
        EXPECT_EQ(s.x, 100);
        EXPECT_EQ(s.y, 50);
        EXPECT_EQ(s.width, 200);
        EXPECT_EQ(s.height, 150);
        EXPECT_EQ(drawColour(s), "255,255,255,90");
        EXPECT_EQ(s.colour, 0x080808u);
        // The texture box reaches 1 in both directions, so the texture is stretched once over the
        // menu and not repeated.
        EXPECT_FLOAT_EQ(s.textureBox.getMax().x, 1.0f);
        EXPECT_FLOAT_EQ(s.textureBox.getMax().y, 1.0f);
    }
    // Textured without a texture and without a bitmap: no background at all.
    fence::clear();
    jxcMenu bare(kMenuLayout);
    bare.texturedBackground = true;
    bare.draw(36);
    EXPECT_EQ(fence::getShapeCount(), 0);
}

// The frame's offset counts only for an animated menu: 100 + 7 = 107 and 50 + 9 = 59, otherwise
// plain 100 and 50. The overlay keeps its own offset from the menu in both cases, 100 + 20 = 120
// and 50 + 30 = 80.
TEST_F(menus, ABitmapBackgroundMovesWithTheFrameAndCarriesItsOverlay) {
    loadBitmaps();
    for (bool animated : {false, true}) {
        fence::clear();
        jxcMenu m(kMenuLayout);
        m.backgroundBitmap = 3;
        m.overlayBitmap = 4;
        m.frameOffset = objpos(7, 0, 9);
        m.overlayOffset = objpos(20, 0, 30);
        m.frameAnimated = animated;
        m.draw(36);
        const auto shapes = layerShapes(36);
        // Background first and overlay second, as shapes of one layer are drawn in list order.
        ASSERT_EQ(shapes.size(), 2u) << animated;
        EXPECT_EQ(shapes[0]->kind, fence::kBitmap);
        EXPECT_EQ(shapes[0]->bitmap, 3);
        EXPECT_EQ(shapes[0]->x, animated ? 107 : 100);
        EXPECT_EQ(shapes[0]->y, animated ? 59 : 50);
        EXPECT_EQ(shapes[1]->bitmap, 4);
        EXPECT_EQ(shapes[1]->x, 120);
        EXPECT_EQ(shapes[1]->y, 80);
        EXPECT_EQ(fence::getShapeCount(), 2);
    }
}

TEST_F(menus, AMinimisedPanelWithItsButtonAndSkinDrawsOnlyTheSkin) {
    jxcMenu m(kMenuLayout);
    m.add(new probe(at(0, 0)));
    // Both flags are needed for the minimised look; with minimised alone the menu draws its
    // content as usual.
    m.minimised = m.minimiseShown = true;
    m.minimisedSkin = 11;
    m.minimisedSkinBox = oxCBox2d(0.25f, 0.5f, 0.75f, 1.0f);
    // Set to show that the skin takes the place of the ordinary background: no bitmap 3 may turn
    // up on either layer.
    m.backgroundBitmap = 3;
    m.draw(36);
    EXPECT_TRUE(calls().empty());
    // On the menu's own layer only its minimise button.
    ASSERT_EQ(layerShapes(36).size(), 1u);
    EXPECT_EQ(layerShapes(36)[0]->texture, 5);
    const auto shapes = layerShapes(35);
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_EQ(shapes[0]->kind, fence::kQuad);
    EXPECT_EQ(shapes[0]->texture, 11);
    EXPECT_FLOAT_EQ(shapes[0]->textureBox.getMin().x, 0.25f);
    EXPECT_FLOAT_EQ(shapes[0]->textureBox.getMax().y, 1.0f);
    // The skin is stretched over the menu's current layout width; this test sets the minimised
    // flag directly and does not resize the menu.
    EXPECT_EQ(shapes[0]->width, 200);
    // Without a skin, the background it would have otherwise.
    fence::clear();
    // A skin of 0 means none, and the choice falls through to the ordinary background, here the
    // textured quad on the same layer.
    m.minimisedSkin = 0;
    m.texturedBackground = true;
    m.panelTexture = 13;
    m.draw(36);
    ASSERT_EQ(layerShapes(35).size(), 1u);
    EXPECT_EQ(layerShapes(35)[0]->texture, 13);
}

TEST_F(menus, TheScreenBitmapLiesOnLayerZeroOrOnlyWhileTheFrameAnimates) {
    loadBitmaps();
    oxCAnimator slider;
    // Without the whileAnimating flag the bitmap is always drawn. With it, the menu must be
    // frame-animated and an animator must be loaded; one already skipped to its end still counts.
    struct Case {
        const char* what;
        bool whileAnimating, frameAnimated;
        oxAnimatorMode mode;
        bool drawn;
    } cases[] = {
        {"always", false, false, oxANIMATOR_FINISHED, true},
        {"while animating, no frame", true, false, oxANIMATOR_FINISHED, false},
        {"while animating, skipped to its end", true, true, oxANIMATOR_FINISHED, true},
        {"while animating, no frame loaded", true, true, oxANIMATOR_OFF, false},
    };
    for (const Case& c : cases) {
        fence::clear();
        jxcMenu m(kMenuLayout);
        m.backgroundBitmap = 3;
        m.screenBitmap = 9;
        // A place on the screen, not relative to the menu: the shape is expected at (4, 6)
        // although the menu starts at (100, 50).
        m.screenBitmapPosition = objpos(4, 0, 6);
        m.screenBitmapWhileAnimating = c.whileAnimating;
        m.frameAnimated = c.frameAnimated;
        slider.setMode(c.mode);
        // oxANIMATOR_OFF serves as the table's mark for no loaded frame. As that row comes last,
        // the global is null again when the slider goes out of scope.
        menuFrameAnimator = c.mode == oxANIMATOR_OFF ? nullptr : &slider;
        m.draw(36);
        // Layer 0 regardless of the layer given to draw(), so the screen bitmap lies beneath the
        // menu on 36.
        const auto shapes = layerShapes(0);
        ASSERT_EQ(shapes.size(), c.drawn ? 1u : 0u) << c.what;
        if (c.drawn) {
            EXPECT_EQ(shapes[0]->bitmap, 9) << c.what;
            EXPECT_EQ(shapes[0]->x, 4) << c.what;
            EXPECT_EQ(shapes[0]->y, 6) << c.what;
        }
    }
}

} // namespace
