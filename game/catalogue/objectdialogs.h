// The object dialogs of the designer's editor: the unit (120), building (122), weapon (115),
// flag (132) and research-centre (138) dialogs and the modeless Builds window (123). They edit
// the scratch record through the control bindings (options::getBinding); OK of the unit,
// building or flag dialog copies it into the option record of the current editor index.
#pragma once

#include "winwindow.h"

#include <cstdint>
#include <string>

class dlgDialog;
struct dlgTemplate;

// The dialog procedures (message, first and second parameter; non-zero when handled).
intptr_t editUnitDialogProc(dlgDialog& dialog, uint32_t message, uintptr_t wParam, intptr_t lParam);
intptr_t editBuildingDialogProc(dlgDialog& dialog, uint32_t message, uintptr_t wParam,
                                intptr_t lParam);
intptr_t editWeaponDialogProc(dlgDialog& dialog, uint32_t message, uintptr_t wParam,
                              intptr_t lParam);
intptr_t flagDialogProc(dlgDialog& dialog, uint32_t message, uintptr_t wParam, intptr_t lParam);
intptr_t researchDialogProc(dlgDialog& dialog, uint32_t message, uintptr_t wParam, intptr_t lParam);
intptr_t buildsDialogProc(dlgDialog& dialog, uint32_t message, uintptr_t wParam, intptr_t lParam);

namespace objectDialog {

// The dialogs' resource ids.
enum : int32_t {
    kUnitDialog = 120,
    kBuildingDialog = 122,
    kWeaponDialog = 115,
    kFlagDialog = 132,
    kResearchDialog = 138,
    kBuildsWindow = 123,
};

// The layout of one of the dialogs above, or null.
const dlgTemplate* layoutOf(int32_t id);

// The openers: each runs its dialog modally over the parent on the scratch record (the caller
// has put the record being edited there, options::beginObjectEdit) and answers how it ended
// (1100 OK, 1101 Cancel, 1 the research dialog's OK, 0 closed). The weapon dialog edits the
// slot given (0..5), which becomes the current weapon slot.
int32_t runUnitDialog(winHandle parent);
int32_t runBuildingDialog(winHandle parent);
int32_t runWeaponDialog(winHandle parent, int32_t slot);
int32_t runFlagDialog(winHandle parent);
int32_t runResearchDialog(winHandle parent);
// The Builds window, modeless over the game window, 5 pixels right of the dialog beside (when
// given) at its top; while one is open it is filled again instead. Null when it cannot be made.
dlgDialog* openBuildsWindow(dlgDialog* beside);

// Controls beyond the bindings.
enum : int32_t {
    kRestoreButton = 3,
    kCaption = 1069,
    kBuildTime = 1122,
    kModifiedBuildTime = 1118,
    kUpgradeTime = 1119,
    kRepairTime = 1120,
    kSellTime = 1121,
    kUpgradeCost = 1123,
    kRepairCost = 1124,
    kSellCredits = 1125,
    kOkButton = 1100,
    kCancelButton = 1101,
    kBuildsButton = 1082,
    kExtraButton = 1084,
    kAvailableTechLevels = 1039,
    kCostEdit = 1097,
    kModifierEdit = 1045,
    kUseModifierCheck = 1098,
    kNumWeaponsEdit = 1171,
    kArmourEdit = 1091,
    kMaxAvailableEdit = 1092,
    kBuildingClassCombo = 1112,
    kStorageEdit = 1048,
    kSnipableCheck = 1051,
    kStorageLabel = 13,
    kStorageScaleLabel = 1037,
    kNumShotsEdit = 1087,
};

// The binding indices the dialogs name.
enum : int32_t {
    kArmour = 0,
    kName = 1,
    kVisibleRange = 2,
    kCost = 3,
    kUseModifier = 4,
    kModifier = 5,
    kMaxAvailable = 6,
    kSnipable = 7,
    kCloak = 8,
    kShield = 9,
    kStandGround = 10,
    kAlwaysFire = 11,
    kNumWeapons = 12,
    kTechLevel = 13,
    kBuildingClass = 14,
    kStorage = 15,
    kFirstUpgrade = 16,
    kUnitClass = 20,
    kSpeed = 21,
    kMaxGradient = 22,
    kMaxLateral = 23,
    kIntelligence = 24,
    kFirstSubClass = 25,
    kFirstWeaponBinding = 29,
    kNumShots = 36,
    kLastWeaponBinding = 57,
};

// What an edit of the binding would store on OK (special words and range included); the
// scratch record is left as it was.
int32_t peekBinding(dlgDialog& dialog, int32_t index);
// The special words: an armour of -1 shows "Total", a max available of 100 "Max.", a number
// of shots of -1 "Cont."; other bindings are left alone.
void showSpecialWord(dlgDialog& dialog, int32_t index);
// An estimate of the editor's (0 build, 1 modified build, 2 upgrade, 3 sell, 4 repair) as
// "hh : mm : ss", and into a control.
std::string estimateText(int32_t slot);
void showEstimate(dlgDialog& dialog, int32_t id, int32_t slot);
// A cost display: truncate(percent x 0.01 x cost x 10) for a record's cost (credits / 10).
std::string costDisplay(int32_t percent, int32_t cost);
// The upgrade and repair cost displays, and with withSell the sell credits, for a cost.
void showCostDisplays(dlgDialog& dialog, int32_t cost, bool withSell);
// The upgrade and repair estimates and cost displays, and with withSell the sell time and
// credits, for a cost.
void showUpgradeAndRepair(dlgDialog& dialog, int32_t cost, bool withSell);

} // namespace objectDialog
