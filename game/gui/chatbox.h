// chatBox (dialog 22): the small docked panel of a running network game in which the player types
// a line of chat for every other player; the line is shown in the own message log too. Escape or
// the close toggle closes it; the typed text stays for the next opening.
#pragma once

#include "gui/jxcmenu.h"

#include <cstdint>

class jxcEditableText;
class jxcToggleButtonUV;

// The text of the chat field, kept between openings: the chat record of the network holds 31
// characters and its zero, so the field takes 31.
constexpr int kChatTextSize = 32;
extern char chatText[kChatTextSize];
// The open box's field (null while no box is open).
extern jxcEditableText* chatEntryField;

class chatBox : public jxcMenu {
  public:
    static constexpr int32_t kDialogId = 22;
    static constexpr uint16_t kFieldId = 28;
    static constexpr uint16_t kCloseToggle = 1000;
    static constexpr int32_t kScanEscape = 1;
    static constexpr int32_t kMaxTyped = kChatTextSize - 1;

    explicit chatBox(const dInfo& layout);
    ~chatBox() override;

    int32_t command(int32_t message, jxComponant* componant, int32_t key, int32_t buttons) override;

    jxcEditableText* getField() const { return field; }
    jxcToggleButtonUV* getCloseToggle() const { return closeToggle; }

  private:
    // Sends the field's line to every player and shows it in the own log; true when it went.
    bool send();

    jxcToggleButtonUV* closeToggle = nullptr;
    jxcEditableText* field = nullptr;
};
