// Per-frame effect housekeeping: effect nodes borrowed from the model database go back at the
// end of the frame, never during the scene update; the selection's route display, order markers
// and rally line are rebuilt every frame.
#pragma once

#include "oxlist.h"

class order;
class oxCNode;
class oxCPath;

// While set (around the scene update) no node goes back to the model database.
void setDeferModelFrees(bool on);
bool areModelFreesDeferred();
// Appends a node to the returns deferred to the end of the frame.
void deferModelFree(oxCNode* node);
// A node whose trail generators must finish drawing before it goes back; null is ignored.
void registerTrailHolder(oxCNode* node);
// Right after the scene update: the selected unit's planned route.
void updateRouteDisplay();
// Once per frame, after the 2-D overlay: finished effects go back to the database, the pickup
// spawner runs and the order markers are rebuilt.
void endFrameEffectCleanup();
// Scene clean-up: every list of the effects emptied (their nodes go with the scene).
void resetEffectVisuals();
// The markers at the targets of the selected unit's queued orders.
void rebuildOrderMarkers();
void createOrderMarker(int markerType, const order& entry);
// The marker model type of an order type; 0 for none.
int getOrderMarkerType(int orderType);
// The rally beam of a building for this frame, from its centre to its rally point.
void showRallyLine(float fromX, float fromY, float fromZ, float toX, float toY, float toZ);
// Every game update hides it: it shows only while a building keeps asking for it.
void hideRallyLine();

// Forgets every node of the housekeeping without touching it (its scene is gone) and clears the
// defer switch.
void forgetEffectVisuals();

// ---- What the housekeeping holds (the overlays and diagnostics read it) ----
oxCList<oxCNode*>& deferredReturns();
oxCList<oxCNode*>& trailHolders();
oxCList<oxCNode*>& orderMarkers();
oxCNode* rallyLineNode();
oxCPath* routeDisplayPath();
// The display path retired this frame (deleted at the end of the frame).
oxCPath* retiredRouteDisplayPath();
oxCNode* routeDestinationMarker();
