// cMouse3d: the game's pointer in the 3-D view: picks the ground under the pointer with the
// engine's node picker, draws the cursor through the render context (animated by its animator),
// runs the input step of every frame (selection by click, the mouse camera, edge scrolling, the
// rubber band), keeps the building placement mode and shows the sites construction robots booked
// as decals on the terrain. Persistent ("cMouse3d"); the game root owns one.
#pragma once

#include "ingame/animator.h"
#include "ingame/mousep.h"
#include "oxbox.h"

#include <cstdint>
#include <vector>

class commandObj;
class oxCMap;
class oxCNode;
struct oxCMapDetailRecord;

class cMouse3d : public cMousep {
  public:
    static constexpr int kMaxFrames = 10;
    // The shared texture of the booked sites' decals.
    static constexpr int kSiteTexture = 7;
    // How far a press must be dragged (pixels, on either axis) to show the band.
    static constexpr float kBandThreshold = 4.0f;
    // Frames a cursor image shows before the animation steps on.
    static constexpr int32_t kCursorPeriod = 2;

    // One booked building site: its decal on the terrain and the robot that booked it.
    struct siteRecord {
        oxCMap* map = nullptr;
        oxCMapDetailRecord* decal = nullptr;
        oxCVector3d corners[3];
        int32_t texture = kSiteTexture;
        float alpha = 1.0f;
        int32_t robotHandle = 0;
    };

    cMouse3d();
    ~cMouse3d() override;
    cMouse3d(const cMouse3d&) = delete;
    cMouse3d& operator=(const cMouse3d&) = delete;

    // The cursor animator; a loaded pointer is made anew by init.
    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }

    // ---- cMousep's operations ----
    void setCursorForAction(int32_t mode) override;
    void moveCursorTo(float x, float y) override;
    void updateBandRect() override;
    void animateCursor() override;
    void setStaticCursor(int32_t image) override;
    void stopCursorAnimation() override;
    void setAnimatedCursor(const int32_t* frames, int32_t mode, int32_t period) override;
    void setCursorImage(int32_t image) override;
    bool isInBand(game_object* object, float margin) override;
    void pick(objpos& out) override;
    int32_t getPanelUnderPointer() override { return panelUnderPointer; }
    void trackBand() override;
    void endBand() override;
    void beginBand() override;
    void setBandStartX(float x) override { bandStart.x = x; }
    float getBandStartX() override { return bandStart.x; }
    void setBandCurrentX(float x) override { bandCurrent.x = x; }
    float getBandCurrentX() override { return bandCurrent.x; }
    void setBandStartY(float y) override { bandStart.y = y; }
    float getBandStartY() override { return bandStart.y; }
    void setBandCurrentY(float y) override { bandCurrent.y = y; }
    float getBandCurrentY() override { return bandCurrent.y; }
    void setBandGroundStart(const objpos& start) override { bandGroundStart = start; }
    objpos getBandGroundStart() override { return bandGroundStart; }
    void setBandGroundRect(float minX, float maxX, float minZ, float maxZ) override;
    void getBandGroundRect(float& minX, float& maxX, float& minZ, float& maxZ) override;
    void getBandGroundCorners(objpos out[4]) const override;
    void getGroundPoint(objpos& out) const override { out = pickedPoint; }
    bool processInput() override;

    // ---- Placement and booked sites ----
    // Switching it off frees the placement cursor's node.
    static void setPlacementMode(bool on);
    static bool isPlacementMode() { return placementMode; }
    // Books the robot's site at the stored building site (a decal of texture 7 over the
    // placement grid's cells).
    void addBuildingDest(commandObj* robot);
    // The robot's site and decal go; true when it had one.
    bool removeBuildingDest(commandObj* robot);
    // Every site and decal goes (the end of a game).
    void clearBuildingDests();
    const std::vector<siteRecord>& getSites() const { return sites; }

    // ---- Picking and the band ----
    // The picking of pick for a screen point of the pointer space; false when nothing was hit
    // (out unchanged).
    bool pickAt(float x, float y, objpos& out);
    // A band drawn on the minimap: the selection takes what a band over the view would take
    // there. The terrain image's place and size on the 640x480 base.
    void selectInBand(float imageX, float imageY, float imageWidth, float imageHeight);
    // The selection's drag corner from a position's x and z.
    void setDragCornerFrom(const objpos& position);
    // Empties the selection (unless the chord is held) and selects every non-building object of
    // the pending list.
    void selectPending();

    // ---- The shell's and the dialog manager's names ----
    // The overlay layer the pointer draws on (the top one).
    void setLayer(int32_t layer) { overlayLayer = layer; }
    int32_t getLayer() const { return overlayLayer; }
    // Forgets a click that has not been handled (the game is left or restarted).
    void clearClickCapture();
    // The selection's drag corner follows the pointer (first in the live-object pass).
    void refreshSelectionBox() { updateBandRect(); }
    // The entries of the selection.
    int32_t getSelectionCount() const;
    // The panel under the pointer as the dialog manager's input pass reports it (0 none).
    void setDialogUnderPointer(int32_t id) { panelUnderPointer = id; }
    int32_t getDialogUnderPointer() const { return panelUnderPointer; }
    // The band is shown.
    bool isRubberBanding() const { return bandShown != 0; }
    // Stops the animation and shows the cursor image at the pointer.
    void setCursor(int32_t image) { setStaticCursor(image); }

    // ---- fields, in order ----
    animator cursorAnimator;
    objpos pickedPoint;
    objpos bandGround[4];
    int32_t frames[kMaxFrames + 1] = {};
    int32_t framePeriod = 0;
    bool animating = false;
    int32_t previousHeld = 0;
    int32_t wheel = 0;

    // ---- Placement state (class-wide) ----
    static bool placementMode;
    static oxCNode* placementNode;
    static float cursorX, cursorY;
    static int32_t cursorWidth, cursorHeight;
    static int32_t panelUnderPointer;

    // ---- Band state (class-wide) ----
    // The left button went down over the world.
    static int32_t bandActive;
    // The drag passed the threshold.
    static uint8_t bandShown;
    static oxCVector2d bandStart;
    static oxCVector2d bandCurrent;
    static objpos bandGroundStart;
    static float bandGroundRect[4];
    static oxCBox2d bandBox;

  private:
    void removeSite(size_t index);
    void removeSitesOfGoneRobots();
    void selectionClick();
    void mouseCamera(bool rightHeld);
    void edgeScroll();
    void handleBand();
    void pickBandCorners();
    bool overMinimap() const;
    std::vector<siteRecord> sites;
    int32_t overlayLayer = 0;
};

// The game root's pointer (null before the game root made it).
extern cMouse3d* gamePointer;
