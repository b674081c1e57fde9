// The in-game help over the shipped catalogue: the pages of each category with their counter and
// wrap-around, the names and texts, locked types (above the local player's tech level) and whole
// locked categories, the 40-line page, the model views and their tuning, and the close button.
#include "ingame/ingamehelp.h"

#include "buildings/nodeutil.h"
#include "catalogue/objinfo.h"
#include "gui/jxcbutton.h"
#include "gui/jxcimage.h"
#include "gui/jxcscrollabletextlist.h"
#include "gui/jxctext.h"
#include "gui/jxctextlist.h"
#include "gui/objectdialog.h"
#include "ingame/userinterface.h"
#include "oxspinner.h"
#include "oxvector.h"
#include "shell/textstrings.h"
#include "tests/support/testscreens.h"
#include "units/tests/unitworld.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "oxlockstep.h"

namespace {

// Drives one help menu, built straight from a rectangle rather than through the dialog system,
// over a unit world with the real strings loaded. Tests turn pages by sending button releases
// through command() or by jumping with showPage(), then read the page back from the menu's text,
// list and model view, and from static getters for category and entry. The red player's tech level
// decides what is locked, so a test that needs locks lowers it before calling open(). The menu is
// destroyed before the world is torn down.
class inGameHelp : public unittest::unitWorld {
  protected:
    void SetUp() override {
        unitWorld::SetUp();
        // Expected names and captions are read from this same string table. If loading fails,
        // gtest skips the test body but still runs TearDown, where resetting an empty help is
        // harmless.
        ASSERT_TRUE(
            reloadTextStrings((std::string(JX_SOURCE_DIR) + "/data/Symbols/jxstrings.h").c_str()));
        jxtest::useTestScreens();
        // At the highest level no type is above the player, so every page shows its real name and
        // model unless a test lowers the level.
        red->setTechLevel(objectInfo::getMaxTechLevel());
    }
    void TearDown() override {
        help.reset();
        theObjectDialog.closeAll();
        unitWorld::TearDown();
    }
    // The returned reference is good until the next open() or help.reset(). On a second call the
    // new menu is built before the old one is destroyed, so reset help first where the two must
    // not overlap.
    inGameHelpMenu& open() {
        help = std::make_unique<inGameHelpMenu>(dInfo(160, 120, 280, 280, 4, 0, 0));
        return *help;
    }
    static std::string counter(const inGameHelpMenu& m) { return m.getPageCounter()->text; }
    static std::string shown(const inGameHelpMenu& m) { return m.getName()->text; }
    // Goes from the catalogue's text id to the string table, so the expected name follows the
    // data. The type indexes the table unchecked.
    static std::string nameOf(int32_t type) {
        return getString(objectInfoTable[type]->getTextString());
    }
    // Needs an open menu. A buttons value of 1 is a release on the button, 0 a release away from
    // it.
    int32_t release(uint16_t id, int32_t buttons = 1) {
        return help->command(jxcMenu::kRelease, help->findComponant(int16_t(id)), 0, buttons);
    }
    std::unique_ptr<inGameHelpMenu> help;
};

TEST_F(inGameHelp, ThePagesOfACategoryWrapAroundWithTheirCounter) {
    inGameHelpMenu& m = open();
    EXPECT_EQ(inGameHelpMenu::getCategory(), 5);
    EXPECT_EQ(counter(m), "01/09");
    EXPECT_EQ(shown(m), nameOf(2)) << "the first infantry page";
    EXPECT_EQ(m.getModelView()->modelType, 2);
    // The rows are one continuous walk: each starts on the page the row before it left, so their
    // order matters. Entries count from 0 and the counter from 1, so stepping back from entry 0 of
    // 9 gives entry 8 and "09/09".
    const struct {
        uint16_t button;
        int32_t category, entry, type;
        const char* counter;
    } steps[] = {
        {inGameHelpMenu::kPreviousButton, 5, 8, 7, "09/09"},
        {inGameHelpMenu::kNextButton, 5, 0, 2, "01/09"},
        {inGameHelpMenu::kFirstCategoryButton + 0, 0, 0, 36, "01/14"},
        {inGameHelpMenu::kPreviousButton, 0, 13, 44, "14/14"},
        {inGameHelpMenu::kNextButton, 0, 0, 36, "01/14"},
        {inGameHelpMenu::kFirstCategoryButton + 3, 3, 0, 27, "01/05"},
        {inGameHelpMenu::kNextButton, 3, 1, 29, "02/05"},
    };
    for (const auto& s : steps) {
        EXPECT_EQ(release(s.button), jxcMenu::kNothing);
        EXPECT_EQ(inGameHelpMenu::getCategory(), s.category) << s.button;
        EXPECT_EQ(inGameHelpMenu::getEntry(), s.entry) << s.button;
        EXPECT_EQ(counter(m), s.counter) << s.button;
        EXPECT_EQ(shown(m), nameOf(s.type)) << s.button;
        EXPECT_EQ(m.getModelView()->modelType, s.type) << s.button;
    }
    // Categories and entries out of range.
    m.showPage(9, -10);
    // The category is clamped but the entry wraps: 9 becomes category 5, and -10 among its 9
    // entries becomes -10 + 18 = 8.
    EXPECT_EQ(inGameHelpMenu::getCategory(), 5);
    EXPECT_EQ(inGameHelpMenu::getEntry(), 8);
    m.showPage(-3, 23);
    // Category -3 is clamped to 0, and entry 23 among its 14 entries wraps to 23 - 14 = 9.
    EXPECT_EQ(inGameHelpMenu::getCategory(), 0);
    EXPECT_EQ(inGameHelpMenu::getEntry(), 9);
    // The buttons and their captions.
    for (int32_t c = 0; c < inGameHelpMenu::kCategories; ++c) {
        jxcPlasmaButton* b = m.getCategoryButton(c);
        ASSERT_NE(b, nullptr);
        EXPECT_STREQ(b->getText(), getString(JXSTRING_TYPE(347 + c)));
        // The first 120 is the top edge given in open(). The third button, c = 2, therefore stands
        // at 120 + 16 + 52 = 188.
        EXPECT_FLOAT_EQ(b->layout->position.z, 120 + 16 + 26 * c);
        EXPECT_EQ(b->state & jxComponant::kDisabled, 0u);
    }
}

TEST_F(inGameHelp, EveryPageShowsItsTextsWrappedToTheListsWidth) {
    inGameHelpMenu& m = open();
    // The spy's ten texts.
    m.showPage(5, 8);
    ASSERT_EQ(inGameHelpMenu::typeAt(inGameHelpMenu::firstIndex(5) + 8), 7);
    std::string joined, expected;
    for (int32_t i = 0; i < m.getLineCount(); ++i) {
        std::string line = m.getLine(i);
        // A wrapped line keeps the space it was cut at.
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        // Each line is joined with exactly one space, so the comparison with the ten source texts
        // also fails if a word was split across two lines or a line went missing.
        joined += line + " ";
    }
    for (int t = 639; t <= 648; ++t)
        expected += std::string(getString(JXSTRING_TYPE(t))) + " ";
    EXPECT_EQ(joined, expected);
    EXPECT_GT(m.getLineCount(), 10) << "long texts take several lines";
    // At 8 units a glyph a line holds at most 27 characters, 216 units, since 28 would take 224.
    // The space kept at a cut counts too.
    for (int32_t i = 0; i < m.getLineCount(); ++i)
        EXPECT_LE(std::strlen(m.getLine(i)) * 8, 222u) << m.getLine(i);
    EXPECT_EQ(m.getTextList()->list->lines.count, m.getLineCount());
    // Every help type has texts and a model view.
    for (int32_t index = 1; index <= inGameHelpMenu::kHelpEntries; ++index) {
        const int32_t type = inGameHelpMenu::typeAt(index);
        int32_t c = 0;
        while (c < 5 && !(index >= inGameHelpMenu::firstIndex(c) &&
                          index < inGameHelpMenu::firstIndex(c) + inGameHelpMenu::entryCount(c)))
            ++c;
        m.showPage(c, index - inGameHelpMenu::firstIndex(c));
        EXPECT_GT(m.getLineCount(), 0) << type;
        oxCVector3d offset;
        float angle = 0;
        // A distance of exactly 1 is what this check takes to mean that the type has no view of
        // its own.
        EXPECT_NE(getHelpModelView(type, offset, angle), 1.0f) << type;
    }
}

// Wider glyphs wrap the spy's page into more than 40 lines: the page stops at 40.
TEST_F(inGameHelp, APageStopsAtFortyLines) {
    // Must come before the page is laid out. At 24 units a glyph a 222-unit line holds 9
    // characters instead of 27, so the same texts need far more lines.
    setGlyphWidth(24);
    inGameHelpMenu& m = open();
    m.showPage(5, 8);
    EXPECT_EQ(m.getLineCount(), inGameHelpMenu::kMaxLines);
    EXPECT_EQ(m.getTextList()->list->lines.count, inGameHelpMenu::kMaxLines);
}

TEST_F(inGameHelp, ATypeAboveTheTechLevelIsLockedAndAWholeLockedCategoryGreyed) {
    // The lowest tech level of any help type, and a type above it.
    int32_t lowest = 1000, lockedIndex = 0;
    for (int32_t index = 1; index <= inGameHelpMenu::kHelpEntries; ++index)
        lowest =
            std::min<int32_t>(lowest, objectInfo::getTechLevelOf(inGameHelpMenu::typeAt(index)));
    // Because indexes start at 1, 0 can stand for "none found yet" and also ends the loop at the
    // first hit. The assertion after it fails if all help types share one tech level.
    for (int32_t index = 1; index <= inGameHelpMenu::kHelpEntries && !lockedIndex; ++index)
        if (objectInfo::getTechLevelOf(inGameHelpMenu::typeAt(index)) > lowest)
            lockedIndex = index;
    ASSERT_NE(lockedIndex, 0);
    // A type at the player's own level stays open and only a higher one is locked, so this level
    // leaves at least one type of each kind.
    red->setTechLevel(lowest);
    inGameHelpMenu& m = open();
    int32_t c = 0;
    // Has no upper bound of its own: it ends only because lockedIndex is a valid help index and so
    // lies in one of the categories.
    while (!(lockedIndex >= inGameHelpMenu::firstIndex(c) &&
             lockedIndex < inGameHelpMenu::firstIndex(c) + inGameHelpMenu::entryCount(c)))
        ++c;
    m.showPage(c, lockedIndex - inGameHelpMenu::firstIndex(c));
    EXPECT_EQ(shown(m), "????");
    EXPECT_EQ(m.getModelView()->modelType, inGameHelpMenu::kPlaceholderModel);
    EXPECT_EQ(m.getLineCount(), 0);
    EXPECT_EQ(m.getTextList()->list->lines.count, 0);
    // Each frame shows a locked type at its fixed view.
    m.draw(0);
    EXPECT_FLOAT_EQ(m.getModelView()->scale, 0.9f);
    EXPECT_FLOAT_EQ(m.getModelView()->offset[1], 0.2f);
    EXPECT_FLOAT_EQ(m.getModelView()->angle, 0.0f);
    // A category is greyed only when every type of it is locked.
    for (int32_t k = 0; k < inGameHelpMenu::kCategories; ++k) {
        // The expected state is worked out from isLocked() for each type, so the test follows the
        // catalogue's levels. One unlocked type is enough to keep the button enabled.
        bool all = true;
        for (int32_t i = 0; i < inGameHelpMenu::entryCount(k); ++i)
            all = all && inGameHelpMenu::isLocked(
                             inGameHelpMenu::typeAt(inGameHelpMenu::firstIndex(k) + i));
        EXPECT_EQ((m.getCategoryButton(k)->state & jxComponant::kDisabled) != 0, all) << k;
    }
    // Destroys the first menu before the next is built; the reference m must not be used from here
    // on.
    help.reset();
    red->setTechLevel(0);
    inGameHelpMenu& none = open();
    for (int32_t k = 0; k < inGameHelpMenu::kCategories; ++k)
        EXPECT_NE(none.getCategoryButton(k)->state & jxComponant::kDisabled, 0u) << k;
}

TEST_F(inGameHelp, TheModelShowsItsTunedViewEachFrame) {
    inGameHelpMenu& m = open();
    m.showPage(0, 0);
    const int32_t type = 36;
    oxCVector3d offset;
    float angle = 0;
    const float distance = getHelpModelView(type, offset, angle);
    m.draw(0);
    // The row's distance stands nearer than this model's size allows: the view stands back to
    // one and a half times the diagonal of the model's box, so that the whole model shows.
    oxCNode* master = engine->database.getOriginal(engine->modelIds[type]);
    ASSERT_NE(master, nullptr);
    const oxCBox3d box = master->getBoundingBox();
    // A box of 2 by 3 by 6, for example, has a diagonal of 7 and needs a distance of 10.5.
    const float fits = 1.5f * (box.getMax() - box.getMin()).length();
    ASSERT_GT(fits, distance);
    EXPECT_FLOAT_EQ(m.getModelView()->scale, fits);
    EXPECT_FLOAT_EQ(m.getModelView()->angle, angle);
    // A distance tuned beyond that is taken.
    const float further = fits - distance + 1.0f;
    // Tuning adds to the row's values and shows at the next draw(), without the page being opened
    // again.
    ASSERT_TRUE(tuneHelpModelView(type, further, 0.1f, -0.1f, -5.0f));
    m.draw(0);
    EXPECT_FLOAT_EQ(m.getModelView()->scale, distance + further);
    EXPECT_FLOAT_EQ(m.getModelView()->offset[0], float(offset.x) + 0.1f);
    EXPECT_FLOAT_EQ(m.getModelView()->offset[1], float(offset.y) - 0.1f);
    EXPECT_FLOAT_EQ(m.getModelView()->angle, angle - 5.0f);
    // The opposite amounts put the row back, as the tuning is held outside the menu and would
    // otherwise reach later tests.
    ASSERT_TRUE(tuneHelpModelView(type, -further, -0.1f, 0.1f, 5.0f));
    EXPECT_FALSE(tuneHelpModelView(0, 1, 1, 1, 1)) << "the spare rows are not tuned";
    EXPECT_FALSE(tuneHelpModelView(999, 1, 1, 1, 1));
}

TEST_F(inGameHelp, TheTeleportersPageSetsItsArmsGoing) {
    // The empty braces zero the file name, so copying one byte less than its size leaves it
    // terminated.
    preloadRecord record{44, {}};
    std::strncpy(record.file, "teleporter.oxs", sizeof record.file - 1);
    ASSERT_TRUE(engine->loadModelSlot(record, true));
    // The arms are looked up in the database's original model, since that is where the page is
    // expected to set them.
    oxCNode* master = engine->database.getOriginal(engine->modelIds[44]);
    ASSERT_NE(master, nullptr);
    auto* armA = dynamic_cast<oxCSpinner*>(nodeUtil::findNodeOrNull(master, "s_arma*"));
    auto* armB = dynamic_cast<oxCSpinner*>(nodeUtil::findNodeOrNull(master, "s_armb*"));
    ASSERT_NE(armA, nullptr);
    ASSERT_NE(armB, nullptr);
    // Set beforehand so that the last check proves the page clears this option; otherwise it could
    // pass without the page doing anything.
    armB->setOption(128);
    inGameHelpMenu& m = open();
    // Entry -1 wraps to the last of 14, entry 13, which holds the teleporter, type 44.
    m.showPage(0, -1);
    ASSERT_EQ(inGameHelpMenu::typeAt(inGameHelpMenu::firstIndex(0) + 13), 44);
    EXPECT_EQ(armA->getMode(), oxANIMATOR_FINISHED);
    // The minimum is above the maximum on both arms: each range runs downwards through 90 degrees,
    // 360 to 270 here and 90 to 0 for the other arm.
    EXPECT_FLOAT_EQ(armA->getMinAngle(), 360.0f);
    EXPECT_FLOAT_EQ(armA->getMaxAngle(), 270.0f);
    EXPECT_EQ(armB->getMode(), oxANIMATOR_FINISHED);
    EXPECT_FLOAT_EQ(armB->getMinAngle(), 90.0f);
    EXPECT_FLOAT_EQ(armB->getMaxAngle(), 0.0f);
    EXPECT_EQ(armB->getOptions() & 128u, 0u);
}

TEST_F(inGameHelp, CloseReturnsToTheInGameMenu) {
    open();
    EXPECT_EQ(release(inGameHelpMenu::kCloseButton, 0), jxcMenu::kNothing)
        << "a release away from the button";
    // The slot must still be empty here, or the check after the real release would not show that
    // closing opened the in-game menu.
    EXPECT_EQ(theObjectDialog.menus[inGameHelpMenu::kInGameMenu], nullptr);
    EXPECT_EQ(release(inGameHelpMenu::kCloseButton), jxcMenu::kClose);
    EXPECT_TRUE(theObjectDialog.isActive(inGameHelpMenu::kInGameMenu));
}

} // namespace
