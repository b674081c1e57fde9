// Network games on the loopback for the game's tests: the network stand-in's settings of a
// test's own for as long as the object lives, and machines that host a session or join the one
// session there.
#pragma once

#include "npconfig.h"

class netCSystem;

namespace jxtest {

class loopbackNetwork {
  public:
    loopbackNetwork();
    // The settings found before come back.
    ~loopbackNetwork();
    loopbackNetwork(const loopbackNetwork&) = delete;
    loopbackNetwork& operator=(const loopbackNetwork&) = delete;

  private:
    npConfig saved;
};

// The system, on the TCP provider, hosts a session of the name.
bool hostLoopbackSession(netCSystem& system, const char* sessionName);
// The system joins the one session it finds, as the player of the name.
bool joinLoopbackSession(netCSystem& system, const char* playerName);
// The same, looking again until the seconds have passed (a host in another process may not be
// there yet).
bool joinLoopbackSessionWithin(netCSystem& system, const char* playerName, int seconds);

} // namespace jxtest
