// oxCSelectionBox: the wire box node, its edges and its block.
#include "oxselectionbox.h"

#include "oxkeywordids.h"
#include "oxmaterial.h"
#include "oxnodeblock.h"
#include "oxrendercontext.h"
#include "oxscriptblock.h"
#include "oxvertex.h"

#include <cmath>

namespace {

// Draws a box as twelve separate lines. Only the size and the centred flag are stored as geometry;
// getCorner works out a corner from them on demand, for the edge lines and the bounds alike.
// setSize, setFlag and clearFlag drop the cached bounds, and getOwnBoundingBox rebuilds them when
// next asked. render goes over the edges twice, once per colour, and the bits of highlighted_edges
// decide in which pass an edge is drawn.
const oxblock::FlagSymbol kOptionSymbols[] = {{OX_SELECTIONBOX_CENTRED, oxID_CENTRE}};

// The corners each edge joins.
constexpr int kEdgeCorners[oxCSelectionBox::kEdgeCount][2] = {
    {0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6}, {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};

// Bits 0 to 11, one per edge: (1 << 12) - 1 = 0xFFF.
constexpr uint32_t kAllEdges = (1u << oxCSelectionBox::kEdgeCount) - 1;

} // namespace

oxCSelectionBox::oxCSelectionBox()
    : colour(255, 255, 255, 255), highlight_colour(255, 0, 0, 255), size(1.0f, 1.0f, 1.0f) {}

oxCSelectionBox::oxCSelectionBox(const oxCSelectionBox& other)
    : oxCNode(other), colour(other.colour), highlight_colour(other.highlight_colour),
      size(other.size), highlighted_edges(other.highlighted_edges), flags(other.flags) {}

oxCSelectionBox::~oxCSelectionBox() {
    deleteChildren();
}

void oxCSelectionBox::setSize(const oxCVector3d& s) {
    // With no negative component, corner 0 is the least and corner 6 the greatest, which
    // getOwnBoundingBox relies on.
    size = oxCVector3d(std::fabs(s.x), std::fabs(s.y), std::fabs(s.z));
    invalidateBoundingBox(true);
}

void oxCSelectionBox::setFlag(uint32_t bits) {
    flags |= bits;
    invalidateBoundingBox(true);
}

void oxCSelectionBox::clearFlag(uint32_t bits) {
    flags &= ~bits;
    invalidateBoundingBox(true);
}

void oxCSelectionBox::highlightEdge(int edge, bool on, bool exclusive) {
    // Keeps the shift in range and the bits above edge 11 clear.
    if (edge < 0 || edge >= kEdgeCount)
        return;
    // For edge 3 the bit is 0x008: on and exclusive stores 0x008, off and exclusive stores 0xFFF &
    // ~0x008 = 0xFF7.
    const uint32_t bit = 1u << edge;
    if (on)
        highlighted_edges = exclusive ? bit : (highlighted_edges | bit);
    else
        highlighted_edges = exclusive ? (kAllEdges & ~bit) : (highlighted_edges & ~bit);
}

oxCVector3d oxCSelectionBox::getCorner(int corner) const {
    // With size (2, 4, 6), corner 6 is right, top and back, so it lies at (2, 4, 6), or at (1, 2,
    // 3) when centred.
    const bool right = corner == 1 || corner == 2 || corner == 5 || corner == 6;
    const bool back = corner == 2 || corner == 3 || corner == 6 || corner == 7;
    const bool top = corner >= 4;
    oxCVector3d c(right ? size.x : 0.0f, top ? size.y : 0.0f, back ? size.z : 0.0f);
    if (flags & OX_SELECTIONBOX_CENTRED)
        c = c - size / 2.0f;
    return c;
}

const oxCBox3d& oxCSelectionBox::getOwnBoundingBox() {
    if (!own_bounds_valid) {
        const oxCVector3d least = getCorner(0), greatest = getCorner(6);
        own_bounds = oxCBox3d(least.x, least.y, least.z, greatest.x, greatest.y, greatest.z);
        own_bounds_valid = true;
    }
    return own_bounds;
}

void oxCSelectionBox::drawEdges(oxCRenderContext* ctx, bool highlighted) {
    for (int e = 0; e < kEdgeCount; ++e) {
        // Skips edges whose bit does not match the pass, so the two calls in render draw each edge
        // once: with mask 0x008 the first draws eleven edges, the second only edge 3.
        if (((highlighted_edges >> e) & 1u) != (highlighted ? 1u : 0u))
            continue;
        oxCVertex from, to;
        from.setCoords(getCorner(kEdgeCorners[e][0]));
        to.setCoords(getCorner(kEdgeCorners[e][1]));
        ctx->drawLine3d(from, to);
    }
}

void oxCSelectionBox::render(oxCRenderContext* ctx) {
    if (!beginRender(ctx))
        return;
    oxCMaterial material(true);
    material.setGeometryMode(OX_GEOMETRY_WIREFRAME);
    material.setColour(colour);
    material.select();
    drawEdges(ctx, false);
    material.setColour(highlight_colour);
    material.select();
    drawEdges(ctx, true);
    renderChildren(ctx);
}

void oxCSelectionBox::update() {
    updateChildren();
}

bool oxCSelectionBox::readScript(oxCScript* s) {
    return oxblock::readNodeBlock(s, *this, nullptr, [&](int keyword) {
        int rgb[3] = {0, 0, 0};
        oxCVector3d v;
        switch (keyword) {
        case oxID_COLOUR:
        case oxID_HIGHLIGHT:
            // Read into a local first, so a failed read leaves the colour as it was.
            if (!oxblock::readInts(s, rgb, 3))
                return oxblock::Entry::failed;
            (keyword == oxID_COLOUR ? colour : highlight_colour) =
                oxCColour(rgb[0], rgb[1], rgb[2], 255);
            break;
        case oxID_SIZE:
            if (!oxblock::readVector(s, v))
                return oxblock::Entry::failed;
            // Goes through setSize so that negative script values become positive and the cached
            // bounds are dropped.
            setSize(v);
            break;
        case oxID_OPTION:
            return oxblock::readOption(s, kOptionSymbols, flags);
        default:
            return oxblock::Entry::unknown;
        }
        return oxblock::Entry::read;
    });
}

bool oxCSelectionBox::writeScript(oxCScript* s) {
    bool ok = s->writeSymbol(oxID_SELECTIONBOX) && s->writeBegin();
    ok = ok && oxCNode::writeScript(s);
    ok = ok && s->writeSymbolWithVector3d(oxID_SIZE, size, 10);
    ok = ok && s->writeSymbolWithColour(oxID_COLOUR, colour);
    ok = ok && s->writeSymbolWithColour(oxID_HIGHLIGHT, highlight_colour);
    ok = ok && oxblock::writeOptions(s, kOptionSymbols, flags);
    ok = ok && s->writeEnd();
    // Children follow the box's closed block, and the first failed write ends the loop.
    for (oxCNode* c = first_child; c && ok; c = c->getNext())
        ok = c->writeScript(s);
    return ok;
}
