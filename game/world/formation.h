// formation: the places a group of units takes for one command, found one unit at a time on a
// grid that spreads them out. One shared object serves every user; each resets it when done.
// Declared here as far as the mobile units use it; its code comes with the formations.
#pragma once

class formation {
  public:
    // After a command: the grid cleared with its centre cell taken, no unit described.
    void reset();
};

extern formation theFormation;
