// oxCSelectionBox: a node that draws a wire box whose edges can be highlighted one by one. The
// edges are numbered as the node hit test numbers a box's edges, so an edge the picker reports
// can be highlighted directly.
#pragma once

#include "oxcolour.h"
#include "oxnode.h"

#include <cstdint>

enum oxSelectionBoxFlag : uint32_t {
    OX_SELECTIONBOX_CENTRED = 0x1 // the box is centred on the node's origin
};

class oxCSelectionBox : public oxCNode {
  public:
    static constexpr int kEdgeCount = 12;

    oxCSelectionBox();
    oxCSelectionBox(const oxCSelectionBox& other);
    oxCSelectionBox& operator=(const oxCSelectionBox&) = delete;

    bool readScript(oxCScript* script) override;
    bool writeScript(oxCScript* script) override;
    oxNodeType getNodeType() override { return OX_NODE_TYPE_SELECTIONBOX; }
    bool isAnimated() override { return false; }
    const char* getTypeString() override { return "selectionbox"; }
    // From -size/2 to size/2 when centred, else from the origin to size.
    const oxCBox3d& getOwnBoundingBox() override;
    void render(oxCRenderContext* ctx) override;
    void update() override;
    ~oxCSelectionBox() override;

    // Stores the absolute value of each component.
    void setSize(const oxCVector3d& size);
    const oxCVector3d& getSize() const { return size; }
    void setColour(const oxCColour& c) { colour = c; }
    const oxCColour& getColour() const { return colour; }
    void setHighlightColour(const oxCColour& c) { highlight_colour = c; }
    const oxCColour& getHighlightColour() const { return highlight_colour; }
    // Edge 0..11 (others change nothing): on and exclusive leaves that edge alone; on adds it;
    // off and exclusive leaves every edge but that one; off removes it.
    void highlightEdge(int edge, bool on, bool exclusive);
    uint32_t getHighlightedEdges() const { return highlighted_edges; }
    // Corner 0..7 in the node's frame: c0 (0,0,0), c1 (x,0,0), c2 (x,0,z), c3 (0,0,z), then the
    // same four at height y; shifted by -size/2 when centred.
    oxCVector3d getCorner(int corner) const;

    bool getFlag(uint32_t bits) const { return (flags & bits) != 0; }
    void setFlag(uint32_t bits);
    void clearFlag(uint32_t bits);

  private:
    void drawEdges(oxCRenderContext* ctx, bool highlighted);

    oxCColour colour;
    oxCColour highlight_colour;
    oxCVector3d size;
    uint32_t highlighted_edges = 0;
    uint32_t flags = 0;
};
