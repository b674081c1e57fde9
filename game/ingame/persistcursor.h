// persistantBuildCursor3D: the persistent footprint of a building placement, in a chain of all
// such cursors. Declared here as far as the shell uses it (the front end draws the footprints);
// its code comes with the in-game interface.
#pragma once

#include "world/drawnobj.h"
#include "world/objpos.h"

#include <cstdint>

class sob;

class persistantBuildCursor : public drawnObj {
  public:
    objpos cursorPosition;
};

class persistantBuildCursor3D : public persistantBuildCursor {
  public:
    // The footprint of the type at the position (1 x 1 for a wall tower), appended to the chain.
    persistantBuildCursor3D(const objpos& position, int32_t objectType, sob* unit);
    // Unlinks the cursor from the chain.
    ~persistantBuildCursor3D() override;

    sob* unit = nullptr;
    int32_t objectType = 0;
    // The footprint in map cells.
    int32_t width = 0;
    int32_t depth = 0;
    persistantBuildCursor3D* next = nullptr;
};

// The head of the chain of every persistantBuildCursor3D.
extern persistantBuildCursor3D* buildCursorChain;

// The marker of a move order: where a unit was sent, kept with the order's number.
class persistantCursor {
  public:
    static void markPosition(const objpos& position, int32_t uon);
    // The marker of an order on an object; it shows nothing yet.
    static void markTarget(int32_t handle, int32_t target);
};
