// The tuning dialogs driven by messages as the dialog stand-in sends them: the Options dialog
// (its up-downs, the previous level, the flag-dependent edits, Restore, Save, OK, Cancel and the
// engine flag), the Level edit's key hook, the Edit Objects dialog (preselection from the
// selection, the category filters, Save, Restore All, OK and Cancel, the object dialogs it
// opens); then each dialog run through its opener with scripted input and photographed.
#include "catalogue/options.h"
#include "catalogue/tuningvalues.h"
#include "shell/gateway.h"
#include "shell/jx.h"
#include "tests/support/handles.h"
#include "testutil.h"
#include "world/comandob.h"
#include "world/objindex.h"

#include "dlgprocdialog.h"
#include "dlgscript.h"
#include "oxfile.h"
#include "poDynCreate.h"
#include "recordingcontext.h"
#include "winwindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

// A selected object for Edit Objects to preselect from.
class tuningTestUnit : public commandObj {
  public:
    int executeOrder() override { return 0; }
};

namespace {

namespace fs = std::filesystem;

poNDynCreate::factory<tuningTestUnit> unitFactory("tuningTestUnit");

// Fixture for every test here: a fresh options object gathered from the live values, a recording
// render context, and cleared editor state, selection and scripted steps. Tests then change
// records or live globals and drive a dialog procedure by messages, checking which side each
// message changed.
class tuningDialogs : public oxtest::GameRootTest {
  protected:
    void SetUp() override {
        GameRootTest::SetUp();
        // A fatal failure here leaves SetUp and googletest skips the test body, but TearDown still
        // runs, so TearDown has to cope with theTuning not yet made; deleting a null pointer does
        // nothing.
        ASSERT_TRUE(winInitVideo()) << winLastError();
        oxCFile::addPath("..\\Symbols");
        theTuning = new options();
        // A second pointer to the same object, not a second owner: TearDown deletes it through
        // theTuning, and tuned must not be used after that.
        tuned = theTuning;
        // The gathers copy the live values into the records, so a test that wants a record to
        // differ changes it after this point.
        tuned->gatherAll();
        tuned->gatherGlobals();
        renderContext = &context;
        // The editor state is reached through a static accessor and outlives a dialog, so filters
        // or a previous level left by one test would otherwise steer the next.
        options::editor() = optionEditorState();
        commandObj::selectionList.count = 0;
        dlgClearSteps();
        dlgClearInputMessage();
    }
    void TearDown() override {
        dlgClearSteps();
        // The context is a member of the fixture and dies with it; the global pointer must let go
        // of it first.
        renderContext = nullptr;
        commandObj::selectionList.count = 0;
        delete theTuning;
        theTuning = nullptr;
        GameRootTest::TearDown();
    }
    objectOptions& rec(OBJ_TYPE type) { return *tuned->getObject(options::findEntryByType(type)); }
    // The Options dialog opened on the record as it stands.
    std::unique_ptr<dlgProcDialog> openOptions() {
        auto d = std::make_unique<dlgProcDialog>(optionsDialogLayout, optionsDialogProc);
        d->send(dlgMsgInitDialog);
        return d;
    }
    // Sends a button press as the dialog receives it, control id and click notification packed in
    // one parameter, and expects the answer 1 for a handled command.
    static void command(dlgProcDialog& d, int32_t id) {
        EXPECT_EQ(d.send(dlgMsgCommand, dlgMakeWParam(uint32_t(id), dlgClicked)), 1) << id;
    }
    static void click(dlgDialog& d, int32_t id) { EXPECT_TRUE(d.clickControl(id)) << id; }
    // Positive steps move towards the up-down's upper limit. For the angles that limit is 0 and
    // the lower one is 90, so a positive step there makes the number smaller.
    static void spin(dlgDialog& d, int32_t edit, int32_t steps) {
        EXPECT_TRUE(d.spinUpDown(d.upDownOf(edit), steps)) << edit;
    }
    options* tuned = nullptr;
    oxtest::RecordingContext context;
};

// ---- Options (114) -------------------------------------------------------------------------------

TEST_F(tuningDialogs, OptionsOpensWithEveryControlFromTheRecord) {
    globalOptions& g = *tuned->getGlobals();
    currentTechLevel = 3;
    // The array is indexed by level minus one, so element 2 belongs to level 3. The edit shows a
    // tenth of it: 4560 appears as 456.
    g.techLevel[2] = 4560;
    // The credit edits work in tens and the division drops the remainder: 12345 is shown as 1234,
    // and 777 below as 77.
    g.startCredits = 12345;
    g.sellCreditsPerMinute = 777;
    g.repairCostPercent = 45;
    // With this flag off the edit 1061 must show 0 although the record holds 25.
    g.useTerritorySizeMultiplier = 0;
    g.percentPerExtraTerritory = 25;
    g.useCreditReceiptDelay = 1;
    g.secondsPerCreditBlock = 40;
    g.robotDiesOnBuildingManufacture = 1;
    g.robotDiesOnFlagCapture = 2; // only exactly 1 is true
    // Shown as a whole number with the fraction cut off, not rounded: 30.9 gives 30.
    g.cameraMinAngle = 30.9f;
    context.setEngineFlag();
    auto d = openOptions();
    EXPECT_FALSE(context.isEngineFlagSet()) << "lowered while the dialog is open";
    // The maximum angle's 70 is not set above; it comes from the values gathered in SetUp. Both
    // angle rows have their limits reversed, upper 0 and lower 90.
    const struct {
        int32_t edit;
        const char* shown;
        int32_t upper, lower;
    } edits[] = {
        {1026, "3", 7, 1},     {1027, "456", 9900, 0}, {1035, "1234", 9900, 0},
        {1050, "77", 5000, 0}, {1056, "45", 1000, 0},  {1061, "0", 1000, 0},
        {1063, "40", 600, 0},  {1064, "30", 0, 90},    {1065, "70", 0, 90},
    };
    for (const auto& e : edits) {
        EXPECT_EQ(d->getDlgItemText(e.edit), e.shown) << e.edit;
        const dlgUpDown* u = d->upDownOf(e.edit);
        // Fatal, because the checks below dereference the pointer.
        ASSERT_NE(u, nullptr) << e.edit;
        EXPECT_EQ(u->getId(), e.edit);
        EXPECT_EQ(u->getUpper(), e.upper) << e.edit;
        EXPECT_EQ(u->getLower(), e.lower) << e.edit;
        EXPECT_TRUE(u->getStyle() & dlgUpDownWrap);
    }
    EXPECT_EQ(d->getUpDowns().size(), 16u) << "every numeric edit has its up-down";
    const struct {
        int32_t id;
        int32_t checked;
    } checks[] = {{1070, 0}, {1071, 1}, {1077, 0}, {1073, 1}, {1074, 0}};
    for (const auto& c : checks)
        EXPECT_EQ(d->getCheck(c.id), c.checked) << c.id;
    EXPECT_EQ(optionsDialogProc(*d, 0, 0, 0), 0) << "message 0 is ignored";
}

TEST_F(tuningDialogs, TheLevelUpDownStoresTheMultiplierForThePreviousLevel) {
    globalOptions& g = *tuned->getGlobals();
    // Gives each level its own value, so a multiplier stored to the wrong level shows up. Level 3
    // holds 3000 and is shown as 300.
    for (int32_t i = 0; i < 7; ++i)
        g.techLevel[i] = (i + 1) * 1000;
    currentTechLevel = 2;
    auto d = openOptions();
    EXPECT_EQ(options::editor().previousLevel, 2) << "set by the first message";
    // Typing alone stores nothing in the record; the level change on the next line is what carries
    // the 55 over, as 55 * 10 = 550.
    d->typeText(1027, "55");
    spin(*d, 1026, 1); // to level 3
    EXPECT_EQ(g.techLevel[1], 550) << "the typed multiplier went to the previous level";
    EXPECT_EQ(d->getDlgItemText(1026), "3");
    EXPECT_EQ(d->getDlgItemText(1027), "300") << "the new level's value / 10";
    EXPECT_EQ(options::editor().previousLevel, 3);
    spin(*d, 1027, 2); // the multiplier of level 3: 302
    EXPECT_EQ(g.techLevel[2], 3020);
    // Leaving level 3 writes its shown multiplier back, 302 * 10 = 3020, so the value survives
    // unchanged.
    spin(*d, 1026, -2); // down to 1: level 3 keeps what its multiplier shows
    EXPECT_EQ(g.techLevel[2], 3020);
    EXPECT_EQ(d->getDlgItemText(1027), "100");
    // One step below the lower limit of 1 lands on the upper limit, 7. Level 1 is written back on
    // the way out as 100 * 10 = 1000.
    spin(*d, 1026, -1); // wraps to 7
    EXPECT_EQ(d->getDlgItemText(1026), "7");
    EXPECT_EQ(g.techLevel[0], 1000);
    // Position 5 would turn into 50 if this message were treated as a scroll; the level's 7000
    // must stand.
    d->send(dlgMsgVScroll, dlgMakeWParam(dlgScrollEnd, 5),
            reinterpret_cast<intptr_t>(d->upDownOf(1027)));
    EXPECT_EQ(g.techLevel[6], 7000) << "the end of a scroll changes nothing";
    // A typed multiplier too large for the record is formed wide and clamped.
    d->typeText(1027, "4294967295");
    // Ten times the typed number does not fit in 32 bits, so a narrow product would wrap to some
    // other value. The result is held to the up-down's limit of 9900, stored as 99000. The step
    // also moves from level 7 to 6, which becomes the previous level checked below.
    spin(*d, 1026, -1);
    EXPECT_EQ(g.techLevel[6], 99000);

    // The previous level is set once per run: a new opening at another level keeps it.
    command(*d, 1101);
    currentTechLevel = 5;
    auto again = openOptions();
    EXPECT_EQ(options::editor().previousLevel, 6);
}

TEST_F(tuningDialogs, ScrollsStoreTheirFieldsAndFlagsGateTheirEdits) {
    globalOptions& g = *tuned->getGlobals();
    g.useTerritorySizeMultiplier = 0;
    g.percentPerExtraTerritory = 12;
    g.useCreditReceiptDelay = 1;
    // One short of the upper limit of 600, so that two steps up pass it and wrap to 0.
    g.secondsPerCreditBlock = 599;
    g.cameraMinAngle = 30.0f;
    g.startCredits = 500;
    auto d = openOptions();
    // The expected values are worked out while the table is built, before any scroll, whereas each
    // field is a function called after its scroll. Reading the field straight into the table would
    // capture the old value.
    const struct {
        int32_t edit;
        int32_t steps;
        std::function<int64_t()> field;
        int64_t expected;
    } cases[] = {
        {1035, 3, [&] { return g.startCredits; }, 530},
        {1050, -1, [&] { return g.sellCreditsPerMinute; }, (g.sellCreditsPerMinute / 10 - 1) * 10},
        {1043, -1, [&] { return g.manufactureCreditsPerMinute; },
         g.manufactureCreditsPerMinute - 1},
        {1057, 2, [&] { return g.sellCostPercent; }, g.sellCostPercent + 2},
        // Off: the edit shows 0 and its scrolling is ignored.
        {1061, 4, [&] { return g.percentPerExtraTerritory; }, 12},
        {1063, 2, [&] { return g.secondsPerCreditBlock; }, 0}, // wraps past 600
        // The up arrow lowers an angle.
        {1064, 2, [&] { return int64_t(g.cameraMinAngle); }, 28},
        {1065, -1, [&] { return int64_t(g.cameraMaxAngle); }, int64_t(g.cameraMaxAngle) + 1},
    };
    for (const auto& c : cases) {
        spin(*d, c.edit, c.steps);
        EXPECT_EQ(c.field(), c.expected) << c.edit;
    }
    EXPECT_EQ(d->getDlgItemText(1061), "4") << "the edit moved, the record did not";

    // Switching the flag on shows the value and lets the up-down store.
    click(*d, 1070);
    EXPECT_EQ(g.useTerritorySizeMultiplier, 1);
    // The 12 comes from the record and replaces the 4 that the ignored scrolling left in the edit,
    // so the next step up stores 13.
    EXPECT_EQ(d->getDlgItemText(1061), "12");
    spin(*d, 1061, 1);
    EXPECT_EQ(g.percentPerExtraTerritory, 13);
    click(*d, 1070);
    EXPECT_EQ(g.useTerritorySizeMultiplier, 0);
    EXPECT_EQ(d->getDlgItemText(1061), "0");
    EXPECT_EQ(g.percentPerExtraTerritory, 13) << "the value waits for the flag";
    // Each of these boxes starts unticked with the gathered values, so a single click must tick it
    // and set its flag to 1.
    for (int32_t id : {1077, 1073, 1074}) {
        click(*d, id);
        EXPECT_EQ(d->getCheck(id), 1);
    }
    EXPECT_EQ(g.robotDiesOnFlagCapture, 1);
    EXPECT_EQ(g.robotDiesOnBuildingManufacture, 1);
    EXPECT_EQ(g.buildingRemovedOnZeroEnergy, 1);
}

TEST_F(tuningDialogs, OkAppliesTheEditsClampedAndEveryExitRaisesTheEngineFlag) {
    globalOptions& g = *tuned->getGlobals();
    g.useTerritorySizeMultiplier = 0;
    g.percentPerExtraTerritory = 12;
    // Set after the gather, so the record does not know this value. It gives the live global a
    // known start that OK must overwrite.
    startCredits = 1000;
    auto d = openOptions();
    d->typeText(1064, "120");
    d->typeText(1035, "777");
    d->typeText(1061, "55"); // its flag is off: discarded on OK
    command(*d, 1100);
    EXPECT_TRUE(d->isEnded());
    EXPECT_EQ(d->getResult(), 1100);
    // The typed 120 is cut to the angle's limit of 90, and the check reads the live global, not
    // the record: OK has to both take the edits in and apply them.
    EXPECT_EQ(cameraMinAngle, 90.0f);
    EXPECT_EQ(startCredits, 7770);
    EXPECT_EQ(g.percentPerExtraTerritory, 12);
    EXPECT_TRUE(context.isEngineFlagSet());

    // Cancel: every field is the live value again.
    auto c = openOptions();
    spin(*c, 1035, 5);
    // The scroll reaches the record at once, 777 + 5 = 782, stored as 7820, while the live value
    // stays 7770. Cancel therefore has to gather the record anew and cannot just close.
    EXPECT_EQ(g.startCredits, 7820);
    command(*c, 1101);
    EXPECT_EQ(c->getResult(), 1101);
    EXPECT_EQ(g.startCredits, 7770);
    EXPECT_EQ(startCredits, 7770);
    EXPECT_TRUE(context.isEngineFlagSet());

    // Closing the window.
    auto x = openOptions();
    // Opening lowers the flag again, so finding it raised after the close message proves that this
    // exit raised it and not the earlier Cancel.
    EXPECT_FALSE(context.isEngineFlagSet());
    EXPECT_EQ(x->send(dlgMsgClose), 1);
    EXPECT_TRUE(x->isEnded());
    EXPECT_TRUE(context.isEngineFlagSet());
}

TEST_F(tuningDialogs, RestoreShowsTheLiveValuesAndSaveWritesTheScriptStayingOpen) {
    globalOptions& g = *tuned->getGlobals();
    auto d = openOptions();
    const std::string shown = d->getDlgItemText(1043);
    spin(*d, 1043, 7);
    d->setCheck(1077, 1);
    click(*d, 1077); // unticks it again: the flag follows
    click(*d, 1077);
    ASSERT_EQ(g.robotDiesOnFlagCapture, 1);
    // In this dialog 4 is Restore and 5 is Save. Edit Objects uses the same two ids the other way
    // round, 4 for Save and 5 for Restore All.
    command(*d, 4);
    EXPECT_EQ(d->getDlgItemText(1043), shown);
    EXPECT_EQ(g.manufactureCreditsPerMinute, manufactureCreditsPerMinute);
    EXPECT_EQ(d->getCheck(1077), robotDiesOnFlagCapture ? 1 : 0);

    d->typeText(1039, "321");
    command(*d, 5);
    EXPECT_FALSE(d->isEnded());
    // Save takes in typed text just as OK does, 321 * 10 = 3210, and applies it to the live value
    // as well as writing the script.
    EXPECT_EQ(maxCredits, 3210);
    std::ifstream saved(home / "Symbols" / "optscript.txt");
    ASSERT_TRUE(saved.good());
    const std::string text((std::istreambuf_iterator<char>(saved)),
                           std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("3210"), std::string::npos);
}

TEST_F(tuningDialogs, TheLevelKeyHookShowsTheTypedLevelsMultiplier) {
    globalOptions& g = *tuned->getGlobals();
    g.techLevel[3] = 2220;
    currentTechLevel = 2;
    auto d = openOptions();
    // An answer of 0 means the hook dealt with the key and 1 means it passed the message on. Only
    // key messages for the Level edit are dealt with; a text that is not a level from 1 to 7 is
    // replaced by the current level, 2.
    const struct {
        int32_t control;
        uint32_t message;
        const char* level;
        intptr_t answer;
        const char* levelAfter;
        const char* multiplierAfter;
    } cases[] = {
        {1026, dlgMsgKeyDown, "4", 0, "4", "222"},
        {1026, dlgMsgChar, "9", 0, "2", "222"}, // not a level: the current one back
        {1026, dlgMsgKeyUp, "x", 0, "2", "222"},
        {1027, dlgMsgKeyDown, "4", 1, "4", "7"}, // another edit's keys
        {1026, dlgMsgPaint, "4", 0, "4", "7"},   // not a key message
    };
    for (const auto& c : cases) {
        d->setDlgItemText(1026, c.level);
        // A marker: in the rows the hook passes over, the 7 must still be there afterwards.
        d->setDlgItemText(1027, "7");
        if (c.control == 1026 && c.message != dlgMsgPaint)
            d->setDlgItemText(1027, "222");
        EXPECT_EQ(options::techLevelKeyHook(*d, c.control, c.message, 0, 0), c.answer)
            << c.control << " " << c.level;
        EXPECT_EQ(d->getDlgItemText(1026), c.levelAfter) << c.control << " " << c.level;
        EXPECT_EQ(d->getDlgItemText(1027), c.multiplierAfter) << c.control << " " << c.level;
    }
    // Installed on the Level edit: its arrow keys reach it through the dialog.
    d->setDlgItemText(1026, "3");
    d->setFocus(1026);
    d->keyDown(dlgKeyUp);
    EXPECT_EQ(d->getDlgItemText(1026), "4");
    // The last table row left 7 in this edit, so 222 has to come from the key press: level 4 holds
    // 2220, shown as a tenth.
    EXPECT_EQ(d->getDlgItemText(1027), "222");
}

// ---- Edit Objects (116) --------------------------------------------------------------------------

std::vector<std::string> rowsOf(dlgDialog& d, int32_t id) {
    // Returned by value, so a caller can keep the old rows and compare them after the list is
    // refilled.
    return d.control(id)->rows;
}
std::string selectedRow(dlgDialog& d, int32_t id) {
    const dlgControlState* c = d.control(id);
    // No selection is reported as an empty string and not as an index error.
    return c->selection >= 0 ? c->rows[size_t(c->selection)] : std::string();
}

TEST_F(tuningDialogs, EditObjectsPreselectsTheFirstLiveSelectedObject) {
    optionEditorState& state = options::editor();
    // Nothing selected: the filters stay and the first line is chosen.
    state.category = 2;
    // Row numbers of the two combos: category 2 is "Not set" and sub-category 1 is "Ground
    // Vehicle".
    state.subCategory = 1;
    {
        dlgProcDialog d(editObjectsDialogLayout, editObjectsDialogProc);
        d.send(dlgMsgInitDialog);
        EXPECT_EQ(selectedRow(d, 1077), "Not set");
        EXPECT_EQ(selectedRow(d, 1078), "Ground Vehicle");
        EXPECT_TRUE(d.isItemEnabled(1078));
        EXPECT_EQ(d.control(1034)->selection, 0);
        EXPECT_EQ(state.preselectedType, 0);
        EXPECT_EQ(rowsOf(d, 1077), (std::vector<std::string>{"Buildings", "Units", "Not set"}));
        EXPECT_EQ(rowsOf(d, 1078),
                  (std::vector<std::string>{"Air", "Ground Vehicle", "Ground Robot", "Sea"}));
    }
    // A stale handle at the front goes; the sea unit behind it decides.
    const OBJ_TYPE seaUnit = 13;
    rec(seaUnit).unitClass = 5;
    // Opening the dialog gathers the records from the catalogue again, so the class must be
    // applied first or it would be lost.
    tuned->applyAll();
    tuningTestUnit unit;
    unit.type = seaUnit;
    ASSERT_TRUE(jxtest::fileUnderHandle(unit, 7));
    commandObj::selectionList.add(9); // nobody's
    commandObj::selectionList.add(7);
    dlgProcDialog d(editObjectsDialogLayout, editObjectsDialogProc);
    d.send(dlgMsgInitDialog);
    // The handle 9 belongs to no object and has been dropped from the selection, leaving only 7.
    EXPECT_EQ(commandObj::selectionList.count, 1);
    EXPECT_EQ(state.category, 1);
    // Unit class 5 corresponds to sub-category row 3, "Sea".
    EXPECT_EQ(state.subCategory, 3);
    EXPECT_EQ(selectedRow(d, 1077), "Units");
    EXPECT_EQ(selectedRow(d, 1078), "Sea");
    EXPECT_EQ(selectedRow(d, 1034),
              options::getEntry(options::findEntryByType(seaUnit))->displayName);
    EXPECT_EQ(state.currentIndex, options::findEntryByType(seaUnit));
    EXPECT_EQ(state.preselectedType, 0) << "cleared once the list is filled";
    // The unit is a local variable; its handle must be released before it goes out of scope.
    obj_index_list::release(7);
}

TEST_F(tuningDialogs, PreselectionByTheSelectedTypesClass) {
    // Unit classes 1, 3 and 6 select sub-category rows 0, 1 and 2. Where 9 is expected, the
    // sub-category must be left as it was set before the call.
    const struct {
        OBJ_TYPE type;
        int32_t recordUnitClass; // -1: leave the record
        uint8_t category, subCategory;
    } cases[] = {
        {36, -1, 0, 9},  // a building with a class
        {138, -1, 2, 9}, // the flag has no building class
        {13, 1, 1, 0},   {13, 3, 1, 1}, {13, 6, 1, 2}, {13, 0, 1, 9}, // class 0 leaves it
    };
    for (const auto& c : cases) {
        optionEditorState& state = options::editor();
        state = optionEditorState();
        // The value 7 is expected by no row, so a category that was not set cannot pass. The state
        // is rebuilt for each row to keep one result from leaking into the next.
        state.category = 7;
        state.subCategory = 9;
        if (c.recordUnitClass >= 0)
            rec(c.type).unitClass = c.recordUnitClass;
        tuningTestUnit unit;
        unit.type = c.type;
        ASSERT_TRUE(jxtest::fileUnderHandle(unit, 11));
        commandObj::selectionList.count = 0;
        commandObj::selectionList.add(11);
        // Called directly without opening a dialog, so nothing gathers in between and the changed
        // record needs no applyAll.
        tuned->preselectFromSelection();
        EXPECT_EQ(state.preselectedType, c.type);
        EXPECT_EQ(state.currentIndex, options::findEntryByType(c.type));
        EXPECT_EQ(state.category, c.category) << c.type << " " << c.recordUnitClass;
        EXPECT_EQ(state.subCategory, c.subCategory) << c.type << " " << c.recordUnitClass;
        obj_index_list::release(11);
    }
}

TEST_F(tuningDialogs, TheCategoryCombosRefillTheListWhenAChoiceEnds) {
    optionEditorState& state = options::editor();
    state.category = 0;
    dlgProcDialog d(editObjectsDialogLayout, editObjectsDialogProc);
    d.send(dlgMsgInitDialog);
    EXPECT_FALSE(d.isItemEnabled(1078)) << "no sub-category for buildings";
    const auto buildings = rowsOf(d, 1034);
    // A selection change alone is not the end of a choice.
    d.control(1077)->selection = 1;
    EXPECT_EQ(d.send(dlgMsgCommand, dlgMakeWParam(1077, dlgSelChange)), 0);
    EXPECT_EQ(state.category, 0);
    EXPECT_TRUE(d.pickRow(1077, 1));
    EXPECT_EQ(state.category, 1);
    EXPECT_TRUE(d.isItemEnabled(1078));
    EXPECT_NE(rowsOf(d, 1034), buildings);
    EXPECT_TRUE(d.pickRow(1078, 3));
    EXPECT_EQ(state.subCategory, 3);
    for (const std::string& name : rowsOf(d, 1034)) {
        // Finds the slot from the displayed name, since the list holds only text. A result of -1
        // stops the test before it is used as an index.
        const int32_t i = [&] {
            for (int32_t k = 0; k < options::kEntries; ++k)
                if (name == options::getEntry(k)->displayName)
                    return k;
            return -1;
        }();
        ASSERT_GE(i, 0) << name;
        EXPECT_EQ(tuned->getObject(i)->unitClass, 5) << name;
    }
    EXPECT_TRUE(d.pickRow(1077, 2));
    // Picking "Not set" disables the sub-category combo, whereas opening with that category
    // already chosen leaves it enabled, as the preselection test expects.
    EXPECT_FALSE(d.isItemEnabled(1078));
}

TEST_F(tuningDialogs, SaveRestoreAllOkAndCancelOfEditObjects) {
    const OBJ_TYPE tank = 10;
    const float armour = objectInfoTable[tank]->maxHealth; // what a record's armour mirrors
    dlgProcDialog d(editObjectsDialogLayout, editObjectsDialogProc);
    d.send(dlgMsgInitDialog);
    // Restore All refreshes the scratch record from the current slot, so the tank must be current
    // for its armour to be expected there.
    options::editor().currentIndex = options::findEntryByType(tank);
    // Restore All: the records mirror the catalogue again, the scratch record too.
    rec(tank).armour = 1;
    options::scratch().armour = 2;
    command(d, 5);
    EXPECT_EQ(rec(tank).armour, int32_t(armour));
    EXPECT_EQ(options::scratch().armour, int32_t(armour));
    // Save applies every record and writes the script.
    rec(tank).armour = int32_t(armour) + 11;
    command(d, 4);
    EXPECT_FALSE(d.isEnded());
    EXPECT_EQ(objectInfoTable[tank]->maxHealth, armour + 11);
    EXPECT_TRUE(fs::exists(home / "Symbols" / "optscript.txt"));
    // Cancel keeps the records' edits (until the next gather), the catalogue as it was.
    rec(tank).armour = int32_t(armour) + 22;
    command(d, 1101);
    EXPECT_EQ(d.getResult(), 1101);
    EXPECT_EQ(rec(tank).armour, int32_t(armour) + 22);
    EXPECT_EQ(objectInfoTable[tank]->maxHealth, armour + 11);
    // OK applies them; opening gathers away what was not applied.
    dlgProcDialog ok(editObjectsDialogLayout, editObjectsDialogProc);
    ok.send(dlgMsgInitDialog);
    // The unapplied + 22 is gone: opening gathered the record from the catalogue, which still
    // holds the + 11 from Save.
    EXPECT_EQ(rec(tank).armour, int32_t(armour) + 11);
    rec(tank).armour = int32_t(armour) + 33;
    command(ok, 1100);
    EXPECT_EQ(ok.getResult(), 1100);
    EXPECT_EQ(objectInfoTable[tank]->maxHealth, armour + 33);
    // Closing hides the cursor again.
    dlgProcDialog closed(editObjectsDialogLayout, editObjectsDialogProc);
    closed.send(dlgMsgInitDialog);
    EXPECT_TRUE(winIsCursorShown());
    EXPECT_EQ(closed.send(dlgMsgClose), 1);
    EXPECT_FALSE(winIsCursorShown());
    EXPECT_TRUE(closed.isEnded());
}

TEST_F(tuningDialogs, EditAndFlagsOpenTheObjectDialogForTheListedSlot) {
    rec(60).buildingClass = 0; // a building without a class is "Not set"
    rec(13).unitClass = 0;     // so is a unit
    // Needed before any dialog opens, because opening gathers from the catalogue and would undo
    // the two cleared classes.
    tuned->applyAll();
    const struct {
        uint8_t category, subCategory;
        OBJ_TYPE listed;
        bool doubleClick;
        int32_t dialog;
    } cases[] = {
        {0, 0, 36, false, 122},
        {1, 3, 28, true, 120},
        {2, 0, 60, false, 122},
        {2, 0, 13, true, 120},
    };
    for (const auto& c : cases) {
        options::editor().category = c.category;
        options::editor().subCategory = c.subCategory;
        dlgProcDialog d(editObjectsDialogLayout, editObjectsDialogProc);
        d.send(dlgMsgInitDialog);
        const int32_t index = options::findEntryByType(c.listed);
        const std::string name = options::getEntry(index)->displayName;
        const auto rows = rowsOf(d, 1034);
        const auto at = std::find(rows.begin(), rows.end(), name);
        ASSERT_NE(at, rows.end()) << name;
        d.control(1034)->selection = int32_t(at - rows.begin());
        int32_t opened = 0;
        // The queued call runs while the object dialog is in front, inside the command sent below,
        // so the resource id is known by the time that send returns.
        dlgQueueCall([&](dlgDialog& front) { opened = front.getResource().id; });
        if (c.doubleClick)
            EXPECT_EQ(d.send(dlgMsgCommand, dlgMakeWParam(1034, dlgDoubleClick)), 1);
        else
            command(d, 1102);
        // The dialog follows from the listed object and not from the filter: under the same "Not
        // set" category, type 60 opens 122 and type 13 opens 120.
        EXPECT_EQ(opened, c.dialog) << name;
        EXPECT_EQ(options::editor().currentIndex, index) << name;
        // The scratch record has been loaded from the chosen slot, which is what the object dialog
        // edits.
        EXPECT_STREQ(options::scratch().name, tuned->getObject(index)->name) << name;
    }
    // The flag's own dialog.
    dlgProcDialog d(editObjectsDialogLayout, editObjectsDialogProc);
    d.send(dlgMsgInitDialog);
    int32_t opened = 0;
    dlgQueueCall([&](dlgDialog& front) { opened = front.getResource().id; });
    // This button goes straight to the slot of type 138, whatever line is selected in the list.
    command(d, 1103);
    EXPECT_EQ(opened, 132);
    EXPECT_EQ(options::editor().currentIndex, options::findEntryByType(138));
    // A line that names no slot opens nothing.
    d.control(1034)->rows[0] = "Nobody";
    d.control(1034)->selection = 0;
    dlgQueueCall([&](dlgDialog&) { ADD_FAILURE() << "a dialog opened"; });
    command(d, 1102);
    // The slot is looked up by the line's text, and a failed search ends at kEntries, one past the
    // last valid slot. It must not be used as an index.
    EXPECT_EQ(options::editor().currentIndex, options::kEntries);
    // The queued step is still waiting, which proves that no dialog ran to consume it. TearDown
    // clears it.
    EXPECT_EQ(dlgPendingSteps(), 1);
}

// ---- run through the openers with scripted input --------------------------------------------------

// Where the pictures of the dialogs go for a person to look at: $JX_ARTEFACTS/dialogs, else
// the test's own user folder.
fs::path shotFolder(const fs::path& fallback) {
    const char* artefacts = std::getenv("JX_ARTEFACTS");
    // A variable that is set but empty counts as not set, so pictures do not end up in a "dialogs"
    // folder under the working directory.
    fs::path folder = artefacts && *artefacts ? fs::path(artefacts) / "dialogs" : fallback;
    fs::create_directories(folder);
    return folder;
}

// A TGA picture's size, 0 x 0 when it is none.
std::pair<int32_t, int32_t> tgaSize(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    unsigned char header[18] = {};
    // A TGA header has 18 bytes, and image type 2 at offset 2 means uncompressed true colour. A
    // missing or short file ends here too.
    if (!in.read(reinterpret_cast<char*>(header), 18) || header[2] != 2)
        return {0, 0};
    // Width and height are stored low byte first; bytes 128 and 2 give 128 + 2 * 256 = 640.
    return {header[12] | header[13] << 8, header[14] | header[15] << 8};
}

TEST_F(tuningDialogs, TheOpenersRunTheDialogsWithScriptedInput) {
    const fs::path shots = shotFolder(home / "shots");
    for (const char* name : {"options-114.tga", "editobjects-116.tga"})
        fs::remove(shots / name);
    currentTechLevel = 1;
    const int32_t before = tuned->getGlobals()->startCredits;
    std::string script = "spin 1035 2\n"
                         "check 1071 1\n"
                         "shot " +
                         (shots / "options-114.tga").string() +
                         "\n"
                         "press 1100\n";
    std::string error;
    // Fatal, because the opener below relies on the script's last step to press OK and end the
    // dialog.
    ASSERT_TRUE(dlgQueueScript(script.c_str(), error)) << error;
    options::showOptionsDialog();
    EXPECT_EQ(dlgPendingSteps(), 0);
    EXPECT_STREQ(dlgLastInputMessage(), "");
    // The record is shown in tens and stored back from there, so any odd units are lost: 1234
    // would become (123 + 2) * 10 = 1250.
    EXPECT_EQ(startCredits, (before / 10 + 2) * 10);
    EXPECT_EQ(useCreditReceiptDelay, true);
    EXPECT_FALSE(winIsCursorShown());

    options::editor().category = 1;
    options::editor().subCategory = 0;
    script = "pick 1077 0\nshot " + (shots / "editobjects-116.tga").string() + "\npress 1101\n";
    ASSERT_TRUE(dlgQueueScript(script.c_str(), error)) << error;
    options::showEditObjectsDialog();
    EXPECT_EQ(dlgPendingSteps(), 0);
    EXPECT_STREQ(dlgLastInputMessage(), "");
    // The picked filter stays after Cancel, since it lives in the editor state and not in the
    // records.
    EXPECT_EQ(options::editor().category, 0);
    for (const char* name : {"options-114.tga", "editobjects-116.tga"}) {
        const auto size = tgaSize(shots / name);
        EXPECT_GT(size.first, 300) << name;
        EXPECT_GT(size.second, 250) << name;
    }

    // A network game opens neither.
    networkGame = true;
    ASSERT_TRUE(dlgQueueScript("press 1100\n", error)) << error;
    options::showOptionsDialog();
    options::showEditObjectsDialog();
    networkGame = false;
    // The one queued press is still there, so neither opener ran a dialog.
    EXPECT_EQ(dlgPendingSteps(), 1);
}

} // namespace
