// The site and free-place tests' world: the formation tests' 64-cell ground (land, region 0)
// with its slope layer cleared, and a model node whose box and type the test gives.
#pragma once

#include "oxdummy.h"
#include "shell/attributemap.h"
#include "world/tests/formationtestworld.h"

#include <cstring>

namespace sitetest {

// A model as the model cache makes it: its type in user word 1, its own box in its local frame.
class boxModel : public oxCDummy {
  public:
    boxModel(int type, const oxCBox3d& box, float x, float z) : box(box) {
        setData(uintptr_t(type), 1);
        setTranslation(oxCVector3d(x, 0.0f, z), OX_TRANSFORM_SET);
    }
    const oxCBox3d& getOwnBoundingBox() override { return box; }

    oxCBox3d box;
};

class siteWorld : public formationtest::groundWorld {
  public:
    void SetUp() override {
        groundWorld::SetUp();
        std::memset(attributeMap::secondaryGrid, 0, sizeof attributeMap::secondaryGrid);
    }
    void TearDown() override {
        std::memset(attributeMap::secondaryGrid, 0, sizeof attributeMap::secondaryGrid);
        groundWorld::TearDown();
    }
    static void setSlope(int x, int z, int units) {
        attributeMap::setSecondary(x, z, uint32_t(units), ~attributeMap::kSlopeMask);
    }
    uint32_t cell(int x, int z) const { return cells[size_t(x + formationtest::kSide * z)]; }
};

} // namespace sitetest
