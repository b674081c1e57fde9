// Data exchange between a dialog's member values and its controls, in one function per
// dialog (doDataExchange) that serves both directions: check states, radio groups, and the
// attachment of control handles.
#pragma once

#include <cstdint>

class dlgControl;
class dlgDialog;

class dlgDataExchange {
  public:
    dlgDataExchange(dlgDialog& owner, bool save) : dialog(owner), saveAndValidate(save) {}
    dlgDialog& dialog;
    // True: from the controls to the members; false: from the members to the controls.
    const bool saveAndValidate;
};

// A check box: 1 checked, 0 not.
void ddxCheck(dlgDataExchange& dx, int32_t id, int& value);
// A radio group starting at firstId: the index of the checked button, -1 for none; a value
// outside the group checks none.
void ddxRadio(dlgDataExchange& dx, int32_t firstId, int& value);
// Attaches the handle to the control (both directions).
void ddxControl(dlgDataExchange& dx, int32_t id, dlgControl& control);
