// oxCNodePicker: finds scene nodes under a point of a viewport (by each node's ray hit test) or
// inside a rectangle of it (by each node's world box against the pyramid from the camera through
// the rectangle), seen through a camera, optionally only nodes of some types. Results come one
// at a time in the scene's depth-first order, not nearest first.
#pragma once

#include "oxnode.h"
#include "oxnodeiterator.h"
#include "oxvector.h"

#include <cstdint>

class oxCCamera;
class oxCViewport;

class oxCNodePicker {
  public:
    oxCNodePicker() = default;
    oxCNodePicker(const oxCNodePicker&) = delete;
    oxCNodePicker& operator=(const oxCNodePicker&) = delete;
    virtual ~oxCNodePicker() = default;

    // Every type wanted; with both given, the viewport takes the camera's projection and view.
    void initialize(oxCViewport* viewport, oxCCamera* camera);
    // Only type t (OX_NODE_TYPE_ANY: every type); addNodeType adds t to the wanted types.
    void setNodeType(oxNodeType t);
    void addNodeType(oxNodeType t);

    // Point and rectangle in the viewport's screen units; the first node found, or null.
    oxCNode* findNodeAtPoint(int x, int y);
    oxCNode* findNodeInBox(int x0, int y0, int x1, int y1, bool whole);
    // The next node of the running search; null once it has ended.
    oxCNode* findNext();

    // The last point search's hit, as the node's hit test reported it.
    int getSide() const { return side; }
    int getEdge() const { return edge; }
    int getPart() const { return part; }
    float getDistance() const { return distance; }
    const oxCVector3d& getIntersection() const { return intersection; }

  private:
    enum Mode : int { MODE_NONE = 0, MODE_POINT = 1, MODE_BOX = 2 };

    bool wanted(oxNodeType t) const;
    bool inside(const oxCVector3d& p) const;
    bool contains(const oxCBox3d& box) const;
    oxCNode* startWalk();

    Mode mode = MODE_NONE;
    oxCViewport* viewport = nullptr;
    oxCCamera* camera = nullptr;
    oxCNode* scene = nullptr;
    oxCNodeIterator iterator;
    oxCNode* current = nullptr;
    uint64_t type_mask = ~uint64_t(0);
    int rectangle[4] = {0, 0, 0, 0};
    oxCVector3d apex;
    oxCVector3d side_normals[4];
    int point[2] = {0, 0};
    oxCVector3d ray_origin;
    oxCVector3d ray_direction;
    int side = 0;
    int edge = 0;
    int part = 0;
    float distance = 0.0f;
    oxCVector3d intersection;
    bool whole = false;
};
