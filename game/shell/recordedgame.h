// Recording a game and replaying it. A recording keeps the set-up a level was started with, the
// generators as it started, every order message carried out (every player's, the computer
// players' included, at the frame it was carried out) and the world checksum of every running
// frame, and writes them as a recorded game's file (shell/gamerecording.h) when the game ends.
// A replay starts the recorded level with the recorded set-up and generators and carries out the
// recorded orders at their frames in place of this machine's own: the computer players' AI runs
// as it did (it draws from the game's generator and keeps books the world reads), but nothing it
// or the local player orders is sent. Every running frame's world checksum is compared with the
// recorded one; the first that differs ends the replay.
#pragma once

#include <cstdint>
#include <string>

namespace recordedGame {

// A path the user gave on the command line, made whole against the working folder of the moment
// (the program later works in its own folder); a whole path as it is.
std::string userPath(const std::string& given);

// Starts keeping the next game for the file at the path (a user's path, taken through the
// game's path mapping: one outside the game's folders is written as it is), which is created
// now so that a path that cannot be written fails before the game starts; false and why.
bool startRecording(const std::string& path, std::string& error);
// Reads the recorded game of the file at the path (checked whole) for the next game; false and
// why.
bool startReplay(const std::string& path, std::string& error);
bool isRecording();
bool isReplaying();
// The level a replay starts (its file name as the level list gives it); empty when none.
std::string replayLevel();

// Right before the level of the file name starts: a replay puts its recorded set-up in place
// (the game type, the slots and the lobby's settings) and keeps this machine's orders from being
// sent; a recording notes the set-up and starts keeping the orders carried out.
void beforeLevelStart(const char* levelFile);
// Right after the level started: a replay sets the generators as recorded and queues the first
// frames' orders; a recording notes the generators.
void afterLevelStart();

enum class Verdict {
    Going,
    // The replay's last recorded frame ran with the recorded checksums.
    Done,
    // A checksum differs from the recorded one, or the replay cannot go on (said on stderr).
    Failed,
};
// Once for each running frame, with its world checksum.
Verdict runningFrame(int32_t frame, uint32_t checksum);

// At the program's end: a recording writes its file; a replay says whether all its frames ran
// with the recorded checksums. False when it failed (said on stderr).
bool finish();

} // namespace recordedGame
