// The scene's frame render through the call log: the early return without a camera, the four
// drawing sequences and the order of the map's passes in them, the sun light, the water
// reflection matrix, the overlay, deferred transparencies, splashes and their callback, the
// editing grid, trails and team palettes.
#include "maptest.h"

#include "oxanimator.h"
#include "oxdevicemesh.h"
#include "oxlight.h"
#include "oxmaterial.h"
#include "oxmesh.h"
#include "oxobject.h"
#include "oxpalette.h"
#include "oxphysics.h"
#include "oxplane.h"
#include "oxrenderdevice.h"
#include "recordinglog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

using maptest::FrameTest;
using maptest::TestMap;

namespace {

// A node of the given type (a sky box, a camera's subtree) that marks its render and its
// reflection in the call log as a point drawn at (type, 0) and (type, 1).
class MarkNode : public maptest::BoxNode {
  public:
    // The scene learns the kind of node from getNodeType, so a mark passed the sky box type takes
    // the sky box's place in the sequence while drawing just a point.
    explicit MarkNode(oxNodeType t) : BoxNode(oxCBox3d(0, 0, 0, 1, 1, 1), "mark"), type(t) {}
    oxNodeType getNodeType() override { return type; }
    void render(oxCRenderContext* ctx) override { ctx->drawPoint(int(type), 0); }
    void renderReflection(oxCRenderContext* ctx) override { ctx->drawPoint(int(type), 1); }
    oxNodeType type;
};

oxCMatrix4d moved(float x, float y, float z) {
    oxCMatrix4d m;
    m.translation(oxCVector3d(x, y, z));
    return m;
}

// A physics object that marks its drawing as a point at (99, 0) and its shadows at (99, 1).
class MarkObject : public oxCPhysicsObject {
  public:
    const char* getTypeString() const override { return "particles"; }
    oxCNode* getGenerator() const override { return nullptr; }
    int getSize() const override { return 0; }
    oxCBox3d getBoundingBox() override { return boundingBox; }
    void update(int, oxCScene*) override {}
    void render(oxCRenderContext* ctx) override { ctx->drawPoint(99, 0); }
    // No context is passed in here, so the mark goes to the device's active one. Without a map or
    // an active context nothing is drawn, and the mark is then absent from the outline.
    void renderShadows(oxCMap* map, oxCLight*) override {
        if (oxCRenderContext* ctx = map ? oxCRenderDevice::getActiveContext() : nullptr)
            ctx->drawPoint(99, 1);
    }
    void clear() override {}
};

class SceneFrame : public FrameTest {
  protected:
    // The splash callback belongs to the scene class, not to one scene, so a test that sets it
    // would leave it in place for the tests that follow.
    void TearDown() override {
        oxCScene::setSplashCallback(nullptr);
        FrameTest::TearDown();
    }

    // The frame's outline: clip planes, depth modes, and what the map's passes and meshes drew.
    std::vector<std::string> outline() const {
        // Keeps the calls in the order they were made. State changes keep their arguments, because
        // the plane and the depth mode are what is being checked; draws keep only their name, so
        // the outline does not depend on how many vertices a pass emits.
        std::vector<std::string> out;
        for (const auto& c : rc->log().calls()) {
            if (c.op == "setClipPlane" || c.op == "disableClipPlane" || c.op == "setDepthMode")
                out.push_back(c.op + "(" + c.args + ")");
            else if (c.op == "drawPoint")
                out.push_back("mark(" + c.args + ")");
            else if (c.op == "endFans" || c.op == "endTriangles3d" || c.op == "drawMesh" ||
                     c.op == "drawImage")
                out.push_back(c.op);
        }
        return out;
    }

    // A single triangle on the vertices 0, 1 and 2. The fourth vertex belongs to no face and only
    // stretches the bounds to the full unit cube, which would otherwise be flat at z = 0.
    oxCMesh* cubeMesh() {
        oxCMesh* m = scene->createMesh();
        oxCDeviceMesh* d = m->getDeviceMesh();
        d->create(4, 1, 0);
        const oxCVector3d p[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 1}};
        for (int i = 0; i < 4; ++i) {
            oxCVertex v;
            v.setCoords(p[i]);
            d->setVertex(i, v);
        }
        d->setFace(0, 0, 1, 2);
        scene->addMesh(m);
        return m;
    }

    oxCObject* objectAt(const oxCVector3d& at, bool transparent) {
        oxCMaterial* m = scene->createMaterial();
        m->setAlphaMode(transparent ? OX_ALPHA_ON : OX_ALPHA_OFF);
        scene->addMaterial(m);
        auto* o = new oxCObject;
        scene->addChild(o);
        o->setTranslation(at, OX_TRANSFORM_SET);
        o->addPart(cubeMesh(), m);
        return o;
    }
};

TEST_F(SceneFrame, WithoutACameraOnlyTheScaleChanges) {
    scene->setScale(oxCVector3d(2, 3, 4), OX_TRANSFORM_SET);
    scene->selectCamera(nullptr);
    // An overlay at full opacity would be drawn by a frame that ran to its end. The empty log
    // therefore shows that the frame stops before the overlay, and the scale going back to 1 shows
    // that this step comes before the stop.
    scene->setVPostOpacity(1.0f);
    rc->log().clear();
    scene->render(rc);
    EXPECT_EQ(scene->getScale(), oxCVector3d(1, 1, 1));
    EXPECT_TRUE(rc->log().empty()) << rc->log().dump();
}

// Each sequence's outline: the sky box drawn and reflected first (sequences C and D), the water
// reflection under the mirrored clip plane, water, land under the upright one, details at depth
// mode 1, the tree, the shadows the tree recorded, the fog and markers; then the transparencies
// at depth mode 4, and the physics objects (reflected with the tree, their shadows before the
// map's). Sequence B draws the sky box, the tree and the physics objects; A only the camera's
// subtree.
TEST_F(SceneFrame, TheSequenceAndTheOrderOfTheMapsPasses) {
    // What selects a sequence: a camera with its own world gives A, a scene without a map gives B,
    // and a map with reflection, clip plane support and unit scale gives C. Each D kind takes away
    // one of C's conditions and must fall back to the same frame.
    enum Kind { A, B, C, D_SCALED, D_NO_CLIP_PLANES, D_NO_REFLECTION };
    // The frame shared by the three D kinds: compared with C it has no clip plane calls after the
    // opening ones and no mirrored tree. The sky box is still reflected, (13, 1), even where the
    // map's reflection flag is off.
    const std::vector<std::string> dFrame = {
        "mark(13,0)",      "mark(13,1)",      "setDepthMode(4)", "endFans",   "endFans",
        "endFans",         "setDepthMode(1)", "setDepthMode(4)", "drawMesh",  "mark(99,1)",
        "setDepthMode(1)", "endTriangles3d",  "setDepthMode(4)", "mark(99,0)"};
    // Both planes are switched off at the start of a frame, but only on a viewport that supports
    // clip planes, so D_NO_CLIP_PLANES is expected without this prefix.
    const std::vector<std::string> disable = {"disableClipPlane(0)", "disableClipPlane(1)"};
    auto join = [](std::vector<std::string> a, const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const struct {
        Kind kind;
        std::vector<std::string> outline;
    } cases[] = {
        {A, join(disable, {"mark(3,0)"})},
        {B, join(disable, {"mark(13,0)", "drawMesh", "setDepthMode(4)", "mark(99,0)"})},
        {C, join(disable, {"mark(13,0)",
                           "mark(13,1)",
                           "setClipPlane(0,(0 0.2 0),(0 -1 0))",
                           "endFans",
                           "drawMesh",
                           "mark(99,0)",
                           "disableClipPlane(0)",
                           "endFans",
                           "setClipPlane(0,(0 0.2 0),(0 1 0))",
                           "setDepthMode(4)",
                           "endFans",
                           "endFans",
                           "setDepthMode(1)",
                           "setDepthMode(4)",
                           "drawMesh",
                           "mark(99,1)",
                           "endTriangles3d",
                           "disableClipPlane(0)",
                           "setDepthMode(4)",
                           "mark(99,0)"})},
        {D_SCALED, join(disable, dFrame)},
        {D_NO_CLIP_PLANES, dFrame},
        {D_NO_REFLECTION, join(disable, dFrame)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.kind));
        // Clearing the scene takes the camera with it, so each case makes and selects a new one
        // before anything is rendered.
        scene->clear();
        camera = new oxCCamera;
        scene->addChild(camera);
        scene->selectCamera(camera);
        viewport->setClipPlaneSupport(c.kind != D_NO_CLIP_PLANES);
        if (c.kind != B) {
            TestMap* map = pond();
            if (c.kind != D_NO_REFLECTION)
                map->setFlag(OX_MAP_REFLECTION);
            // A scale of 1.0001 on one axis is enough to leave sequence C, so the test for unit
            // scale has no generous tolerance.
            if (c.kind == D_SCALED)
                map->setScale(oxCVector3d(1, 1, 1.0001f), OX_TRANSFORM_SET);
        } else {
            look(oxCVector3d(8.0f, 20.0f, -8.0f), 45.0f);
        }
        // The sky box, the object and the physics object are added in this case too, but none of
        // them may show up: the only draw expected is the mark below the camera, (3, 0).
        if (c.kind == A) {
            camera->setFlag(OX_CAMERA_OWN_WORLD | OX_CAMERA_INVISIBLE);
            auto* own = new MarkNode(OX_NODE_TYPE_GROUP);
            camera->addChild(own);
            own->setTranslation(oxCVector3d(0, 0, 10), OX_TRANSFORM_SET); // in front of the eye
        }
        scene->addChild(new MarkNode(OX_NODE_TYPE_SKYBOX));
        scene->getPhysicsSystem().addObject(new MarkObject);
        oxCObject* o = objectAt(oxCVector3d(8, 0.5f, 12), false);
        // This option puts the object into the reflection pass as well, which is why drawMesh
        // stands twice in C, first under the downward plane and then in the upright scene, and
        // once in the other outlines that draw the tree.
        o->setOption(OX_NODE_REFLECTED);
        // A shadow light makes the physics object draw its shadows, (99, 1). B has the same light
        // but no such mark, as it has no map for a shadow to fall on.
        auto* sun = new oxCLight;
        scene->addChild(sun);
        sun->setType(OX_LIGHT_DIRECTIONAL);
        sun->setRotation(oxCVector3d(90, 0, 0), OX_TRANSFORM_SET);
        sun->setFlag(OX_LIGHT_SHADOW);
        // The update runs before the log is cleared, so the outline holds only what render itself
        // calls.
        scene->update();
        rc->log().clear();
        scene->render(rc);
        EXPECT_EQ(outline(), c.outline);
        EXPECT_EQ(rc->stateDepth(), 0);
        // Equal counts back up the depth of 0: each pushed state is popped within the same frame.
        EXPECT_EQ(rc->log().count("pushState"), rc->log().count("popState"));
        EXPECT_TRUE(rc->log().problems().empty());
        EXPECT_EQ(scene->getLightList(), nullptr) << "the frame's light list is gone";
    }
}

TEST_F(SceneFrame, TheFirstShadowLightRaisesSunShadowsAndADirectionalOneIsTheSun) {
    // The first light with the shadow flag decides, in scene order. A point light there still
    // raises the sun shadow flag but leaves the scene without a sun, although a directional caster
    // follows; a first light without the flag is passed over, whatever its type.
    const struct {
        oxLightType first;
        bool firstCasts;
        bool sunShadows;
        int sun; // 0 none, 1 the first light, 2 the second
    } cases[] = {{OX_LIGHT_DIRECTIONAL, true, true, 1},
                 {OX_LIGHT_POINT, true, true, 0}, // the search stops at the first caster
                 {OX_LIGHT_POINT, false, true, 2},
                 {OX_LIGHT_DIRECTIONAL, false, true, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(&c - cases));
        scene->clear();
        camera = new oxCCamera;
        scene->addChild(camera);
        scene->selectCamera(camera);
        auto* first = new oxCLight;
        auto* second = new oxCLight;
        scene->addChild(first);
        scene->addChild(second);
        first->setType(c.first);
        if (c.firstCasts)
            first->setFlag(OX_LIGHT_SHADOW);
        second->setType(OX_LIGHT_DIRECTIONAL);
        second->setFlag(OX_LIGHT_SHADOW);
        scene->update();
        scene->render(rc);
        EXPECT_EQ(scene->getFlag(OX_SCENE_SUN_SHADOWS), c.sunShadows);
        EXPECT_EQ(scene->getSunLight(), c.sun == 0 ? nullptr : c.sun == 1 ? first : second);
    }
    // A light deleted while it is the sun leaves no dangling sun behind.
    oxCLight* sun = scene->getSunLight();
    ASSERT_NE(sun, nullptr);
    // The last case left the second light as the sun. It is unlinked so that the scene no longer
    // holds it as a child, then deleted; the sun must read as null afterwards, or the next frame
    // would use freed memory.
    sun->unlink();
    delete sun;
    EXPECT_EQ(scene->getSunLight(), nullptr);
}

TEST_F(SceneFrame, TheReflectionMatrixMirrorsAtTheWaterAndRipples) {
    // With no map the water height is 0, and at time 0 the ripple is 0 too, which leaves a plain
    // flip of y.
    scene->render(rc);
    oxCMatrix4d mirror;
    mirror.identity();
    mirror.getElement(1, 1) = -1.0f;
    EXPECT_EQ(scene->getReflectionMatrix(), mirror) << "water height 0 at time 0";

    TestMap* map = pond(); // water at 10 steps of 0.02
    scene->update();
    oxCAnimator::setTime(0.5f, true);
    scene->render(rc);
    // The water is at 10 * 0.02 = 0.2. At time 0.5 the ripple angles are 65 and 85 degrees, so a
    // is about 0.0136 and b about 0.0149.
    const float w = 10 * map->getHeightScale();
    const float a = std::sin(65.0f * 3.14159265f / 180.0f) * 0.015f;
    const float b = std::sin(85.0f * 3.14159265f / 180.0f) * 0.015f;
    const oxCMatrix4d& r = scene->getReflectionMatrix();
    EXPECT_NEAR(r.getElement(0, 1), a, 1e-6f);
    // The offset cancels the ripple at the water level: x becomes x + a * (y - w), so a point on
    // the surface stays where it is and the shift grows with its distance from the water. The row
    // for z works the same way with b, and y becomes 2w - y.
    EXPECT_NEAR(r.getElement(0, 3), -a * w, 1e-6f);
    EXPECT_NEAR(r.getElement(1, 3), 2 * w, 1e-6f);
    EXPECT_NEAR(r.getElement(2, 1), b, 1e-6f);
    EXPECT_NEAR(r.getElement(2, 3), -b * w, 1e-6f);
    // A point above the water lands as far below it.
    const oxCVector3d p = r * oxCVector3d(0, w + 3, 0);
    EXPECT_NEAR(p.y, w - 3, 1e-5f);
}

TEST_F(SceneFrame, TheOverlayIsDrawnWithTheOpacityAsAlpha) {
    // The opacity is limited to 0 to 1 and then scaled to 255 with the fraction cut off: 0.5 gives
    // 127.5 and so 127. Only an opacity of exactly 0 skips the overlay; a negative one still draws
    // it, with alpha 0.
    const struct {
        float opacity;
        int alpha; // -1: nothing drawn
    } cases[] = {{0.5f, 127}, {2.0f, 255}, {-1.0f, 0}, {0.0f, -1}};
    scene->setVPostColour(oxCColour(128, 64, 0, 255));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.opacity);
        scene->setVPostOpacity(c.opacity);
        rc->log().clear();
        scene->render(rc);
        const oxtest::Call* rect = rc->log().last("drawRectangle");
        if (c.alpha < 0) {
            EXPECT_EQ(rect, nullptr);
            continue;
        }
        ASSERT_NE(rect, nullptr);
        EXPECT_EQ(rect->args, "0,0,641,481,1");
        char colour[16];
        // Alpha is written first, then red, green and blue: 128, 64, 0 is 804000. The alpha of 255
        // in the overlay colour is replaced by the one from the opacity.
        snprintf(colour, sizeof colour, "%02x804000", c.alpha);
        EXPECT_EQ(rc->log().last("setColour")->args, colour);
        EXPECT_TRUE(rc->log().inOrder({"setRenderMode", "setColour", "drawRectangle"}));
    }
}

TEST_F(SceneFrame, TransparenciesAreDrawnInRecordingOrderThenDeleted) {
    oxCMesh* near = cubeMesh();
    oxCMesh* far = cubeMesh();
    oxCMaterial glass(true);
    glass.setAlphaMode(OX_ALPHA_ON);
    auto* plane = new oxCPlane;
    scene->addChild(plane);
    const oxCMatrix4d farMatrix = moved(0, 0, 50);
    const oxCMatrix4d nearMatrix = moved(0, 0, 5);
    // The second argument sets the clipping: 0 here turns it off, logged as 0,255, and the 6 of
    // the next record turns it on with 6. Only this record has a plane, so the plane must be
    // disabled again before the second mesh is drawn. The true after the plane asks for the
    // flipped side, hence the negated direction below.
    scene->recordTransparency(farMatrix, 0, &glass, far, nullptr, 0, 0.0f, plane, true, 2);
    scene->recordTransparency(nearMatrix, 6, &glass, near, nullptr, 0, 0.0f, nullptr, false, -1);
    rc->log().clear();
    scene->renderTransparencies(rc);
    const auto draws = rc->log().all("drawMesh");
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0]->pointers.at(0), far) << "the farther one first, as it was recorded";
    EXPECT_EQ(draws[0]->world, farMatrix);
    EXPECT_EQ(draws[1]->pointers.at(0), near);
    EXPECT_EQ(draws[1]->world, nearMatrix);
    EXPECT_EQ(scene->getNumTransparencies(), 0);
    EXPECT_EQ(rc->log().first("setClipPlane")->args,
              "0,(0 0 0)," + oxtest::vectorText(-plane->getDirection()))
        << "flipped";
    EXPECT_TRUE(rc->log().inOrder({"setClipping", "setTeamPalette", "drawMesh", "disableClipPlane",
                                   "popState", "setTeamPalette", "setClipping", "drawMesh"}));
    const auto clippings = rc->log().all("setClipping");
    ASSERT_EQ(clippings.size(), 2u);
    EXPECT_EQ(clippings[0]->args, "0,255");
    EXPECT_EQ(clippings[1]->args, "1,6");
    EXPECT_EQ(rc->stateDepth(), 0);
}

TEST_F(SceneFrame, ClearDeletesWhatNoFrameDrew) {
    // The material is on the stack, so the recorded transparency may only refer to it: clear
    // deletes the record and must leave the material alone. The splash is the opposite case, made
    // with new and owned by the scene once it is recorded.
    oxCMaterial glass(true);
    scene->recordTransparency(oxCMatrix4d(), 0, &glass, cubeMesh(), nullptr, 0, 0, nullptr, false,
                              -1);
    auto* splash = new oxCSplash;
    scene->recordSplash(splash);
    scene->recordTrail(nullptr);
    scene->clear();
    EXPECT_EQ(scene->getNumTransparencies(), 0);
    EXPECT_EQ(scene->getNumSplashes(), 0);
    EXPECT_EQ(scene->getNumTrails(), 0);
}

// The callback is a plain function with no argument for a receiver, so it reports through this
// variable; a test empties it before use.
std::vector<oxCVector3d> reported;
void noteSplash(oxCVector3d p) {
    reported.push_back(p);
}

TEST_F(SceneFrame, ASplashGrowsAndFadesThenGoes) {
    pond();
    scene->update();
    reported.clear();
    oxCScene::setSplashCallback(noteSplash);
    oxCAnimator::setTime(10.0f, true);
    auto* splash = new oxCSplash;
    splash->startTime = 10.0f;
    splash->duration = 1.0f;
    splash->startSize = 0.5f;
    splash->growth = 2.0f;
    splash->position = oxCVector3d(8, 99, 12);
    splash->report = true;
    scene->recordSplash(splash);
    ASSERT_EQ(reported.size(), 1u) << "told at once, before any drawing";
    EXPECT_EQ(reported[0], oxCVector3d(8, 99, 12));
    // This splash lasts 3 units of time, so it outlives the first one and is the one left at
    // 11.01.
    auto* quiet = new oxCSplash;
    quiet->startTime = 10.0f;
    quiet->duration = 3.0f;
    scene->recordSplash(quiet);
    EXPECT_EQ(reported.size(), 1u) << "a splash without its report flag is not told";

    // Half of the first splash's life is over. Its half-width is 0.5 + 2 * 0.5 = 1.5, and its
    // alpha has faded from 255 to 127.5.
    oxCAnimator::setTime(10.5f, false);
    rc->log().clear();
    scene->renderSplashes(rc);
    const auto quads = rc->log().all("drawQuad3d");
    ASSERT_EQ(quads.size(), 2u);
    const auto& v = quads[0]->vertices;
    ASSERT_EQ(v.size(), 4u);
    const float h = 0.5f + 2.0f / 2;
    EXPECT_EQ(v[0].getCoords(), oxCVector3d(-h, 0, -h));
    EXPECT_EQ(v[2].getCoords(), oxCVector3d(h, 0, h));
    EXPECT_EQ(v[1].getTCoords(), oxCVector2d(1, 0));
    EXPECT_FLOAT_EQ(v[3].getAlpha(), 127.5f);
    // The splash is drawn at the water level of 0.2 plus 0.1, so at 0.3, while the callback above
    // was given the recorded height of 99 unchanged.
    const float y = 10 * 0.02f + 0.1f;
    EXPECT_EQ(quads[0]->world, moved(8, y, 12)) << "on the water, y ignored";
    EXPECT_EQ(scene->getNumSplashes(), 2);

    oxCAnimator::setTime(11.0f, false);
    scene->renderSplashes(rc);
    EXPECT_EQ(scene->getNumSplashes(), 2) << "an age of exactly its duration is still drawn";
    // Just past its duration the first splash is deleted without a last draw, so the one quad in
    // the log is the quiet splash's.
    oxCAnimator::setTime(11.01f, false);
    rc->log().clear();
    scene->renderSplashes(rc);
    EXPECT_EQ(scene->getNumSplashes(), 1);
    EXPECT_EQ(rc->log().count("drawQuad3d"), 1u);
}

TEST_F(SceneFrame, ASplashOfNoDurationOrUndefinedTimeIsDeletedUndrawn) {
    pond();
    scene->update();
    oxCAnimator::setTime(10.0f, true);
    // At time 10 the first case has an age equal to its duration, which the rule for a splash's
    // last moment would still draw, so a duration of 0 or less has to be refused separately. Any
    // comparison with NaN is false, so a check of the form age > duration alone would keep the
    // last two for good.
    const struct {
        float startTime, duration;
    } cases[] = {{10.0f, 0.0f}, {10.0f, -1.0f}, {NAN, 1.0f}, {10.0f, NAN}};
    for (const auto& c : cases) {
        auto* splash = new oxCSplash;
        splash->startTime = c.startTime;
        splash->duration = c.duration;
        splash->growth = 1.0f;
        scene->recordSplash(splash);
    }
    rc->log().clear();
    scene->renderSplashes(rc);
    EXPECT_EQ(rc->log().count("drawQuad3d"), 0u);
    EXPECT_EQ(scene->getNumSplashes(), 0);
}

TEST_F(SceneFrame, TheGridFollowsTheCameraInWholeUnits) {
    // The grid reaches 40 units from the camera, with a line at each unit and a major one at every
    // tenth.
    scene->setGridSpacing(40.0f, 1.0f, 10);
    scene->setGridMode(OX_GRID_ON);
    camera->setTranslation(oxCVector3d(3.7f, 5.0f, -2.2f), OX_TRANSFORM_SET);
    rc->log().clear();
    scene->renderGrid(rc);
    // Lines along z in drawing order: the minor ones, then (after the lines along x) the major.
    std::vector<int> xs;
    for (const auto& c : rc->log().calls()) {
        if (c.op != "drawLine3d")
            continue;
        const oxCVector3d from = c.vertices.at(0).getCoords(), to = c.vertices.at(1).getCoords();
        // A line along z has the same x at both ends; the lines along x are skipped here and
        // counted in the total further down.
        if (from.x != to.x)
            continue;
        // The camera's position is cut towards zero, so z = -2.2 counts as -2 and the lines run
        // from -42 to 38. Rounding down would give -43 to 37.
        EXPECT_EQ(from.z, -42.0f);
        EXPECT_EQ(to.z, 38.0f);
        xs.push_back(int(from.x));
    }
    std::vector<int> want;
    // The camera's x of 3.7 counts as 3, so the lines start at -37 and stop at 42, one short of
    // 43. That makes 80 lines: 72 minor ones and the 8 major ones added next.
    for (int x = -37; x <= 42; ++x)
        if (x % 10 != 0)
            want.push_back(x);
    for (int x : {-30, -20, -10, 0, 10, 20, 30, 40})
        want.push_back(x);
    EXPECT_EQ(xs, want);
    EXPECT_EQ(rc->log().count("drawLine3d"), 160u) << "80 lines each way";

    // A spacing below one unit, a major interval of 0 and a negative spacing each draw no grid at
    // all.
    for (const auto& bad : {std::pair<float, int>{0.5f, 10}, {1.0f, 0}, {-2.0f, 10}}) {
        scene->setGridSpacing(40.0f, bad.first, bad.second);
        rc->log().clear();
        scene->renderGrid(rc);
        EXPECT_EQ(rc->log().count("drawLine3d"), 0u) << bad.first << " " << bad.second;
    }
}

TEST_F(SceneFrame, TrailsAreForgottenEveryFrameAndPalettesLoadedOnlyAfterAChange) {
    // Null entries are enough here, as recording, counting and removing work on the pointers
    // alone.
    scene->recordTrail(nullptr);
    scene->recordTrail(nullptr);
    scene->removeTrail(nullptr);
    EXPECT_EQ(scene->getNumTrails(), 0) << "every occurrence removed";
    scene->recordTrail(nullptr);
    // Adding a palette marks the set as changed, so the next frame clears and reloads the device's
    // palettes once. The second frame finds no change and leaves them as they are.
    scene->addTeamPalette(new oxCPalette);
    rc->log().clear();
    scene->render(rc);
    EXPECT_EQ(scene->getNumTrails(), 0) << "emptied by a frame without terrain";
    EXPECT_EQ(rc->log().count("clearTeamPalettes"), 1u);
    EXPECT_EQ(rc->log().count("addTeamPalette"), 1u);
    rc->log().clear();
    scene->render(rc);
    EXPECT_EQ(rc->log().count("clearTeamPalettes"), 0u);
}

} // namespace
