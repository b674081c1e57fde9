// The object dialogs' layouts: the unit, building, weapon, flag and research-centre dialogs and
// the Builds window, with their control ids and texts ("MS Sans Serif" 8 point, dialog units).
#include "catalogue/objectdialogs.h"

#include "dlgresource.h"

#include <iterator>

#include "oxlockstep.h"

namespace {

// The id of static texts and group boxes that need no handle of their own. Many controls in one
// table share it, so it cannot pick out a single one. A text that is to change at run time needs
// an id of its own: 1069 at the top of the unit table has one, as do 13 and 1037 beside the
// building's storage edit, while the "Armour" label above them stays at -1.
constexpr int32_t kLabel = -1;
// A short name that keeps a table row on one line. It gives just the kind; size and read-only
// state come from other columns, so the same kind serves the 40-wide number edits and the 101-wide
// name edits.
constexpr dlgControlKind kEdit = dlgKindEdit;
// Goes in the style column, right after the text. Two edits carry it, 1039 in the building dialog
// and 1026 in the research dialog. They sit among ordinary edits but take no typing, so their
// content has to be set by code.
constexpr uint32_t kReadOnly = dlgStyleReadOnly;

// Label columns and their edits.
constexpr int32_t kL1 = 7, kE1 = 102, kL2 = 160, kE2 = 250;
// Edits are 12 high, so a row step of 15 leaves 3 units between one and the next. Labels are 8
// high and are placed 2 below the row's top, which centres them on the edit: 2 above, 8 of text, 2
// below. In the first column a 92-wide label starts at 7 and ends at 99, just short of the edit at
// 102, which in turn ends at 142, clear of the second column at 160.
constexpr int32_t kEditW = 40, kRow = 15;

// Gives the top of row n, counting from 0. It is constexpr because the tables and the dialog
// heights are computed from it at compile time. A control added on a new row therefore means
// moving the rows below it and also raising the row number in that dialog's entry in kLayouts, or
// the buttons at the bottom fall outside the window.
constexpr int32_t row(int32_t n) {
    // The 22 clears the caption text, which runs from 6 to 16. Row 0 is at 22, row 1 at 37 and row
    // 13 at 217, so the unit dialog's bottom buttons, at row(13) + 8, start at 225.
    return 22 + n * kRow;
}

// ---- unit (120) --------------------------------------------------------------------------------

constexpr dlgControlTemplate kUnitControls[] = {
    {1069, dlgKindStaticText, kL1, 6, 286, 10, "", 0, 0},
    {kLabel, dlgKindStaticText, kL1, row(0) + 2, 92, 8, "Tech Level", 0, 0},
    {1095, kEdit, kE1, row(0), kEditW, 12, "", 0, 0},
    {kLabel, dlgKindStaticText, kL1, row(1) + 2, 92, 8, "Speed of Movement", 0, 0},
    {1035, kEdit, kE1, row(1), kEditW, 12, "", 0, 0},
    {kLabel, dlgKindStaticText, kL1, row(2) + 2, 92, 8, "Armour", 0, 0},
    {1091, kEdit, kE1, row(2), kEditW, 12, "", 0, 0},
    {kLabel, dlgKindStaticText, kL1, row(3) + 2, 92, 8, "Simple Intelligence", 0, 0},
    {1044, kEdit, kE1, row(3), kEditW, 12, "", 0, 0},
    {kLabel, dlgKindStaticText, kL1, row(4) + 2, 92, 8, "Max number available", 0, 0},
    {1092, kEdit, kE1, row(4), kEditW, 12, "", 0, 0},
    {kLabel, dlgKindStaticText, kL1, row(5) + 2, 92, 8, "Cost To Build (*10)", 0, 0},
    {1097, kEdit, kE1, row(5), kEditW, 12, "", 0, 0},
    {1098, dlgKindCheckBox, kL1, row(6), 92, 12, "Use modifier", 0, 0},
    {kLabel, dlgKindStaticText, kL1, row(7) + 2, 92, 8, "Modifier Value (%)", 0, 0},
    {1045, kEdit, kE1, row(7), kEditW, 12, "", 0, 0},
    {kLabel, dlgKindStaticText, kL1, row(8) + 2, 92, 8, "Visible Range", 0, 0},
    {1919, kEdit, kE1, row(8), kEditW, 12, "", 0, 0},
    {kLabel, dlgKindStaticText, kL1, row(9) + 2, 92, 8, "Max Gradient", 0, 0},
    {1093, kEdit, kE1, row(9), kEditW, 12, "", 0, 0},
    {kLabel, dlgKindStaticText, kL1, row(10) + 2, 92, 8, "Max Lateral", 0, 0},
    {1094, kEdit, kE1, row(10), kEditW, 12, "", 0, 0},
    {kLabel, dlgKindStaticText, kL1, row(11) + 2, 92, 8, "Num Weapons", 0, 0},
    {1171, kEdit, kE1, row(11), kEditW, 12, "", 0, 0},
    {kLabel, dlgKindStaticText, kL2, row(0) + 2, 30, 8, "Name", 0, 0},
    {1102, kEdit, kL2 + 32, row(0), 101, 12, "", 0, 0},
    {kLabel, dlgKindStaticText, kL2, row(1) + 2, 50, 8, "Class", 0, 0},
    {1096, dlgKindComboBox, kL2 + 52, row(1), 81, 90, nullptr, 0, 0},
    {kLabel, dlgKindStaticText, kL2, row(2) + 2, 50, 8, "Sub Class 1", 0, 0},
    {1103, dlgKindComboBox, kL2 + 52, row(2), 81, 90, nullptr, 0, 0},
    {kLabel, dlgKindStaticText, kL2, row(3) + 2, 50, 8, "Sub Class 2", 0, 0},
    {1079, dlgKindComboBox, kL2 + 52, row(3), 81, 90, nullptr, 0, 0},
    {kLabel, dlgKindStaticText, kL2, row(4) + 2, 50, 8, "Sub Class 3", 0, 0},
    {1080, dlgKindComboBox, kL2 + 52, row(4), 81, 90, nullptr, 0, 0},
    {kLabel, dlgKindStaticText, kL2, row(5) + 2, 50, 8, "Sub Class 4", 0, 0},
    {1081, dlgKindComboBox, kL2 + 52, row(5), 81, 90, nullptr, 0, 0},
    {1168, dlgKindCheckBox, kL2, row(6), 65, 12, "Can cloak", 0, 0},
    {1052, dlgKindCheckBox, kL2 + 68, row(6), 65, 12, "Can shield", 0, 0},
    {1051, dlgKindCheckBox, kL2, row(7), 65, 12, "Snipable", 0, 0},
    {1073, dlgKindCheckBox, kL2 + 68, row(7), 65, 12, "Stand ground", 0, 0},
    {1074, dlgKindCheckBox, kL2, row(8), 65, 12, "Always fire", 0, 0},
    {kLabel, dlgKindStaticText, kL2, row(9) + 2, 80, 8, "Time to Build", 0, 0},
    {1122, dlgKindStaticText, kE2 - 10, row(9) + 2, 53, 8, "", 0, 0},
    {kLabel, dlgKindStaticText, kL2, row(10) + 2, 80, 8, "Modified Time to Build", 0, 0},
    {1118, dlgKindStaticText, kE2 - 10, row(10) + 2, 53, 8, "", 0, 0},
    {1169, dlgKindPushButton, kL1, row(12) + 4, 45, 14, "Weapon &1", 0, 0},
    {1083, dlgKindPushButton, kL1 + 48, row(12) + 4, 45, 14, "Weapon &2", 0, 0},
    {1085, dlgKindPushButton, kL1 + 96, row(12) + 4, 45, 14, "Weapon &3", 0, 0},
    {1086, dlgKindPushButton, kL1 + 144, row(12) + 4, 45, 14, "Weapon &4", 0, 0},
    {1087, dlgKindPushButton, kL1 + 192, row(12) + 4, 45, 14, "Weapon &5", 0, 0},
    {1088, dlgKindPushButton, kL1 + 240, row(12) + 4, 45, 14, "Weapon &6", 0, 0},
    {3, dlgKindPushButton, kL1, row(13) + 8, 50, 14, "&Restore", 0, 0},
    {1100, dlgKindDefPushButton, 183, row(13) + 8, 50, 14, "&OK", 0, 0},
    {1101, dlgKindPushButton, 240, row(13) + 8, 50, 14, "&Cancel", 0, 0},
};

// ---- building (122) ----------------------------------------------------------------------------

constexpr dlgControlTemplate kBuildingControls[] = {
    {1069, dlgKindStaticText, kL1, 6, 286, 10, "", 0, 0},
    {kLabel, dlgKindStaticText, kL1, row(0) + 2, 92, 8, "Armour", 0, 0},
    {1091, kEdit, kE1, row(0), kEditW, 12, "", 0, 0},
    {13, dlgKindStaticText, kL1, row(1) + 2, 80, 8, "Credit Storage Capacity", 0, 0},
    {1037, dlgKindStaticText, kL1 + 80, row(1) + 2, 20, 8, "(*10)", 0, 0},
    {1048, kEdit, kE1, row(1), kEditW, 12, "", 0, 0},
    {kLabel, dlgKindStaticText, kL1, row(2) + 2, 92, 8, "Num Weapons", 0, 0},
    {1171, kEdit, kE1, row(2), kEditW, 12, "", 0, 0},
    {kLabel, dlgKindStaticText, kL1, row(3) + 2, 92, 8, "Max number available", 0, 0},
    {1092, kEdit, kE1, row(3), kEditW, 12, "", 0, 0},
    {kLabel, dlgKindStaticText, kL1, row(4) + 2, 92, 8, "Visible Range", 0, 0},
    {1919, kEdit, kE1, row(4), kEditW, 12, "", 0, 0},
    {kLabel, dlgKindStaticText, kL1, row(5) + 2, 92, 8, "Tech Level", 0, 0},
    {1095, kEdit, kE1, row(5), kEditW, 12, "", 0, 0},
    {kLabel, dlgKindStaticText, kL1, row(6) + 2, 92, 8, "Available Tech Levels", 0, 0},
    {1039, kEdit, kE1, row(6), kEditW, 12, "", kReadOnly, 0},
    {kLabel, dlgKindStaticText, kL1, row(7) + 2, 92, 8, "Upgrade to Tech 2", 0, 0},
    {1093, kEdit, kE1, row(7), kEditW, 12, "", 0, 0},
    {kLabel, dlgKindStaticText, kL1, row(8) + 2, 92, 8, "Upgrade to Tech 3", 0, 0},
    {1042, kEdit, kE1, row(8), kEditW, 12, "", 0, 0},
    {kLabel, dlgKindStaticText, kL1, row(9) + 2, 92, 8, "Upgrade to Tech 4", 0, 0},
    {1043, kEdit, kE1, row(9), kEditW, 12, "", 0, 0},
    {kLabel, dlgKindStaticText, kL1, row(10) + 2, 92, 8, "Upgrade to Tech 5", 0, 0},
    {1094, kEdit, kE1, row(10), kEditW, 12, "", 0, 0},
    {kLabel, dlgKindStaticText, kL1, row(11) + 2, 92, 8, "Cost To Build (*10)", 0, 0},
    {1097, kEdit, kE1, row(11), kEditW, 12, "", 0, 0},
    {1098, dlgKindCheckBox, kL1, row(12), 92, 12, "Use modifier", 0, 0},
    {kLabel, dlgKindStaticText, kL1, row(13) + 2, 92, 8, "Modifier Value (%)", 0, 0},
    {1045, kEdit, kE1, row(13), kEditW, 12, "", 0, 0},
    {kLabel, dlgKindStaticText, kL2, row(0) + 2, 30, 8, "Name", 0, 0},
    {1102, kEdit, kL2 + 32, row(0), 101, 12, "", 0, 0},
    {kLabel, dlgKindStaticText, kL2, row(1) + 2, 30, 8, "Class", 0, 0},
    {1112, dlgKindComboBox, kL2 + 32, row(1), 101, 120, nullptr, 0, 0},
    {1168, dlgKindCheckBox, kL2, row(2), 65, 12, "Can cloak", 0, 0},
    {1052, dlgKindCheckBox, kL2 + 68, row(2), 65, 12, "Can shield", 0, 0},
    {1051, dlgKindCheckBox, kL2, row(3), 65, 12, "Snipable", 0, 0},
    {1074, dlgKindCheckBox, kL2 + 68, row(3), 65, 12, "Always fire", 0, 0},
    {kLabel, dlgKindStaticText, kL2, row(4) + 2, 80, 8, "Time to Build", 0, 0},
    {1122, dlgKindStaticText, kE2 - 10, row(4) + 2, 53, 8, "", 0, 0},
    {kLabel, dlgKindStaticText, kL2, row(5) + 2, 80, 8, "Modified Time to Build", 0, 0},
    {1118, dlgKindStaticText, kE2 - 10, row(5) + 2, 53, 8, "", 0, 0},
    {kLabel, dlgKindStaticText, kL2, row(6) + 2, 80, 8, "Time to Upgrade", 0, 0},
    {1119, dlgKindStaticText, kE2 - 10, row(6) + 2, 53, 8, "", 0, 0},
    {kLabel, dlgKindStaticText, kL2, row(7) + 2, 80, 8, "Time to Repair", 0, 0},
    {1120, dlgKindStaticText, kE2 - 10, row(7) + 2, 53, 8, "", 0, 0},
    {kLabel, dlgKindStaticText, kL2, row(8) + 2, 80, 8, "Time to Sell", 0, 0},
    {1121, dlgKindStaticText, kE2 - 10, row(8) + 2, 53, 8, "", 0, 0},
    {kLabel, dlgKindStaticText, kL2, row(9) + 2, 80, 8, "Cost to Upgrade", 0, 0},
    {1123, dlgKindStaticText, kE2 - 10, row(9) + 2, 53, 8, "", 0, 0},
    {kLabel, dlgKindStaticText, kL2, row(10) + 2, 80, 8, "Cost to Repair", 0, 0},
    {1124, dlgKindStaticText, kE2 - 10, row(10) + 2, 53, 8, "", 0, 0},
    {kLabel, dlgKindStaticText, kL2, row(11) + 2, 80, 8, "Credits for Sell", 0, 0},
    {1125, dlgKindStaticText, kE2 - 10, row(11) + 2, 53, 8, "", 0, 0},
    {1082, dlgKindPushButton, kL2, row(12), 50, 14, "&Builds", 0, 0},
    {1084, dlgKindPushButton, kL2 + 56, row(12), 50, 14, "&Extra", 0, 0},
    {1169, dlgKindPushButton, kL1, row(14) + 4, 45, 14, "Weapon &1", 0, 0},
    {1083, dlgKindPushButton, kL1 + 48, row(14) + 4, 45, 14, "Weapon &2", 0, 0},
    {1085, dlgKindPushButton, kL1 + 96, row(14) + 4, 45, 14, "Weapon &3", 0, 0},
    {1086, dlgKindPushButton, kL1 + 144, row(14) + 4, 45, 14, "Weapon &4", 0, 0},
    {1087, dlgKindPushButton, kL1 + 192, row(14) + 4, 45, 14, "Weapon &5", 0, 0},
    {1088, dlgKindPushButton, kL1 + 240, row(14) + 4, 45, 14, "Weapon &6", 0, 0},
    {3, dlgKindPushButton, kL1, row(15) + 8, 50, 14, "&Restore", 0, 0},
    {1100, dlgKindDefPushButton, 183, row(15) + 8, 50, 14, "&OK", 0, 0},
    {1101, dlgKindPushButton, 240, row(15) + 8, 50, 14, "&Cancel", 0, 0},
};

// ---- weapon (115) ------------------------------------------------------------------------------

// The weapon dialog's right column of edits, beyond its long labels.
constexpr int32_t kWE = 296;

// A row holds id, kind, left, top, width, height, text, style and a last value that is 0
// throughout. Combo boxes have a null text and edits an empty one. Ids are unique within one
// dialog, not across them: 1083 is the damage edit here but the "Weapon 2" button in the unit and
// building dialogs, and 1102 is a check box here but the name edit there. Code that handles an id
// must therefore know which dialog it belongs to. The group box is a fixed 72 high around rows 6
// to 9, so it does not follow a change of kRow.
constexpr dlgControlTemplate kWeaponControls[] = {
    {1069, dlgKindStaticText, kL1, 6, 286, 10, "", 0, 0},
    {kLabel, dlgKindStaticText, kL1, row(0) + 2, 92, 8, "Damage", 0, 0},
    {1083, kEdit, kE1, row(0), kEditW, 12, "", 0, 0},
    {kLabel, dlgKindStaticText, kL1, row(1) + 2, 92, 8, "Damage Radius", 0, 0},
    {1091, kEdit, kE1, row(1), kEditW, 12, "", 0, 0},
    {kLabel, dlgKindStaticText, kL1, row(2) + 2, 92, 8, "Damage Radius Upper (%)", 0, 0},
    {1092, kEdit, kE1, row(2), kEditW, 12, "", 0, 0},
    {kLabel, dlgKindStaticText, kL1, row(3) + 2, 92, 8, "Damage Radius Lower (%)", 0, 0},
    {1093, kEdit, kE1, row(3), kEditW, 12, "", 0, 0},
    {kLabel, dlgKindStaticText, kL1, row(4) + 2, 92, 8, "Speed of Shot", 0, 0},
    {1084, kEdit, kE1, row(4), kEditW, 12, "", 0, 0},
    {kLabel, dlgKindStaticText, kL1, row(5) + 2, 92, 8, "Reload time (1/10 secs.)", 0, 0},
    {1085, kEdit, kE1, row(5), kEditW, 12, "", 0, 0},
    {kLabel, dlgKindStaticText, kL1, row(6) + 2, 92, 8, "Accuracy (%)", 0, 0},
    {1086, kEdit, kE1, row(6), kEditW, 12, "", 0, 0},
    {kLabel, dlgKindStaticText, kL1, row(7) + 2, 92, 8, "Number of Shots", 0, 0},
    {1087, kEdit, kE1, row(7), kEditW, 12, "", 0, 0},
    {kLabel, dlgKindStaticText, kL1, row(8) + 2, 92, 8, "Max Target Range", 0, 0},
    {1108, kEdit, kE1, row(8), kEditW, 12, "", 0, 0},
    {kLabel, dlgKindStaticText, kL1, row(9) + 2, 92, 8, "Min Target Range", 0, 0},
    {1922, kEdit, kE1, row(9), kEditW, 12, "", 0, 0},
    {kLabel, dlgKindStaticText, kL1, row(10) + 2, 92, 8, "Timeout", 0, 0},
    {1924, kEdit, kE1, row(10), kEditW, 12, "", 0, 0},
    {kLabel, dlgKindStaticText, kL2, row(0) + 2, kWE - kL2, 8, "Barrel min elevation [ -15 to 90 ]",
     0, 0},
    {1103, kEdit, kWE, row(0), kEditW, 12, "", 0, 0},
    {kLabel, dlgKindStaticText, kL2, row(1) + 2, kWE - kL2, 8, "Barrel max elevation [ -15 to 90 ]",
     0, 0},
    {1105, kEdit, kWE, row(1), kEditW, 12, "", 0, 0},
    {kLabel, dlgKindStaticText, kL2, row(2) + 2, kWE - kL2, 8,
     "Turret turning speed [ 1/10 secs. ]", 0, 0},
    {1106, kEdit, kWE, row(2), kEditW, 12, "", 0, 0},
    {kLabel, dlgKindStaticText, kL2, row(3) + 2, 50, 8, "Shot Graphics", 0, 0},
    {1078, dlgKindComboBox, kL2 + 52, row(3), kWE + kEditW - kL2 - 52, 120, nullptr, 0, 0},
    {kLabel, dlgKindStaticText, kL2, row(4) + 2, 50, 8, "Movement type", 0, 0},
    {1080, dlgKindComboBox, kL2 + 52, row(4), kWE + kEditW - kL2 - 52, 90, nullptr, 0, 0},
    {kLabel, dlgKindStaticText, kL2, row(5) + 2, 50, 8, "Trail Type", 0, 0},
    {1079, dlgKindComboBox, kL2 + 52, row(5), kWE + kEditW - kL2 - 52, 90, nullptr, 0, 0},
    {kLabel, dlgKindGroupBox, kL2, row(6), kWE + kEditW + 6 - kL2, 72, "Can shoot at (modifier %)",
     0, 0},
    {1088, dlgKindCheckBox, kL2 + 6, row(6) + 12, 60, 12, "Air", 0, 0},
    {1094, kEdit, kWE, row(6) + 12, kEditW, 12, "", 0, 0},
    {1051, dlgKindCheckBox, kL2 + 6, row(7) + 12, 60, 12, "Gnd Veh", 0, 0},
    {1095, kEdit, kWE, row(7) + 12, kEditW, 12, "", 0, 0},
    {1053, dlgKindCheckBox, kL2 + 6, row(8) + 12, 60, 12, "Gnd Robs", 0, 0},
    {1097, kEdit, kWE, row(8) + 12, kEditW, 12, "", 0, 0},
    {1052, dlgKindCheckBox, kL2 + 6, row(9) + 12, 60, 12, "Sea", 0, 0},
    {1096, kEdit, kWE, row(9) + 12, kEditW, 12, "", 0, 0},
    {kLabel, dlgKindGroupBox, kL1, row(11) + 2, 150, 28, "Terrain", 0, 0},
    {1089, dlgKindCheckBox, kL1 + 6, row(11) + 13, 60, 12, "Ground", 0, 0},
    {1077, dlgKindCheckBox, kL1 + 70, row(11) + 13, 60, 12, "Sea", 0, 0},
    {1090, dlgKindCheckBox, kL2, row(11) + 8, 130, 12, "Shoot at Buildings", 0, 0},
    {1102, dlgKindCheckBox, kL2, row(12) + 8, 130, 12, "Uses Leading target", 0, 0},
    {3, dlgKindPushButton, kL1, row(14), 50, 14, "&Restore", 0, 0},
    {1100, dlgKindDefPushButton, kWE + kEditW - 107, row(14), 50, 14, "&OK", 0, 0},
    {1101, dlgKindPushButton, kWE + kEditW - 50, row(14), 50, 14, "&Cancel", 0, 0},
};

// ---- flag (132) --------------------------------------------------------------------------------

constexpr dlgControlTemplate kFlagControls[] = {
    {1069, dlgKindStaticText, kL1, 6, 200, 10, "", 0, 0},
    {kLabel, dlgKindStaticText, kL1, row(0) + 2, 92, 8, "Name", 0, 0},
    {1102, kEdit, kE1, row(0), 101, 12, "", 0, 0},
    {kLabel, dlgKindStaticText, kL1, row(1) + 2, 92, 8, "Armour", 0, 0},
    {1091, kEdit, kE1, row(1), kEditW, 12, "", 0, 0},
    {kLabel, dlgKindStaticText, kL1, row(2) + 2, 92, 8, "Cost To Build (*10)", 0, 0},
    {1097, kEdit, kE1, row(2), kEditW, 12, "", 0, 0},
    {kLabel, dlgKindStaticText, kL1, row(3) + 2, 92, 8, "Credit Increase (%)", 0, 0},
    {1048, kEdit, kE1, row(3), kEditW, 12, "", 0, 0},
    {1168, dlgKindCheckBox, kL1, row(4), 65, 12, "Can cloak", 0, 0},
    {1052, dlgKindCheckBox, kL1 + 95, row(4), 65, 12, "Can shield", 0, 0},
    {kLabel, dlgKindStaticText, kL1, row(5) + 2, 92, 8, "Time to Upgrade", 0, 0},
    {1119, dlgKindStaticText, kE1, row(5) + 2, 60, 8, "", 0, 0},
    {kLabel, dlgKindStaticText, kL1, row(6) + 2, 92, 8, "Time to Repair", 0, 0},
    {1120, dlgKindStaticText, kE1, row(6) + 2, 60, 8, "", 0, 0},
    {kLabel, dlgKindStaticText, kL1, row(7) + 2, 92, 8, "Cost to Upgrade", 0, 0},
    {1123, dlgKindStaticText, kE1, row(7) + 2, 60, 8, "", 0, 0},
    {kLabel, dlgKindStaticText, kL1, row(8) + 2, 92, 8, "Cost to Repair", 0, 0},
    {1124, dlgKindStaticText, kE1, row(8) + 2, 60, 8, "", 0, 0},
    {3, dlgKindPushButton, kL1, row(9) + 8, 50, 14, "&Restore", 0, 0},
    {1100, dlgKindDefPushButton, 96, row(9) + 8, 50, 14, "&OK", 0, 0},
    {1101, dlgKindPushButton, 153, row(9) + 8, 50, 14, "&Cancel", 0, 0},
};

// ---- research centre (138) ---------------------------------------------------------------------

// Columns: Air, Ground Vehicle, Ground Robot, Sea.
constexpr int32_t col(int32_t n) {
    // The first column starts at 92, clear of the 80-wide row labels that end at 87. With a step
    // of 48, the 44-wide headings and buttons stay 4 apart and the 40-wide edits 8 apart. col(3)
    // is 236, the last column in use; col(4), 284, is one step past it and serves as the dialog's
    // width, which leaves 4 units to the right of the Cancel button.
    return 92 + n * 48;
}

// The grid has six rows of four edits, with tops written out as 38, 53, 68 and so on instead of
// through row(), so a change of kRow does not move them. The ids follow no single step: the speed
// edits are 1162, 1167, 1170 and 1173, while damage runs 1165, 1168, 1171 and 1174. Code has to
// name them or use a table, not count up from the first. OK has id 1 here and not the 1100 of the
// other dialogs, there is no Restore button, and Cancel keeps 1101.
constexpr dlgControlTemplate kResearchControls[] = {
    {kLabel, dlgKindStaticText, kL1, 8, 40, 8, "Tech Level", 0, 0},
    {1026, kEdit, 50, 6, 30, 12, "", kReadOnly, 0},
    {kLabel, dlgKindStaticText, col(0), 18, 44, 18, "Air", 0, 0},
    {kLabel, dlgKindStaticText, col(1), 18, 44, 18, "Ground Vehicle", 0, 0},
    {kLabel, dlgKindStaticText, col(2), 18, 44, 18, "Ground Robot", 0, 0},
    {kLabel, dlgKindStaticText, col(3), 18, 44, 18, "Sea", 0, 0},
    {kLabel, dlgKindStaticText, kL1, 40, 80, 8, "Speed (%)", 0, 0},
    {1162, kEdit, col(0), 38, kEditW, 12, "", 0, 0},
    {1167, kEdit, col(1), 38, kEditW, 12, "", 0, 0},
    {1170, kEdit, col(2), 38, kEditW, 12, "", 0, 0},
    {1173, kEdit, col(3), 38, kEditW, 12, "", 0, 0},
    {kLabel, dlgKindStaticText, kL1, 55, 80, 8, "Speed cost", 0, 0},
    {1163, kEdit, col(0), 53, kEditW, 12, "", 0, 0},
    {1176, kEdit, col(1), 53, kEditW, 12, "", 0, 0},
    {1177, kEdit, col(2), 53, kEditW, 12, "", 0, 0},
    {1178, kEdit, col(3), 53, kEditW, 12, "", 0, 0},
    {kLabel, dlgKindStaticText, kL1, 70, 80, 8, "Damage (%)", 0, 0},
    {1165, kEdit, col(0), 68, kEditW, 12, "", 0, 0},
    {1168, kEdit, col(1), 68, kEditW, 12, "", 0, 0},
    {1171, kEdit, col(2), 68, kEditW, 12, "", 0, 0},
    {1174, kEdit, col(3), 68, kEditW, 12, "", 0, 0},
    {kLabel, dlgKindStaticText, kL1, 85, 80, 8, "Damage cost", 0, 0},
    {1179, kEdit, col(0), 83, kEditW, 12, "", 0, 0},
    {1180, kEdit, col(1), 83, kEditW, 12, "", 0, 0},
    {1181, kEdit, col(2), 83, kEditW, 12, "", 0, 0},
    {1182, kEdit, col(3), 83, kEditW, 12, "", 0, 0},
    {kLabel, dlgKindStaticText, kL1, 100, 80, 8, "Armour (%)", 0, 0},
    {1166, kEdit, col(0), 98, kEditW, 12, "", 0, 0},
    {1169, kEdit, col(1), 98, kEditW, 12, "", 0, 0},
    {1172, kEdit, col(2), 98, kEditW, 12, "", 0, 0},
    {1175, kEdit, col(3), 98, kEditW, 12, "", 0, 0},
    {kLabel, dlgKindStaticText, kL1, 115, 80, 8, "Armour cost", 0, 0},
    {1183, kEdit, col(0), 113, kEditW, 12, "", 0, 0},
    {1184, kEdit, col(1), 113, kEditW, 12, "", 0, 0},
    {1185, kEdit, col(2), 113, kEditW, 12, "", 0, 0},
    {1186, kEdit, col(3), 113, kEditW, 12, "", 0, 0},
    {1, dlgKindDefPushButton, col(2), 136, 44, 14, "OK", 0, 0},
    {1101, dlgKindPushButton, col(3), 136, 44, 14, "&Cancel", 0, 0},
};

// ---- Builds (123) ------------------------------------------------------------------------------

constexpr int32_t kListW = 80;
// Gives the left edge of list column n, counting from 0. The width is part of the step, so
// changing kListW moves the columns, the OK button and the window's right edge together.
constexpr int32_t list(int32_t n) {
    // The margin is 7 and the lists are 5 apart, so the columns start at 7, 92 and 177. The third
    // ends at 257. list(3), 262, is no column but a mark one step past the last, from which the
    // button and the window width are measured.
    return 7 + n * (kListW + 5);
}

// Five lists in two rows: tech levels 1 to 3 above, 4 and 5 below, with the OK button in the free
// sixth place. The list ids run from 1073 to 1077 in tech level order, so a level's list is 1072
// plus the level. The button starts at 262 - 55 = 207 and ends at 257, level with the third
// column's right edge, and its bottom at 150 matches that of the lower lists.
constexpr dlgControlTemplate kBuildsControls[] = {
    {kLabel, dlgKindStaticText, list(0), 6, kListW, 8, "Tech Level 1", 0, 0},
    {1073, dlgKindListBox, list(0), 16, kListW, 60, nullptr, dlgStyleNoSelect, 0},
    {kLabel, dlgKindStaticText, list(1), 6, kListW, 8, "Tech Level 2", 0, 0},
    {1074, dlgKindListBox, list(1), 16, kListW, 60, nullptr, dlgStyleNoSelect, 0},
    {kLabel, dlgKindStaticText, list(2), 6, kListW, 8, "Tech Level 3", 0, 0},
    {1075, dlgKindListBox, list(2), 16, kListW, 60, nullptr, dlgStyleNoSelect, 0},
    {kLabel, dlgKindStaticText, list(0), 80, kListW, 8, "Tech Level 4", 0, 0},
    {1076, dlgKindListBox, list(0), 90, kListW, 60, nullptr, dlgStyleNoSelect, 0},
    {kLabel, dlgKindStaticText, list(1), 80, kListW, 8, "Tech Level 5", 0, 0},
    {1077, dlgKindListBox, list(1), 90, kListW, 60, nullptr, dlgStyleNoSelect, 0},
    {1100, dlgKindDefPushButton, list(3) - 55, 136, 50, 14, "&OK", 0, 0},
};

// Taking the table by reference to an array lets the compiler deduce N, so the number of controls
// follows the table when rows are added or removed. A plain pointer parameter would lose the
// length and call for a count kept by hand.
template <size_t N>
constexpr dlgTemplate layout(int32_t id, const char* caption, int32_t width, int32_t height,
                             const dlgControlTemplate (&controls)[N]) {
    // The table is not copied into the layout, which refers to it. That works because the tables
    // are constants at namespace scope and last as long as the program; a table local to a
    // function would not do.
    return {id, caption, width, height, 8, controls, int32_t(N)};
}

// The order of the entries does not matter, since they are looked up by id, but an id may appear
// once: a second entry with the same one would not be reached. Sizes are derived from the same
// helpers as the controls. The unit dialog is row(14) + 14 = 246 high and its buttons end at 239,
// leaving a margin of 7. The weapon dialog is 296 + 40 + 7 = 343 wide, 7 past its right column of
// edits. The Builds window is 262 + 2 = 264 wide, again 7 past its last list.
constexpr dlgTemplate kLayouts[] = {
    layout(objectDialog::kUnitDialog, "Edit Unit Options", 300, row(14) + 14, kUnitControls),
    layout(objectDialog::kBuildingDialog, "Edit Building Options", 300, row(16) + 14,
           kBuildingControls),
    layout(objectDialog::kWeaponDialog, "Edit Object Weapon Attributes", kWE + kEditW + 7, row(15),
           kWeaponControls),
    layout(objectDialog::kFlagDialog, "Flag Options", 210, row(10) + 14, kFlagControls),
    layout(objectDialog::kResearchDialog, "Research Centre Modifiers", col(4), 158,
           kResearchControls),
    layout(objectDialog::kBuildsWindow, "Builds", list(3) + 2, 158, kBuildsControls),
};

} // namespace

// The pointer leads into the constant table above, so it stays good for the whole run, and the
// caller has nothing to free and may not write through it.
const dlgTemplate* objectDialog::layoutOf(int32_t id) {
    // The loop variable has to be a reference. With a copy, the address returned would be that of
    // a local that is gone once the function ends. Six entries make a plain search from the front
    // enough: 138 is found at the fifth.
    for (const dlgTemplate& t : kLayouts)
        if (t.id == id)
            return &t;
    // Reached for an id that has no layout here, such as 121, so a caller with an id from
    // elsewhere must test the result before using it.
    return nullptr;
}
