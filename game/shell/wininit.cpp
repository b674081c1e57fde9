// The start-up module: the message table of the main window over the window stand-in's events,
// the loop that runs the game's tick whenever no message waits, the message boxes and the
// input context.
#include "shell/wininit.h"

#include "audio/music.h"
#include "inpcontext.h"
#include "oxrendercontext.h"
#include "shell/gametime.h"
#include "shell/gateway.h"
#include "shell/jx.h"
#include "shell/textstrings.h"
#include "winmessagebox.h"
#include "winwindow.h"

#include <cstdio>
#include <cstring>

#include "oxlockstep.h"

// Turns window events into flag changes and callbacks, and runs the game's tick from the same
// loop. messageLoop and takeWaitingMessages both feed dispatch, which updates the activation flags
// and passes the event to the callback nodes linked for its kind. Those flags decide whether the
// loop calls its idle callback or waits, while the render context's run flag decides separately
// whether idleTick does a tick. Error texts are built in the one lastReport buffer, so each report
// replaces the one before.
wininit theWininit;
// Null until createDirectInput succeeds, and again after releaseDirectInput.
inpContext* directInput = nullptr;
int32_t directInputResult = 0;

namespace {

constexpr int kMaxReport = 80;

// How long the loop sleeps in one wait for a message while the program is inactive, so that a
// signal's close request is seen.
constexpr int32_t kInactiveWaitMs = 100;

// Needs out to be terminated already and to hold kMaxReport + 1 bytes. With 75 characters used, at
// most 5 more are copied, and strncat puts its terminator at index 80 at the latest.
void appendCut(char* out, const char* text) {
    if (!text)
        return;
    const size_t used = std::strlen(out);
    if (used >= size_t(kMaxReport))
        return;
    std::strncat(out, text, size_t(kMaxReport) - used);
}

} // namespace

// Null names become empty texts. The callback lists are left as they are, so nodes linked earlier
// stay linked.
void wininit::initialise(const char* program, const char* logFile, const char* dumpFile) {
    active = minimised = runWhenInactive = false;
    copyText(programName, program ? program : "", sizeof programName);
    copyText(logFileName, logFile ? logFile : "", sizeof logFileName);
    copyText(dumpFileName, dumpFile ? dumpFile : "", sizeof dumpFileName);
    lastReport[0] = '\0';
}

// The list allocates nothing: the node belongs to the caller and must stay alive while linked. It
// has one pair of links, so it can be in one list at a time. The node added last is called first.
void wininit::addCallback(wininitList list, wininitCallback* node) {
    if (list < 0 || list >= kWininitLists || !node)
        return;
    node->previous = nullptr;
    node->next = lists[list];
    if (lists[list])
        lists[list]->previous = node;
    lists[list] = node;
}

void wininit::removeCallback(wininitList list, wininitCallback* node) {
    if (list < 0 || list >= kWininitLists || !node)
        return;
    // The search leaves a node that is not in this list untouched, so removing it twice does no
    // harm.
    for (wininitCallback* n = lists[list]; n; n = n->next) {
        if (n != node)
            continue;
        if (node->previous)
            node->previous->next = node->next;
        else
            lists[list] = node->next;
        if (node->next)
            node->next->previous = node->previous;
        node->previous = node->next = nullptr;
        return;
    }
}

void wininit::runList(wininitList list, const winEvent& message) {
    for (wininitCallback* node = lists[list]; node;) {
        // Read before the call because a callback may unlink its own node, which clears that
        // node's next and would end the walk early. A callback must not destroy the node after its
        // own.
        wininitCallback* next = node->next;
        if (node->callback)
            node->callback(node->user, message);
        node = next;
    }
}

void wininit::dispatch(const winEvent& message) {
    switch (message.type) {
    case winEventClose:
        onCloseMessage();
        return;
    case winEventMessage:
        if (message.message == kCloseMessage)
            onCloseMessage();
        else if (message.message == kMusicEngineMessage)
            musicPlayer::onReadRequest(message.a);
        return;
    case winEventActivate:
        if (renderContext) {
            if (message.active) {
                // Re-based at once: the next frame's update runs before its clock step, and a
                // re-base left for that step would have every timer read no time gone in it.
                gameClock.rebase();
                renderContext->setEngineFlag();
            } else {
                renderContext->clearEngineFlag();
            }
        }
        // These callbacks run for a change of whichever window, and before active is updated, so
        // they still see the old flag; the WININIT_ACTIVATE ones below see the new one.
        runList(WININIT_ACTIVATE_APP, message);
        // An event that names no window counts as the main window's.
        if (!message.window || message.window == mainWindow) {
            active = message.active;
            runList(WININIT_ACTIVATE, message);
        }
        return;
    case winEventMinimise:
        minimised = message.minimised;
        // The devices hear a minimise as their activation message does.
        if (!message.window || message.window == mainWindow)
            runList(WININIT_ACTIVATE, message);
        return;
    case winEventKeyDown:
        // If both modifiers are held, right Ctrl wins. Lowering the flag stops the ticks in
        // idleTick, though the loop goes on calling it.
        if (renderContext && message.scanCode == kRunFlagKey) {
            if (message.modifiers & winModRightCtrl)
                renderContext->setEngineFlag();
            else if (message.modifiers & winModRightAlt)
                renderContext->clearEngineFlag();
        }
        return;
    case winEventMouseMove:
        runList(WININIT_MOUSE_MOVE, message);
        return;
    default:
        return;
    }
}

// Takes one event per pass and starts over, so the idle callback runs only once the queue is
// empty.
int32_t wininit::messageLoop(void (*idle)()) {
    for (;;) {
        winEvent message;
        if (winPeekEvent(&message, true)) {
            if (message.type == winEventQuit)
                return int32_t(message.message);
            dispatch(message);
            continue;
        }
        // Minimised outweighs runWhenInactive: a minimised program waits here even when it may run
        // while inactive.
        if (minimised || !(active || runWhenInactive)) {
            if (winWaitEvent(&message, kInactiveWaitMs)) {
                if (message.type == winEventQuit)
                    return int32_t(message.message);
                dispatch(message);
            }
            continue;
        }
        if (idle)
            idle();
    }
}

bool wininit::takeWaitingMessages() {
    winEvent message;
    while (winPeekEvent(&message, true)) {
        if (message.type == winEventQuit) {
            // The peek has already taken the quit event off the queue. Without posting it again,
            // with the same code, messageLoop would not see it and would keep running.
            winPostQuit(int32_t(message.message));
            return true;
        }
        dispatch(message);
    }
    return false;
}

void wininit::report_error(const char* caption, bool show, const char* text1, const char* text2,
                           const char* text3) {
    // Emptied first because appendCut only appends. Texts of 50, 40 and 10 characters give the
    // first whole, 30 of the second and nothing of the third. The result is kept even when no box
    // is shown.
    lastReport[0] = '\0';
    appendCut(lastReport, text1);
    appendCut(lastReport, text2);
    appendCut(lastReport, text3);
    if (show)
        winMessageBox(mainWindow, lastReport, caption, winBoxOk, winIconWarning);
}

void wininit::report_system_error(const char* caption, bool show, int32_t code) {
    const char* text = code > 0 ? std::strerror(code) : nullptr;
    // 13 is the length of "Unknown error", so a system text that adds the number to it is reduced
    // to the plain words. Codes of 0 or below skip strerror and end here too.
    if (!text || !*text || std::strncmp(text, "Unknown error", 13) == 0)
        text = "Unknown error";
    report_error(caption, show, text, nullptr, nullptr);
}

bool wininit::askYesNo(const char* text) {
    return winMessageBox(mainWindow, text ? text : "", programName, winBoxYesNo, winIconWarning) ==
           winAnswerYes;
}

void centre_window(winHandle window) {
    if (!winIsWindow(window) || !winIsWindow(mainWindow) || window == mainWindow)
        return;
    // With the main window at left 100 and 800 wide, a dialog 400 wide goes to 100 + 200 = 300. A
    // dialog wider than the main window gets a negative offset and sticks out equally on both
    // sides.
    const winRect main = winGetWindowRect(mainWindow);
    const winRect dialog = winGetWindowRect(window);
    winMoveWindow(window, main.left + (main.width() - dialog.width()) / 2,
                  main.top + (main.height() - dialog.height()) / 2);
}

bool createDirectInput() {
    // A repeated call replaces the context, so pointers taken from the earlier one must not be
    // used afterwards. On the first call the release is made with null.
    releaseDirectInput();
    inpResult result = inpOk;
    directInput = inpCreateContext(kInputVersion, &result);
    directInputResult = result;
    return directInput == nullptr;
}

void releaseDirectInput() {
    inpReleaseContext(directInput);
    directInput = nullptr;
}

// Losing activation clears the run flag in dispatch, so with runWhenInactive set the loop still
// calls this, but no tick runs until the flag is raised again.
void idleTick() {
    if (renderContext && renderContext->isEngineFlagSet())
        theJx.tick();
}
