// oxCNodeIterator: the wildcard rule, exact names, types and nodes, the pre-order walk that
// never leaves the root's subtree, and forEachNode with depths.
#include "oxnodeiterator.h"
#include "testnodes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using oxtest::TestNode;

TEST(oxCNodeIterator, WildcardPatternsTakeTheFirstOccurrenceWithoutBacktracking) {
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    };
    const Case cases[] = {
        {"s_turret*", "s_turret", true},
        {"s_turret*", "s_turret01", true},
        {"s_turret*", "s_door", false},
        {"*_gun", "s_door_gun", false}, // the first '_' is taken: "door_gun" is not "gun"
        {"*_gun", "s_gun", true},
        {"ab*x", "ab", true}, // the name ends at the '*'
        {"ab*x", "abyx", true},
        {"ab*x", "aby", false},
        {"a*?", "a", true}, // '*' followed by '?' is a '*' alone
        {"a*?", "ab", true},
        {"Turret*", "turret", false}, // the pattern keeps its case
        {"t?rret", "turret", true},
        {"t?rret", "trret", false}, // '?' is one character, never none
        {"turret?", "turret", false},
        {"*", "", true},
        {"", "", true},
        {"a", "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(oxCNodeIterator::matchesPattern(c.pattern, c.name), c.match)
            << c.pattern << " / " << c.name;
}

namespace {

// root -> A -> B, root -> C -> D, E
struct Tree {
    TestNode root{OX_NODE_TYPE_GROUP, "root"};
    TestNode* a = new TestNode(OX_NODE_TYPE_OBJECT, "s_turret");
    TestNode* b = new TestNode(OX_NODE_TYPE_GROUP, "s_turret01");
    TestNode* c = new TestNode(OX_NODE_TYPE_PLANE, "turret");
    TestNode* d = new TestNode(OX_NODE_TYPE_OBJECT, "s_gun");
    TestNode* e = new TestNode(OX_NODE_TYPE_OBJECT, "s_door_gun");
    Tree() {
        root.addChild(a);
        a->addChild(b);
        root.addChild(c);
        c->addChild(d);
        c->addChild(e);
    }
};

std::vector<oxCNode*> all(oxCNodeIterator& it, oxCNode* first) {
    std::vector<oxCNode*> out;
    for (oxCNode* n = first; n; n = it.findNext())
        out.push_back(n);
    return out;
}

} // namespace

TEST(oxCNodeIterator, AnyTypeWalksTheSubtreeInPreOrder) {
    Tree t;
    oxCNodeIterator it;
    it.setRootNode(&t.root);
    EXPECT_EQ(all(it, it.findFirst(OX_NODE_TYPE_ANY)),
              (std::vector<oxCNode*>{&t.root, t.a, t.b, t.c, t.d, t.e}));
    EXPECT_EQ(it.findNext(), nullptr); // and keeps returning null
    EXPECT_EQ(it.findNext(), nullptr);

    // Rooted at a node inside the tree: its siblings and ancestors are never visited.
    it.setRootNode(t.c);
    EXPECT_EQ(all(it, it.findFirst(OX_NODE_TYPE_ANY)), (std::vector<oxCNode*>{t.c, t.d, t.e}));
    it.setRootNode(t.b);
    EXPECT_EQ(all(it, it.findFirst(OX_NODE_TYPE_ANY)), (std::vector<oxCNode*>{t.b}));
    it.setRootNode(t.a);
    EXPECT_EQ(all(it, it.findFirst(OX_NODE_TYPE_ANY)), (std::vector<oxCNode*>{t.a, t.b}));

    it.setRootNode(&t.root);
    EXPECT_EQ(all(it, it.findFirst(OX_NODE_TYPE_OBJECT)), (std::vector<oxCNode*>{t.a, t.d, t.e}));
    EXPECT_EQ(it.findFirst(OX_NODE_TYPE_MAP), nullptr);
}

TEST(oxCNodeIterator, NameSearchesExactAndWithWildcards) {
    Tree t;
    oxCNodeIterator it;
    it.setRootNode(&t.root);
    EXPECT_EQ(all(it, it.findFirst("s_turret*")), (std::vector<oxCNode*>{t.a, t.b}));
    EXPECT_EQ(all(it, it.findFirst("*_gun")), (std::vector<oxCNode*>{t.d}));
    EXPECT_EQ(it.findFirst("Turret"), t.c); // exact searches compare names, case-free
    EXPECT_EQ(it.findFirst("Turret*"), nullptr);
    EXPECT_EQ(it.findFirst("ROOT"), &t.root); // the root itself can match
    EXPECT_EQ(it.findFirst(static_cast<const char*>(nullptr)), nullptr);
    EXPECT_EQ(it.findFirst(t.e), t.e);
    TestNode outside;
    EXPECT_EQ(it.findFirst(&outside), nullptr);
    // A copy carries on from where the original stands.
    EXPECT_EQ(it.findFirst("s_*"), t.a);
    oxCNodeIterator copy = it;
    EXPECT_EQ(copy.findNext(), t.b);
    EXPECT_EQ(it.findNext(), t.b);
}

TEST(oxCNodeIterator, ForEachNodeReportsDepthsAndStopsOnFalse) {
    TestNode root(OX_NODE_TYPE_GROUP, "root");
    TestNode* a = new TestNode(OX_NODE_TYPE_GROUP, "a");
    TestNode* b = new TestNode(OX_NODE_TYPE_GROUP, "b");
    TestNode* c = new TestNode(OX_NODE_TYPE_GROUP, "c");
    root.addChild(a);
    a->addChild(b);
    root.addChild(c);
    static std::vector<std::pair<std::string, int>> seen;
    seen.clear();
    oxCNodeIterator it;
    it.setRootNode(&root);
    it.forEachNode([](oxCNode* n, int depth) {
        seen.emplace_back(n->getName().getString(), depth);
        return true;
    });
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, int>>{
                        {"root", 0}, {"a", 1}, {"b", 2}, {"c", 1}}));
    seen.clear();
    it.forEachNode([](oxCNode* n, int depth) {
        seen.emplace_back(n->getName().getString(), depth);
        return depth < 2;
    });
    EXPECT_EQ(seen.size(), 3u);
}

TEST(oxCNodeIterator, WithoutARootNothingIsFound) {
    oxCNodeIterator it;
    EXPECT_EQ(it.getRootNode(), nullptr);
    EXPECT_EQ(it.findFirst(OX_NODE_TYPE_ANY), nullptr);
    EXPECT_EQ(it.findFirst("x"), nullptr);
    EXPECT_EQ(it.findNext(), nullptr);
}
