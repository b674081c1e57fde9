// The object dialogs: what each one shows of the scratch record, what Restore takes back, the
// time estimates and cost displays, and the dialog procedures driven by synthetic messages.
#include "catalogue/objectdialogs.h"
#include "catalogue/options.h"
#include "catalogue/tuningvalues.h"
#include "testutil.h"

#include "dlgdialog.h"
#include "dlgprocdialog.h"
#include "dlgscript.h"
#include "oxscript.h"
#include "shell/textstrings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Builds a fresh options object for each test, fills it from the catalogue with gatherAll, and
// pins the rates and percentages to round numbers so expected times can be worked out by hand. The
// tests then move values between three places: the catalogue record (info), the option record
// (rec) and the single scratch record that the dialogs edit.
class objectDialogs : public oxtest::GameRootTest {
  protected:
    // The base fixture goes first and the options object is gathered after it. A derived fixture
    // must call this before it touches rec, info or tuned, because tuned is null until then.
    void SetUp() override {
        GameRootTest::SetUp();
        theTuning = new options();
        // A second pointer to the same object, not an owner: TearDown deletes through theTuning,
        // and tuned must not be used after that.
        tuned = theTuning;
        tuned->gatherAll();
        // At 100 credits a minute one credit takes 0.6 seconds, so 200 credits show as 2:00 and 40
        // credits as 0:24. Tests that need another rate overwrite these globals, and the next
        // SetUp puts them back.
        manufactureCreditsPerMinute = 100;
        upgradeCreditsPerMinute = 100;
        repairCreditsPerMinute = 100;
        sellCreditsPerMinute = 100;
        // Shares of the build cost. For a type costing 200 credits, the upgrade is 100 credits,
        // the repair 40 and the sale 150.
        upgradeCostPercent = 50;
        repairCostPercent = 20;
        sellCostPercent = 75;
        options::currentWeapon = 0;
    }
    void TearDown() override {
        // The current weapon slot is static and outlives the options object, so a test that moved
        // it to slot 2 must not leave it there for the next one.
        options::currentWeapon = 0;
        delete theTuning;
        theTuning = nullptr;
        GameRootTest::TearDown();
    }
    // Option records are addressed by slot, not by type number. Tests name types and convert here,
    // and beginObjectEdit and currentIndex take the slot.
    int32_t slotOf(OBJ_TYPE type) { return options::findEntryByType(type); }
    // A reference into the live option record, so an assignment through it changes what the next
    // edit copies to the scratch record, and a later read sees what OK stored.
    objectOptions& rec(OBJ_TYPE type) { return *tuned->getObject(slotOf(type)); }
    objectInfo& info(OBJ_TYPE type) { return *objectInfoTable[type]; }
    options* tuned = nullptr;
};

// ---- Restore ------------------------------------------------------------------------------------

// Byte ranges [first, last] of the record (the files' offsets).
using Ranges = std::vector<std::pair<int, int>>;

// Both ends count as inside, so a one-byte field is written as a pair of equal offsets, such as
// {20, 20}.
bool inRanges(const Ranges& ranges, int offset) {
    for (const auto& r : ranges)
        if (offset >= r.first && offset <= r.second)
            return true;
    return false;
}

// Fills the option record with 0x11 and the scratch record with 0x22, runs one restore, then
// encodes the scratch record and checks it byte by byte. A field that a restore forgets shows as a
// stray 0x22, and one it should have left alone as a stray 0x11.
TEST_F(objectDialogs, RestoreTakesBackExactlyItsDialogsFields) {
    // Offsets that fall between fields, such as 13 to 15 after the one-byte field at 12 and before
    // the one at 16. What encode writes there is not compared.
    const Ranges padding = {{13, 15}, {21, 23}, {414, 415}, {590, 591}};
    // The lists differ on purpose. The unit restore leaves out bytes 28 to 39, the building
    // restore leaves out 40 to 75 and byte 79, and neither reaches the weapon part from 120 on. A
    // new field in the record or a dialog needs its offsets added to the matching rows.
    struct {
        const char* dialog;
        void (options::*restore)();
        Ranges restored;
    } cases[] = {
        {"unit",
         &options::restoreUnitFields,
         {{20, 20},
          {44, 47},
          {0, 3},
          {56, 59},
          {24, 27},
          {8, 11},
          {12, 12},
          {16, 19},
          {4, 7},
          {48, 51},
          {52, 55},
          {81, 115},
          {40, 43},
          {60, 75},
          {76, 80},
          {116, 119}}},
        {"building",
         &options::restoreBuildingFields,
         {{0, 3},
          {32, 35},
          {24, 27},
          {20, 20},
          {36, 39},
          {8, 11},
          {12, 12},
          {16, 19},
          {4, 7},
          {81, 115},
          {28, 31},
          {76, 78},
          {80, 80},
          {116, 119}}},
        {"weapon", &options::restoreWeaponFields, {{120, 639}}},
        {"flag", &options::restoreFlagFields, {{0, 3}, {8, 11}, {32, 35}, {77, 78}, {81, 115}}},
    };
    for (const auto& c : cases) {
        // Every byte of the option record differs from the scratch record's.
        uint8_t optionBytes[objectOptions::kBytes], scratchBytes[objectOptions::kBytes];
        std::memset(optionBytes, 0x11, sizeof optionBytes);
        std::memset(scratchBytes, 0x22, sizeof scratchBytes);
        // Byte 115 is the last of the name's range, 81 to 115. A zero there ends the string in
        // both records, and since the two are then equal at that byte, the comparison below skips
        // it.
        optionBytes[115] = scratchBytes[115] = 0; // names end
        const int32_t slot = slotOf(10);
        // Both records are filled again for each case, so what one restore copied cannot hide what
        // the next one misses.
        tuned->getObject(slot)->decode(optionBytes);
        options::scratch().decode(scratchBytes);
        // The restore functions take no argument: they copy from the option record whose slot is
        // in currentIndex, so it has to be set before the call.
        options::editor().currentIndex = slot;
        (tuned->*c.restore)();

        uint8_t after[objectOptions::kBytes];
        options::scratch().encode(after);
        for (int i = 0; i < objectOptions::kBytes; ++i) {
            if (inRanges(padding, i) || i == 115)
                continue;
            const uint8_t expected = inRanges(c.restored, i) ? 0x11 : 0x22;
            EXPECT_EQ(after[i], expected) << c.dialog << " byte " << i;
        }
    }
}

// An index of kEntries lies outside the slots. Each of the four restores must then return without
// copying, and beginObjectEdit must refuse an index past the end as well as a negative one,
// leaving the scratch record as it was edited.
TEST_F(objectDialogs, RestoreWithoutASlotChangesNothing) {
    std::strcpy(options::scratch().name, "Edited");
    options::scratch().armour = 77;
    options::editor().currentIndex = options::kEntries; // a listed name that named no slot
    tuned->restoreUnitFields();
    tuned->restoreBuildingFields();
    tuned->restoreWeaponFields();
    tuned->restoreFlagFields();
    EXPECT_STREQ(options::scratch().name, "Edited");
    EXPECT_EQ(options::scratch().armour, 77);
    EXPECT_FALSE(tuned->beginObjectEdit(options::kEntries));
    EXPECT_FALSE(tuned->beginObjectEdit(-1));
    EXPECT_STREQ(options::scratch().name, "Edited");
}

// ---- estimates and cost displays --------------------------------------------------------------

TEST_F(objectDialogs, TheEstimatesOfTheEditedTypeAndOfACost) {
    // Build 250 credits at 100 a minute: 2:30; with a 200 % multiplier twice as long.
    info(10).setMaterialCost(250.0f);
    // This switch and the multiplier affect the modified build time alone. The plain time in slot
    // 0 stays at 2:30 while slot 1 doubles to 5:00.
    info(10).setUseBuildTimeMultiplier(true);
    info(10).setBuildTimeMultiplier(200);
    upgradeCostPercent = 40; // 100 credits: 1:00
    sellCostPercent = 100;   // 250 credits at 50 a minute: 5:00
    sellCreditsPerMinute = 50;
    repairCostPercent = 1200; // 3000 credits at 100 a minute: 30:00
    // The estimates are worked out inside this call from the catalogue record's cost and the
    // global rates, so everything set above has to come before it.
    ASSERT_TRUE(tuned->beginObjectEdit(slotOf(10)));
    EXPECT_EQ(options::editor().currentIndex, slotOf(10));
    EXPECT_EQ(options::scratch().cost, rec(10).cost);
    // The slots are, in order, plain build, modified build, upgrade, sell and repair. Slots 1 and
    // 3 both read five minutes but for different reasons: 250 credits at 100 a minute doubled, and
    // 250 credits at 50 a minute.
    const char* expected[5] = {"00 : 02 : 30", "00 : 05 : 00", "00 : 01 : 00", "00 : 05 : 00",
                               "00 : 30 : 00"};
    for (int32_t slot = 0; slot < 5; ++slot)
        EXPECT_EQ(objectDialog::estimateText(slot), expected[slot]) << slot;

    // A cost of 6000 credits with a 50 % modifier: 60 minutes plain, 30 modified; hours shown.
    options::estimateTimes(6000, 50);
    EXPECT_EQ(objectDialog::estimateText(0), "01 : 00 : 00");
    EXPECT_EQ(objectDialog::estimateText(1), "00 : 30 : 00");
    // A rate of 0 shows no time rather than a wrapped one.
    manufactureCreditsPerMinute = 0;
    // The zero rate would be a divisor here, so the estimate needs a case of its own for it.
    options::estimateTimes(6000, 0);
    EXPECT_EQ(objectDialog::estimateText(0), "00 : 00 : 00");
}

// The cost is held in tens of credits, so the display is percent times cost divided by 10, with
// the fraction dropped: 7 times 3 is 21, giving 2.1 and showing 2. The last row gives a product
// beyond 32 bits, so the calculation has to be done in a wider type.
TEST_F(objectDialogs, CostDisplays) {
    struct {
        int32_t percent, cost;
        const char* shown;
    } cases[] = {
        {50, 25, "125"},                    // 50 % of 250 credits
        {33, 10, "33"},                     // 33.000... truncated
        {1000, 99000, "9900000"},           // the largest the bindings allow
        {7, 3, "2"},                        // 2.1 truncated
        {0, 500, "0"},                      //
        {1000, 2147483647, "214748364700"}, // wide, no wrap
    };
    for (const auto& c : cases)
        EXPECT_EQ(objectDialog::costDisplay(c.percent, c.cost), c.shown)
            << c.percent << " " << c.cost;
}

// ---- show --------------------------------------------------------------------------------------

TEST_F(objectDialogs, TheUnitDialogShowsTheScratchRecord) {
    // Ids have a meaning only within one layout. Here 1102 is the name edit, whereas in the weapon
    // dialog it is a check box, and 1083 is a weapon button here but the damage edit there.
    dlgDialog dialog(*objectDialog::layoutOf(objectDialog::kUnitDialog));
    info(10).setMaterialCost(100.0f);
    info(10).setUseBuildTimeMultiplier(false);
    // This copies the option record over the scratch record, so the scratch edits below must
    // follow it. It also fixes the estimates at 100 credits, or 1:00, which is why the cost of 45
    // set afterwards does not change the two times shown.
    ASSERT_TRUE(tuned->beginObjectEdit(slotOf(10)));
    objectOptions& s = options::scratch();
    s.armour = -1;
    s.maxAvailable = 100;
    // Speeds show one decimal. 7.25 lies exactly halfway between two of them and comes out as 7.2.
    s.speed = 7.25f;
    s.techLevel = 3;
    s.cost = 45;
    s.useBuildTimeMultiplier = 0;
    s.buildTimeMultiplier = 150;
    s.unitClass = 3;
    s.subClass[2] = 5;
    s.canShield = 1;
    s.snipable = 1;
    std::strcpy(s.name, "Big Tank");
    dialog.enableItem(1051, false); // as the open step leaves it for a type below 10
    options::showUnitFields(dialog);
    struct {
        int32_t id;
        const char* text;
    } texts[] = {{1091, "-1"},       {1092, "100"},          {1035, "7.2"},
                 {1095, "3"},        {1097, "45"},           {1045, "150"},
                 {1102, "Big Tank"}, {1122, "00 : 01 : 00"}, {1118, "00 : 01 : 00"}};
    for (const auto& t : texts)
        EXPECT_EQ(dialog.getDlgItemText(t.id), t.text) << t.id;
    EXPECT_EQ(dialog.control(1096)->selection, 3);
    EXPECT_EQ(dialog.control(1080)->selection, 5);
    EXPECT_EQ(dialog.getCheck(1052), 1);
    EXPECT_EQ(dialog.getCheck(1168), 0);
    EXPECT_EQ(dialog.getCheck(1051), 1);
    EXPECT_FALSE(dialog.isItemEnabled(1051)) << "showing keeps a disabled control disabled";
    EXPECT_FALSE(dialog.isItemEnabled(1045)) << "the modifier edit follows Use modifier";
    // Showing again must turn the modifier edit back on, because its enabled state is taken from
    // the scratch record on each show. The snipable box is different: showing sets its check mark
    // but leaves its enabled state alone.
    s.useBuildTimeMultiplier = 1;
    options::showUnitFields(dialog);
    EXPECT_TRUE(dialog.isItemEnabled(1045));
    EXPECT_EQ(dialog.getCheck(1098), 1);
}

// A level or an upgrade of 0 shows as "N/A", while 4 shows as itself. The catalogue cost of 200
// credits and the scratch cost of 20 tens describe the same price, so the times and the cost
// displays agree.
TEST_F(objectDialogs, TheBuildingDialogShowsTheScratchRecord) {
    dlgDialog dialog(*objectDialog::layoutOf(objectDialog::kBuildingDialog));
    info(33).setMaterialCost(200.0f);
    ASSERT_TRUE(tuned->beginObjectEdit(slotOf(33)));
    objectOptions& s = options::scratch();
    s.cost = 20;
    s.techLevel = 0;
    s.upgrade[0] = 0;
    s.upgrade[1] = 4;
    s.creditStorage = 300;
    s.alwaysFire = 1;
    options::showBuildingFields(dialog);
    struct {
        int32_t id;
        const char* text;
    } texts[] = {
        {1095, "N/A"},          {1093, "N/A"},          {1042, "4"},
        {1048, "300"},          {1122, "00 : 02 : 00"}, // 200 credits at 100 a minute
        {1119, "00 : 01 : 00"},                         // upgrade: 50 %
        {1120, "00 : 00 : 24"},                         // repair: 20 %
        {1121, "00 : 01 : 30"},                         // sell: 75 %
        {1123, "100"},          {1124, "40"},           {1125, "150"},
    };
    for (const auto& t : texts)
        EXPECT_EQ(dialog.getDlgItemText(t.id), t.text) << t.id;
    EXPECT_EQ(dialog.getCheck(1074), 1);
    // Classes 1, 2, 6 and 7 sit on either side of the two ends of the factory range, so an
    // off-by-one at either end fails here. Control 1082 is the button that opens the Builds
    // window.
    struct {
        int32_t buildingClass;
        bool builds;
    } classes[] = {{1, false}, {2, true}, {6, true}, {7, false}, {16, false}};
    for (const auto& c : classes) {
        s.buildingClass = c.buildingClass;
        options::showBuildingFields(dialog);
        EXPECT_EQ(dialog.isItemEnabled(1082), c.builds) << c.buildingClass;
        EXPECT_EQ(dialog.control(1112)->selection, c.buildingClass);
    }
}

// Slots 2 and 0 are given different damage and shot counts, so reading the wrong index is noticed.
// The same dialog is then shown again for slot 0, which must also clear the check mark left by
// slot 2.
TEST_F(objectDialogs, TheWeaponDialogShowsTheCurrentSlot) {
    dlgDialog dialog(*objectDialog::layoutOf(objectDialog::kWeaponDialog));
    objectOptions& s = options::scratch();
    s.damage[2] = 12.5f;
    s.damage[0] = 99.0f;
    s.numShots[2] = -1;
    s.numShots[0] = 4;
    s.barrelMin[2] = -10;
    s.shotGraphics[2] = 7;
    s.trailType[2] = 3;
    s.shootSea[2] = 1;
    s.leading[2] = 1;
    s.seaModifier[2] = 80;
    options::currentWeapon = 2;
    options::showWeaponFields(dialog);
    EXPECT_EQ(dialog.getDlgItemText(1083), "12.5");
    EXPECT_EQ(dialog.getDlgItemText(1087), "-1");
    EXPECT_EQ(dialog.getDlgItemText(1103), "-10");
    EXPECT_EQ(dialog.getDlgItemText(1096), "80");
    EXPECT_EQ(dialog.control(1078)->selection, 7);
    EXPECT_EQ(dialog.control(1079)->selection, 3);
    EXPECT_EQ(dialog.getCheck(1052), 1);
    EXPECT_EQ(dialog.getCheck(1102), 1);
    EXPECT_EQ(dialog.getCheck(1088), 0);
    options::currentWeapon = 0;
    options::showWeaponFields(dialog);
    EXPECT_EQ(dialog.getDlgItemText(1083), "99.0");
    EXPECT_EQ(dialog.getDlgItemText(1087), "4");
    EXPECT_EQ(dialog.getCheck(1052), 0);
}

// The type costs 300 credits, so the upgrade at 50 % is 150 credits and 1:30, and the repair at 20
// % is 60 credits and 0:36.
TEST_F(objectDialogs, TheFlagDialogShowsTheScratchRecord) {
    dlgDialog dialog(*objectDialog::layoutOf(objectDialog::kFlagDialog));
    info(138).setMaterialCost(300.0f);
    ASSERT_TRUE(tuned->beginObjectEdit(slotOf(138)));
    objectOptions& s = options::scratch();
    s.armour = 500;
    s.cost = 30;
    s.creditStorage = 15;
    s.canCloak = 1;
    options::showFlagFields(dialog);
    struct {
        int32_t id;
        const char* text;
    } texts[] = {{1091, "500"},          {1097, "30"},  {1048, "15"}, {1119, "00 : 01 : 30"},
                 {1120, "00 : 00 : 36"}, {1123, "150"}, {1124, "60"}};
    for (const auto& t : texts)
        EXPECT_EQ(dialog.getDlgItemText(t.id), t.text) << t.id;
    EXPECT_EQ(dialog.getCheck(1168), 1);
    EXPECT_EQ(dialog.getCheck(1052), 0);
}

// ---- the procedures, driven by messages ----------------------------------------------------------

// A dialog of the layout with its procedure, opened (WM_INITDIALOG) without a window.
struct opened {
    // The procedure fills the controls from the scratch record while it handles the init message.
    // Call edit for the wanted type before constructing this, otherwise the dialog shows whatever
    // the scratch record last held.
    opened(int32_t id, dlgProc proc) : dialog(*objectDialog::layoutOf(id), proc) {
        dialog.send(dlgMsgInitDialog);
    }
    bool click(int32_t id) { return dialog.clickControl(id); }
    // Replaces the whole text and notifies the procedure as typing would, so dependent displays
    // are already up to date when this returns.
    bool type(int32_t id, const char* text) { return dialog.typeText(id, text); }
    std::string text(int32_t id) { return dialog.getDlgItemText(id); }
    dlgProcDialog dialog;
};

// Adds what the dialog procedures need beyond the records: an empty queue of scripted steps, the
// game's texts, and the removal of a Builds window that a test left open.
class objectDialogProcs : public objectDialogs {
  protected:
    void SetUp() override {
        objectDialogs::SetUp();
        // The step queue is shared between tests. A press left over from a test that failed
        // halfway would otherwise be played into the next modal dialog.
        dlgClearSteps();
        // The weapon lists show the game's texts.
        ASSERT_TRUE(reloadTextStrings(kTextStringsFile));
    }
    void TearDown() override {
        dlgClearSteps();
        // The Builds window is modeless and can outlive the dialog that opened it. It is destroyed
        // here while the options object still exists, before the base TearDown deletes that.
        if (dlgDialog* w = options::editor().buildsWindow)
            w->destroyWindow();
        options::editor().buildsWindow = nullptr;
        objectDialogs::TearDown();
    }
    // Steps play in the order they were queued once a modal dialog runs. They must be queued
    // before the click or run that opens it, since that call does not return until the dialog has
    // ended.
    static void queuePress(int32_t id) {
        dlgStep step;
        step.kind = dlgStep::Press;
        step.id = id;
        dlgQueueStep(step);
    }
    // The option record of the type into the scratch record, as Edit Objects does.
    void edit(OBJ_TYPE type) { ASSERT_TRUE(tuned->beginObjectEdit(slotOf(type))); }
};

// Checks the contract with the dialog code: 0 for a message the procedure leaves alone, 1 for one
// it has handled. Closing ends the dialog with result 0, which keeps it apart from the Cancel
// button's 1101.
TEST_F(objectDialogProcs, EachProcedureAnswersForWhatItHandles) {
    struct {
        int32_t layout;
        dlgProc proc;
    } procs[] = {{objectDialog::kUnitDialog, editUnitDialogProc},
                 {objectDialog::kBuildingDialog, editBuildingDialogProc},
                 {objectDialog::kWeaponDialog, editWeaponDialogProc},
                 {objectDialog::kFlagDialog, flagDialogProc},
                 {objectDialog::kResearchDialog, researchDialogProc},
                 {objectDialog::kBuildsWindow, buildsDialogProc}};
    for (const auto& p : procs) {
        edit(33);
        opened d(p.layout, p.proc);
        EXPECT_EQ(d.dialog.send(0), 0) << p.layout;
        EXPECT_EQ(d.dialog.send(dlgMsgPaint), 0) << p.layout;
        // No layout is expected to act on id 4242, so this command must fall through without
        // ending the dialog.
        EXPECT_EQ(d.dialog.send(dlgMsgCommand, dlgMakeWParam(4242, dlgClicked)), 0) << p.layout;
        EXPECT_FALSE(d.dialog.isEnded()) << p.layout;
        EXPECT_EQ(d.dialog.send(dlgMsgClose), 1) << p.layout;
        EXPECT_TRUE(d.dialog.isEnded()) << p.layout;
        EXPECT_EQ(d.dialog.getResult(), 0) << p.layout;
    }
}

TEST_F(objectDialogProcs, TheUnitDialogOpensOnTheScratchRecord) {
    // Type 9 has no default weapon and 5 has one, yet both have the snipable box disabled. Types
    // 10 and 31 have it enabled, so the box depends on the type number and the weapon buttons on
    // the default weapon.
    struct {
        OBJ_TYPE type;
        bool weapons; // the type has a default weapon
        bool snipable;
    } cases[] = {{9, false, false}, {10, true, true}, {31, true, true}, {5, true, false}};
    for (const auto& c : cases) {
        // Guards the table itself: if the catalogue's default weapons change, the test stops here
        // rather than failing in the checks that depend on them.
        ASSERT_EQ(info(c.type).getDefaultWeapon() != 0, c.weapons) << c.type;
        rec(c.type).numWeapons = 2;
        rec(c.type).armour = -1;
        rec(c.type).maxAvailable = 100;
        std::strcpy(rec(c.type).name, "Named Unit");
        edit(c.type);
        opened unit(objectDialog::kUnitDialog, editUnitDialogProc);
        EXPECT_EQ(unit.text(1069), "Named Unit") << c.type;
        EXPECT_EQ(unit.text(1091), "Total") << c.type;
        EXPECT_EQ(unit.text(1092), "Max.") << c.type;
        EXPECT_EQ(unit.dialog.isItemEnabled(1051), c.snipable) << c.type;
        EXPECT_EQ(unit.dialog.isItemEnabled(1169), c.weapons) << c.type;
        EXPECT_EQ(unit.dialog.isItemEnabled(1083), c.weapons) << c.type;
        EXPECT_FALSE(unit.dialog.isItemEnabled(1085)) << c.type;
        EXPECT_EQ(unit.text(1171), c.weapons ? "2" : "0") << c.type;
        // The option record says two weapons in every case. For a type without a default weapon,
        // opening the dialog sets the scratch count to 0, so OK would store 0 as well.
        EXPECT_EQ(options::scratch().numWeapons, c.weapons ? 2 : 0) << c.type;
        // The fields show over the up-downs' start positions.
        EXPECT_EQ(unit.text(1095), std::to_string(rec(c.type).techLevel)) << c.type;
    }
    opened unit(objectDialog::kUnitDialog, editUnitDialogProc);
    const std::vector<std::string> classes = {
        "N/A", "Air", "Ground", "Ground Vehicle", "Ground Robot", "Sea", "Construction"};
    for (int32_t id : {1096, 1103, 1079, 1080, 1081})
        EXPECT_EQ(unit.dialog.control(id)->rows, classes) << id;
    struct {
        int32_t edit, lower, upper;
    } bounds[] = {{1095, 1, 7},   {1091, -1, 10000}, {1093, 0, 255},  {1094, 0, 255}, {1044, 1, 10},
                  {1092, 0, 100}, {1097, 1, 9900},   {1045, 0, 1000}, {1171, 0, 6}};
    // An up-down here carries the same id as the edit it belongs to. The weapon dialog does not
    // follow this rule, so code that looks up an up-down by id cannot be shared blindly.
    for (const auto& b : bounds) {
        const dlgUpDown* u = unit.dialog.upDownOf(b.edit);
        ASSERT_NE(u, nullptr) << b.edit;
        EXPECT_EQ(u->getLower(), b.lower) << b.edit;
        EXPECT_EQ(u->getUpper(), b.upper) << b.edit;
        EXPECT_EQ(u->getId(), b.edit);
    }
}

TEST_F(objectDialogProcs, TheUnitDialogsEditsFollowTheirNotifications) {
    // The setting exists twice. The estimates made by beginObjectEdit follow the catalogue record,
    // while the check box follows the option record copied to the scratch one, so both are
    // switched off to start in step.
    info(10).setUseBuildTimeMultiplier(false);
    rec(10).useBuildTimeMultiplier = 0;
    edit(10);
    opened unit(objectDialog::kUnitDialog, editUnitDialogProc);
    // 30 x 10 credits at 100 a minute: 3:00; the modified display repeats it while unchecked.
    ASSERT_TRUE(unit.type(1097, "30"));
    // 1122 is the plain build time and 1118 the modified one. With the box checked and 200 typed,
    // the second becomes twice the first: 3:00 gives 6:00, and after the cost drops to 10, 1:00
    // gives 2:00.
    EXPECT_EQ(unit.text(1122), "00 : 03 : 00");
    EXPECT_EQ(unit.text(1118), "00 : 03 : 00");
    EXPECT_FALSE(unit.dialog.isItemEnabled(1045));
    ASSERT_TRUE(unit.click(1098));
    EXPECT_TRUE(unit.dialog.isItemEnabled(1045));
    ASSERT_TRUE(unit.type(1045, "200"));
    EXPECT_EQ(unit.text(1118), "00 : 06 : 00");
    ASSERT_TRUE(unit.type(1097, "10"));
    EXPECT_EQ(unit.text(1122), "00 : 01 : 00");
    EXPECT_EQ(unit.text(1118), "00 : 02 : 00");
    ASSERT_TRUE(unit.click(1098)); // unchecked: the plain estimate again
    EXPECT_EQ(unit.text(1118), "00 : 01 : 00");
    EXPECT_FALSE(unit.dialog.isItemEnabled(1045));
    // A typed cost beyond its range counts as OK would store it: 99000 x 10 credits, 165 hours.
    ASSERT_TRUE(unit.type(1097, "99999999999"));
    // The limit for typed costs is ten times the 9900 that the up-down reaches. The hours are not
    // cut to two digits.
    EXPECT_EQ(unit.text(1122), "165 : 00 : 00");

    // The special words, and the weapon buttons for the number typed.
    struct {
        int32_t edit;
        const char* typed;
        const char* shown;
    } words[] = {
        {1091, "-1", "Total"}, {1091, "20", "20"}, {1092, "100", "Max."}, {1092, "99", "99"}};
    for (const auto& w : words) {
        ASSERT_TRUE(unit.type(w.edit, w.typed));
        EXPECT_EQ(unit.text(w.edit), w.shown) << w.edit << " " << w.typed;
    }
    // The buttons of weapons 1 to 6 in order. The ids are not consecutive, because 1084 is not one
    // of them.
    const int32_t buttons[6] = {1169, 1083, 1085, 1086, 1087, 1088};
    // A count of 7 lies above the maximum of 6 and disables all six buttons instead of being
    // treated as 6. With 3 typed, the first three are enabled.
    for (int32_t n : {0, 3, 6, 7}) {
        ASSERT_TRUE(unit.type(1171, std::to_string(n).c_str()));
        for (int32_t w = 0; w < 6; ++w)
            EXPECT_EQ(unit.dialog.isItemEnabled(buttons[w]), n <= 6 && w < n) << n << " " << w;
    }
}

TEST_F(objectDialogProcs, UnitOkStoresCancelAndCloseKeepTheRecord) {
    edit(10);
    // A copy by value, taken before any dialog opens, so the comparison does not follow later
    // changes to the record.
    const objectOptions before = rec(10);
    for (int32_t ending : {1101, int32_t(dlgMsgClose)}) {
        opened unit(objectDialog::kUnitDialog, editUnitDialogProc);
        unit.type(1091, "777");
        if (ending == 1101)
            unit.click(1101);
        else
            unit.dialog.send(dlgMsgClose);
        EXPECT_TRUE(unit.dialog.isEnded()) << ending;
        // A destroy message arrives after the dialog has ended. It must neither store the typed
        // 777 nor replace the result.
        unit.dialog.send(dlgMsgDestroy);
        EXPECT_EQ(unit.dialog.getResult(), ending == 1101 ? 1101 : 0) << ending;
        EXPECT_EQ(rec(10).armour, before.armour) << ending;
    }
    edit(10);
    opened unit(objectDialog::kUnitDialog, editUnitDialogProc);
    // OK turns what is on screen back into record values: the word "Total" into -1, 3.14 into one
    // decimal as 3.1, a level of 0 into the lowest allowed 1, and the picked row into the class
    // number.
    unit.type(1091, "Total");
    unit.type(1035, "3.14");
    unit.type(1095, "0");
    unit.type(1102, "Renamed");
    unit.dialog.pickRow(1096, 5);
    ASSERT_TRUE(unit.click(1100));
    EXPECT_TRUE(unit.dialog.isEnded());
    EXPECT_EQ(unit.dialog.getResult(), 1100);
    EXPECT_EQ(rec(10).armour, -1);
    EXPECT_FLOAT_EQ(rec(10).speed, 3.1f);
    EXPECT_EQ(rec(10).techLevel, 1);
    EXPECT_STREQ(rec(10).name, "Renamed");
    EXPECT_EQ(rec(10).unitClass, 5);
}

// Button 3 is Restore. It copies the option record to the scratch record and shows it again,
// including what depends on the fields: with the count back at 1, the second weapon button is
// disabled although 4 had been typed.
TEST_F(objectDialogProcs, RestoreShowsTheOptionRecordAgain) {
    rec(10).armour = 321;
    rec(10).numWeapons = 1;
    edit(10);
    opened unit(objectDialog::kUnitDialog, editUnitDialogProc);
    unit.type(1091, "5");
    unit.type(1171, "4");
    ASSERT_TRUE(unit.click(3));
    EXPECT_EQ(unit.text(1091), "321");
    EXPECT_EQ(unit.text(1171), "1");
    EXPECT_TRUE(unit.dialog.isItemEnabled(1169));
    EXPECT_FALSE(unit.dialog.isItemEnabled(1083));
}

// Changes pass through two stages. OK in the weapon dialog writes to the scratch record, and only
// OK in the unit dialog carries that on to the option record, so cancelling the unit drops a
// weapon edit already confirmed.
TEST_F(objectDialogProcs, AWeaponEditedThenTheUnitCancelledLeavesTheRecord) {
    rec(10).numWeapons = 2;
    rec(10).damage[1] = 10.0f;
    edit(10);
    // The weapon dialog runs modally from Weapon 2: damage typed, OK pressed.
    dlgQueueCall([](dlgDialog& d) {
        EXPECT_EQ(d.getResource().id, objectDialog::kWeaponDialog);
        EXPECT_TRUE(d.typeText(1083, "55.5"));
    });
    // Queued after the call that types the damage, so the OK finds 55.5 in the edit.
    queuePress(1100);
    {
        opened unit(objectDialog::kUnitDialog, editUnitDialogProc);
        // The click sets the current weapon to slot 1, runs the weapon dialog through the queued
        // steps and returns after its OK, so the scratch record can be checked at once.
        ASSERT_TRUE(unit.click(1083));
        EXPECT_EQ(options::currentWeapon, 1);
        EXPECT_FLOAT_EQ(options::scratch().damage[1], 55.5f);
        unit.click(1101);
    }
    EXPECT_FLOAT_EQ(rec(10).damage[1], 10.0f);
    // The same through OK of the unit dialog reaches the record.
    dlgQueueCall([](dlgDialog& d) { EXPECT_TRUE(d.typeText(1083, "55.5")); });
    queuePress(1100);
    // Copies the record's damage of 10.0 back over the scratch slot, so the 55.5 found at the end
    // must come from this second run and not from the first.
    edit(10);
    opened unit(objectDialog::kUnitDialog, editUnitDialogProc);
    ASSERT_TRUE(unit.click(1083));
    unit.click(1100);
    EXPECT_FLOAT_EQ(rec(10).damage[1], 55.5f);
}

TEST_F(objectDialogProcs, TheWeaponDialog) {
    // The option record itself, not a copy. The checks against r at the end rely on this to show
    // that OK of the weapon dialog did not reach it.
    objectOptions& r = rec(10);
    std::strcpy(r.name, "Tank");
    r.numShots[2] = -1;
    r.shotGraphics[2] = 4;
    r.movementType[2] = 2;
    r.trailType[2] = 9;
    r.airModifier[2] = 30;
    edit(10);
    options::currentWeapon = 2;
    opened weapon(objectDialog::kWeaponDialog, editWeaponDialogProc);
    // The caption counts weapons from 1 while the slots count from 0, so slot 2 reads as weapon 3.
    EXPECT_EQ(weapon.text(1069), "Tank   weapon 3");
    EXPECT_EQ(weapon.text(1087), "Cont.");
    EXPECT_EQ(weapon.dialog.control(1078)->rows.size(), 23u);
    // Without this, the row comparison below would also pass if the text file had loaded nothing
    // and both sides were empty.
    EXPECT_STRNE(getString(317), "");
    EXPECT_EQ(weapon.dialog.control(1078)->rows[0], getString(317));
    EXPECT_EQ(weapon.dialog.control(1080)->rows.size(), 6u);
    EXPECT_EQ(weapon.dialog.control(1080)->rows[5], getString(359));
    EXPECT_EQ(weapon.dialog.control(1079)->rows.size(), 10u);
    EXPECT_EQ(weapon.dialog.control(1079)->rows[9], getString(369));
    EXPECT_EQ(weapon.dialog.control(1078)->selection, 4);
    EXPECT_EQ(weapon.dialog.control(1079)->selection, 9);
    // The timeout's up-down has its own id; the four modifiers' share 1083 and go to 200.
    EXPECT_EQ(weapon.dialog.upDownOf(1924)->getId(), 1099);
    for (int32_t edit : {1094, 1095, 1097, 1096}) {
        EXPECT_EQ(weapon.dialog.upDownOf(edit)->getId(), 1083) << edit;
        EXPECT_EQ(weapon.dialog.upDownOf(edit)->getUpper(), 200) << edit;
    }
    EXPECT_EQ(weapon.dialog.upDownOf(1087)->getLower(), -1);

    // Modifiers scrolled up to 200 store at most 100; a typed -1 shot count shows "Cont.".
    weapon.dialog.setUpDownPos(weapon.dialog.upDownOf(1094), 195);
    ASSERT_TRUE(weapon.dialog.spinUpDown(weapon.dialog.upDownOf(1094), 5));
    EXPECT_EQ(weapon.text(1094), "200");
    weapon.type(1087, "-1");
    EXPECT_EQ(weapon.text(1087), "Cont.");
    weapon.type(1083, "20");
    // Restore takes every slot back.
    options::scratch().damage[4] = 99.0f;
    ASSERT_TRUE(weapon.click(3));
    EXPECT_EQ(options::scratch().damage[4], r.damage[4]);
    EXPECT_EQ(weapon.text(1094), "30");
    weapon.dialog.setUpDownPos(weapon.dialog.upDownOf(1094), 200);
    ASSERT_TRUE(weapon.click(1100));
    EXPECT_EQ(options::scratch().airModifier[2], 100);
    // The edit showed "Cont." when OK was pressed, so the word has to be read back as -1.
    EXPECT_EQ(options::scratch().numShots[2], -1);
    EXPECT_EQ(r.airModifier[2], 30) << "the weapon dialog changes the scratch record only";
}

TEST_F(objectDialogProcs, TheBuildingDialog) {
    struct {
        OBJ_TYPE type;
        int32_t buildingClass;
        const char* storageLabel;
        const char* scaleLabel;
        int32_t storageUpper;
        bool extra;
    } cases[] = {{48, 16, "Credit Increase (%)", "", 1000, false},
                 {47, 17, "Credit Storage Capacity", "(*10)", 9900, true},
                 {33, 2, "Credit Storage Capacity", "(*10)", 9900, false}};
    // Class 16 turns the storage field into a percentage: another label, no "(*10)" note and an
    // upper bound of 1000 rather than 9900. The class is written to the option record first
    // because opening the dialog reads it from there through edit.
    for (const auto& c : cases) {
        rec(c.type).buildingClass = c.buildingClass;
        edit(c.type);
        opened building(objectDialog::kBuildingDialog, editBuildingDialogProc);
        EXPECT_EQ(building.text(13), c.storageLabel) << c.type;
        EXPECT_EQ(building.text(1037), c.scaleLabel) << c.type;
        EXPECT_EQ(building.dialog.upDownOf(1048)->getUpper(), c.storageUpper) << c.type;
        EXPECT_EQ(building.dialog.isItemEnabled(1084), c.extra) << c.type;
        EXPECT_EQ(building.dialog.control(1112)->rows.size(), 22u);
        EXPECT_EQ(building.dialog.control(1112)->selection, c.buildingClass) << c.type;
        EXPECT_EQ(building.text(1039), "7");
    }
    // The upgrade edits: a 0 typed over a number becomes "N/A"; a 0 typed over "N/A" stays.
    rec(33).upgrade[0] = 0;
    rec(33).upgrade[1] = 3;
    edit(33);
    opened building(objectDialog::kBuildingDialog, editBuildingDialogProc);
    EXPECT_EQ(building.text(1093), "N/A");
    EXPECT_EQ(building.text(1042), "3");
    building.type(1042, "0");
    EXPECT_EQ(building.text(1042), "N/A");
    building.type(1093, "0");
    EXPECT_EQ(building.text(1093), "0");
    // What was shown before decides the outcome. The earlier 0 replaced "N/A" and stayed as typed,
    // which lets a user clear the word and enter a number. Going through 5 first means that the
    // next 0 replaces a number and turns into "N/A".
    building.type(1093, "5");
    building.type(1093, "0");
    EXPECT_EQ(building.text(1093), "N/A");

    // The cost edit drives the five estimates and the three cost displays.
    building.type(1097, "20"); // 200 credits
    struct {
        int32_t id;
        const char* text;
    } shown[] = {{1122, "00 : 02 : 00"}, {1119, "00 : 01 : 00"}, {1120, "00 : 00 : 24"},
                 {1121, "00 : 01 : 30"}, {1123, "100"},          {1124, "40"},
                 {1125, "150"}};
    for (const auto& s : shown)
        EXPECT_EQ(building.text(s.id), s.text) << s.id;

    // OK reads the building's bindings into the option record.
    building.type(1048, "250");
    building.dialog.pickRow(1112, 3);
    ASSERT_TRUE(building.click(1100));
    EXPECT_EQ(rec(33).creditStorage, 250);
    EXPECT_EQ(rec(33).buildingClass, 3);
    // The edit reads "N/A" at this point and is stored as 0, the value that shows as "N/A" on the
    // next opening.
    EXPECT_EQ(rec(33).upgrade[0], 0);
    EXPECT_EQ(rec(33).cost, 20);
}

// The building's class selects which units the window lists: an air factory shows units of class
// 1, one list for each tech level. The window is modeless and is tracked through
// editor().buildsWindow, which must become null whenever the window goes.
TEST_F(objectDialogProcs, TheBuildsWindowFollowsTheBuildingDialog) {
    rec(33).buildingClass = 2; // air factory
    rec(21).unitClass = 1;
    rec(21).techLevel = 2;
    std::strcpy(rec(21).name, "Copter");
    edit(33);
    opened building(objectDialog::kBuildingDialog, editBuildingDialogProc);
    ASSERT_TRUE(building.dialog.isItemEnabled(1082));
    ASSERT_TRUE(building.click(1082));
    dlgDialog* builds = options::editor().buildsWindow;
    ASSERT_NE(builds, nullptr);
    EXPECT_TRUE(dlgIsModelessLive(builds));
    // A reference into the window's own list. It must not be read once the window has been filled
    // again or closed.
    const auto& level2 = builds->control(1074)->rows;
    EXPECT_NE(std::find(level2.begin(), level2.end(), "Copter"), level2.end());
    // A second press keeps the one window.
    ASSERT_TRUE(building.click(1082));
    EXPECT_EQ(options::editor().buildsWindow, builds);

    // Another factory class fills it again; a class that is no factory closes it.
    building.dialog.pickRow(1112, 6); // sea factory
    // Copter is an air unit, so the level 2 list loses it when the class changes to sea factory,
    // and the same window is filled again rather than replaced.
    EXPECT_TRUE(builds->control(1074)->rows.empty());
    building.dialog.pickRow(1112, 7);
    EXPECT_FALSE(building.dialog.isItemEnabled(1082));
    EXPECT_EQ(options::editor().buildsWindow, nullptr);
    // The window is gone, so the test uses the old pointer just to ask whether it is still among
    // the live ones and does not dereference it.
    EXPECT_FALSE(dlgIsModelessLive(builds));

    // Restore, OK and Cancel close it too; its own OK forgets it.
    for (int32_t closer : {3, 1100, 1101, 0}) {
        // Loads the record's class 2 again after row 7 was picked above, so the new dialog opens
        // as a factory with its Builds button enabled.
        edit(33);
        opened again(objectDialog::kBuildingDialog, editBuildingDialogProc);
        ASSERT_TRUE(again.click(1082)) << closer;
        dlgDialog* window = options::editor().buildsWindow;
        ASSERT_NE(window, nullptr) << closer;
        // 0 stands for the window's own OK button. The other values are buttons of the building
        // dialog.
        if (closer == 0)
            ASSERT_TRUE(window->clickControl(1100));
        else
            ASSERT_TRUE(again.click(closer));
        EXPECT_EQ(options::editor().buildsWindow, nullptr) << closer;
        EXPECT_FALSE(dlgIsModelessLive(window)) << closer;
    }
}

// The window is opened directly, without a building dialog, to see which procedures close it when
// they receive the close message. The building and flag dialogs do; the unit and weapon dialogs
// leave it alive.
TEST_F(objectDialogProcs, ClosingTheBuildingOrTheFlagDialogClosesTheBuildsWindow) {
    struct {
        int32_t layout;
        dlgProc proc;
        OBJ_TYPE type;
        bool closesBuilds;
    } cases[] = {{objectDialog::kUnitDialog, editUnitDialogProc, 10, false},
                 {objectDialog::kBuildingDialog, editBuildingDialogProc, 33, true},
                 {objectDialog::kWeaponDialog, editWeaponDialogProc, 10, false},
                 {objectDialog::kFlagDialog, flagDialogProc, 138, true}};
    for (const auto& c : cases) {
        edit(c.type);
        dlgDialog* builds = objectDialog::openBuildsWindow(nullptr);
        ASSERT_NE(builds, nullptr) << c.layout;
        opened d(c.layout, c.proc);
        EXPECT_EQ(d.dialog.send(dlgMsgClose), 1) << c.layout;
        EXPECT_TRUE(d.dialog.isEnded()) << c.layout;
        EXPECT_EQ(options::editor().buildsWindow == nullptr, c.closesBuilds) << c.layout;
        EXPECT_EQ(dlgIsModelessLive(builds), !c.closesBuilds) << c.layout;
        // For the two dialogs that leave the window open, the test removes it itself, so the next
        // round starts without one.
        if (dlgIsModelessLive(builds))
            builds->destroyWindow();
        options::editor().buildsWindow = nullptr;
    }
}

TEST_F(objectDialogProcs, TheFlagDialog) {
    objectOptions& r = rec(138);
    r.armour = -1;
    r.cost = 30;
    r.creditStorage = 12;
    std::strcpy(r.name, "Flag");
    edit(138);
    opened flag(objectDialog::kFlagDialog, flagDialogProc);
    EXPECT_EQ(flag.text(1069), "Flag");
    EXPECT_EQ(flag.text(1091), "Total");
    EXPECT_EQ(flag.text(1048), "12");
    EXPECT_EQ(flag.dialog.upDownOf(1048)->getUpper(), 1000);
    flag.type(1097, "10"); // 100 credits
    // 100 credits: the upgrade at 50 % is 50 credits, half a minute at 100 a minute, and the
    // repair at 20 % is 20 credits, 12 seconds.
    EXPECT_EQ(flag.text(1119), "00 : 00 : 30");
    EXPECT_EQ(flag.text(1120), "00 : 00 : 12");
    EXPECT_EQ(flag.text(1123), "50");
    EXPECT_EQ(flag.text(1124), "20");
    flag.type(1091, "400");
    flag.click(1168);
    ASSERT_TRUE(flag.click(3));
    EXPECT_EQ(flag.text(1091), "Total");
    EXPECT_EQ(flag.text(1097), "30");
    EXPECT_EQ(flag.dialog.getCheck(1168), r.canCloak);
    flag.type(1048, "750");
    flag.type(1102, "Banner");
    ASSERT_TRUE(flag.click(1100));
    EXPECT_EQ(r.creditStorage, 750);
    EXPECT_STREQ(r.name, "Banner");
    // Restore brought back "Total" in place of the typed 400, and OK reads that word as -1.
    EXPECT_EQ(r.armour, -1);
}

// This dialog works on the research block directly, not on the scratch record, and shows one level
// at a time. The indices are speed or damage, then the unit class, then the level counted from 0.
TEST_F(objectDialogProcs, TheResearchGridByLevel) {
    researchCentreOptionVariable& block = *tuned->getResearchBlock();
    block.values[0][0][0].percent = 11; // speed, air, level 1
    block.values[1][4][1].cost = 22;    // damage cost, sea, level 2
    opened research(objectDialog::kResearchDialog, researchDialogProc);
    EXPECT_EQ(research.text(1026), "1");
    EXPECT_EQ(research.text(1162), "11");
    research.type(1167, "1500"); // speed percent, ground vehicle, level 1
    dlgUpDown* level = research.dialog.upDownOf(1026);
    ASSERT_NE(level, nullptr);
    // Scrolling the level stores the values on screen under the old level before it loads the new
    // one. The typed 1500 is therefore already in the block, cut to 1000, while the edits show
    // level 2.
    ASSERT_TRUE(research.dialog.spinUpDown(level, 1));
    EXPECT_EQ(research.text(1026), "2");
    EXPECT_EQ(block.values[0][2][0].percent, 1000) << "level 1 stored, percent at most 1000";
    EXPECT_EQ(research.text(1182), "22");
    // Typed but not stored yet. The checks below follow this 33 to show which events leave it out
    // of the block.
    research.type(1182, "33");
    // Scrolling another up-down of the grid changes no level.
    ASSERT_TRUE(research.dialog.spinUpDown(research.dialog.upDownOf(1162), 1));
    EXPECT_EQ(research.text(1026), "2");
    // An end-of-scroll notice stores nothing.
    research.dialog.send(dlgMsgVScroll, dlgMakeWParam(dlgScrollEnd, 2),
                         reinterpret_cast<intptr_t>(level));
    EXPECT_EQ(block.values[1][4][1].cost, 22);
    // Cancel keeps what scrolling stored, drops the rest.
    research.click(1101);
    EXPECT_TRUE(research.dialog.isEnded());
    EXPECT_EQ(block.values[1][4][1].cost, 22);
    EXPECT_EQ(block.values[0][2][0].percent, 1000);
    opened again(objectDialog::kResearchDialog, researchDialogProc);
    // A new dialog opens at level 1 again, so it has to be scrolled to level 2 before 1182 stands
    // for the entry checked below.
    ASSERT_TRUE(again.dialog.spinUpDown(again.dialog.upDownOf(1026), 1));
    again.type(1182, "33");
    // OK has id 1 in this dialog, unlike the 1100 of the others, while Cancel is 1101 as
    // elsewhere. It stores the level on show.
    ASSERT_TRUE(again.click(1));
    EXPECT_EQ(block.values[1][4][1].cost, 33);
}

// Each dialog run by its opener offscreen with scripted input, a picture of it for a person.
TEST_F(objectDialogProcs, APictureOfEachDialogForAPerson) {
    // An unset or empty variable falls back to the test's own home directory, so the pictures are
    // written in either case.
    const char* artefacts = std::getenv("JX_ARTEFACTS");
    const fs::path dir = artefacts && *artefacts ? fs::path(artefacts) : fs::path(home);
    fs::create_directories(dir);
    auto picture = [&](int32_t id) {
        return dir / ("object-dialog-" + std::to_string(id) + ".tga");
    };
    // A picture's width and height from its TGA header, and whether it holds more than one colour.
    auto look = [](const fs::path& path, int32_t& width, int32_t& height) {
        std::ifstream in(path, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        // A TGA header takes 18 bytes. Width and height are 16-bit numbers with the low byte
        // first, at 12 and 14, so bytes 0x80 and 0x02 make 640.
        if (bytes.size() < 18)
            return false;
        width = uint8_t(bytes[12]) | uint8_t(bytes[13]) << 8;
        height = uint8_t(bytes[14]) | uint8_t(bytes[15]) << 8;
        // Looks for a byte after the header that differs from the first one there. A file of
        // exactly 18 bytes has no picture data and gives false.
        return bytes.find_first_not_of(bytes[18], 18) != std::string::npos;
    };
    // The shipped values and names, as a game start leaves them.
    oxCFile::addPath("..\\Symbols");
    tuned->loadAndApply();
    // Makes sure the values came from the script, as the pictures are meant to show the shipped
    // ones.
    ASSERT_TRUE(tuned->lastLoadReadScript());
    // Set after loading, because loading would overwrite them. Three weapons enable three buttons,
    // and class 2 enables the Builds button pressed further down.
    rec(10).numWeapons = 3;
    rec(33).buildingClass = 2;
    struct {
        int32_t id;
        std::function<int32_t()> run;
    } dialogs[] = {
        {objectDialog::kUnitDialog,
         [&] {
             edit(10);
             return objectDialog::runUnitDialog(nullptr);
         }},
        {objectDialog::kBuildingDialog,
         [&] {
             edit(33);
             return objectDialog::runBuildingDialog(nullptr);
         }},
        {objectDialog::kWeaponDialog,
         [&] {
             edit(10);
             return objectDialog::runWeaponDialog(nullptr, 1);
         }},
        {objectDialog::kFlagDialog,
         [&] {
             edit(138);
             return objectDialog::runFlagDialog(nullptr);
         }},
        {objectDialog::kResearchDialog, [&] { return objectDialog::runResearchDialog(nullptr); }},
    };
    for (const auto& d : dialogs) {
        // Removes a picture from an earlier run, so an old file cannot pass for a new one.
        fs::remove(picture(d.id));
        std::string error;
        // The opener blocks until its dialog ends, so the script is queued first. It takes the
        // picture and then presses Cancel, which is why each run returns 1101.
        ASSERT_TRUE(
            dlgQueueScript(("shot " + picture(d.id).string() + "\npress 1101\n").c_str(), error))
            << error;
        EXPECT_EQ(d.run(), 1101) << d.id;
        int32_t width = 0, height = 0;
        EXPECT_TRUE(look(picture(d.id), width, height)) << d.id;
        EXPECT_GT(width, 300) << d.id;
        EXPECT_GT(height, 200) << d.id;
    }
    // The Builds window beside the building dialog of an air factory.
    const fs::path builds = picture(objectDialog::kBuildsWindow);
    fs::remove(builds);
    rec(21).unitClass = 1;
    rec(21).techLevel = 1;
    std::strcpy(rec(21).name, "Copter");
    queuePress(1082);
    // Runs inside runBuildingDialog, after the queued press has opened the Builds window and
    // before Cancel closes both. The captured path is still alive then, since the run is called
    // from this same function.
    dlgQueueCall([&](dlgDialog& front) {
        dlgDialog* window = options::editor().buildsWindow;
        ASSERT_NE(window, nullptr);
        // 5 pixels right of the building dialog, at its top.
        ASSERT_EQ(front.getResource().id, objectDialog::kBuildingDialog);
        const winRect beside = front.getWindowRect(), own = window->getWindowRect();
        EXPECT_EQ(own.left, beside.left + beside.width() + 5);
        EXPECT_EQ(own.top, beside.top);
        EXPECT_TRUE(window->saveScreenshot(builds.string().c_str()));
    });
    queuePress(1101);
    edit(33);
    EXPECT_EQ(objectDialog::runBuildingDialog(nullptr), 1101);
    EXPECT_EQ(options::editor().buildsWindow, nullptr);
    int32_t width = 0, height = 0;
    EXPECT_TRUE(look(builds, width, height));
    EXPECT_GT(width, 300);
}

} // namespace
