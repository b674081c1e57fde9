// objectDialog: the dialog manager. Every screen, dialog, message box and in-game panel is a menu
// held in one of 57 slots addressed by its dialog id. The manager makes a dialog from its id,
// opens, hides, raises and closes dialogs, keeps their stacking order and the modal rules, and
// once a frame draws every active dialog and routes the pointer to the topmost one under it;
// typed characters reach the topmost dialog through typeChar. There is one instance,
// theObjectDialog, built before the main function.
#pragma once

#include "gui/textstyle.h"

#include "shell/timers.h"
#include "world/objpos.h"

#include <cstdint>

class jxComponant;
class jxcMenu;

// Flags of commandDialog (and of openDialog after the dialog opened), applied in this order.
enum : int32_t {
    DIALOG_ACTIVATE = 0x1,
    DIALOG_ACTIVATE_AFTER_INPUT = 0x800,
    DIALOG_DEACTIVATE = 0x2,
    DIALOG_RAISE = 0x4,
    DIALOG_LOWER = 0x8,
    DIALOG_DRAW = 0x10,
    DIALOG_CLOSE = 0x20,
};

// Told when a played video ends.
class playx_callback {
  public:
    virtual ~playx_callback() = default;
    virtual void callback() = 0;
};

// What the shell and the keyboard handler ask of the dialogs.
class dialogBuilder {
  public:
    virtual ~dialogBuilder() = default;
    // Once a frame: released = buttons held last frame and up now, held = buttons down now
    // (bit 0 left, bit 1 right); the pointer on the 640x480 base (x and z).
    virtual void processInput(const objpos& pointer, int32_t released, int32_t held) = 0;
    // A typed character (1..255), negative for the release of a key; true when it was taken.
    virtual bool typeChar(int32_t ch) = 0;
    // An active dialog holds a text field with the keyboard focus.
    virtual bool isTextEntryActive() = 0;
};

class objectDialog : public playx_callback, public dialogBuilder {
  public:
    static constexpr int kDialogs = 57;
    // Dialogs the game itself names.
    static constexpr int kMainMenu = 16;
    static constexpr int kMessageLog = 51;
    // Ids of the text fields among a menu's componants, and of the componants whose press and
    // release reach the menu wherever the pointer is.
    static constexpr int16_t kTextFieldId = 28;
    static constexpr int16_t kAnywhereId = 7;
    // A stacking position is never below this once given; the input pass looks no higher than
    // kHighestZ.
    static constexpr int16_t kFirstZ = 9;
    static constexpr int16_t kHighestZ = 1016;
    // The hover time (ms) after which a tool tip shows.
    static constexpr int64_t kToolTipDelay = 1000;

    objectDialog();
    // Deletes every menu still open.
    ~objectDialog() override;
    objectDialog(const objectDialog&) = delete;
    objectDialog& operator=(const objectDialog&) = delete;

    // Opens the dialog (made by the factory when it does not exist), then applies the flags;
    // false when the modal rules, an error box or the pause box refuse it, or when nothing can be
    // made for the id.
    bool openDialog(int32_t id, int32_t value, int32_t flags, bool modal);
    // Applies the flags to an existing dialog; 0 for a missing one.
    int32_t commandDialog(int32_t id, int32_t flags);
    // Plays the dialog's frame shut, running the game's tick until it is done (or the dialog is
    // gone, or the program asked to quit); the menu is left to its caller.
    void closeAnimated(int32_t id);
    void processInput(const objpos& pointer, int32_t released, int32_t held) override;
    bool typeChar(int32_t ch) override;
    bool isTextEntryActive() override;
    // Deletes every menu and empties every slot; stacking positions and modal flags are kept.
    void closeAll();
    bool isDragging() const;
    jxComponant* getCapturedComponant() const;
    void activate(int32_t id);
    void deactivate(int32_t id);
    bool isActive(int32_t id) const;
    bool isModalLive() const;
    bool isPauseBoxLive() const;
    // The category of an id: 1 full screen, 2 coexisting screen, 4 pause box, 5 in-game panel,
    // 6 error or question box; 0 when not listed.
    static int32_t getCategory(int32_t id);
    void deactivateCategory(int32_t category);
    // Swap the stacking position with the dialog directly above (below).
    void raiseOneStep(int32_t id);
    void lowerOneStep(int32_t id);
    int16_t getZ(int32_t id) const;
    // The active dialog highest in the stack (the first by id on a tie); 0 when none.
    int32_t topActiveDialog() const;
    // The pointer's cursor 99 and the network connection screen.
    void callback() override;

    // The dialog factory: a new menu of the id's class; null for an id without one.
    static jxcMenu* createDialog(int32_t id);
    // The factory's registration: each dialog class registers the maker of its menu under its
    // id (the main menu's source registers it before the main function). The maker registered
    // before is answered, so that a caller may put it back; an id outside the table registers
    // nothing and answers null.
    using dialogMaker = jxcMenu* (*)(int32_t id);
    static dialogMaker registerDialog(int32_t id, dialogMaker maker);

    // The tool-tip stopwatch: due after more than 1000 ms; started when not running; stopped
    // at 0.
    static bool toolTipDue();
    static void keepToolTipRunning();
    static void resetToolTip();

    // ---- Dragging and docking ----
    // Starts dragging the panel by its title strip; false when refused.
    bool startDrag(jxcMenu* menu, const objpos& pointer, int32_t id);
    // Moves the dragged panel with the pointer and docks it.
    void updateDrag(jxcMenu* menu, const objpos& pointer);
    // The dock rules (bits) that apply at the menu's place and the docked position.
    int32_t computeDock(jxcMenu* menu, objpos& out);
    // Moves the menu and its componants onto the place it docks at; the rules that applied.
    int32_t dockMenu(jxcMenu* menu, const objpos& position);
    // The first dockable other menu whose band along the side (0 top, 1 left, 2 bottom,
    // 3 right) meets the menu; null when none.
    jxcMenu* findNeighbour(int32_t side, jxcMenu* menu, int32_t depth, int32_t margin);
    // The first other shown menu meeting the menu's rectangle grown by grow; null when none.
    jxcMenu* findOverlap(jxcMenu* menu, int32_t grow);
    // [a0, a1] x [b0, b1] meets [c0, c1] x [d0, d1].
    static bool rectanglesIntersect(float a0, float b0, float a1, float b1, float c0, float d0,
                                    float c1, float d1);
    // ---- End of dragging and docking ----

    // Per dialog id: the menu (owned; null = not open), bit 0 of active (drawn and taking
    // input), the category (1 for an empty slot), modal, the stacking position (0 none, higher on
    // top; draw layer = position x 4).
    jxcMenu* menus[kDialogs] = {};
    int32_t active[kDialogs] = {};
    int32_t category[kDialogs] = {};
    bool modal[kDialogs] = {};
    int16_t zOrder[kDialogs] = {};
    // The position the next new dialog gets.
    int16_t nextZ = kFirstZ;
    // The id of the dialog under the pointer in this frame's input pass (0 none).
    int32_t dialogUnderPointer = 0;

    // The componant a pointer button went down on and its menu (null none): a menu ends the
    // capture when it gives that componant up or is deleted. Whether it shows its pressed look,
    // and the buttons held when the capture began.
    static jxComponant* capturedComponant;
    static jxcMenu* capturedMenu;
    static bool capturedShownPressed;
    static int32_t capturedButtons;
    // The panel being dragged (null none) and the pointer less its position at the start.
    static jxcMenu* draggedMenu;
    static objpos dragGrab;
    static tiTimer toolTipStopwatch;
    // The counter of the componant timer pass.
    static int32_t timerCount;

  private:
    // Whether the id may be opened now; hides the open full screens for a full screen or panel.
    bool canOpen(int32_t id);
    // The highest stacking position of all slots, at least kFirstZ.
    int16_t topZ() const;
    bool exists(int32_t id) const;
    bool valid(int32_t id) const { return id >= 0 && id < kDialogs; }
    void endCapture();
    // Sets the dialog under the pointer and tells the pointer object.
    void reportDialogUnderPointer(int32_t id);
    // Swaps the stacking position with the nearest open dialog above or below.
    void swapWithNeighbour(int32_t id, bool above);
    // The input of one dialog in the pass; false when the rest of its stacking position is to
    // be skipped.
    bool processDialog(int32_t id, int16_t z, const objpos& pointer, int32_t released, int32_t held,
                       bool& handled, bool modalLive, bool panelTook);
    // The captured componant's press or release to its menu, and what the result asks.
    bool dispatch(int32_t id, const objpos& pointer, int32_t released, int32_t held);
    // Every componant of the dialog but the captured one is told of a press elsewhere.
    void pressElsewhere(int32_t id, int32_t held);
    // The menu, when the slot still holds it (a call into it may have closed it).
    bool stillHolds(int32_t id, const jxcMenu* menu) const {
        return valid(id) && menus[id] == menu && menu;
    }
};

// The one dialog manager.
extern objectDialog theObjectDialog;

// The default label styles, filled by the manager's constructor (font 1, flag 0, black second
// colour, second flag 1): white, yellow, gold, and the toggle buttons' white.
extern textStyleParams labelStyleWhite;
extern textStyleParams labelStyleYellow;
extern textStyleParams labelStyleGold;
extern textStyleParams buttonStyle;
