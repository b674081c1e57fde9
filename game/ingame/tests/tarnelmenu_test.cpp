// The sound-effect tuning dialog over the built-in table: the list and its page steps (within
// the named rows, never back to the dummy row 0), the fields' ranges and what they write, the
// preview slots and the 3-D switch, Restore, Stop, Cancel restoring rows and listener values,
// OK keeping them, and Save writing the user copy of the tuning file (or staying open when it
// cannot).
#include "ingame/tarnelmenu.h"

#include "audio/sfxtable.h"
#include "gui/jxcbutton.h"
#include "gui/jxccombobox.h"
#include "gui/jxceditabletext.h"
#include "gui/objectdialog.h"
#include "oxfile.h"
#include "syspath.h"
#include "tests/support/frontend.h"
#include "tests/support/testscreens.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "oxlockstep.h"

namespace {

// The dialog works on global state: the sound table, the quick-key slots, the listener values and
// the page last shown. The fixture copies the table before a test and puts the state back
// afterwards, so the tests do not depend on their order.
class soundTuning : public jxtest::FrontEndTest {
  protected:
    void SetUp() override {
        FrontEndTest::SetUp();
        jxtest::useTestScreens();
        saved.assign(sfxTable, sfxTable + kSfxRows);
        // The first listed row outlives the dialog, so without this a test would open on the page
        // where the one before it stopped.
        tarnelMenu::setFirstListed(1);
        // A slot holds a row number, and -1 marks it free.
        for (int32_t& slot : sfxQuickKeys)
            slot = -1;
        sfx3DEnabled = 1;
    }
    void TearDown() override {
        // The dialog goes first, so that the values restored below are the last ones written.
        menu.reset();
        restoreTable();
        if (cutName)
            sfxTable[31].fileName = cutName;
        for (const auto& [name, value] : oldEnvironment) {
            // An empty value stands for a variable that was not set, so it is removed rather than
            // set to an empty string.
            if (value.empty())
                unsetenv(name.c_str());
            else
                setenv(name.c_str(), value.c_str(), 1);
        }
        sys::clearWritable();
        theObjectDialog.closeAll();
        FrontEndTest::TearDown();
    }
    void restoreTable() {
        for (int i = 0; i < kSfxRows; ++i) {
            // The row's present sample pointer is kept over the saved one: a sample may have been
            // loaded or released since the copy was made, and the old pointer could then be stale.
            soundSample* sample = sfxTable[i].sample;
            sfxTable[i] = saved[size_t(i)];
            sfxTable[i].sample = sample;
        }
        for (int32_t& slot : sfxQuickKeys)
            slot = -1;
        // These are the values the tests expect to find on opening, shown in the fields as 100,
        // 100, 10, 10 and 050.
        sfxHorizontalScale = sfxVerticalScale = 1.0f;
        sfxDopplerFactor = sfxRolloffFactor = 10.0f;
        sfxDistanceFactor = 0.5f;
        sfx3DEnabled = 1;
    }
    // The reference returned is good until the menu is reset or opened again. A second call would
    // build the new dialog before the old one is destroyed, so a test that reopens resets first.
    tarnelMenu& open() {
        menu = std::make_unique<tarnelMenu>(dInfo(32, 32, 224, 304, 4, 1, 0));
        return *menu;
    }
    // Hands the button's release straight to the dialog without any pointer events and returns its
    // answer, kClose or kNothing in these tests. A dialog has to be open.
    int32_t release(uint16_t id) {
        return menu->command(jxcMenu::kRelease, menu->findComponant(int16_t(id)), 0, 1);
    }
    // Goes through typeChar one character at a time, so the field's own filter applies as it does
    // to a player's typing.
    void type(tarnelMenu::field f, const char* text) {
        jxcEditableText* field = menu->getField(f);
        field->clearText();
        for (const char* c = text; *c; ++c)
            field->typeChar(*c);
    }
    // Exactly 30 named rows: the name of row 31 is taken away for the test.
    void thirtyNamedRows() {
        // The count of named rows then stops at 30, which gives a short second page of ten.
        cutName = sfxTable[31].fileName;
        sfxTable[31].fileName = nullptr;
    }
    std::vector<sfxEntry> saved;
    const char* cutName = nullptr;
    std::vector<std::pair<std::string, std::string>> oldEnvironment;
    std::unique_ptr<tarnelMenu> menu;
};

TEST_F(soundTuning, TheListShowsTwentyNamesAndTheFieldsTheFirstRowsValues) {
    // Set before the dialog opens, because the fields are filled from the row at that point.
    sfxTable[1].volume = 0.29f;
    sfxTable[1].minDistance = 4.0f;
    sfxTable[1].maxDistance = 40.0f;
    tarnelMenu& m = open();
    ASSERT_NE(m.getNameList(), nullptr);
    EXPECT_EQ(m.getNameList()->lines.count, tarnelMenu::kListed);
    EXPECT_STREQ(m.getNameList()->lines[0], getSfxFileName(1));
    EXPECT_EQ(m.selectedRow(), 0);
    EXPECT_STREQ(m.getNameList()->getLabel()->text, "1 - 20");
    // Volume, the two scales and the distance factor are shown in hundredths, the others as whole
    // numbers: 0.29 becomes 029 and 0.5 becomes 050, while a minimum distance of 4 is 004.
    const struct {
        tarnelMenu::field f;
        const char* text;
    } shown[] = {{tarnelMenu::kVol, "029"}, {tarnelMenu::kMin, "004"}, {tarnelMenu::kMax, "040"},
                 {tarnelMenu::kSca, "100"}, {tarnelMenu::kSy, "100"},  {tarnelMenu::kDop, "10"},
                 {tarnelMenu::kRol, "10"},  {tarnelMenu::kDis, "050"}};
    for (const auto& s : shown)
        EXPECT_STREQ(m.getField(s.f)->getText(), s.text) << s.f;
    // A volume shown and kept is the same volume: 0.29 stays 0.29 through OK.
    EXPECT_EQ(release(tarnelMenu::kOkButton), jxcMenu::kClose);
    EXPECT_FLOAT_EQ(sfxTable[1].volume, 0.29f);
    // The answer kClose does not destroy the dialog, which the fixture still owns, so its buttons
    // can be looked up after OK.
    for (uint16_t id : {tarnelMenu::kBack20, tarnelMenu::kOn200})
        ASSERT_NE(m.findComponant(int16_t(id)), nullptr);
    EXPECT_STREQ(dynamic_cast<jxcButton*>(m.findComponant(int16_t(tarnelMenu::kBack20)))->getText(),
                 "-20");
    EXPECT_STREQ(dynamic_cast<jxcButton*>(m.findComponant(int16_t(tarnelMenu::kOn200)))->getText(),
                 "+200");
}

TEST_F(soundTuning, PageStepsStayWithinTheNamedRows) {
    thirtyNamedRows();
    tarnelMenu& m = open();
    EXPECT_EQ(tarnelMenu::getNamedCount(), 30);
    // A step that would leave rows 1 to 30 is refused whole, not shortened: from 21, +20 would
    // give 41 and -200 would give -179, and both stay at 21.
    const struct {
        uint16_t button;
        int32_t first;
    } steps[] = {{tarnelMenu::kOn20, 21},  {tarnelMenu::kOn20, 21},  {tarnelMenu::kBack200, 21},
                 {tarnelMenu::kBack20, 1}, {tarnelMenu::kBack20, 1}, {tarnelMenu::kOn200, 1}};
    for (const auto& s : steps) {
        release(s.button);
        EXPECT_EQ(tarnelMenu::getFirstListed(), s.first) << s.button;
    }
    release(tarnelMenu::kOn20);
    EXPECT_EQ(m.getNameList()->lines.count, 10) << "rows 21 to 30";
    EXPECT_STREQ(m.getNameList()->getLabel()->text, "21 - 30");
    // From row 20 a step back would list the dummy row 0: refused.
    menu.reset();
    // Row 20 is not a page start that the buttons reach from row 1, so it is set directly; 20 - 20
    // would be row 0.
    tarnelMenu::setFirstListed(20);
    open();
    release(tarnelMenu::kBack20);
    EXPECT_EQ(tarnelMenu::getFirstListed(), 20);
}

TEST_F(soundTuning, TheFieldsTakeDigitsAndClampWhatTheyWrite) {
    tarnelMenu& m = open();
    EXPECT_FALSE(m.getField(tarnelMenu::kVol)->typeChar('a'));
    EXPECT_FALSE(m.getField(tarnelMenu::kVol)->typeChar('-'));
    const struct {
        tarnelMenu::field f;
        const char* typed;
        // What parseField must return once the typed number is held to the field's upper limit:
        // 100 for the volume, 255 for the distances, 10 for Doppler and rolloff.
        int32_t copy;
    } cases[] = {
        {tarnelMenu::kVol, "150", 100}, {tarnelMenu::kMin, "300", 255},
        {tarnelMenu::kMax, "256", 255}, {tarnelMenu::kSca, "999", 999},
        {tarnelMenu::kDop, "99", 10},   {tarnelMenu::kRol, "7", 7},
        {tarnelMenu::kDis, "250", 250},
    };
    for (const auto& c : cases) {
        type(c.f, c.typed);
        EXPECT_EQ(m.parseField(c.f), c.copy) << c.f;
    }
    // An emptied field counts as its last value.
    type(tarnelMenu::kSy, "");
    EXPECT_EQ(m.parseField(tarnelMenu::kSy), m.getCopy(tarnelMenu::kSy));
    EXPECT_EQ(release(tarnelMenu::kOkButton), jxcMenu::kClose);
    EXPECT_FLOAT_EQ(sfxTable[1].volume, 1.0f);
    EXPECT_FLOAT_EQ(sfxTable[1].minDistance, 255.0f);
    EXPECT_FLOAT_EQ(sfxTable[1].maxDistance, 255.0f);
    EXPECT_FLOAT_EQ(sfxHorizontalScale, 9.99f);
    // The emptied field kept its last value, 100, so OK writes 1.0 and not 0.
    EXPECT_FLOAT_EQ(sfxVerticalScale, 1.0f);
    EXPECT_FLOAT_EQ(sfxDopplerFactor, 10.0f);
    EXPECT_FLOAT_EQ(sfxRolloffFactor, 7.0f);
    EXPECT_FLOAT_EQ(sfxDistanceFactor, 2.5f);
}

TEST_F(soundTuning, TheSlotsTakeOrFreeTheRowAndThe3DSwitchFlips) {
    tarnelMenu& m = open();
    sfxQuickKeys[0] = 1;
    const struct {
        int32_t row;       // the selected line
        int32_t slotAfter; // slot 0 after F1
    } presses[] = {{0, -1}, {0, 1}, {1, -1}, {1, 2}};
    for (const auto& p : presses) {
        m.getNameList()->selected = p.row;
        release(tarnelMenu::kFirstSlot);
        EXPECT_EQ(sfxQuickKeys[0], p.slotAfter) << p.row;
        // The slot shows on when it holds the selected line's row, which is the line plus one on
        // this page.
        EXPECT_EQ(m.slotShowsOn(0), p.slotAfter == p.row + 1) << p.row;
        EXPECT_FALSE(m.slotShowsOn(1));
    }
    // Index 4 is the 3-D switch, which reports its state through the same query as the slots.
    EXPECT_TRUE(m.slotShowsOn(4));
    release(tarnelMenu::kSwitch3D);
    EXPECT_EQ(sfx3DEnabled, 0);
    EXPECT_FALSE(m.slotShowsOn(4));
    release(tarnelMenu::kSwitch3D);
    EXPECT_EQ(sfx3DEnabled, 1);
}

TEST_F(soundTuning, CancelRestoresRowsAndListenerValuesRestoreOnlyTheFields) {
    // Copied before the dialog opens, to compare with what Cancel puts back.
    const sfxEntry before = sfxTable[1];
    const float max21 = sfxTable[21].maxDistance;
    char storedMin[8];
    std::snprintf(storedMin, sizeof storedMin, "%03d", int(before.minDistance));
    tarnelMenu& m = open();
    type(tarnelMenu::kVol, "5");
    type(tarnelMenu::kDis, "900");
    // Stop changes nothing but, as every message, makes what was typed live.
    EXPECT_EQ(release(tarnelMenu::kStopButton), jxcMenu::kNothing);
    EXPECT_FLOAT_EQ(sfxTable[1].volume, 0.05f);
    EXPECT_FLOAT_EQ(sfxDistanceFactor, 9.0f);
    // Restore puts the row's stored values back into the fields without touching the table.
    type(tarnelMenu::kMin, "77");
    EXPECT_EQ(release(tarnelMenu::kRestoreButton), jxcMenu::kNothing);
    EXPECT_STREQ(m.getField(tarnelMenu::kMin)->getText(), storedMin);
    // Stop had already written 0.05 to the table, so that is now the stored volume and the field
    // stays at 005. The 77 had not been written, so the minimum goes back.
    EXPECT_STREQ(m.getField(tarnelMenu::kVol)->getText(), "005");
    EXPECT_FLOAT_EQ(sfxTable[1].minDistance, before.minDistance);
    // A page on, another row changed, then Cancel.
    release(tarnelMenu::kOn20);
    type(tarnelMenu::kMax, "200");
    release(tarnelMenu::kStopButton);
    EXPECT_FLOAT_EQ(sfxTable[21].maxDistance, 200.0f);
    // Cancel has to undo rows 1 and 21, changed on different pages, and not just the row on show.
    EXPECT_EQ(release(tarnelMenu::kCancelButton), jxcMenu::kClose);
    EXPECT_FLOAT_EQ(sfxTable[1].volume, before.volume);
    EXPECT_FLOAT_EQ(sfxTable[21].maxDistance, max21);
    EXPECT_FLOAT_EQ(sfxDistanceFactor, 0.5f);
    EXPECT_EQ(tarnelMenu::getFirstListed(), 21) << "the page is kept for the next opening";
}

TEST_F(soundTuning, SaveWritesTheUserCopyOrStaysOpenWhenItCannot) {
    // A game root of the test's own with the staged symbols, and a user folder.
    const std::filesystem::path root = dir / "root", home = dir / "home";
    std::filesystem::create_directories(root / "bin");
    std::filesystem::create_directories(home);
    std::filesystem::create_directory_symlink(std::filesystem::path(JX_STAGE_DIR) / "Symbols",
                                              root / "Symbols");
    // The old values are noted before they are replaced, so that TearDown can put them back.
    for (const char* name : {"JX_HOME", "JX_ROOT"}) {
        const char* value = std::getenv(name);
        oldEnvironment.emplace_back(name, value ? value : "");
    }
    setenv("JX_ROOT", root.c_str(), 1);
    setenv("JX_HOME", home.c_str(), 1);
    // The symbols path added below starts with "..", so it is resolved from the bin folder.
    std::filesystem::current_path(root / "bin");
    sys::clearWritable();

    open();
    type(tarnelMenu::kVol, "42");
    // Without the symbols the table cannot be written: the dialog stays, the value live.
    oxCFile::resetPaths();
    EXPECT_EQ(release(tarnelMenu::kSaveButton), jxcMenu::kNothing);
    // The failed save still made the typed volume live, as the other buttons do.
    EXPECT_FLOAT_EQ(sfxTable[1].volume, 0.42f);
    oxCFile::addPath("..\\Symbols");
    EXPECT_EQ(release(tarnelMenu::kSaveButton), jxcMenu::kClose);
    std::string target;
    ASSERT_TRUE(sys::mapPath(kSfxTableFile, sys::PathUse::Write, target));
    // Searching backwards from position 0 can match at the start alone, so this asks whether the
    // target lies under the user folder.
    EXPECT_EQ(target.rfind(home.string(), 0), 0u) << target;
    ASSERT_TRUE(std::filesystem::exists(target));
    // Overwritten in memory, so that the 0.42 found after loading can have come from the saved
    // file alone.
    sfxTable[1].volume = 1.0f;
    ASSERT_TRUE(loadSfxTable());
    EXPECT_FLOAT_EQ(sfxTable[1].volume, 0.42f);
}

} // namespace
