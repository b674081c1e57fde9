// The voice lines of command objects. Declared here as far as the world's kill credit uses them;
// their code comes with the sound effects.
#pragma once

class commandObj;
class game_object;

// The local player's shooter destroyed the victim: the advisor's or the shooter's kill line.
void announceKill(commandObj* shooter, game_object* victim);
