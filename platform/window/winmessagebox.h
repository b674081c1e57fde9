// Message boxes: a text with a caption and buttons, answered by the user. A stand-in that draws
// dialogs shows them as dialogs of its own (winSetBoxHandler), which scripted input answers and
// the end of the process closes; without one they are the system's. Headless (offscreen or dummy
// video, or no video at all) without a handler, the box is written to stderr and answered at
// once with its first button, so that a program run by tests never waits for a person. Once a
// quit signal was caught (winQuitSignal), every box takes its close answer at once.
#pragma once

#include "winwindow.h"

#include <cstdint>

enum winBoxButtons : int32_t {
    winBoxOk = 0,
    winBoxOkCancel = 1,
    winBoxYesNo = 2,
    winBoxYesNoCancel = 3,
};

enum winBoxIcon : int32_t {
    winIconNone = 0,
    winIconInformation = 1,
    winIconWarning = 2,
    winIconError = 3,
    winIconQuestion = 4,
};

enum winBoxAnswer : int32_t {
    winAnswerNone = 0, // the box could not be shown
    winAnswerOk = 1,
    winAnswerCancel = 2,
    winAnswerYes = 3,
    winAnswerNo = 4,
};

// Shows a box over `owner` (may be null) and waits for the answer. Texts are Windows-1252, as
// the game keeps them. Closing the box answers Cancel, or No for a yes/no box (OK for a box
// with OK alone).
winBoxAnswer winMessageBox(winHandle owner, const char* text, const char* caption,
                           winBoxButtons buttons, winBoxIcon icon);

// What closing a box of these buttons answers.
winBoxAnswer winBoxCloseAnswer(winBoxButtons buttons);

// Shows the boxes instead of the system; null gives them back to the system.
using winBoxHandler = winBoxAnswer (*)(winHandle owner, const char* text, const char* caption,
                                       winBoxButtons buttons, winBoxIcon icon);
void winSetBoxHandler(winBoxHandler handler);

// Test hooks. Boxes are counted and the last one kept; answers queued here are given to the
// next boxes instead of asking anyone (and nothing is shown or written).
int32_t winTestBoxCount();
const char* winTestLastBoxText();
const char* winTestLastBoxCaption();
void winTestQueueBoxAnswer(winBoxAnswer answer);
void winTestResetBoxes();
