// The order-target marker and the persistent cursors. The marker is a hidden model of type 139
// made at each game start and handed back at its end; the operations that would show it on an
// order's target answer 0 and change nothing. persistantCursor (a world object), the build cursor
// and its 3-D footprint form (kept in a chain that the shell draws) are the hooks for showing
// order targets and building footprints; the game makes none of them.
#pragma once

#include "world/drawnobj.h"
#include "world/gameobject.h"
#include "world/objpos.h"

#include <cstdint>

class oxCNode;
class sob;

// The shell's names for the marker's life: made at game start, hidden every running frame,
// handed back at the end.
void createTargetMarker();
void hideTargetMarker();
void deleteTargetMarker();

class persistantCursor : public game_object {
  public:
    static constexpr int32_t kMarkerType = 139;

    // A marker object at the position, appended to the live-object list.
    explicit persistantCursor(const objpos& position);
    int executeOrder() override { return 0; }

    // The marker node (null outside a game).
    static oxCNode* markerNode;
    static void createMarker();
    static void releaseMarker();
    static void updateMarker();
    static void showMarkerAt(const objpos& position);
    static void hideMarker();

    // Called by the order code after a position or target order: nothing is shown; 0.
    static int markPosition(const objpos& position, int32_t uon);
    static int markTarget(int32_t handle, int32_t target);
};

class persistantBuildCursor : public drawnObj {
  public:
    // With unit -1 (null) the cursor is the current build cursor and its position the last
    // cursor position; otherwise a current cursor at the same x and z is forgotten.
    persistantBuildCursor(const objpos& position, sob* unit);
    objpos& updatePosition() override { return cursorPosition; }
    virtual void extraCursorHook() {}

    objpos cursorPosition;

    static persistantBuildCursor* current;
    static objpos lastPosition;
};

class persistantBuildCursor3D : public persistantBuildCursor {
  public:
    // The footprint of the type at the position (1 x 1 for a wall tower, else the model's
    // bounding box in whole cells; 1 x 1 when the model cannot be made), appended to the chain.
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
