// What the network screens show, as a player's scripted waits (jx --input) ask it: the set-up
// lobby's human players and its OK, the session list's sessions.
#pragma once

#include <cstdint>

namespace screenWaits {

// The human players the open set-up lobby lists (0 while it is not open).
int32_t lobbyHumans();
// Whether the open lobby's OK answers a click (false while it is not open).
bool lobbyOkAnswers();
// The sessions the open session list lists (0 while it is not open).
int32_t listedSessions();

} // namespace screenWaits
