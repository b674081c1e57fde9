// dlgDialog: controls, the modal loop, notifications and keys.
#include "dlgdialog.h"

#include "dlgdataexchange.h"
#include "dlginput.h"
#include "dlgrenderer.h"
#include "sysatomic.h"
#include "winevent.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

namespace {

// A TGA picture: 32 bits a pixel, bottom row first, the alpha channel's 8 bits declared.
std::vector<uint8_t> tgaOf(const std::vector<uint32_t>& argb, int32_t width, int32_t height) {
    std::vector<uint8_t> out(18 + argb.size() * 4);
    out[2] = 2; // uncompressed true colour
    out[12] = uint8_t(width);
    out[13] = uint8_t(width >> 8);
    out[14] = uint8_t(height);
    out[15] = uint8_t(height >> 8);
    out[16] = 32;
    out[17] = 8;
    uint8_t* p = out.data() + 18;
    for (uint32_t c : argb) {
        *p++ = uint8_t(c);
        *p++ = uint8_t(c >> 8);
        *p++ = uint8_t(c >> 16);
        *p++ = uint8_t(c >> 24);
    }
    return out;
}

} // namespace

dlgDialog::dlgDialog(const dlgTemplate& dialogResource)
    : resource(dialogResource), caption(dialogResource.caption ? dialogResource.caption : "") {
    controls.reserve(size_t(std::max(0, resource.controlCount)));
    for (int32_t i = 0; i < resource.controlCount; ++i) {
        dlgControlState c;
        c.layout = resource.controls[i];
        c.text = c.layout.text ? c.layout.text : "";
        c.visible = !(c.layout.style & dlgStyleHidden);
        c.enabled = !(c.layout.style & dlgStyleDisabled);
        if (c.layout.kind == dlgKindPicture)
            c.icon = dlgLoadIcon(c.layout.icon);
        controls.push_back(c);
    }
}

dlgDialog::~dlgDialog() = default;

// ---- controls --------------------------------------------------------------------------------

dlgControlState* dlgDialog::control(int32_t id) {
    for (dlgControlState& c : controls)
        if (c.layout.id == id)
            return &c;
    return nullptr;
}

const dlgControlState* dlgDialog::control(int32_t id) const {
    return const_cast<dlgDialog*>(this)->control(id);
}

void dlgDialog::setDlgItemText(int32_t id, const char* text) {
    if (dlgControlState* c = control(id))
        c->text = text ? text : "";
}

std::string dlgDialog::getDlgItemText(int32_t id) const {
    const dlgControlState* c = control(id);
    return c ? c->text : std::string();
}

void dlgDialog::enableItem(int32_t id, bool enable) {
    if (dlgControlState* c = control(id))
        c->enabled = enable;
}

bool dlgDialog::isItemEnabled(int32_t id) const {
    const dlgControlState* c = control(id);
    return c && c->enabled;
}

void dlgDialog::showItem(int32_t id, bool show) {
    if (dlgControlState* c = control(id))
        c->visible = show;
}

bool dlgDialog::isItemVisible(int32_t id) const {
    const dlgControlState* c = control(id);
    return c && c->visible;
}

void dlgDialog::setCheck(int32_t id, int32_t check) {
    if (dlgControlState* c = control(id))
        c->check = check ? 1 : 0;
}

int32_t dlgDialog::getCheck(int32_t id) const {
    const dlgControlState* c = control(id);
    return c ? c->check : 0;
}

void dlgDialog::setItemIcon(int32_t id, const dlgIcon* icon) {
    if (dlgControlState* c = control(id))
        c->icon = icon;
}

std::vector<int32_t> dlgDialog::radioGroup(int32_t firstId) const {
    std::vector<int32_t> group;
    const auto first = std::find_if(controls.begin(), controls.end(),
                                    [firstId](const auto& c) { return c.layout.id == firstId; });
    for (auto it = first; it != controls.end(); ++it) {
        if (it != first && (it->layout.style & dlgStyleGroup))
            break;
        if (it->layout.kind == dlgKindRadioButton)
            group.push_back(it->layout.id);
    }
    return group;
}

// ---- window ----------------------------------------------------------------------------------

void dlgDialog::setWindowText(const char* text) {
    caption = text ? text : "";
    if (window)
        winSetTitle(window, caption.c_str());
}

void dlgDialog::setIcon(const dlgIcon* icon) {
    windowIcon = icon;
    if (window && icon && icon->argb)
        winSetIcon(window, icon->width, icon->height, icon->argb);
}

winBoxAnswer dlgDialog::messageBox(const char* text, const char* boxCaption, winBoxButtons buttons,
                                   winBoxIcon boxIcon) {
    return winMessageBox(window, text, boxCaption, buttons, boxIcon);
}

bool dlgDialog::saveScreenshot(const char* path) {
    if (!renderer || !path)
        return false;
    std::vector<uint32_t> pixels;
    int32_t w = 0, h = 0;
    renderer->frame(&pixels, &w, &h);
    if (pixels.empty() || w > 0xFFFF || h > 0xFFFF)
        return false;
    const std::vector<uint8_t> tga = tgaOf(pixels, w, h);
    return sys::writeFileAtomically(path, tga.data(), int64_t(tga.size()));
}

// ---- the modal run ---------------------------------------------------------------------------

int32_t dlgDialog::doModal() {
    if (running)
        return -1;
    renderer = std::make_unique<dlgRenderer>(*this);
    window = winCreateDialogWindow(caption.c_str(), std::max(1, renderer->pixelsX(resource.width)),
                                   std::max(1, renderer->pixelsY(resource.height)));
    if (!window || !renderer->open(window)) {
        renderer.reset();
        winDestroy(window);
        window = nullptr;
        return -1;
    }
    running = true;
    ended = false;
    // A window on a display is seen; without one, only a step taken in it makes it used.
    used = !winIsHeadless();
    result = -1;
    dlgEnterModal(*this);
    onInitDialog();
    if (windowIcon)
        setIcon(windowIcon);
    while (!ended)
        runPass();
    dlgLeaveModal(*this);
    renderer.reset();
    winDestroy(window);
    window = nullptr;
    running = false;
    return result;
}

void dlgDialog::endDialog(int32_t value) {
    result = value;
    ended = true;
}

void dlgDialog::runPass() {
    const uint32_t start = SDL_GetTicks();
    winPumpEvents();
    handleWindowEvents();
    if (ended)
        return;
    if (winQuitSignal() != 0) {
        // The process is asked to end: every dialog of it ends.
        endDialog(dlgIDCANCEL);
        return;
    }
    if (dlgTakeStep(*this))
        used = true;
    else
        onNoStep();
    if (ended)
        return;
    renderer->frame();
    for (const dlgRenderer::Action& a : renderer->takeActions()) {
        if (ended)
            break;
        if (a.row < 0)
            clickControl(a.id);
        else
            pickRow(a.id, a.row);
    }
    // A person's dialog keeps to the display's pace even where the swap does not wait.
    const uint32_t spent = SDL_GetTicks() - start;
    if (!ended && !winIsHeadless() && spent < 15)
        SDL_Delay(15 - spent);
}

void dlgDialog::handleWindowEvents() {
    winEvent e;
    while (winPeekEvent(&e, true)) {
        if (e.type == winEventMessage || e.type == winEventQuit) {
            // Not the dialog's to answer: posted again once the dialog has ended.
            dlgHoldEvent(e);
            continue;
        }
        if (e.window != window || ended)
            continue; // other windows take no input while a modal dialog runs
        if (e.type == winEventClose)
            notify(dlgIDCANCEL, dlgClicked);
        else if (e.type == winEventKeyDown)
            keyDown(e.hidCode);
    }
}

// ---- input -----------------------------------------------------------------------------------

void dlgDialog::notify(int32_t id, dlgNotify code) {
    if (onCommand(id, code) || code != dlgClicked)
        return;
    if (id == dlgIDOK)
        onOK();
    else if (id == dlgIDCANCEL)
        onCancel();
}

void dlgDialog::onOK() {
    if (updateData(true))
        endDialog(dlgIDOK);
}

void dlgDialog::onCancel() {
    endDialog(dlgIDCANCEL);
}

void dlgDialog::onNoStep() {
    if (winIsHeadless())
        endDialog(dlgIDCANCEL);
}

bool dlgDialog::clickControl(int32_t id) {
    dlgControlState* c = control(id);
    if (!c || !c->visible || !c->enabled)
        return false;
    switch (c->layout.kind) {
    case dlgKindCheckBox:
        c->check = c->check ? 0 : 1;
        break;
    case dlgKindRadioButton: {
        // The group this button belongs to: back to the control that starts it.
        const auto at = std::find_if(controls.begin(), controls.end(),
                                     [id](const auto& s) { return s.layout.id == id; });
        auto first = at;
        while (first != controls.begin() && !(first->layout.style & dlgStyleGroup))
            --first;
        for (int32_t member : radioGroup(first->layout.id))
            setCheck(member, member == id);
        break;
    }
    case dlgKindPushButton:
    case dlgKindDefPushButton:
        break;
    default:
        return false;
    }
    notify(id, dlgClicked);
    return true;
}

bool dlgDialog::pickRow(int32_t id, int32_t row) {
    dlgControlState* c = control(id);
    if (!c || !c->visible || !c->enabled)
        return false;
    const bool takesChoices =
        c->layout.kind == dlgKindComboBox ||
        (c->layout.kind == dlgKindListBox && !(c->layout.style & dlgStyleNoSelect));
    if (!takesChoices || row < 0 || row >= int32_t(c->rows.size()))
        return false;
    c->selection = row;
    notify(id, dlgSelChange);
    return true;
}

void dlgDialog::keyDown(uint32_t hidCode) {
    preTranslateKeyDown(hidCode);
    if (hidCode == dlgKeyEscape) {
        notify(dlgIDCANCEL, dlgClicked);
    } else if (hidCode == dlgKeyEnter) {
        for (const dlgControlState& c : controls)
            if (c.layout.kind == dlgKindDefPushButton && c.visible && c.enabled) {
                clickControl(c.layout.id);
                return;
            }
        notify(dlgIDOK, dlgClicked);
    }
}

bool dlgDialog::updateData(bool save) {
    dlgDataExchange dx(*this, save);
    doDataExchange(dx);
    return true;
}
