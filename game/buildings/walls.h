// Bridges, walls and gates as the level loader builds them. Declared here as far as the shell
// uses them; their code comes with the buildings.
#pragma once

#include <cstdint>

class commandObj;
class oxCVector3d;
class objpos;
class oxCNode;
class player;

// A Bridge object builds its span (length in cells, orientation, extra piece).
void buildBridgeSpan(commandObj* bridge, int32_t length, bool orientation, bool extra);

// Builds the wall between two towers for the player; its first piece, or null.
commandObj* buildWallBetween(player* owner, commandObj* towerA, commandObj* towerB);

class wall {
  public:
    // The piece after this one along its wall; null at the end.
    static commandObj* nextPiece(commandObj* piece);
    // Replaces the piece by an object of the type (42: a Wall Gate).
    static void convertTo(commandObj* piece, int32_t type);
    // ---- Used by the shots' hits ----
    // Whether the point (a contact) lies on the wall piece.
    static bool containsPoint(commandObj* piece, const oxCVector3d& point);
    // ---- End of the shots' hits ----
};

// ---- Used by the damage reactions ----
class bridge {
  public:
    // The node of the Bridge's deck segment of the index; null when it has none.
    static oxCNode* getSegmentNode(commandObj* bridge, int32_t index);
};
// ---- End of the damage reactions' block ----

// A Bridge's state: 1 while it waits to be set up again after the terrain rebuilt its bridges.
int32_t getBridgeState(commandObj* bridge);
// Sets a Bridge up again on the rebuilt terrain.
void setUpBridge(commandObj* bridge);

// ---- Used by the sites ----
// Sets (set) or clears the structure bit of a cell inside the route map, every other bit kept;
// nothing outside.
void setMapCellStructureBit(int column, int row, bool set);
// ---- End of the sites ----
