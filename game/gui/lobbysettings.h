// The settings the set-up lobby hands to the game when it starts one: credits, unit limit, tech
// level, difficulty, the game type and time limit, the session's players and the player slots.
// The game start, the win and lose rules, the computer players and the end statistics read them.
#pragma once

#include <cstdint>

// The tech level chosen in the set-up (used in skirmish and multiplayer games).
extern int32_t lobbyTechLevel;
// The start credits chosen in the set-up (used in skirmish and multiplayer games).
extern int32_t lobbyStartCredits;
// The unit limit per player chosen in the set-up.
extern int32_t lobbyMaxUnits;

// The multiplayer game type, the winning condition 0..4 (3 timed and decided by score, 4 the hero
// game), and the time limit in minutes (a signed 64-bit number).
extern int32_t lobbyGameType;
extern int64_t lobbyTimeLimit;
// The computer players' difficulty 0..2 chosen in the set-up (skirmish and multiplayer games).
extern int32_t lobbyDifficulty;

// The set-up's player slots: kind 0 closed, 1 human, 2 computer.
constexpr int32_t kSkirmishSlots = 8;
extern int32_t skirmishSlotKinds[kSkirmishSlots];

// The session's players as the lobby started the game: names (owned, null none) in the library's
// player order and their colour indices.
extern char* lobbyPlayerNames[kSkirmishSlots];
extern int32_t lobbyPlayerColours[kSkirmishSlots];
void freeLobbyPlayerNames();
// The game's colour index of a session player's lobby colour: colour c (1 to 8) is index c - 1,
// any other colour index 8. The game start gives the players these indices, and the end
// statistics find a lobby player's game player by it.
int32_t colourIndexOfLobbyColour(int32_t lobbyColour);
// The lobby colour that gives the colour index (index 8 gives 0).
int32_t lobbyColourOfColourIndex(int32_t colourIndex);

// The player counts the lobby offers, in order, and the one chosen.
constexpr int32_t kLobbyPlayerCounts[] = {2, 3, 4, 6, 8};
extern int32_t lobbyPlayerCount;

// The name of a game type 0..4; null for another value.
const char* gameTypeName(int32_t type);

// Every lobby setting back to its start value.
void resetLobbySettings();
