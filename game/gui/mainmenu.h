// mainMenu: dialog 16, the first screen of the game and the one every front-end path returns to:
// a title, a column of seven buttons, the Load Game button beside the first and the version text in
// the small 3-D frame. A button's release closes the menu with its animation and opens the next
// screen; the quit button asks first, then shows the two closing pictures and closes the program
// window.
#pragma once

#include "gui/jxcmenu.h"

#include <cstdint>

class mainMenu : public jxcMenu {
  public:
    static constexpr int32_t kDialogId = 16;

    // The componant ids of the screen's widgets (the layout records keep them as 16 bits).
    enum : uint16_t {
        kTitle = 5,
        kCampaignButton = 36866,
        kNetworkButton = 36867,
        kSkirmishButton = 1000,
        kProfilesButton = 1002,
        kHighScoresButton = 36868,
        kOptionsButton = 36869,
        kQuitButton = 36865,
        // The saved games of the current profile.
        kLoadGameButton = 1001,
        kVersion = 1111,
    };

    explicit mainMenu(const dInfo& layout);
    ~mainMenu() override;

    void draw(int32_t layer) override;
    int32_t command(int32_t message, jxComponant* componant, int32_t key, int32_t buttons) override;

  private:
    // Closes this menu with its animation, opens the next screen with the open flags and lets
    // the button (when given) lose the focus; the close result.
    int32_t leave(jxComponant* button, int32_t next, int32_t flags);
    // Hides the menu for the quit question; the program window is asked to close on a yes.
    int32_t quit(jxComponant* button);
};
