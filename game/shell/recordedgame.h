// Recording a game and replaying it. A recording keeps the first game the program plays, however
// it started (a level started directly, from the menus or from a network lobby, or a loaded
// save): the set-up it was started with, its players (kinds, colours, teams, names), a loaded
// save's name and the digest of its archive, the generators as it started, every order message
// carried out (every player's, the computer players' included, at the frame it was carried out) and
// the world checksum of every running frame, and writes them as a recorded game's file
// (shell/gamerecording.h) when the game ends. A replay starts the recorded level with the recorded
// set-up and players (a network game's on this machine alone, its network rules kept), or loads the
// recorded save (refused when the save differs from the one recorded), sets the generators as
// recorded and carries out the recorded orders at their frames in place of this machine's own: the
// computer players' AI runs as it did (it draws from the game's generator and keeps books the world
// reads), but nothing it or the local player orders is sent. Every running frame's world checksum
// is compared with the recorded one; the first that differs ends the replay.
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
// The level a replay starts (its file name as the level list gives it); empty when none or when
// the replay loads a save.
std::string replayLevel();
// The save a replay loads; empty when none.
std::string replaySave();
// Whether the save a replay loads is the one recorded (its archive's digest); false and why.
bool checkReplaySave(std::string& error);
// A replay of a network game: the game runs on this machine alone by the network game's rules.
bool replaysNetworkGame();

// Right before a level starts (any game start, a load's too; cJxGamePlayers::startLevel): a
// replay puts its recorded set-up in place (the game type, the slots and the lobby's settings)
// and keeps this machine's orders from being sent; a recording notes the set-up and starts
// keeping the orders carried out. The first game only: a later one ends the recording.
void beforeLevelStart(const char* levelFile);
// In the game start, in place of the players it would add: a replay of a network game adds the
// recorded players, each with the credits, and makes the recorded one this machine's; false
// (nothing done) otherwise.
bool addReplayedPlayers(int32_t credits);
// Right after the level started: a replay checks its players against the recorded ones, sets
// the generators as recorded and queues the first frames' orders; a recording notes the players
// and the generators. (A load reads its save over this: afterLoad follows it.)
void afterLevelStart();
// Right after a save loaded (its name): a replay of that save checks its players, sets the
// generators and queues the orders from the loaded frame on; a recording of it notes the save,
// its digest, the players and the generators as loaded.
void afterLoad(const char* saveName);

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

// The game runs by a network game's rules (the routes' agreement, every machine seeing
// everything, a lost player not ending it): a network game, or the replay of a recorded one on
// this machine alone.
bool playsAsNetworkGame();
