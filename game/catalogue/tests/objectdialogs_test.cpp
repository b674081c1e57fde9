// The object dialogs: what each one shows of the scratch record, what Restore takes back, the
// time estimates and cost displays, and the dialog procedures driven by synthetic messages.
#include "catalogue/objectdialogs.h"
#include "catalogue/options.h"
#include "catalogue/tuningvalues.h"
#include "testutil.h"

#include "dlgdialog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

class objectDialogs : public oxtest::GameRootTest {
  protected:
    void SetUp() override {
        GameRootTest::SetUp();
        theTuning = new options();
        tuned = theTuning;
        tuned->gatherAll();
        manufactureCreditsPerMinute = 100;
        upgradeCreditsPerMinute = 100;
        repairCreditsPerMinute = 100;
        sellCreditsPerMinute = 100;
        upgradeCostPercent = 50;
        repairCostPercent = 20;
        sellCostPercent = 75;
        options::currentWeapon = 0;
    }
    void TearDown() override {
        options::currentWeapon = 0;
        delete theTuning;
        theTuning = nullptr;
        GameRootTest::TearDown();
    }
    int32_t slotOf(OBJ_TYPE type) { return options::findEntryByType(type); }
    objectOptions& rec(OBJ_TYPE type) { return *tuned->getObject(slotOf(type)); }
    objectInfo& info(OBJ_TYPE type) { return *objectInfoTable[type]; }
    options* tuned = nullptr;
};

// ---- Restore ------------------------------------------------------------------------------------

// Byte ranges [first, last] of the record (the files' offsets).
using Ranges = std::vector<std::pair<int, int>>;

bool inRanges(const Ranges& ranges, int offset) {
    for (const auto& r : ranges)
        if (offset >= r.first && offset <= r.second)
            return true;
    return false;
}

TEST_F(objectDialogs, RestoreTakesBackExactlyItsDialogsFields) {
    const Ranges padding = {{13, 15}, {21, 23}, {414, 415}, {590, 591}};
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
        optionBytes[115] = scratchBytes[115] = 0; // names end
        const int32_t slot = slotOf(10);
        tuned->getObject(slot)->decode(optionBytes);
        options::scratch().decode(scratchBytes);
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
    info(10).setUseBuildTimeMultiplier(true);
    info(10).setBuildTimeMultiplier(200);
    upgradeCostPercent = 40; // 100 credits: 1:00
    sellCostPercent = 100;   // 250 credits at 50 a minute: 5:00
    sellCreditsPerMinute = 50;
    repairCostPercent = 1200; // 3000 credits at 100 a minute: 30:00
    ASSERT_TRUE(tuned->beginObjectEdit(slotOf(10)));
    EXPECT_EQ(options::editor().currentIndex, slotOf(10));
    EXPECT_EQ(options::scratch().cost, rec(10).cost);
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
    options::estimateTimes(6000, 0);
    EXPECT_EQ(objectDialog::estimateText(0), "00 : 00 : 00");
}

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
    dlgDialog dialog(*objectDialog::layoutOf(objectDialog::kUnitDialog));
    info(10).setMaterialCost(100.0f);
    info(10).setUseBuildTimeMultiplier(false);
    ASSERT_TRUE(tuned->beginObjectEdit(slotOf(10)));
    objectOptions& s = options::scratch();
    s.armour = -1;
    s.maxAvailable = 100;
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
    } texts[] = {{1091, "Total"},    {1092, "Max."},         {1035, "7.2"},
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
    s.useBuildTimeMultiplier = 1;
    options::showUnitFields(dialog);
    EXPECT_TRUE(dialog.isItemEnabled(1045));
    EXPECT_EQ(dialog.getCheck(1098), 1);
}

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
    EXPECT_EQ(dialog.getDlgItemText(1087), "Cont.");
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

} // namespace
