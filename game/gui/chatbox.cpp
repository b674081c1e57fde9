// The chat box (dialog 22) of a running network game.
#include "gui/chatbox.h"

#include "gui/componant.h"
#include "gui/frontendstyle.h"
#include "gui/jxcbutton.h"
#include "gui/jxceditabletext.h"
#include "gui/objectdialog.h"
#include "ingame/kbx.h"
#include "netmessage.h"
#include "netsystem.h"
#include "players/player.h"
#include "shell/jx.h"
#include "shell/textstrings.h"
#include "world/dummypanel.h"

#include <cstring>

#include "oxlockstep.h"

char chatText[kChatTextSize] = {};
jxcEditableText* chatEntryField = nullptr;

namespace {

constexpr int32_t kCloseTexture = 5;
constexpr uint8_t kEveryone = 255;
constexpr int32_t kDockEverywhere = 255;

uint16_t idOf(const jxComponant* c) {
    return c && c->layout ? uint16_t(c->layout->componantId) : 0;
}

} // namespace

chatBox::chatBox(const dInfo& layout) : jxcMenu(layout) {
    buildDefaultFrame();
    panelTexture = 6;
    enableTitleButton(true);
    setPanelValue(1);
    setTitleSize(objsize(320.0f, 0.0f, 10.0f));
    setDockMode(kDockEverywhere);

    const oxCBox2d box = guiTexels(kCloseTexture, 32, 96, 48, 112);
    closeToggle = new jxcToggleButtonUV(frontEnd::record(352, 4, 12, 12, kCloseToggle),
                                        kCloseTexture, box, box);
    if (add(closeToggle) < 0) {
        delete closeToggle;
        closeToggle = nullptr;
    } else {
        closeToggle->press(0);
    }
    field = new jxcEditableText(frontEnd::record(8, 20, 420, 16, kFieldId), chatText,
                                frontEnd::white(1),
                                jxcEditableText::kLetters | jxcEditableText::kDigits |
                                    jxcEditableText::kSpace | jxcEditableText::kSymbols,
                                kMaxTyped);
    if (add(field) < 0) {
        delete field;
        field = nullptr;
        return;
    }
    chatEntryField = field;
    // A field without a line shows its single space, which the first typed character replaces.
    if (std::strcmp(field->getText(), " ") == 0)
        field->clearText();
    field->lostFocus(kPointer, 0);
    field->setColour(frontEnd::kBlue);
}

chatBox::~chatBox() {
    if (field)
        copyText(chatText, field->getText(), sizeof chatText);
    if (chatEntryField == field)
        chatEntryField = nullptr;
}

bool chatBox::send() {
    netCSystem& net = networkSystem();
    if (!networkGame || !net.isInitialized() || !field)
        return false;
    const char* text = field->getText();
    // A field whose every character was deleted holds nothing to send; the single space of a
    // field never typed in is sent as it is.
    if (text[0] == 0)
        return false;
    netChatText chat{};
    chat.mask = kEveryone;
    copyText(chat.text, text, sizeof chat.text);
    if (net.sendChatMessage(chat) != npOk)
        return false;
    if (player* local = getLocalPlayer())
        local->getMessageLog().postObjectMessage(chat.text, nullptr);
    // Emptied to the single space that typing replaces (a line would otherwise begin with it).
    field->clearText();
    return true;
}

int32_t chatBox::command(int32_t message, jxComponant* componant, int32_t key, int32_t buttons) {
    const bool left = (buttons & frontEnd::kLeftButton) != 0;
    if (message == kTextFinished && componant && componant == chatEntryField)
        send();
    if (message == kCharacter && (keyState[kScanEscape] & 0x80))
        return kClose;
    if (message == kRelease) {
        if (idOf(componant) == kCloseToggle)
            return kClose;
    } else if (componant && left) {
        if (message == kPress)
            componant->gainedFocus(kPointer, key);
        else
            componant->lostFocus(kPointer, key);
    }
    if (field)
        copyText(chatText, field->getText(), sizeof chatText);
    return SecondaryCommandProc(message, componant, key, buttons);
}

namespace {

// A strip along the bottom of the screen, wide enough for the field.
jxcMenu* makeChatBox(int32_t) {
    return new chatBox(dInfo(100, 400, 436, 44, 4, 1, 0));
}

[[maybe_unused]] const objectDialog::dialogMaker registeredChatBox =
    objectDialog::registerDialog(chatBox::kDialogId, makeChatBox);

} // namespace
