// commandCentre: the command centre, the heart of a player's base. Declared here as far as the
// buildings use it; its code comes with the building classes.
#pragma once

class commandObj;

// ---- Used by the buildings ----
// Entry slot of the command centre's building table becomes 1: a building of that slot was
// completed for the centre's owner. Nothing for an object that is not a command centre.
void setCentreTableEntry(commandObj* centre, int slot);
// ---- End of the buildings ----
