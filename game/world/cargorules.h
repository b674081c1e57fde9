// The carriers' rules: an APC, a bunker or a defence tower fights through its passengers.
// Declared here as far as the combat component uses them; their code comes with the cargo
// holders.
#pragma once

class commandObj;

// Whether one of the carrier's passengers can attack the target.
bool carrierCanAttack(commandObj* carrier, commandObj* target);
