// patrolPath: the patrol paths of a level. Declared here as far as the shell uses it; its code
// comes with the players.
#pragma once

class oxCScript;

class patrolPath {
  public:
    // Reads the level script's patrol block (after symbol 100); false on a malformed block.
    static bool readLevelScript(oxCScript* script);
    // Ties the paths to the units placed for them.
    static void resolveUnits();
};
