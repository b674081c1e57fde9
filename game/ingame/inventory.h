// inventory: the in-game message log panel (dialog 51): the player's last messages, objectives,
// statistics and the large screen messages. Declared here as far as the world objects post to
// it; its code comes with the in-game interface.
#pragma once

#include "gui/jxcmenu.h"

class game_object;
class sob;

class inventory : public jxcMenu {
  public:
    // Built from the layout record the dialog factory gives it.
    explicit inventory(const dInfo& layout);

    // A message about a unit (refused, -1, unless the unit is the local player's); 0 when
    // logged.
    int addUnitMessage(int textNumber, sob* unit, int value);
    int addPositionMessage(int textNumber, int x, int y);
    int addTextMessage(int textNumber);
    // A ready text, about the object when one is given (only the local player's are logged).
    int addObjectMessage(const char* text, game_object* object);
    // A large message across the 3-D view for the duration.
    bool addScreenMessage(const char* text, int durationMs);
};
