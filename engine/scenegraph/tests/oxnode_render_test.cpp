// The render traversal of the node tree, read through the recording context's call log and
// the viewport it keeps: the scene's culling of its children (against a brute-force evaluation
// of the same spheres and planes), sky boxes and arrays, hidden nodes, the custom-render hook,
// the state stack, debug drawing, the reflection pass, light lists and the render-info report.
#include "framenodes.h"
#include "oxcamera.h"
#include "oxlight.h"
#include "oxscene.h"
#include "oxshadow.h"
#include "testnodes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>
#include <vector>

using oxtest::ActiveContextTest;
using oxtest::FrameNode;
using oxtest::translationMatrix;

namespace {

// Each test builds a tree under the fixture's scene with add(), runs a traversal on rc, and then
// compares the nodes' own render counters with the calls that rc logged and the lights that
// viewport holds. A wrong skip and a wrong state change therefore show up separately.
class RenderTraversal : public ActiveContextTest {
  protected:
    // The callbacks and the sun light are static settings that would carry over into the next
    // test. The culling test registers a light on its own stack, so that pointer is already stale
    // when this runs and must be dropped before anything draws again. The scene is a member and
    // would outlive this call, so its nodes are released by hand before the base class tears down.
    void TearDown() override {
        oxCNode::setCustomRenderCallback(nullptr);
        oxCNode::setRenderInfoCallback(nullptr);
        oxCShadow::setSunLight(nullptr);
        scene.clear();
        ActiveContextTest::TearDown();
    }

    // The node belongs to the tree from addChild on, and no test deletes it. Its unit box reaches
    // 0.5 to either side. The translation is relative to the parent: a node at (4, 0, 0) below one
    // at (0, 0, 10) stands at (4, 0, 10).
    FrameNode* add(oxCNode* parent, oxNodeType type, const char* name,
                   const oxCVector3d& at = oxCVector3d()) {
        auto* n = new FrameNode(type, name);
        n->setOwnBox(oxtest::unitBox());
        parent->addChild(n);
        n->setTranslation(at, OX_TRANSFORM_SET);
        return n;
    }

    // Holds after a complete traversal. Equal counts alone would accept a pop that came before its
    // push, so the depth and the problems noted by the log are checked too. The message with
    // front() is evaluated only when the check fails, which means the list has an entry by then.
    void expectBalancedStack() {
        EXPECT_EQ(rc->stateDepth(), 0);
        EXPECT_EQ(rc->log().count("pushState"), rc->log().count("popState"));
        EXPECT_TRUE(rc->log().problems().empty()) << rc->log().problems().front();
    }

    oxCScene scene;
};

// ---- the scene's culling ----------------------------------------------------------------------

TEST_F(RenderTraversal, ACameraWithoutChildrenIsATinySphereAtTheOrigin) {
    FrameNode* camera = add(&scene, OX_NODE_TYPE_CAMERA, "camera", oxCVector3d(0, 0, 20));
    // Starting values that differ from the expected result, so the test fails if getCullingSphere
    // leaves its outputs untouched.
    oxCVector3d centre(5, 5, 5);
    float radius = 0.0f;
    camera->getCullingSphere(oxCVector3d(0, -1, 0), centre, radius);
    EXPECT_EQ(centre, oxCVector3d(0, 0, 0));
    EXPECT_EQ(radius, 1e-9f);

    // The eye at the origin: the origin is in front of no near plane, so the camera is culled
    // although it stands in view.
    scene.renderChildren(rc);
    EXPECT_EQ(camera->renders, 0);
    // Moves the eye back to z = -10. The origin is then 10 ahead and 9 beyond the near plane at
    // distance 1, where before it lay 1 behind that plane. The render counter adds up over both
    // passes, so 1 means the second pass alone drew the camera.
    placeEye(translationMatrix(0, 0, -10));
    scene.renderChildren(rc);
    EXPECT_EQ(camera->renders, 1);
    expectBalancedStack();
}

TEST_F(RenderTraversal, CamerasPathsAndSlidersAreCulledByTheirFirstChild) {
    FrameNode* path = add(&scene, OX_NODE_TYPE_PATH, "path");
    FrameNode* f = add(path, OX_NODE_TYPE_GROUP, "f", oxCVector3d(0, 0, 30));
    oxCVector3d centre;
    float radius = 0.0f;
    // The centre is the child's position, not the path's own, and the straight-down direction does
    // not shift it.
    path->getCullingSphere(oxCVector3d(0, -1, 0), centre, radius);
    EXPECT_EQ(centre, oxCVector3d(0, 0, 30));
    EXPECT_EQ(radius, f->getCollisionBounds().radius);

    // The lookup repeats through the slider: spinner to slider to g. The centre adds up to (0, 0,
    // 10) + (4, 0, 0) = (4, 0, 10), and the radius comes from g, the last node reached.
    FrameNode* spinner = add(&scene, OX_NODE_TYPE_SPINNER, "spinner");
    FrameNode* slider = add(spinner, OX_NODE_TYPE_SLIDER, "slider", oxCVector3d(0, 0, 10));
    FrameNode* g = add(slider, OX_NODE_TYPE_GROUP, "g", oxCVector3d(4, 0, 0));
    g->setScale(oxCVector3d(3, 3, 3), OX_TRANSFORM_SET);
    spinner->getCullingSphere(oxCVector3d(0, -1, 0), centre, radius);
    EXPECT_EQ(centre, oxCVector3d(4, 0, 10)) << "a slider hands over to its own first child";
    EXPECT_EQ(radius, g->getCollisionBounds().radius);
}

TEST_F(RenderTraversal, CullingDropsExactlyTheChildrenWhoseSphereIsOutsideAPlane) {
    // A sun that falls slanting, so that the spheres lean toward the shadows.
    oxCLight sun;
    sun.setRotation(oxCVector3d(50, 30, 0), OX_TRANSFORM_SET);
    oxCShadow::setSunLight(&sun);
    const oxCVector3d s = sun.getDirection();
    // The reference below normalizes a multiple of this direction, so a direction near zero would
    // make the comparison meaningless.
    ASSERT_GT(s.lengthSquared(), 0.5f);

    // The fixed seed repeats the same scene on each run. The order in which the constructor
    // arguments draw their numbers is up to the compiler, but the reference reads positions and
    // boxes back from the nodes and does not depend on it.
    std::mt19937 random(20240611);
    std::uniform_real_distribution<float> x(-70, 70), y(-40, 40), z(-30, 130), size(0.1f, 4),
        angle(0, 360);
    std::vector<FrameNode*> children;
    for (int i = 0; i < 400; ++i) {
        // Sky boxes are mixed in at i = 5, 42, 79 and so on up to 375, which makes 11 of the 400
        // children.
        FrameNode* n = add(&scene, i % 37 == 5 ? OX_NODE_TYPE_SKYBOX : OX_NODE_TYPE_GROUP, "n",
                           oxCVector3d(x(random), y(random), z(random)));
        n->setOwnBox(oxCBox3d(-size(random), -size(random), -size(random), size(random),
                              size(random), size(random)));
        n->setRotation(oxCVector3d(angle(random), angle(random), 0), OX_TRANSFORM_SET);
        children.push_back(n);
    }
    placeEye(translationMatrix(0, 0, 0));
    scene.renderChildren(rc);

    // The same spheres, and the view volume of the eye (near 1, far 100, x limits +-1 at the
    // near distance, aspect 480 / 640) evaluated plane by plane.
    const float r = 0.75f;
    // Lengths of the unnormalized side plane normals. (1, 0, 1) gives the root of 2, and (0, 1,
    // 0.75) gives the root of 1.5625, which is 1.25. Dividing by them turns the plane equations
    // into true distances that can be compared with a radius.
    const float sq2 = std::sqrt(2.0f), sqr = std::sqrt(r * r + 1.0f);
    int drawn = 0, culled = 0, doubtful = 0;
    for (FrameNode* n : children) {
        if (n->type == OX_NODE_TYPE_SKYBOX) {
            EXPECT_EQ(n->renders, 0) << "sky boxes are drawn by the scene itself";
            continue;
        }
        const oxCVector3d p = n->getPosition();
        // The sphere spans the segment from m to e, which passes through the node. With a unit s
        // pointing straight down and l = 2, h is zero, m lies 2 above p and e 2 below, so c = p
        // and the radius is 2. A slanting s adds its horizontal part a second time through h,
        // which moves m further out, shifts the centre toward m and enlarges the radius.
        const float l = n->getGlobalBoundingBox(false).getSize().length();
        oxCVector3d d = s * l;
        d.normalize();
        const oxCVector3d h(l * d.x, 0, l * d.z);
        const oxCVector3d m = p - s * l - h;
        oxCVector3d u = p - m;
        u.normalize();
        const oxCVector3d e = p + u * l;
        const oxCVector3d c = (e + m) / 2.0f;
        const float radius = (m - c).length();
        // Signed distances to the left, right, near, far, upper and lower plane, positive inside
        // the volume. A centre at (-10, 0, 4) gives -6 / 1.414 = -4.24 for the left plane, so a
        // sphere of radius 4 is outside and one of radius 5 still reaches in.
        const float distances[6] = {
            (c.x + c.z) / sq2, (c.z - c.x) / sq2,     c.z - 1.0f,
            100.0f - c.z,      (r * c.z - c.y) / sqr, (c.y + r * c.z) / sqr};
        bool outside = false, close = false;
        for (float dist : distances) {
            // One plane with the whole sphere behind it is enough to cull, and a sphere that just
            // touches the plane from behind counts as outside. A sphere that is outside the volume
            // near a corner but behind no single plane is still drawn.
            outside = outside || dist <= -radius;
            close = close || std::fabs(dist + radius) < 1e-3f;
        }
        // A borderline distance to one plane skips the child even when another plane would decide
        // clearly, which costs a few comparisons but never gives a false failure.
        if (close) {
            ++doubtful; // rounding may decide either way
            continue;
        }
        EXPECT_EQ(n->renders, outside ? 0 : 1);
        (outside ? culled : drawn)++;
    }
    // Guards against an empty comparison: both outcomes must occur often, and at most four
    // children may be left undecided.
    EXPECT_GT(drawn, 40);
    EXPECT_GT(culled, 40);
    EXPECT_LT(doubtful, 5);
    // One batch test of every child but the sky boxes.
    const oxtest::Call* batch = rc->log().first("clipTestSpheres");
    ASSERT_NE(batch, nullptr);
    EXPECT_EQ(rc->log().count("clipTestSpheres"), 1u);
    EXPECT_EQ(batch->args, std::to_string(400 - 11));
    expectBalancedStack();
}

// The scene tests its children in one batch and then reads the results back in child order. Were a
// sky box to use up a result, the first order would give "outside" the visible result of "inside",
// and the second would leave "inside" without its own. Both orders must therefore count two
// spheres and draw "inside" alone.
TEST_F(RenderTraversal, ASkyBoxTakesNoResultWordSoTheNextChildKeepsItsOwn) {
    for (bool skyFirst : {true, false}) {
        scene.clear();
        rc->log().clear();
        FrameNode* outside = nullptr;
        FrameNode* sky = nullptr;
        if (!skyFirst)
            outside = add(&scene, OX_NODE_TYPE_GROUP, "outside", oxCVector3d(0, 0, -50));
        sky = add(&scene, OX_NODE_TYPE_SKYBOX, "sky", oxCVector3d(0, 0, 10));
        if (skyFirst)
            outside = add(&scene, OX_NODE_TYPE_GROUP, "outside", oxCVector3d(0, 0, -50));
        FrameNode* inside = add(&scene, OX_NODE_TYPE_GROUP, "inside", oxCVector3d(0, 0, 10));
        scene.renderChildren(rc);
        EXPECT_EQ(sky->renders, 0);
        EXPECT_EQ(outside->renders, 0);
        EXPECT_EQ(inside->renders, 1);
        EXPECT_EQ(rc->log().first("clipTestSpheres")->args, "2");
    }
}

// With no child to test, the batch call is left out altogether instead of being made with a count
// of zero.
TEST_F(RenderTraversal, AnEmptySceneTestsNoSpheres) {
    scene.renderChildren(rc);
    EXPECT_EQ(rc->log().count("clipTestSpheres"), 0u);
}

// ---- the child sequence ------------------------------------------------------------------------

TEST_F(RenderTraversal, EachChildIsDrawnWithItsLightListInsideOneSavedState) {
    FrameNode* group = add(&scene, OX_NODE_TYPE_GROUP, "group", oxCVector3d(0, 0, 10));
    FrameNode* child = add(group, OX_NODE_TYPE_GROUP, "child");
    // The scene has no list yet at this point, so there is nothing to share.
    group->createLightList(); // none: a group shares its parent's list
    EXPECT_EQ(group->getLightList(), nullptr);

    auto* light = new oxCLight;
    scene.addChild(light); // in the list of all lights and shining after its update
    light->update();
    scene.createLightList();
    ASSERT_NE(scene.getLightList(), nullptr);
    // The group and its child have no list before this call. They see the light because the lists
    // are handed down during the traversal and dropped again on the way out, so the scene's list
    // must exist before rendering starts and is destroyed separately.
    scene.renderChildren(rc);
    EXPECT_EQ(group->lightsSeen, 1) << "the scene's list, handed down";
    EXPECT_EQ(child->lightsSeen, 1);
    EXPECT_EQ(group->getLightList(), nullptr) << "dropped after the render";
    scene.destroyLightList();

    // pushState(3) before and popState after every child's render.
    const auto& calls = rc->log().calls();
    int depth = 0;
    for (const oxtest::Call& c : calls) {
        if (c.op == "pushState") {
            EXPECT_EQ(c.args, "3");
            ++depth;
        } else if (c.op == "popState") {
            --depth;
        }
    }
    EXPECT_EQ(depth, 0);
    EXPECT_EQ(rc->log().count("pushState"), 2u)
        << "the group and its child; the light at the eye is culled";
    expectBalancedStack();
}

TEST_F(RenderTraversal, AHiddenNodeDrawsNoChildren) {
    FrameNode* hidden = add(&scene, OX_NODE_TYPE_GROUP, "hidden", oxCVector3d(0, 0, 10));
    FrameNode* below = add(hidden, OX_NODE_TYPE_GROUP, "below");
    // The marker would draw a line if the traversal reached this node, so the log confirms what
    // the render counter says.
    below->setOption(OX_NODE_DRAW_MARKER);
    hidden->setOption(OX_NODE_HIDDEN);
    scene.renderChildren(rc);
    // Hiding does not keep the scene from calling the node's own render. It stops the step below
    // it, where children and debug lines would be drawn.
    EXPECT_EQ(hidden->renders, 1);
    EXPECT_EQ(below->renders, 0);
    EXPECT_EQ(rc->log().count("drawLine3d"), 0u);
    expectBalancedStack();
}

// The node is rendered directly, without a scene, so no culling can account for the child not
// being drawn. The missing pushState shows that the child is skipped before any state is saved for
// it.
TEST_F(RenderTraversal, AnArrayDrawsNoneOfItsChildrenThroughTheSharedStep) {
    FrameNode array(OX_NODE_TYPE_ARRAY, "array");
    auto* a = new FrameNode(OX_NODE_TYPE_GROUP, "a");
    array.addChild(a);
    array.renderChildren(rc);
    EXPECT_EQ(a->renders, 0);
    EXPECT_EQ(rc->log().count("pushState"), 0u);
}

TEST_F(RenderTraversal, TheCustomRenderCallbackRunsOncePerNodeBeforeItsDrawing) {
    // The callback is a lambda without captures, so what it needs is kept in statics. They are
    // cleared first because they keep their contents if the test runs again in the same process.
    static std::vector<oxCNode*> seen;
    static std::vector<size_t> logSizeAtCall;
    seen.clear();
    logSizeAtCall.clear();
    static oxtest::RecordingContext* context;
    context = rc;
    oxCNode::setCustomRenderCallback([](oxCNode* n, oxCRenderContext* ctx) {
        EXPECT_EQ(ctx, context);
        seen.push_back(n);
        logSizeAtCall.push_back(context->log().size());
    });
    FrameNode* a = add(&scene, OX_NODE_TYPE_GROUP, "a", oxCVector3d(0, 0, 10));
    FrameNode* b = add(a, OX_NODE_TYPE_GROUP, "b");
    FrameNode* c = add(a, OX_NODE_TYPE_GROUP, "c");
    FrameNode* hidden = add(a, OX_NODE_TYPE_GROUP, "hidden");
    add(hidden, OX_NODE_TYPE_GROUP, "under");
    hidden->setOption(OX_NODE_HIDDEN);
    c->setOption(OX_NODE_DRAW_MARKER);
    scene.renderChildren(rc);
    // Parents come before their children, and siblings follow in the order they were added. The
    // hidden node and the one under it are missing, so the hidden check comes before the callback.
    EXPECT_EQ(seen, (std::vector<oxCNode*>{&scene, a, b, c}));
    // c's marker line comes after c's callback.
    const oxtest::Call* marker = rc->log().first("drawLine3d");
    ASSERT_NE(marker, nullptr);
    // Index 3 is c, the fourth node seen. A sequence number above the log size noted in c's
    // callback means the line was logged afterwards.
    EXPECT_GT(marker->sequence, logSizeAtCall[3]);
}

TEST_F(RenderTraversal, PushesAndPopsBalanceThroughDebugDrawingAndDeepTrees) {
    FrameNode* a = add(&scene, OX_NODE_TYPE_GROUP, "a", oxCVector3d(0, 0, 10));
    FrameNode* parent = a;
    // Ten nested nodes, each 0.1 further along x, put the deepest one at (1, 0, 10), well within
    // the view.
    for (int i = 0; i < 10; ++i)
        parent = add(parent, OX_NODE_TYPE_GROUP, "deep", oxCVector3d(0.1f, 0, 0));
    a->setOption(OX_NODE_DRAW_BOUNDS | OX_NODE_DRAW_MARKER | OX_NODE_DRAW_COLLISION |
                 OX_NODE_DRAW_SIGHT_LINES);
    parent->setOption(OX_NODE_DRAW_COLLISION);
    parent->setCollisionMethod(OX_COLLISION_LINE);
    scene.renderChildren(rc);
    EXPECT_EQ(parent->renders, 1);
    expectBalancedStack();
}

// ---- debug drawing ------------------------------------------------------------------------------

TEST_F(RenderTraversal, DebugDrawingOfBoundsMarkerCollisionAndSightLines) {
    FrameNode* n = add(&scene, OX_NODE_TYPE_GROUP, "n", oxCVector3d(2, 3, 10));
    const struct {
        uint32_t option;
        size_t lines;
    } cases[] = {{OX_NODE_DRAW_BOUNDS, 24},
                 {OX_NODE_DRAW_MARKER, 1},
                 {OX_NODE_DRAW_COLLISION, 6},
                 {OX_NODE_DRAW_SIGHT_LINES, 6}};
    for (const auto& k : cases) {
        // Clears all option bits except pickable, so each round draws with exactly one debug
        // option and the lines of the previous round do not add to its count.
        n->clearOption(0xFFFFFFFFu & ~uint32_t(OX_NODE_PICKABLE));
        n->setOption(k.option);
        rc->log().clear();
        // Called on the node itself, which has no children, so the logged lines are its own debug
        // drawing.
        n->renderChildren(rc);
        EXPECT_EQ(rc->log().count("drawLine3d"), k.lines) << k.option;
        EXPECT_TRUE(rc->log().inOrder(
            {"pushState", "setClipping", "selectMaterial", "drawLine3d", "popState"}))
            << k.option;
        EXPECT_EQ(rc->stateDepth(), 0);
    }
    // The marker stands in world space from the ground plane up to the node.
    n->clearOption(OX_NODE_DRAW_SIGHT_LINES);
    n->setOption(OX_NODE_DRAW_MARKER);
    rc->log().clear();
    n->renderChildren(rc);
    const oxtest::Call* line = rc->log().first("drawLine3d");
    ASSERT_NE(line, nullptr);
    // The node stands at height 3, so the line runs from (2, 0, 10) to (2, 3, 10). The vertices
    // are already in world coordinates, which is why the world matrix must be reset within the
    // saved state before the line is drawn.
    EXPECT_EQ(line->vertices[0].getCoords(), oxCVector3d(2, 0, 10));
    EXPECT_EQ(line->vertices[1].getCoords(), oxCVector3d(2, 3, 10));
    EXPECT_TRUE(rc->log().inOrder({"pushState", "resetWorldMatrix", "drawLine3d", "popState"}));

    // A swept shape draws its previous centre too.
    n->clearOption(OX_NODE_DRAW_MARKER);
    n->setOption(OX_NODE_DRAW_COLLISION);
    n->setCollisionMethod(OX_COLLISION_CYLINDER);
    rc->log().clear();
    n->renderChildren(rc);
    // Twice the 6 lines counted above for the default method: one set for the current centre and
    // one for the previous.
    EXPECT_EQ(rc->log().count("drawLine3d"), 12u);
}

// ---- reflection pass ----------------------------------------------------------------------------

TEST_F(RenderTraversal, TheReflectionPassWalksTheChildrenExceptSkyBoxes) {
    FrameNode* a = add(&scene, OX_NODE_TYPE_GROUP, "a");
    add(a, OX_NODE_TYPE_GROUP, "b");
    add(&scene, OX_NODE_TYPE_SKYBOX, "sky");
    FrameNode* hidden = add(&scene, OX_NODE_TYPE_GROUP, "hidden");
    add(hidden, OX_NODE_TYPE_GROUP, "under");
    hidden->setOption(OX_NODE_HIDDEN);
    scene.renderReflection(rc);
    // a, b and the hidden node itself: one saved state each; nothing below the hidden node.
    EXPECT_EQ(rc->log().count("pushState"), 3u);
    expectBalancedStack();
    rc->log().clear();
    // Hiding the scene itself ends the pass before the first child, so not even a state is saved.
    scene.setOption(OX_NODE_HIDDEN);
    scene.renderReflection(rc);
    EXPECT_EQ(rc->log().count("pushState"), 0u);
}

// ---- light lists --------------------------------------------------------------------------------

TEST_F(RenderTraversal, LightListsByNodeType) {
    auto shine = [](oxCLight* l) { l->update(); };
    auto* sunLight = new oxCLight;
    sunLight->setType(OX_LIGHT_DIRECTIONAL);
    sunLight->setFlag(OX_LIGHT_MAP);
    auto* lamp = new oxCLight;
    lamp->setFlag(OX_LIGHT_LOCAL);
    lamp->setRange(10.0f);
    // Updated like the others but switched off, so neither the update nor the state alone puts a
    // light in the list.
    auto* off = new oxCLight;
    off->setState(OX_LIGHT_OFF);
    auto* dark = new oxCLight; // never updated: not shining
    scene.addChild(sunLight);
    scene.addChild(lamp);
    scene.addChild(off);
    scene.addChild(dark);
    for (oxCLight* l : {sunLight, lamp, off})
        shine(l);

    scene.createLightList();
    const oxCList<oxCLight*>* all = scene.getLightList();
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(all->count, 2);
    // find gives an index, and a negative one if the light is missing. The order of the lights in
    // the scene's list is left open here.
    EXPECT_GE(all->find(sunLight), 0);
    EXPECT_GE(all->find(lamp), 0);

    // An object keeps a local light only when it lies within the range of its box.
    FrameNode* nearObject = add(&scene, OX_NODE_TYPE_OBJECT, "near", oxCVector3d(10, 0, 0));
    FrameNode* farObject = add(&scene, OX_NODE_TYPE_OBJECT, "far", oxCVector3d(11, 0, 0));
    // The object's list is filtered from its parent's, so the scene's list must exist first. The
    // lamp at the origin reaches 10, which takes in the box edge at 9.5 but not the one at 10.5,
    // while the directional light has no range to fail.
    nearObject->createLightList();
    farObject->createLightList();
    EXPECT_EQ(nearObject->getLightList()->count, 2); // box edge at 9.5
    EXPECT_EQ(farObject->getLightList()->count, 1);  // box edge at 10.5
    EXPECT_EQ((*farObject->getLightList())[0], sunLight);

    // The map takes the directional lights that light the terrain.
    FrameNode* map = add(&scene, OX_NODE_TYPE_MAP, "map");
    map->createLightList();
    ASSERT_NE(map->getLightList(), nullptr);
    EXPECT_EQ(map->getLightList()->count, 1);

    // Other types share their parent's list.
    FrameNode* group = add(&scene, OX_NODE_TYPE_GROUP, "group");
    group->createLightList();
    // The same pointer, not an equal copy. The group only borrows the list, so its lists are
    // dropped before the scene's and no node is left pointing at a destroyed list.
    EXPECT_EQ(group->getLightList(), all);
    for (FrameNode* n : {nearObject, farObject, map, group})
        n->destroyLightList();
    scene.destroyLightList();
    EXPECT_EQ(scene.getLightList(), nullptr);

    // Without a parent list an object has none.
    nearObject->createLightList();
    EXPECT_EQ(nearObject->getLightList(), nullptr);

    // A camera gathers the shining lights of its own subtree.
    auto* camera = new oxCCamera;
    scene.addChild(camera);
    auto* inside = new oxCLight;
    camera->addChild(inside);
    inside->update();
    camera->createLightList();
    ASSERT_NE(camera->getLightList(), nullptr);
    EXPECT_EQ(camera->getLightList()->count, 1);
    EXPECT_EQ((*camera->getLightList())[0], inside);
    camera->destroyLightList();
}

TEST_F(RenderTraversal, ALocalLightReachesANodeWithinItsRangeOnly) {
    auto* lamp = new oxCLight;
    lamp->setFlag(OX_LIGHT_LOCAL);
    lamp->setRange(10.0f);
    lamp->update();
    auto* sun = new oxCLight;
    sun->setType(OX_LIGHT_DIRECTIONAL);
    sun->update();
    scene.addChild(lamp);
    scene.addChild(sun);
    scene.createLightList();
    FrameNode* at9 = add(&scene, OX_NODE_TYPE_GROUP, "at9", oxCVector3d(9, 0, 0));
    FrameNode* at11 = add(&scene, OX_NODE_TYPE_GROUP, "at11", oxCVector3d(11, 0, 0));
    at9->createLightList();
    at11->createLightList();

    // Both groups borrow the same scene list, so the range test happens here, when the lights are
    // passed on, and not when the list is made. Every call clears the viewport first, which is why
    // the second result holds one light instead of three.
    at9->transformLights(rc, false, 0.0f);
    ASSERT_EQ(viewport->lights().size(), 2u);
    EXPECT_EQ(viewport->lights()[0].light, lamp);
    at11->transformLights(rc, false, 0.0f);
    ASSERT_EQ(viewport->lights().size(), 1u);
    EXPECT_EQ(viewport->lights()[0].light, sun);
    EXPECT_TRUE(
        rc->log().inOrder({"clearLights", "addLight", "addLight", "clearLights", "addLight"}));

    // Reflected in the water plane at height 2.
    lamp->setTranslation(oxCVector3d(0, 3, 0), OX_TRANSFORM_SET);
    lamp->setRotation(oxCVector3d(30, 0, 0), OX_TRANSFORM_SET);
    // Mirroring at height 2 turns the lamp's y = 3 into 2 * 2 - 3 = 1 and flips the sign of the
    // direction's y. The raised lamp is still in range: from (0, 3, 0) to (9, 0, 0) is about 9.49,
    // below 10.
    at9->transformLights(rc, true, 2.0f);
    ASSERT_EQ(viewport->lights().size(), 2u);
    EXPECT_EQ(viewport->lights()[0].position, oxCVector3d(0, 1, 0));
    EXPECT_EQ(viewport->lights()[0].direction.y, -lamp->getDirection().y);

    at9->destroyLightList();
    at11->destroyLightList();
    scene.destroyLightList();
    // Without a list, the viewport's lights are only cleared.
    at9->transformLights(rc, false, 0.0f);
    EXPECT_TRUE(viewport->lights().empty());
}

// ---- render info --------------------------------------------------------------------------------

TEST_F(RenderTraversal, RenderInfoReportsTheScreenPositionOfNodesInView) {
    static std::vector<oxNodeRenderInfo> reports;
    reports.clear();
    oxCNode::setRenderInfoCallback(
        [](oxCNode*, oxNodeRenderInfo& info) { reports.push_back(info); });
    FrameNode n(OX_NODE_TYPE_OBJECT, "n");
    n.setOwnBox(oxCBox3d(-1, -1, 9, 1, 1, 11)); // centred 10 ahead of the eye
    n.returnRenderInfo(rc);
    EXPECT_TRUE(reports.empty()) << "only with the render-info option";
    n.setOption(OX_NODE_RENDER_INFO);
    n.returnRenderInfo(rc);
    ASSERT_EQ(reports.size(), 1u);
    // The box centre (0, 0, 10) lies straight ahead, so it lands in the middle of the 640 by 480
    // viewport, at (320, 240). The reported vertex is that centre and not the node's position,
    // which is the origin.
    EXPECT_NEAR(reports[0].x, 320.0f, 1e-3f);
    EXPECT_NEAR(reports[0].y, 240.0f, 1e-3f);
    EXPECT_GT(reports[0].depth, 0.0f);
    EXPECT_EQ(reports[0].vertex.getCoords(), oxCVector3d(0, 0, 10));

    n.setOwnBox(oxCBox3d(-1, -1, -11, 1, 1, -9)); // behind the eye
    // A node behind the eye gets no report at all, so the count stays at the one from before.
    n.returnRenderInfo(rc);
    EXPECT_EQ(reports.size(), 1u);
}

} // namespace
