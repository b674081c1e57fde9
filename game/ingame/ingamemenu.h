// inGameMenu: the menu a single-player game shows when the player asks to leave it (dialog 24):
// resume, the in-game options, restart and quit. The game stays paused while it is open.
#pragma once

#include "gui/jxcmenu.h"

#include <cstdint>

class inGameMenu : public jxcMenu {
  public:
    static constexpr int32_t kDialogId = 24;
    static constexpr int16_t kTitle = 5;
    static constexpr uint16_t kOptionsButton = 36869;
    static constexpr uint16_t kQuitButton = 36865;
    static constexpr uint16_t kRestartButton = 36893;
    static constexpr uint16_t kResumeButton = 36887;

    // Pauses the game (unless paused already), then builds the frame and the buttons.
    explicit inGameMenu(const dInfo& layout);
    ~inGameMenu() override;

    // Escape (after the menu's first command) or the resume button resumes the game; options
    // opens dialog 32; restart and quit ask first.
    int32_t command(int32_t message, jxComponant* componant, int32_t key, int32_t buttons) override;

    // The two questions of quitting: to the main menu or out of the program. True when the game
    // is left (the menu is closed and deleted then).
    static bool askQuit();

  private:
    int32_t commands = 0;
};

// The 3-D scene without the interface, drawn and presented once (the last picture while a
// restart or a quit loads).
void drawBareFrame();
