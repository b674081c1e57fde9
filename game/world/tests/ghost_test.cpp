// Ghost models of buildings: the still copy of the building's model (spinners stopped; lights
// and sprites gone; nothing pickable and nobody's), translucent in the scene, the shield hidden;
// the filing in the object map as a ghost; the handle; the saved form without a model.
#include "oxgroup.h"
#include "oxlight.h"
#include "oxnodeiterator.h"
#include "oxscene.h"
#include "oxspinner.h"
#include "oxsprite.h"
#include "players/gameplayers.h"
#include "players/player.h"
#include "poArchive.h"
#include "shell/c3dengine.h"
#include "shell/gateway.h"
#include "tests/support/journal.h"
#include "tests/support/playertable.h"
#include "world/ghost.h"
#include "world/objectmap.h"
#include "world/tests/testobjects.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using jxtest::testCommand;
using jxtest::testMover;

constexpr int kTower = 40;

// The fixture has a single model tree, root, as a plain member, and building() lends it to the
// object it makes. A test can therefore have one such building at a time and gives it up through
// drop().
class ghosts : public ::testing::Test {
  protected:
    void SetUp() override {
        theObjectMap = new ObjectMap(16, 256.0f);
        red = cJxGamePlayers::addPlayer(1, 0, 2);
        blue = cJxGamePlayers::addPlayer(2, 0, 5);
        cJxGamePlayers::setLocalPlayer(1);
        // The engine is pointed at the fixture's own scene, so a test can count the children a
        // ghost adds and takes away.
        engine.scene = &scene;
        the3dEngine = &engine;
        // The building's model: a root naming the building, a turning door with its panel, a
        // light, a sprite and the shield's node.
        root.rename(oxCName("tower"));
        // Both options are set so that their absence in the copy proves something. A root without
        // them would pass the check even if the copy kept its options.
        root.setOption(OX_NODE_PICKABLE | OX_NODE_RENDER_INFO);
        auto* door = new oxCSpinner;
        door->rename(oxCName("door"));
        door->setMode(oxANIMATOR_LOOPFORWARD);
        root.addChild(door);
        auto* panel = new oxCGroup;
        panel->rename(oxCName("panel"));
        panel->setOption(OX_NODE_PICKABLE);
        door->addChild(panel);
        auto* lamp = new oxCLight;
        lamp->rename(oxCName("lamp"));
        panel->addChild(lamp);
        auto* glow = new oxCSprite;
        glow->rename(oxCName("glow"));
        root.addChild(glow);
        auto* dome = new oxCGroup;
        dome->rename(oxCName("fxshield_dome"));
        root.addChild(dome);
    }
    void TearDown() override {
        // Members are destroyed in reverse order, so scene goes before engine. Clearing the
        // pointers here leaves engine without a dangling scene when its own destructor runs.
        the3dEngine = nullptr;
        engine.scene = nullptr;
        delete theObjectMap;
        theObjectMap = nullptr;
        jxtest::clearPlayersTable();
    }
    // The building, with the model above at the position.
    testCommand* building(objpos at) {
        auto* b = new testCommand(blue, kTower, "b", at);
        root.setTranslation(oxCVector3d(at.x, at.y, at.z), OX_TRANSFORM_SET);
        // Slot 0 of the root's data holds the address of the building's node link, which ties the
        // model to its building. The copy is checked for a zero in this slot.
        root.setData(uintptr_t(&b->nodeLink), 0);
        b->node = &root;
        return b;
    }
    // The node is a member of the fixture and not on the heap, so it is taken from the building
    // before the building is deleted.
    static void drop(game_object* b) {
        b->node = nullptr;
        delete b;
    }
    // The ghosts filed in the object map around the position.
    static std::vector<game_object*> filedGhosts(const objpos& at) {
        // What comes back is the building a ghost stands for, not the ghostBuilding. Two ghosts of
        // one building give the same pointer twice, which the saved-form test counts on.
        std::vector<game_object*> found;
        theObjectMap->beginRadiusQuery(at, 1.0f, OBJMAP_GHOST);
        float d2 = 0.0f;
        while (game_object* o = theObjectMap->nextInRadius(&d2))
            found.push_back(o);
        return found;
    }

    player* red = nullptr;
    player* blue = nullptr;
    C3dEngine engine;
    oxCScene scene;
    oxCGroup root;
};

TEST_F(ghosts, AGhostIsAStillTranslucentCopyThatNothingPicksAndNobodyOwns) {
    testCommand* b = building(objpos(20, 0, 30));
    const int before = scene.getNumChildren();
    ghostBuilding g(b);
    ASSERT_NE(g.model, nullptr);
    EXPECT_EQ(g.model->getParent(), &scene);
    EXPECT_EQ(scene.getNumChildren(), before + 1);
    EXPECT_FALSE(g.model->getOption(OX_NODE_HIDDEN));
    EXPECT_FLOAT_EQ(g.model->getTranslation().x, 20.0f);
    std::vector<std::string> names;
    oxCNodeIterator walk;
    walk.setRootNode(g.model);
    for (oxCNode* n = walk.findFirst(OX_NODE_TYPE_ANY); n; n = walk.findNext()) {
        const std::string name = n->getName().getString();
        // Cuts a name at its first digit, so a number appended to a copied node's name does not
        // matter. A name without digits is kept whole, as find_first_of then gives npos.
        names.push_back(name.substr(0, name.find_first_of("0123456789")));
        EXPECT_FALSE(n->getOption(OX_NODE_PICKABLE | OX_NODE_RENDER_INFO)) << name;
        EXPECT_EQ(n->getData(0), 0u) << name;
        // Translucent over the whole tree.
        EXPECT_TRUE(n->getOption(OX_NODE_OPACITY_OVERRIDE)) << name;
        EXPECT_FLOAT_EQ(n->getOpacityOverride(), 0.3f) << name;
        // The door was set to loop forward in SetUp, so the off mode shows that the copy was
        // stopped and not merely idle from the start.
        if (n->getNodeType() == OX_NODE_TYPE_SPINNER)
            EXPECT_EQ(n->getAnimator()->getMode(), oxANIMATOR_OFF);
        if (name.rfind("fxshield", 0) == 0)
            EXPECT_TRUE(n->getOption(OX_NODE_HIDDEN));
    }
    // The order counts too: a parent comes before its children, and the door's subtree before the
    // dome. The panel stays although the lamp below it is gone.
    EXPECT_EQ(names, (std::vector<std::string>{"tower", "door", "panel", "fxshield_dome"}))
        << "no light, no sprite";
    // The building's own model is untouched.
    EXPECT_TRUE(root.getOption(OX_NODE_PICKABLE));
    EXPECT_EQ(g.getHandle(), b->handleRecord.handle);
    EXPECT_FLOAT_EQ(g.getPosition().z, 30.0f);
    g.hideModel();
    EXPECT_TRUE(g.model->getOption(OX_NODE_HIDDEN));
    // The ghost g is still alive here and is destroyed after its building.
    drop(b);
}

TEST_F(ghosts, AGhostIsFiledAsAGhostWhileItLastsAndAPlainObjectsKeepsHandleZero) {
    testCommand* b = building(objpos(50, 0, 50));
    const int before = scene.getNumChildren();
    {
        // The inner scope ends the ghost while the building lives on, so the checks after it see
        // what the ghost's destructor took back.
        ghostBuilding g(b);
        EXPECT_EQ(filedGhosts(objpos(50, 0, 50)), std::vector<game_object*>{b});
        EXPECT_EQ(g.entry.holder, &g);
        // Not among the objects every other search sees.
        theObjectMap->beginRadiusQuery(objpos(50, 0, 50), 1.0f, OBJMAP_ALL);
        float d2 = 0.0f;
        // The ghost's entry leads to the same building, so a ghost leaking into this search would
        // make the count 2.
        int seen = 0;
        while (game_object* o = theObjectMap->nextInRadius(&d2))
            seen += o == b ? 1 : 0;
        EXPECT_EQ(seen, 1) << "the building itself only";
    }
    EXPECT_TRUE(filedGhosts(objpos(50, 0, 50)).empty());
    EXPECT_EQ(scene.getNumChildren(), before) << "the copy went with the ghost";
    drop(b);

    // This object was given no model, so the ghost has nothing to copy and its model stays null.
    // It lives on the stack and needs no drop().
    testMover plain(blue, 0, "plain", objpos(5, 0, 5));
    ghostBuilding g(&plain);
    EXPECT_EQ(g.getHandle(), 0);
    EXPECT_EQ(g.model, nullptr) << "no model to copy";
}

TEST_F(ghosts, ASavedGhostComesBackWithoutModelAndIsFiledWhenItsBuildingTakesIt) {
    testCommand* b = building(objpos(60, 0, 70));
    ghostBuilding g(b);
    poCArchive out;
    out.openMemory();
    ghostBuilding* written = &g;
    out.serialize(written, false);
    ASSERT_TRUE(out.close());
    // The bytes are copied into a vector that lives to the end of the test, as the reading archive
    // is given just a pointer and a size.
    const std::vector<unsigned char> bytes = out.getBytes();
    poCArchive in;
    ASSERT_TRUE(in.openMemory(bytes.data(), bytes.size()));
    ghostBuilding* back = nullptr;
    ASSERT_TRUE(in.serialize(back, true));
    ASSERT_NE(back, nullptr);
    // Claiming the object makes the test its owner, hence the delete further down.
    ASSERT_TRUE(in.claim(back));
    EXPECT_EQ(back->model, nullptr);
    EXPECT_EQ(back->getHandle(), g.getHandle());
    EXPECT_FLOAT_EQ(back->getPosition().x, 60.0f);
    EXPECT_EQ(back->entry.cell, nullptr) << "filed only once bound";
    // Reading restores the handle and the position but files nothing. Binding to the building is
    // the step that puts the ghost into the object map.
    back->bindTo(b);
    EXPECT_EQ(back->entry.category, OBJMAP_GHOST);
    // Both g and the ghost read back are filed here for the same building. Deleting the second
    // leaves the entry of g alone.
    EXPECT_EQ(filedGhosts(objpos(60, 0, 70)).size(), 2u);
    delete back;
    EXPECT_EQ(filedGhosts(objpos(60, 0, 70)).size(), 1u);
    drop(b);
}

} // namespace
