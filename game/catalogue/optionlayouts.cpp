// The tuning dialogs' layouts: "Options" (114), the global tuning record, and "Edit Objects"
// (116), the option slot list ("MS Sans Serif" 8 point, dialog units).
#include "catalogue/options.h"

#include "dlgresource.h"

#include <iterator>

#include "oxlockstep.h"

namespace {

// Shared by all labels and group boxes. No handler looks them up, so they need no ids of their
// own.
constexpr int32_t kLabel = -1;
// Neighbouring texts are placed by this width: the Credits edits start at 138 + 66 = 204 and end
// at 238, two units before the "(*10)" at 240. A wider edit would run into it.
constexpr int32_t kEditW = 34, kEditH = 12;

// A label left of its edit, both on one row.
#define LABELLED(id, x, y, labelWidth, text, style)                                                \
    {kLabel, dlgKindStaticText, x, (y) + 2, labelWidth, 8, text, 0, 0}, {                          \
        id, dlgKindEdit, (x) + (labelWidth), y, kEditW, kEditH, "", style, 0                       \
    }

// Each LABELLED line makes two elements: Level becomes a label at 12, 18 and an edit at 74, 16,
// the label two units lower to line up with the edit's text. Every edit here has a row in
// kOptionsFields, which gives it an up-down, so a new number has to be added in both places. The
// Level edit is read-only and changes through its up-down.
constexpr dlgControlTemplate kOptionsControls[] = {
    {kLabel, dlgKindGroupBox, 6, 4, 120, 50, "Tech Level", 0, 0},
    LABELLED(1026, 12, 16, 62, "Level", dlgStyleReadOnly),
    LABELLED(1027, 12, 34, 62, "Multiplier", 0),

    {kLabel, dlgKindGroupBox, 132, 4, 138, 50, "Credits", 0, 0},
    LABELLED(1035, 138, 16, 66, "Start Credits", 0),
    {kLabel, dlgKindStaticText, 240, 18, 26, 8, "(*10)", 0, 0},
    LABELLED(1039, 138, 34, 66, "Maximum Credits", 0),
    {kLabel, dlgKindStaticText, 240, 36, 26, 8, "(*10)", 0, 0},

    {kLabel, dlgKindGroupBox, 6, 58, 120, 86, "Credits per minute", 0, 0},
    LABELLED(1043, 12, 70, 56, "Manufacturing", 0),
    LABELLED(1048, 12, 88, 56, "Upgrading", 0),
    LABELLED(1049, 12, 106, 56, "Repairing", 0),
    LABELLED(1050, 12, 124, 56, "Selling", 0),
    {kLabel, dlgKindStaticText, 104, 126, 20, 8, "(*10)", 0, 0},

    {kLabel, dlgKindGroupBox, 132, 58, 138, 68, "Cost (%)", 0, 0},
    LABELLED(1055, 138, 70, 66, "Upgrading", 0),
    LABELLED(1056, 138, 88, 66, "Repairing", 0),
    LABELLED(1057, 138, 106, 66, "Selling", 0),

    {kLabel, dlgKindGroupBox, 6, 148, 264, 86, "Territories", 0, 0},
    LABELLED(1059, 12, 160, 84, "Credits per minute:", 0),
    {1070, dlgKindCheckBox, 12, 178, 130, 10, "Use territory size multiplier", dlgStyleGroup, 0},
    LABELLED(1061, 146, 176, 84, "Percent per extra terr.", 0),
    {1071, dlgKindCheckBox, 12, 196, 130, 10, "Use credit receipt delay", dlgStyleGroup, 0},
    LABELLED(1063, 146, 194, 84, "Seconds per block", 0),
    {1077, dlgKindCheckBox, 12, 214, 90, 10, "Die on flag capture", dlgStyleGroup, 0},
    {1073, dlgKindCheckBox, 104, 214, 110, 10, "Die on building manufacture", dlgStyleGroup, 0},
    {1074, dlgKindCheckBox, 12, 224, 150, 10, "Building remove on zero energy", dlgStyleGroup, 0},

    {kLabel, dlgKindGroupBox, 6, 238, 264, 32, "Camera", 0, 0},
    LABELLED(1064, 12, 250, 50, "Min Angle", 0),
    LABELLED(1065, 138, 250, 50, "Max Angle", 0),

    {1100, dlgKindDefPushButton, 6, 278, 60, 14, "&OK", 0, 0},
    {5, dlgKindPushButton, 74, 278, 60, 14, "&Save", 0, 0},
    {4, dlgKindPushButton, 142, 278, 60, 14, "&Restore", 0, 0},
    {1101, dlgKindPushButton, 210, 278, 60, 14, "&Cancel", 0, 0},
};

#undef LABELLED

// The combos and the list have no text here; initEditObjectsDialog fills them when the dialog
// opens. Save is 4 and Restore All is 5, the reverse of the Options dialog, and editObjectsCommand
// relies on these numbers.
constexpr dlgControlTemplate kEditObjectsControls[] = {
    {kLabel, dlgKindStaticText, 6, 6, 60, 8, "Category", 0, 0},
    {1077, dlgKindComboBox, 6, 16, 90, 60, nullptr, 0, 0},
    {kLabel, dlgKindStaticText, 104, 6, 60, 8, "Sub-category", 0, 0},
    {1078, dlgKindComboBox, 104, 16, 90, 60, nullptr, 0, 0},
    {1034, dlgKindListBox, 6, 34, 188, 150, nullptr, 0, 0},
    {1102, dlgKindPushButton, 202, 34, 56, 14, "&Edit", 0, 0},
    {1103, dlgKindPushButton, 202, 52, 56, 14, "&Flags", 0, 0},
    {4, dlgKindPushButton, 202, 116, 56, 14, "&Save", 0, 0},
    {5, dlgKindPushButton, 202, 134, 56, 14, "&Restore All", 0, 0},
    {1100, dlgKindDefPushButton, 202, 152, 56, 14, "&OK", 0, 0},
    {1101, dlgKindPushButton, 202, 170, 56, 14, "&Cancel", 0, 0},
};

} // namespace

// The size leaves a margin of 6 units: the group boxes end at 270 of 276 and the buttons at 292 of
// 298. The count is taken from the array, so it follows added rows, but the size has to be
// adjusted by hand.
const dlgTemplate optionsDialogLayout = {
    114, "Options", 276, 298, 8, kOptionsControls, int32_t(std::size(kOptionsControls))};
// The list and the Cancel button both end at 184, which leaves 6 of the 190 units below them.
const dlgTemplate editObjectsDialogLayout = {116,
                                             "Edit Objects",
                                             264,
                                             190,
                                             8,
                                             kEditObjectsControls,
                                             int32_t(std::size(kEditObjectsControls))};
