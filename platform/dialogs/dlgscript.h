// Scripted input: steps that act on the dialogs (and on other windows in front) instead of a
// person, so that a program with dialogs runs in tests and without anyone at the screen. Steps
// come from tests through this interface, or from a text file named by the environment
// variable JX_DIALOG_INPUT, read when the first dialog starts. One step is taken each pass of
// the dialog in front; while another window is in front (a program's own loop pumping its
// events), its keys and waits are taken there, one per pump.
//
// Without a display (a headless video driver) nobody can answer: a dialog with no steps left
// ends at once with Cancel, as a message box is answered at once. A message box takes only
// the steps meant for it (a press of one of its buttons, a key, a wait, a shot); otherwise,
// without a display or in a scripted run, it takes its first button at once and says so.
//
// Relative paths in the file (shot) are taken from the working folder at the time the file is
// read: a program reads it with dlgReadInputFile before it changes folder.
//
// The file has one step a line; '#' starts a comment:
//   press <id>          clicks a button, check box or radio button
//   pick <id> <row>     chooses a row of a combo or list box (rows count from 0)
//   dblclick <id> <row> chooses a row of a list box and double-clicks it
//   check <id> <0|1>    clicks a check box unless it already is in that state
//   type <id> <text>    types the text (the rest of the line, UTF-8) into an edit
//   spin <edit> <steps> clicks the arrows of the edit's up-down (up when positive)
//   focus <id>          gives a control the keyboard focus
//   key <key>           escape, enter, up, down, or a USB HID key number: to the dialog in
//                       front (and its focused edit), else down and up in the window in front
//   wait <passes>       lets passes go by
//   shot <file>         saves the dialog in front as a TGA picture
// A step may begin with @<dialog id>: it is then for that dialog, the one in front or a
// modeless one (a step for a dialog that is neither waits).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

class dlgDialog;

inline constexpr const char* dlgInputVariable = "JX_DIALOG_INPUT";

struct dlgStep {
    enum Kind : int32_t {
        Press,
        Pick,
        Check,
        Key,
        Wait,
        Shot,
        Call,
        DoubleClick,
        Type,
        Spin,
        Focus
    };
    Kind kind = Wait;
    int32_t id = 0;
    int32_t value = 0;    // row, check state, key (HID usage), passes or steps
    std::string path;     // shot: the file; type: the text (Windows-1252)
    int32_t dialogId = 0; // the resource id of the dialog it is for; 0: the one in front
    // Call: runs with the dialog in front (for tests that look at it between steps).
    std::function<void(dlgDialog&)> call;
    int32_t line = 0; // line of the file, for messages
};

void dlgQueueStep(const dlgStep& step);
void dlgQueueCall(std::function<void(dlgDialog&)> call);
// Parses the text (the file's form) and queues its steps; on a bad line nothing is queued and
// the error names the line.
bool dlgQueueScript(const char* text, std::string& error);
bool dlgQueueScriptFile(const char* path, std::string& error);
void dlgClearSteps();
int32_t dlgPendingSteps();
// Reads the file named by the environment now, unless it was read already (the first dialog or
// message box of the process reads it otherwise). False, with the reason, when it cannot be read
// or a line is not a step: nothing is queued then.
bool dlgReadInputFile(std::string& error);
// After this call the file named by the environment is read again by the next dialog.
void dlgResetInputFile();
// Whether scripted input drives this process: a file was named by the environment or steps were
// queued.
bool dlgIsScripted();
// The step to be taken next, or null.
const dlgStep* dlgNextStep();

// What scripted input says went wrong (a step on a control that cannot take it, a file that
// cannot be read): printed to stderr, the last one kept, and counted.
const char* dlgLastInputMessage();
int32_t dlgInputFailures();
void dlgClearInputMessage();
