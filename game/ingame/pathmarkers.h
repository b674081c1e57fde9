// The path markers: a closed loop laid round each group of units, with a small model travelling
// round it. Groups live for one frame; the loops stay in the scene, reused by index, until the
// scene is cleaned.
#pragma once

#include "oxlist.h"

class commandObj;
class oxCPath;

// A new empty group of this frame, owned by the markers; the caller fills it with units (and
// points each unit's markerGroup at it).
oxCList<commandObj*>* addPathMarkerGroup();
// The per-frame pass (end of frame): a loop round each non-empty group, then every group goes
// and its units' links are cleared.
void updatePathMarkers();
// Deletes every group and marker path (scene clean-up).
void clearPathMarkers();
// The marker paths made so far, in the order made.
const oxCList<oxCPath*>& pathMarkerPaths();
