// The runner's duel table (--duels): in the skirmish level, alone, every pair of armed ground
// unit types fights a duel of equal total cost on open ground, on the shipped balance values,
// each from its own seed, headless (the world steps without drawing). The winners must be those
// of the committed table game/tests/runner/duels.txt, and that table must keep the balance's
// promises: no type wins every duel, every type wins one, the mortar loses to a unit that closes
// in and beats a static one.
#pragma once

#include <string>

namespace duelScene {

// The --duels option: the level plays this scene instead of the others.
void request();
bool requested();
// --duel-part K/N: only the duels whose row number leaves K when divided by N (the test command
// runs the table in parts side by side). False when the text is no such part.
bool choosePart(const char* text);

// Runs the whole table (of the chosen part) once the level runs; later passes do nothing.
void play();
void end();

// Empty when every duel was won as the table says and the table keeps its promises, else what
// differs. With JX_UPDATE_DUELS=1 in the environment (and no part chosen) the table is rewritten
// from the duels' results instead.
std::string fault(const char* pictureCopy);

} // namespace duelScene
