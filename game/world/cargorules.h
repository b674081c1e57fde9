// The carriers' rules: an APC, a bunker or a defence tower fights through its passengers.
// Declared here as far as the combat component uses them; their code comes with the cargo
// holders.
#pragma once

class commandObj;

// Whether one of the carrier's passengers can attack the target.
bool carrierCanAttack(commandObj* carrier, commandObj* target);

// ---- Used by the buildings ----
#include <cstdint>
// Every passenger of the holder stops its attack.
void stopPassengerAttacks(commandObj* holder);
// The passenger of the handle leaves the holder.
void unloadSingle(commandObj* holder, int32_t passengerHandle);
// ---- End of the buildings ----
