// The in-game menu's pause: the game frozen while a menu of the running game is open, and let go
// when it closes.
#pragma once

// Unless paused: GAME_PAUSED, the game-pause flag, dialogs 47, 52, 51 deactivated, the panel
// selection dropped, every sound paused.
void pauseGameForMenu();
// When the game-pause flag is set: cleared, the dialogs active again, sounds resumed.
void resumeGameFromMenu();
