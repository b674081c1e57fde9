// The componant base on the opened front end (fonts whose glyphs are 8 wide and as tall as the
// font's size): the hit test with and without a hittable label, the outlined background, the
// sound tables and their events, focus, the label's own copy of its text and its dimmed drawing,
// the componant table, the centring helpers, and the two records made only by their factories.
#include "gui/componant.h"
#include "gui/dinfo.h"
#include "gui/textstyle.h"

#include "audio/sfxtable.h"
#include "audio/soundsystem.h"
#include "gui/tests/interfacesound.h"
#include "shell/fence.h"
#include "shell/gateway.h"
#include "shell/jx.h"
#include "shell/textwriter.h"
#include "tests/support/capturesink.h"
#include "tests/support/frontend.h"

#include "poArchive.h"
#include "poDynCreate.h"
#include "sndsound.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "oxlockstep.h"

namespace {

// The smallest concrete componant: draws its background and its label.
class testWidget : public jxComponant {
  public:
    explicit testWidget(const dInfo& layout) : jxComponant(layout, kButton) {}
    // Both parts get the same layer number; the label goes one higher by itself, so a draw at 8
    // puts the text on 9.
    void draw(int32_t layer) override {
        drawBackground(layer);
        drawLabel(layer);
    }
};

// A componant made without values, as only a factory may.
class blankWidget : public jxComponant {
  public:
    void draw(int32_t) override {}
};

// A concrete componant the archives can make, by its own name.
class savedWidget : public jxComponant {
  public:
    // The factory needs a constructor without arguments: it makes the object first, and the
    // archive fills in the values afterwards.
    savedWidget() = default;
    // The kind differs from the one testWidget uses, which lets the round trip test see that it
    // was read back.
    explicit savedWidget(const dInfo& layout) : jxComponant(layout, kTextList) {}
    void draw(int32_t) override {}
};
// Registers the class during static initialisation under the name by which it can be created while
// an archive is read.
poNDynCreate::factory<savedWidget> savedWidgetFactory("savedWidget");

// The body covers x 10 to 40 and z 20 to 60, and the id is 3. Many expected numbers below are
// derived from this record, so a change here moves them too.
const dInfo kLayout(10, 20, 30, 40, 3, 1, 0);

// The alphas 200 and 120 are unlike the 255 and 50 that a drawn label ends up with, so a test can
// tell that the label replaced them.
textStyleParams style(int32_t font) {
    textStyleParams p;
    p.font = font;
    p.colour = oxCColour(10, 20, 30, 200);
    p.flag = 1;
    p.secondColour = oxCColour(0, 0, 0, 120);
    p.secondFlag = 1;
    return p;
}

using componants = jxtest::FrontEndTest;

// The body is half open: 10 <= x < 40 and 20 <= z < 60. Two widgets side by side therefore never
// both claim the shared edge. The label follows the same rule with its own rectangle, but only
// when it was set as hittable and the componant is active.
TEST_F(componants, HitTestTakesTheLowerEdgesAndNotTheUpperOnesAndAHittableLabel) {
    struct Case {
        const char* what;
        bool active;
        bool labelHit;
        float x, z;
        bool hit;
    } cases[] = {
        {"top left corner", true, false, 10, 20, true},
        {"inside the far corner", true, false, 39.5f, 59.5f, true},
        {"right edge", true, false, 40, 30, false},
        {"bottom edge", true, false, 20, 60, false},
        {"left of it", true, false, 9.5f, 30, false},
        {"above it", true, false, 20, 19.5f, false},
        // The label "OK" (16 x 8) sits 40 to the left: x -30..-14, z 20..28.
        {"on the label, not hittable", true, false, -30, 20, false},
        {"on the label's corner", true, true, -30, 20, true},
        {"on the label's right edge", true, true, -14, 20, false},
        {"on the label's bottom edge", true, true, -20, 28, false},
        {"inactive, on the body", false, false, 10, 20, false},
        {"inactive, on the hittable label", false, true, -30, 20, false},
    };
    for (const Case& c : cases) {
        testWidget w(kLayout);
        // Label offsets are subtracted from the componant's position, so 40 puts the label at x 10
        // - 40 = -30.
        w.setLabel(style(0), "OK", 0, 40, 0, c.labelHit);
        // Two glyphs of 8 make 16. The label edges in the table depend on this, hence the assert
        // before the hit test.
        ASSERT_EQ(w.getLabel()->width, 16);
        ASSERT_EQ(w.getLabel()->height, 8);
        // Only the active bit is cleared; the other state bits stay as the constructor set them.
        if (!c.active)
            w.state &= ~uint32_t(jxComponant::kActive);
        EXPECT_EQ(w.hitTest(objpos(c.x, 0, c.z)), c.hit) << c.what;
    }
}

TEST_F(componants, ALabelWithoutTextTakesNoPartInTheHitTestAndDrawsNothing) {
    testWidget w(kLayout);
    // An empty string still makes a label object, but its text pointer is null, so code that reads
    // the text has to check for that as well as for a missing label.
    w.setLabel(style(0), "", 0, 40, 0, true);
    ASSERT_NE(w.getLabel(), nullptr);
    EXPECT_EQ(w.getLabel()->text, nullptr);
    EXPECT_FALSE(w.hitTest(objpos(-30, 0, 20)));
    w.draw(4);
    EXPECT_EQ(screenTextCount, 0);
}

// Runs the queued fence drawing and joins the arguments of each drawRectangle call, one after
// another with a semicolon behind each. Nothing drawn gives an empty string. The calls stay in the
// log, so the colour can be looked up afterwards.
std::string drawnRectangles(oxtest::RecordingContext& context) {
    fence::draw();
    std::string out;
    for (const auto* call : context.log().all("drawRectangle"))
        out += call->args + ";";
    return out;
}

// The first two numbers of the rectangle are added to the layout's position, and a size of zero
// means the layout's own. So (5, 5, 0, 0) turns 10,20,30,40 into 15,25,30,40, and (0, -4, 50, 6)
// gives 10,16,50,6.
TEST_F(componants, TheBackgroundOutlineMovesByItsOffsetsAndTakesItsOwnSizeWhenGiven) {
    struct Case {
        const char* what;
        bool on;
        int32_t rect[4];
        const char* drawn;
    } cases[] = {
        {"off", false, {0, 0, 0, 0}, ""},
        {"the layout's rectangle", true, {0, 0, 0, 0}, "10,20,30,40,0;"},
        {"moved by (5, 5), the layout's size", true, {5, 5, 0, 0}, "15,25,30,40,0;"},
        {"its own size", true, {0, -4, 50, 6}, "10,16,50,6,0;"},
    };
    for (const Case& c : cases) {
        testWidget w(kLayout);
        w.setBackground(c.on);
        w.setBackgroundColour(oxCColour(1, 2, 3, 4));
        w.setBackgroundRect(c.rect[0], c.rect[1], c.rect[2], c.rect[3]);
        // Drawing the widget only queues the outline. The log is cleared after it, so the
        // rectangles found later come from fence::draw() alone.
        w.draw(8);
        context()->log().clear();
        EXPECT_EQ(drawnRectangles(*context()), c.drawn) << c.what;
        if (c.on) {
            const auto* colour = context()->log().last("setColour");
            ASSERT_NE(colour, nullptr);
            // The alpha byte comes first in the logged colour: red 1, green 2, blue 3 and alpha 4
            // are written as 04010203.
            EXPECT_EQ(colour->args, "04010203") << c.what;
        }
        // Empties the queue, so that an outline of this case cannot be counted in the next one.
        fence::clear();
    }
}

// The last argument works as a bit mask: 1 fills the pointer table, 2 the keyboard table, 3 both
// and 0 neither. Event 255 stands for all six entries, and any other event outside 0 to 5 must
// leave both tables alone.
TEST_F(componants, SetEventSoundFillsTheTablesItIsToldAndIgnoresEventsOutsideThem) {
    struct Case {
        const char* what;
        int32_t event;
        int32_t which;
        int32_t pointer[6];
        int32_t keyboard[6];
    } cases[] = {
        {"event 255 with 0", 255, 0, {}, {}},
        {"event 255 with 1", 255, 1, {7, 7, 7, 7, 7, 7}, {7, 7, 7, 7, 7, 7}},
        {"event 3, pointer", 3, 1, {0, 0, 0, 7, 0, 0}, {}},
        {"event 3, keyboard", 3, 2, {}, {0, 0, 0, 7, 0, 0}},
        {"event 0, both", 0, 3, {7, 0, 0, 0, 0, 0}, {7, 0, 0, 0, 0, 0}},
        {"event 6", 6, 3, {}, {}},
        {"event -1", -1, 3, {}, {}},
    };
    for (const Case& c : cases) {
        // A new widget for each case, because its tables start out as zeros and the expected
        // arrays rely on that.
        testWidget w(kLayout);
        w.setEventSound(7, c.event, c.which);
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(w.pointerSounds[i], c.pointer[i]) << c.what << " " << i;
            EXPECT_EQ(w.keyboardSounds[i], c.keyboard[i]) << c.what << " " << i;
        }
    }
}

// Kind 1 looks only in the pointer table and kind 2 only in the keyboard table, so an entry in the
// other table stays silent. Another kind uses the pointer entry if there is one and otherwise the
// event number itself: event 3 plays although neither table has an entry for it, while event 0 has
// nothing to play.
TEST_F(componants, PlayEventSoundPlaysTheEntryOfItsKindWhileEnabled) {
    struct Case {
        const char* what;
        uint32_t state;
        bool enabled;
        int32_t kind, event;
        bool played;
    } cases[] = {
        {"pointer event 1", jxComponant::kActive, true, 1, 1, true},
        {"keyboard event 2", jxComponant::kActive, true, 2, 2, true},
        {"keyboard event 1, silent", jxComponant::kActive, true, 2, 1, false},
        {"pointer event 2, silent", jxComponant::kActive, true, 1, 2, false},
        {"other kind, event 4 from the pointer table", jxComponant::kActive, true, 0, 4, true},
        {"other kind, the event itself", jxComponant::kActive, true, 3, 3, true},
        {"other kind, event 0 is silent", jxComponant::kActive, true, 3, 0, false},
        {"disabled", jxComponant::kActive | jxComponant::kDisabled, true, 1, 1, false},
        {"inactive", 0, true, 1, 1, false},
        {"sounds switched off", jxComponant::kActive, false, 1, 1, false},
        {"event 6", jxComponant::kActive, true, 1, 6, false},
        {"event -1", jxComponant::kActive, true, 2, -1, false},
    };
    for (const Case& c : cases) {
        testWidget w(kLayout);
        // These three calls leave 11 in pointer entry 1, 12 in keyboard entry 2 and 14 in pointer
        // entry 4; the other entries are zero.
        w.setEventSound(11, 1, 1);
        w.setEventSound(12, 2, 2);
        w.setEventSound(14, 4, 1);
        // Replaces the whole state rather than adding a bit, so the row with 0 is really inactive.
        w.state = c.state;
        setComponantSoundsEnabled(c.enabled);
        EXPECT_EQ(w.playEventSound(c.kind, c.event, 0), c.played) << c.what;
        // The switch is global and would silence later tests, so it goes back on after each case.
        // The check before it is an EXPECT, which lets a failing case still reach this line.
        setComponantSoundsEnabled(true);
    }
}

TEST_F(componants, ALabelKeepsItsOwnCopyCutTo63Characters) {
    testWidget w(kLayout);
    const std::string longText(100, 'x');
    w.setLabel(style(0), longText.c_str(), 0, 0, 0, false);
    componantLabel* label = w.getLabel();
    EXPECT_EQ(std::string(label->text), std::string(63, 'x'));
    // The width is measured on the cut text: 63 glyphs of 8, not the 100 that were passed in.
    EXPECT_EQ(label->width, 63 * 8);
    char text[] = "Quit";
    label->setText(text, 3, 4);
    // Changing the caller's buffer afterwards shows that the label does not point into it.
    text[0] = 'Z';
    EXPECT_STREQ(label->text, "Quit");
    EXPECT_EQ(label->offsetY, 4);
    label->setText(nullptr, 3, 4);
    EXPECT_EQ(label->text, nullptr);
    // Without a text the offsets given are dropped too: 3 was passed, but the label goes back to
    // 0.
    EXPECT_EQ(label->offsetX, 0);
}

TEST_F(componants, ALabelIsWrittenAboveItsComponantAtAlpha50WhenDisabled) {
    struct Case {
        bool disabled;
        uint32_t colourA;
        uint32_t colourB;
    } cases[] = {
        {false, 0xFF0A141Eu, 0xFF000000u},
        {true, 0x320A141Eu, 0x32000000u},
    };
    for (const Case& c : cases) {
        testWidget w(kLayout);
        w.setLabel(style(0), "Go", 0, 4, -6, false);
        if (c.disabled)
            w.state |= jxComponant::kDisabled;
        // The label is only queued here as a screen text, and the fields of that entry are what
        // the test reads.
        w.draw(8);
        ASSERT_EQ(screenTextCount, 1);
        EXPECT_STREQ(screenTexts[0].text, "Go");
        // Offsets are subtracted on both axes: 10 - 4 = 6 across, and 20 - (-6) = 26 down.
        EXPECT_EQ(screenTexts[0].x, 6);
        EXPECT_EQ(screenTexts[0].y, 26);
        EXPECT_EQ(screenTexts[0].layer, 9);
        // The style's red, green and blue come through as 0A 14 1E, which is 10, 20, 30. Only the
        // alpha is replaced, by FF normally and by 32, or 50, when disabled; the second colour
        // gets the same alpha.
        EXPECT_EQ(screenTexts[0].colourA.getARGB(), c.colourA) << c.disabled;
        EXPECT_EQ(screenTexts[0].colourB.getARGB(), c.colourB) << c.disabled;
        // The queue has to be emptied, or the second case would find two texts instead of one.
        theGateway.flushTextQueue();
    }
}

// Valid fonts are 0 to 4. Both neighbours of that range and a far value fall back to font 0, and
// the stored id changes along with the writer.
TEST_F(componants, AStyleOutsideTheFiveFontsUsesFontZero) {
    for (int32_t font : {-1, 5, 99}) {
        textStyle s(style(font));
        EXPECT_EQ(s.fontId, 0) << font;
        EXPECT_EQ(s.writer, textWriter::forFont(0)) << font;
    }
    textStyle s(style(3));
    EXPECT_EQ(s.writer, textWriter::forFont(3));
    // Setting the colour also passes its alpha on to the second colour, whose red, green and blue
    // stay: black at 120 becomes black at 77.
    s.setColour(oxCColour(1, 2, 3, 77));
    EXPECT_EQ(s.colour.getARGB(), oxCColour(1, 2, 3, 77).getARGB());
    EXPECT_EQ(s.secondColour.getARGB(), oxCColour(0, 0, 0, 77).getARGB());
}

TEST_F(componants, TextsAreCentredByTheirMeasuredSize) {
    const textWriter& w = *textWriter::forFont(1); // 8 wide, 12 tall
    // Four glyphs of 8 are 32 wide, so (100 - 32) / 2 = 34.
    EXPECT_FLOAT_EQ(centreTextX("abcd", 100, w), 34);
    // Only the height of the font counts here: (40 - 12) / 2 = 14.
    EXPECT_FLOAT_EQ(centreTextY("abcd", 40, w), 14);
    objpos out(5, 6, 7);
    centreTextInBox("ab", objsize(20, 0, 12), out, w);
    // The result replaces the old value instead of being added to it: (20 - 16) / 2 = 2, not 7.
    // For z it is (12 - 12) / 2 = 0, and y is left at 6.
    EXPECT_FLOAT_EQ(out.x, 2);
    EXPECT_FLOAT_EQ(out.y, 6);
    EXPECT_FLOAT_EQ(out.z, 0);
}

TEST_F(componants, TheBaseOperationsKeepTheirOwnLayoutCopy) {
    testWidget w(kLayout);
    // The widget reads its layout through a pointer to its own copy, so moving or resizing it
    // cannot change the record it was made from.
    EXPECT_EQ(w.layout, &w.ownLayout);
    EXPECT_TRUE(w.shown);
    EXPECT_EQ(w.state, uint32_t(jxComponant::kActive));
    EXPECT_EQ(w.backgroundColour.getARGB(), 0xFFFFFFFFu);
    EXPECT_EQ(w.getValue(), -1);
    w.setPosition(objpos(1, 2, 3));
    w.setSize(objsize(4, 5, 6));
    objpos at;
    w.getPosition(at);
    EXPECT_FLOAT_EQ(at.z, 3);
    EXPECT_FLOAT_EQ(w.layout->size.z, 6);
    // The shared record still has its old value after setPosition() wrote 3 into the widget's
    // copy.
    EXPECT_FLOAT_EQ(kLayout.position.z, 20);
    w.press(0);
    EXPECT_TRUE(w.pressed);
    w.release(0);
    EXPECT_FALSE(w.pressed);
    w.setLocked(true);
    EXPECT_TRUE(w.isLocked());
}

using focusSounds = interfaceSounds;

// Each kind of focus has its own flag and its own sound table, and a sound belongs to a change of
// the flag, not to the call. The sequence below walks through the calls that change nothing as
// well as those that do.
TEST_F(focusSounds, FocusGainedTwicePlaysOnceAndLostWithoutFocusPlaysNothing) {
    for (int32_t kind : {jxComponant::kPointer, jxComponant::kKeyboard}) {
        testWidget w(kLayout);
        // The kind doubles as the table selector, so the sound is set for this kind alone.
        w.setEventSound(kRow, jxComponant::kGainedFocusEvent, kind);
        w.setEventSound(kRow, jxComponant::kLostFocusEvent, kind);
        // The flag is still false, so there is no focus to lose and nothing is heard.
        w.lostFocus(kind, 0);
        EXPECT_FALSE(played()) << kind;
        w.gainedFocus(kind, 0);
        EXPECT_TRUE(played()) << kind;
        EXPECT_TRUE(kind == jxComponant::kPointer ? w.pointerFocus : w.keyboardFocus);
        w.gainedFocus(kind, 0);
        EXPECT_FALSE(played()) << kind;
        // The other kind's focus is its own.
        w.gainedFocus(3 - kind, 0);
        EXPECT_FALSE(played()) << kind;
        // The focus of this kind has survived the call for the other one, so losing it is a change
        // and plays.
        w.lostFocus(kind, 0);
        EXPECT_TRUE(played()) << kind;
        EXPECT_FALSE(kind == jxComponant::kPointer ? w.pointerFocus : w.keyboardFocus);
        w.lostFocus(kind, 0);
        EXPECT_FALSE(played()) << kind;
        // A kind that is neither pointer nor keyboard has no sound here either.
        w.gainedFocus(7, 0);
        EXPECT_FALSE(played()) << kind;
    }
}

TEST(componantTable, InsertTakesTheLowestFreeEntryAndGetNthCountsOccupiedOnes) {
    componantTable table;
    std::vector<testWidget*> made;
    for (int i = 0; i < componantTable::kEntries; ++i) {
        made.push_back(new testWidget(kLayout));
        // An empty table fills in order, so the i-th widget lands in entry i and is told so in its
        // slot.
        ASSERT_EQ(table.insert(made.back()), i);
        EXPECT_EQ(made.back()->slot, i);
    }
    testWidget extra(kLayout);
    extra.slot = 77;
    EXPECT_EQ(table.insert(&extra), componantTable::kFull);
    // A refused insert does not touch the slot: the widget keeps the 77 it had before.
    EXPECT_EQ(extra.slot, 77);
    EXPECT_EQ(table.insert(nullptr), componantTable::kFull);
    // The second argument says whether the widget is deleted as well. After this call made[5] must
    // not be used any more, whereas made[9] below is taken out alive and inserted again.
    table.remove(5, true);
    EXPECT_EQ(table.get(5), nullptr);
    table.remove(9, false);
    EXPECT_EQ(table.get(9), nullptr);
    // Entries 5 and 9 are both free now. The lower one wins, and the slot changes from 9 to 5.
    EXPECT_EQ(table.insert(made[9]), 5);
    EXPECT_EQ(made[9]->slot, 5);
    // Indexes just outside the table, -1 and 256, answer null instead of reading past the array.
    EXPECT_EQ(table.get(-1), nullptr);
    EXPECT_EQ(table.get(256), nullptr);
    // The remaining heap widgets end here, as the test has no delete for them. The stack widget
    // was refused by the full table and so is not among them.
    table.deleteAll();
    for (int i = 0; i < componantTable::kEntries; ++i)
        EXPECT_EQ(table.get(i), nullptr);
    EXPECT_EQ(table.getNth(0), nullptr);
}

TEST(componantTable, GetNthFindsTheOnlyComponantInEntry200) {
    componantTable table;
    // The fillers belong to these pointers, so the table has to let go of them without deleting,
    // hence the false in the removal below.
    std::vector<std::unique_ptr<testWidget>> fillers;
    for (int i = 0; i < 200; ++i) {
        fillers.push_back(std::make_unique<testWidget>(kLayout));
        table.insert(fillers.back().get());
    }
    testWidget only(kLayout);
    ASSERT_EQ(table.insert(&only), 200);
    for (int i = 0; i < 200; ++i)
        table.remove(i, false);
    // The count skips the 200 empty entries, so number 0 is the widget in entry 200 and number 1
    // does not exist.
    EXPECT_EQ(table.getNth(0), &only);
    EXPECT_EQ(table.getNth(1), nullptr);
    EXPECT_EQ(table.getNth(-1), nullptr);
    // Empties the table without deleting anything, which matters because the widget left in it
    // lives on the stack.
    table.clear();
    EXPECT_EQ(table.get(200), nullptr);
}

TEST(layoutRecords, TheFormsStoreYAndHeightInZAndStartTheTimerForAPeriod) {
    // The short form has no period, so its timer stays stopped. The y of 2 and the height of 4
    // land in the z members, and position.y is 0.
    const dInfo common(1, 2, 3, 4, 28, 0, 0);
    EXPECT_FLOAT_EQ(common.position.z, 2);
    EXPECT_FLOAT_EQ(common.size.z, 4);
    EXPECT_FLOAT_EQ(common.position.y, 0);
    EXPECT_EQ(common.flags, 0);
    EXPECT_FALSE(common.timer.isRunning());
    // The pairs 5,6 and 8,9 become the two part positions and 10,11 the part size, each with its
    // second number in z. The closing 250 is the timer's period.
    const dInfo full(1, 2, 3, 4, 7, 5, 6, 8, 9, 10, 11, 1, 250);
    EXPECT_FLOAT_EQ(full.partPositionA.z, 6);
    EXPECT_FLOAT_EQ(full.partPositionB.x, 8);
    EXPECT_FLOAT_EQ(full.partSize.z, 11);
    EXPECT_TRUE(full.timer.isRunning());
    EXPECT_EQ(full.timer.getPeriod(), 250);
    // Copying carries the running timer along, so a componant made from this record starts with it
    // running.
    dInfo copy = full;
    EXPECT_TRUE(copy.timer.isRunning());
    EXPECT_EQ(copy.componantId, 7);
}

TEST(layoutRecords, SavedAndReadBackTheRecordGivesTheSameBytes) {
    const dInfo full(1, 2, 3, 4, 7, 5, 6, 8, 9, 10, 11, 1, 250);
    auto save = [](dInfo& record) {
        poCArchive out;
        out.openMemory();
        // serialize() takes a pointer by reference, since it may have to set it when reading, so a
        // named pointer is needed here.
        dInfo* p = &record;
        out.serialize(p, false);
        EXPECT_TRUE(out.close());
        return std::vector<uint8_t>(out.getBytes().begin(), out.getBytes().end());
    };
    dInfo source = full;
    const std::vector<uint8_t> first = save(source);
    poCArchive in;
    ASSERT_TRUE(in.openMemory(first.data(), first.size()));
    dInfo* read = nullptr;
    ASSERT_TRUE(in.serialize(read, true));
    // Once claimed, the record belongs to the test, which deletes it at the end.
    in.claim(read);
    ASSERT_TRUE(in.close());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(save(*read), first);
    // Equal bytes alone would also come from a member that is neither saved nor read, so one value
    // is compared directly.
    EXPECT_FLOAT_EQ(read->partSize.z, 11);
    delete read;
}

// Saves through a pointer to the base, the way the tests read it back, and copies the bytes out
// because the archive is gone after the return.
std::vector<uint8_t> saved(jxComponant& componant) {
    poCArchive out;
    out.openMemory();
    jxComponant* p = &componant;
    out.serialize(p, false);
    EXPECT_TRUE(out.close());
    return std::vector<uint8_t>(out.getBytes().begin(), out.getBytes().end());
}

TEST(layoutRecords, AComponantSavedAndReadBackGivesTheSameBytes) {
    savedWidget source(dInfo(1, 2, 3, 4, 28, 5, 6, 8, 9, 10, 11, 0, 250));
    source.value = -17;
    // The state is set without the active bit, unlike a new componant's, so a default left in
    // place after reading would be noticed.
    source.state = jxComponant::kDisabled;
    const std::vector<uint8_t> first = saved(source);
    poCArchive in;
    ASSERT_TRUE(in.openMemory(first.data(), first.size()));
    jxComponant* read = nullptr;
    ASSERT_TRUE(in.serialize(read, true));
    in.claim(read);
    ASSERT_TRUE(in.close());
    // The read went through a base pointer that was null, so this shows that the archive itself
    // made an object of the registered class.
    ASSERT_NE(dynamic_cast<savedWidget*>(read), nullptr);
    EXPECT_EQ(saved(*read), first);
    EXPECT_EQ(read->kind, jxComponant::kTextList);
    EXPECT_EQ(read->value, -17);
    EXPECT_EQ(read->state, uint32_t(jxComponant::kDisabled));
    // The pointer must lead to the copy's own record; an address taken over from the saved object
    // would point into a different componant.
    EXPECT_EQ(read->layout, &read->ownLayout);
    EXPECT_EQ(read->layout->componantId, 28);
    EXPECT_FLOAT_EQ(read->layout->partPositionB.z, 9);
    EXPECT_EQ(read->layout->flags, 0);
    EXPECT_TRUE(read->layout->timer.isRunning());
    delete read;
}

TEST(layoutRecords, ACutSavedComponantFailsItsArchiveAndLeavesNothing) {
    savedWidget source(kLayout);
    const std::vector<uint8_t> whole = saved(source);
    auto* capture = new jxtest::CaptureSink;
    poCArchive::poErr.addSink(capture, true);
    // One cut loses just the last byte and the other half of the data, so both a nearly complete
    // and an early end are covered.
    for (size_t cut : {whole.size() - 1, whole.size() / 2}) {
        poCArchive in;
        ASSERT_TRUE(in.openMemory(whole.data(), cut)) << cut;
        jxComponant* read = nullptr;
        EXPECT_FALSE(in.serialize(read, true)) << cut;
        // The failure sticks to the archive: closing it reports false as well, and the error text
        // is set.
        EXPECT_FALSE(in.close()) << cut;
        EXPECT_NE(std::string(in.getError()), "") << cut;
    }
    poCArchive::poErr.removeSink(capture);
}

TEST(layoutRecords, OnlyTheFactoriesMakeARecordOrAComponantWithoutValues) {
    auto* capture = new jxtest::CaptureSink;
    poCArchive::poErr.addSink(capture, true);
    { dInfo outside; }
    { blankWidget outside; }
    // The lines so far come from the two blocks above. They are kept aside and the sink is
    // emptied, so that they are not counted twice when the later ones are added.
    std::vector<std::string> lines = capture->lines;
    capture->lines.clear();
    delete poNDynCreate::poCAbstractFactory::createObject("dInfo");
    // The componant base is known by its name, but nothing is made under it.
    EXPECT_NE(poNDynCreate::poCAbstractFactory::find("jxComponant"), nullptr);
    EXPECT_EQ(poNDynCreate::poCAbstractFactory::createObject("jxComponant"), nullptr);
    lines.insert(lines.end(), capture->lines.begin(), capture->lines.end());
    poCArchive::poErr.removeSink(capture);
    // Exactly two lines, one for each object made outside. A message from the factory calls would
    // make it three or more.
    ASSERT_EQ(lines.size(), 2u);
    for (const std::string& line : lines)
        EXPECT_NE(line.find("Default constructor only for use by serialization"),
                  std::string::npos);
}

} // namespace
