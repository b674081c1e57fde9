// The dragging and docking of panels by the dialog manager (its operations are declared with
// the manager in gui/objectdialog.h): the bits of a menu's dock mode.
#pragma once

#include "gui/objectdialog.h"

#include <cstdint>

enum : int32_t {
    // Onto the right, left, bottom or top edge of a dockable neighbour.
    DOCK_NEIGHBOUR_RIGHT = 0x1,
    DOCK_NEIGHBOUR_LEFT = 0x2,
    DOCK_NEIGHBOUR_BOTTOM = 0x4,
    DOCK_NEIGHBOUR_TOP = 0x8,
    // Onto a screen edge when within 16 units of it.
    DOCK_NEAR_LEFT = 0x10,
    DOCK_NEAR_RIGHT = 0x20,
    DOCK_NEAR_TOP = 0x40,
    DOCK_NEAR_BOTTOM = 0x80,
    // Onto the screen edge of the half the panel's centre is in.
    DOCK_HALF_LEFT = 0x100,
    DOCK_HALF_RIGHT = 0x200,
    DOCK_HALF_TOP = 0x400,
    DOCK_HALF_BOTTOM = 0x800,
};
