// oxCNodeIterator: a depth-first, pre-order walk of the subtree under a root node that returns
// the nodes matching a name (exact, or a pattern with the wildcards '*' and '?'), a node type
// (35 = any) or one given node, one after the other; or calls a function for every node.
#pragma once

#include "oxname.h"
#include "oxnode.h"

#include <cstdint>

// Called for every node of the walk with its depth below the root; false stops the walk.
typedef bool (*oxNodeIteratorCallback)(oxCNode* node, int depth);

class oxCNodeIterator {
  public:
    enum Mode : int32_t { MODE_NONE = 0, MODE_NAME = 1, MODE_TYPE = 2, MODE_NODE = 3 };

    oxCNodeIterator() = default;
    oxCNodeIterator(const oxCNodeIterator&) = default;
    oxCNodeIterator& operator=(const oxCNodeIterator&) = default;
    virtual ~oxCNodeIterator();

    // Sets the root and starts over.
    void setRootNode(oxCNode* node);
    oxCNode* getRootNode() const { return root; }

    // Each starts the walk over and returns the first match, or null. The text is not copied:
    // the caller keeps it alive while searching.
    oxCNode* findFirst(const char* text);
    oxCNode* findFirst(oxNodeType nodeType);
    oxCNode* findFirst(oxCNode* node);
    // The next match after the current node; null once the walk is over, and from then on
    // until the next findFirst.
    oxCNode* findNext();

    // Starts the walk over and calls fn for every node until it answers false.
    void forEachNode(oxNodeIteratorCallback fn);

    oxCNode* getCurrent() const { return current; }
    int getDepth() const { return depth; }

    // The pattern rule of name searches: '*' takes the first occurrence of the character after
    // it (no backtracking), '?' any one character.
    static bool matchesPattern(const char* pattern, const char* text);

  private:
    void reset();
    // One step of the walk; false when it is over.
    bool walkTree();
    bool matches(oxCNode* node) const;

    oxCNode* root = nullptr;
    Mode mode = MODE_NONE;
    const char* pattern = nullptr;
    oxCName name;
    bool wildcard = false;
    oxNodeType type = OX_NODE_TYPE_ANY;
    oxCNode* target = nullptr;
    oxCNode* current = nullptr;
    int32_t depth = 0;
};
