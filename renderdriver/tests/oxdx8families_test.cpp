// What every family of device objects does when its object cannot be allocated: the create call
// answers null and the family is left as it was.
#include "dx8fixture.h"
#include "failingnew.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using dx8test::DX8Context;

TEST_F(DX8Context, EveryFamilyAnswersNullWhenItsObjectCannotBeAllocated) {
    struct Family {
        const char* name;
        std::function<const void*()> create;
        std::function<int()> count;
    };
    oxCDX8RenderContext* c = ctx;
    const Family families[] = {
        {"window", [c] { return c->createWindow("w"); }, [c] { return c->getNumWindows(); }},
        {"viewport", [c] { return c->createViewport("v"); }, [c] { return c->getNumViewports(); }},
        {"texture", [c] { return c->createTexture("t"); }, [c] { return c->getNumTextures(); }},
        {"font", [c] { return c->createFont("f"); }, [c] { return c->getNumFonts(); }},
        {"material", [c] { return c->createMaterial("m"); }, [c] { return c->getNumMaterials(); }},
        {"mesh", [c] { return c->createMesh("s"); }, [c] { return c->getNumMeshes(); }},
        {"vertex buffer", [c] { return c->createVertexBuffer("b"); },
         [c] { return c->getNumVertexBuffers(); }},
        {"image", [c] { return c->createImage("i"); }, [c] { return c->getNumImages(); }},
    };
    for (const Family& f : families) {
        SCOPED_TRACE(f.name);
        const int before = f.count();
        dx8test::failNextNothrowAllocation();
        EXPECT_EQ(f.create(), nullptr);
        EXPECT_FALSE(dx8test::nothrowFailurePending()); // the object's allocation was refused
        EXPECT_EQ(f.count(), before);
        // And with memory to be had, one is made.
        EXPECT_NE(f.create(), nullptr);
        EXPECT_EQ(f.count(), before + 1);
    }
}

} // namespace
