// The voice lines of command objects and the computer advisor's announcements of the local
// player's units and buildings. The command objects' own lines (selection, attacked, under
// attack, idle, victory and defeat) are members of commandObj (world/comandob.h); their code is
// here too.
#pragma once

#include <cstdint>

class commandObj;
class game_object;
class player;

// The local player's shooter destroyed the victim: the advisor's or the shooter's kill line.
void announceKill(commandObj* shooter, game_object* victim);
// The unit's spoken answer to an order, on the target object or (null) on the ground; with a
// target the threat near it may change the words.
void playAcknowledge(commandObj* unit, game_object* target);
// The local player's unit or building of the type is complete.
void announceUnitComplete(int32_t type, player* owner, game_object* object);
// The object of the type changed hands: the local player hears what it gained (taken from an
// enemy or not) and that it lost a radar.
void announceStructureEvent(int32_t type, player* newOwner, game_object* object, player* oldOwner);
// Every frame of a running game: once the result shows and no voice speaks, the next command
// object by handle makes its victory or defeat remark.
void playResultRemarks();
