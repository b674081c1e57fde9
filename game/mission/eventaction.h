// The mission scripting as the game root drives it: the event-system host (made on the first
// running frame, updated once a frame outside the intro, deleted at the end), the on-screen
// countdowns, the game's conditions, objectives and event messages. Declared here as far as the
// shell uses it; its code comes with the mission scripting.
#pragma once

#include "mission/objectives.h"

class battalion;

class eventaction {
  public:
    eventaction();
    ~eventaction();
    void update();
    // ---- Used by the battalions ----
    // Every script battalion slot that holds the battalion is emptied (whether or not a host
    // exists: the table is global).
    static void forgetBattalion(battalion* b);
    // ---- End of the battalions' block ----
};

class countdownDisplay {
  public:
    static void updateAll();
    static void resetList();
};

// Deletes every mission condition of the game.
void deleteAllGameConditions();
// The game's objective list and event-message list: made empty at game start, deleted at the
// end.
void newGameObjectives();
void deleteGameObjectives();
