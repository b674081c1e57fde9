// cJxGamePlayers: the game's player table, the level start and the results. Declared here as
// far as the sound uses it; its code comes with the players.
#pragma once

class cJxGamePlayers {
  public:
    // Set while a level start runs, from the first step to the last; meanwhile only the
    // interface's sounds load.
    static bool isLoadingLevel();
};
