// Scripted input: the step queue, the file form, taking steps in dialogs and in other windows'
// pumps, and the events held while a dialog runs.
#include "dlgscript.h"

#include "dlgdialog.h"
#include "dlginput.h"
#include "sysfile.h"
#include "winevent.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <optional>
#include <sstream>
#include <vector>

namespace {

// Steps from files, script texts and direct calls wait in one queue for the whole process. Two
// places take them off: the pump hook, while no dialog's window is in front, and dlgTakeStep, for
// the dialog in front or a modeless one. Text is parsed completely into a local list before
// queueParsed appends it. A modal loop has to sit between dlgEnterModal and dlgLeaveModal, because
// the list of running dialogs decides who takes a step and under whom an event is held. None of
// this state is locked, so the calls belong on one thread.
std::deque<dlgStep> steps;
// Borrowed pointers: a dialog has to pass through dlgLeaveModal before it is destroyed.
std::vector<dlgDialog*> running; // innermost last
bool inputFileRead = false;
bool hookInstalled = false;
// Once true it stays true, even after the queue runs empty or is cleared.
bool scripted = false;
std::string lastMessage;
int32_t failures = 0;

// An event put aside, tagged with the dialog that was innermost when it came. The holder is only
// compared by address to find the events to post again.
struct HeldEvent {
    dlgDialog* holder;
    winEvent event;
};
std::vector<HeldEvent> held;

// The longest input file read: a script is a few lines.
constexpr int64_t kMaxFileSize = 1 << 20;

// Modal dialogs are found through the running list, modeless ones through their own lookup.
bool isDialogWindow(winHandle window) {
    if (dlgIsModelessWindow(window))
        return true;
    return std::any_of(running.begin(), running.end(),
                       [window](const dlgDialog* d) { return d->getWindow() == window; });
}

// Accepts a word only when all of it is a decimal number within low..high: "12x" stops at the x
// and is refused. On failure out keeps its value.
bool parseInt(const std::string& word, int32_t low, int32_t high, int32_t& out) {
    if (word.empty())
        return false;
    // strtoll reports overflow only through errno and never clears it, so an older error would
    // otherwise refuse a good number.
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(word.c_str(), &end, 10);
    if (errno != 0 || *end != 0 || v < low || v > high)
        return false;
    out = int32_t(v);
    return true;
}

// Names match in any letter case; other words must be a key number from 1 to 511. "Esc" gives
// dlgKeyEscape, "40" gives 40.
bool parseKey(const std::string& word, int32_t& hid) {
    std::string lower = word;
    for (char& c : lower)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    if (lower == "escape" || lower == "esc")
        hid = int32_t(dlgKeyEscape);
    else if (lower == "enter" || lower == "return")
        hid = int32_t(dlgKeyEnter);
    else if (lower == "up")
        hid = int32_t(dlgKeyUp);
    else if (lower == "down")
        hid = int32_t(dlgKeyDown);
    else
        return parseInt(word, 1, 511, hid);
    return true;
}

// One line of the file form; false with the reason when it is not a step. An empty or
// comment-only line gives no step and no error.
bool parseLine(const std::string& raw, int32_t line, std::vector<dlgStep>& out, std::string& why) {
    // The cut happens before any step is recognised, so '#' cannot be part of a typed text or a
    // file name: "type 5 a#b" types "a".
    std::string text = raw.substr(0, raw.find('#'));
    std::istringstream in(text);
    std::string word;
    if (!(in >> word))
        return true;
    dlgStep s;
    s.line = line;
    // "@120 press 1" sets dialogId to 120 and moves word on to "press"; "@120" alone is an error.
    // Zero is refused because it stands for the dialog in front.
    if (word[0] == '@') {
        if (!parseInt(word.substr(1), 1, INT_MAX, s.dialogId) || !(in >> word)) {
            why = "expected \"@<dialog id> <step>\"";
            return false;
        }
    }
    // A typed text: the rest of the line after the step's word and the control id.
    const std::streamoff at = std::streamoff(in.tellg());
    // tellg gives -1 once reading the word has reached the end of the text; the position is then
    // the end, where typedText finds nothing.
    const std::streamoff afterWord = at < 0 ? std::streamoff(text.size()) : at;
    // Works on the raw text, since splitting into words would lose the spacing. For "type 7 two
    // words " it skips to the 7, past it, and returns "two  words": inner blanks stay, outer ones
    // go.
    auto typedText = [&text, afterWord]() -> std::optional<std::string> {
        size_t at = text.find_first_not_of(" \t", size_t(afterWord));
        if (at != std::string::npos)
            at = text.find_first_of(" \t", at);
        if (at != std::string::npos)
            at = text.find_first_not_of(" \t\r", at);
        if (at == std::string::npos)
            return std::nullopt;
        return text.substr(at, text.find_last_not_of(" \t\r") - at + 1);
    };
    std::vector<std::string> args;
    for (std::string a; in >> a;)
        args.push_back(a);
    bool ok = false;
    const char* usage = "";
    if (word == "press") {
        s.kind = dlgStep::Press;
        usage = "press <control id>";
        ok = args.size() == 1 && parseInt(args[0], INT_MIN, INT_MAX, s.id);
    } else if (word == "pick") {
        s.kind = dlgStep::Pick;
        usage = "pick <control id> <row from 0>";
        ok = args.size() == 2 && parseInt(args[0], INT_MIN, INT_MAX, s.id) &&
             parseInt(args[1], 0, INT_MAX, s.value);
    } else if (word == "dblclick") {
        s.kind = dlgStep::DoubleClick;
        usage = "dblclick <control id> <row from 0>";
        ok = args.size() == 2 && parseInt(args[0], INT_MIN, INT_MAX, s.id) &&
             parseInt(args[1], 0, INT_MAX, s.value);
    } else if (word == "type") {
        s.kind = dlgStep::Type;
        usage = "type <control id> <text>";
        const std::optional<std::string> typed = typedText();
        ok = args.size() >= 2 && parseInt(args[0], INT_MIN, INT_MAX, s.id) && typed;
        if (ok)
            s.path = dlgCp1252FromUtf8(typed->c_str());
    } else if (word == "spin") {
        s.kind = dlgStep::Spin;
        usage = "spin <edit id> <steps, not 0>";
        ok = args.size() == 2 && parseInt(args[0], INT_MIN, INT_MAX, s.id) &&
             parseInt(args[1], -100000, 100000, s.value) && s.value != 0;
    } else if (word == "focus") {
        s.kind = dlgStep::Focus;
        usage = "focus <control id>";
        ok = args.size() == 1 && parseInt(args[0], INT_MIN, INT_MAX, s.id);
    } else if (word == "check") {
        s.kind = dlgStep::Check;
        usage = "check <control id> <0 or 1>";
        ok = args.size() == 2 && parseInt(args[0], INT_MIN, INT_MAX, s.id) &&
             parseInt(args[1], 0, 1, s.value);
    } else if (word == "key") {
        s.kind = dlgStep::Key;
        usage = "key <escape, enter, up, down or a key number>";
        ok = args.size() == 1 && parseKey(args[0], s.value);
    } else if (word == "wait") {
        s.kind = dlgStep::Wait;
        usage = "wait <passes from 1>";
        ok = args.size() == 1 && parseInt(args[0], 1, 1000000, s.value);
    } else if (word == "shot") {
        s.kind = dlgStep::Shot;
        usage = "shot <file>";
        // Taken from the raw text so that a file name may contain blanks. Only digits or a sign
        // can precede the word, so the first "shot" found is the step itself. For a bare "shot"
        // ending in a carriage return, from is 4 and to is 3, which the next test refuses.
        const size_t from = text.find_first_not_of(" \t", text.find("shot") + 4);
        const size_t to = text.find_last_not_of(" \t\r");
        ok = from != std::string::npos && to >= from;
        if (ok)
            s.path = text.substr(from, to - from + 1);
    } else {
        why = "unknown step \"" + word + "\"";
        return false;
    }
    if (!ok) {
        why = std::string("expected \"") + usage + "\"";
        return false;
    }
    out.push_back(s);
    return true;
}

// A wait counts down one pass; true once it is over.
bool waitDone(dlgStep& s) {
    // The pass that counts to zero is the last one: "wait 1" is over on the first pass that takes
    // it, "wait 3" on the third.
    return --s.value <= 0;
}

// Runs from the window system's pump and takes at most one step per call. Only waits and keys are
// handled for a window that is not a dialog; other kinds stay at the head of the queue.
void pumpHook(void*) {
    // Outside the modal loops the program's pump serves the modeless dialogs.
    if (running.empty())
        dlgServeModeless();
    if (steps.empty())
        return;
    // With no modal loop running, an addressed step goes to its modeless dialog whichever window
    // is in front. If that dialog does not exist, the step stays and holds up those behind it.
    if (running.empty() && steps.front().dialogId != 0) {
        if (dlgDialog* modeless = dlgFindModeless(steps.front().dialogId))
            dlgTakeStep(*modeless);
        return;
    }
    winHandle front = winGetLatestWindow();
    if (!front || isDialogWindow(front))
        return; // the dialog's own loop takes its steps
    dlgStep& s = steps.front();
    if (s.kind == dlgStep::Wait) {
        if (waitDone(s))
            steps.pop_front();
    } else if (s.kind == dlgStep::Key) {
        // Copied first, because pop_front destroys the step that s refers to. A key the window
        // refuses is therefore reported once and not tried again.
        const int32_t hid = s.value;
        steps.pop_front();
        if (!winPushKey(front, uint32_t(hid), true) || !winPushKey(front, uint32_t(hid), false))
            dlgReportInput("key %d: the window in front cannot take it", int(hid));
    }
    // Steps for a dialog wait until a dialog is in front again.
}

// Steps may be queued before any dialog runs, for another window's loop: the hook is in place
// from the first step on.
void installHook() {
    if (!hookInstalled) {
        winSetPumpHook(pumpHook, nullptr);
        hookInstalled = true;
    }
}

} // namespace

void dlgInstallPumpHook() {
    installHook();
}

// Messages longer than 511 characters are cut. Reporting stops nothing: the caller carries on with
// the next step.
void dlgReportInput(const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    lastMessage = text;
    ++failures;
    std::fprintf(stderr, "dialog input: %s\n", text);
}

// The pointer holds only until the next report or dlgClearInputMessage changes the string.
const char* dlgLastInputMessage() {
    return lastMessage.c_str();
}

int32_t dlgInputFailures() {
    return failures;
}

void dlgClearInputMessage() {
    lastMessage.clear();
    failures = 0;
}

namespace {

// Null text counts as an empty script and succeeds. Blank and comment lines are counted too, so
// the number in the error matches an editor's. After a failure parsed still holds the steps of the
// earlier lines, so callers must not queue it.
bool parseScript(const char* text, std::vector<dlgStep>& parsed, std::string& error) {
    std::istringstream in(text ? text : "");
    std::string raw;
    for (int32_t line = 1; std::getline(in, raw); ++line) {
        std::string why;
        if (!parseLine(raw, line, parsed, why)) {
            error = "line " + std::to_string(line) + ": " + why;
            return false;
        }
    }
    return true;
}

// Even an empty list marks the process as scripted, as with a script of comments only.
void queueParsed(const std::vector<dlgStep>& parsed) {
    installHook();
    scripted = true;
    steps.insert(steps.end(), parsed.begin(), parsed.end());
}

} // namespace

void dlgQueueStep(const dlgStep& step) {
    queueParsed({step});
}

// The function stays in the queue until its step is taken, so whatever it captures by reference
// must live that long.
void dlgQueueCall(std::function<void(dlgDialog&)> call) {
    dlgStep s;
    s.kind = dlgStep::Call;
    s.call = std::move(call);
    queueParsed({std::move(s)});
}

bool dlgQueueScript(const char* text, std::string& error) {
    std::vector<dlgStep> parsed;
    if (!parseScript(text, parsed, error))
        return false;
    queueParsed(parsed);
    return true;
}

bool dlgQueueScriptFile(const char* path, std::string& error) {
    const sys::FileHandle f =
        sys::openFile(path, sys::FileAccess::Read, sys::FileCreate::OpenExisting);
    if (f == sys::kInvalidFile) {
        error = std::string(path ? path : "(none)") + ": cannot be read";
        return false;
    }
    const int64_t length = sys::fileLength(f);
    std::string text;
    // Checked before the buffer is sized, so a huge file costs no memory. Exactly 1048576 bytes
    // still pass.
    bool ok = length >= 0 && length <= kMaxFileSize;
    if (ok) {
        text.resize(size_t(length));
        // An empty file needs no read and gives no steps. A short read counts as failure, so half
        // a script is never run.
        ok = length == 0 || sys::readFile(f, text.data(), length) == length;
    }
    sys::closeFile(f);
    if (!ok) {
        error = std::string(path) + ": cannot be read whole (at most 1 MB)";
        return false;
    }
    // parseScript takes a C string and would stop at the first zero byte, silently dropping the
    // steps after it.
    if (text.find('\0') != std::string::npos) {
        error = std::string(path) + ": not a text file";
        return false;
    }
    std::vector<dlgStep> parsed;
    if (!parseScript(text.c_str(), parsed, error)) {
        error = std::string(path) + " " + error;
        return false;
    }
    // Pictures go where a command-line tool would put them: relative to the working folder.
    for (dlgStep& step : parsed) {
        std::error_code ignored;
        if (step.kind == dlgStep::Shot && std::filesystem::path(step.path).is_relative())
            step.path = std::filesystem::absolute(step.path, ignored).string();
    }
    queueParsed(parsed);
    return true;
}

// Empties the queue only; held events, the scripted mark and the failure count stay.
void dlgClearSteps() {
    steps.clear();
}

int32_t dlgPendingSteps() {
    return int32_t(steps.size());
}

bool dlgReadInputFile(std::string& error) {
    if (inputFileRead)
        return true;
    // Set before the attempt, so a bad file is reported once: later calls return true without
    // trying again until dlgResetInputFile.
    inputFileRead = true;
    const char* path = std::getenv(dlgInputVariable);
    if (!path || !*path)
        return true;
    // Set ahead of the reading, so a run whose file cannot be read still counts as scripted.
    scripted = true;
    return dlgQueueScriptFile(path, error);
}

void dlgResetInputFile() {
    inputFileRead = false;
}

bool dlgIsScripted() {
    return scripted;
}

// The pointer is good until that step is taken or the queue cleared; steps added behind it do not
// move it.
const dlgStep* dlgNextStep() {
    return steps.empty() ? nullptr : &steps.front();
}

// ---- the modal loop's side -------------------------------------------------------------------

void dlgEnterModal(dlgDialog& dialog) {
    installHook();
    std::string error;
    // A bad input file does not keep the dialog from starting; it then runs with whatever steps
    // are already queued.
    if (!dlgReadInputFile(error))
        dlgReportInput("%s", error.c_str());
    running.push_back(&dialog);
}

void dlgLeaveModal(dlgDialog& dialog) {
    running.erase(std::remove(running.begin(), running.end(), &dialog), running.end());
    // Collected first and posted after the loop, so nothing set off by posting can upset the
    // iterators over held. The order of arrival is kept.
    std::vector<HeldEvent> mine;
    for (auto it = held.begin(); it != held.end();) {
        if (it->holder == &dialog) {
            mine.push_back(*it);
            it = held.erase(it);
        } else {
            ++it;
        }
    }
    for (const HeldEvent& h : mine) {
        // A quit event carries its exit code in message and belongs to no window, so it is posted
        // again as a quit. Other events whose window has closed meanwhile are dropped.
        if (h.event.type == winEventQuit)
            winPostQuit(int32_t(h.event.message));
        else if (!h.event.window || winIsWindow(h.event.window))
            winPostMessage(h.event.window, h.event.message, h.event.a, h.event.b);
    }
}

// With dialog B running inside A, the event is held under B and posted when B leaves, though A
// still runs. With no dialog running it is not kept.
void dlgHoldEvent(const winEvent& event) {
    if (!running.empty())
        held.push_back({running.back(), event});
}

// True means the pass used a step, even one that failed and was reported. False leaves the queue
// as it was: it is empty, the wanted dialog is not there, or the dialog does not take the step
// now.
bool dlgTakeStep(dlgDialog& inFront) {
    if (steps.empty())
        return false;
    // A step for a modeless dialog is taken there, from the loop of the dialog in front.
    dlgDialog* target = &inFront;
    const int32_t wanted = steps.front().dialogId;
    // With dialog 100 in front, "@100" and unaddressed steps go to it, while "@200" looks for a
    // modeless 200; if there is none, target is null and the step waits.
    if (wanted != 0 && wanted != inFront.getResource().id)
        target = dlgFindModeless(wanted);
    if (!target || !target->takesStep(steps.front()))
        return false;
    dlgDialog& front = *target;
    dlgStep& next = steps.front();
    // Counted down in place at the head of the queue, so the steps behind it stay blocked until
    // the last pass.
    if (next.kind == dlgStep::Wait) {
        if (waitDone(next))
            steps.pop_front();
        return true;
    }
    // Taken off the queue first: the step may run loops that take the steps after it.
    const dlgStep s = std::move(next);
    steps.pop_front();
    switch (s.kind) {
    case dlgStep::Press:
        if (!front.clickControl(s.id))
            dlgReportInput("line %d: press %d: no visible, enabled button there", int(s.line),
                           int(s.id));
        break;
    case dlgStep::Pick:
        if (!front.pickRow(s.id, s.value))
            dlgReportInput("line %d: pick %d %d: no such row to choose", int(s.line), int(s.id),
                           int(s.value));
        break;
    case dlgStep::Check: {
        const dlgControlState* c = front.control(s.id);
        // The click happens only when the state differs, so a box already as wanted runs no
        // handler and is not reported even if hidden or disabled.
        if (!c || c->layout.kind != dlgKindCheckBox)
            dlgReportInput("line %d: check %d %d: not a check box", int(s.line), int(s.id),
                           int(s.value));
        else if (c->check != s.value && !front.clickControl(s.id))
            dlgReportInput("line %d: check %d %d: hidden or disabled", int(s.line), int(s.id),
                           int(s.value));
        break;
    }
    case dlgStep::DoubleClick:
        if (!front.doubleClickRow(s.id, s.value))
            dlgReportInput("line %d: dblclick %d %d: no such row to choose", int(s.line), int(s.id),
                           int(s.value));
        break;
    case dlgStep::Type:
        if (!front.typeText(s.id, s.path.c_str()))
            dlgReportInput("line %d: type %d: no visible, enabled edit taking text there",
                           int(s.line), int(s.id));
        break;
    case dlgStep::Spin:
        if (!front.spinUpDown(front.upDownOf(s.id), s.value))
            dlgReportInput("line %d: spin %d: no up-down on a visible, enabled edit there",
                           int(s.line), int(s.id));
        break;
    case dlgStep::Focus:
        if (!front.control(s.id))
            dlgReportInput("line %d: focus %d: no such control", int(s.line), int(s.id));
        else
            front.setFocus(s.id);
        break;
    case dlgStep::Key:
        front.keyDown(uint32_t(s.value));
        // The key going down may already have ended the dialog, as Escape can; its release is then
        // left out.
        if (!front.isEnded())
            front.keyUp(uint32_t(s.value));
        break;
    case dlgStep::Shot:
        if (!front.saveScreenshot(s.path.c_str()))
            dlgReportInput("line %d: shot %s: not written", int(s.line), s.path.c_str());
        break;
    case dlgStep::Call:
        if (s.call)
            s.call(front);
        break;
    // Not reached, since waits return before the switch; listed so that each kind has a case.
    case dlgStep::Wait:
        break;
    }
    return true;
}
