// The runner's menu scene (--script FILE): the game opens on its main menu as it does for a
// player, and the runner plays a scripted-input file there (ingame/scriptedinput.h) through the
// pointer and keyboard the game reads, frame by frame of the menus; the script's frame 0 is the
// first at which the main menu stands open (its frame has slid open). The game must end itself by
// the end of the script (say through the main menu's quit question); a game still running some
// frames after the last event is closed by the runner and the run fails.
#pragma once

#include <string>

namespace menuScene {

// The menus' frames the main menu may take to open and its frame to slide open.
constexpr int kOpeningFrames = 2000;
// The menus' frames the game may run on after the script's last event before the runner
// closes it.
constexpr int kFramesAfterScript = 300;
// The longest the runner waits at its hold for the file to go.
constexpr int kHoldSeconds = 60;

// The --script option: reads the file. False, with the error written to the standard error,
// when it cannot be read or a line is bad.
bool request(const char* path);
bool requested();

// The --hold-at option: before the events of the menus' frame the runner writes the file and
// waits until it is removed (drawing nothing meanwhile, so that a test can take a picture of
// the real window). False, with the error written, when the frame is not a number.
bool requestHold(const char* frame, const char* file);
bool holdRequested();

// One pass of the loop in the menus: the events due by the menus' frame; the runner's own close
// when the game outlives the script.
void play();

// Empty when the main menu was open when the script began, every event was played and the game
// ended by itself; else what went wrong.
std::string fault();

} // namespace menuScene
