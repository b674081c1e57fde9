// commandCentre: the command centre, the heart of a player's base. Declared here as far as the
// buildings use it; its code comes with the building classes.
#pragma once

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
