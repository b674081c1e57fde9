// The runner's front-end scene (--front-end): the way a player goes from the main menu through a
// skirmish to its end and out, by pointer and keyboard only. From the main menu the skirmish
// lobby; there four players, start credits typed as 25000 (shown as 10000) and a unit limit of
// 250 (shown as 100), the second slot made the human one, OK; in the running level a Radar of
// the local player's and a ping, and the minimap panel showing the map (minimap_panel.png); the
// pause box over the game (pause_box.png) and the game resumed by a click on it; Escape's in-game
// menu, its quit question (quit_box_in_game.png) answered no and the game resumed; the game
// decided; the end statistics (end_statistics.png) and their OK back to the main menu; the quit
// question (quit_box.png) answered yes. Pictures against the golden images of those names. Every
// step waits for the screen it needs; a step not reached in time closes the game and fails the
// run.
#pragma once

#include <string>

namespace frontEndScene {

// The --front-end option.
void request();
bool requested();

// One pass of the loop (the runner's pump hook), in every state of the game.
void play();

// Empty when every step was done and the game ended by itself; else what went wrong. A copy of
// each picture is written as <copyStem>_<name>.png when copyStem is given.
std::string fault(const char* copyStem);

} // namespace frontEndScene
