// Message boxes drawn as dialogs of this stand-in, so that they behave as every dialog does:
// scripted input answers them (press 1 OK, 2 Cancel, 6 Yes, 7 No, or key enter for the first
// button and escape for the close answer), the end of the process closes them, and they look
// like the program's other dialogs. Loading this library makes them the window stand-in's boxes.
//
// A box whose next step is not meant for it takes its first button at once when nobody can
// answer it (no display) or a script drives the program (dlgIsScripted), and prints its text
// with the answer: a scripted run never waits for a person who is not there.
#pragma once

#include "winmessagebox.h"

#include <cstdint>

// The command ids of the yes and no buttons (OK and Cancel are dlgIDOK and dlgIDCANCEL).
enum : int32_t { dlgIDYES = 6, dlgIDNO = 7 };

// Shows the box and answers it, as winMessageBox does (which calls this).
winBoxAnswer dlgMessageBox(winHandle owner, const char* text, const char* caption,
                           winBoxButtons buttons, winBoxIcon icon);
