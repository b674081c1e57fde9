// nodeUtil: what every unit, building and effect does to the scene nodes of its model: finding
// the named parts by a lower-case wildcard pattern, putting a node between a part and its
// parent, dressing whole subtrees at once (shadows, display options, transparency, lights), and
// the line of sight between two models over the high ground of the attribute grid and the
// terrain. No state: the class only groups the operations.
#pragma once

#include "oxnodeiterator.h"

class oxCNode;
class oxCTexture;
class oxCTrailGenerator;
class game_object;

class nodeUtil {
  public:
    virtual ~nodeUtil();

    // ---- Node search ----
    // The first node of root's subtree, root included, in depth-first pre-order whose name
    // matches the pattern (lower-cased, cut to 31 characters); root itself when none does.
    static oxCNode* findNode(const char* pattern, oxCNode* root);
    // The same match over the subtree of the node's first child; null when none matches or the
    // node has no child.
    static oxCNode* findNodeBelow(const char* pattern, oxCNode* node);
    // The same search from root with the pattern as given (not lower-cased); null when none
    // matches.
    static oxCNode* findNodeOrNull(oxCNode* root, const char* pattern);

    // ---- Tree edits ----
    // Puts newNode between node and node's parent (as that parent's last child), named prefix +
    // node's name (cut to 31 characters); node's rotation moves to newNode, its translation
    // stays. Returns newNode.
    static oxCNode* insertParent(const char* prefix, oxCNode* newNode, oxCNode* node);
    // Shadow mode rootMode on root and childMode on every object node below it; a node given a
    // mode other than 0 has its shadow texture loaded.
    static void setShadowModes(oxCNode* root, int rootMode, int childMode);
    // Option 0x80000 (the spy virus' marking) on or off over root and its whole subtree.
    static void setTreeOption80000(oxCNode* root);
    static void clearTreeOption80000(oxCNode* root);
    // Option 0x100000 on or off over root and its whole subtree.
    static void setTreeOption100000(oxCNode* root, bool on);
    // Draws root (and with rootOnly false its subtree, emitters and trail generators excepted)
    // with the alpha.
    static void setTreeAlpha(oxCNode* root, bool rootOnly, float alpha);
    // Opaque again and shown, except nodes whose names mark them as kept hidden.
    static void restoreTreeAlpha(oxCNode* root, bool rootOnly);
    // Every light of the subtree on with range 4, or off with its shadow flag cleared.
    static void enableLights(oxCNode* root);
    static void disableLights(oxCNode* root);

    // fn for root and then every node of its subtree, in pre-order.
    template <typename F> static void forEachNode(oxCNode* root, F fn) {
        oxCNodeIterator walk;
        walk.setRootNode(root);
        for (oxCNode* n = walk.findFirst(OX_NODE_TYPE_ANY); n; n = walk.findNext())
            fn(n);
    }

    // ---- Queries ----
    // Whether from sees to: over the attribute grid's high ground (skipped when terrainOnly),
    // then past the terrain. True when either node is missing.
    static bool hasLineOfSight(oxCNode* from, oxCNode* to, bool terrainOnly);
    // hasLineOfSight from one node to several in a row (a unit's spotting), the node's cell and
    // world centre found once, when first needed: the node must not move while it asks.
    class sightFrom {
      public:
        explicit sightFrom(oxCNode* node) : from(node) {}
        bool sees(oxCNode* to, bool terrainOnly);

      private:
        oxCNode* from;
        int column = 0, row = 0;
        bool cellKnown = false;
        oxCVector3d centre;
        bool centreKnown = false;
    };

    // ---- Trails (buildings/trails.cpp) ----
    // The track, wake or vapour trail by object type, added as the last child of the owner's
    // model and to a vehicle's trail list (types without a look keep the engine's defaults);
    // null without a model.
    static oxCTrailGenerator* createTrail(game_object* owner, int type);

    // ---- Used by the terrain features ----
    // The texture that explosions in water splash with; null before it is loaded.
    static oxCTexture* getSplashTexture();
    // ---- End of the terrain features ----
};
