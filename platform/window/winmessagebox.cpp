// Message boxes on SDL2; written to stderr and answered at once when nothing can be shown.
#include "winmessagebox.h"
#include "winwindowimpl.h"

#include <cstdio>
#include <deque>
#include <string>

namespace {

// Picks the answer of a box from the first source that applies: a queued answer, the close answer
// after a quit signal, the installed handler, the first button when headless, and last SDL's own
// box. winMessageBox counts the box and keeps its texts before that choice, so the test hooks also
// see boxes that nobody was shown. buttonsOf gives the paths one table of answers, labels and
// close answer.
int32_t boxCount = 0;
winBoxHandler boxHandler = nullptr;
std::string lastText, lastCaption;
std::deque<winBoxAnswer> queuedAnswers;

struct ButtonSet {
    int count;
    winBoxAnswer answers[3];
    const char* labels[3];
    winBoxAnswer onClose;
};

ButtonSet buttonsOf(winBoxButtons buttons) {
    switch (buttons) {
    case winBoxOkCancel:
        return {2, {winAnswerOk, winAnswerCancel}, {"OK", "Cancel"}, winAnswerCancel};
    case winBoxYesNo:
        return {2, {winAnswerYes, winAnswerNo}, {"Yes", "No"}, winAnswerNo};
    case winBoxYesNoCancel:
        return {3,
                {winAnswerYes, winAnswerNo, winAnswerCancel},
                {"Yes", "No", "Cancel"},
                winAnswerCancel};
    // winBoxOk and values outside the enum both land here, so count is at least 1 and answers[0]
    // can be returned without a check.
    default:
        return {1, {winAnswerOk}, {"OK"}, winAnswerOk};
    }
}

} // namespace

winBoxAnswer winMessageBox(winHandle owner, const char* text, const char* caption,
                           winBoxButtons buttons, winBoxIcon icon) {
    ++boxCount;
    lastText = text ? text : "";
    lastCaption = caption ? caption : "";
    const ButtonSet set = buttonsOf(buttons);
    // Queued answers come before the quit signal and the handler, so a test gets its answer
    // whatever state those are in.
    if (!queuedAnswers.empty()) {
        const winBoxAnswer a = queuedAnswers.front();
        queuedAnswers.pop_front();
        return a;
    }
    if (winQuitSignal() != 0) {
        std::fprintf(stderr, "[%s] %s\n", lastCaption.c_str(), lastText.c_str());
        return set.onClose;
    }
    // The handler is asked before the headless check, so it also gets its boxes when there is no
    // screen.
    if (boxHandler) {
        // The handler's own loop may show another box.
        const std::string shownText = lastText, shownCaption = lastCaption;
        return boxHandler(owner, shownText.c_str(), shownCaption.c_str(), buttons, icon);
    }
    if (winIsHeadless()) {
        std::fprintf(stderr, "[%s] %s\n", lastCaption.c_str(), lastText.c_str());
        return set.answers[0];
    }
    // A Windows-1252 byte becomes at most three UTF-8 bytes (0x80 gives E2 82 AC), so three times
    // the length plus the terminator cannot cut the text.
    std::string utf8Text(lastText.size() * 3 + 1, '\0');
    std::string utf8Caption(lastCaption.size() * 3 + 1, '\0');
    winUtf8FromCp1252(lastText.c_str(), utf8Text.data(), utf8Text.size());
    winUtf8FromCp1252(lastCaption.c_str(), utf8Caption.data(), utf8Caption.size());

    SDL_MessageBoxButtonData data[3];
    for (int i = 0; i < set.count; ++i) {
        data[i].flags = 0;
        if (i == 0)
            data[i].flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        if (set.answers[i] == set.onClose)
            data[i].flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        // The id is the index into set.answers, which turns `pressed` back into an answer below.
        data[i].buttonid = i;
        data[i].text = set.labels[i];
    }
    uint32_t flags = SDL_MESSAGEBOX_INFORMATION;
    if (icon == winIconWarning || icon == winIconQuestion)
        flags = SDL_MESSAGEBOX_WARNING;
    else if (icon == winIconError)
        flags = SDL_MESSAGEBOX_ERROR;
    SDL_MessageBoxData box;
    SDL_zero(box);
    box.flags = flags;
    // An owner that was destroyed meanwhile counts as none: the box then has no parent window.
    box.window = winIsLive(owner) ? owner->sdl : nullptr;
    box.title = utf8Caption.c_str();
    box.message = utf8Text.c_str();
    box.numbuttons = set.count;
    box.buttons = data;
    int pressed = -1;
    if (SDL_ShowMessageBox(&box, &pressed) != 0) {
        // No way to show it (no window manager): the text is not lost.
        std::fprintf(stderr, "[%s] %s\n", lastCaption.c_str(), lastText.c_str());
        return set.answers[0];
    }
    // SDL reports -1 when the box was closed without a button.
    if (pressed < 0 || pressed >= set.count)
        return set.onClose;
    return set.answers[pressed];
}

winBoxAnswer winBoxCloseAnswer(winBoxButtons buttons) {
    return buttonsOf(buttons).onClose;
}

void winSetBoxHandler(winBoxHandler handler) {
    boxHandler = handler;
}

int32_t winTestBoxCount() {
    return boxCount;
}
const char* winTestLastBoxText() {
    return lastText.c_str();
}
const char* winTestLastBoxCaption() {
    return lastCaption.c_str();
}
void winTestQueueBoxAnswer(winBoxAnswer answer) {
    queuedAnswers.push_back(answer);
}

// The handler stays installed; a test that set one removes it with winSetBoxHandler(nullptr).
void winTestResetBoxes() {
    boxCount = 0;
    lastText.clear();
    lastCaption.clear();
    queuedAnswers.clear();
}
