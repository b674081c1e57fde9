// The stand-down switch: a game-root flag, off until the player toggles it and saved with the
// game. While it is on, a unit that loses its ordered target tries to board the carrier its order
// names and stands, instead of holding its ground and marking the target lost.
#pragma once

class poCArchive;

extern bool standDownSwitch;

// The switch's part of a saved game (one bool); true while the archive is sound.
bool serializeStandDownSwitch(poCArchive& archive, bool loading);
