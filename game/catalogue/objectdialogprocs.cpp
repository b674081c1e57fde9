// The object dialogs' procedures: the unit, building, weapon, flag and research-centre dialogs
// (modal) and the Builds window (modeless). Each is a function of the message, the dialog's
// controls, the editor's state and the records, so that tests drive it with messages of their
// own; the dialog stand-in runs it for a person.
#include "catalogue/objectdialogs.h"

#include "catalogue/options.h"
#include "shell/jx.h"
#include "shell/textstrings.h"

#include "dlgprocdialog.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "oxlockstep.h"

namespace {

using namespace objectDialog;

// The position in this list is the weapon slot. The ids are not consecutive, so a slot cannot be
// worked out from an id by subtraction.
constexpr int32_t kWeaponButtons[kWeaponSlots] = {1169, 1083, 1085, 1086, 1087, 1088};
// With this style the up-down writes its number into its edit, wraps from one end of the range to
// the other and follows the arrow keys.
constexpr uint32_t kUpDownStyle =
    dlgUpDownWrap | dlgUpDownSetBuddyInt | dlgUpDownAlignRight | dlgUpDownArrowKeys;

// The weapon slot of a Weapon button, or -1.
int32_t weaponSlotOf(int32_t id) {
    for (int32_t w = 0; w < kWeaponSlots; ++w)
        if (kWeaponButtons[w] == id)
            return w;
    return -1;
}

// An edit's number (digits after blanks; none reads 0), at most the largest int.
int32_t editNumber(dlgDialog& dialog, int32_t id) {
    // A plain cast would turn a large entry negative; 3000000000 becomes 2147483647 instead.
    const uint32_t v = options::readUnsignedEdit(dialog, id);
    return v > uint32_t(INT32_MAX) ? INT32_MAX : int32_t(v);
}

// One up-down for an edit. The fields go lower then upper, while createUpDown takes upper first.
struct upDownSpec {
    int32_t edit;
    int32_t lower, upper;
};

// The edit's id is used both for the up-down and for the edit it serves. An entry {1095, 1, 7}
// becomes a call with 1095, 1095, 7, 1 and start 0, so the real values must be shown after this.
void createUpDowns(dlgDialog& dialog, std::initializer_list<upDownSpec> specs) {
    for (const upDownSpec& s : specs)
        dialog.createUpDown(kUpDownStyle, s.edit, s.edit, s.upper, s.lower, 0);
}

// Without an entry the answer is 0, which is outside the types the callers test for, so the
// controls tied to a type stay disabled.
OBJ_TYPE editedType() {
    const optionEditorEntry* entry = options::getEntry(options::editor().currentIndex);
    return entry ? entry->type : 0;
}

void showCaption(dlgDialog& dialog) {
    const objectOptions& s = options::scratch();
    // The name may fill its array without a closing zero. strnlen stops at the array's end, and
    // the string adds the zero that setDlgItemText needs.
    dialog.setDlgItemText(kCaption, std::string(s.name, strnlen(s.name, sizeof s.name)).c_str());
}

// Replaces the combo's rows, so filling it twice leaves no duplicates. A dialog that lacks the
// control is left alone.
void fillCombo(dlgDialog& dialog, int32_t id, const char* const* names, int32_t count) {
    dlgControlState* c = dialog.control(id);
    if (!c)
        return;
    c->rows.clear();
    // rowData runs parallel to rows, so both are cleared and grown together.
    c->rowData.clear();
    for (int32_t i = 0; i < count; ++i) {
        c->rows.emplace_back(names[i]);
        c->rowData.push_back(0);
    }
}

// Like fillCombo, but the rows are consecutive game texts: first 317 with count 23 covers texts
// 317..339.
void fillComboFromTexts(dlgDialog& dialog, int32_t id, JXSTRING_TYPE first, int32_t count) {
    dlgControlState* c = dialog.control(id);
    if (!c)
        return;
    c->rows.clear();
    c->rowData.clear();
    for (int32_t i = 0; i < count; ++i) {
        c->rows.emplace_back(getString(first + i));
        c->rowData.push_back(0);
    }
}

// The cost edit times 10 (credits) and the modifier edit, as OK would store them.
int32_t costEditCredits(dlgDialog& dialog) {
    // The edit holds tens of credits: an entry of 250 stands for 2500.
    return peekBinding(dialog, kCost) * 10; // at most 990000
}

int32_t modifierEdit(dlgDialog& dialog) {
    return peekBinding(dialog, kModifier);
}

bool useModifierChecked(dlgDialog& dialog) {
    return dialog.getCheck(kUseModifierCheck) == 1;
}

// The cost edit changed: the plain estimate, and the modified one when "Use modifier" is
// checked (else the modified display repeats the plain one).
void onCostEdit(dlgDialog& dialog) {
    const int32_t credits = costEditCredits(dialog);
    // Each showEstimate displays what the estimateTimes call before it worked out, so the plain
    // estimate must be shown before the modified one is computed.
    options::estimateTimes(credits, 0);
    showEstimate(dialog, kBuildTime, 0);
    if (useModifierChecked(dialog)) {
        options::estimateTimes(credits, modifierEdit(dialog));
        showEstimate(dialog, kModifiedBuildTime, 1);
    } else {
        showEstimate(dialog, kModifiedBuildTime, 0);
    }
}

// The plain build time is left as it is, because the modifier has no part in it.
void onModifierEdit(dlgDialog& dialog) {
    options::estimateTimes(costEditCredits(dialog), modifierEdit(dialog));
    showEstimate(dialog, kModifiedBuildTime, 1);
}

// Unchecking disables the modifier edit and estimates with modifier 0, so the modified display
// falls back to the plain time. The number in the edit is kept and used again when the box is
// checked.
void onUseModifier(dlgDialog& dialog) {
    const bool checked = useModifierChecked(dialog);
    dialog.enableItem(kModifierEdit, checked);
    options::estimateTimes(costEditCredits(dialog), checked ? modifierEdit(dialog) : 0);
    showEstimate(dialog, kModifiedBuildTime, checked ? 1 : 0);
}

// The cost edit of a building (withSell) or a flag changed: what follows the building's cost.
void onUpgradeAndRepairCost(dlgDialog& dialog, bool withSell) {
    const int32_t cost = peekBinding(dialog, kCost);
    // The estimate takes credits, while showUpgradeAndRepair takes the number as typed: an entry
    // of 150 is passed as 1500 here and as 150 below.
    options::estimateTimes(cost * 10, 0);
    showUpgradeAndRepair(dialog, cost, withSell);
}

// What the unit and building dialogs share: the weapon buttons and the modifier controls.
// True when the command was one of them.
bool commonCommand(dlgDialog& dialog, int32_t id, dlgNotify code) {
    if (code == dlgClicked) {
        // Slot -1 means that the click was on another control, so the checks go on.
        const int32_t slot = weaponSlotOf(id);
        if (slot >= 0) {
            objectDialog::runWeaponDialog(dialog.getWindow(), slot);
            return true;
        }
        if (id == kUseModifierCheck) {
            onUseModifier(dialog);
            return true;
        }
    }
    if (code == dlgEditChange) {
        switch (id) {
        case kModifierEdit:
            onModifierEdit(dialog);
            return true;
        case kNumWeaponsEdit:
            // The buttons follow the typed number at once, before OK stores it. An empty edit
            // counts as 0 weapons.
            options::enableWeaponButtons(dialog, editNumber(dialog, kNumWeaponsEdit));
            return true;
        default:
            break;
        }
    }
    // False tells the calling procedure to try the message against its own controls.
    return false;
}

// Close and destroy end the dialog unless a button ended it already (its answer stays).
void endOnce(dlgDialog& dialog, int32_t result) {
    if (!dialog.isEnded())
        dialog.endDialog(result);
}

// OK of a record's dialog: the scratch record goes into the option record being edited.
void storeScratch() {
    // Without a tuning object, or without a record at the current index, OK closes the dialog and
    // stores nothing.
    if (theTuning)
        if (objectOptions* record = theTuning->getObject(options::editor().currentIndex))
            record->copy(options::scratch());
}

// ---- the Builds window ---------------------------------------------------------------------------

void closeBuildsWindow() {
    // The shared pointer is cleared before the window is destroyed, so code that runs during the
    // destruction finds no open window. The live test keeps a window that is already gone from
    // being destroyed again.
    dlgDialog* window = options::editor().buildsWindow;
    options::editor().buildsWindow = nullptr;
    if (window && dlgIsModelessLive(window))
        window->destroyWindow();
}

// Refreshes the lists only when the window is open; it does not open one.
void fillOpenBuildsWindow() {
    dlgDialog* window = options::editor().buildsWindow;
    if (theTuning && window && dlgIsModelessLive(window))
        theTuning->fillBuildsLists(*window);
}

// ---- what the record dialogs share --------------------------------------------------------------

// What a record dialog does beside its fields.
enum : uint32_t {
    kStoresOnOk = 1,            // OK puts the scratch record into the record being edited
    kRestoresWeaponButtons = 2, // Restore enables the weapon buttons again
    kButtonsCloseBuilds = 4,    // Restore, OK and Cancel close the Builds window
    kClosingClosesBuilds = 8,   // closing closes the Builds window
};

// A dialog that edits the scratch record: its fields' Restore, display and reading.
struct recordDialog {
    // restore is a member function and needs theTuning to be called on; show and read need only
    // the dialog.
    void (options::*restore)();
    void (*show)(dlgDialog&);
    void (*read)(dlgDialog&);
    uint32_t extras;
};

constexpr recordDialog kUnitRecord{&options::restoreUnitFields, options::showUnitFields,
                                   options::readUnitBindings, kStoresOnOk | kRestoresWeaponButtons};
constexpr recordDialog kBuildingRecord{
    &options::restoreBuildingFields, options::showBuildingFields, options::readBuildingBindings,
    kStoresOnOk | kRestoresWeaponButtons | kButtonsCloseBuilds | kClosingClosesBuilds};
// With no extras, OK only reads the fields and ends the dialog. The option record is written when
// the unit or building dialog that opened this one is closed with OK.
constexpr recordDialog kWeaponRecord{&options::restoreWeaponFields, options::showWeaponFields,
                                     options::readWeaponBindings, 0};
// A flag has no weapon buttons to enable again, and the Builds window is closed on the close and
// destroy messages only.
constexpr recordDialog kFlagRecord{&options::restoreFlagFields, options::showFlagFields,
                                   options::readFlagBindings, kStoresOnOk | kClosingClosesBuilds};

// Restore, OK and Cancel of a record dialog; 1 when the click was one of them.
intptr_t recordButton(dlgDialog& dialog, int32_t id, const recordDialog& record) {
    switch (id) {
    case kRestoreButton:
        if (theTuning)
            (theTuning->*record.restore)();
        // The fields are shown even when there is no tuning object; the scratch record is then
        // unchanged and typed text is replaced by its values.
        record.show(dialog);
        // Restoring can change the number of weapons, so the buttons are matched to the scratch
        // record again.
        if (record.extras & kRestoresWeaponButtons)
            options::enableWeaponButtons(dialog, options::scratch().numWeapons);
        break;
    case kOkButton:
        // The controls must be read before storeScratch copies the scratch record; in the other
        // order the last edits would miss the option record.
        record.read(dialog);
        if (record.extras & kStoresOnOk)
            storeScratch();
        dialog.endDialog(kOkButton);
        break;
    case kCancelButton:
        // Cancel reads nothing and stores nothing, so the option record keeps its values.
        dialog.endDialog(kCancelButton);
        break;
    default:
        // Leaving here skips the closing step below, so a click on an unrelated button does not
        // close the Builds window.
        return 0;
    }
    if (record.extras & kButtonsCloseBuilds)
        closeBuildsWindow();
    return 1;
}

// Close and destroy of a record dialog.
intptr_t closeRecordDialog(dlgDialog& dialog, const recordDialog& record) {
    // Both close and destroy lead here, so this can run twice for one dialog. The second run
    // changes nothing: the dialog has ended and the Builds pointer is cleared.
    endOnce(dialog, 0);
    if (record.extras & kClosingClosesBuilds)
        closeBuildsWindow();
    return 1;
}

// ---- the building dialog's own state ------------------------------------------------------------

// Set while an upgrade edit reads a number other than 0.
bool upgradeSet[4] = {};
// The index is shared with upgradeSet, so the order here decides which flag belongs to which edit.
constexpr int32_t kUpgradeEdits[4] = {1093, 1042, 1043, 1094};

// Writes "N/A" once when a number goes back to 0. Typing 5 sets the flag; changing it to 0 clears
// the flag and replaces the text. An edit that has read 0 from the start is not touched.
void onUpgradeEdit(dlgDialog& dialog, int32_t which) {
    const int32_t id = kUpgradeEdits[which];
    if (editNumber(dialog, id) != 0) {
        upgradeSet[which] = true;
    } else if (upgradeSet[which]) {
        // The flag is cleared before the text is set. Setting the text can itself report an edit
        // change, and since "N/A" reads as 0 that nested call must find the flag cleared, or it
        // would set the text again.
        upgradeSet[which] = false;
        dialog.setDlgItemText(id, "N/A");
    }
}

// ---- the research-centre dialog's own state -----------------------------------------------------

int32_t researchLevel = 1;
// Kept so that the scroll handler can tell the level's up-down from the 24 others; null while no
// research dialog is open.
const dlgUpDown* researchLevelUpDown = nullptr;

constexpr int32_t kResearchLevelEdit = 1026;
constexpr int32_t kResearchPercentEdits[12] = {1162, 1167, 1170, 1173, 1165, 1168,
                                               1171, 1174, 1166, 1169, 1172, 1175};
constexpr int32_t kResearchCostEdits[12] = {1163, 1176, 1177, 1178, 1179, 1180,
                                            1181, 1182, 1183, 1184, 1185, 1186};

} // namespace

// ---- the procedures -----------------------------------------------------------------------------

intptr_t editUnitDialogProc(dlgDialog& dialog, uint32_t message, uintptr_t wParam, intptr_t) {
    switch (message) {
    case dlgMsgInitDialog: {
        dialog.centreOver(nullptr);
        showCaption(dialog);
        fillCombo(dialog, 1096, unitClassNames, kUnitClasses);
        // The four subclass fields follow each other in the binding table, but their control ids
        // are looked up instead of being counted.
        for (int32_t i = 0; i < 4; ++i)
            fillCombo(dialog, options::getBinding(kFirstSubClass + i).control, unitClassNames,
                      kUnitClasses);
        const OBJ_TYPE type = editedType();
        // Only types 10..31 can change the snipable box; for 9 or 32 it is greyed out.
        if (type < 10 || type >= 32)
            dialog.enableItem(kSnipableCheck, false);
        options::showUnitFields(dialog);
        options::enableWeaponButtons(dialog, options::scratch().numWeapons);
        createUpDowns(dialog, {{1095, 1, 7},
                               {1091, -1, 10000},
                               {1093, 0, 255},
                               {1094, 0, 255},
                               {1044, 1, 10},
                               {1092, 0, 100},
                               {1097, 1, 9900},
                               {1045, 0, 1000},
                               {1171, 0, 6}});
        // Shown a second time because the up-downs were created with start 0 and their style
        // writes that number into the edits.
        options::showUnitFields(dialog);
        return 1;
    }
    case dlgMsgCommand: {
        const int32_t id = int32_t(dlgLowWord(wParam));
        const auto code = dlgNotify(dlgHighWord(wParam));
        // The shared controls are tried first, so the code below sees only this dialog's own edits
        // and buttons.
        if (commonCommand(dialog, id, code))
            return 1;
        if (code == dlgEditChange) {
            switch (id) {
            case kCostEdit:
                onCostEdit(dialog);
                return 1;
            case kArmourEdit:
                showSpecialWord(dialog, kArmour);
                return 1;
            case kMaxAvailableEdit:
                showSpecialWord(dialog, kMaxAvailable);
                return 1;
            default:
                return 0;
            }
        }
        return code == dlgClicked ? recordButton(dialog, id, kUnitRecord) : 0;
    }
    case dlgMsgClose:
    case dlgMsgDestroy:
        return closeRecordDialog(dialog, kUnitRecord);
    default:
        return 0;
    }
}

intptr_t editBuildingDialogProc(dlgDialog& dialog, uint32_t message, uintptr_t wParam, intptr_t) {
    switch (message) {
    case dlgMsgInitDialog: {
        dialog.centreOver(nullptr);
        showCaption(dialog);
        fillCombo(dialog, kBuildingClassCombo, buildingClassNames, kBuildingClasses);
        // The flags outlive the dialog. Left over from an earlier one, a set flag would put "N/A"
        // into an upgrade edit of this building.
        for (bool& set : upgradeSet)
            set = false;
        createUpDowns(dialog, {{1091, -1, 10000}});
        // For a refinery the storage edit holds the credit increase in percent, so it gets its own
        // range and label, and the scale label is blanked.
        if (options::scratch().buildingClass == objectInfo::BUILDING_CLASS_REFINERY) {
            createUpDowns(dialog, {{kStorageEdit, 0, 1000}});
            dialog.setDlgItemText(kStorageLabel, "Credit Increase (%)");
            dialog.setDlgItemText(kStorageScaleLabel, "");
        } else {
            createUpDowns(dialog, {{kStorageEdit, 0, 9900}});
        }
        createUpDowns(dialog, {{1171, 0, 6}, {1092, 0, 100}, {1095, 1, 7}});
        // Lower end, upper end and start are all 7, so this number is shown but cannot be moved by
        // the up-down.
        dialog.createUpDown(kUpDownStyle, kAvailableTechLevels, kAvailableTechLevels, 7, 7, 7);
        createUpDowns(dialog, {{1093, 0, 7},
                               {1042, 0, 7},
                               {1043, 0, 7},
                               {1094, 0, 7},
                               {1097, 0, 9900},
                               {1045, 0, 1000}});
        options::enableWeaponButtons(dialog, options::scratch().numWeapons);
        // Comes after the up-downs are created, so that their start value does not replace the
        // record's numbers.
        options::showBuildingFields(dialog);
        // Only type 47 has a research-centre dialog behind this button.
        dialog.enableItem(kExtraButton, editedType() == 47);
        return 1;
    }
    case dlgMsgCommand: {
        const int32_t id = int32_t(dlgLowWord(wParam));
        const auto code = dlgNotify(dlgHighWord(wParam));
        if (commonCommand(dialog, id, code))
            return 1;
        if (code == dlgEditChange) {
            for (int32_t i = 0; i < 4; ++i)
                if (id == kUpgradeEdits[i]) {
                    onUpgradeEdit(dialog, i);
                    return 1;
                }
            if (id == kCostEdit) {
                // The order matters: this call estimates with modifier 0, and onCostEdit then
                // estimates again, so the last estimate includes the modifier when it is in use.
                onUpgradeAndRepairCost(dialog, true);
                onCostEdit(dialog);
                return 1;
            }
            return 0;
        }
        if (id == kBuildingClassCombo && code == dlgSelChange) {
            // The new class goes into the scratch record at once, because the lines below and the
            // Builds lists depend on it before OK is pressed.
            options::readBinding(dialog, kBuildingClass);
            const int32_t cls = options::scratch().buildingClass;
            // Classes 2..6 can have a build list. Choosing one enables the button and refreshes an
            // open window; choosing 1 or 7 disables the button and closes the window.
            const bool factory = cls >= 2 && cls <= 6;
            dialog.enableItem(kBuildsButton, factory);
            if (factory)
                fillOpenBuildsWindow();
            else
                closeBuildsWindow();
            return 1;
        }
        if (code != dlgClicked)
            return 0;
        switch (id) {
        case kBuildsButton:
            objectDialog::openBuildsWindow(&dialog);
            return 1;
        case kExtraButton:
            // The type is tested again, so the research dialog does not open for another building
            // even if the click arrives.
            if (editedType() == 47)
                objectDialog::runResearchDialog(dialog.getWindow());
            return 1;
        default:
            return recordButton(dialog, id, kBuildingRecord);
        }
    }
    case dlgMsgClose:
    case dlgMsgDestroy:
        return closeRecordDialog(dialog, kBuildingRecord);
    default:
        return 0;
    }
}

intptr_t editWeaponDialogProc(dlgDialog& dialog, uint32_t message, uintptr_t wParam, intptr_t) {
    switch (message) {
    case dlgMsgInitDialog: {
        dialog.centreOver(nullptr);
        // The three combos take texts 317..339, 354..359 and 360..369, so their rows depend on the
        // order of the game texts.
        fillComboFromTexts(dialog, 1078, 317, 23);
        fillComboFromTexts(dialog, 1080, 354, 6);
        fillComboFromTexts(dialog, 1079, 360, 10);
        const objectOptions& s = options::scratch();
        char caption[96];
        // The precision stops the name at its array's end, and a long caption is cut to fit the
        // buffer. Slots count from 0 but are shown from 1, so slot 0 reads "weapon 1".
        std::snprintf(caption, sizeof caption, "%.*s   weapon %d",
                      int(strnlen(s.name, sizeof s.name)), s.name, options::currentWeapon + 1);
        dialog.setDlgItemText(kCaption, caption);
        // This up-down has an id different from its edit's, which createUpDowns cannot express, so
        // it is created directly.
        dialog.createUpDown(kUpDownStyle, 1099, 1924, 1000, 0, 0);
        createUpDowns(dialog, {{1092, 0, 100},
                               {1093, 0, 100},
                               {1087, -1, 9999},
                               {1103, -15, 90},
                               {1105, -15, 90},
                               {1106, 0, 100},
                               {1086, 0, 100}});
        // Four up-downs share the id 1083, each serving its own edit with the range 0..200.
        for (int32_t edit : {1094, 1095, 1097, 1096})
            dialog.createUpDown(kUpDownStyle, 1083, edit, 200, 0, 0);
        options::showWeaponFields(dialog);
        return 1;
    }
    case dlgMsgCommand: {
        const int32_t id = int32_t(dlgLowWord(wParam));
        const auto code = dlgNotify(dlgHighWord(wParam));
        if (code == dlgEditChange && id == kNumShotsEdit) {
            showSpecialWord(dialog, kNumShots);
            return 1;
        }
        // Restore, OK and Cancel are handled in common with the other record dialogs; any other
        // click is reported as not handled.
        return code == dlgClicked ? recordButton(dialog, id, kWeaponRecord) : 0;
    }
    case dlgMsgClose:
    case dlgMsgDestroy:
        return closeRecordDialog(dialog, kWeaponRecord);
    default:
        return 0;
    }
}

intptr_t flagDialogProc(dlgDialog& dialog, uint32_t message, uintptr_t wParam, intptr_t) {
    switch (message) {
    case dlgMsgInitDialog:
        showCaption(dialog);
        createUpDowns(dialog, {{1091, -1, 10000}, {1097, 0, 9900}, {kStorageEdit, 0, 1000}});
        options::showFlagFields(dialog);
        return 1;
    case dlgMsgCommand: {
        const int32_t id = int32_t(dlgLowWord(wParam));
        const auto code = dlgNotify(dlgHighWord(wParam));
        if (code == dlgEditChange) {
            if (id == kArmourEdit) {
                showSpecialWord(dialog, kArmour);
                return 1;
            }
            if (id == kCostEdit) {
                // False leaves out the sell value, which is shown only for buildings.
                onUpgradeAndRepairCost(dialog, false);
                return 1;
            }
            return 0;
        }
        return code == dlgClicked ? recordButton(dialog, id, kFlagRecord) : 0;
    }
    case dlgMsgClose:
    case dlgMsgDestroy:
        return closeRecordDialog(dialog, kFlagRecord);
    default:
        return 0;
    }
}

intptr_t researchDialogProc(dlgDialog& dialog, uint32_t message, uintptr_t wParam,
                            intptr_t lParam) {
    switch (message) {
    case dlgMsgInitDialog:
        dialog.centreOver(nullptr);
        for (int32_t id : kResearchPercentEdits)
            dialog.createUpDown(kUpDownStyle, id, id, 1000, 0, 0);
        for (int32_t id : kResearchCostEdits)
            dialog.createUpDown(kUpDownStyle, id, id, 10000, 0, 0);
        // The returned control is remembered so that dlgMsgVScroll can recognise it.
        researchLevelUpDown =
            dialog.createUpDown(kUpDownStyle, kResearchLevelEdit, kResearchLevelEdit, 7, 1, 1);
        // The level outlives the dialog, so it is set back to 1 to agree with the up-down's start.
        researchLevel = 1;
        if (theTuning)
            theTuning->showResearchLevel(dialog, researchLevel);
        return 1;
    case dlgMsgVScroll: {
        // Scrolling of the percent and cost edits is ignored, as is the end of a scroll. The null
        // test keeps a message with no up-down from matching while none is remembered.
        if (dlgUpDownOfParam(lParam) != researchLevelUpDown || researchLevelUpDown == nullptr ||
            dlgLowWord(wParam) == dlgScrollEnd)
            return 0;
        // By now the edit already holds the new level, while researchLevel still names the one
        // whose fields are on screen.
        const int32_t level = editNumber(dialog, kResearchLevelEdit);
        // The old level's fields are read before the new level is shown. Going from 3 to 4, the
        // edits are stored for level 3, then researchLevel becomes 4 and its values replace them.
        if (theTuning)
            theTuning->readResearchLevel(dialog, researchLevel);
        // An empty or out-of-range edit, such as 0 or 8, keeps the old level, whose values are
        // then shown again.
        if (level >= 1 && level <= 7)
            researchLevel = level;
        if (theTuning)
            theTuning->showResearchLevel(dialog, researchLevel);
        return 1;
    }
    case dlgMsgCommand: {
        if (dlgHighWord(wParam) != dlgClicked)
            return 0;
        switch (int32_t(dlgLowWord(wParam))) {
        case dlgIDOK:
            // Only the level on screen still has to be read; the others were read when the up-down
            // left them.
            if (theTuning)
                theTuning->readResearchLevel(dialog, researchLevel);
            dialog.endDialog(dlgIDOK);
            return 1;
        case kCancelButton:
            dialog.endDialog(kCancelButton);
            return 1;
        default:
            return 0;
        }
    }
    case dlgMsgClose:
    case dlgMsgDestroy:
        // The control goes away with the dialog, so no later scroll message may be compared with
        // it.
        researchLevelUpDown = nullptr;
        endOnce(dialog, 0);
        return 1;
    default:
        return 0;
    }
}

intptr_t buildsDialogProc(dlgDialog& dialog, uint32_t message, uintptr_t wParam, intptr_t) {
    switch (message) {
    case dlgMsgInitDialog:
        if (theTuning)
            theTuning->fillBuildsLists(dialog);
        return 1;
    case dlgMsgCommand:
        // OK is the only command that closes this window; it then shares the path of close and
        // destroy.
        if (dlgLowWord(wParam) != uint32_t(kOkButton) || dlgHighWord(wParam) != dlgClicked)
            return 0;
        [[fallthrough]];
    case dlgMsgClose:
    case dlgMsgDestroy:
        // The pointer is cleared only if it still names this window. closeBuildsWindow has cleared
        // it already, and it may name a newer window by then.
        if (options::editor().buildsWindow == &dialog)
            options::editor().buildsWindow = nullptr;
        endOnce(dialog, 0);
        return 1;
    default:
        return 0;
    }
}

// ---- the openers -------------------------------------------------------------------------------

int32_t objectDialog::runUnitDialog(winHandle parent) {
    // Returns after the dialog has ended, with kOkButton, kCancelButton, or 0 when it was closed
    // another way.
    return dlgDialogBox(*layoutOf(kUnitDialog), parent, editUnitDialogProc);
}

int32_t objectDialog::runBuildingDialog(winHandle parent) {
    return dlgDialogBox(*layoutOf(kBuildingDialog), parent, editBuildingDialogProc);
}

int32_t objectDialog::runWeaponDialog(winHandle parent, int32_t slot) {
    // The slot is set before the dialog opens, because its caption uses it. A slot outside the
    // table, such as -1 or 6, is taken as 0.
    options::currentWeapon = slot >= 0 && slot < kWeaponSlots ? slot : 0;
    return dlgDialogBox(*layoutOf(kWeaponDialog), parent, editWeaponDialogProc);
}

int32_t objectDialog::runFlagDialog(winHandle parent) {
    return dlgDialogBox(*layoutOf(kFlagDialog), parent, flagDialogProc);
}

int32_t objectDialog::runResearchDialog(winHandle parent) {
    return dlgDialogBox(*layoutOf(kResearchDialog), parent, researchDialogProc);
}

// Returns the open Builds window, or null if it could not be created. beside may be null, and the
// window then stays where it was created.
dlgDialog* objectDialog::openBuildsWindow(dlgDialog* beside) {
    optionEditorState& state = options::editor();
    // One Builds window at a time: a second press fills the open one again.
    if (state.buildsWindow && dlgIsModelessLive(state.buildsWindow)) {
        fillOpenBuildsWindow();
        return state.buildsWindow;
    }
    state.buildsWindow = dlgCreateDialog(*layoutOf(kBuildsWindow), mainWindow, buildsDialogProc);
    if (state.buildsWindow && beside) {
        const winRect next = beside->getWindowRect();
        // Places the window 5 to the right of the other dialog with the tops level: a left edge of
        // 100 and a width of 400 give 505. A dialog without a width gives no position to go by, so
        // nothing is moved.
        if (next.width() > 0)
            state.buildsWindow->moveWindow(next.left + next.width() + 5, next.top);
    }
    return state.buildsWindow;
}
