// The runner's lobby scene (--lobby-host, --lobby-join): a network game set up in the set-up
// lobby by two runners launched as a lobby program launches them (its settings file written by
// the runner before the game starts, "launch" on the command line). Each opens the lobby through
// the main menu's network button: no map for the lobby's two players ("?" and "? x ?"); both
// chat (four lines each: six stay); the host chooses four players, the joined machine sees the
// map and says it is ready, the host starts; both start the level, then leave it (the joined
// machine first) and close. What both must agree on goes to the shared record (--shared).
#pragma once

#include <string>
#include <vector>

namespace lobbyScene {

enum class Role { None, Host, Join };

// The option; writes the lobby's settings file into the user folder and names it in the
// environment. False, with the error written, when it cannot.
bool request(Role role);
Role role();

// One pass of the loop (the runner's pump hook).
void play();

// The lines both machines must record alike.
const std::vector<std::string>& shared();

// Empty when every step was done and the game ended by itself; else what went wrong.
std::string fault();

} // namespace lobbyScene
