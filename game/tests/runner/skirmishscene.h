// The runner's skirmish scene (--skirmish): the skirmish level alone, the local player idle, its
// three computer players (two or four with --computers; with four the local player's slot is a
// computer player's too and the game has no local player) run by nothing but the skirmish managers
// the game start gave them; the units they make are the game's own. Every frame notes the computer
// players' AI as it changes (phase and waves, the territory managers with their periods, the
// battalions by job, the territories held, the factories standing) and, for every frame, the
// order messages the AI sent (a CRC-32 of their bytes) and the orders new in the computer
// players' queues, whether put there straight by the AI or by its messages (their count and a
// CRC-32 of what they order); with --disturb the effects' generator and the C library's are drawn
// from every frame, which must change nothing the game records. The level is drawn every 30th
// frame. A run fails when a computer player never reached the build-up phase, formed no recon
// battalion, started no territory-taking manager, no defence spawner or no defence manager, asked
// for no flag capture, or when a territory manager never ran on the period its skirmish manager
// suggested, when the game holds another number of computer players than asked for or a player
// the level has no start for, and when the frames' messages and orders differ from the recorded
// regression golden/skirmish_ai.txt (JX_UPDATE_CHECKSUMS=1 writes it anew; the runner compares the
// world checksums with golden/skirmish_checksums.txt); games of two and of four computer players
// have their own, skirmish2_... and skirmish4_.... A long game by hand (--frames N) is compared
// with neither, nor writes them. With --all-managers every computer player also starts a building
// manager and an object-type attack manager through the level script's own actions; every frame
// notes the territories whose owner changed, and every 300th a summary line per player
// (territories, defence battalions, guns, raids, each manager's period or its suspension); the
// run fails unless a territory passed from one player to an enemy, a defence battalion formed, a
// gun stood beyond the level's and a raid manager asked for a capture, or when a manager ever had
// no running timer without being suspended as its kind suspends itself. Its record is compared
// with no recorded regression either.
#pragma once

#include "gui/lobbysettings.h"
#include "scenekit.h"

#include <cstdint>
#include <string>

namespace skirmishScene {

// The running frames the scene plays (19.8 s of game time): the skirmish managers start their
// managers and enter the build-up phase, the raid managers ask for captures, the spawners start
// defence managers.
constexpr int32_t kFrames = 300;
// The running frames of the long game (--long; 132 s of game time): the level deals player 2 the
// territory share of an attack, and in a game of two computer players it faces player 3's command
// centre alone; its attack phase waits at least 60 s in the build-up phase and for its recon to
// find that centre: in the optimised build its third factory stands at frame 1482 and its first
// wave sets off at frame 1605.
constexpr int32_t kLongFrames = 2000;
// The skirmish's tech level: the scout vehicle (2) and the scout helicopter (3) are within it, so
// that the recon managers keep their recon battalions (below the scout's level they stop scouting
// for good on their first run).
constexpr int32_t kTechLevel = 3;

// Its start: asked for through the runner's table of scenes.
extern sceneKit::Start start;
void requestDisturbance();
// --all-managers: the building and object-type attack managers started, the long game watched.
void requestAllManagers();

// The computer players of --computers N: false unless N is 2, 3 or 4.
bool chooseComputers(const char* text);
// The skirmish slots' kinds (1 a human player, 2 a computer player, 0 an empty slot) for the
// computer players chosen: {1, 2, 2, 2} and the rest empty unless asked for otherwise; four are
// {2, 2, 2, 2}, no human slot.
void slotKinds(int32_t (&kinds)[kSkirmishSlots]);
// The name of the scene's recorded regression: "skirmish", "skirmish2" or "skirmish4".
const char* recordName();
// The running frames of --frames N (by hand): false unless N is a number from 1.
bool chooseFrames(const char* text);
// The running frames the scene plays: kFrames unless --frames chose others.
int32_t frames();
// A run of other frames than kFrames or with every manager, played by hand: its records are
// compared with nothing.
bool byHand();
// --long: kLongFrames, with records of their own ("skirmish2_long", "skirmish_long",
// "skirmish4_long"), made by the optimised build's runner, whose floating point gives other
// checksums than the sanitizer build's. Beyond the scene's checks, every computer player must
// build a factory; one that faces a single enemy command centre with the attack's territory share
// must launch a wave, one that faces two must launch none; and a game of two computer players
// must have such an attacker.
void chooseLongGame();

// One pass of the running level: the notes run once per frame.
void play();

// Before the level is left: what the scene saw is kept for fault.
void end();

// Empty when every computer player did what the scene expects of it, else what failed.
std::string fault(const char* pictureCopy);

} // namespace skirmishScene
