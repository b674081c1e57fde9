// The message box (see ingamemessage.h).
#include "ingame/ingamemessage.h"

#include "gui/camplayer.h"
#include "gui/frontendstyle.h"
#include "gui/jxcbutton.h"
#include "gui/jxctext.h"
#include "gui/objectdialog.h"
#include "gui/textstyle.h"
#include "shell/jx.h"
#include "shell/wininit.h"

#include "oxlockstep.h"

// Asks the player a question in a dialog and turns the later click into a plain return value.
// askWith has theObjectDialog open the box through makeMessageBox; the constructor publishes its
// widgets in the static pointers, and setContents fills them from there. askWith then keeps
// ticking the game until command stores an answer, the box is gone or a quit is noticed. Since
// widgets, callbacks and answer are shared by the whole class, text and captions can be set only
// while a box exists, and callbacks must be set after it is made, because the constructor clears
// them.
bool ingameMessage::wide = false;
jxcTextTest* ingameMessage::textWidget = nullptr;
jxcPlasmaButton* ingameMessage::buttons[3] = {};
ingameMessage::answerCallback ingameMessage::callbacks[3] = {};
int32_t ingameMessage::answer = -1;
oxCColour ingameMessage::panelColour(255, 255, 255, 255);
bool ingameMessage::waiting = false;

namespace {

struct rect {
    float x, y, w, h;
};

// One layout set: the text and buttons A, B, C, relative to the menu.
struct boxLayout {
    rect text;
    // Indexed in caption order A, B, C, not in order of place: in the wide in-game set A starts at
    // x 16, C at 116 and B at 216, so C is the middle button.
    rect button[3];
};

// In a game: normal, wide; in the front end: normal, wide.
constexpr boxLayout kInGame[2] = {
    {{0, 38, 320, 20}, {{224, 212, 64, 24}, {40, 212, 48, 24}, {116, 212, 48, 24}}},
    {{0, 38, 320, 20}, {{16, 160, 88, 24}, {216, 160, 88, 24}, {116, 160, 88, 24}}},
};
constexpr boxLayout kFrontEnd[2] = {
    {{0, 38, 224, 20}, {{16, 220, 48, 24}, {160, 220, 64, 24}, {88, 220, 48, 24}}},
    {{0, 38, 320, 20}, {{16, 220, 88, 24}, {216, 220, 88, 24}, {116, 220, 88, 24}}},
};
// Parallel to boxLayout::button, so index i gives the id of caption i. command turns the ids into
// answers in another order: index 1 (B) answers 2 and index 2 (C) answers 1.
constexpr int16_t kButtonIds[3] = {ingameMessage::kButtonA, ingameMessage::kButtonB,
                                   ingameMessage::kButtonC};

const oxCColour kFrontEndPanel(128, 128, 128, 255);
constexpr int32_t kFramePanelTexture = 13;

bool inFrontEnd() {
    return GAME_STATE == GAME_FRONTEND;
}

// Serves both dialog ids; the id alone decides the width. The rectangle depends on the game state
// at opening, which the constructor reads again to pick the layout. The boxes share a centre
// column: 208 + 224 / 2 and 160 + 320 / 2 both give 320.
jxcMenu* makeMessageBox(int32_t id) {
    const bool wideBox = id == ingameMessage::kWideDialogId;
    if (!inFrontEnd())
        return new ingameMessage(dInfo(160, 120, 320, 260, 4, 0, 0), wideBox);
    return new ingameMessage(
        wideBox ? dInfo(160, 128, 320, 256, 4, 1, 0) : dInfo(208, 128, 224, 256, 4, 1, 0), wideBox);
}

// Registered as a side effect of static initialisation; the constant itself is not read again,
// hence maybe_unused.
[[maybe_unused]] const objectDialog::dialogMaker registeredNormal =
    objectDialog::registerDialog(ingameMessage::kDialogId, makeMessageBox);
[[maybe_unused]] const objectDialog::dialogMaker registeredWide =
    objectDialog::registerDialog(ingameMessage::kWideDialogId, makeMessageBox);

// Adds the widget, or drops it when the table is full (the box works without it).
template <class T> T* addOrDrop(jxcMenu& menu, T* widget) {
    // A negative result means the menu did not take the widget, so it still has to be deleted
    // here. The caller must go on with the returned pointer, not with its own.
    if (menu.add(widget) >= 0)
        return widget;
    delete widget;
    return nullptr;
}

} // namespace

ingameMessage::ingameMessage(const dInfo& layout, bool wideBox) : jxcMenu(layout) {
    wide = wideBox;
    // The destructor leaves the callbacks alone, so without this a callback of an earlier box
    // would run for this box's answer.
    for (answerCallback& c : callbacks)
        c = nullptr;
    textWidget = nullptr;
    for (jxcPlasmaButton*& b : buttons)
        b = nullptr;

    const bool inMenus = inFrontEnd();
    const boxLayout& set = (inMenus ? kFrontEnd : kInGame)[wide ? 1 : 0];
    oxCColour textColour = guiColourBlue;
    if (inMenus) {
        backgroundBitmap = 0;
        panelTexture = kFramePanelTexture;
        panelColour = kFrontEndPanel;
    } else {
        buildDefaultFrame();
        panelColour = theJx.profile ? theJx.profile->getPanelColour() : panelColour;
        // The box is opaque in a game, whatever alpha the player chose for the panels.
        panelColour.setAlpha(255);
        textColour = profileTextColour();
    }

    auto* text =
        new jxcTextTest(frontEnd::record(set.text.x, set.text.y, set.text.w, set.text.h, kTextId),
                        " ", labelStyleWhite, 0, jxcText::kCentred, true);
    if ((textWidget = addOrDrop(*this, text)))
        textWidget->setColour(textColour);
    for (int i = 0; i < 3; ++i) {
        const rect& r = set.button[i];
        auto* button = new jxcPlasmaButton(frontEnd::record(r.x, r.y, r.w, r.h, kButtonIds[i]), " ",
                                           labelStyleGold, labelStyleYellow);
        // A dropped button is deleted already, so nothing below may touch it; its null slot makes
        // setButtonCaption skip it.
        if (!(buttons[i] = addOrDrop(*this, button)))
            continue;
        // Hidden until setButtonCaption gives it a caption, so a question with two captions shows
        // two buttons.
        button->shown = false;
        button->setFrameColour(panelColour);
        button->setFramed(true);
        button->setColour(textColour);
    }
    setTitleToggled(true);
}

ingameMessage::~ingameMessage() {
    // The widgets go with the menu; a later setter must not reach them.
    textWidget = nullptr;
    for (jxcPlasmaButton*& b : buttons)
        b = nullptr;
}

int32_t ingameMessage::command(int32_t message, jxComponant* componant, int32_t key,
                               int32_t buttons) {
    if (message == kCharacter)
        return SecondaryCommandProc(message, componant, key, buttons);
    if (message != kRelease || !componant || !componant->layout)
        return kNothing;
    int32_t chosen = -1;
    switch (componant->layout->componantId) {
    case kButtonA:
        chosen = 0;
        break;
    case kButtonC:
        chosen = 1;
        break;
    case kButtonB:
        chosen = 2;
        break;
    default:
        return kNothing;
    }
    // Stored before the callback runs, so that the callback can read it with getAnswer. It also
    // ends the loop in askWith, which closes the box itself if the callback's result left it open.
    answer = chosen;
    if (answerCallback callback = callbacks[chosen])
        return callback();
    return kClose;
}

int32_t ingameMessage::ask(const char*, const char* text, const char* captionA,
                           const char* captionB, const char* captionC) {
    return askWith(kDialogId, text, captionA, captionB, captionC);
}

int32_t ingameMessage::askWide(const char* text, const char* captionA, const char* captionB,
                               const char* captionC) {
    return askWith(kWideDialogId, text, captionA, captionB, captionC);
}

int32_t ingameMessage::askWith(int32_t dialogId, const char* text, const char* captionA,
                               const char* captionB, const char* captionC) {
    // One box for everyone: a question asked while another waits would close the outer one's
    // box and hand its answer to the wrong caller.
    if (waiting)
        return -1;
    // An answer left from the question before would end the loop below before the player could
    // choose.
    answer = -1;
    // Asked as modal: a question from a modal screen must not be refused as a modeless open.
    if (!theObjectDialog.openDialog(dialogId, 0, DIALOG_RAISE, true))
        return -1;
    // Kept only to recognise the box: it may be deleted during a tick, so the pointer is compared
    // with the table and not followed.
    jxcMenu* box = theObjectDialog.menus[dialogId];
    // Filled before the dialog is activated and drawn, so the first picture does not show the
    // blank text of the constructor.
    setContents(text, captionA, captionB, captionC);
    theObjectDialog.commandDialog(dialogId, DIALOG_ACTIVATE | DIALOG_DRAW);
    waiting = true;
    while (answer == -1 && theObjectDialog.menus[dialogId] == box) {
        // A quit request ends the wait unanswered; the outer loop sees the request again.
        if (theWininit.takeWaitingMessages())
            break;
        theJx.tick();
    }
    waiting = false;
    // Closed already when the answer's result closed it: then these find no dialog.
    if (theObjectDialog.menus[dialogId] == box) {
        theObjectDialog.commandDialog(dialogId, DIALOG_DEACTIVATE);
        theObjectDialog.commandDialog(dialogId, DIALOG_CLOSE);
    }
    return answer;
}

void ingameMessage::setWide(bool on) {
    wide = on;
}

void ingameMessage::setText(const char* text) {
    if (!textWidget)
        return;
    textWidget->setText(text);
    textWidget->layout();
}

void ingameMessage::setButtonCaption(const char* caption, int32_t index) {
    // The pointers are null while no box exists, so a call at such a time does nothing.
    if (index < 0 || index > 2 || !buttons[index])
        return;
    jxcPlasmaButton* button = buttons[index];
    if (!caption) {
        button->shown = false;
        return;
    }
    button->setCaption(caption);
    button->hotKey = captionHotKey(caption);
    button->shown = true;
}

void ingameMessage::setButtonA(const char* caption) {
    setButtonCaption(caption, 0);
}

void ingameMessage::setButtonB(const char* caption) {
    setButtonCaption(caption, 1);
}

void ingameMessage::setButtonC(const char* caption) {
    setButtonCaption(caption, 2);
}

void ingameMessage::setContents(const char* text, const char* captionA, const char* captionB,
                                const char* captionC) {
    setText(text);
    setButtonCaption(captionA, 0);
    setButtonCaption(captionB, 1);
    setButtonCaption(captionC, 2);
}

void ingameMessage::setAnswerCallback(answerCallback callback, int32_t which) {
    // The slots are indexed by answer, not by caption: which 2 fills slot 1, the one command uses
    // for button C.
    callbacks[which == 2 ? 1 : which == 3 ? 2 : 0] = callback;
}
