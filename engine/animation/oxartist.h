// oxCArtist: a grouping node with an animator part that the host drives; editing views show it
// as a small orange wireframe marker, one mesh shared by all artists.
#pragma once

#include "oxanimator.h"
#include "oxnode.h"

#include <cstdint>

class oxCMesh;

enum oxArtistFlag : uint32_t { OX_ARTIST_MARKER_HIDDEN = 0x1 };

class oxCArtist : public oxCNode, public oxCAnimator {
  public:
    oxCArtist() = default;
    oxCArtist(const oxCArtist& other) : oxCNode(other), oxCAnimator(other), flags(other.flags) {}
    // Nodes are never assigned (see oxCNode).
    oxCArtist& operator=(const oxCArtist&) = delete;
    ~oxCArtist() override;

    // The artist block after its keyword; the node, animator and option entries.
    bool readScript(oxCScript* script) override;
    // "artist", its block, then the children.
    bool writeScript(oxCScript* script) override;
    using oxCNode::dump;
    oxNodeType getNodeType() override { return OX_NODE_TYPE_ARTIST; }
    bool isAnimated() override { return true; }
    const char* getTypeString() override { return "artist"; }
    // The marker's box while the marker exists and shows; else empty.
    const oxCBox3d& getOwnBoundingBox() override;
    void render(oxCRenderContext* ctx) override;
    // The children only: the host reads the animator.
    void update() override;

    // The marker mesh shared by all artists; the host makes it once a render context exists
    // and frees it before the context goes. Without it artists draw no marker.
    static void createDummyMeshes();
    static void destroyDummyMeshes();
    static bool dummyMeshesCreated() { return dummies_created; }

    // True when any of the bits is set.
    bool getFlag(uint32_t bits) const { return (flags & bits) != 0; }
    void setFlag(uint32_t bits);
    void clearFlag(uint32_t bits);
    void toggleFlag(uint32_t bits);

  private:
    static oxCMesh* marker_mesh;
    static bool dummies_created;

    uint32_t flags = 0;
};
