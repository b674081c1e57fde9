// dlgDialog: controls, the modal loop, notifications and keys.
#include "dlgdialog.h"

#include "dlgdataexchange.h"
#include "dlginput.h"
#include "dlgrenderer.h"
#include "sysatomic.h"
#include "winevent.h"

#include <SDL.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

// A TGA picture: 32 bits a pixel, bottom row first, the alpha channel's 8 bits declared.
std::vector<uint8_t> tgaOf(const std::vector<uint32_t>& argb, int32_t width, int32_t height) {
    // An 18-byte header followed by four bytes a pixel. The vector starts zeroed, so header fields
    // not set below are 0.
    std::vector<uint8_t> out(18 + argb.size() * 4);
    out[2] = 2; // uncompressed true colour
    // Sizes go low byte first: a width of 640 (0x280) is stored as 0x80, 0x02. Two bytes hold at
    // most 65535, which saveScreenshot checks before calling.
    out[12] = uint8_t(width);
    out[13] = uint8_t(width >> 8);
    out[14] = uint8_t(height);
    out[15] = uint8_t(height >> 8);
    out[16] = 32;
    out[17] = 8;
    uint8_t* p = out.data() + 18;
    // Writing each 0xAARRGGBB value from its low byte up gives blue, green, red, alpha, the order
    // TGA expects.
    for (uint32_t c : argb) {
        *p++ = uint8_t(c);
        *p++ = uint8_t(c >> 8);
        *p++ = uint8_t(c >> 16);
        *p++ = uint8_t(c >> 24);
    }
    return out;
}

// The live modeless dialogs, oldest first. Made when the library loads, so that it outlives
// every dialog object kept in a function's static.
std::vector<dlgDialog*> liveModeless;
std::vector<dlgDialog*>& modelessDialogs() {
    return liveModeless;
}

// A decimal number filling the whole text (blanks around allowed), or false.
bool wholeNumber(const std::string& text, int32_t& out) {
    const char* p = text.c_str();
    while (*p == ' ')
        ++p;
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(p, &end, 10);
    // No digits leaves end at p, errno reports a number too big for long long, and the last two
    // tests keep it within 32 bits. On failure out is left as it was.
    if (end == p || errno != 0 || v < INT32_MIN || v > INT32_MAX)
        return false;
    while (*end == ' ')
        ++end;
    // Anything but blanks after the digits refuses the text: "12 " gives 12, "12a" gives false.
    if (*end != 0)
        return false;
    out = int32_t(v);
    return true;
}

// The upper bound may be the smaller number, so range checks go through lowOf and highOf rather
// than the raw bounds.
int32_t lowOf(const dlgUpDown& u) {
    return std::min(u.getLower(), u.getUpper());
}
int32_t highOf(const dlgUpDown& u) {
    return std::max(u.getLower(), u.getUpper());
}

} // namespace

// Only a reference to the template is kept, so it must outlive the dialog. Each control's layout
// is copied, and its starting state comes from the style bits.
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

dlgDialog::~dlgDialog() {
    // A dialog already closed through destroyWindow has modeless cleared and skips this. Leaving
    // the live list keeps dlgServeModeless from reaching a dead object.
    if (modeless) {
        // Gone without destroyWindow: no notification reaches a half-destroyed object.
        auto& live = modelessDialogs();
        live.erase(std::remove(live.begin(), live.end(), this), live.end());
        if (listener)
            winRemoveListener(listener);
        closeWindow();
    }
}

// ---- controls --------------------------------------------------------------------------------

dlgControlState* dlgDialog::control(int32_t id) {
    // The first match in layout order wins, so a later control with a repeated id cannot be
    // reached by id.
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
        setEditText(*c, text ? text : "");
}

void dlgDialog::setEditText(dlgControlState& c, const std::string& text) {
    // Setting the same text again sends nothing, which also stops a dlgEditChange handler that
    // writes back an unchanged text from calling itself without end.
    if (c.text == text)
        return;
    // Stored before the notification, so the handler already reads the new text.
    c.text = text;
    // An edit tells every change of its text, whoever made it, as a Windows edit does.
    if (c.layout.kind == dlgKindEdit)
        notify(c.layout.id, dlgEditChange);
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
    // Sends no notification; clickControl sends its own after changing the check.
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
    // Runs from the first control to the next one with the group style, skipping other kinds. With
    // radio buttons 10 (group) and 11, a label, radio button 12 and then a control starting a new
    // group, the answer is 10, 11, 12. An unknown id gives an empty group.
    for (auto it = first; it != controls.end(); ++it) {
        // The starting control normally carries the group style itself, so it must not end its own
        // group.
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
    // Remembered even without a window; doModal and create apply it once the window exists.
    windowIcon = icon;
    if (window && icon && icon->argb)
        winSetIcon(window, icon->width, icon->height, icon->argb);
}

winBoxAnswer dlgDialog::messageBox(const char* text, const char* boxCaption, winBoxButtons buttons,
                                   winBoxIcon boxIcon) {
    return winMessageBox(window, text, boxCaption, buttons, boxIcon);
}

bool dlgDialog::saveScreenshot(const char* path) {
    // The renderer exists only between openWindow and closeWindow, so there is nothing to save at
    // other times.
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

winRect dlgDialog::getWindowRect() const {
    return window ? winGetWindowRect(window) : winRect{};
}

void dlgDialog::moveWindow(int32_t left, int32_t top) {
    if (window)
        winMoveWindow(window, left, top);
}

void dlgDialog::centreOver(winHandle other) {
    if (!other)
        other = parent;
    // The other window may have been closed since its handle was stored, hence the winIsWindow
    // test before its rectangle is read.
    if (!window || !other || !winIsWindow(other))
        return;
    const winRect over = winGetWindowRect(other);
    const winRect own = winGetWindowRect(window);
    // Half the difference in size is added to the other window's corner: a dialog 300 wide over a
    // window 800 wide at left 100 goes to 350. A larger dialog gets a negative offset and sticks
    // out evenly on both sides.
    winMoveWindow(window, over.left + (over.width() - own.width()) / 2,
                  over.top + (over.height() - own.height()) / 2);
}

// ---- up-downs --------------------------------------------------------------------------------

int32_t dlgUpDown::getPos() const {
    int32_t shown = 0;
    // Text typed into the buddy counts only when it is a whole number within the bounds. With
    // bounds 0 and 100 and a stored position of 5, "42" answers 42, while "250" or "abc" answers
    // 5.
    if ((style & dlgUpDownSetBuddyInt) && dialog &&
        wholeNumber(dialog->getDlgItemText(buddy), shown) && shown >= lowOf(*this) &&
        shown <= highOf(*this))
        return shown;
    return pos;
}

dlgUpDown* dlgDialog::createUpDown(uint32_t style, int32_t id, int32_t buddyId, int32_t upper,
                                   int32_t lower, int32_t position) {
    const dlgControlState* b = buddyId ? control(buddyId) : nullptr;
    if (buddyId && (!b || b->layout.kind != dlgKindEdit))
        return nullptr;
    auto u = std::make_unique<dlgUpDown>();
    u->dialog = this;
    u->id = id;
    u->buddy = buddyId;
    u->upper = upper;
    u->lower = lower;
    u->style = style;
    // The vector owns the up-downs through pointers, so handles given out earlier stay valid when
    // it grows.
    upDowns.push_back(std::move(u));
    dlgUpDown* made = upDowns.back().get();
    // Comes after the up-down is in the list: writing the buddy's text can send dlgEditChange, and
    // a handler may then look it up with upDownOf.
    setUpDownPos(made, position);
    return made;
}

void dlgDialog::setUpDownPos(dlgUpDown* upDown, int32_t position) {
    if (!upDown || upDown->dialog != this)
        return;
    // std::clamp needs its low bound first, which lowOf and highOf ensure for an inverted range
    // too. The position is stored before the buddy's text, so a handler of the change finds both
    // in step.
    upDown->pos = std::clamp(position, lowOf(*upDown), highOf(*upDown));
    if (upDown->buddy && (upDown->style & dlgUpDownSetBuddyInt))
        setDlgItemText(upDown->buddy, std::to_string(upDown->pos).c_str());
}

dlgUpDown* dlgDialog::upDownOf(int32_t buddyId) {
    // Up-downs without a buddy store 0, so a search for 0 must not match them.
    for (const auto& u : upDowns)
        if (u->buddy == buddyId && buddyId != 0)
            return u.get();
    return nullptr;
}

bool dlgDialog::spinUpDown(dlgUpDown* upDown, int32_t steps) {
    if (!upDown || upDown->dialog != this)
        return false;
    // An up-down has no shown or enabled state of its own; it follows its buddy's.
    if (upDown->buddy) {
        const dlgControlState* b = control(upDown->buddy);
        if (!b || !b->visible || !b->enabled)
            return false;
    }
    // With upper 0 and lower 10 this is -1, so a click up takes 6 to 5.
    const int32_t towardsUpper = upDown->upper >= upDown->lower ? 1 : -1;
    const int32_t low = lowOf(*upDown), high = highOf(*upDown);
    for (int32_t n = 0; n < std::abs(steps) && !ended; ++n) {
        // Read afresh for each click, because a handler of the previous one may have changed the
        // buddy's number.
        const int32_t from = upDown->getPos();
        // Computed in 64 bits so that a step beyond the largest 32-bit bound is seen as out of
        // range instead of overflowing.
        int64_t next = int64_t(from) + (steps > 0 ? towardsUpper : -towardsUpper);
        if (next < low || next > high) {
            if (!(upDown->style & dlgUpDownWrap))
                continue; // at the bound: the click does nothing
            // With bounds 0 and 9, stepping up from 9 gives 10 and wraps to 0; stepping down from
            // 0 gives -1 and wraps to 9.
            next = next < low ? high : low;
        }
        setUpDownPos(upDown, int32_t(next));
        // For a set-buddy-int buddy the edit's change has already been notified by setUpDownPos,
        // so handlers see the edit change, then the position, then the end of the scroll.
        onScroll(*upDown, dlgScrollThumbPosition, upDown->pos);
        if (!ended)
            onScroll(*upDown, dlgScrollEnd, upDown->pos);
    }
    return true;
}

void dlgDialog::setKeyHook(int32_t editId, dlgKeyHook hook) {
    // Any earlier hook of the edit is dropped first, so an edit has at most one.
    keyHooks.erase(std::remove_if(keyHooks.begin(), keyHooks.end(),
                                  [editId](const auto& h) { return h.first == editId; }),
                   keyHooks.end());
    if (hook)
        keyHooks.push_back({editId, hook});
}

void dlgDialog::onEditKey(int32_t id, uint32_t message, uint32_t hidCode) {
    for (const auto& h : keyHooks)
        if (h.first == id) {
            // The hook may call setKeyHook and alter the list being walked, so the loop must be
            // left right after the call.
            h.second(*this, id, message, hidCode, 0);
            return;
        }
}

// ---- the modal run ---------------------------------------------------------------------------

bool dlgDialog::openWindow() {
    // Made before the window because it converts the template's size to the pixels the window is
    // created with.
    renderer = std::make_unique<dlgRenderer>(*this);
    window = winCreateDialogWindow(caption.c_str(), std::max(1, renderer->pixelsX(resource.width)),
                                   std::max(1, renderer->pixelsY(resource.height)));
    if (!window || !renderer->open(window)) {
        renderer.reset();
        winDestroy(window);
        window = nullptr;
        return false;
    }
    return true;
}

void dlgDialog::closeWindow() {
    // The renderer was opened on the window, so it goes first.
    renderer.reset();
    winDestroy(window);
    window = nullptr;
}

int32_t dlgDialog::doModal() {
    if (running || modeless)
        return -1;
    if (!openWindow())
        return -1;
    running = true;
    // These are reset on each run, so a dialog object can be run again; the control states carry
    // over from the run before.
    ended = false;
    // A window on a display is seen; without one, only a step taken in it makes it used.
    used = !winIsHeadless();
    result = -1;
    dlgEnterModal(*this);
    onInitDialog();
    if (windowIcon)
        setIcon(windowIcon);
    // When onInitDialog has already ended the dialog no pass runs, yet onDestroy and the closing
    // below still take place.
    while (!ended)
        runPass();
    onDestroy();
    dlgLeaveModal(*this);
    closeWindow();
    // Cleared last: a doModal or create called from onDestroy is still refused.
    running = false;
    return result;
}

void dlgDialog::endDialog(int32_t value) {
    result = value;
    ended = true;
    // While a notification is under way busy is above 0 and only the flag is set; whoever brings
    // busy back to 0 (notify, create or dlgServeModeless) then destroys the window.
    if (modeless && busy == 0)
        destroyWindow();
}

bool dlgDialog::create(winHandle parentWindow) {
    if (running || modeless)
        return false;
    parent = parentWindow;
    if (!openWindow())
        return false;
    modeless = true;
    running = true;
    ended = false;
    result = -1;
    modelessDialogs().push_back(this);
    listener = winAddListener(onModelessEvent, this);
    dlgInstallPumpHook();
    // The dialog is already in the live list, and a modal dialog run from onInitDialog would serve
    // it. The raised count makes dlgServeModeless pass it over and makes endDialog wait for the
    // check below.
    ++busy;
    onInitDialog();
    if (windowIcon)
        setIcon(windowIcon);
    --busy;
    if (ended)
        destroyWindow();
    // Also true when the dialog ended itself in onInitDialog and is already gone; isModeless tells
    // the two apart.
    return true;
}

void dlgDialog::destroyWindow() {
    if (!modeless)
        return;
    auto& live = modelessDialogs();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    // Cleared before onDestroy, so an endDialog or destroyWindow called from there does not start
    // the closing a second time.
    modeless = false;
    ended = true;
    if (listener)
        winRemoveListener(listener);
    listener = 0;
    pendingEvents.clear();
    onDestroy();
    closeWindow();
    running = false;
}

void dlgDialog::onModelessEvent(const winEvent& event, void* user) {
    auto* self = static_cast<dlgDialog*>(user);
    // Events are only queued here; dlgServeModeless handles them later, so no dialog handler runs
    // from inside the listener.
    if (event.window == self->window &&
        (event.type == winEventClose || event.type == winEventKeyDown ||
         event.type == winEventKeyUp))
        self->pendingEvents.push_back(event);
}

bool dlgIsModelessLive(const dlgDialog* dialog) {
    const auto& live = modelessDialogs();
    // The pointer is only compared, not followed, so it may belong to a dialog that has been
    // deleted.
    return dialog && std::find(live.begin(), live.end(), dialog) != live.end();
}

bool dlgIsModelessWindow(winHandle window) {
    for (const dlgDialog* d : modelessDialogs())
        if (d->getWindow() == window)
            return true;
    return false;
}

dlgDialog* dlgFindModeless(int32_t resourceId) {
    for (dlgDialog* d : modelessDialogs())
        if (d->getResource().id == resourceId)
            return d;
    return nullptr;
}

void dlgServeModeless() {
    // Works on a copy, since handlers may create or close dialogs and so change the live list.
    // Each entry is checked against that list before use, and dialogs created meanwhile wait for
    // the next call.
    const std::vector<dlgDialog*> serving = modelessDialogs();
    for (dlgDialog* d : serving) {
        if (!dlgIsModelessLive(d) || d->busy > 0)
            continue;
        ++d->busy;
        std::vector<winEvent> events;
        // Taken out of the queue first, so events arriving during a handler wait for the next
        // round and do not disturb this loop.
        events.swap(d->pendingEvents);
        for (const winEvent& e : events) {
            if (d->ended)
                break;
            if (e.type == winEventClose)
                d->onClose();
            else if (e.type == winEventKeyDown)
                d->keyDown(e.hidCode);
            else if (e.type == winEventKeyUp)
                d->keyUp(e.hidCode);
        }
        if (!d->ended)
            d->drawAndAct();
        --d->busy;
        // The handler may have closed the dialog already, so it is looked up again before being
        // destroyed.
        if (d->ended && dlgIsModelessLive(d))
            d->destroyWindow();
    }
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
    drawAndAct();
    if (!ended)
        dlgServeModeless();
    // A person's dialog keeps to the display's pace even where the swap does not wait.
    const uint32_t spent = SDL_GetTicks() - start;
    // Fills a pass up to 15 ms: after 4 ms of work it waits 11. The unsigned difference stays
    // right when the tick counter wraps.
    if (!ended && !winIsHeadless() && spent < 15)
        SDL_Delay(15 - spent);
}

void dlgDialog::drawAndAct() {
    // The frame is finished before its actions are taken, so handlers do not run in the middle of
    // drawing.
    renderer->frame();
    for (const dlgRenderer::Action& a : renderer->takeActions()) {
        if (ended)
            break;
        switch (a.kind) {
        case dlgRenderer::Action::Click:
            clickControl(a.id);
            break;
        case dlgRenderer::Action::Pick:
            pickRow(a.id, a.row);
            break;
        case dlgRenderer::Action::DoubleClick:
            doubleClickRow(a.id, a.row);
            break;
        case dlgRenderer::Action::Type:
            typeText(a.id, a.text.c_str());
            break;
        case dlgRenderer::Action::Focus:
            setFocus(a.id);
            break;
        case dlgRenderer::Action::Spin:
            // For a spin the row field carries the number of steps, and for a key its HID usage.
            spinUpDown(a.upDown, a.row);
            break;
        case dlgRenderer::Action::Key:
            // The focus is set first because keyDown and keyUp send the key to the focused edit.
            setFocus(a.id);
            keyDown(uint32_t(a.row));
            keyUp(uint32_t(a.row));
            break;
        }
    }
}

void dlgDialog::handleWindowEvents() {
    winEvent e;
    while (winPeekEvent(&e, true)) {
        if (e.type == winEventMessage || e.type == winEventQuit) {
            // Not the dialog's to answer: posted again once the dialog has ended.
            dlgHoldEvent(e);
            continue;
        }
        // Events of modeless dialogs are passed over here too; those reach them through their own
        // listener. Once the dialog has ended the queue is still emptied, without handling its
        // input.
        if (e.window != window || ended)
            continue; // other windows take no input while a modal dialog runs
        if (e.type == winEventClose)
            onClose();
        else if (e.type == winEventKeyDown)
            keyDown(e.hidCode);
        else if (e.type == winEventKeyUp)
            keyUp(e.hidCode);
    }
}

// ---- input -----------------------------------------------------------------------------------

void dlgDialog::notify(int32_t id, dlgNotify code) {
    ++busy;
    const bool handled = onCommand(id, code);
    --busy;
    // The handler may have called endDialog while busy held the closing back; the outermost
    // notification carries it out now.
    if (modeless && ended && busy == 0) {
        destroyWindow();
        return;
    }
    // Only an unhandled click goes on to onOK or onCancel. A handler that ends the dialog with its
    // own result should therefore answer true, or the default replaces that result.
    if (handled || code != dlgClicked)
        return;
    if (id == dlgIDOK)
        onOK();
    else if (id == dlgIDCANCEL)
        onCancel();
}

void dlgDialog::onOK() {
    // The members are filled before the dialog ends, so the caller can read them after doModal;
    // onCancel leaves them alone.
    if (updateData(true))
        endDialog(dlgIDOK);
}

void dlgDialog::onCancel() {
    endDialog(dlgIDCANCEL);
}

void dlgDialog::onClose() {
    // Sent as a click on Cancel, so onCommand can keep the dialog open by answering true.
    notify(dlgIDCANCEL, dlgClicked);
}

void dlgDialog::onNoStep() {
    // Without a display and without a step nothing could end the loop, so it is cancelled here.
    if (winIsHeadless())
        endDialog(dlgIDCANCEL);
}

bool dlgDialog::clickControl(int32_t id) {
    dlgControlState* c = control(id);
    if (!c || !c->visible || !c->enabled)
        return false;
    switch (c->layout.kind) {
    case dlgKindCheckBox:
        // Changed before the notification, so the handler reads the new state.
        c->check = c->check ? 0 : 1;
        break;
    case dlgKindRadioButton: {
        // The group this button belongs to: back to the control that starts it.
        const auto at = std::find_if(controls.begin(), controls.end(),
                                     [id](const auto& s) { return s.layout.id == id; });
        auto first = at;
        // If no earlier control has the group style, the walk stops at the first control of the
        // dialog. With 10 (group), 11 and 12, a click on 12 goes back to 10, then clears 10 and 11
        // and checks 12.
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
    // Choosing the row that is already chosen notifies again as well.
    c->selection = row;
    notify(id, dlgSelChange);
    if (c->layout.kind == dlgKindComboBox && !ended)
        notify(id, dlgSelEndOk);
    return true;
}

bool dlgDialog::doubleClickRow(int32_t id, int32_t row) {
    // The kind is tested before pickRow, so a double click on a combo box is refused without
    // changing its choice.
    const dlgControlState* c = control(id);
    if (!c || c->layout.kind != dlgKindListBox || !pickRow(id, row))
        return false;
    if (!ended)
        notify(id, dlgDoubleClick);
    return true;
}

bool dlgDialog::typeText(int32_t id, const char* text) {
    dlgControlState* c = control(id);
    if (!c || c->layout.kind != dlgKindEdit || !c->visible || !c->enabled ||
        (c->layout.style & dlgStyleReadOnly))
        return false;
    // The edit takes the focus even when the text is unchanged and no notification follows.
    focus = id;
    setEditText(*c, text ? text : "");
    return true;
}

void dlgDialog::keyDown(uint32_t hidCode) {
    // A key set to 0 here matches none of the branches below, and the hook call excludes it
    // explicitly.
    preTranslateKeyDown(hidCode);
    const dlgControlState* focused = focus ? control(focus) : nullptr;
    if (focused && focused->layout.kind == dlgKindEdit &&
        (hidCode == dlgKeyUp || hidCode == dlgKeyDown)) {
        dlgUpDown* u = upDownOf(focus);
        if (u && (u->getStyle() & dlgUpDownArrowKeys))
            spinUpDown(u, hidCode == dlgKeyUp ? 1 : -1);
    }
    // Runs after the up-down has stepped, so the hook sees the new number; a scroll handler may
    // have ended the dialog by then.
    if (focused && focused->layout.kind == dlgKindEdit && hidCode != 0 && !ended)
        onEditKey(focus, dlgMsgKeyDown, hidCode);
    if (hidCode == dlgKeyEscape) {
        notify(dlgIDCANCEL, dlgClicked);
    } else if (hidCode == dlgKeyEnter) {
        for (const dlgControlState& c : controls)
            if (c.layout.kind == dlgKindDefPushButton && c.visible && c.enabled) {
                // Enter clicks the first default button that is visible and enabled, with that
                // button's own id, which need not be OK. Without one, the line after the loop acts
                // as a click on OK.
                clickControl(c.layout.id);
                return;
            }
        notify(dlgIDOK, dlgClicked);
    }
}

void dlgDialog::keyUp(uint32_t hidCode) {
    const dlgControlState* focused = focus ? control(focus) : nullptr;
    // Keys going up do not pass preTranslateKeyDown, so a key thrown away on its way down still
    // reports its release here.
    if (focused && focused->layout.kind == dlgKindEdit && hidCode != 0 && !ended)
        onEditKey(focus, dlgMsgKeyUp, hidCode);
}

bool dlgDialog::updateData(bool save) {
    dlgDataExchange dx(*this, save);
    doDataExchange(dx);
    return true;
}
