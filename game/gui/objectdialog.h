// objectDialog: the dialog manager: every screen, dialog and in-game panel is a menu held in one
// of 57 slots addressed by its dialog id. Declared here as far as the world objects use it; its
// code comes with the GUI toolkit.
#pragma once

class jxcMenu;

class objectDialog {
  public:
    static constexpr int kDialogs = 57;
    // The in-game message log panel.
    static constexpr int kMessageLog = 51;

    // The dialog's menu, owned; null while the dialog is not open.
    jxcMenu* menus[kDialogs] = {};
};

// The one dialog manager, built before the main function.
extern objectDialog theObjectDialog;
