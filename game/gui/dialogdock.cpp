// Dragging panels by their title strip and docking them: a dragged panel follows the pointer and
// snaps onto the edge of a dockable neighbour or onto a screen edge; a panel it comes to overlap
// is docked again at its own place.
#include "gui/dialogdock.h"

#include "gui/jxcmenu.h"
#include "ingame/mouse3d.h"
#include "shell/trace.h"

#include "oxlockstep.h"

namespace {

// The interface's last column and row.
constexpr float kRightEdge = 639.0f;
constexpr float kBottomEdge = 479.0f;
// How near a screen edge a panel snaps to it.
constexpr float kSnapDistance = 16.0f;
constexpr float kHalfWidth = 319.0f;
constexpr float kHalfHeight = 239.0f;
// The search of a neighbour's edge: half the neighbour deep, 16 beyond it.
constexpr int32_t kHalfDepth = -1;
constexpr int32_t kEdgeMargin = 16;

constexpr int32_t kNeighbourBits =
    DOCK_NEIGHBOUR_RIGHT | DOCK_NEIGHBOUR_LEFT | DOCK_NEIGHBOUR_BOTTOM | DOCK_NEIGHBOUR_TOP;

// Sides of findNeighbour: the neighbour's top, left, bottom and right edge.
enum : int32_t { kTopSide = 0, kLeftSide = 1, kBottomSide = 2, kRightSide = 3 };

objpos minus(const objpos& a, const objpos& b) {
    return objpos(a.x - b.x, a.y - b.y, a.z - b.z);
}

// Puts the menu at the position and its componants (with the title strip) after it.
void moveMenuTo(jxcMenu& menu, const objpos& position) {
    const objpos delta = minus(position, menu.layout->position);
    menu.setPosition(position);
    menu.moveComponants(delta);
}

bool fullyOnScreen(const jxcMenu& menu, const objpos& at) {
    return at.x >= 0.0f && at.z >= 0.0f && at.x + menu.layout->size.x <= kRightEdge &&
           at.z + menu.layout->size.z <= kBottomEdge;
}

bool pointerDraggingBand() {
    return gamePointer && gamePointer->isRubberBanding();
}

bool dockable(const jxcMenu& menu) {
    return (menu.dockMode & kNeighbourBits) != 0;
}

} // namespace

bool objectDialog::startDrag(jxcMenu* menu, const objpos& pointer, int32_t id) {
    if (!menu || draggedMenu || pointerDraggingBand())
        return false;
    if (!menu->minimised) {
        if (menu->titleToggled)
            return false;
        // A press on a componant is a press, not a drag; hidden ones take no press.
        for (int32_t i = 0; i < jxcMenu::kMaxComponants; ++i) {
            jxComponant* c = menu->componants.get(i);
            if (c && c->shown && c->hitTest(pointer))
                return false;
        }
    }
    draggedMenu = menu;
    commandDialog(id, DIALOG_RAISE);
    dragGrab = minus(pointer, menu->layout->position);
    trace("Start drag...");
    return true;
}

void objectDialog::updateDrag(jxcMenu* menu, const objpos& pointer) {
    if (!menu)
        return;
    moveMenuTo(*menu, minus(pointer, dragGrab));
    if (menu->dockMode != 0) {
        objpos docked;
        if (computeDock(menu, docked) != 0 && fullyOnScreen(*menu, docked))
            moveMenuTo(*menu, docked);
        if (jxcMenu* other = findOverlap(menu, 0))
            dockMenu(other, other->layout->position);
    }
    trace("Update drag...");
}

int32_t objectDialog::computeDock(jxcMenu* menu, objpos& out) {
    const objpos at = menu->layout->position;
    const float x = at.x, y = at.z;
    const float w = menu->layout->size.x, h = menu->layout->size.z;
    const float cx = x + w / 2, cy = y + h / 2;
    const int32_t mode = menu->dockMode;
    out = at;
    int32_t bits = 0;

    // At most one neighbour's edge, tried in this order.
    if (mode & DOCK_NEIGHBOUR_RIGHT) {
        if (jxcMenu* n = findNeighbour(kRightSide, menu, kHalfDepth, kEdgeMargin)) {
            const float e = float(int32_t(n->layout->position.x + n->layout->size.x));
            if (e < kRightEdge - w) {
                out.x = e;
                bits |= DOCK_NEIGHBOUR_RIGHT;
            }
        }
    }
    if (!bits && (mode & DOCK_NEIGHBOUR_LEFT)) {
        if (jxcMenu* n = findNeighbour(kLeftSide, menu, kHalfDepth, kEdgeMargin)) {
            const float d = float(int32_t(n->layout->position.x - w));
            if (d > 0.0f) {
                out.x = d;
                bits |= DOCK_NEIGHBOUR_LEFT;
            }
        }
    }
    if (!bits && (mode & DOCK_NEIGHBOUR_BOTTOM)) {
        if (jxcMenu* n = findNeighbour(kBottomSide, menu, kHalfDepth, kEdgeMargin)) {
            const float e = float(int32_t(n->layout->position.z + n->layout->size.z));
            if (e < kBottomEdge - h) {
                out.z = e;
                bits |= DOCK_NEIGHBOUR_BOTTOM;
            }
        }
    }
    if (!bits && (mode & DOCK_NEIGHBOUR_TOP)) {
        if (jxcMenu* n = findNeighbour(kTopSide, menu, kHalfDepth, kEdgeMargin)) {
            const float d = float(int32_t(n->layout->position.z - h));
            if (d > 0.0f) {
                out.z = d;
                bits |= DOCK_NEIGHBOUR_TOP;
            }
        }
    }

    // The screen edges; a rule gives way to the named ones that applied before it.
    struct edgeRule {
        int32_t bit;
        int32_t yieldsTo;
        bool near;
        bool horizontal;
        float value;
    };
    const edgeRule rules[] = {
        {DOCK_NEAR_LEFT, DOCK_NEIGHBOUR_RIGHT, x <= kSnapDistance, true, 0.0f},
        {DOCK_NEAR_RIGHT, DOCK_NEIGHBOUR_LEFT, x + w > kRightEdge - kSnapDistance, true,
         kRightEdge - w},
        {DOCK_NEAR_TOP, DOCK_NEIGHBOUR_BOTTOM, y <= kSnapDistance, false, 0.0f},
        {DOCK_NEAR_BOTTOM, DOCK_NEIGHBOUR_TOP, y + h > kBottomEdge - kSnapDistance, false,
         kBottomEdge - h},
        {DOCK_HALF_LEFT, DOCK_NEIGHBOUR_RIGHT | DOCK_NEAR_LEFT, cx <= kHalfWidth, true, 0.0f},
        {DOCK_HALF_RIGHT, DOCK_NEIGHBOUR_LEFT | DOCK_NEAR_RIGHT, cx > kHalfWidth, true,
         kRightEdge - w},
        {DOCK_HALF_TOP, DOCK_NEIGHBOUR_BOTTOM | DOCK_NEAR_TOP, cy <= kHalfHeight, false, 0.0f},
        {DOCK_HALF_BOTTOM, DOCK_NEIGHBOUR_TOP | DOCK_NEAR_BOTTOM, cy > kHalfHeight, false,
         kBottomEdge - h},
    };
    for (const edgeRule& rule : rules) {
        if (!(mode & rule.bit) || (bits & rule.yieldsTo) || !rule.near)
            continue;
        (rule.horizontal ? out.x : out.z) = rule.value;
        bits |= rule.bit;
    }
    return bits;
}

// Every caller passes the menu's own place, and the dock is worked out from where the menu
// stands, so the place given adds nothing.
int32_t objectDialog::dockMenu(jxcMenu* menu, const objpos&) {
    if (!menu) {
        trace("Dialog doesnt exist - can do docking");
        return 0;
    }
    objpos docked;
    const int32_t bits = computeDock(menu, docked);
    if (bits != 0) {
        // Straight into the layout: the place to restore to stays the one the user chose.
        const objpos delta = minus(docked, menu->layout->position);
        menu->layout->position = docked;
        menu->moveComponants(delta);
    }
    return bits;
}

jxcMenu* objectDialog::findNeighbour(int32_t side, jxcMenu* menu, int32_t depth, int32_t margin) {
    const objpos& at = menu->layout->position;
    const float x0 = at.x, y0 = at.z;
    const float x1 = x0 + menu->layout->size.x, y1 = y0 + menu->layout->size.z;
    const float m = float(margin);
    for (jxcMenu* n : menus) {
        if (!n || n == menu || !dockable(*n))
            continue;
        const float nx = n->layout->position.x, ny = n->layout->position.z;
        const float nw = n->layout->size.x, nh = n->layout->size.z;
        const float hw = depth == kHalfDepth ? float(int32_t(nw / 2)) : float(depth);
        const float hh = depth == kHalfDepth ? float(int32_t(nh / 2)) : float(depth);
        float bx0, by0, bx1, by1;
        switch (side) {
        case kTopSide:
            bx0 = nx, bx1 = nx + nw, by0 = ny - m, by1 = ny + hh;
            break;
        case kLeftSide:
            bx0 = nx - m, bx1 = nx + hw, by0 = ny, by1 = ny + nh;
            break;
        case kBottomSide:
            bx0 = nx, bx1 = nx + nw, by0 = ny + nh - hh, by1 = ny + nh + m;
            break;
        case kRightSide:
            bx0 = nx + nw - hw, bx1 = nx + nw + m, by0 = ny, by1 = ny + nh;
            break;
        default:
            trace("Invalid edge check....");
            continue;
        }
        if (rectanglesIntersect(x0, y0, x1, y1, bx0, by0, bx1, by1))
            return n;
    }
    return nullptr;
}

jxcMenu* objectDialog::findOverlap(jxcMenu* menu, int32_t grow) {
    const objpos& at = menu->layout->position;
    const float g = float(grow);
    const float x0 = at.x - g, y0 = at.z - g;
    const float x1 = at.x + menu->layout->size.x + g, y1 = at.z + menu->layout->size.z + g;
    for (jxcMenu* other : menus) {
        if (!other || other == menu || !other->shown)
            continue;
        const objpos& o = other->layout->position;
        if (rectanglesIntersect(x0, y0, x1, y1, o.x, o.z, o.x + other->layout->size.x,
                                o.z + other->layout->size.z))
            return other;
    }
    return nullptr;
}

bool objectDialog::rectanglesIntersect(float a0, float b0, float a1, float b1, float c0, float d0,
                                       float c1, float d1) {
    const bool acrossX = a0 >= c0 ? a0 < c1 : a1 >= c0;
    const bool acrossY = b0 >= d0 ? b0 < d1 : b1 >= d0;
    return acrossX && acrossY;
}
