// The settings of the set-up lobby that the game start and the level loading read. Declared here
// as far as the shell uses them; their code comes with the front end.
#pragma once

#include <cstdint>

// The tech level chosen in the set-up (used in skirmish and multiplayer games).
extern int32_t lobbyTechLevel;
// The start credits chosen in the set-up (used in skirmish and multiplayer games).
extern int32_t lobbyStartCredits;

// The multiplayer game type, the winning condition 0..4 (3 timed and decided by score, 4 the hero
// game), and the time limit in minutes.
extern int32_t lobbyGameType;
extern int64_t lobbyTimeLimit;
// The computer players' difficulty 0..2 chosen in the set-up (skirmish and multiplayer games).
extern int32_t lobbyDifficulty;

// The skirmish set-up's player slots: kind 0 empty, 1 human, 2 computer.
constexpr int32_t kSkirmishSlots = 8;
extern int32_t skirmishSlotKinds[kSkirmishSlots];
