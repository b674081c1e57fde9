// The hero table. Declared here as far as the shell uses it; its code comes with the players.
#pragma once

class heroInfo {
  public:
    static void clearAll();
};
