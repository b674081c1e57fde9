// oxCArray: draws its children once for every cell of a regular nx x ny x nz grid (a row of fence
// posts, a field of lamps) without copying a node.
#pragma once

#include "oxnode.h"

#include <cstdint>

enum oxArrayFlag : uint32_t { OX_ARRAY_CENTRED = 0x1 };

class oxCArray : public oxCNode {
  public:
    // The most cells a grid may have (nx * ny * nz): every cell draws every child.
    static constexpr int kMaxCells = 4096;

    oxCArray() = default;
    oxCArray(const oxCArray& other)
        : oxCNode(other), nx(other.nx), ny(other.ny), nz(other.nz), spacing(other.spacing),
          flags(other.flags) {}
    oxCArray& operator=(const oxCArray&) = delete;
    ~oxCArray() override;

    // The array block after its keyword.
    bool readScript(oxCScript* script) override;
    // "array", its block, then the children.
    bool writeScript(oxCScript* script) override;
    oxNodeType getNodeType() override { return OX_NODE_TYPE_ARRAY; }
    bool isAnimated() override { return false; }
    const char* getTypeString() override { return "array"; }
    // The children's box widened over every cell; empty without children.
    const oxCBox3d& getBoundingBox() override;
    void render(oxCRenderContext* ctx) override;
    void update() override;

    // A count of 0 or less becomes 1. A grid of more than kMaxCells cells is refused (false, the
    // dimensions unchanged).
    bool setDimensions(int x, int y, int z);
    void getDimensions(int* x, int* y, int* z) const;
    void setSpacing(const oxCVector3d& s);
    const oxCVector3d& getSpacing() const { return spacing; }
    bool getFlag(oxArrayFlag bit) const { return (flags & bit) != 0; }
    void setFlag(oxArrayFlag bit);
    void clearFlag(oxArrayFlag bit);

    // The offset of cell (i, j, k) from the array's origin.
    oxCVector3d cellOffset(int i, int j, int k) const;

  private:
    int nx = 1;
    int ny = 1;
    int nz = 1;
    oxCVector3d spacing;
    uint32_t flags = 0;
};
