// objectDialog: the dialog manager: every screen, dialog and in-game panel is a menu held in one
// of 57 slots addressed by its dialog id. Declared here as far as the world objects and the
// shell use it; its code comes with the GUI toolkit.
#pragma once

#include "gui/textstyle.h"
#include "world/objpos.h"

#include <cstdint>

class jxComponant;
class jxcMenu;

// Flags of commandDialog (and of openDialog after the dialog opened).
enum : int32_t {
    DIALOG_ACTIVATE = 0x1,
    DIALOG_DEACTIVATE = 0x2,
    DIALOG_CLOSE = 0x20,
};

class objectDialog {
  public:
    static constexpr int kDialogs = 57;
    // The in-game message log panel.
    static constexpr int kMessageLog = 51;

    // Opens the dialog (making its menu when it does not exist) on top, then applies the flags.
    static void openDialog(int32_t id, int32_t value, int32_t flags, int32_t modal);
    // Applies the flags to an open dialog; an id that is not open is ignored.
    static void commandDialog(int32_t id, int32_t flags);
    // Routes the pointer at its position with its buttons to the dialogs.
    static void processInput(int32_t x, int32_t y, int32_t buttons);
    // Closes every in-game dialog (end of a game).
    static void closeInGameDialogs();

    // The dialog's menu, owned; null while the dialog is not open.
    jxcMenu* menus[kDialogs] = {};

    // ---- Used by the menu container ----
    // The componant a pointer button went down on and its menu; null = none. A menu ends the
    // capture when it gives that componant up or is deleted.
    static jxComponant* capturedComponant;
    static jxcMenu* capturedMenu;
    // ---- End of the menu container ----

    // ---- Used by the title strip ----
    // The tool-tip stopwatch: started when not running; due after 1000 ms.
    static void keepToolTipRunning();
    static bool toolTipDue();
    // ---- End of the title strip ----

    // ---- Used by the docking ----
    // Raises the dialog to the top of the stacking order.
    static constexpr int32_t DIALOG_RAISE = 0x4;
    // The panel being dragged by its title strip (null = none) and the pointer's offset from
    // the panel's position when the drag began.
    jxcMenu* draggedMenu = nullptr;
    objpos dragGrab;
    // Starts dragging the dialog's menu from a press at the pointer; false when a drag is under
    // way, the pointer is dragging its selection band, the title toggle is on or the press fell
    // on a componant.
    bool startDrag(jxcMenu* menu, const objpos& pointer, int32_t id);
    // Moves the dragged menu with the pointer, docks it, and docks again a panel it overlaps.
    void updateDrag(jxcMenu* menu, const objpos& pointer);
    // The dock rules that apply to the menu where it stands (bits as in its dock mode) and the
    // position it docks at.
    int32_t computeDock(jxcMenu* menu, objpos& out);
    // Moves the menu and its componants onto the place it docks at; the rules that applied.
    int32_t dockMenu(jxcMenu* menu, const objpos& position);
    // The first dockable menu in dialog-id order whose band along the side (0 top, 1 left,
    // 2 bottom, 3 right) meets the menu; the band reaches margin beyond the edge and depth into
    // the neighbour (-1: half its size).
    jxcMenu* findNeighbour(int32_t side, jxcMenu* menu, int32_t depth, int32_t margin);
    // The first other shown menu in dialog-id order that meets the menu grown by grow.
    jxcMenu* findOverlap(jxcMenu* menu, int32_t grow);
    // Whether [a0, a1] x [b0, b1] meets [c0, c1] x [d0, d1]: the first's edges count, the
    // second's far edges do not.
    static bool rectanglesIntersect(float a0, float b0, float a1, float b1, float c0, float d0,
                                    float c1, float d1);
    // ---- End of the docking ----
};

// The one dialog manager, built before the main function.
extern objectDialog theObjectDialog;

// The front end's screens: splash pictures (2..6) shown for a time with a fade, the loading
// screen, and the screens' preparation after the fonts and bitmaps are loaded.
void showSplashScreen(int32_t picture, int32_t durationMs, int32_t fadeMs);
void showLoadingScreen(int32_t picture);
void prepareFrontEndScreens();

// ---- Used by the buttons ----
// The default style of the toggle buttons (font 1, white, flag 0, black second colour, second
// flag 1), filled by the dialog manager.
extern textStyleParams buttonStyle;
// ---- End of the buttons ----
