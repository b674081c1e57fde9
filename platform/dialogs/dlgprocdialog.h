// Dialogs run by a dialog procedure, as programs written against the Windows dialog functions
// run theirs: the procedure receives every event in message form (dlgMsgInitDialog,
// dlgMsgCommand with the control id and notification, dlgMsgVScroll from up-downs with the
// up-down's handle, dlgMsgClose, dlgMsgDestroy) and answers non-zero for the messages it
// handled. Tests drive a procedure the same way with messages of their own through send.
#pragma once

#include "dlgdialog.h"

#include <cstdint>

using dlgProc = intptr_t (*)(dlgDialog& dialog, uint32_t message, uintptr_t wParam,
                             intptr_t lParam);

// The two words of a message parameter.
constexpr uintptr_t dlgMakeWParam(uint32_t low, uint32_t high) {
    return uintptr_t((low & 0xFFFFu) | ((high & 0xFFFFu) << 16));
}
constexpr uint32_t dlgLowWord(uintptr_t value) {
    return uint32_t(value & 0xFFFFu);
}
constexpr uint32_t dlgHighWord(uintptr_t value) {
    return uint32_t((value >> 16) & 0xFFFFu);
}
// A scroll message's position: its high word, signed (up-down positions may be negative).
constexpr int32_t dlgScrollPosition(uintptr_t wParam) {
    return int32_t(int16_t(uint16_t(dlgHighWord(wParam))));
}
// The up-down a scroll message names.
inline dlgUpDown* dlgUpDownOfParam(intptr_t lParam) {
    return reinterpret_cast<dlgUpDown*>(lParam);
}

class dlgProcDialog : public dlgDialog {
  public:
    dlgProcDialog(const dlgTemplate& resource, dlgProc procedure, intptr_t initParam = 0)
        : dlgDialog(resource), proc(procedure), param(initParam) {}

    // Hands the procedure a message, as the stand-in does for the dialog's events.
    intptr_t send(uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0);
    dlgProc getProc() const { return proc; }

  protected:
    bool onInitDialog() override;
    bool onCommand(int32_t id, dlgNotify code) override;
    void onScroll(dlgUpDown& upDown, uint32_t code, int32_t position) override;
    void onClose() override;
    void onDestroy() override;
    // The procedure alone ends the dialog: the standard buttons are its commands.
    void onOK() override {}
    void onCancel() override {}

  private:
    dlgProc proc;
    intptr_t param;
};

// Runs the dialog modally over the parent with the procedure; answers the value given to
// endDialog (-1 when its window could not be made).
int32_t dlgDialogBox(const dlgTemplate& resource, winHandle parent, dlgProc procedure,
                     intptr_t initParam = 0);
// Creates the dialog modeless beside the parent; the stand-in owns it and deletes it once it
// is closed (by endDialog or destroyWindow). Null when its window could not be made.
dlgDialog* dlgCreateDialog(const dlgTemplate& resource, winHandle parent, dlgProc procedure,
                           intptr_t initParam = 0);
