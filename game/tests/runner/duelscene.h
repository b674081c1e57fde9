// The runner's duel table (--duels): in the skirmish level, alone, every pair of armed ground
// unit types, and every armed aircraft type with every anti-air type, fights a duel of equal
// total cost on open ground, on the shipped balance values, each from its own seed, headless (the
// world steps without drawing). The winners must be those of the committed table
// game/tests/runner/duels.txt, and that table must keep the balance's promises: on the ground no
// type wins every duel, every type wins one, the mortar loses to a unit that closes in and beats
// a static one; in the air every helicopter type loses to an anti-air type, no aircraft type
// beats an anti-air type, and the tough robots beat the attack helicopter.
#pragma once

#include "scenekit.h"

#include <string>

namespace duelScene {

// The --duels option: the level plays this scene instead of the others.
extern sceneKit::Start start;
// The table is fought in this many parts, each in a process of its own (the test command runs
// them side by side). A duel's outcome can depend on the duels fought before it in its process
// (the handles its units and shots are given, the game clock's time carry over), so each row
// holds for its part only and is checked and written in that part.
// The ground table takes the first four, the air table (aircraft against anti-air) the last two.
constexpr int kTableParts = 6;
// --duel-part K/N: only the duels whose row number leaves K when divided by N; N must be
// kTableParts. False when the text is no such part.
bool choosePart(const char* text);

// Runs the whole table (of the chosen part) once the level runs; later passes do nothing.
void play();
void end();

// Empty when every duel of the part was won as the table says and the table keeps its promises,
// else what differs. With JX_UPDATE_DUELS=1 in the environment the part's rows are rewritten
// from its duels' results instead (the other rows kept).
std::string fault(const char* pictureCopy);

} // namespace duelScene
