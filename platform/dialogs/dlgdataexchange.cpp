// Data exchange between member values and controls.
#include "dlgdataexchange.h"

#include "dlgcontrols.h"
#include "dlgdialog.h"

void ddxCheck(dlgDataExchange& dx, int32_t id, int& value) {
    // Any nonzero member counts as checked but comes back as 1, so a value of 5 does not survive a
    // round trip.
    if (dx.saveAndValidate)
        value = dx.dialog.getCheck(id);
    else
        dx.dialog.setCheck(id, value ? 1 : 0);
}

void ddxRadio(dlgDataExchange& dx, int32_t firstId, int& value) {
    const std::vector<int32_t> group = dx.dialog.radioGroup(firstId);
    if (dx.saveAndValidate) {
        // Stays -1 when no button is checked; if several are, the last one in layout order wins
        // because the loop does not stop.
        value = -1;
        for (size_t i = 0; i < group.size(); ++i)
            if (dx.dialog.getCheck(group[i]))
                value = int(i);
        return;
    }
    for (size_t i = 0; i < group.size(); ++i)
        dx.dialog.setCheck(group[i], int(i) == value ? 1 : 0);
}

void ddxControl(dlgDataExchange& dx, int32_t id, dlgControl& control) {
    control.attach(&dx.dialog, id);
}
