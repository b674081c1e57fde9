// The voice lines of command objects. Declared here as far as the world's kill credit uses them;
// their code comes with the sound effects.
#pragma once

class commandObj;
class game_object;
class player;

// The local player's shooter destroyed the victim: the advisor's or the shooter's kill line.
void announceKill(commandObj* shooter, game_object* victim);

// ---- Used by the command objects ----
// The capture of the object is announced for its new owner.
void announceCapture(commandObj* object, player* newOwner);
// The local player's object is under attack (naming its control group when it has one).
void sayUnderAttack(commandObj* object);
