// dlgDialog: a modal dialog laid out from its resource, in the manner of the Windows dialog
// classes the programs were written against. It keeps the state of every control (text,
// visible and enabled states, check state, rows with their data and the chosen row, icon) for
// as long as the dialog object lives; while doModal runs, a window of its own shows the controls
// through Dear ImGui and turns clicks into the same notifications that scripted input sends.
//
// A derived dialog initialises its controls in onInitDialog, exchanges member values with the
// controls in doDataExchange (through updateData), answers notifications in onCommand, and may
// throw away a key before the dialog's own handling sees it (preTranslateKeyDown). Enter presses
// the default button, Escape cancels; the standard buttons end the dialog with their ids.
#pragma once

#include "dlgresource.h"
#include "winmessagebox.h"
#include "winwindow.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class dlgDataExchange;
class dlgRenderer;
struct dlgStep;

// What a control tells its dialog.
enum dlgNotify : int32_t {
    dlgClicked = 0,  // a button, check box or radio button was clicked
    dlgSelChange = 1 // another row of a combo or list box was chosen
};

// The USB HID usages of the keys a dialog handles itself.
enum : uint32_t { dlgKeyEnter = 40, dlgKeyEscape = 41 };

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

class dlgDialog {
  public:
    explicit dlgDialog(const dlgTemplate& resource);
    virtual ~dlgDialog();
    dlgDialog(const dlgDialog&) = delete;
    dlgDialog& operator=(const dlgDialog&) = delete;

    // Shows the dialog and runs it until endDialog; answers the value given to endDialog (-1
    // when its window could not be made). A dialog ended during onInitDialog is never shown.
    int32_t doModal();
    // Ends the modal run after the current pass; the value is what doModal answers.
    void endDialog(int32_t result);
    bool isRunning() const { return running; }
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
    // A key going down in the dialog.
    void keyDown(uint32_t hidCode);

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
    // Takes the values and ends the dialog with OK.
    virtual void onOK();
    // Ends the dialog with Cancel.
    virtual void onCancel();
    // Sees a key before the dialog does; setting it to 0 throws it away.
    virtual void preTranslateKeyDown(uint32_t& hidCode) { (void)hidCode; }
    // A pass without a step for the dialog: without a display nobody can answer, and the
    // dialog ends with Cancel.
    virtual void onNoStep();

  private:
    friend class dlgRenderer;
    void notify(int32_t id, dlgNotify code);
    // One pass of the modal loop: events, a scripted step, drawing, queued notifications.
    void runPass();
    void handleWindowEvents();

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
    std::unique_ptr<dlgRenderer> renderer;
};
