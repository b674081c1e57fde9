// selectUnit: the one selection pass (theSelectUnit): the rubber band in screen coordinates, the
// test of every object on screen against the pointer or the band, the commandable objects seen
// in this pass and the last one, and the globals naming what lies under the pointer.
#pragma once

#include "oxbox.h"
#include "oxlist.h"
#include "oxvector.h"
#include "poPersistence.h"

#include <cstdint>

class game_object;

class selectUnit : public poCPersistence {
  public:
    // A point pick's radius before the type's factor: sqrt(w² + l²) x depth x this.
    static constexpr float kPickScale = 448.0f;
    // A point pick accepts a ground object within this distance of the ground under the pointer.
    static constexpr float kGroundReach = 3.0f;

    // Runs beginPass; click armed.
    selectUnit();
    ~selectUnit() override;
    selectUnit(const selectUnit&) = delete;
    selectUnit& operator=(const selectUnit&) = delete;

    // passFlag, bandVisible, the band's box and corners, then both candidate lists (count and
    // handles); loading appends to the lists. clickArmed is not saved.
    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }

    // Once a frame before the objects are tested: the candidates move to the previous pass, the
    // range rings follow the lead object, the handles are cleared and clicks are armed again.
    void beginPass();
    // One object on screen (the engine's picking pass); true when it was accepted.
    bool testObject(game_object* object);
    void beginDrag(float x, float y);
    void setDragCorner(float x, float y);
    void endDrag();
    void getDragStart(oxCVector2d& out) const { out = dragStart; }
    void getDragEnd(oxCVector2d& out) const { out = dragEnd; }
    // The band's box has an extent in x or in y.
    bool hasArea() const;

    // The point pick's radius of the object in screen pixels (its type's factor applied).
    static float pickRadius(game_object* object);

    // The game update's once a frame: the pass begins and the other picks are emptied.
    static void update();
    // The band's four edges, at the end of each rendered frame while it is dragged.
    static void drawBand();
    // Clears the pass's one-frame flag (end of the live-object pass).
    static void clearFrameFlags();

    // ---- fields, in order ----
    oxCList<uint32_t> candidates;
    oxCList<uint32_t> previousCandidates;
    uint8_t passFlag = 0;
    uint8_t clickArmed = 1;
    uint8_t bandVisible = 0;
    oxCBox2d dragBox;
    oxCVector2d dragStart;
    oxCVector2d dragEnd;
};

// The selection pass.
extern selectUnit theSelectUnit;

// The object of a commandable type (any owner) the pointer or the band last accepted, 0 for none.
extern int32_t hoverHandle;
// The last live hover handle, kept for the debug displays.
extern int32_t lastHoverHandle;
// The neutral or enemy object under the pointer, 0 for none.
extern int32_t foreignHandle;
// The object the last point pick of this pass accepted.
extern int32_t pickedHandle;
extern float bestPickRadius;
// The objects without a commandable type that a pick or the band accepted in this frame.
extern oxCList<game_object*> otherPicks;
