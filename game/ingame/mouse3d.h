// cMouse3d: the game's pointer object (picking, the rubber band, orders), made by the game root.
// Declared here as far as the shell uses it; its code comes with the in-game interface.
#pragma once

#include <cstdint>

class commandObj;

class cMouse3d {
  public:
    cMouse3d();
    ~cMouse3d();
    // Made once the screen is open (cMousep::init).
    void init();
    // One frame: picking, rubber band, orders.
    void update();
    // The overlay layer the pointer is drawn on.
    void setLayer(int32_t layer);
    // Clears the byte that captures the next click.
    void clearClickCapture();
    // Forgets the building site booked for a construction move.
    void removeBuildingDest();
    // Books the site of a construction robot given a build move.
    void addBuildingDest(commandObj* robot);
    // Refreshes the selection-box rectangle (first in the live-object pass).
    void refreshSelectionBox();

    // ---- Used by the robots ----
    // The entries of the pointer's current selection list.
    int32_t getSelectionCount() const;
    // The pointer shows the building placement cursor, or stops showing it.
    void setPlacementMode(bool on);
    // The placement cursor's cell grid becomes width x depth cells, every colour 0xFFFFFFFF.
    void sizePlacementCells(int32_t width, int32_t depth);
    // ---- End of the robots ----

    // ---- Used by the dialog manager ----
    // The id of the dialog under the pointer as the dialog manager's input pass reports it
    // (0 none).
    void setDialogUnderPointer(int32_t id);
    int32_t getDialogUnderPointer() const;
    // Whether the selection rectangle is being dragged.
    bool isRubberBanding() const;
    // Resets the pointer, sets the cursor image by number and re-centres it.
    void setCursor(int32_t image);
    // ---- End of the dialog manager ----
};

// The game root's pointer (null before the game root made it).
extern cMouse3d* gamePointer;
