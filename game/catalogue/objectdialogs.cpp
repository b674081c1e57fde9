// The object dialogs' fields: what each of the unit, building, weapon and flag dialogs shows of
// the scratch record, what its Restore takes back from the option record, and the time
// estimates and cost displays beside the fields.
#include "catalogue/objectdialogs.h"

#include "catalogue/options.h"
#include "catalogue/tuningvalues.h"
#include "world/comtimer.h"

#include "dlgdialog.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "oxlockstep.h"

namespace {

using namespace objectDialog;

// T and N are deduced from both arrays, so two fields of different type or length fail to compile
// instead of being copied short. The whole array is copied, not just the element of the current
// weapon slot.
template <class T, size_t N> void take(T (&to)[N], const T (&from)[N]) {
    std::copy(from, from + N, to);
}

// Shows a binding's value without changing whether its control is enabled.
void showValue(dlgDialog& dialog, int32_t index) {
    const int32_t control = options::getBinding(index).control;
    // Has to be read before showBinding, which may change the state; afterwards the earlier one
    // could no longer be told.
    const bool enabled = dialog.isItemEnabled(control);
    options::showBinding(dialog, index, true);
    if (!enabled)
        dialog.enableItem(control, false);
}

// Shows the bindings in the order listed, with the same care for disabled controls as showValue.
void showValues(dlgDialog& dialog, std::initializer_list<int32_t> indices) {
    for (int32_t i : indices)
        showValue(dialog, i);
}

// Shows a byte binding whose 0 means "not available" as "N/A".
void showByteOrNotAvailable(dlgDialog& dialog, int32_t index) {
    // The number goes in first and "N/A" is written over it. In the other order the number would
    // replace the word.
    showValue(dialog, index);
    const optionBinding& b = options::getBinding(index);
    // Tests the record, not the control's text. The cast reads one byte, so the index must be that
    // of a byte field: a tech level of 0 gives "N/A", one of 3 keeps its number.
    if (*static_cast<const uint8_t*>(b.fieldIn(options::scratch())) == 0)
        dialog.setDlgItemText(b.control, "N/A");
}

// "Use modifier" from the record; the modifier edit is usable only while it is checked.
void showUseModifier(dlgDialog& dialog) {
    showValue(dialog, kUseModifier);
    // This is where the modifier edit's state is decided from the record. Showing kModifier
    // through showValue leaves the state alone, so the two calls may come in either order.
    dialog.enableItem(kModifierEdit, options::scratch().useBuildTimeMultiplier != 0);
}

} // namespace

// ---- what the dialogs share --------------------------------------------------------------------

namespace objectDialog {

int32_t peekBinding(dlgDialog& dialog, int32_t index) {
    // Read exactly as OK would read it (special words, ranges), then the record is put back.
    objectOptions& s = options::scratch();
    // readBinding writes into the scratch record itself, so the copy has to be taken before it
    // runs.
    objectOptions saved;
    saved.copy(s);
    options::readBinding(dialog, index);
    const optionBinding& b = options::getBinding(index);
    const void* field = b.fieldIn(s);
    int32_t value;
    // The one-byte kinds are widened without a sign and give 0 to 255, so a stored 255 comes back
    // as 255 and not as -1. The remaining kinds are read as four raw bytes, so their field must be
    // at least that long.
    switch (b.value) {
    case optionBinding::Byte:
    case optionBinding::WeaponByte:
    case optionBinding::Bool:
    case optionBinding::WeaponBool:
        value = *static_cast<const uint8_t*>(field);
        break;
    default:
        std::memcpy(&value, field, sizeof value);
        break;
    }
    // Comes after the value is taken, because field points into this same record and would
    // otherwise yield the old content.
    s.copy(saved);
    return value;
}

// Swaps a typed number for its word. Typing 100 into the max available edit makes peekBinding
// answer 100, and the text becomes "Max."; typing 50 leaves the edit as it is.
void showSpecialWord(dlgDialog& dialog, int32_t index) {
    const char* word = nullptr;
    int32_t means = 0;
    switch (index) {
    case kArmour:
    case kNumShots:
        word = index == kArmour ? "Total" : "Cont.";
        means = -1;
        break;
    case kMaxAvailable:
        word = "Max.";
        means = 100;
        break;
    default:
        return;
    }
    const int32_t control = options::getBinding(index).control;
    // The text is compared first, so a control that already shows its word is neither read through
    // the scratch record nor written again.
    if (dialog.getDlgItemText(control) != word && peekBinding(dialog, index) == means)
        dialog.setDlgItemText(control, word);
}

std::string estimateText(int32_t slot) {
    // An estimate takes four integers, so slot 3 starts at element 12. A slot outside 0 to 4 falls
    // back to slot 0, which keeps the pointer inside the five estimates.
    const int32_t* e = options::editor().estimates + 4 * (slot >= 0 && slot < 5 ? slot : 0);
    char text[48];
    // The first three of the four integers are shown: 1, 5 and 9 give "01 : 05 : 09". Larger
    // values are not cut, and three full-width integers with their separators still fit the 48
    // characters.
    std::snprintf(text, sizeof text, "%02d : %02d : %02d", e[0], e[1], e[2]);
    return text;
}

void showEstimate(dlgDialog& dialog, int32_t id, int32_t slot) {
    dialog.setDlgItemText(id, estimateText(slot).c_str());
}

std::string costDisplay(int32_t percent, int32_t cost) {
    // In double precision: the percent and the cost may both be large.
    const double credits = double(percent) * 0.01 * double(cost) * 10.0;
    char text[32];
    // The cast drops the fraction: 50 percent of a cost of 30 gives "150", while 5 percent of 3 is
    // 1.5 and gives "1". Even the largest 32-bit inputs stay within long long.
    std::snprintf(text, sizeof text, "%lld", static_cast<long long>(credits));
    return text;
}

void showCostDisplays(dlgDialog& dialog, int32_t cost, bool withSell) {
    dialog.setDlgItemText(kUpgradeCost, costDisplay(upgradeCostPercent, cost).c_str());
    dialog.setDlgItemText(kRepairCost, costDisplay(repairCostPercent, cost).c_str());
    if (withSell)
        dialog.setDlgItemText(kSellCredits, costDisplay(sellCostPercent, cost).c_str());
}

// The times come from the editor's estimates as last computed, while the costs are worked out here
// from the argument. After a change of cost, estimateTimes has to run first or the old times are
// shown. The flag dialog passes false for withSell, as its layout has no sell controls.
void showUpgradeAndRepair(dlgDialog& dialog, int32_t cost, bool withSell) {
    showEstimate(dialog, kUpgradeTime, 2);
    showEstimate(dialog, kRepairTime, 4);
    if (withSell)
        showEstimate(dialog, kSellTime, 3);
    showCostDisplays(dialog, cost, withSell);
}

} // namespace objectDialog

// ---- the operations ----------------------------------------------------------------------------

bool options::beginObjectEdit(int32_t index) {
    // The entry is checked before anything is changed, so a failed call leaves the current index,
    // the scratch record and the estimates as they were.
    const optionEditorEntry* entry = getEntry(index);
    if (!entry)
        return false;
    // The restore functions and estimateTimes find their object through this index, so it must
    // stay put while a dialog is open.
    editor().currentIndex = index;
    scratch().copy(records[index]);
    commandObjTimer(commandObjTimer::kIdle, 0).estimateForType(entry->type, editor().estimates);
    return true;
}

// Takes the cost and modifier from the caller, so times can be worked out for values not yet
// stored in a record. It fills the estimates but shows nothing; showEstimate does that. Without a
// current entry, type 0 is used.
void options::estimateTimes(int32_t cost, int32_t modifierPercent) {
    const optionEditorEntry* entry = getEntry(editor().currentIndex);
    commandObjTimer(commandObjTimer::kIdle, 0)
        .estimate(entry ? entry->type : 0, editor().estimates, cost, modifierPercent);
}

// Changes the scratch record and not the controls, so showUnitFields has to follow for the result
// to be seen. The weapon arrays are not among the fields copied, so weapon edits held in the
// scratch record survive this Restore.
void options::restoreUnitFields() {
    objectOptions* from = getObject(editor().currentIndex);
    if (!from)
        return;
    objectOptions& s = scratch();
    s.techLevel = from->techLevel;
    s.speed = from->speed;
    s.armour = from->armour;
    s.simpleIntelligence = from->simpleIntelligence;
    s.maxAvailable = from->maxAvailable;
    s.cost = from->cost;
    s.useBuildTimeMultiplier = from->useBuildTimeMultiplier;
    s.buildTimeMultiplier = from->buildTimeMultiplier;
    s.visibleRange = from->visibleRange;
    s.maxGradient = from->maxGradient;
    s.maxLateral = from->maxLateral;
    // Copies the whole fixed-size buffer, whatever the length of the name in it.
    std::memcpy(s.name, from->name, sizeof s.name);
    s.unitClass = from->unitClass;
    take(s.subClass, from->subClass);
    s.snipable = from->snipable;
    s.canCloak = from->canCloak;
    s.canShield = from->canShield;
    s.standGround = from->standGround;
    s.alwaysFire = from->alwaysFire;
    s.numWeapons = from->numWeapons;
}

// Takes back the building's own fields, such as storage, upgrades and class, and leaves unit
// fields such as speed and stand ground untouched. As in the unit's Restore, the weapon arrays
// keep their edits.
void options::restoreBuildingFields() {
    objectOptions* from = getObject(editor().currentIndex);
    if (!from)
        return;
    objectOptions& s = scratch();
    s.armour = from->armour;
    s.creditStorage = from->creditStorage;
    s.maxAvailable = from->maxAvailable;
    s.techLevel = from->techLevel;
    take(s.upgrade, from->upgrade);
    s.cost = from->cost;
    s.useBuildTimeMultiplier = from->useBuildTimeMultiplier;
    s.buildTimeMultiplier = from->buildTimeMultiplier;
    s.visibleRange = from->visibleRange;
    std::memcpy(s.name, from->name, sizeof s.name);
    s.buildingClass = from->buildingClass;
    s.snipable = from->snipable;
    s.canCloak = from->canCloak;
    s.canShield = from->canShield;
    s.alwaysFire = from->alwaysFire;
    s.numWeapons = from->numWeapons;
}

// Takes back the arrays whole, so edits made in the other weapon slots are undone along with those
// of the slot on show. The number of weapons is not included; it belongs to the unit and building
// dialogs.
void options::restoreWeaponFields() {
    const objectOptions* from = getObject(editor().currentIndex);
    if (!from)
        return;
    objectOptions& s = scratch();
    take(s.damage, from->damage);
    take(s.damageRadius, from->damageRadius);
    take(s.radiusUpper, from->radiusUpper);
    take(s.radiusLower, from->radiusLower);
    take(s.shotSpeed, from->shotSpeed);
    take(s.reload, from->reload);
    take(s.accuracy, from->accuracy);
    take(s.numShots, from->numShots);
    take(s.shootAir, from->shootAir);
    take(s.shootGroundVehicles, from->shootGroundVehicles);
    take(s.shootGroundRobots, from->shootGroundRobots);
    take(s.shootSea, from->shootSea);
    take(s.airModifier, from->airModifier);
    take(s.groundVehicleModifier, from->groundVehicleModifier);
    take(s.groundRobotModifier, from->groundRobotModifier);
    take(s.seaModifier, from->seaModifier);
    take(s.terrainGround, from->terrainGround);
    take(s.terrainSea, from->terrainSea);
    take(s.shootBuildings, from->shootBuildings);
    take(s.movementType, from->movementType);
    take(s.trailType, from->trailType);
    take(s.maxRange, from->maxRange);
    take(s.minRange, from->minRange);
    take(s.barrelMin, from->barrelMin);
    take(s.barrelMax, from->barrelMax);
    take(s.turretSpeed, from->turretSpeed);
    take(s.leading, from->leading);
    take(s.shotGraphics, from->shotGraphics);
    take(s.timeout, from->timeout);
}

void options::restoreFlagFields() {
    objectOptions* from = getObject(editor().currentIndex);
    if (!from)
        return;
    objectOptions& s = scratch();
    s.armour = from->armour;
    s.cost = from->cost;
    s.creditStorage = from->creditStorage;
    s.canCloak = from->canCloak;
    s.canShield = from->canShield;
    std::memcpy(s.name, from->name, sizeof s.name);
}

void options::showUnitFields(dlgDialog& dialog) {
    // A unit's tech level is shown as a plain number, even when 0, unlike a building's.
    showValue(dialog, kTechLevel);
    showValues(dialog,
               {kSpeed, kArmour, kIntelligence, kMaxAvailable, kCost, kModifier, kVisibleRange,
                kMaxGradient, kMaxLateral, kNumWeapons, kName, kUnitClass, kFirstSubClass,
                kFirstSubClass + 1, kFirstSubClass + 2, kFirstSubClass + 3});
    showEstimate(dialog, kBuildTime, 0);
    showEstimate(dialog, kModifiedBuildTime, 1);
    showUseModifier(dialog);
    showValues(dialog, {kCloak, kShield, kSnipable, kStandGround, kAlwaysFire});
}

void options::showBuildingFields(dlgDialog& dialog) {
    showValues(dialog, {kArmour, kStorage, kMaxAvailable, kNumWeapons, kVisibleRange});
    showByteOrNotAvailable(dialog, kTechLevel);
    // The four upgrade bindings are consecutive, 16 to 19, and the next index is already the unit
    // class.
    for (int32_t i = 0; i < 4; ++i)
        showByteOrNotAvailable(dialog, kFirstUpgrade + i);
    showValues(dialog, {kCost, kModifier, kName, kBuildingClass});
    showEstimate(dialog, kBuildTime, 0);
    showEstimate(dialog, kModifiedBuildTime, 1);
    // Uses the scratch record's cost, so after a Restore the displays follow the restored value.
    showUpgradeAndRepair(dialog, scratch().cost, true);
    showUseModifier(dialog);
    const int32_t cls = scratch().buildingClass;
    dialog.enableItem(kBuildsButton, cls >= 2 && cls <= 6);
    showValues(dialog, {kCloak, kShield, kSnipable, kAlwaysFire});
}

void options::showWeaponFields(dlgDialog& dialog) {
    // Relies on the weapon bindings being one unbroken run, 29 to 57 with both ends included. A
    // weapon binding placed outside it would not be shown.
    for (int32_t i = kFirstWeaponBinding; i <= kLastWeaponBinding; ++i)
        showValue(dialog, i);
}

void options::showFlagFields(dlgDialog& dialog) {
    showValues(dialog, {kArmour, kCost, kStorage, kName});
    showUpgradeAndRepair(dialog, scratch().cost, false);
    showValues(dialog, {kCloak, kShield});
}
