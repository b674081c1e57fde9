// oxCDummy: a node that marks a position in the tree (a muzzle, a wheel, an attachment point).
// In editing views it shows a small orange wire marker unless it is made invisible.
#pragma once

#include "oxnode.h"

#include <cstdint>

enum oxDummyFlag : uint32_t { OX_DUMMY_INVISIBLE = 0x1 };

class oxCDummy : public oxCNode {
  public:
    oxCDummy() = default;
    oxCDummy(const oxCDummy& other) : oxCNode(other), flags(other.flags) {}
    oxCDummy& operator=(const oxCDummy&) = delete;
    ~oxCDummy() override;

    // The dummy block after its keyword: the node block and the invisible option.
    bool readScript(oxCScript* script) override;
    // "dummy", its block, then the children.
    bool writeScript(oxCScript* script) override;
    oxNodeType getNodeType() override { return OX_NODE_TYPE_DUMMY; }
    bool isAnimated() override { return false; }
    const char* getTypeString() override { return "dummy"; }
    // The marker's box while the marker shows, else the empty box at the origin.
    const oxCBox3d& getOwnBoundingBox() override;
    void render(oxCRenderContext* ctx) override;
    void update() final;
    bool updatesOnlyChildren() const final { return true; }

    bool getFlag(oxDummyFlag bit) const { return (flags & bit) != 0; }
    // Each changes the marker's visibility, so the boxes up the tree are made again.
    void setFlag(oxDummyFlag bit);
    void clearFlag(oxDummyFlag bit);
    void toggleFlag(oxDummyFlag bit);

    // The marker mesh shared by every dummy; made once a render context exists.
    static void createDummyMeshes();
    static void destroyDummyMeshes();
    static oxCMesh* getDummyMesh() { return dummy_mesh; }

  private:
    uint32_t flags = 0;

    static oxCMesh* dummy_mesh;
    static bool dummies_created;
};
