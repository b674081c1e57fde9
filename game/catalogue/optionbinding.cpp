// The control bindings of the object dialogs: which control edits which field of the scratch
// record, with its value type and range, and the generic show, read, clamp and enable steps.
#include "catalogue/options.h"

#include "shell/textstrings.h"

#include "dlgdialog.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "oxlockstep.h"

namespace {

using B = optionBinding;

// Offsets are kept in 16 bits, so a bound field must start within the first 65536 bytes of
// objectOptions; a larger offset would wrap round without a warning.
constexpr uint16_t at(size_t offset) {
    return uint16_t(offset);
}

// Builds a binding for a field that exists once per record. The null weapon index makes fieldIn
// return the field itself, and the limits are stored both as integers and as floats so that either
// clampBinding can use them.
B field(int32_t control, B::Kind kind, size_t offset, B::Value value, int32_t lo, int32_t hi) {
    return B{control, 0, 0, kind, nullptr, at(offset), lo, hi, float(lo), float(hi), value};
}

// Stores the address of currentWeapon, not its value, so the same row reaches a different array
// element as soon as another weapon is picked.
B weapon(int32_t control, B::Kind kind, size_t offset, B::Value value, int32_t lo, int32_t hi) {
    return B{control, 0,         0,         kind, &options::currentWeapon, at(offset), lo,
             hi,      float(lo), float(hi), value};
}

// A row's position is its index, and the code below uses those indices as plain numbers: 0 to 25
// go by the letters a to z, 14 to 19 belong to buildings, 20 to 28 to units, and 29 to 57 to the
// weapon dialog. The special words are tied to rows 0, 6, 16 to 19 and 36. A row inserted in the
// middle would shift all of these.
struct BindingTable {
    B rows[options::kBindings];
    BindingTable()
        : rows{
              field(1091, B::Edit, offsetof(objectOptions, armour), B::Signed, -1, 10000),
              field(1102, B::TextOrClassCombo, offsetof(objectOptions, name), B::Text, 0, 0),
              field(1919, B::Edit, offsetof(objectOptions, visibleRange), B::Float, 0, 512),
              field(1097, B::Edit, offsetof(objectOptions, cost), B::Unsigned, 0, 99000),
              field(1098, B::Check, offsetof(objectOptions, useBuildTimeMultiplier), B::Bool, 0, 0),
              field(1045, B::Edit, offsetof(objectOptions, buildTimeMultiplier), B::Unsigned, 0,
                    99000),
              field(1092, B::Edit, offsetof(objectOptions, maxAvailable), B::Signed, 0, 100),
              field(1051, B::Check, offsetof(objectOptions, snipable), B::Bool, 0, 0),
              field(1168, B::Check, offsetof(objectOptions, canCloak), B::Bool, 0, 0),
              field(1052, B::Check, offsetof(objectOptions, canShield), B::Bool, 0, 0),
              field(1073, B::Check, offsetof(objectOptions, standGround), B::Bool, 0, 0),
              field(1074, B::Check, offsetof(objectOptions, alwaysFire), B::Bool, 0, 0),
              field(1171, B::Edit, offsetof(objectOptions, numWeapons), B::Signed, 0, 6),
              field(1095, B::Edit, offsetof(objectOptions, techLevel), B::Byte, 1, 7),
              field(1112, B::BuildingCombo, offsetof(objectOptions, buildingClass),
                    B::BuildingClassIndex, 1, 21),
              field(1048, B::Edit, offsetof(objectOptions, creditStorage), B::Unsigned, 0, 99000),
              field(1093, B::Edit, offsetof(objectOptions, upgrade) + 0, B::Byte, 0, 7),
              field(1042, B::Edit, offsetof(objectOptions, upgrade) + 1, B::Byte, 0, 7),
              field(1043, B::Edit, offsetof(objectOptions, upgrade) + 2, B::Byte, 0, 7),
              field(1094, B::Edit, offsetof(objectOptions, upgrade) + 3, B::Byte, 0, 7),
              field(1096, B::TextOrClassCombo, offsetof(objectOptions, unitClass),
                    B::UnitClassIndex, 1, 6),
              field(1035, B::Edit, offsetof(objectOptions, speed), B::Float, 1, 40),
              field(1093, B::Edit, offsetof(objectOptions, maxGradient), B::Unsigned, 0, 255),
              field(1094, B::Edit, offsetof(objectOptions, maxLateral), B::Unsigned, 0, 255),
              field(1044, B::Edit, offsetof(objectOptions, simpleIntelligence), B::Unsigned, 1, 10),
              field(1103, B::TextOrClassCombo, offsetof(objectOptions, subClass) + 0,
                    B::UnitClassIndex, 1, 6),
              field(1079, B::TextOrClassCombo, offsetof(objectOptions, subClass) + 4,
                    B::UnitClassIndex, 1, 6),
              field(1080, B::TextOrClassCombo, offsetof(objectOptions, subClass) + 8,
                    B::UnitClassIndex, 1, 6),
              field(1081, B::TextOrClassCombo, offsetof(objectOptions, subClass) + 12,
                    B::UnitClassIndex, 1, 6),
              weapon(1083, B::Edit, offsetof(objectOptions, damage), B::WeaponFloat, 0, 1000),
              weapon(1091, B::Edit, offsetof(objectOptions, damageRadius), B::WeaponFloat, 0, 500),
              weapon(1092, B::Edit, offsetof(objectOptions, radiusUpper), B::WeaponByte, 0, 100),
              weapon(1093, B::Edit, offsetof(objectOptions, radiusLower), B::WeaponByte, 0, 100),
              weapon(1084, B::Edit, offsetof(objectOptions, shotSpeed), B::WeaponFloat, 1, 40),
              weapon(1085, B::Edit, offsetof(objectOptions, reload), B::WeaponFloat, 1, 20000),
              weapon(1086, B::Edit, offsetof(objectOptions, accuracy), B::WeaponUnsigned, 0, 100),
              weapon(1087, B::Edit, offsetof(objectOptions, numShots), B::WeaponSigned, -1, 9999),
              weapon(1103, B::Edit, offsetof(objectOptions, barrelMin), B::WeaponSigned, -15, 90),
              weapon(1105, B::Edit, offsetof(objectOptions, barrelMax), B::WeaponSigned, -15, 90),
              weapon(1078, B::WeaponCombo, offsetof(objectOptions, shotGraphics), B::WeaponSigned,
                     0, 22),
              weapon(1108, B::Edit, offsetof(objectOptions, maxRange), B::WeaponFloat, 0, 512),
              weapon(1922, B::Edit, offsetof(objectOptions, minRange), B::WeaponFloat, 0, 512),
              weapon(1080, B::WeaponCombo, offsetof(objectOptions, movementType), B::WeaponSigned,
                     0, 5),
              weapon(1079, B::WeaponCombo, offsetof(objectOptions, trailType), B::WeaponSigned, 1,
                     9),
              weapon(1924, B::Edit, offsetof(objectOptions, timeout), B::WeaponSigned, 0, 1000),
              weapon(1106, B::Edit, offsetof(objectOptions, turretSpeed), B::WeaponSigned, 0, 100),
              weapon(1088, B::Check, offsetof(objectOptions, shootAir), B::WeaponBool, 0, 0),
              weapon(1051, B::Check, offsetof(objectOptions, shootGroundVehicles), B::WeaponBool, 0,
                     0),
              weapon(1053, B::Check, offsetof(objectOptions, shootGroundRobots), B::WeaponBool, 0,
                     0),
              weapon(1052, B::Check, offsetof(objectOptions, shootSea), B::WeaponBool, 0, 0),
              weapon(1094, B::Edit, offsetof(objectOptions, airModifier), B::WeaponUnsigned, 0,
                     100),
              weapon(1095, B::Edit, offsetof(objectOptions, groundVehicleModifier),
                     B::WeaponUnsigned, 0, 100),
              weapon(1097, B::Edit, offsetof(objectOptions, groundRobotModifier), B::WeaponUnsigned,
                     0, 100),
              weapon(1096, B::Edit, offsetof(objectOptions, seaModifier), B::WeaponUnsigned, 0,
                     100),
              weapon(1089, B::Check, offsetof(objectOptions, terrainGround), B::WeaponBool, 0, 0),
              weapon(1077, B::Check, offsetof(objectOptions, terrainSea), B::WeaponBool, 0, 0),
              weapon(1090, B::Check, offsetof(objectOptions, shootBuildings), B::WeaponBool, 0, 0),
              weapon(1102, B::Check, offsetof(objectOptions, leading), B::WeaponBool, 0, 0),
          } {}
};

// Built before the main function; it needs no data.
const BindingTable& bindingTable() {
    // Being local to the function, the table is built on the first call, so code that runs even
    // earlier during static initialisation still finds it complete.
    static const BindingTable table;
    return table;
}
[[maybe_unused]] const BindingTable& builtEarly = bindingTable();

// The element size of a weapon field's array.
int32_t elementSize(B::Value value) {
    // This is the step from one weapon slot to the next in fieldIn. Bytes and bools take 1,
    // integers and floats 4, so it must agree with the element types of the arrays in
    // objectOptions.
    switch (value) {
    case B::WeaponByte:
    case B::WeaponBool:
    case B::Byte:
    case B::Bool:
        return 1;
    default:
        return 4;
    }
}

// Check boxes and combos fail at once, whatever their value type, because only typed text can need
// correcting.
bool isEditOf(const B& b, std::initializer_list<B::Value> values) {
    if (b.kind != B::Edit)
        return false;
    for (B::Value v : values)
        if (b.value == v)
            return true;
    return false;
}

// An edit's number as the dialog reads it: leading blanks, an optional sign for signed values,
// digits; anything else ends it, no digit reads 0. Saturated to the 32-bit range.
int64_t editNumber(const std::string& text, bool isSigned) {
    const char* p = text.c_str();
    while (*p == ' ' || *p == '\t')
        ++p;
    bool negative = false;
    // For unsigned values a sign is not skipped, so it ends the number before any digit: "-5"
    // reads 0.
    if (isSigned && (*p == '-' || *p == '+')) {
        negative = *p == '-';
        ++p;
    }
    int64_t v = 0;
    while (*p >= '0' && *p <= '9') {
        v = v * 10 + (*p - '0');
        // Pinning the value just above the 32-bit limit keeps a long row of digits from
        // overflowing 64 bits. One more digit lifts it above the limit again, so the excess is
        // still seen after the loop.
        if (v > 0xFFFFFFFFll)
            v = 0xFFFFFFFFll + 1;
        ++p;
    }
    if (negative)
        v = -v;
    if (isSigned) {
        // "4000000000" becomes 2147483647 as a signed value, while the unsigned branch lets it
        // through unchanged.
        if (v > INT32_MAX)
            v = INT32_MAX;
        if (v < INT32_MIN)
            v = INT32_MIN;
    } else if (v > 0xFFFFFFFFll) {
        v = 0xFFFFFFFFll;
    }
    return v;
}

// An edit's float: at most 19 characters read as a number, rounded to one decimal; a text that
// is no finite number reads 0.
float editFloat(const std::string& text) {
    // The cut comes before the conversion, so digits after the 19th character have no effect.
    const std::string cut = text.substr(0, 19);
    char* end = nullptr;
    double v = std::strtod(cut.c_str(), &end);
    // strtod leaves end at the start when it finds no number. It also accepts words such as "inf"
    // and "nan", which the finite test turns away.
    if (end == cut.c_str() || !std::isfinite(v))
        return 0.0f;
    // 2.36 becomes 23.6, then 24.1, is cut to 24 and gives 2.4; 2.34 ends at 23 and gives 2.3.
    v = std::trunc(v * 10.0 + 0.5) * 0.1;
    // Tested again because the multiplication by ten can overflow a double, and because a finite
    // double may still be too large for a float.
    if (!std::isfinite(v) || v > 3.0e38 || v < -3.0e38)
        return 0.0f;
    return float(v);
}

// One binding for each letter from a to z, so the lettered rows end at 25, the first sub-class.
constexpr int32_t kLetterBindings = 26;

bool isText(const std::string& text, const char* word) {
    return text == word;
}

} // namespace

// The pointer leads into the record passed in and is valid only as long as that record. It carries
// no type, so callers must cast it according to the binding's value.
void* optionBinding::fieldIn(objectOptions& record) const {
    uint8_t* base = reinterpret_cast<uint8_t*>(&record) + offset;
    if (!weaponIndex)
        return base;
    // A weapon number out of range falls back to slot 0, which keeps the pointer inside the array.
    // With weapon 2, a float field lies 8 bytes past its start and a byte field 2.
    const int32_t w = *weaponIndex >= 0 && *weaponIndex < kWeaponSlots ? *weaponIndex : 0;
    return base + w * elementSize(value);
}

// A bad index yields row 0, the armour, instead of reading outside the table. The read, show and
// reshow methods therefore refuse such an index beforehand, so that they don't touch the armour by
// mistake.
const optionBinding& options::getBinding(int32_t index) {
    const int32_t i = index >= 0 && index < kBindings ? index : 0;
    return bindingTable().rows[i];
}

int32_t options::clampBinding(int32_t index, int32_t value) {
    const B& b = getBinding(index);
    switch (b.value) {
    case B::Unsigned:
    case B::WeaponUnsigned: {
        // Compared as unsigned, a negative integer is a very large number and goes to the maximum:
        // -1 in the cost field gives 99000, not 0.
        const uint32_t v = uint32_t(value);
        if (v < uint32_t(b.minimum))
            return b.minimum;
        if (v > uint32_t(b.maximum))
            return b.maximum;
        return value;
    }
    case B::Float:
    case B::WeaponFloat:
        // The cast to float selects the other overload; without it this method would call itself
        // for ever. The fraction is cut off afterwards.
        return int32_t(clampBinding(index, float(value)));
    default:
        // Bytes, signed numbers and the rest compare as signed, so the -1 that armour allows as
        // its minimum survives.
        return value < b.minimum ? b.minimum : value > b.maximum ? b.maximum : value;
    }
}

// Uses the float copies of the limits and looks at no value type, so it is meant for rows whose
// field is a float.
float options::clampBinding(int32_t index, float value) {
    const B& b = getBinding(index);
    return value < b.floatMinimum   ? b.floatMinimum
           : value > b.floatMaximum ? b.floatMaximum
                                    : value;
}

void options::readBinding(dlgDialog& dialog, int32_t index) {
    if (index < 0 || index >= kBindings)
        return;
    const B& b = getBinding(index);
    // The value goes into the scratch record, in the slot of the current weapon for weapon rows,
    // so currentWeapon must be set before the read.
    void* field = b.fieldIn(scratch());
    const std::string text = dialog.getDlgItemText(b.control);
    const bool edit = b.kind == B::Edit;
    // A control that the dialog does not have counts as selection 0.
    auto selection = [&] {
        const dlgControlState* c = dialog.control(b.control);
        return c ? c->selection : 0;
    };
    switch (b.value) {
    // The position in the combo is stored as the class number without clamping, so the entries
    // must stand in the order of the class numbers.
    case B::UnitClassIndex:
    case B::BuildingClassIndex:
        *static_cast<int32_t*>(field) = selection();
        break;
    case B::Byte:
    // Rows 16 to 19 are the four upgrade bytes, where the word "N/A" stands for 0.
    case B::WeaponByte: {
        int64_t v =
            (index >= 16 && index <= 19 && isText(text, "N/A")) ? 0 : editNumber(text, false);
        // Clamped before it is cut to a byte, so that 300 is the most, not 44.
        if (edit)
            v = v < b.minimum ? b.minimum : v > b.maximum ? b.maximum : v;
        *static_cast<uint8_t*>(field) = uint8_t(v);
        break;
    }
    case B::Signed:
    // Combos store their position unclamped. In the edits some words replace numbers: "Total"
    // armour and "Cont." shots are stored as -1, and "Max." available as 100, the top of that
    // row's range. They are tested before editNumber, which would read any of them as 0.
    case B::WeaponSigned: {
        int32_t v;
        if (b.kind == B::WeaponCombo)
            v = selection();
        else if ((index == 0 && isText(text, "Total")) || (index == 36 && isText(text, "Cont.")))
            v = -1;
        else if (index == 6 && isText(text, "Max."))
            v = 100;
        else
            v = edit ? clampBinding(index, int32_t(editNumber(text, true)))
                     : int32_t(editNumber(text, true));
        *static_cast<int32_t*>(field) = v;
        break;
    }
    case B::Unsigned:
    case B::WeaponUnsigned: {
        // Going through uint32_t keeps the bits of large input: 4000000000 turns into a negative
        // int32_t, which clampBinding views as unsigned again and brings down to the maximum.
        const int32_t v = int32_t(uint32_t(editNumber(text, false)));
        *static_cast<int32_t*>(field) = edit ? clampBinding(index, v) : v;
        break;
    }
    case B::Bool:
    // Only the state 1 counts as checked; any other value is stored as 0.
    case B::WeaponBool:
        *static_cast<uint8_t*>(field) = dialog.getCheck(b.control) == 1 ? 1 : 0;
        break;
    case B::Text:
        // 31 characters and the terminator fill the 32 bytes of the name; a longer text is cut.
        copyText(static_cast<char*>(field), text.substr(0, 31).c_str(), 32);
        break;
    case B::Float:
    case B::WeaponFloat: {
        // The text is rounded to one decimal before clamping, so the limits apply to the rounded
        // number.
        const float v = editFloat(text);
        *static_cast<float*>(field) = edit ? clampBinding(index, v) : v;
        break;
    }
    }
}

// Enables or disables the controls and displays the scratch value. A disabled binding appears as
// 0, blank, unchecked or without a selection, but the record keeps its value. Reading such a
// control back would store the displayed value over it.
void options::showBinding(dlgDialog& dialog, int32_t index, bool enable) {
    if (index < 0 || index >= kBindings)
        return;
    const B& b = getBinding(index);
    dialog.enableItem(b.control, enable);
    // An id of 0 means that there is no such control, which holds for every row built by field or
    // weapon.
    if (b.label)
        dialog.enableItem(b.label, enable);
    if (b.third)
        dialog.enableItem(b.third, enable);
    void* field = b.fieldIn(scratch());
    if (b.kind == B::Check) {
        dialog.setCheck(b.control, enable && *static_cast<uint8_t*>(field) != 0 ? 1 : 0);
        return;
    }
    // Starts empty because floats and names write nothing when disabled, and the control should
    // then show a blank. 48 bytes leave room for the 32 of a name.
    char text[48] = "";
    switch (b.value) {
    case B::Byte:
    case B::WeaponByte:
    case B::Bool:
    case B::WeaponBool:
        std::snprintf(text, sizeof text, "%u",
                      enable ? unsigned(*static_cast<uint8_t*>(field)) : 0u);
        break;
    case B::Signed:
    case B::WeaponSigned:
        std::snprintf(text, sizeof text, "%d", enable ? *static_cast<int32_t*>(field) : 0);
        break;
    case B::Unsigned:
    case B::WeaponUnsigned:
        // The field is printed as unsigned, matching how readBinding stored its bits.
        std::snprintf(text, sizeof text, "%u",
                      enable ? uint32_t(*static_cast<int32_t*>(field)) : 0u);
        break;
    case B::Float:
    case B::WeaponFloat:
        if (enable)
            std::snprintf(text, sizeof text, "%.1f", double(*static_cast<float*>(field)));
        break;
    case B::Text:
        if (enable)
            copyText(text, static_cast<const char*>(field), sizeof text);
        break;
    case B::UnitClassIndex:
    case B::BuildingClassIndex:
        // -1 stands for no selection. Returning from here keeps the text step at the end away from
        // combos that work by position.
        if (dlgControlState* c = dialog.control(b.control))
            c->selection = enable ? *static_cast<int32_t*>(field) : -1;
        return;
    }
    // Weapon combos share their value type with signed edits, so they pass through the number
    // formatting above. The text made there is dropped and only the selection is set.
    if (b.kind == B::WeaponCombo) {
        if (dlgControlState* c = dialog.control(b.control))
            c->selection = enable ? *static_cast<int32_t*>(field) : -1;
        return;
    }
    dialog.setDlgItemText(b.control, text);
}

bool options::hasFieldLetter(const optionEditorEntry& entry, char letter) {
    // The length is bounded by the array, so a list of letters that fills it completely needs no
    // terminator.
    return std::memchr(entry.fieldLetters, letter,
                       strnlen(entry.fieldLetters, sizeof entry.fieldLetters)) != nullptr;
}

void options::enableBindings(dlgDialog& dialog, const optionEditorEntry& entry) {
    const size_t n = strnlen(entry.fieldLetters, sizeof entry.fieldLetters);
    // Letters and bindings are walked side by side, so the letters must be in ascending order.
    // "ad" enables rows 0 and 3; with "da" only row 3 would be enabled, because a has already gone
    // by when its turn comes.
    size_t next = 0;
    // Only bindings with a letter: the weapon bindings share control ids with them (1091 is
    // armour here and damage radius in the weapon dialog) and would undo what a letter enabled.
    for (int32_t i = 0; i < kLetterBindings; ++i) {
        const bool on = next < n && entry.fieldLetters[next] == char('a' + i);
        if (on)
            ++next;
        // Rows without a letter are shown too, disabled, which clears what an earlier entry left
        // in their controls.
        showBinding(dialog, i, on);
    }
}

void options::readEntryBindings(dlgDialog& dialog, const optionEditorEntry& entry) {
    const size_t n = strnlen(entry.fieldLetters, sizeof entry.fieldLetters);
    // Each letter is turned straight into an index, 'a' being 0, so order does not matter here as
    // it does in enableBindings. A character before 'a' gives a negative index, which readBinding
    // ignores. Fields without a letter keep their scratch values.
    for (size_t k = 0; k < n && k < size_t(kBindings); ++k)
        readBinding(dialog, entry.fieldLetters[k] - 'a');
}

void options::readUnitBindings(dlgDialog& dialog) {
    // Rows 14 to 19 are left out: they hold the building class, credit storage and upgrades, and
    // two of the upgrade rows use the same control ids as the gradient and lateral rows read
    // below.
    for (int32_t i = 0; i <= 13; ++i)
        readBinding(dialog, i);
    for (int32_t i = 20; i <= 28; ++i)
        readBinding(dialog, i);
}

void options::readBuildingBindings(dlgDialog& dialog) {
    // Stops before row 20, where the fields of units begin.
    for (int32_t i = 0; i <= 19; ++i)
        readBinding(dialog, i);
}

void options::readWeaponBindings(dlgDialog& dialog) {
    // All 29 rows go to the slot that currentWeapon names at this moment. When the user changes
    // weapon, this has to run before currentWeapon does, or the values land in the new slot.
    for (int32_t i = 29; i <= 57; ++i)
        readBinding(dialog, i);
}

void options::readFlagBindings(dlgDialog& dialog) {
    // These are armour, name, credit storage, cost, cloak, shield and number of weapons; the rest
    // of the scratch record is not touched.
    for (int32_t i : {0, 1, 15, 3, 8, 9, 12})
        readBinding(dialog, i);
}

// Corrects what the user sees and leaves the scratch record alone; the value is stored only when
// readBinding runs. Byte edits are not among the types handled, so their text stays as typed until
// then.
void options::reshowBinding(dlgDialog& dialog, int32_t index) {
    if (index < 0 || index >= kBindings)
        return;
    const B& b = getBinding(index);
    if (!isEditOf(b, {B::Signed, B::Unsigned, B::WeaponSigned, B::WeaponUnsigned, B::Float,
                      B::WeaponFloat}))
        return;
    const std::string text = dialog.getDlgItemText(b.control);
    // The special words stand for values of their own: they stay as typed.
    if ((index == 0 && text == "Total") || (index == 6 && text == "Max.") ||
        (index == 36 && text == "Cont."))
        return;
    char out[48];
    // Follows the same steps as readBinding, so the text shows what would be stored: "600" as
    // visible range turns into "512.0", and "-7" as armour into "-1".
    if (b.value == B::Float || b.value == B::WeaponFloat)
        std::snprintf(out, sizeof out, "%.1f", double(clampBinding(index, editFloat(text))));
    else if (b.value == B::Unsigned || b.value == B::WeaponUnsigned)
        std::snprintf(out, sizeof out, "%u",
                      uint32_t(clampBinding(index, int32_t(uint32_t(editNumber(text, false))))));
    else
        std::snprintf(out, sizeof out, "%d", clampBinding(index, int32_t(editNumber(text, true))));
    dialog.setDlgItemText(b.control, out);
}
