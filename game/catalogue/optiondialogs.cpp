// The tuning dialogs: Options (114) edits the global tuning record with an up-down on every
// number, Edit Objects (116) lists the option slots by category and opens the object dialogs
// for one of them; their openers, the Level edit's key hook and the preselection from the
// local selection.
#include "catalogue/objectdialogs.h"
#include "catalogue/options.h"

#include "catalogue/tuningvalues.h"
#include "shell/gateway.h"
#include "shell/jx.h"
#include "shell/wininit.h"
#include "world/comandob.h"
#include "world/objecthandler.h"
#include "world/objindex.h"

#include "dlgcontrols.h"
#include "dlgprocdialog.h"
#include "oxrendercontext.h"
#include "winwindow.h"

#include <cstdlib>
#include <string>

#include "oxlockstep.h"

namespace {

// ---- Options (114) -------------------------------------------------------------------------------

enum : int32_t {
    // Ids of the controls in dialog 114. The layout table repeats them as bare numbers, so both
    // have to change together. An id counts only within its own dialog: 1077 is a check box here
    // and the category combo in Edit Objects.
    kLevelEdit = 1026,
    kMultiplierEdit = 1027,
    kStartCreditsEdit = 1035,
    kMaxCreditsEdit = 1039,
    kManufactureEdit = 1043,
    kUpgradeRateEdit = 1048,
    kRepairRateEdit = 1049,
    kSellRateEdit = 1050,
    kUpgradeCostEdit = 1055,
    kRepairCostEdit = 1056,
    kSellCostEdit = 1057,
    kTerritoryEdit = 1059,
    kPercentPerTerritoryEdit = 1061,
    kSecondsPerBlockEdit = 1063,
    kMinAngleEdit = 1064,
    kMaxAngleEdit = 1065,
    kTerritorySizeCheck = 1070,
    kReceiptDelayCheck = 1071,
    kDieOnCaptureCheck = 1077,
    kDieOnManufactureCheck = 1073,
    kRemoveOnZeroEnergyCheck = 1074,
    // Edit Objects has 4 for Save and 5 for Restore, the reverse of these two, so the constants
    // can't be shared. OK and Cancel below have the same ids in both dialogs and serve both
    // command handlers.
    kSaveButton = 5,
    kRestoreButton = 4,
    kOkButton = 1100,
    kCancelButton = 1101,
};

// With wrapping, a step past one bound lands on the other: Level goes from 7 to 1. The buddy style
// puts each new position into the edit, and scrollOptionsField counts on that when it reads the
// Level edit back.
constexpr uint32_t kUpDownStyle =
    dlgUpDownWrap | dlgUpDownSetBuddyInt | dlgUpDownAlignRight | dlgUpDownArrowKeys;

// One numeric edit of the Options dialog: its up-down's bounds and where its number goes.
struct OptionsField {
    int32_t edit;
    // The position the up arrow moves towards, not necessarily the larger number: the angles have
    // 0 here and 90 in lower.
    int32_t upper;
    int32_t lower;
    int32_t globalOptions::*field; // null: the level, the multiplier or an angle
    int32_t scale;                 // the record holds the position times this
};

// A row with a null field needs its own case in both shownPosition and scrollOptionsField, because
// their default branches go through the member pointer. Upper bound times scale equals the limit
// in readGlobalsDialog: 5000 x 10 for the sell rate is the 50000 there.
const OptionsField kOptionsFields[] = {
    {kLevelEdit, 7, 1, nullptr, 1},
    {kMultiplierEdit, 9900, 0, nullptr, 10},
    {kStartCreditsEdit, 9900, 0, &globalOptions::startCredits, 10},
    {kMaxCreditsEdit, 9900, 0, &globalOptions::maxCredits, 10},
    {kManufactureEdit, 10000, 0, &globalOptions::manufactureCreditsPerMinute, 1},
    {kUpgradeRateEdit, 10000, 0, &globalOptions::upgradeCreditsPerMinute, 1},
    {kRepairRateEdit, 10000, 0, &globalOptions::repairCreditsPerMinute, 1},
    {kSellRateEdit, 5000, 0, &globalOptions::sellCreditsPerMinute, 10},
    {kUpgradeCostEdit, 1000, 0, &globalOptions::upgradeCostPercent, 1},
    {kRepairCostEdit, 1000, 0, &globalOptions::repairCostPercent, 1},
    {kSellCostEdit, 1000, 0, &globalOptions::sellCostPercent, 1},
    {kTerritoryEdit, 10000, 0, &globalOptions::territoryCreditsPerMinute, 1},
    {kPercentPerTerritoryEdit, 1000, 0, &globalOptions::percentPerExtraTerritory, 1},
    {kSecondsPerBlockEdit, 600, 0, &globalOptions::secondsPerCreditBlock, 1},
    // The angles' up arrow lowers the value.
    {kMinAngleEdit, 0, 90, nullptr, 1},
    {kMaxAngleEdit, 0, 90, nullptr, 1},
};
constexpr int32_t kOptionsFieldCount = int32_t(std::size(kOptionsFields));

// The up-downs of the Options dialog while it is open, in the order of kOptionsFields: scroll
// messages are told apart by these handles.
dlgUpDown* optionsUpDowns[kOptionsFieldCount] = {};

// Empty slots are skipped, so a zero handle, or any handle once Destroy has cleared the array,
// gives -1 and the scroll is ignored.
int32_t fieldOfUpDown(intptr_t handle) {
    for (int32_t i = 0; i < kOptionsFieldCount; ++i)
        if (optionsUpDowns[i] && reinterpret_cast<intptr_t>(optionsUpDowns[i]) == handle)
            return i;
    return -1;
}

uint32_t editNumber(dlgDialog& dialog, int32_t id) {
    return options::readUnsignedEdit(dialog, id);
}

// min(edit x factor, most), the product formed wide.
int32_t scaledEdit(dlgDialog& dialog, int32_t id, uint64_t factor, uint64_t most) {
    // An edit of 12000 with factor 10 and limit 99000 gives 120000 and is stored as 99000. The
    // largest number the edit reader returns, 4294967295, still fits after the factor 10, so the
    // limit is compared with the true product.
    const uint64_t v = uint64_t(editNumber(dialog, id)) * factor;
    return int32_t(v > most ? most : v);
}

float angleEdit(dlgDialog& dialog, int32_t id) {
    // The limit is applied while the number is unsigned, so a huge entry becomes 90. Nothing
    // negative can arrive, because the edit reader stops at a minus sign and returns 0.
    const uint32_t v = editNumber(dialog, id);
    return float(v > 90u ? 90u : v);
}

// The wide parameter takes the signed currentTechLevel and the unsigned edit numbers without
// changing either. It guards the indexing of techLevel with level - 1, so it has to be asked
// first.
bool isLevel(int64_t level) {
    return level >= 1 && level <= 7;
}

// The position the Options dialog shows for a field of the record.
int32_t shownPosition(const globalOptions& g, const OptionsField& f) {
    switch (f.edit) {
    case kLevelEdit:
        return currentTechLevel;
    case kMultiplierEdit:
        return isLevel(currentTechLevel) ? g.techLevel[currentTechLevel - 1] / 10 : 0;
    case kPercentPerTerritoryEdit:
        // 0 is only what the edit shows while the flag is off. The stored percent is not touched,
        // so it can come back when the flag is switched on.
        return g.useTerritorySizeMultiplier == 1 ? g.percentPerExtraTerritory : 0;
    case kSecondsPerBlockEdit:
        return g.useCreditReceiptDelay == 1 ? g.secondsPerCreditBlock : 0;
    case kMinAngleEdit:
        return int32_t(g.cameraMinAngle);
    case kMaxAngleEdit:
        return int32_t(g.cameraMaxAngle);
    default:
        // A record value of 1500 with scale 10 shows as 150. The integer division drops a
        // remainder, so 1234 shows as 123.
        return g.*f.field / f.scale;
    }
}

void showChecks(dlgDialog& dialog, const globalOptions& g) {
    dialog.setCheck(kTerritorySizeCheck, g.useTerritorySizeMultiplier == 1);
    dialog.setCheck(kReceiptDelayCheck, g.useCreditReceiptDelay == 1);
    dialog.setCheck(kDieOnCaptureCheck, g.robotDiesOnFlagCapture == 1);
    dialog.setCheck(kDieOnManufactureCheck, g.robotDiesOnBuildingManufacture == 1);
    dialog.setCheck(kRemoveOnZeroEnergyCheck, g.buildingRemovedOnZeroEnergy == 1);
}

// Every control as at opening: the up-downs (and with them their edits) and the check boxes.
void showGlobalsDialog(dlgDialog& dialog, const globalOptions& g) {
    // Works only between initOptionsDialog, which stores the up-down handles, and Destroy, which
    // clears them.
    for (int32_t i = 0; i < kOptionsFieldCount; ++i)
        dialog.setUpDownPos(optionsUpDowns[i], shownPosition(g, kOptionsFields[i]));
    showChecks(dialog, g);
}

void initOptionsDialog(dlgDialog& dialog, globalOptions& g) {
    // Paired with setEngineFlag in endOptionsDialog, so a new button that closes the dialog has to
    // go through that function and not call endDialog itself.
    if (renderContext)
        renderContext->clearEngineFlag();
    centre_window(dialog.getWindow());
    for (int32_t i = 0; i < kOptionsFieldCount; ++i) {
        const OptionsField& f = kOptionsFields[i];
        // Stored under the row's own index, because fieldOfUpDown returns the array index and its
        // caller uses it directly on kOptionsFields.
        optionsUpDowns[i] = dialog.createUpDown(kUpDownStyle, f.edit, f.edit, f.upper, f.lower,
                                                shownPosition(g, f));
    }
    showChecks(dialog, g);
    dialog.setKeyHook(kLevelEdit, options::techLevelKeyHook);
}

// A scroll of one of the Options dialog's up-downs to position p.
void scrollOptionsField(dlgDialog& dialog, globalOptions& g, int32_t field, int32_t p) {
    optionEditorState& state = options::editor();
    const OptionsField& f = kOptionsFields[field];
    switch (f.edit) {
    case kLevelEdit: {
        // The Multiplier's number belongs to the level shown before the scroll.
        if (isLevel(state.previousLevel))
            g.techLevel[state.previousLevel - 1] = int32_t(
                std::min<uint64_t>(uint64_t(editNumber(dialog, kMultiplierEdit)) * 10, 99000));
        // The old Multiplier number had to be stored first, since the edit is overwritten below.
        // With level 2 at 150, a step to 3 sets techLevel[1] to 1500 and then shows techLevel[2] /
        // 10. A number above 7 is remembered as 0, which isLevel refuses, so the next scroll
        // stores nothing for it.
        const uint32_t level = editNumber(dialog, kLevelEdit);
        state.previousLevel = int32_t(level > 7 ? 0 : level);
        if (isLevel(level))
            dialog.setUpDownPos(dialog.upDownOf(kMultiplierEdit), g.techLevel[level - 1] / 10);
        break;
    }
    case kMultiplierEdit: {
        // The new multiplier belongs to the level in the Level edit. previousLevel is set to the
        // same level, so that the next Level scroll stores the Multiplier's number in the same
        // place.
        const uint32_t level = editNumber(dialog, kLevelEdit);
        if (isLevel(level)) {
            g.techLevel[level - 1] = p * 10;
            state.previousLevel = int32_t(level);
        }
        break;
    }
    case kPercentPerTerritoryEdit:
        // While the flag is off the edit shows 0 and not the stored percent. Taking p then would
        // overwrite a value the user can't see, so the scroll is dropped. The seconds below follow
        // the same rule.
        if (g.useTerritorySizeMultiplier == 1)
            g.percentPerExtraTerritory = p;
        break;
    case kSecondsPerBlockEdit:
        if (g.useCreditReceiptDelay == 1)
            g.secondsPerCreditBlock = p;
        break;
    case kMinAngleEdit:
        g.cameraMinAngle = float(p);
        break;
    case kMaxAngleEdit:
        g.cameraMaxAngle = float(p);
        break;
    default:
        g.*f.field = p * f.scale;
        break;
    }
}

// A flag with an edit that shows its value only while the flag is on.
void toggleDependentFlag(dlgDialog& dialog, int32_t check, uint8_t& flag, int32_t value,
                         int32_t edit) {
    // Only the flag and the shown number change. With a stored percent of 25, switching off shows
    // 0 and switching on again shows 25.
    flag = dialog.getCheck(check) == 1 ? 1 : 0;
    dialog.setUpDownPos(dialog.upDownOf(edit), flag == 1 ? value : 0);
}

void giveTheGameTheFocus() {
    if (winIsWindow(mainWindow))
        winRaise(mainWindow);
}

// Every way out of the Options dialog gives the game its drawing back.
void endOptionsDialog(dlgDialog& dialog, int32_t result) {
    if (renderContext)
        renderContext->setEngineFlag();
    dialog.endDialog(result);
    giveTheGameTheFocus();
}

// Returns true for a handled command, which optionsDialogProc turns into 1. Check boxes and arrow
// scrolls write into the record at once, while a typed number waits until Save or OK reads the
// edits. A typed Multiplier is also stored when the Level is scrolled.
bool optionsCommand(dlgDialog& dialog, options& tuning, int32_t id, uint32_t code) {
    globalOptions& g = *tuning.getGlobals();
    if (code != dlgClicked)
        return false;
    switch (id) {
    case kTerritorySizeCheck:
        toggleDependentFlag(dialog, id, g.useTerritorySizeMultiplier, g.percentPerExtraTerritory,
                            kPercentPerTerritoryEdit);
        return true;
    case kReceiptDelayCheck:
        toggleDependentFlag(dialog, id, g.useCreditReceiptDelay, g.secondsPerCreditBlock,
                            kSecondsPerBlockEdit);
        return true;
    case kDieOnCaptureCheck:
        g.robotDiesOnFlagCapture = dialog.getCheck(id) == 1 ? 1 : 0;
        return true;
    case kDieOnManufactureCheck:
        g.robotDiesOnBuildingManufacture = dialog.getCheck(id) == 1 ? 1 : 0;
        return true;
    case kRemoveOnZeroEnergyCheck:
        g.buildingRemovedOnZeroEnergy = dialog.getCheck(id) == 1 ? 1 : 0;
        return true;
    case kRestoreButton:
        // Gathering comes first because g refers to this same record and showGlobalsDialog takes
        // every position from it.
        tuning.gatherGlobals();
        showGlobalsDialog(dialog, g);
        return true;
    case kSaveButton:
        // The edits are read before applying, or numbers typed without using the arrows would be
        // left out. Save also writes the script and keeps the dialog open; OK applies and closes
        // without writing it.
        tuning.readGlobalsDialog(dialog);
        tuning.applyGlobals();
        tuning.saveScript();
        return true;
    case kOkButton:
        tuning.readGlobalsDialog(dialog);
        tuning.applyGlobals();
        endOptionsDialog(dialog, kOkButton);
        return true;
    case kCancelButton:
        // Scrolls and check boxes have already changed the record by now, so closing alone would
        // leave those edits in it.
        tuning.gatherGlobals();
        endOptionsDialog(dialog, kCancelButton);
        return true;
    default:
        return false;
    }
}

// ---- Edit Objects (116) --------------------------------------------------------------------------

enum : int32_t {
    kCategoryCombo = 1077,
    kSubCategoryCombo = 1078,
    // optioneditor.cpp keeps its own constant for this list and the layout has the bare number;
    // all three have to stay equal.
    kObjectList = 1034,
    kEditButton = 1102,
    kFlagsButton = 1103,
    kSaveAllButton = 4,
    kRestoreAllButton = 5,
};

// Lies outside the building range 32 to 70, so it is tested separately. The Buildings and Not set
// filters both leave it out of the list; the Flags button finds its slot by type instead.
constexpr OBJ_TYPE kFlagType = 138;

// Both ends belong to the range. optioneditor.cpp has the same test for its filter, and the two
// have to agree, or a slot listed as a building could open the unit dialog.
bool isBuildingType(OBJ_TYPE type) {
    return type >= 32 && type <= 70;
}

// The order of the rows is their meaning: editObjectsCommand stores the chosen row number as
// category or sub-category, and passesFilter compares those numbers. A new row therefore belongs
// at the end, with a case in the filter.
void fillCombo(dlgDialog& dialog, int32_t id, std::initializer_list<const char*> rows,
               int32_t selected) {
    dlgComboBox combo;
    combo.attach(&dialog, id);
    combo.resetContent();
    for (const char* row : rows)
        combo.addString(row);
    combo.setCurSel(selected);
}

// Edit or a double click: the object dialog for the listed slot, by the category filter.
void editListedObject(dlgDialog& dialog, options& tuning) {
    // Sets currentIndex from the chosen line, or to kEntries when there is none, which the range
    // test below refuses. beginObjectEdit stands last in that test, so it runs only for a valid
    // slot.
    options::selectListedObject(dialog);
    const int32_t index = options::editor().currentIndex;
    const optionEditorEntry* entry = options::getEntry(index);
    // A line that names no slot opens nothing.
    if (index < 0 || index >= options::kEntries || !entry || !tuning.beginObjectEdit(index))
        return;
    bool building = false;
    switch (options::editor().category) {
    case 0:
        building = true;
        break;
    case 1:
        building = false;
        break;
    default:
        // The Not set list mixes buildings and units that have no class, so the type has to
        // decide: 40 opens the building dialog, 100 the unit dialog.
        building = isBuildingType(entry->type) || entry->type == kFlagType;
        break;
    }
    if (building)
        objectDialog::runBuildingDialog(mainWindow);
    else
        objectDialog::runUnitDialog(mainWindow);
}

void editFlag(options& tuning) {
    // Looked up by type, so it works under any filter and with no line chosen.
    const int32_t index = options::findEntryByType(kFlagType);
    if (index < 0 || !tuning.beginObjectEdit(index))
        return;
    objectDialog::runFlagDialog(mainWindow);
}

bool editObjectsCommand(dlgDialog& dialog, options& tuning, int32_t id, uint32_t code) {
    optionEditorState& state = options::editor();
    if (id == kCategoryCombo || id == kSubCategoryCombo) {
        if (code != dlgSelEndOk)
            return false;
        const dlgControlState* combo = dialog.control(id);
        const int32_t chosen = combo ? combo->selection : -1;
        // Without a chosen row the message still counts as handled, and the filter and the list
        // stay as they are.
        if (chosen < 0)
            return true;
        if (id == kCategoryCombo) {
            state.category = uint8_t(chosen);
            dialog.enableItem(kSubCategoryCombo, state.category == 1);
        } else {
            state.subCategory = uint8_t(chosen);
        }
        // Has to follow the change of state, because the list is filtered by what editor() holds
        // and not by the combos.
        tuning.fillObjectList(dialog);
        return true;
    }
    if (id == kObjectList) {
        if (code != dlgDoubleClick)
            return false;
        editListedObject(dialog, tuning);
        return true;
    }
    if (code != dlgClicked)
        return false;
    switch (id) {
    case kEditButton:
        editListedObject(dialog, tuning);
        return true;
    case kFlagsButton:
        editFlag(tuning);
        return true;
    case kSaveAllButton:
        tuning.applyAll();
        tuning.saveScript();
        return true;
    case kRestoreAllButton:
        tuning.gatherAll();
        // The scratch record is a separate copy, so without this step it would keep the values
        // from before the gather. If currentIndex has no record, the scratch is left alone.
        if (objectOptions* record = tuning.getObject(state.currentIndex))
            options::scratch().copy(*record);
        return true;
    case kOkButton:
        tuning.applyAll();
        // The world's objects take the new values (and the class tables are built again).
        if (theObjectHandler)
            theObjectHandler->applyTuning();
        dialog.endDialog(kOkButton);
        giveTheGameTheFocus();
        return true;
    case kCancelButton:
        // The records keep their edits until the next gather.
        dialog.endDialog(kCancelButton);
        giveTheGameTheFocus();
        return true;
    default:
        return false;
    }
}

void initEditObjectsDialog(dlgDialog& dialog, options& tuning) {
    optionEditorState& state = options::editor();
    centre_window(dialog.getWindow());
    // The order matters. The preselection reads a record's unit class, so the records are gathered
    // first. The list is then filtered by the category just chosen and selects the preselected
    // type. Only after that is the type cleared, so that a later refill starts at its first row.
    // The combos come last and show the final categories.
    tuning.gatherAll();
    tuning.preselectFromSelection();
    tuning.fillObjectList(dialog);
    state.preselectedType = 0;
    fillCombo(dialog, kCategoryCombo, {"Buildings", "Units", "Not set"}, state.category);
    fillCombo(dialog, kSubCategoryCombo, {"Air", "Ground Vehicle", "Ground Robot", "Sea"},
              state.subCategory);
    dialog.enableItem(kSubCategoryCombo, state.category != 0);
    winShowCursor(true);
}

} // namespace

void options::readGlobalsDialog(dlgDialog& dialog) {
    // Only the multiplier of the level on show is read; the other levels got theirs when they were
    // scrolled away from. With a Level outside 1 to 7 no multiplier is written.
    const uint32_t level = editNumber(dialog, kLevelEdit);
    if (isLevel(level))
        globals.techLevel[level - 1] = scaledEdit(dialog, kMultiplierEdit, 10, 99000);
    // The limits are applied again here because a typed number has not passed through the
    // up-down's bounds.
    globals.startCredits = scaledEdit(dialog, kStartCreditsEdit, 10, 99000);
    globals.maxCredits = scaledEdit(dialog, kMaxCreditsEdit, 10, 99000);
    globals.manufactureCreditsPerMinute = scaledEdit(dialog, kManufactureEdit, 1, 10000);
    globals.upgradeCreditsPerMinute = scaledEdit(dialog, kUpgradeRateEdit, 1, 10000);
    globals.repairCreditsPerMinute = scaledEdit(dialog, kRepairRateEdit, 1, 10000);
    globals.territoryCreditsPerMinute = scaledEdit(dialog, kTerritoryEdit, 1, 10000);
    globals.sellCreditsPerMinute = scaledEdit(dialog, kSellRateEdit, 10, 50000);
    globals.upgradeCostPercent = scaledEdit(dialog, kUpgradeCostEdit, 1, 1000);
    globals.repairCostPercent = scaledEdit(dialog, kRepairCostEdit, 1, 1000);
    globals.sellCostPercent = scaledEdit(dialog, kSellCostEdit, 1, 1000);
    // A value whose flag is off keeps what it was: its edit shows 0 then.
    if (globals.useTerritorySizeMultiplier == 1)
        globals.percentPerExtraTerritory = scaledEdit(dialog, kPercentPerTerritoryEdit, 1, 1000);
    if (globals.useCreditReceiptDelay == 1)
        globals.secondsPerCreditBlock = scaledEdit(dialog, kSecondsPerBlockEdit, 1, 600);
    globals.cameraMinAngle = angleEdit(dialog, kMinAngleEdit);
    globals.cameraMaxAngle = angleEdit(dialog, kMaxAngleEdit);
}

void options::showTechLevel(dlgDialog& dialog) {
    // Replaces all seven multipliers in the record with those of techLevelTable, so edits not yet
    // applied are lost. The two edits then get their text directly, with 0 as the Multiplier when
    // the current level is outside 1 to 7.
    for (int32_t i = 0; i < 7; ++i)
        globals.techLevel[i] = techLevelTable[i];
    dialog.setDlgItemText(kLevelEdit, std::to_string(currentTechLevel).c_str());
    const int32_t value =
        isLevel(currentTechLevel) ? globals.techLevel[currentTechLevel - 1] / 10 : 0;
    dialog.setDlgItemText(kMultiplierEdit, std::to_string(value).c_str());
}

intptr_t optionsDialogProc(dlgDialog& dialog, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (message == 0 || !theTuning)
        return 0;
    optionEditorState& state = options::editor();
    // Done before the switch, so that the first Level scroll already has a level to store the
    // Multiplier's number under.
    if (!state.previousLevelSet) {
        state.previousLevel = currentTechLevel;
        state.previousLevelSet = true;
    }
    globalOptions& g = *theTuning->getGlobals();
    switch (message) {
    case dlgMsgInitDialog:
        initOptionsDialog(dialog, g);
        return 1;
    case dlgMsgVScroll: {
        // The message that ends a scroll brings no new position, so it is answered before a field
        // is looked up.
        if (dlgLowWord(wParam) == dlgScrollEnd)
            return 1;
        const int32_t field = fieldOfUpDown(lParam);
        if (field >= 0)
            scrollOptionsField(dialog, g, field, dlgScrollPosition(wParam));
        return 1;
    }
    case dlgMsgCommand:
        // The low word is the control's id and the high word its notification code.
        return optionsCommand(dialog, *theTuning, int32_t(dlgLowWord(wParam)), dlgHighWord(wParam))
                   ? 1
                   : 0;
    case dlgMsgClose:
        endOptionsDialog(dialog, 0);
        return 1;
    case dlgMsgDestroy:
        dialog.endDialog(0);
        // The controls go away with the dialog. A handle left here could be taken for one of the
        // next opening's up-downs.
        for (dlgUpDown*& u : optionsUpDowns)
            u = nullptr;
        return 1;
    case dlgMsgPaint:
        return 1;
    default:
        return 0;
    }
}

intptr_t editObjectsDialogProc(dlgDialog& dialog, uint32_t message, uintptr_t wParam,
                               intptr_t lParam) {
    (void)lParam;
    if (message == 0 || !theTuning)
        return 0;
    switch (message) {
    case dlgMsgInitDialog:
        initEditObjectsDialog(dialog, *theTuning);
        return 1;
    case dlgMsgCommand:
        return editObjectsCommand(dialog, *theTuning, int32_t(dlgLowWord(wParam)),
                                  dlgHighWord(wParam))
                   ? 1
                   : 0;
    case dlgMsgClose:
        winShowCursor(false);
        dialog.endDialog(0);
        giveTheGameTheFocus();
        return 1;
    case dlgMsgDestroy:
        winShowCursor(false);
        dialog.endDialog(0);
        return 1;
    default:
        return 0;
    }
}

intptr_t options::techLevelKeyHook(dlgDialog& dialog, int32_t controlId, uint32_t message,
                                   uintptr_t wParam, intptr_t lParam) {
    (void)wParam;
    (void)lParam;
    if (message != dlgMsgKeyDown && message != dlgMsgKeyUp && message != dlgMsgChar)
        return 0;
    if (controlId != kLevelEdit)
        return 1;
    // After a key message the Multiplier follows the level: 3 shows techLevel[2] / 10. A number
    // outside 1 to 7 puts currentTechLevel back into the Level edit and leaves the Multiplier as
    // it is.
    const uint32_t level = editNumber(dialog, kLevelEdit);
    if (isLevel(level) && theTuning)
        dialog.setDlgItemText(
            kMultiplierEdit,
            std::to_string(theTuning->getGlobals()->techLevel[level - 1] / 10).c_str());
    else
        dialog.setDlgItemText(kLevelEdit, std::to_string(currentTechLevel).c_str());
    return 0;
}

void options::preselectFromSelection() {
    optionEditorState& state = editor();
    oxCList<uint32_t>& selection = commandObj::selectionList;
    // Removes ids without an object from the front of the real selection list, not from a copy.
    // Afterwards the list is empty or its first id has an object, which the type lookup below
    // relies on. Later ids are not checked.
    while (selection.count > 0 && !obj_index_list::getObject(int32_t(selection[0])))
        selection.removeAt(0);
    if (selection.count == 0) {
        state.preselectedType = 0;
        return;
    }
    const OBJ_TYPE type = obj_index_list::getObject(int32_t(selection[0]))->type;
    // Set even when the type has no slot. The categories then stay as they were, and the list
    // selects its first row unless it finds the type.
    state.preselectedType = type;
    const int32_t index = findEntryByType(type);
    objectInfo* info = type >= 0 && type < kObjectTypes ? objectInfoTable[type] : nullptr;
    if (index < 0 || !info)
        return;
    state.currentIndex = index;
    if (isBuildingType(type) || type == kFlagType) {
        state.category = info->getBuildingClassType() != 0 ? 0 : 2;
        return;
    }
    if (info->getUnitClassType() == 0) {
        state.category = 2;
        return;
    }
    state.category = 1;
    // Has to group the classes exactly as passesFilter does, or the preselected object would be
    // missing from its own list. Class 3, for example, gives sub-category 1, which lists classes 2
    // and 3.
    switch (records[index].unitClass) {
    case 1:
        state.subCategory = 0;
        break;
    case 2:
    case 3:
        state.subCategory = 1;
        break;
    case 4:
    case 6:
        state.subCategory = 2;
        break;
    case 5:
        state.subCategory = 3;
        break;
    default:
        break; // class 0 leaves the sub-category as it was
    }
}

void options::showOptionsDialog() {
    // Neither dialog opens in a network game; the request is dropped without a message.
    if (isNetworkGame())
        return;
    winShowCursor(true);
    dlgDialogBox(optionsDialogLayout, mainWindow, optionsDialogProc);
    winShowCursor(false);
}

void options::showEditObjectsDialog() {
    if (isNetworkGame())
        return;
    winShowCursor(true);
    dlgDialogBox(editObjectsDialogLayout, mainWindow, editObjectsDialogProc);
    winShowCursor(false);
}
