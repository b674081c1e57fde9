// The system information dialog.
#include "systeminfodialog.h"

#include "dlgdataexchange.h"
#include "setupresources.h"

// Shows a list of fixed lines: onInitDialog first has updateData run doDataExchange, which binds
// the list to its control, and only then adds rows.
systemInfoDialog::systemInfoDialog() : dlgDialog(systemInfoDialogResource) {}

void systemInfoDialog::doDataExchange(dlgDataExchange& dx) {
    ddxControl(dx, IDC_SYSTEMINFO, lines);
}

bool systemInfoDialog::onInitDialog() {
    updateData(false);
    lines.addString("Processor : 486");
    lines.addString("Speed : 33 MHz");
    lines.addString("Ram : 4 Mbytes");
    lines.addString("Operating System : Windows 3.0 alpha");
    return true;
}
