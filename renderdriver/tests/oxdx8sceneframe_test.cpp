// Whole frames of the scene render through this driver: our terrain with reflective water,
// objects made with the mesh builder casting sun shadows, a transparent part, an object cut by
// a clipping plane, a highlighted object and a colour overlay, seen from a few camera poses and
// compared with golden images; and a frame with a selection box and shadows cast along the sun.
#include "dx8scene.h"
#include "levelscene.h"
#include "oxanimator.h"
#include "oxcamera.h"
#include "oxfile.h"
#include "oxlight.h"
#include "oxmap.h"
#include "oxmaterial.h"
#include "oxmesh.h"
#include "oxmeshbuilder.h"
#include "oxobject.h"
#include "oxplane.h"
#include "oxscene.h"
#include "oxselectionbox.h"
#include "oxshadow.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

class DX8SceneFrame : public dx8scene::DX8Module {
  protected:
    void SetUp() override {
        DX8Module::SetUp();
        if (HasFatalFailure())
            return;
        oxCFile::resetPaths();
        for (const char* folder : {"/Symbols", "/WorldData/User", "/GfxData/Common/oxTexture"})
            oxCFile::addPath((std::string(JX_STAGE_DIR) + folder).c_str());
        scene = std::make_unique<oxCScene>();
        camera = new oxCCamera;
        camera->setFarZ(400.0f);
        scene->addChild(camera);
        scene->selectCamera(camera);
        std::string error;
        ASSERT_TRUE(oxtest::readLevelTerrain(*scene, "current\\level01.qlv.map", map, error))
            << error;
        map->setFlag(OX_MAP_REFLECTION);
        scene->setGridMode(OX_GRID_OFF); // an editing aid
        map->update();
        furnish();
        scene->update();
    }
    void TearDown() override {
        scene.reset();
        oxCShadow::setSunLight(nullptr);
        oxCFile::resetPaths();
        oxCAnimator::setTime(0.0f, true);
        DX8Module::TearDown();
    }

    oxCMaterial* paint(const oxCColour& colour, bool transparent = false) {
        oxCMaterial* m = scene->createMaterial();
        m->setColour(colour);
        m->setAmbientColour(colour);
        m->setShadingMode(OX_SHADING_GOURAUD);
        if (transparent) {
            m->setAlphaMode(OX_ALPHA_ON);
            m->setOpacity(0.5f);
        }
        scene->addMaterial(m);
        return m;
    }

    // An object of one mesh standing on the ground at (x, z), raised by lift.
    oxCObject* place(oxCMesh* mesh, oxCMaterial* material, float x, float z, float lift = 0.0f) {
        scene->addMesh(mesh);
        auto* o = new oxCObject;
        scene->addChild(o);
        o->addPart(mesh, material);
        o->setTranslation(oxCVector3d(x, map->getInterpolatedHeight(x, z, false) + lift, z),
                          OX_TRANSFORM_SET);
        o->setOption(OX_NODE_REFLECTED);
        return o;
    }

    // The sun, and objects around the basin: boxes and a cylinder casting shadows, a glass
    // sphere, a tall box cut by a plane, and a highlighted box.
    void furnish() {
        sun = new oxCLight;
        scene->addChild(sun);
        sun->setType(OX_LIGHT_DIRECTIONAL);
        sun->setRotation(oxCVector3d(55, 30, 0), OX_TRANSFORM_SET);
        sun->setFlag(OX_LIGHT_SHADOW);

        redBox = place(oxCMeshBuilder::box(3, 3, 3, false, 1, 1, 1, 1, 1),
                       paint({200, 60, 40, 255}), 30, 100, 1.5f);
        cylinder = place(oxCMeshBuilder::cylinder(1.2f, 1.2f, 5, 12, false, false, 1, 1),
                         paint({60, 160, 60, 255}), 42, 100);
        place(oxCMeshBuilder::sphere(2, 12, 8, false, false, 1, 1, false),
              paint({80, 120, 255, 255}, true), 36, 86, 1.0f);

        oxCObject* cut = place(oxCMeshBuilder::box(2, 8, 2, false, 1, 1, 1, 1, 1),
                               paint({230, 210, 60, 255}), 50, 100, 4.0f);
        auto* plane = new oxCPlane;
        plane->rename(oxCName("cut"));
        scene->addChild(plane);
        plane->setFlag(OX_PLANE_INVISIBLE);
        plane->setTranslation(oxCVector3d(50, cut->getTranslation().y + 1.0f, 100),
                              OX_TRANSFORM_SET);
        plane->setRotation(oxCVector3d(90, 0, 0), OX_TRANSFORM_SET); // facing down
        cut->setClippingPlane(oxCName("cut"));

        oxCObject* lit = place(oxCMeshBuilder::box(2, 2, 2, false, 1, 1, 1, 1, 1),
                               paint({200, 200, 200, 255}), 36, 104, 1.0f);
        lit->setOption(OX_NODE_HIGHLIGHT);
    }

    // One frame from the pose, compared with the reference of that name.
    void frame(const oxCVector3d& eye, float pitch, float yaw, const char* golden) {
        camera->setTranslation(eye, OX_TRANSFORM_SET);
        camera->setRotation(oxCVector3d(pitch, yaw, 0.0f), OX_TRANSFORM_SET);
        ctx->beginFrame();
        dx8scene::camera(ctx);
        scene->render(ctx);
        EXPECT_TRUE(dx8golden::matchesGolden(device, golden));
        ctx->endFrame();
        EXPECT_TRUE(dx8test::reported().empty()) << dx8test::reported().front();
    }

    std::unique_ptr<oxCScene> scene;
    oxCCamera* camera = nullptr;
    oxCMap* map = nullptr;
    oxCLight* sun = nullptr;
    oxCObject* redBox = nullptr;
    oxCObject* cylinder = nullptr;
};

TEST_F(DX8SceneFrame, GoldenImagesOfAFrameFromThreePoses) {
    oxCAnimator::setTime(0.5f, true); // the highlight at its strongest
    frame(oxCVector3d(38, 12, 118), 30.0f, 180.0f, "scene_frame_front");
    frame(oxCVector3d(66, 12, 100), 25.0f, -90.0f, "scene_frame_side");
    scene->setVPostColour(oxCColour(40, 60, 160, 255));
    scene->setVPostOpacity(0.3f);
    frame(oxCVector3d(38, 36, 106), 80.0f, 180.0f, "scene_frame_overlay");
}

// The sun's own shadow path: two objects cast the outline of their box along the sun light onto
// the ground (complex shadows) beside the others' shadows; a selection box stands around the red
// box, two of its edges highlighted.
TEST_F(DX8SceneFrame, GoldenImageOfASelectionBoxAndShadowsCastAlongTheSun) {
    oxCShadow::setSunLight(sun);
    redBox->setShadowMode(oxSHADOW_COMPLEX);
    cylinder->setShadowMode(oxSHADOW_COMPLEX);
    auto* box = new oxCSelectionBox;
    scene->addChild(box);
    box->setFlag(OX_SELECTIONBOX_CENTRED);
    box->setSize(oxCVector3d(4.0f, 4.0f, 4.0f));
    box->setTranslation(redBox->getTranslation(), OX_TRANSFORM_SET);
    box->setColour(oxCColour(255, 255, 0, 255));
    box->highlightEdge(4, true, true);
    box->highlightEdge(5, true, false);
    scene->update();
    frame(oxCVector3d(38, 30, 108), 70.0f, 180.0f, "scene_frame_selection");
}

} // namespace
