// userInterface: the in-game command panel. Declared here as far as the world objects use it;
// its code comes with the in-game interface.
#pragma once

// Rebuilds the command panel's entries on its next input pass (after an object's options
// changed).
void refreshCommandPanel();
