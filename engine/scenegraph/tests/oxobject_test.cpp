// The object node through the recording context: opaque parts drawn at once and transparent ones
// deferred with the world matrix of the moment, the hidden option, the highlight shell's pulse,
// part sorting, the triangle hit test, shadow textures, the reflection's culling swap, per-part
// clip tests, the clipping plane, and the object and part blocks.
#include "objecttest.h"
#include "oxanimator.h"
#include "oxcamera.h"
#include "oxfile.h"
#include "oxkeywordids.h"
#include "oxkeywords.h"
#include "oxplane.h"
#include "oxscript.h"
#include "oxselectionbox.h"
#include "oxtexture.h"
#include "recordingmaterial.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <string>

using oxtest::FrameNode;
using oxtest::SceneObjectTest;

namespace {

// Fixture for drawing tests. Parts drawn at once show up as calls in the log of rc, and deferred
// ones as records in the scene's list of transparencies, so most tests check both places.
class ObjectRender : public SceneObjectTest {
  protected:
    // The animator's time is static and would carry over from the pulse test into the next one, so
    // it goes back to zero here.
    void TearDown() override {
        oxCAnimator::setTime(0.0f, true);
        SceneObjectTest::TearDown();
    }

    // Lists the meshes in the order they were drawn, taking the first pointer recorded with each
    // drawMesh call. Deferred parts are missing from it until the scene renders its
    // transparencies.
    std::vector<const void*> drawnMeshes() const {
        std::vector<const void*> meshes;
        for (const oxtest::Call* c : rc->log().all("drawMesh"))
            meshes.push_back(c->pointers.at(0));
        return meshes;
    }
};

// One object holds both kinds of part, so a single render call has to split them: the solid mesh
// reaches the context, and the glass one only the scene's list.
TEST_F(ObjectRender, OpaquePartsAreDrawnAndTransparentOnesDeferredWithTheWorldMatrixOfTheMoment) {
    oxCMesh* solid = cube("solid");
    oxCMesh* glass = cube("glass");
    oxCMaterial* clear = material(true, "clear");
    oxCObject* o = object(&scene, "o", oxCVector3d(0, 0, 10));
    o->addPart(solid, material(false));
    o->addPart(glass, clear);
    o->render(rc);

    EXPECT_EQ(drawnMeshes(), std::vector<const void*>{solid});
    ASSERT_EQ(scene.getNumTransparencies(), 1);
    const oxSceneTransparency* t = scene.getTransparency(0);
    EXPECT_EQ(t->mesh, glass);
    EXPECT_EQ(t->matrix, oxtest::translationMatrix(0, 0, 10));
    EXPECT_EQ(t->clipMask, 0u) << "the object lies wholly in view";
    clear->setOpacity(0.25f);
    EXPECT_EQ(t->material.getOpacity(), 1.0f) << "the record keeps the material as it was";
}

// Rendering the parent also renders its children, so hiding it must silence both lists. The same
// tree is then shown again: one opaque draw from the parent and one deferred part from the child
// prove that the first result came from the option.
TEST_F(ObjectRender, AHiddenObjectDrawsNeitherItselfNorItsChildren) {
    oxCObject* o = object(&scene, "o", oxCVector3d(0, 0, 10));
    o->addPart(cube(), material(false));
    oxCObject* child = object(o, "child", oxCVector3d(1, 0, 0));
    child->addPart(cube("inner"), material(true));
    o->setOption(OX_NODE_HIDDEN);
    o->render(rc);
    EXPECT_TRUE(drawnMeshes().empty());
    EXPECT_EQ(scene.getNumTransparencies(), 0);

    o->clearOption(OX_NODE_HIDDEN);
    o->render(rc);
    EXPECT_EQ(drawnMeshes().size(), 1u);
    EXPECT_EQ(scene.getNumTransparencies(), 1) << "the child's transparent part";
}

// The shell peaks in the middle of the second, 5 percent larger and with opacity 0.2, and has half
// of both at 0.25 and 0.75. The part itself is opaque, so the one deferred record in each pass is
// the shell.
TEST_F(ObjectRender, TheHighlightShellPulsesOncePerSecond) {
    const struct {
        float time, scale, opacity;
    } cases[] = {{0.25f, 1.025f, 0.1f}, {0.5f, 1.05f, 0.2f}, {0.75f, 1.025f, 0.1f}};
    oxCMaterial* paint = material(false);
    paint->setColour(oxCColour(200, 100, 50, 255));
    oxCObject* o = object(&scene, "o", oxCVector3d(0, 0, 10));
    o->setScale(oxCVector3d(2, 2, 2), OX_TRANSFORM_SET);
    o->addPart(cube(), paint);
    o->setOption(OX_NODE_HIGHLIGHT);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.time);
        oxCAnimator::setTime(c.time, true);
        o->render(rc);
        ASSERT_EQ(scene.getNumTransparencies(), 1);
        const oxSceneTransparency* t = scene.getTransparency(0);
        // The shell scale on top of the world matrix that already holds the node's own.
        oxCMatrix4d shell;
        // With the node's scale of 2 and the shell's 1.05 at time 0.5, the combined scale is 2.1.
        // A shell built from the shell scale alone would miss the node's own size.
        shell.scaling(oxCVector3d(c.scale, c.scale, c.scale));
        const oxCMatrix4d expected = o->getMatrix() * shell;
        for (int r = 0; r < 4; ++r)
            for (int k = 0; k < 4; ++k)
                EXPECT_NEAR(t->matrix.getElement(r, k), expected.getElement(r, k), 1e-6f);
        EXPECT_NEAR(t->material.getOpacityOverride(), c.opacity, 1e-6f);
        EXPECT_EQ(t->material.getDiffuseColour(), oxCColour(0, 255, 0, 255));
        EXPECT_EQ(t->material.getAmbientColour(), oxCColour(0, 255, 0, 255));
        EXPECT_EQ(t->material.getTexturingMode(), OX_TEXTURING_ADDITIVE);
        EXPECT_EQ(t->clipMask, 255u);
        // The part's material and the node are as they were.
        EXPECT_EQ(paint->getDiffuseColour(), oxCColour(200, 100, 50, 255));
        EXPECT_EQ(paint->getOpacityOverride(), -1.0f);
        EXPECT_EQ(paint->getTexturingMode(), OX_TEXTURING_PERSPECTIVE);
        EXPECT_EQ(o->getScale(), oxCVector3d(2, 2, 2));
        EXPECT_EQ(o->getTranslation(), oxCVector3d(0, 0, 10));
        EXPECT_EQ(*viewport->getWorldMatrix(), o->getMatrix()) << "the world matrix is back";
        // Each pass expects exactly one record, so the list is drained here. The world matrix
        // still holds the object's matrix after render and is reset, or the next pass would start
        // from it and apply the object's transform twice.
        scene.renderTransparencies(rc);
        viewport->resetWorldMatrix();
    }
}

// The expected orders are those of swapping each opaque part with the first transparent one before
// it. For "aaoo", c swaps with a to give c b a d, then d swaps with b to give c d a b. Callers
// must not count on parts of either kind keeping their order or their index.
TEST_F(ObjectRender, SortingPutsOpaquePartsFirstWithoutKeepingEitherOrder) {
    // A alpha, B opaque, C alpha, D opaque: the first pass gives [B, A, C, D], the end [B, D, C,
    // A].
    const struct {
        std::string alpha;  // 'a' alpha, 'o' opaque, per part in order
        std::string sorted; // part names after sorting
    } cases[] = {{"aoao", "bdca"}, {"ao", "ba"}, {"oa", "ab"}, {"aaoo", "cdab"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.alpha);
        oxCObject o;
        std::vector<oxCMaterial*> materials;
        for (size_t i = 0; i < c.alpha.size(); ++i) {
            // The name is the part's original position as a letter, so index 2 becomes "c" and the
            // sorted order can be read back as a string. The mesh may be null, since the sort
            // needs only the material.
            const std::string name(1, char('a' + i));
            oxCMaterial* m = material(c.alpha[i] == 'a', name.c_str());
            o.addPart(nullptr, m);
        }
        o.sortParts();
        std::string order;
        for (int i = 0; i < o.getNumParts(); ++i)
            order += o.getPart(i)->getMaterial()->getName().getString();
        EXPECT_EQ(order, c.sorted);
    }
}

TEST_F(ObjectRender, TheHitTestMeetsTrianglesNotTheBox) {
    // One triangle at z = 10 whose box is deepened by an unused vertex.
    oxCObject* o = object(&scene, "o", oxCVector3d());
    // The fourth vertex belongs to no triangle but stretches the box to x and y from 0 to 4 and z
    // from 10 to 11. The ray at (3, 3) passes through that box, yet 3 + 3 exceeds 4, so it misses
    // the triangle.
    o->addPart(mesh({{0, 0, 10}, {4, 0, 10}, {0, 4, 10}, {4, 4, 11}}, {{{0, 1, 2}}}),
               material(false));
    // The outputs start at 7, a value no check expects, so a result of 0 must have been written by
    // the hit test.
    int side = 7, edge = 7, part = 7;
    float distance = 0.0f;
    oxCVector3d point;
    EXPECT_FALSE(o->hitTest(oxCVector3d(3, 3, 0), oxCVector3d(0, 0, 1), side, edge, part, distance,
                            point, false))
        << "through the box beside the triangle";
    // The second edge runs from (4, 0) to (0, 4), along x + y = 4. The point has the sum 3.7, so
    // it lies inside, 0.3 / 1.414 or about 0.21 from that edge.
    EXPECT_TRUE(o->hitTest(oxCVector3d(1.8f, 1.9f, 0), oxCVector3d(0, 0, 1), side, edge, part,
                           distance, point, false));
    EXPECT_EQ(edge, 1) << "within 0.5 of the second edge";
    EXPECT_EQ(side, 0);
    EXPECT_EQ(part, 0);
    EXPECT_NEAR(distance, 10.0f, 1e-5f);
    EXPECT_NEAR(point.x, 1.8f, 1e-5f);
    EXPECT_NEAR(point.z, 10.0f, 1e-5f);
    // From (1, 1) both legs are 1 away and the long edge about 1.41, all beyond 0.5, so the edge
    // is reported as -1 although the triangle is hit.
    EXPECT_TRUE(o->hitTest(oxCVector3d(1, 1, 0), oxCVector3d(0, 0, 1), side, edge, part, distance,
                           point, false));
    EXPECT_EQ(edge, -1) << "no edge near the middle";
}

// The two objects have the same kind of cube and material and differ only in the type of their
// parent, so the null texture must come from the ripple above the first one. Asking again returns
// the texture that the shadow already holds.
TEST_F(ObjectRender, AnObjectUnderARippleHasNoShadowTexture) {
    auto* ripple = new FrameNode(OX_NODE_TYPE_RIPPLE, "ripple");
    scene.addChild(ripple);
    auto* group = new FrameNode(OX_NODE_TYPE_GROUP, "group");
    scene.addChild(group);
    oxCObject* under = object(ripple, "under", oxCVector3d());
    oxCObject* beside = object(group, "beside", oxCVector3d());
    for (oxCObject* o : {under, beside})
        o->addPart(cube(), material(false));
    EXPECT_EQ(under->getShadowTexture(rc), nullptr);
    EXPECT_NE(beside->getShadowTexture(rc), nullptr) << "a simple shadow of the cube";
    EXPECT_EQ(beside->getShadowTexture(rc), beside->getShadow()->getTexture()) << "kept";
}

TEST_F(ObjectRender, TheReflectionSelectsTheMaterialWithTheOppositeCulling) {
    oxCMaterial* front = material(false, "front");
    front->setCullingMode(OX_CULLING_FRONT);
    oxCMaterial* back = material(false, "back");
    back->setCullingMode(OX_CULLING_BACK);
    back->select();
    // The device's value for back culling is read from a material that was really selected, so the
    // test does not depend on how culling modes map to device states.
    const int backCull =
        static_cast<oxtest::RecordingMaterial*>(back->getDeviceMaterial())->state().cull;

    oxCObject* o = object(&scene, "o", oxCVector3d(0, 0, 10));
    oxCMesh* m = cube();
    o->addPart(m, front);
    // A frame computes the reflection matrix: the plain mirror at water height 0 and time 0.
    auto* camera = new oxCCamera;
    scene.addChild(camera);
    scene.selectCamera(camera);
    scene.render(rc);
    // The ordinary frame above has drawn the object too. Its calls are dropped so that the checks
    // below see only those of the reflection pass.
    rc->log().clear();
    o->renderReflection(rc);
    EXPECT_TRUE(rc->log().empty()) << "not reflected without the option";

    o->setOption(OX_NODE_REFLECTED);
    o->renderReflection(rc);
    auto* device = static_cast<oxtest::RecordingMaterial*>(front->getDeviceMaterial());
    // Mirroring reverses the winding of the triangles, so the opposite faces have to be culled for
    // the same surfaces to stay visible. The switch must not stick to the material, because the
    // ordinary pass uses it too.
    EXPECT_EQ(device->state().cull, backCull) << "selected with mode 2";
    EXPECT_EQ(front->getCullingMode(), OX_CULLING_FRONT) << "and left at mode 1";
    ASSERT_EQ(rc->log().count("drawMesh"), 1u);
    EXPECT_TRUE(rc->log().inOrder({"pushState", "clipTest", "drawMesh", "popState"}));
    EXPECT_EQ(scene.getNumTransparencies(), 0);
}

// The object's box runs from x = 0 to 501 and so crosses the view. An object wholly in view would
// let its one test speak for all parts; here each part needs its own.
TEST_F(ObjectRender, APartlyVisibleObjectClipTestsEachPart) {
    // The view is 10 wide either side at z = 10: one part inside, one far outside, one crossing
    // the right-hand plane.
    oxCMesh* inside = mesh({{0, 0, 10}, {1, 0, 10}, {0, 1, 11}}, {{{0, 1, 2}}}, "inside");
    oxCMesh* outside = mesh({{500, 0, 10}, {501, 0, 10}, {500, 1, 11}}, {{{0, 1, 2}}}, "outside");
    // This part spans x = 5 to 15 at z = 10, where the view ends at 10. Its material is
    // transparent, so its clip mask can be read from the deferred record.
    oxCMesh* crossing = mesh({{5, 0, 10}, {15, 0, 10}, {5, 1, 11}}, {{{0, 1, 2}}}, "crossing");
    oxCObject* o = object(&scene, "o", oxCVector3d());
    o->addPart(inside, material(false));
    o->addPart(outside, material(false));
    o->addPart(crossing, material(true));
    o->render(rc);

    EXPECT_EQ(drawnMeshes(), std::vector<const void*>{inside});
    EXPECT_EQ(rc->log().count("clipTest"), 4u) << "the whole box, then each part";
    ASSERT_EQ(scene.getNumTransparencies(), 1);
    // Zero would mean wholly in view and the outside value wholly out of it. A part that crosses
    // the edge has to carry something between the two.
    const uint32_t mask = scene.getTransparency(0)->clipMask;
    EXPECT_NE(mask, 0u);
    EXPECT_NE(mask, uint32_t(OX_CLIP_OUTSIDE));
    // Pushes and pops of the state must balance, whichever parts are skipped or deferred, so the
    // depth ends at zero.
    EXPECT_EQ(rc->log().count("pushState"), 3u);
    EXPECT_EQ(rc->stateDepth(), 0);
}

TEST_F(ObjectRender, AClippingPlaneSetsAndDisablesUserClipPlaneZero) {
    auto* plane = new oxCPlane;
    plane->rename(oxCName("cut"));
    scene.addChild(plane);
    plane->setTranslation(oxCVector3d(0, 5, 0), OX_TRANSFORM_SET);
    // Turning the plane -90 degrees about x makes its direction point up the y axis, which the
    // assertion below confirms before anything is built on it.
    plane->setRotation(oxCVector3d(-90, 0, 0), OX_TRANSFORM_SET);
    const oxCVector3d n = plane->getDirection();
    ASSERT_NEAR(n.y, 1.0f, 1e-5f);
    for (bool reversed : {false, true}) {
        SCOPED_TRACE(reversed);
        // Both passes share one scene, and the first object stays in it. Only the new object is
        // rendered, and the log is cleared, so the counts belong to this pass alone.
        rc->log().clear();
        oxCObject* o = object(&scene, reversed ? "r" : "o", oxCVector3d(0, 0, 10));
        o->addPart(cube(), material(false));
        // The plane is set by name, and the object must resolve that name to the node in its
        // scene, so the object has to be in the scene already.
        o->setClippingPlane(oxCName("cut"));
        if (reversed)
            o->setOption(OX_NODE_REVERSED_CLIP);
        ASSERT_EQ(o->getClippingPlane(), plane);
        o->render(rc);
        const oxtest::Call* set = rc->log().first("setClipPlane");
        ASSERT_NE(set, nullptr);
        const oxCVector3d normal = reversed ? -n : n;
        EXPECT_EQ(set->args, "0," + oxtest::vectorText(plane->getPosition()) + "," +
                                 oxtest::vectorText(normal));
        EXPECT_TRUE(rc->log().inOrder(
            {"pushState", "setClipPlane", "popState", "setClipping", "clipTest"}));
        // The plane faces up at y = 5: the cube below it is cut away unless the plane is
        // used facing down.
        EXPECT_EQ(rc->log().count("drawMesh"), reversed ? 1u : 0u);
        // Disabling the plane has to be the last call, or it would go on cutting whatever is drawn
        // next.
        EXPECT_EQ(rc->log().last()->op, "disableClipPlane");
        EXPECT_EQ(rc->log().last()->args, "0");
        EXPECT_FALSE(viewport->isClipPlaneEnabled(0));
    }
}

TEST_F(ObjectRender, APartlessObjectStillPlacesAndClipsItsChildren) {
    // Behind the eye: the object's box (its child's) is outside the view, so the child, which
    // would stand in view without the object's matrix, is not drawn.
    oxCObject* o = object(&scene, "o", oxCVector3d(0, 0, -50));
    auto* child = new FrameNode(OX_NODE_TYPE_GROUP, "child");
    // The object has no parts, so its bounds come from this box alone; they decide whether the
    // walk goes on to the child.
    child->setOwnBox(oxtest::unitBox());
    o->addChild(child);
    child->setTranslation(oxCVector3d(0, 0, 10), OX_TRANSFORM_SET);
    o->render(rc);
    EXPECT_EQ(child->renders, 0);
    EXPECT_EQ(o->getClipFlags(), uint32_t(OX_CLIP_OUTSIDE));

    o->setTranslation(oxCVector3d(0, 0, 10), OX_TRANSFORM_SET);
    // The first render leaves the object's old matrix in the viewport, and the second must not
    // start from it.
    viewport->resetWorldMatrix();
    o->render(rc);
    EXPECT_EQ(child->renders, 1);
}

TEST_F(ObjectRender, PartEditsRebuildBoundsAndShadow) {
    oxCObject* o = object(&scene, "o", oxCVector3d());
    o->addPart(cube(), material(false));
    EXPECT_EQ(o->getOwnBoundingBox().getMax(), oxCVector3d(1, 1, 1));
    ASSERT_NE(o->getShadowTexture(rc), nullptr);
    o->addPart(mesh({{0, 0, 0}, {3, 0, 0}, {0, 2, 0}}, {{{0, 1, 2}}}), nullptr);
    EXPECT_EQ(o->getShadow()->getNumParts(), 0) << "the shadow was invalidated";
    // The bounds are the union of both parts: 3 and 2 come from the flat triangle, and the 1 in z
    // from the cube.
    EXPECT_EQ(o->getOwnBoundingBox().getMax(), oxCVector3d(3, 2, 1));
    // The pointer is fetched before the part is removed, because afterwards the object no longer
    // leads to it.
    oxCObjectPart* second = o->getPart(1);
    o->deletePart(1);
    EXPECT_EQ(o->getNumParts(), 1);
    EXPECT_EQ(o->getOwnBoundingBox().getMax(), oxCVector3d(1, 1, 1));
    // An index past the end is ignored and leaves the parts as they are.
    o->deletePart(5);
    EXPECT_EQ(o->getNumParts(), 1);
    delete second; // deletePart leaves the record to the caller
}

// ---- script -----------------------------------------------------------------------------------

class ObjectScript : public oxtest::TempDirTest {
  protected:
    // The directory of the symbols goes on the file search path before a test loads the keywords.
    void SetUp() override {
        TempDirTest::SetUp();
        oxCFile::addPath((std::string(JX_STAGE_DIR) + "/Symbols").c_str());
    }

    // The resources carry names and no geometry, since scripts refer to them by name. A scene that
    // is read into must hold the same names beforehand; filling two scenes gives equal names with
    // different pointers, so a test can tell in which scene a name was resolved.
    static void addResources(oxCScene& scene) {
        for (const char* name : {"hull", "turret"}) {
            oxCMesh* m = scene.createMesh();
            m->getName().setString(name);
            scene.addMesh(m);
        }
        oxCMaterial* paint = scene.createMaterial();
        paint->getName().setString("paint");
        scene.addMaterial(paint);
        oxCTexture* blob = scene.createTexture();
        blob->getName().setString("blob");
        scene.addTexture(blob);
    }
};

// Runs once in text and once in binary form. The second part has no material, so an absent
// reference has to survive the trip as well as a present one.
TEST_F(ObjectScript, TheObjectBlockRoundTripsItsPartsAndCustomShadow) {
    for (bool binary : {false, true}) {
        SCOPED_TRACE(binary);
        oxCScene scene;
        addResources(scene);
        auto* o = static_cast<oxCObject*>(oxCNode::createNode(OX_NODE_TYPE_OBJECT));
        ASSERT_NE(o, nullptr);
        o->rename(oxCName("tank"));
        scene.addChild(o);
        o->addPart(scene.findMesh(oxCName("hull")), scene.findMaterial(oxCName("paint")));
        o->addPart(scene.findMesh(oxCName("turret")), nullptr);
        o->setCustomShadow(scene.findTexture(oxCName("blob")));
        {
            // The writing script lives in this inner block, so it is destroyed before the same
            // file is opened for reading.
            ASSERT_TRUE(oxLoadKeywords());
            oxCScript s;
            ASSERT_TRUE(s.openWrite("object.oxs", binary));
            ASSERT_TRUE(o->writeScript(&s));
        }
        ASSERT_TRUE(oxLoadKeywords());
        oxCScene into;
        addResources(into);
        oxCScript s;
        // The flag is the same for both forms, although the file was written as text in one pass
        // and as binary in the other.
        ASSERT_TRUE(s.openRead("object.oxs", true));
        // The object joins the scene only after it has been read, so the scene in which mesh,
        // material and texture names are looked up has to come through the user pointer.
        s.setUserPtr(&into);
        // The caller consumes the object keyword itself; readScript starts at the block that
        // follows it.
        ASSERT_EQ(s.readTokenType(), oxTOKEN_SYMBOL);
        ASSERT_EQ(s.readSymbol(), oxID_OBJECT);
        auto* r = new oxCObject;
        // The result is kept and checked only after the object has been added to the scene, so a
        // failed read does not leave it without an owner.
        const bool ok = r->readScript(&s);
        into.addChild(r);
        ASSERT_TRUE(ok) << oxtest::readBytes("object.oxs");
        EXPECT_EQ(r->getName(), oxCName("tank"));
        ASSERT_EQ(r->getNumParts(), 2);
        EXPECT_EQ(r->getPart(0)->getMesh(), into.findMesh(oxCName("hull")));
        EXPECT_EQ(r->getPart(0)->getMaterial(), into.findMaterial(oxCName("paint")));
        EXPECT_EQ(r->getPart(1)->getMesh(), into.findMesh(oxCName("turret")));
        EXPECT_EQ(r->getPart(1)->getMaterial(), nullptr);
        EXPECT_EQ(r->getCustomShadow(), into.findTexture(oxCName("blob")));
        EXPECT_TRUE(r->usesTexture(into.findTexture(oxCName("blob")), false));
        EXPECT_TRUE(r->usesMesh(into.findMesh(oxCName("turret")), false));
        oxCScript::unloadSymbols();
    }
}

TEST_F(ObjectScript, BadPartsAndKeywordsStopTheRead) {
    // The last column shows how far the read got. An unknown keyword inside a part discards that
    // part, giving 0, while one after a finished part keeps it, giving 1. Names that match no
    // resource are not an error.
    const struct {
        const char* text;
        int error;
        int parts;
    } cases[] = {
        {"object ( part ( mesh ( \"hull\" ) colour ( 1 2 3 ) ) )", oxSCRIPTERROR_KEYWORD, 0},
        {"object ( part ( mesh ( \"hull\" ) ) size ( 1 ) )", oxSCRIPTERROR_KEYWORD, 1},
        {"object ( part ( mesh ( \"nothing\" ) ) texture ( \"none\" ) )", oxSCRIPTERROR_NONE, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        oxtest::writeBytes("object.oxs", c.text);
        ASSERT_TRUE(oxLoadKeywords());
        oxCScene scene;
        addResources(scene);
        oxCScript s;
        ASSERT_TRUE(s.openRead("object.oxs", true));
        s.setUserPtr(&scene);
        ASSERT_EQ(s.readTokenType(), oxTOKEN_SYMBOL);
        ASSERT_EQ(s.readSymbol(), oxID_OBJECT);
        oxCObject o;
        // The return value and the script's error must agree: true exactly when no error is set.
        EXPECT_EQ(o.readScript(&s), c.error == oxSCRIPTERROR_NONE);
        EXPECT_EQ(s.getError(), c.error);
        EXPECT_EQ(o.getNumParts(), c.parts);
        // Only the last case gets here: its part exists, but neither the mesh name nor the shadow
        // texture was found.
        if (c.parts > 0 && c.error == oxSCRIPTERROR_NONE) {
            EXPECT_EQ(o.getPart(0)->getMesh(), nullptr) << "an unknown name leaves it null";
            EXPECT_EQ(o.getCustomShadow(), nullptr);
        }
        oxCScript::unloadSymbols();
    }
}

// The nodes refer to each other in two ways, the turret by being a child of the tank and the tank
// by naming its clipping plane. Both links must lead to nodes of the new scene after reading.
TEST_F(ObjectScript, ASceneScriptCarriesObjectsPlanesAndSelectionBoxes) {
    oxCScene scene;
    auto* plane = new oxCPlane;
    plane->rename(oxCName("cut"));
    plane->setFlag(OX_PLANE_INVISIBLE);
    scene.addChild(plane);
    auto* box = new oxCSelectionBox;
    box->rename(oxCName("sel"));
    box->setSize(oxCVector3d(2, 3, 4));
    scene.addChild(box);
    auto* tank = new oxCObject;
    tank->rename(oxCName("tank"));
    scene.addChild(tank);
    tank->setClippingPlane(oxCName("cut"));
    auto* turret = new oxCObject;
    turret->rename(oxCName("turret"));
    tank->addChild(turret);
    {
        ASSERT_TRUE(oxLoadKeywords());
        oxCScript s;
        ASSERT_TRUE(s.openWrite("scene.oxs", false));
        ASSERT_TRUE(scene.writeScript(&s));
    }
    ASSERT_TRUE(oxLoadKeywords());
    oxCScene into;
    oxCScript s;
    ASSERT_TRUE(s.openRead("scene.oxs", true));
    ASSERT_TRUE(into.readScript(&s)) << oxtest::readBytes("scene.oxs");
    oxCNode* readTank = into.findNode(oxCName("tank"));
    oxCNode* readTurret = into.findNode(oxCName("turret"));
    oxCNode* readPlane = into.findNode(oxCName("cut"));
    oxCNode* readBox = into.findNode(oxCName("sel"));
    // All four nodes must exist before the pointers are used, and the type of the plane and of the
    // box is asserted before each cast.
    ASSERT_TRUE(readTank && readTurret && readPlane && readBox);
    EXPECT_EQ(readTank->getNodeType(), OX_NODE_TYPE_OBJECT);
    EXPECT_EQ(readTurret->getParent(), readTank);
    ASSERT_EQ(readPlane->getNodeType(), OX_NODE_TYPE_PLANE);
    EXPECT_TRUE(static_cast<oxCPlane*>(readPlane)->getFlag(OX_PLANE_INVISIBLE));
    EXPECT_EQ(readTank->getClippingPlane(), readPlane);
    ASSERT_EQ(readBox->getNodeType(), OX_NODE_TYPE_SELECTIONBOX);
    EXPECT_EQ(static_cast<oxCSelectionBox*>(readBox)->getSize(), oxCVector3d(2, 3, 4));
    oxCScript::unloadSymbols();
}

// The part records must be separate, while the mesh and material pointers inside them are the
// same. The complex shadow mode differs from the default, which the last line confirms, so finding
// it in the copy proves that it was carried over.
TEST(ObjectCopy, ACopyHasPartsOfItsOwnSharingMeshesAndMaterials) {
    oxCObject source;
    auto* mesh = reinterpret_cast<oxCMesh*>(0x10);         // never dereferenced
    auto* material = reinterpret_cast<oxCMaterial*>(0x20); // never dereferenced
    ASSERT_TRUE(source.addPart(mesh, material));
    source.setShadowMode(oxSHADOW_COMPLEX);
    oxCObject copy(source);
    ASSERT_EQ(copy.getNumParts(), 1);
    EXPECT_NE(copy.getPart(0), source.getPart(0));
    EXPECT_EQ(copy.getPart(0)->getMesh(), mesh);
    EXPECT_EQ(copy.getPart(0)->getMaterial(), material);
    EXPECT_EQ(copy.getShadowMode(), oxSHADOW_COMPLEX);
    EXPECT_EQ(oxCObject().getShadowMode(), oxSHADOW_SIMPLE);
}

} // namespace
