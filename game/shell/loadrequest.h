// The load-game screen's request: the name of the saved game to load, kept for the game shell,
// which loads it at its next tick (the resume request).
#pragma once

// Keeps a copy of the name (without its extension) and raises the resume request.
void requestLoadGame(const char* saveName);
// The name last requested ("" before any).
const char* pendingLoadName();
