// cMousep: the game's pointer. It maps the mouse onto the 640x480 pointer space, decides once a
// frame what the pointer means over the world (the cursor mode and its action code), shows the
// matching cursor and turns clicks into orders of the selection. Abstract: the 3-D pointer
// (cMouse3d) picks, draws the cursor, runs the input step, the rubber band and the building
// placement. Its state is class-wide: one pointer exists.
#pragma once

#include "poPersistence.h"
#include "world/objpos.h"

#include <cstdint>

class commandObj;
class game_object;

class cMousep : public poCPersistence {
  public:
    // Cursor modes.
    enum : int32_t {
        kNoCursor = 0,
        kPlainPointer = 1,
        kDestination = 2,
        kTarget = 3,
        kHidden = 5,
    };
    // The destination code that leaves the cursor image as it is (the intro's hidden cursor).
    static constexpr int32_t kKeepCursor = 18;
    // The pointer space.
    static constexpr float kSpaceWidth = 640.0f, kSpaceHeight = 480.0f;

    cMousep() = default;
    ~cMousep() override;

    // Nothing is stored; a loaded pointer is made anew by init.
    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }

    // ---- The operations the 3-D pointer supplies ----
    // Shows the cursor of the mode (and of its code) and records the mode.
    virtual void setCursorForAction(int32_t mode) = 0;
    virtual void moveCursorTo(float x, float y) = 0;
    virtual void updateBandRect() = 0;
    virtual void animateCursor() = 0;
    virtual void setStaticCursor(int32_t image) = 0;
    virtual void stopCursorAnimation() = 0;
    // A zero-terminated list of at most 10 bitmap indexes.
    virtual void setAnimatedCursor(const int32_t* frames, int32_t mode, int32_t period) = 0;
    virtual void setCursorImage(int32_t image) = 0;
    // The object lies under the pointer or inside the band (the margin widens the test).
    virtual bool isInBand(game_object* object, float margin) = 0;
    // The ground point under the pointer (left as it was when nothing is hit).
    virtual void pick(objpos& out) = 0;
    // The in-game panel under the pointer, 0 for none (47 the minimap panel).
    virtual int32_t getPanelUnderPointer() = 0;
    virtual void trackBand() = 0;
    virtual void endBand() = 0;
    virtual void beginBand() = 0;
    // The band's screen corners.
    virtual void setBandStartX(float x) = 0;
    virtual float getBandStartX() = 0;
    virtual void setBandCurrentX(float x) = 0;
    virtual float getBandCurrentX() = 0;
    virtual void setBandStartY(float y) = 0;
    virtual float getBandStartY() = 0;
    virtual void setBandCurrentY(float y) = 0;
    virtual float getBandCurrentY() = 0;
    // The band's ground: its start point and its rectangle (minimum and maximum x and z).
    virtual void setBandGroundStart(const objpos& start) = 0;
    virtual objpos getBandGroundStart() = 0;
    virtual void setBandGroundRect(float minX, float maxX, float minZ, float maxZ) = 0;
    virtual void getBandGroundRect(float& minX, float& maxX, float& minZ, float& maxZ) = 0;
    // The four ground points under the band's corners (start, (current x, start y), current,
    // (start x, current y)).
    virtual void getBandGroundCorners(objpos out[4]) const = 0;
    // The per-frame input step; true when the mouse read failed.
    virtual bool processInput() = 0;

    // ---- The pointer logic ----
    // The scale, the band and placement state, codes 0, the plain pointer, the position from
    // the mouse device.
    void init();
    // One frame: cursor state, input step, the click handler of the mode, the chord flag.
    void update();
    // The destination code for the unit at the ground position (the target codes below).
    int32_t setDestState(commandObj* unit, int32_t weapon, const objpos& at);
    int32_t canAttackObject(commandObj* unit, commandObj* target, int32_t weapon);
    int32_t canAttackGround(commandObj* unit, int32_t weapon);
    int32_t buildingTarget(commandObj* building, int32_t weapon);
    // Chooses the mode and its code.
    void updateCursorState();
    // The pointer follows the mouse device into the pointer space.
    void movePointer();
    // The pointer's coordinates, truncated; -1 when negative.
    static int32_t getX();
    static int32_t getY();
    static int32_t getZ();
    // On the map: 0 < x, 0 < z, both below the map's extent.
    static bool isOnMap(const objpos& position);
    // The ground class is below the cell's slope bound, or the cell is blocked (outside the map
    // a cell is blocked).
    static bool isBlockedFor(int32_t cellX, int32_t cellZ, int32_t groundClass);
    // The mouse device's buffered absolute position (wheel 0).
    static void setMousePosition(int32_t x, int32_t y);

    // ---- What the selection reads of the pointer ----
    // Word 0: the click flags (bit 0 a left click); word 1: the buttons held (bit 0 left, bit 1
    // right).
    uint32_t getButtonWord(int word) const;
    // The ground point of the last pick.
    virtual void getGroundPoint(objpos& out) const = 0;

    // ---- What the widgets use ----
    // The buttons held now (bit 0 left, bit 1 right).
    static uint32_t getButtons();
    // Puts the pointer at a place of the 640x480 space, the mouse device with it.
    static void move(int32_t x, int32_t y);

    // ---- Class-wide state ----
    static float pointerX, pointerY, pointerZ;
    static int32_t cursorMode;
    static int32_t destCode;
    static int32_t targetCode;
    static uint32_t heldButtons;
    static uint32_t releasedButtons;
    static uint32_t clickFlags;
    // Set while both buttons are held, cleared when neither is (the chord).
    static uint8_t bothButtonsHeld;
    static int32_t frameDx, frameDy, frameWheel;
    // The cursor's hot spot, added to the pointer where the cursor is drawn.
    static int32_t hotSpotX, hotSpotY;
    static uint8_t attackGroundAtPickup;
    // Device pixels per pointer unit the other way: 640 / width and 480 / height of the screen.
    static float scaleX, scaleY;
    // A build move's site (the construction robot's stored site) and the building's rotation.
    static objpos orderPosition;
    static int32_t buildingRotation;

    // The cursor of a mode and its code: the zero-terminated frames (at most 10; none for a mode
    // without an image) and the hot spot. False when the mode keeps the image it has.
    static bool cursorFor(int32_t mode, int32_t code, int32_t frames[11], int32_t& hotX,
                          int32_t& hotY);

  protected:
    // The click handlers of modes 1, 2 and 3.
    void plainClick();
    void destinationClick();
    void targetClick();
    // The cursor colour of an attack.
    void tintAttackCursor(commandObj* unit);
    // The destination logic of updateCursorState for the unit at the picked point.
    int32_t destinationMode(commandObj* unit, int32_t weapon);
};

// The active pointer; null while there is none.
extern cMousep* activePointer;
