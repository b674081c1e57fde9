// Graph links (global list, cached costs, the cost callback) and the search queue (heap order
// on ties, decrease-key, a full heap, the entry pool).
#include "rfpriorityqueue.h"
#include "rfquadtree.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

// Checks the cached costs and the global list of graph links, then the heap order, the search
// marks and the entry pool of the search queue. Each test builds a small tree of its own, but
// nodes, links, records, the cost callback and the pool are reached through static functions, so
// what one test leaves there is visible to the next. countingCost ties the link tests to the push
// test: it answers g_answer and counts its calls, which tells a cached cost from one asked for
// again.
int g_calls = 0;
float g_answer = 0.0f;

// Ignores both nodes, so a changed cost can only come from a changed g_answer, and g_calls rises
// just when a link has no cached cost.
float countingCost(rfCQuadTreeNode*, rfCQuadTreeNode*) {
    ++g_calls;
    return g_answer;
}

class GraphLinkTest : public ::testing::Test {
  protected:
    void SetUp() override {
        g_calls = 0;
        // Two leaves of different sizes: a (0,0) of 4 and b (4,2) of 2 on an 8 map.
        tree.modify(4, 0, 1, 0);
        // Setting cell (4,0) splits the 8 into 4s, the quadrant at (4,0) into 2s and its first 2
        // into single cells. The leaf at (0,0) keeps size 4, (4,2) keeps size 2, and they touch
        // along x = 4. The pointers are fetched after modify, since a split changes which leaf
        // covers a cell.
        a = tree.getNode(0, 0);
        b = tree.getNode(4, 2);
        ASSERT_EQ(a->getSize(), 4u);
        ASSERT_EQ(b->getSize(), 2u);
    }
    // The callback is static and would go on pricing the links of later tests. TearDown also runs
    // when an ASSERT ends the test early.
    void TearDown() override { rfCGraphLink::setCostCallback(nullptr); }

    rfCQuadTree tree{8, 0};
    rfCQuadTreeNode* a = nullptr;
    rfCQuadTreeNode* b = nullptr;
};

} // namespace

TEST_F(GraphLinkTest, DefaultCostIsTheCentreDistanceAndIsCached) {
    rfCGraphLink* link = a->getLinkTo(b);
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->getDir(), RF_DIR_RIGHT);
    EXPECT_EQ(link->getSource(), a);
    EXPECT_EQ(link->getDest(), b);
    // Centres (2, 2) and (5, 3).
    EXPECT_FLOAT_EQ(link->getCost(), std::sqrt(10.0f));

    // Installing a callback does not touch costs already cached: the link goes on answering
    // sqrt(3*3 + 1*1) until it is invalidated.
    rfCGraphLink::setCostCallback(countingCost);
    g_answer = 7.0f;
    EXPECT_FLOAT_EQ(link->getCost(), std::sqrt(10.0f)) << "cached";
    EXPECT_EQ(g_calls, 0);
    link->invalidateCost();
    EXPECT_EQ(link->getCost(), 7.0f);
    EXPECT_EQ(link->getCost(), 7.0f);
    EXPECT_EQ(g_calls, 1);
    // Invalidating through the source node reaches its links, so the next read asks again and the
    // count goes from 1 to 2.
    a->invalidateLinkCosts();
    g_answer = 2.0f;
    EXPECT_EQ(link->getCost(), 2.0f);
    EXPECT_EQ(g_calls, 2);

    rfCGraphLink::setCostCallback(nullptr);
    link->invalidateCost();
    EXPECT_FLOAT_EQ(link->getCost(), std::sqrt(10.0f));
}

TEST_F(GraphLinkTest, CallbackAnswersThatAreNoCostAreImpassable) {
    rfCGraphLink::setCostCallback(countingCost);
    rfCGraphLink* link = a->getLinkTo(b);
    // NaN fails every ordered comparison, so a plain test for cost < 0 would let it through; it
    // needs its own case beside the negative answers.
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), -1.0f, -0.5f}) {
        g_answer = bad;
        // Without this the second and third answers would never be asked for, and the kImpassable
        // cached by the first would pass for them.
        link->invalidateCost();
        EXPECT_EQ(link->getCost(), rfCGraphLink::kImpassable) << bad;
    }
}

TEST_F(GraphLinkTest, GlobalListCountsRemovesAndSkipsCopies) {
    // The tree's own links are in the list already, so the counts are compared with this starting
    // number and not with zero.
    const int before = rfCGraphLink::getNumLinks();
    rfCGraphLink* extra = new rfCGraphLink(RF_DIR_UP, a, b);
    EXPECT_EQ(rfCGraphLink::getNumLinks(), before + 1);
    rfCGraphLink copy(*extra);
    EXPECT_EQ(copy.getDest(), b);
    copy.remove(); // not in the list: nothing happens
    EXPECT_EQ(rfCGraphLink::getNumLinks(), before + 1);
    extra->remove();
    EXPECT_EQ(rfCGraphLink::getNumLinks(), before);
    extra->remove();
    EXPECT_EQ(rfCGraphLink::getNumLinks(), before);
    // remove only takes the link out of the list; the object stays valid, as the second remove
    // shows, and still has to be deleted here.
    delete extra;
}

namespace {

class QueueTest : public ::testing::Test {
  protected:
    // Takes an entry from the pool without pushing it. The cost is set before push, because push
    // places the entry by its cost. Cell 10, for example, is the leaf at (2,1).
    rfCQueueEntry* entry(int cell, float cost, rfLayer layer = RF_LAYER_GROUND) {
        rfCQueueEntry* e = queue.createEntry(tree.getNode(cell % 8, cell / 8), layer);
        e->cost = cost;
        return e;
    }

    std::vector<uint32_t> grid() {
        std::vector<uint32_t> cells(64);
        for (int i = 0; i < 64; ++i)
            cells[size_t(i)] = uint32_t(i); // every cell its own leaf
        return cells;
    }

    // Members are destroyed in reverse order, so the queue goes before the tree whose nodes its
    // entries point to. The capacity of 4 lets a test fill the heap with few pushes.
    rfCQuadTree tree{8, 0};
    rfCPriorityQueue queue{4};
    // With 64 different words no two cells merge, so different cell numbers give different nodes.
    // The temporary grid lives until fillTree returns.
    void SetUp() override { tree.fillTree(grid().data()); }
};

} // namespace

TEST_F(QueueTest, EqualCostsKeepTheirOrder) {
    rfCQueueEntry* e[4];
    for (int i = 0; i < 4; ++i) {
        e[i] = entry(i, 5.0f);
        ASSERT_TRUE(queue.push(e[i]));
    }
    EXPECT_TRUE(queue.isFull());
    EXPECT_TRUE(queue.isValid());
    // No entry rose past an equal parent; popping sinks the last one only past cheaper ones.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(queue.getSlot(i + 1), e[i]);
    // The pop moves e[3] from slot 4 to the root. Its children e[1] and e[2] cost the same 5, so
    // it does not sink, and equal costs do not come out in the order of pushing.
    EXPECT_EQ(queue.pop(), e[0]);
    EXPECT_EQ(queue.getSlot(1), e[3]) << "the last entry stays at the root on a tie";
    std::vector<rfCQueueEntry*> rest;
    while (!queue.isEmpty())
        rest.push_back(queue.pop());
    EXPECT_EQ(rest.size(), 3u);
    EXPECT_EQ(queue.pop(), nullptr);
}

TEST_F(QueueTest, PopsInCostOrderAndTheRightChildOnlyWhenCheaper) {
    // The last push puts 2 in slot 4 below the 4 in slot 2; the two swap and the heap reads 1, 2,
    // 3, 4.
    const float costs[] = {4, 1, 3, 2};
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(queue.push(entry(i, costs[i])));
    std::vector<float> popped;
    while (!queue.isEmpty())
        popped.push_back(queue.pop()->cost);
    EXPECT_EQ(popped, (std::vector<float>{1, 2, 3, 4}));

    // Children of the root with equal costs: the left one comes up.
    rfCQueueEntry* root = entry(0, 0);
    // After the pop the 9 stands at the root over two children of cost 1. It sinks to the right
    // only if that child is strictly cheaper, so the left one rises.
    rfCQueueEntry* left = entry(1, 1);
    rfCQueueEntry* right = entry(2, 1);
    rfCQueueEntry* last = entry(3, 9);
    for (rfCQueueEntry* e : {root, left, right, last})
        ASSERT_TRUE(queue.push(e));
    EXPECT_EQ(queue.pop(), root);
    EXPECT_EQ(queue.getSlot(1), left);
}

TEST_F(QueueTest, PushMarksTheNodeAndDropsItsCachedCosts) {
    rfCQuadTreeNode* n = tree.getNode(1, 1);
    rfCGraphLink* link = n->getLink(0);
    const float cost = link->getCost();
    EXPECT_GT(cost, 0.0f);
    rfCQueueEntry* e = queue.createEntry(n, RF_LAYER_BRIDGE);
    ASSERT_TRUE(queue.push(e));
    EXPECT_TRUE(n->isQueued(RF_LAYER_BRIDGE));
    EXPECT_FALSE(n->isQueued(RF_LAYER_GROUND));
    // Nothing here invalidates the link by hand. The callback is asked only because push dropped
    // the cost that the read above had cached.
    rfCGraphLink::setCostCallback(countingCost);
    g_calls = 0;
    g_answer = 3.0f;
    EXPECT_EQ(link->getCost(), 3.0f);
    EXPECT_EQ(g_calls, 1);
    // This fixture has no TearDown that clears the callback, so the test does it.
    rfCGraphLink::setCostCallback(nullptr);
    queue.pop();
    EXPECT_FALSE(n->isQueued(RF_LAYER_BRIDGE));
}

// resetSearch writes only the nodes whose search state changed since the last reset: each way
// of changing it must be seen, also after more changes than there are nodes.
TEST_F(QueueTest, ResetSearchPutsBackEveryNodeWhateverChangedIt) {
    rfCQueueEntry outside{};
    // The changes are lambdas without captures, which convert to plain function pointers; queue,
    // node and outside entry therefore come in as arguments.
    struct Case {
        const char* what;
        void (*change)(rfCPriorityQueue& q, rfCQuadTreeNode* n, rfCQueueEntry& outside);
    };
    const Case cases[] = {
        {"search value set", [](rfCPriorityQueue&, rfCQuadTreeNode* n,
                                rfCQueueEntry&) { n->setSearchValue(RF_LAYER_BRIDGE, 5.0f); }},
        {"queued flag set", [](rfCPriorityQueue&, rfCQuadTreeNode* n,
                               rfCQueueEntry&) { n->setQueued(RF_LAYER_GROUND, true); }},
        {"entry from outside the pool pushed, heap cleared",
         [](rfCPriorityQueue& q, rfCQuadTreeNode* n, rfCQueueEntry& e) {
             // An entry made by hand has to carry its node's record index itself. clear then
             // empties the heap without a pop, so putting the mark back is left to resetSearch.
             e = rfCQueueEntry{n, RF_LAYER_BRIDGE, n->getRecord(), nullptr, 1.0f};
             ASSERT_TRUE(q.push(&e));
             q.clear();
         }},
        {"record written as the search does, its entry returned",
         [](rfCPriorityQueue& q, rfCQuadTreeNode* n, rfCQueueEntry&) {
             q.createEntry(n, RF_LAYER_GROUND);
             // Writes the record past setSearchValue and setQueued, so the reset must learn of
             // this node from the calls around the write.
             rfCSearchRecord& r = rfCQuadTreeNode::getRecords()[n->getRecord()];
             r.value[0] = 7.0f;
             r.queued = 3;
             q.cleanEntries();
         }},
        {"more changes than nodes",
         [](rfCPriorityQueue&, rfCQuadTreeNode* n, rfCQueueEntry&) {
             // The index wraps round the nodes, so nodes change repeatedly and the changes
             // outnumber the records. The flag set after the loop must still be seen.
             for (int i = 0; i < 4 * rfCQuadTreeNode::getNumRecords(); ++i)
                 rfCQuadTreeNode::getNode(i % rfCQuadTreeNode::getNumNodes())
                     ->setSearchValue(RF_LAYER_GROUND, float(i));
             n->setQueued(RF_LAYER_BRIDGE, true);
         }},
    };
    // Starts from a clean state, so that the first case is not blamed for earlier changes.
    rfCQuadTreeNode::resetSearch();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rfCQuadTreeNode* n = tree.getNode(5, 6);
        c.change(queue, n, outside);
        rfCQuadTreeNode::resetSearch();
        for (int i = 0; i < rfCQuadTreeNode::getNumNodes(); ++i) {
            const rfCQuadTreeNode* m = rfCQuadTreeNode::getNode(i);
            for (const rfLayer layer : {RF_LAYER_GROUND, RF_LAYER_BRIDGE}) {
                ASSERT_EQ(m->getSearchValue(layer), -rfCQuadTreeNode::kUnreached) << i;
                ASSERT_FALSE(m->isQueued(layer)) << i;
            }
        }
    }
}

TEST_F(QueueTest, UpdateLowersRaisesNothingAndFillsAFullHeapWithoutPushing) {
    // Cell 5 is none of the cells 10 to 12 pushed below, so the first update finds no entry for
    // this node and makes one, which takes the last free slot.
    rfCQuadTreeNode* n = tree.getNode(5, 0);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(queue.push(entry(10 + i, 10.0f + float(i))));
    rfCQueueEntry* fresh = queue.update(n, RF_LAYER_GROUND, 20.0f);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(queue.getCount(), 4);

    // Against the stored 20, the costs 25 and 20 are no improvement and give null; 15 and then 5
    // lower the same entry in place.
    struct Case {
        float cost;
        bool returned;
    } cases[] = {{25.0f, false}, {20.0f, false}, {15.0f, true}, {5.0f, true}};
    for (const Case& c : cases) {
        rfCQueueEntry* got = queue.update(n, RF_LAYER_GROUND, c.cost);
        EXPECT_EQ(got != nullptr, c.returned) << c.cost;
        if (got) {
            EXPECT_EQ(got, fresh);
        }
        EXPECT_EQ(queue.getCount(), 4);
    }
    EXPECT_EQ(fresh->cost, 5.0f);
    // At 15 the entry stays in slot 4 under the 11; at 5 it passes the 11 and then the 10.
    EXPECT_EQ(queue.getSlot(1), fresh) << "the lowered entry rose to the root";

    // The same node on the other layer is another entry; the heap is full, so it stays out.
    rfCQueueEntry* other = queue.update(n, RF_LAYER_BRIDGE, 1.0f);
    // A returned entry does not prove that it was queued: with a full heap update still hands one
    // back, and only isQueued or the slots tell.
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, fresh);
    EXPECT_EQ(queue.getCount(), 4);
    for (int slot = 1; slot <= queue.getCount(); ++slot)
        EXPECT_NE(queue.getSlot(slot), other);
    EXPECT_FALSE(n->isQueued(RF_LAYER_BRIDGE));
    EXPECT_FALSE(queue.push(other));
}

TEST(QueuePool, EntriesCycleThroughThePool) {
    rfCQuadTree tree(4, 0);
    const int before = rfCPriorityQueue::getPoolSize();
    {
        // The inner scope ends the queue before the last check, which needs its destructor to have
        // run.
        rfCPriorityQueue queue(8);
        const int pooled = rfCPriorityQueue::getPoolSize();
        EXPECT_EQ(pooled, before + rfCPriorityQueue::kPoolBatch);
        rfCQueueEntry* a = queue.createEntry(tree.getRoot(), RF_LAYER_GROUND);
        rfCQueueEntry* b = queue.createEntry(tree.getRoot(), RF_LAYER_BRIDGE);
        EXPECT_EQ(a->predecessor, nullptr);
        EXPECT_EQ(b->layer, RF_LAYER_BRIDGE);
        EXPECT_EQ(rfCPriorityQueue::getPoolSize(), pooled - 2);
        queue.destroyEntry(a);
        EXPECT_EQ(rfCPriorityQueue::getPoolSize(), pooled - 1);
        // The entry given back is the next one handed out.
        EXPECT_EQ(queue.createEntry(tree.getRoot(), RF_LAYER_GROUND), a);
        // Takes back both entries still handed out, a and b, without being given either pointer.
        queue.cleanEntries();
        EXPECT_EQ(rfCPriorityQueue::getPoolSize(), pooled);
    }
    // A queue's end deletes the pooled entries.
    EXPECT_EQ(rfCPriorityQueue::getPoolSize(), 0);
}
