// netCSystem: the networking library's one facade. So far it holds the switch of the network
// log, which the game turns on with its command-line word "log".
#pragma once

class netCSystem {
  public:
    // Turns the network log on for the rest of the program.
    static void enableLog();
    static bool isLogEnabled();
};
