// The world-state consistency check of a network game. Declared here as far as the game root
// calls it; its code comes with the consistency check.
#pragma once

// Once per tick of a running game.
void checkGameSync();
