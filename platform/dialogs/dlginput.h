// Inside the dialog stand-in: how the modal loop takes scripted steps and keeps the list of
// running dialogs that the pump hook consults.
#pragma once

#include "winevent.h"

#include <cstdint>
#include <string>

class dlgDialog;

// A dialog starts its modal run: the input file is read on the first run of the process and
// the pump hook is in place.
void dlgEnterModal(dlgDialog& dialog);
void dlgLeaveModal(dlgDialog& dialog);
// Takes the next step for the dialog in front; false when none is queued.
bool dlgTakeStep(dlgDialog& front);
// Keeps a posted message or quit request that arrived during a modal run; each is posted again
// when the dialog that held it ends (to its window if that still exists).
void dlgHoldEvent(const winEvent& event);
// Reports what scripted input could not do.
void dlgReportInput(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Puts the pump hook in place (scripted steps in other windows, modeless dialogs served).
void dlgInstallPumpHook();
// Whether the window is a live modeless dialog's.
bool dlgIsModelessWindow(winHandle window);
// The live modeless dialog of the resource id, or null.
dlgDialog* dlgFindModeless(int32_t resourceId);
// Typed UTF-8 as the Windows-1252 text the dialogs keep; characters it cannot hold become '?'.
std::string dlgCp1252FromUtf8(const char* utf8Text);
