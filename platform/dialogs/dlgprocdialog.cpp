// Dialogs run by a dialog procedure.
#include "dlgprocdialog.h"

#include <memory>
#include <vector>

namespace {

// The modeless procedure dialogs the stand-in owns, deleted once closed.
std::vector<std::unique_ptr<dlgProcDialog>>& ownedDialogs() {
    static std::vector<std::unique_ptr<dlgProcDialog>> owned;
    return owned;
}

void deleteClosed() {
    auto& owned = ownedDialogs();
    std::erase_if(owned, [](const auto& d) { return !d->isModeless() && d->isEnded(); });
}

} // namespace

intptr_t dlgProcDialog::send(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    return proc ? proc(*this, message, wParam, lParam) : 0;
}

bool dlgProcDialog::onInitDialog() {
    send(dlgMsgInitDialog, 0, param);
    return true;
}

bool dlgProcDialog::onCommand(int32_t id, dlgNotify code) {
    return send(dlgMsgCommand, dlgMakeWParam(uint32_t(id), uint32_t(code)), 0) != 0;
}

void dlgProcDialog::onScroll(dlgUpDown& upDown, uint32_t code, int32_t position) {
    send(dlgMsgVScroll, dlgMakeWParam(code, uint32_t(position)),
         reinterpret_cast<intptr_t>(&upDown));
}

void dlgProcDialog::onClose() {
    send(dlgMsgClose);
}

void dlgProcDialog::onDestroy() {
    send(dlgMsgDestroy);
}

int32_t dlgDialogBox(const dlgTemplate& resource, winHandle parent, dlgProc procedure,
                     intptr_t initParam) {
    dlgProcDialog dialog(resource, procedure, initParam);
    dialog.setParent(parent);
    return dialog.doModal();
}

dlgDialog* dlgCreateDialog(const dlgTemplate& resource, winHandle parent, dlgProc procedure,
                           intptr_t initParam) {
    // Dialogs closed since the last creation go now: none of their notifications runs any more.
    deleteClosed();
    auto dialog = std::make_unique<dlgProcDialog>(resource, procedure, initParam);
    if (!dialog->create(parent) && !dialog->isEnded())
        return nullptr;
    if (!dialog->isModeless())
        return nullptr; // it ended while it initialised
    ownedDialogs().push_back(std::move(dialog));
    return ownedDialogs().back().get();
}
