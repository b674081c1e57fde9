// commandCentre: the command centre, the heart of a player's base. Declared here as far as the
// buildings use it; its code comes with the building classes.
#pragma once

#include <cstdint>

class commandObj;
class oxCNode;

// ---- Used by the buildings ----
// Entry slot of the command centre's building table becomes 1: a building of that slot was
// completed for the centre's owner. Nothing for an object that is not a command centre.
void setCentreTableEntry(commandObj* centre, int slot);
// ---- End of the buildings ----

// ---- Used by the command centre's guns ----
// The node of the command centre's model the gun that is read next binds to (published by a
// loading centre before it reads each of its guns; the gun's loading takes it); null when none.
extern oxCNode* commandCentreGunNode;
// ---- End of the command centre's guns ----

// ---- Used by the computer player AI ----
// The building type the command centre needs before its upgrade from the tech level (the class
// table of the command centre, kept with the game); 0 for none and for a level outside 0..7.
int32_t getCentreRequiredBuilding(int32_t techLevel);
// ---- End of the computer player AI ----
