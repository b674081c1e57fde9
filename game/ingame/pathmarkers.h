// The path markers: loops around groups of units. Declared here as far as the shell uses them;
// their code comes with the in-game interface.
#pragma once

// The per-frame pass (end of frame).
void updatePathMarkers();
// Deletes every group and marker path (scene clean-up).
void clearPathMarkers();
