// The runner's AI scene (--ai): in the skirmish level, alone, every computer player keeps the
// territory of its command centre alone (the rest go to the neutral player, so that its attack
// gathers near its own side whatever the level deals) and gets an upgrade manager, a working robot
// factory, a construction robot, one attack on an enemy's command centre and a seeded stream of
// wishes and news; the units are the game's own. Every frame notes each computer player's table
// totals, request and action queues, battalions and attack battalions, and the order messages sent
// (a CRC-32 of their bytes). With
// --disturb the effects' generator and the C library's are drawn from every frame, which must
// change nothing the game records; with --reload-ai the computer players' AI is archived alone
// halfway and read back in place, the world kept, which must change nothing either. The level is
// drawn once a game second. A run fails when a table's totals leave the sums of its
// entries, no robot was sent to build at a site, no wish became a battalion, no factory built a
// unit, no attack battalion gathered and set off with an attack order, or no upgrade manager
// asked for an upgrade.
#pragma once

#include "scenekit.h"

#include <string>
#include <vector>

#include <cstdint>

namespace aiScene {

// The running frames the scene plays (49.5 s of game time): the factories build, the attack
// battalions fill, gather at their rally points and set off.
constexpr int32_t kLevelFrames = 750;

// The frame at which --reload-ai archives the computer players' AI and reads it back in place
// (the world kept): halfway through the scene.
constexpr int32_t kReloadFrame = kLevelFrames / 2;

// The --ai option: the level plays this scene instead of the others; --disturb the draws;
// --reload-ai the reload halfway, after which the run must go on as one without it.
extern sceneKit::Start start;
void requestDisturbance();
void requestReload();

// One pass of the running level: the managers are started at the start frame, then the stream
// and the notes run once per frame.
void play();

// Before the level is left: what the scene saw is kept for fault.
void end();

// Empty when the tables held and the wishes and the upgrades were asked for, else what failed.
std::string fault(const char* pictureCopy);

// One wish or news of the seeded stream for every computer player (the network pair feeds them
// alike on both machines).
void feedComputerPlayers();

// The computer players' table totals (value and pending of the five tables each) as one line (the
// network pair shares it).
std::string totalsLine();

// The network pair's computer players equipped as the scene's are (an upgrade manager, a robot
// factory, a construction robot, an attack on an enemy's command centre), alike on both machines
// at one frame. False when a manager could not be started.
bool equipPairComputerPlayers();

// The network pair's record of the computer players' messages. From start until stop this
// machine counts the messages it sends for a computer player's object and keeps, by frame, those
// it carries out for one. Only the host may send them; both machines carry out the same.
void watchPairMessages(bool isHost);
void stopWatchingPairMessages();
// One line for each frame before `beforeFrame` that carried out computer players' messages:
// their number, the player numbers of the machines that sent them and a CRC-32 of their bytes.
std::vector<std::string> takeCarriedLines(int32_t beforeFrame);
// Empty while only the host sent the computer players' messages and some were carried out,
// else what went wrong (asked at the end).
std::string pairMessagesFault();

} // namespace aiScene
