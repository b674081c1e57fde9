// Shadow textures generated through the recording context, whose adapter takes 32-bit textures
// so that the alpha of the shadow image keeps its 8 bits: the custom texture, invalidation, the
// border margin and clipping to the inner area, masked parts, the blur, the sun light of complex
// shadows, and shapes that give no texture.
#include "oxdevicemesh.h"
#include "oxlight.h"
#include "oxmap.h"
#include "oxmaterial.h"
#include "oxmesh.h"
#include "oxobject.h"
#include "oxscene.h"
#include "oxshadow.h"
#include "oxtexture.h"
#include "recordingtexture.h"
#include "resourcetest.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Builds small shapes in a scene, passes them to a shadow as a mesh list and reads the generated
// texture back pixel by pixel. The list only collects parts; the texture is made when getTexture()
// is called and kept until the shadow is invalidated. The scene owns the meshes and materials,
// while the sun light is one setting shared by all shadows.
class ShadowGeneration : public oxtest::ResourceTest {
  protected:
    void SetUp() override {
        ResourceTest::SetUp();
        rc->selectAdapter(0)->textureDepth = 32;
        // The sun is static and outlives a test, so each starts without one and a complex shadow
        // has to look for its own.
        oxCShadow::setSunLight(nullptr);
    }
    void TearDown() override {
        // Dropped before the scene is cleared, since it may point to a light that goes with the
        // scene.
        oxCShadow::setSunLight(nullptr);
        scene.clear();
        ResourceTest::TearDown();
    }

    static oxCMatrix4d identity() {
        oxCMatrix4d m;
        m.identity();
        return m;
    }

    // A triangle mesh with the given corners.
    oxCMesh* triangle(const oxCVector3d& a, const oxCVector3d& b, const oxCVector3d& c) {
        // The mesh is added to the scene, which frees it; a test can call this in a loop and need
        // not delete anything.
        oxCMesh* m = scene.createMesh();
        oxCDeviceMesh* d = m->getDeviceMesh();
        d->create(3, 1, 0);
        const oxCVector3d p[3] = {a, b, c};
        for (int i = 0; i < 3; ++i) {
            oxCVertex v;
            v.setCoords(p[i]);
            d->setVertex(i, v);
        }
        d->setFace(0, 0, 1, 2);
        scene.addMesh(m);
        return m;
    }

    oxCMaterial* material(bool masked = false) {
        oxCMaterial* m = scene.createMaterial();
        if (masked)
            m->setMaskingMode(OX_MASKING_ON);
        scene.addMaterial(m);
        return m;
    }

    // The texture's alpha, row by row, one character per pixel: '.' for 0, else the value.
    static std::vector<std::vector<int>> alphas(oxCTexture* t, int side) {
        // The result holds plain numbers, read as rows[y][x]. The texture is taken to be square,
        // side by side pixels, and the cast relies on the recording context having made it.
        auto* device = static_cast<oxtest::RecordingTexture*>(t->getDeviceTexture());
        std::vector<std::vector<int>> rows;
        for (int y = 0; y < side; ++y) {
            rows.emplace_back();
            for (int x = 0; x < side; ++x)
                rows.back().push_back(device->pixelAt(x, y).getAlpha());
        }
        return rows;
    }

    // A simple shadow of one triangle over the unit box.
    oxCTexture* simple(oxCShadow& s, oxCMesh* mesh, oxCMaterial* m) {
        // Mode first, then the list from begin to end, and only then the texture, which is
        // generated by the last call here.
        s.setShadowMode(oxSHADOW_SIMPLE);
        s.beginMeshList(&scene, oxCBox3d(0, 0, 0, 1, 1, 1), identity());
        s.insertMesh(mesh, m, nullptr);
        s.endMeshList();
        return s.getTexture();
    }

    oxCScene scene;
};

// The custom texture wins over both a mode that would generate one and the mode that gives none.
TEST_F(ShadowGeneration, ACustomTextureIsTheShadowWhateverTheModeAndParts) {
    oxCTexture custom;
    oxCShadow s;
    s.setShadowMode(oxSHADOW_COMPLEX);
    s.beginMeshList(&scene, oxCBox3d(0, 0, 0, 1, 1, 1), identity());
    s.insertMesh(triangle({0, 0, 0}, {1, 0, 0}, {0, 0, 1}), material(), nullptr);
    s.setCustomShadow(&custom);
    EXPECT_EQ(s.getTexture(), &custom);
    EXPECT_EQ(s.getNumParts(), 0) << "setting a custom texture invalidates";
    s.setShadowMode(oxSHADOW_NONE);
    EXPECT_EQ(s.getTexture(), &custom);
}

// Invalidating drops the mesh list along with the texture, so asking again gives null until the
// parts have been inserted once more.
TEST_F(ShadowGeneration, NothingIsGeneratedAfterInvalidateUntilTheMeshesComeAgain) {
    oxCShadow s;
    // Width, height, alpha and blur passes, in this order.
    s.setParams(8, 8, 150, 0);
    oxCMesh* mesh = triangle({-5, 0, -5}, {5, 0, -5}, {0, 0, 5});
    oxCTexture* first = simple(s, mesh, material());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(s.getTexture(), first) << "kept until invalidated";
    s.invalidate();
    EXPECT_EQ(s.getTexture(), nullptr);
    EXPECT_NE(simple(s, mesh, material()), nullptr);
    const oxtest::Call* mips = rc->log().last("buildMipMaps");
    ASSERT_NE(mips, nullptr);
    EXPECT_EQ(mips->args, "1,1");
    EXPECT_TRUE(s.getTexture()->getUploadFlag());
    // Generation works on images of its own and has to free them all, here after two runs.
    EXPECT_EQ(rc->getNumImages(), 0) << "the working images are gone";
}

TEST_F(ShadowGeneration, TheRasteriserKeepsToTheInnerArea) {
    // 8 x 8 without blur: a border of one pixel, an inner area of 6 x 6 over the unit box.
    const struct {
        const char* what;
        oxCVector3d a, b, c;
        int filled; // pixels of alpha 150 in the inner area
        // The default lets the rows without masking leave this value out.
        bool masked = false;
    } cases[] = {
        {"larger than the image", {-5, 0, -5}, {5, 0, -5}, {0, 0, 5}, 36},
        {"in the top margin", {0.2f, 0, -0.9f}, {0.8f, 0, -0.9f}, {0.5f, 0, -0.2f}, 0},
        {"masked", {-5, 0, -5}, {5, 0, -5}, {0, 0, 5}, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        oxCShadow s;
        s.setParams(8, 8, 150, 0);
        oxCTexture* t = simple(s, triangle(c.a, c.b, c.c), material(c.masked));
        // A shape that fills no pixel still gives a texture, one that is empty; null is for
        // shadows that cannot be made.
        ASSERT_NE(t, nullptr);
        int filled = 0;
        const auto rows = alphas(t, 8);
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                const bool ring = x == 0 || y == 0 || x == 7 || y == 7;
                if (ring)
                    EXPECT_EQ(rows[y][x], 0) << x << "," << y;
                else
                    filled += rows[y][x] == 150 ? 1 : 0;
            }
        }
        EXPECT_EQ(filled, c.filled);
    }
}

// The pass averages 3 x 3 pixels: the single pixel of 150 gives 150 / 9 = 16.67, cut to 16, to
// itself and to its eight neighbours. The outermost ring stays at 0, because the border is one
// pixel wider than the number of passes.
TEST_F(ShadowGeneration, OneBlurPassSpreadsAPixelOverItsNeighbours) {
    // 5 x 5 with one pass: a border of 2 leaves the single inner pixel (2, 2).
    oxCShadow s;
    s.setParams(5, 5, 150, 1);
    EXPECT_EQ(s.getBorder(), 2);
    oxCTexture* t = simple(s, triangle({-5, 0, -5}, {5, 0, -5}, {0, 0, 5}), material());
    ASSERT_NE(t, nullptr);
    const auto rows = alphas(t, 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(rows[y][x], (x >= 1 && x <= 3 && y >= 1 && y <= 3) ? 16 : 0) << x << "," << y;
}

// Values out of range are brought to the nearest limit and not refused: the height 200 to the
// maximum, the alpha 300 to 255, the passes -3 to 0, which leaves the smallest border of 1.
TEST_F(ShadowGeneration, SizesKeepToTheRowTablesAndShapesWithoutExtentGiveNothing) {
    oxCShadow s;
    s.setParams(16, 200, 300, -3);
    EXPECT_EQ(s.getHeight(), oxCShadow::kMaxHeight);
    EXPECT_EQ(s.getAlpha(), 255);
    EXPECT_EQ(s.getBlurPasses(), 0);
    EXPECT_EQ(s.getBorder(), 1);

    oxCShadow flat;
    flat.setShadowMode(oxSHADOW_SIMPLE);
    flat.beginMeshList(&scene, oxCBox3d(0, 0, 0, 0, 1, 1), identity());
    flat.insertMesh(triangle({0, 0, 0}, {0, 1, 0}, {0, 0, 1}), material(), nullptr);
    EXPECT_EQ(flat.getTexture(), nullptr) << "a box without width in x";
}

TEST_F(ShadowGeneration, AComplexShadowTakesTheFirstDirectionalLightAsTheSunAndKeepsIt) {
    auto* lamp = new oxCLight; // a point light comes first and is passed over
    auto* first = new oxCLight;
    auto* second = new oxCLight;
    for (oxCLight* l : {lamp, first, second})
        scene.addChild(l);
    first->setType(OX_LIGHT_DIRECTIONAL);
    // Turned, so that its direction differs from that of the second directional light, and the
    // check on the direction tells which one was taken.
    first->setRotation(oxCVector3d(60, 0, 0), OX_TRANSFORM_SET);
    second->setType(OX_LIGHT_DIRECTIONAL);
    oxCShadow s;
    s.setShadowMode(oxSHADOW_COMPLEX);
    s.setParams(8, 8, 150, 0);
    oxCMatrix4d at;
    at.translation(oxCVector3d(0, 0, 0));
    s.beginMeshList(&scene, oxCBox3d(-1, 0, -1, 1, 2, 1), at);
    s.insertMesh(triangle({-1, 1, -1}, {1, 1, -1}, {0, 1, 1}), material(), nullptr);
    ASSERT_NE(s.getTexture(), nullptr);
    EXPECT_EQ(oxCShadow::getSunLight(), first);
    EXPECT_EQ(s.getLightDirection(), first->getDirection());
    EXPECT_EQ(s.getGroundLevel(), 0.0f) << "without a map, the bottom of the box";

    s.invalidate();
    // The second light is still directional, yet it is not taken instead: a sun once found stays
    // until setSunLight() changes it.
    first->setType(OX_LIGHT_POINT);
    // The meshes are given again, so that the missing texture is due to the light and not to an
    // empty list.
    s.beginMeshList(&scene, oxCBox3d(-1, 0, -1, 1, 2, 1), at);
    s.insertMesh(triangle({-1, 1, -1}, {1, 1, -1}, {0, 1, 1}), material(), nullptr);
    EXPECT_EQ(s.getTexture(), nullptr) << "the kept sun is no longer directional";
    EXPECT_EQ(oxCShadow::getSunLight(), first);
}

TEST_F(ShadowGeneration, ANodeUnderTheTerrainGetsNoComplexShadow) {
    auto* sun = new oxCLight;
    scene.addChild(sun);
    sun->setType(OX_LIGHT_DIRECTIONAL);
    sun->setRotation(oxCVector3d(60, 0, 0), OX_TRANSFORM_SET);
    auto* map = new oxCMap;
    ASSERT_TRUE(map->setGridDim(8, false));
    scene.addChild(map);
    // A grid of 8 cells has 9 points along each side, hence the <= in both loops.
    for (int z = 0; z <= 8; ++z)
        for (int x = 0; x <= 8; ++x)
            map->setHeight(x, z, 5.0f);
    scene.update();
    // Without a map known to the scene the ground would be the bottom of the box, and the low case
    // would get a shadow too.
    ASSERT_EQ(scene.getMap(), map);
    const struct {
        float y;
        bool texture;
    } cases[] = {{1.0f, false}, {6.0f, true}};
    // The ground is at 5 throughout. At y = 1 the box spans 1 to 3, all below it; at y = 6 it
    // spans 6 to 8, all above.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.y);
        oxCShadow s;
        s.setShadowMode(oxSHADOW_COMPLEX);
        oxCMatrix4d at;
        at.translation(oxCVector3d(4, c.y, 4));
        s.beginMeshList(&scene, oxCBox3d(-1, 0, -1, 1, 2, 1), at);
        s.insertMesh(triangle({-1, 1, -1}, {1, 1, -1}, {0, 1, 1}), material(), nullptr);
        EXPECT_EQ(s.getTexture() != nullptr, c.texture);
    }
}

TEST_F(ShadowGeneration, NeitherAnObjectNorItsCopyKeepsTheSceneItsShadowWasMadeIn) {
    // The object's shadow is made in a scene of its own, with a map that records where it lies;
    // the object leaves that scene, which is then deleted before the object and its copy.
    auto other = std::make_unique<oxCScene>();
    auto* map = new oxCMap;
    ASSERT_TRUE(map->setGridDim(8, false));
    other->addChild(map);
    other->update();
    oxCMesh* mesh = other->createMesh();
    oxCDeviceMesh* d = mesh->getDeviceMesh();
    oxCVertex a, b, c;
    a.setCoords(oxCVector3d(-1, 0, -1));
    b.setCoords(oxCVector3d(1, 0, -1));
    c.setCoords(oxCVector3d(0, 1, 1));
    d->addTriangle(a, b, c);
    other->addMesh(mesh);
    oxCMaterial* m = other->createMaterial();
    other->addMaterial(m);
    auto* object = new oxCObject;
    object->addPart(mesh, m);
    object->setShadowMode(oxSHADOW_SIMPLE);
    other->addChild(object);
    ASSERT_NE(object->getShadowTexture(rc), nullptr);
    ASSERT_EQ(object->getShadow()->getScene(), other.get());
    // Copied while the original's shadow still knows its scene, which is when a pointer could be
    // carried over.
    auto copy = std::make_unique<oxCObject>(*object);
    EXPECT_EQ(copy->getShadow()->getScene(), nullptr) << "a copy's shadow is its own";

    object->unlink();
    EXPECT_EQ(object->getShadow()->getScene(), nullptr);
    EXPECT_EQ(object->getShadow()->getNumParts(), 0) << "the meshes were the scene's";
    // The scene goes while the object and its copy still live, and the mesh and material go with
    // it. Deleting the two afterwards must not reach back into the scene through their shadows.
    other.reset();
    // Unlinked above, the object no longer belongs to a scene and has to be deleted here.
    delete object;
    copy.reset();

    // Linked elsewhere, an object makes its shadow again in its new scene.
    auto* again = new oxCObject;
    again->addPart(triangle({-1, 0, -1}, {1, 0, -1}, {0, 1, 1}), material());
    again->setShadowMode(oxSHADOW_SIMPLE);
    scene.addChild(again);
    EXPECT_NE(again->getShadowTexture(rc), nullptr);
    EXPECT_EQ(again->getShadow()->getScene(), &scene);
}

} // namespace
