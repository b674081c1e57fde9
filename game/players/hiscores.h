// hiscoreTable: the high-score table of the game root. Declared here as far as the shell uses
// it; its code comes with the players.
#pragma once

class hiscoreTable {
  public:
    hiscoreTable();
    ~hiscoreTable();
    // False when the file could not be read.
    bool load();
    bool save();
};
