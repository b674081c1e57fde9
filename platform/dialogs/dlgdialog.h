// dlgDialog: a dialog laid out from its resource, in the manner of the Windows dialog classes
// the programs were written against: modal (doModal, with its own loop) or modeless (create:
// beside the program's own windows, served by every modal loop and by the program's pump). It keeps
// the state of every control (text, visible and enabled states, check state, rows with their data
// and the chosen row, icon) for as long as the dialog object lives; while doModal runs, a window of
// its own shows the controls through Dear ImGui and turns clicks into the same notifications that
// scripted input sends.
//
// A derived dialog initialises its controls in onInitDialog, exchanges member values with the
// controls in doDataExchange (through updateData), answers notifications in onCommand, and may
// throw away a key before the dialog's own handling sees it (preTranslateKeyDown). Enter presses
// the default button, Escape cancels; the standard buttons end the dialog with their ids.
#pragma once

#include "dlgresource.h"
#include "winevent.h"
#include "winmessagebox.h"
#include "winwindow.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class dlgDataExchange;
class dlgRenderer;
struct dlgStep;

// What a control tells its dialog (the numbers are those the message form carries).
enum dlgNotify : int32_t {
    dlgClicked = 0,       // a button, check box or radio button was clicked
    dlgSelChange = 1,     // another row of a combo or list box was chosen
    dlgDoubleClick = 2,   // a row of a list box was double-clicked (after its choice)
    dlgSelEndOk = 9,      // a combo box's choice is made (after the selection change)
    dlgEditChange = 0x300 // an edit's text changed (typed, set by the program or by its up-down)
};

// The USB HID usages of the keys a dialog handles itself.
enum : uint32_t { dlgKeyEnter = 40, dlgKeyEscape = 41, dlgKeyDown = 81, dlgKeyUp = 82 };

// The message form of a dialog's events, as dialog procedures receive them (dlgprocdialog.h).
enum : uint32_t {
    dlgMsgDestroy = 0x0002,
    dlgMsgPaint = 0x000F,
    dlgMsgClose = 0x0010,
    dlgMsgKeyDown = 0x0100,
    dlgMsgKeyUp = 0x0101,
    dlgMsgChar = 0x0102,
    dlgMsgInitDialog = 0x0110,
    dlgMsgCommand = 0x0111, // first word: control id; second: dlgNotify
    dlgMsgVScroll = 0x0115  // first word: scroll code; second: position; lParam: the up-down
};
// Scroll codes of an up-down's scroll messages.
enum : uint32_t { dlgScrollThumbPosition = 4, dlgScrollEnd = 8 };

// Up-down styles (the bits of the common controls' up-down).
enum : uint32_t {
    dlgUpDownWrap = 0x01,        // past one end comes the other
    dlgUpDownSetBuddyInt = 0x02, // the buddy edit shows the position as a decimal number
    dlgUpDownAlignRight = 0x04,  // drawn at the right end of its buddy
    dlgUpDownArrowKeys = 0x20    // the up and down keys in the buddy click it
};

// The state of one control.
struct dlgControlState {
    dlgControlTemplate layout;
    std::string text; // Windows-1252
    bool visible = true;
    bool enabled = true;
    int32_t check = 0; // check boxes and radio buttons: 1 when checked
    std::vector<std::string> rows;
    std::vector<intptr_t> rowData;
    int32_t selection = -1; // combo and list boxes
    const dlgIcon* icon = nullptr;
};

class dlgDialog;

// An up-down control: two arrows beside a buddy edit that step a position between two bounds.
// The up arrow moves towards the upper bound, which may be the smaller one (an inverted range:
// then up lowers the number). Its id may repeat in a dialog; scroll messages name it by handle.
class dlgUpDown {
  public:
    int32_t getId() const { return id; }
    int32_t getBuddy() const { return buddy; }
    int32_t getUpper() const { return upper; }
    int32_t getLower() const { return lower; }
    uint32_t getStyle() const { return style; }
    // The position: with a set-buddy-int style, the buddy's number when it holds one in range.
    int32_t getPos() const;

  private:
    friend class dlgDialog;
    dlgDialog* dialog = nullptr;
    int32_t id = 0;
    int32_t buddy = 0;
    int32_t upper = 100;
    int32_t lower = 0;
    int32_t pos = 0;
    uint32_t style = 0;
};

// Sees the key messages of one edit (dlgMsgKeyDown, dlgMsgKeyUp with the key's HID usage in
// wParam) after the edit and its up-down took them. The answer is not examined.
using dlgKeyHook = intptr_t (*)(dlgDialog& dialog, int32_t controlId, uint32_t message,
                                uintptr_t wParam, intptr_t lParam);

class dlgDialog {
  public:
    explicit dlgDialog(const dlgTemplate& resource);
    virtual ~dlgDialog();
    dlgDialog(const dlgDialog&) = delete;
    dlgDialog& operator=(const dlgDialog&) = delete;

    // Shows the dialog and runs it until endDialog; answers the value given to endDialog (-1
    // when its window could not be made). A dialog ended during onInitDialog is never shown.
    int32_t doModal();
    // Ends the modal run after the current pass; the value is what doModal answers. A modeless
    // dialog is destroyed after the current notification instead.
    void endDialog(int32_t result);
    bool isRunning() const { return running; }
    bool isEnded() const { return ended; }
    int32_t getResult() const { return result; }

    // Makes the dialog modeless beside the parent (null: none): its window, onInitDialog, and
    // from then on every modal loop and every pump of the program's events serve it, until
    // endDialog or destroyWindow. False when its window could not be made or it already runs.
    bool create(winHandle parent);
    // Closes a modeless dialog: onDestroy, then its window goes. Nothing for a modal one.
    void destroyWindow();
    bool isModeless() const { return modeless; }
    // The window the dialog belongs to (given to create, or set before doModal).
    void setParent(winHandle window) { parent = window; }
    winHandle getParent() const { return parent; }
    // The dialog's window on the desktop (empty without a window), moving it, and centring it
    // over another window (the parent when null; nothing without windows).
    winRect getWindowRect() const;
    void moveWindow(int32_t left, int32_t top);
    void centreOver(winHandle other);
    // Whether anybody used the last modal run: its window was on a display, or a scripted step
    // was taken in it. A headless run without steps showed nothing to anyone.
    bool wasUsed() const { return used; }

    // Whether a scripted step is meant for this dialog; one that is not waits for the next.
    virtual bool takesStep(const dlgStep& step) const {
        (void)step;
        return true;
    }

    // Exchanges the member values with the controls: to the members when save is set, else
    // to the controls. Always true (no value is refused).
    bool updateData(bool save);

    // ---- controls by id (unknown ids are ignored, reads answer the empty value) ------------
    void setDlgItemText(int32_t id, const char* text);
    std::string getDlgItemText(int32_t id) const;
    void enableItem(int32_t id, bool enable);
    bool isItemEnabled(int32_t id) const;
    void showItem(int32_t id, bool show);
    bool isItemVisible(int32_t id) const;
    void setCheck(int32_t id, int32_t check);
    int32_t getCheck(int32_t id) const;
    void setItemIcon(int32_t id, const dlgIcon* icon);
    void setFocus(int32_t id) { focus = id; }
    int32_t getFocus() const { return focus; }
    // The control's state, or null for an unknown id.
    dlgControlState* control(int32_t id);
    const dlgControlState* control(int32_t id) const;
    // The controls of the radio group that starts at the id, in layout order.
    std::vector<int32_t> radioGroup(int32_t firstId) const;

    // ---- up-downs ----------------------------------------------------------------------------
    // Creates an up-down with the id, on the buddy edit (0: none), between the bounds, at the
    // position (brought into the bounds); with set-buddy-int the buddy shows it. Null when the
    // buddy is not an edit of this dialog. The handle lives as long as the dialog.
    dlgUpDown* createUpDown(uint32_t style, int32_t id, int32_t buddyId, int32_t upper,
                            int32_t lower, int32_t position);
    // Moves it to the position (brought into the bounds; the buddy shows it) without scrolling.
    void setUpDownPos(dlgUpDown* upDown, int32_t position);
    // The up-down whose buddy is the edit, or null.
    dlgUpDown* upDownOf(int32_t buddyId);
    const std::vector<std::unique_ptr<dlgUpDown>>& getUpDowns() const { return upDowns; }

    // ---- edits ---------------------------------------------------------------------------------
    // Installs the hook that sees the key messages of one edit (null removes it).
    void setKeyHook(int32_t editId, dlgKeyHook hook);

    // ---- the dialog's window ----------------------------------------------------------------
    void setWindowText(const char* caption);
    const std::string& getWindowText() const { return caption; }
    // The icon of the dialog's window (large and small alike).
    void setIcon(const dlgIcon* icon);
    // The window while doModal runs, else null.
    winHandle getWindow() const { return window; }
    // A message box owned by the dialog's window.
    winBoxAnswer messageBox(const char* text, const char* caption, winBoxButtons buttons = winBoxOk,
                            winBoxIcon boxIcon = winIconNone);

    // ---- input: what a click, a chosen row or a key does (the same for a person and a script)
    // Clicks a button, check box or radio button; false when the control is unknown, hidden or
    // disabled.
    bool clickControl(int32_t id);
    // Chooses a row of a combo or list box and notifies; false when the control is not a combo
    // or list box taking choices, is hidden or disabled, or has no such row.
    bool pickRow(int32_t id, int32_t row);
    // Chooses a row of a list box and double-clicks it: the choice's notice, then the double
    // click's. False as pickRow says.
    bool doubleClickRow(int32_t id, int32_t row);
    // Types a text into an edit: it replaces the edit's text (a change notifies). False when
    // the control is not an edit, is hidden, disabled or read-only.
    bool typeText(int32_t id, const char* text);
    // Clicks the arrows of an up-down steps times (up when positive): each click takes the
    // buddy's number as the position, steps it (wrapping or stopping at the bounds), shows it
    // in the buddy and sends the scroll messages; a click that cannot move sends nothing.
    // False when the up-down is unknown or its buddy hidden or disabled.
    bool spinUpDown(dlgUpDown* upDown, int32_t steps);
    // A key going down and up in the dialog: Enter and Escape for the dialog, the up and down
    // keys for the up-down of the focused edit (arrow-keys style), then the focused edit's hook.
    void keyDown(uint32_t hidCode);
    void keyUp(uint32_t hidCode);

    // Saves what the dialog shows as a TGA picture (32 bits, bottom row first), through the
    // path mapping. Only while doModal runs; false on failure.
    bool saveScreenshot(const char* path);

    const dlgTemplate& getResource() const { return resource; }
    const std::vector<dlgControlState>& getControls() const { return controls; }

  protected:
    // Called once the window exists, before it is first drawn. The answer is not examined.
    virtual bool onInitDialog() { return true; }
    virtual void doDataExchange(dlgDataExchange& dx) { (void)dx; }
    // A notification of a control. True when handled; otherwise the standard buttons end the
    // dialog (OK through onOK, Cancel through onCancel).
    virtual bool onCommand(int32_t id, dlgNotify code) {
        (void)id;
        (void)code;
        return false;
    }
    // A scroll message of an up-down: the scroll code and the new position.
    virtual void onScroll(dlgUpDown& upDown, uint32_t code, int32_t position) {
        (void)upDown;
        (void)code;
        (void)position;
    }
    // The user asks to close the window: by default as Cancel.
    virtual void onClose();
    // The window is about to go (after the modal loop, or when a modeless dialog closes).
    virtual void onDestroy() {}
    // A key message of an edit with a key hook (after the edit took it).
    virtual void onEditKey(int32_t id, uint32_t message, uint32_t hidCode);
    // Takes the values and ends the dialog with OK.
    virtual void onOK();
    // Ends the dialog with Cancel.
    virtual void onCancel();
    // Sees a key before the dialog does; setting it to 0 throws it away.
    virtual void preTranslateKeyDown(uint32_t& hidCode) { (void)hidCode; }
    // A pass without a step for the dialog: without a display nobody can answer, and the
    // dialog ends with Cancel.
    virtual void onNoStep();

    void notify(int32_t id, dlgNotify code);

  private:
    friend class dlgRenderer;
    friend void dlgServeModeless();
    // One pass of the modal loop: events, a scripted step, drawing, queued notifications.
    void runPass();
    void handleWindowEvents();
    // Draws a frame and hands the user's actions of it to the dialog.
    void drawAndAct();
    // Makes the window and its renderer; false (nothing made) on failure.
    bool openWindow();
    void closeWindow();
    void setEditText(dlgControlState& c, const std::string& text);
    static void onModelessEvent(const winEvent& event, void* user);

    const dlgTemplate& resource;
    std::vector<dlgControlState> controls;
    std::string caption;
    const dlgIcon* windowIcon = nullptr;
    int32_t focus = 0;
    bool running = false;
    bool ended = false;
    bool used = false;
    int32_t result = -1;
    winHandle window = nullptr;
    winHandle parent = nullptr;
    std::unique_ptr<dlgRenderer> renderer;
    std::vector<std::unique_ptr<dlgUpDown>> upDowns;
    std::vector<std::pair<int32_t, dlgKeyHook>> keyHooks;
    bool modeless = false;
    int32_t busy = 0;     // notifications of a modeless dialog under way
    int32_t listener = 0; // a modeless dialog's watch on its window's events
    std::vector<winEvent> pendingEvents;
};

// Serves the live modeless dialogs once: their window events, a frame, their actions; closes
// those that ended. Every modal pass and every pump of the program's events call it.
void dlgServeModeless();
// Whether the dialog is a live modeless one (its handle may be kept and compared).
bool dlgIsModelessLive(const dlgDialog* dialog);
