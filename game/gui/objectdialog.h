// objectDialog: the dialog manager: every screen, dialog and in-game panel is a menu held in one
// of 57 slots addressed by its dialog id. Declared here as far as the world objects and the
// shell use it; its code comes with the GUI toolkit.
#pragma once

#include "gui/textstyle.h"

#include <cstdint>

class jxComponant;
class jxcMenu;
class objpos;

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
    // Moves the menu and its componants onto the place it docks at from the position; the
    // rules that applied (0 = none).
    static int32_t dockMenu(jxcMenu* menu, const objpos& position);
    // The tool-tip stopwatch: started when not running; due after 1000 ms.
    static void keepToolTipRunning();
    static bool toolTipDue();
    // ---- End of the title strip ----

    // ---- Used by the main menu ----
    // Plays the dialog's 3-D frame shut, running the main tick until it has finished.
    static void closeAnimated(int32_t id);
    // ---- End of the main menu ----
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

// ---- Used by the main menu ----
// The label styles of the screens' plasma buttons: gold normally, yellow lit.
extern textStyleParams labelStyleGold;
extern textStyleParams labelStyleYellow;
// ---- End of the main menu ----
