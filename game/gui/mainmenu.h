// mainMenu: the first screen of the game (dialog 16), to which every front-end path returns.
#pragma once

#include "gui/jxcmenu.h"

// ---- Used by the dialog manager ----
class mainMenu : public jxcMenu {
  public:
    explicit mainMenu(const dInfo& layout);
    ~mainMenu() override;
    void draw(int32_t layer) override;
    int32_t command(int32_t message, jxComponant* componant, int32_t key, int32_t buttons) override;
};
// ---- End of the dialog manager ----
