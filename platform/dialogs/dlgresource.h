// Dialog resources as a program declares them: the dialog's caption, size and font, and one
// entry per control (kind, id, rectangle in dialog units, text, style bits), laid out as a
// resource editor would have placed them; and the icons a program offers by resource id.
#pragma once

#include <cstdint>

// The command ids of the standard buttons.
enum : int32_t { dlgIDOK = 1, dlgIDCANCEL = 2 };

enum dlgControlKind : int32_t {
    dlgKindStaticText = 0,
    dlgKindGroupBox = 1,
    dlgKindPushButton = 2,
    dlgKindDefPushButton = 3, // Enter presses it
    dlgKindCheckBox = 4,      // ticks and unticks itself when clicked
    dlgKindRadioButton = 5,   // checks itself and unchecks the rest of its group when clicked
    dlgKindComboBox = 6, // a drop-down list of rows with an edit text shown while none is chosen
    dlgKindListBox = 7,
    dlgKindPicture = 8, // shows an icon
    dlgKindEdit = 9     // one line of text the user types; tells each change of its text
};

// Style bits of a control.
enum : uint32_t {
    dlgStyleGroup = 0x1,    // starts a group: radio buttons up to the next such control
    dlgStyleHidden = 0x2,   // not visible at first
    dlgStyleDisabled = 0x4, // disabled at first
    dlgStyleNoSelect = 0x8, // a list box whose rows cannot be chosen
    dlgStyleSort = 0x10,    // rows kept in byte order of their texts
    dlgStyleReadOnly = 0x20 // an edit that shows its text but takes no typing
};

struct dlgControlTemplate {
    int32_t id;
    dlgControlKind kind;
    int32_t x, y, width, height; // dialog units
    const char* text;            // Windows-1252; null for none
    uint32_t style;
    int32_t icon; // a picture's icon resource id
};

struct dlgTemplate {
    int32_t id;
    const char* caption;   // Windows-1252
    int32_t width, height; // dialog units
    int32_t fontPoints;    // the size of the dialog's font
    const dlgControlTemplate* controls;
    int32_t controlCount;
};

// A picture: rows of 0xAARRGGBB pixels, top row first. The program keeps the pixels.
struct dlgIcon {
    int32_t width = 0;
    int32_t height = 0;
    const uint32_t* argb = nullptr;
};

// Offers an icon under a resource id; a later one under the same id replaces it.
void dlgRegisterIcon(int32_t id, const dlgIcon& icon);
// The icon registered under the id, or null.
const dlgIcon* dlgLoadIcon(int32_t id);
