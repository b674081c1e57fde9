// The order-target marker and the persistent cursors: the marker is hidden by every update and
// shown only where asked, the order code's marks change nothing, the build cursors keep the
// current one and the chain in the order made, and a wall tower's footprint is one cell.
#include "ingame/persistcursor.h"
#include "oxgroup.h"
#include "oxnode.h"

#include <gtest/gtest.h>

#include <vector>

#include "oxlockstep.h"

namespace {

bool hidden(const oxCNode& node) {
    return (node.getOptions() & OX_NODE_HIDDEN) != 0;
}

TEST(orderMarker, EveryUpdateHidesItAndOnlyAShowPutsItAtThePlace) {
    oxCGroup node;
    persistantCursor::markerNode = &node;
    persistantCursor::showMarkerAt(objpos(3, 4, 5));
    EXPECT_FALSE(hidden(node));
    EXPECT_EQ(node.getTranslation(), oxCVector3d(3, 4, 5));
    hideTargetMarker();
    EXPECT_TRUE(hidden(node));
    // The order code's marks show nothing and answer 0.
    EXPECT_EQ(persistantCursor::markPosition(objpos(7, 8, 9), 12), 0);
    EXPECT_EQ(persistantCursor::markTarget(11, 12), 0);
    EXPECT_TRUE(hidden(node));
    EXPECT_EQ(node.getTranslation(), oxCVector3d(3, 4, 5));
    // Without an engine nothing is made; the end forgets the node.
    persistantCursor::markerNode = nullptr;
    createTargetMarker();
    EXPECT_EQ(persistantCursor::markerNode, nullptr);
    hideTargetMarker();
    deleteTargetMarker();
    EXPECT_EQ(persistantCursor::markerNode, nullptr);
}

TEST(buildCursors, TheChainKeepsTheOrderMadeAndTheCurrentCursorFollowsItsRules) {
    {
        persistantBuildCursor3D first(objpos(10.7f, 2, 20.2f), 39, nullptr);
        // A wall tower: one cell at the cut position, on the ground.
        EXPECT_EQ(first.width, 1);
        EXPECT_EQ(first.depth, 1);
        EXPECT_EQ(first.cursorPosition.x, 10.0f);
        EXPECT_EQ(first.cursorPosition.y, 0.0f);
        EXPECT_EQ(first.cursorPosition.z, 20.0f);
        EXPECT_EQ(persistantBuildCursor::current, &first);
        EXPECT_EQ(persistantBuildCursor::lastPosition.x, 10.7f);
        auto* unit = reinterpret_cast<sob*>(&first); // only compared, never used
        {
            // A unit's cursor elsewhere leaves the current one; at the same x and z it goes.
            persistantBuildCursor3D elsewhere(objpos(1, 0, 1), 39, unit);
            EXPECT_EQ(persistantBuildCursor::current, &first);
            persistantBuildCursor3D same(objpos(10.7f, 5, 20.2f), 39, unit);
            EXPECT_EQ(persistantBuildCursor::current, nullptr);
            std::vector<persistantBuildCursor3D*> chain;
            for (persistantBuildCursor3D* c = buildCursorChain; c; c = c->next)
                chain.push_back(c);
            EXPECT_EQ(chain, (std::vector<persistantBuildCursor3D*>{&first, &elsewhere, &same}));
        }
        EXPECT_EQ(buildCursorChain, &first);
        EXPECT_EQ(first.next, nullptr);
    }
    EXPECT_EQ(buildCursorChain, nullptr);
}

} // namespace
