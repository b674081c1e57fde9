// The runner's live scene (--live STATUS): the game in a real window takes its pointer and
// keyboard from the window system only, as a person at the screen would give them (a tool such
// as xdotool in the tests); the runner gives no input of its own. It tells the one at the screen
// where to point by lines appended to the status file, in the window's pixels:
//
//   button skirmish X Y W H    the main menu stands open: the skirmish button's box,
//   button quit X Y W H        and the quit button's
//   lobby players X Y          the skirmish lobby stands open: its player count,
//   lobby four X Y             whose list is open: its line of four players,
//   lobby ok X Y               which are chosen: the lobby's OK button
//   intro                      the level runs its intro flight (Space skips it)
//   unit I X Y                 the level runs, the view turned to the two test vehicles of the
//   ground X Y                 local player, and a free point of ground before them
//   selected N                 the selection changed: N units selected
//   pressed X Y                the pointer reads the left button down, there
//   released                   and up again
//   band X0 Y0 X1 Y1           the rubber band shows (its corners as drawn, told at each change)
//   ordered N                  N of the vehicles took a move order
//   arrived I X Z              a vehicle stands at its order's end (world position)
//   factory X Y                both vehicles arrived: a factory of the local player stands
//                              where they stood (a right click opens its panel)
//   entry T X Y                its panel stands open: the light tank's entry (type T)
//   build T                    the factory took the build of type T
//   group 1 N                  control group 1 holds N objects
//   state S                    the game's state changed to S (5 paused, 1 running)
//   done                       the file STATUS.done exists (the one at the screen is through):
//                              the game leaves the level and closes
//   held                       the runner holds (see below)
//   fault TEXT                 the scene failed; the game closes
//
// While a file STATUS.hold exists the runner draws nothing and waits at the next pass (writing
// "held"), so that a picture of the window shows one whole frame; it goes on once the file is
// removed. Until the key bindings of the in-game interface come, the runner turns the window's
// Space key into the one the intro's skip reads. Until the render's node picking comes, the
// runner offers the two vehicles to the selection pass at their places on screen every frame,
// as that picking will.
#pragma once

#include <string>

namespace liveScene {

// Wall-clock seconds each step may wait for what the one at the screen does: at a load of six
// times the cores the vehicles' step, at a frame or two a second, ran past 90 s.
constexpr int kStepSeconds = 180;
// The longest hold.
constexpr int kHoldSeconds = 60;

// The --live option.
void request(const char* statusPath);
bool requested();

// One pass of the loop (the runner's pump hook), in every state of the game.
void play();

// Once the game has ended: lets go of the window's events and the status file. Empty when every
// step was reached and the game ended by itself after the last; else what went wrong.
std::string fault();

} // namespace liveScene
