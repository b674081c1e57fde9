// The model database: models read once, pooled instances, the list file, comparing instances
// with their models, and the preview's selections.
#include "oxcamera.h"
#include "oxdatabase.h"
#include "oxdummy.h"
#include "oxgroup.h"
#include "oxkeywords.h"
#include "oxlight.h"
#include "oxmap.h"
#include "oxscene.h"
#include "oxscript.h"
#include "oxviewport.h"
#include "recordingcontext.h"
#include "resourcetest.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

using oxtest::readBytes;
using oxtest::writeBytes;

namespace {

// Builds a chain of three nodes, each the child of the one before, with names that come from the
// root. For "tank" these are tank under the scene, tank_turret under tank, and tank_muzzle, a
// dummy, under tank_turret. The validation test relies on this shape when it takes first children
// to reach the turret and the muzzle.
std::string modelScript(const char* root) {
    const std::string r = root;
    return "scene ( )\n"
           "group ( node ( name(\"" +
           r +
           "\") parent(\"scene\") ) )\n"
           "group ( node ( name(\"" +
           r + "_turret\") parent(\"" + r +
           "\") ) )\n"
           "dummy ( node ( name(\"" +
           r + "_muzzle\") parent(\"" + r + "_turret\") ) )\n";
}

// Gives each test an empty scene, a database bound to it and three model files on disk. The files
// are only written here; a test that needs a model adds it itself.
class Database : public oxtest::ResourceTest {
  protected:
    // The base class goes first because rc is used straight after it. The scene must exist before
    // initialize, which is handed its raw pointer.
    void SetUp() override {
        ResourceTest::SetUp();
        rc->open(nullptr, 640, 480, 3, true, 640, 480);
        for (const char* m : {"tank", "house", "bridge"})
            writeBytes(std::string(m) + ".oxs", modelScript(m));
        scene = std::make_unique<oxCScene>();
        db = std::make_unique<oxCDatabase>();
        db->initialize(scene.get(), rc);
    }
    void TearDown() override {
        db.reset(); // before its scene
        scene.reset();
        ResourceTest::TearDown();
    }

    // Writes list.dbs through either of the two writers and passes on the writer's answer. The
    // script object is local, so it is destroyed before the caller reads the file back.
    bool writeList(bool trimmed) {
        oxCScript s;
        if (!oxLoadKeywords() || !s.openWrite("list.dbs", false))
            return false;
        return trimmed ? db->writeScriptTrimed(&s) : db->writeScript(&s);
    }

    // False can come from the keywords, the open or the parse, so a test that expects false should
    // also check the state of the database.
    bool readList(const std::string& text) {
        writeBytes("list.dbs", text);
        oxCScript s;
        return oxLoadKeywords() && s.openRead("list.dbs", true) && db->readScript(&s);
    }

    // Declared before db: members are destroyed in reverse order, so the database would end first
    // even without TearDown.
    std::unique_ptr<oxCScene> scene;
    std::unique_ptr<oxCDatabase> db;
};

} // namespace

// The placeholder takes index 0, so the first model a test adds gets index 1. It has a record but
// no original, and so there is no instance to hand out and nothing to preview.
TEST_F(Database, StartsWithThePlaceholderAndTheHiddenGroup) {
    ASSERT_EQ(db->getNumModels(), 1);
    EXPECT_EQ(db->getRecord(0)->name, oxCName("unknown_nf_dBase"));
    EXPECT_EQ(db->getModel(0), nullptr);
    EXPECT_EQ(db->getOriginal(0), nullptr);
    ASSERT_NE(db->getGroup(), nullptr);
    EXPECT_EQ(db->getGroup()->getParent(), scene.get());
    EXPECT_TRUE(db->getGroup()->getOption(OX_NODE_HIDDEN));
    EXPECT_EQ(rc->log().count("createWindow"), 1u);
    EXPECT_EQ(rc->log().count("createViewport"), 1u);
    ASSERT_NE(db->getWindow(), nullptr);
    EXPECT_EQ(db->getWindow()->getWidth(), 320);
    EXPECT_FALSE(db->showModel(0, false, 0, SHOW_DIST_GIVEN, 1, oxCVector3d(), -1,
                               oxCColour(255, 255, 255, 255), -2));
}

TEST_F(Database, FirstRequestCopiesTheModelAndAFreedInstanceComesBack) {
    const uint32_t index = db->addModel(oxCName("tank.oxs"));
    ASSERT_EQ(index, 1u);
    oxCNode* master = db->getOriginal(1);
    ASSERT_NE(master, nullptr);
    EXPECT_TRUE(master->getOption(OX_NODE_HIDDEN));
    // Data word 2 carries the model's index, on the original as well as on its instances.
    EXPECT_EQ(master->getData(2), 1u);

    oxCNode* first = db->getModel(1);
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, master);
    EXPECT_EQ(first->getParent(), scene.get());
    EXPECT_FALSE(first->getOption(OX_NODE_HIDDEN));
    EXPECT_EQ(first->getData(2), 1u);
    EXPECT_EQ(first->getName(), oxCName("tank1"));
    EXPECT_EQ(db->getRecord(1)->count, 1);
    EXPECT_EQ(db->getFileName(first), oxCName("tank.oxs"));

    // Dirties the instance before it is freed: the mask of 3 and the 77 in data word 0 must both
    // read 0 afterwards, so that the next user of the pooled node doesn't inherit them.
    first->setCollisionObjectMask(3);
    first->setData(77, 0);
    db->freeModel(first);
    EXPECT_TRUE(first->getOption(OX_NODE_HIDDEN));
    // A freed instance is not deleted but hung, hidden, under its record's cache node. The pointer
    // therefore stays valid, and the next request can return the same node.
    EXPECT_EQ(first->getParent(), db->getRecord(1)->cache);
    EXPECT_EQ(first->getCollisionObjectMask(), 0u);
    EXPECT_EQ(first->getData(0), 0u);
    EXPECT_EQ(db->getRecord(1)->count, 0);
    EXPECT_EQ(db->getRecord(1)->in_use.count, 0);

    // Asks by file name this time; the request draws on the same pool as one by index.
    oxCNode* again = db->getModel(oxCName("tank.oxs"));
    EXPECT_EQ(again, first);
    EXPECT_FALSE(again->getOption(OX_NODE_HIDDEN));
    EXPECT_EQ(db->getRecord(1)->count, 1);
    // A second instance while the first is out is a new copy.
    oxCNode* second = db->getModel(1);
    EXPECT_NE(second, first);
    EXPECT_EQ(db->getRecord(1)->count, 2);
}

TEST_F(Database, AddingAModelTwiceReadsItsFileOnce) {
    EXPECT_EQ(db->addModel(oxCName("house.oxs")), 1u);
    // With the file gone, the second add can only succeed by finding the record that is already
    // there.
    std::filesystem::remove("house.oxs");
    EXPECT_EQ(db->addModel(oxCName("house.oxs")), 1u);
    EXPECT_EQ(db->getNumModels(), 2);
    // Failure is uint32_t(-1), the largest index value, and not 0, which belongs to the
    // placeholder. The count stays at 2, the placeholder and the house, so a failed add leaves no
    // record.
    EXPECT_EQ(db->addModel(oxCName("missing.oxs")), uint32_t(-1));
    EXPECT_EQ(db->getNumModels(), 2);
}

// The node "half" is well formed and comes before the faulty dummy, so the failure strikes partway
// through the file. What was read up to then must be gone from the scene too.
TEST_F(Database, AModelThatFailsToReadLeavesNothingBehind) {
    writeBytes("broken.oxs", "scene ( ) group ( node ( name(\"half\") parent(\"scene\") ) )\n"
                             "dummy ( node ( name(\"bad\") parent(\"half\") ) option(42) )");
    const int before = db->getGroup()->getNumChildren();
    EXPECT_EQ(db->addModel(oxCName("broken.oxs")), uint32_t(-1));
    EXPECT_EQ(db->getGroup()->getNumChildren(), before);
    EXPECT_EQ(scene->findNode(oxCName("half")), nullptr);
}

// A removed model leaves a null record in its slot instead of closing the gap. With tank, house
// and bridge at 1, 2 and 3, removing house empties 2 and bridge stays at 3, so indexes held
// elsewhere remain right. Code that walks the records has to expect null, as the list writer does
// here.
TEST_F(Database, RemovingAModelKeepsLaterIndexes) {
    for (const char* m : {"tank.oxs", "house.oxs", "bridge.oxs"})
        db->addModel(oxCName(m));
    EXPECT_TRUE(db->removeModel(oxCName("house.oxs")));
    EXPECT_FALSE(db->removeModel(oxCName("house.oxs")));
    EXPECT_EQ(db->getRecord(2), nullptr);
    EXPECT_EQ(db->getOriginal(2), nullptr);
    EXPECT_EQ(db->getModel(2), nullptr);
    EXPECT_EQ(db->findModel(oxCName("bridge.oxs")), 3u);
    EXPECT_NE(db->getModel(3), nullptr);
    EXPECT_EQ(scene->findNode(oxCName("house")), nullptr);
    ASSERT_TRUE(writeList(false));
    const std::string text = readBytes("list.dbs");
    EXPECT_EQ(text.find("house"), std::string::npos);
    // find answers npos, the largest value, for a missing name, so a placeholder that was not
    // written would fail this comparison.
    EXPECT_LT(text.find("unknown_nf_"), text.find("tank.oxs")); // the placeholder too
    EXPECT_LT(text.find("tank.oxs"), text.find("bridge.oxs"));
}

// The two kinds of node part ways here: one with a model index in data word 2 goes back to its
// pool, and any other is deleted. Pooled instances below a deleted node must be taken out first,
// or they would be destroyed with it while their record still counted them.
TEST_F(Database, FreeingAGameNodeDeletesItAfterGivingBackItsInstance) {
    db->addModel(oxCName("tank.oxs"));
    oxCNode* instance = db->getModel(1);
    auto* holder = new oxCGroup; // made by the game: data word 2 is 0
    holder->rename(oxCName("holder"));
    scene->addChild(holder);
    instance->relink(holder);
    db->freeModel(holder);
    EXPECT_EQ(scene->findNode(oxCName("holder")), nullptr);
    // Reading through instance is valid only because it left the holder before the holder was
    // deleted.
    EXPECT_EQ(instance->getParent(), db->getRecord(1)->cache);
    EXPECT_EQ(db->getRecord(1)->count, 0);

    auto* plain = new oxCDummy;
    scene->addChild(plain);
    const int children = scene->getNumChildren();
    db->freeModel(plain);
    EXPECT_EQ(scene->getNumChildren(), children - 1);
    // Null is accepted, so a caller need not check before freeing.
    db->freeModel(nullptr);
}

// Indexes follow the position in the list: 7, 0 and -3 neither sort, skip nor repeat an entry.
// Four records are the placeholder and the three models.
TEST_F(Database, ListLoadsItsModelsInOrderWhateverTheirNumbers) {
    ASSERT_TRUE(readList("database ( model(\"bridge.oxs\",7) model(\"tank.oxs\",0)\n"
                         "  model(\"house.oxs\",-3) )"));
    ASSERT_EQ(db->getNumModels(), 4);
    EXPECT_EQ(db->getRecord(1)->name, oxCName("bridge.oxs"));
    EXPECT_EQ(db->getRecord(2)->name, oxCName("tank.oxs"));
    EXPECT_EQ(db->getRecord(3)->name, oxCName("house.oxs"));
}

TEST_F(Database, MalformedOrOverlongListsLoadNothing) {
    std::string many = "database (\n";
    // The <= makes one entry more than the limit.
    for (int i = 0; i <= oxCDatabase::kMaxListEntries; ++i)
        many += "  model(\"tank.oxs\",1)\n";
    many += ")\n";
    // After the overlong list come an entry without its number, a number where a file name
    // belongs, a missing opening bracket, a missing keyword and a missing final bracket. The third
    // list starts with a sound entry, yet that one must not be loaded either.
    const std::string cases[] = {
        many,
        "database ( model(\"tank.oxs\") )",
        "database ( model(\"tank.oxs\",1 ) model(5,1) )",
        "database model(\"tank.oxs\",1)",
        "( model(\"tank.oxs\",1) )",
        "database ( model(\"tank.oxs\",1)",
    };
    for (const std::string& text : cases) {
        // Back to the placeholder alone, so that a model left by one case can't upset the count in
        // the next.
        db->clear();
        EXPECT_FALSE(readList(text)) << text.substr(0, 60);
        EXPECT_EQ(db->getNumModels(), 1) << text.substr(0, 60);
    }
    db->clear();
    std::string fits = "database (\n";
    // Exactly the limit is still accepted. The limit counts entries and not models: every line
    // names the same file, so only one record joins the placeholder.
    for (int i = 0; i < oxCDatabase::kMaxListEntries; ++i)
        fits += "  model(\"tank.oxs\",1)\n";
    EXPECT_TRUE(readList(fits + ")"));
    EXPECT_EQ(db->getNumModels(), 2);
}

// Two tanks and one bridge are out and no house, so the list should read tank.oxs with 2, then
// bridge.oxs with 1. Here the number is the count of instances out.
TEST_F(Database, TrimmedListNamesOnlyModelsOutWithTheirCounts) {
    for (const char* m : {"tank.oxs", "house.oxs", "bridge.oxs"})
        db->addModel(oxCName(m));
    db->getModel(1);
    db->getModel(1);
    db->getModel(3);
    ASSERT_TRUE(writeList(true));
    ASSERT_TRUE(oxLoadKeywords());
    oxCScript s;
    ASSERT_TRUE(s.openRead("list.dbs", true));
    // The reader works in pairs: readTokenType moves to the next token and tells its kind, then a
    // typed read fetches the value. Brackets have no value to fetch.
    ASSERT_EQ(s.readTokenType(), oxTOKEN_SYMBOL);
    EXPECT_EQ(s.readSymbol(), oxID_DATABASE);
    ASSERT_EQ(s.readTokenType(), oxTOKEN_OPEN);
    const struct {
        const char* name;
        int count;
    } expected[] = {{"tank.oxs", 2}, {"bridge.oxs", 1}};
    for (const auto& e : expected) {
        ASSERT_EQ(s.readTokenType(), oxTOKEN_SYMBOL);
        EXPECT_EQ(s.readSymbol(), oxID_MODEL);
        ASSERT_EQ(s.readTokenType(), oxTOKEN_OPEN);
        ASSERT_EQ(s.readTokenType(), oxTOKEN_STRING);
        EXPECT_STREQ(s.readString(), e.name);
        ASSERT_EQ(s.readTokenType(), oxTOKEN_NUMBER);
        EXPECT_EQ(s.readInt(), e.count);
        ASSERT_EQ(s.readTokenType(), oxTOKEN_CLOSE);
    }
    // The closing bracket comes right after the second entry, which proves that neither the house
    // nor the placeholder was written.
    EXPECT_EQ(s.readTokenType(), oxTOKEN_CLOSE);
}

// Validation compares an instance with a model's original, node by node. Its last argument chooses
// between reporting a difference and repairing it by taking out what the model lacks.
TEST_F(Database, ValidationFindsAndRepairsAnInstanceThatDiffers) {
    db->addModel(oxCName("tank.oxs"));
    db->addModel(oxCName("house.oxs"));
    oxCNode* tank = db->getModel(1);
    EXPECT_TRUE(db->validateAgainstOriginal(tank, 1, false));
    writeBytes("flat.oxs", "scene ( ) group ( node ( name(\"flat\") parent(\"scene\") ) )");
    const int flat = int(db->addModel(oxCName("flat.oxs")));
    // The flat model has one node against the tank's three.
    EXPECT_FALSE(db->validateAgainstOriginal(tank, flat, false)); // the model's walk ends first
    EXPECT_TRUE(db->validateAgainstOriginal(tank, 1, false));     // and nothing was taken out

    // A house hung under the turret (a pooled instance), and a stray dummy after it.
    oxCNode* turret = tank->getFirstChild();
    oxCNode* house = db->getModel(2);
    house->relink(turret);
    // The turret now has three children: its own muzzle, the house and this dummy.
    turret->addChild(new oxCDummy);
    // Without repair the answer is false and the extras stay, so the next call still has them to
    // remove.
    EXPECT_FALSE(db->validateAgainstOriginal(tank, 1, false));
    EXPECT_TRUE(db->validateAgainstOriginal(tank, 1, true));
    EXPECT_EQ(turret->getNumChildren(), 1); // the muzzle alone
    // The extra house was a pooled instance, so repair returns it to its own record's cache and
    // lowers that count, instead of deleting it.
    EXPECT_EQ(house->getParent(), db->getRecord(2)->cache);
    EXPECT_EQ(db->getRecord(2)->count, 0);

    // An instance missing a node cannot be repaired.
    oxCNode* muzzle = turret->getFirstChild();
    // Unlinked before the delete, so the turret holds no pointer to a dead node.
    muzzle->unlink();
    delete muzzle;
    EXPECT_FALSE(db->validateAgainstOriginal(tank, 1, true));
}

TEST_F(Database, EitherTheSceneOrTheDatabaseMayEndFirst) {
    // Models, instances out and waiting, and the preview camera: all nodes of the scene.
    ASSERT_EQ(db->addModel(oxCName("tank.oxs")), 1u);
    ASSERT_EQ(db->addModel(oxCName("house.oxs")), 2u);
    oxCNode* out = db->getModel(1);
    ASSERT_NE(out, nullptr);
    // Leaves a house waiting in its cache while a tank is out, so both states are present when the
    // scene is cleared.
    db->freeModel(db->getModel(2));
    ASSERT_TRUE(db->showModel(1, false, 0, SHOW_DIST_GIVEN, 1, oxCVector3d(), -1,
                              oxCColour(255, 255, 255, 255), -2));

    // A cleared scene takes them all: the database holds none of them and starts again.
    scene->clear();
    EXPECT_EQ(db->getNumModels(), 1);
    EXPECT_EQ(db->getGroup(), nullptr);
    EXPECT_EQ(db->getOriginal(1), nullptr);
    // The group is made anew on demand, and numbering starts again at 1.
    ASSERT_EQ(db->addModel(oxCName("tank.oxs")), 1u);
    EXPECT_NE(db->getModel(1), nullptr);
    EXPECT_EQ(db->getGroup()->getParent(), scene.get());

    // The scene goes first: the database forgets it, and its own end deletes nothing more.
    scene.reset();
    EXPECT_EQ(db->getNumModels(), 1);
    EXPECT_EQ(db->addModel(oxCName("house.oxs")), uint32_t(-1)) << "no scene to read into";
    db.reset();

    // The database goes first (as it always could): it takes its nodes out of the scene.
    scene = std::make_unique<oxCScene>();
    db = std::make_unique<oxCDatabase>();
    db->initialize(scene.get(), rc);
    ASSERT_EQ(db->addModel(oxCName("tank.oxs")), 1u);
    oxCNode* instance = db->getModel(1);
    // The group, with the originals below it, leaves the scene, but the instance handed out
    // belongs to its user and remains as the only child.
    db.reset();
    EXPECT_EQ(scene->getNumChildren(), 1);
    EXPECT_EQ(scene->getFirstChild(), instance) << "an instance out stays";
    scene->clear();
}

// The move happens on a request for an instance, not when the map is added or found. It leaves the
// map first, then the database's group, then the other nodes.
TEST_F(Database, TheMapMovesToTheFrontOnceWithTheGroupBehindIt) {
    auto* first = new oxCGroup;
    scene->addChild(first);
    auto* map = new oxCMap;
    scene->addChild(map);
    scene->update(); // finds the map
    db->addModel(oxCName("tank.oxs"));
    ASSERT_NE(db->getModel(1), nullptr);
    EXPECT_EQ(scene->getFirstChild(), map);
    EXPECT_EQ(map->getNext(), db->getGroup());
    EXPECT_EQ(db->getGroup()->getNext(), first);
    // Once: a later order is left alone.
    map->swapWithNext();
    db->getModel(1);
    EXPECT_EQ(scene->getFirstChild(), db->getGroup());
}

TEST_F(Database, PreviewSelectsItsCameraAndWindowAndPutsThemBack) {
    db->addModel(oxCName("tank.oxs"));
    auto* eye = new oxCCamera;
    scene->addChild(eye);
    scene->selectCamera(eye);
    oxCWindow* mainWindow = rc->createWindow(oxCName("main"));
    rc->selectWindow(mainWindow);
    // Drops the selections made above, so the counts below cover the preview alone.
    rc->log().clear();
    ASSERT_TRUE(db->showModel(1, false, 30, SHOW_DIST_GIVEN, 2, oxCVector3d(1, 2, 3), -1,
                              oxCColour(255, 0, 0, 255), 4));
    auto* camera = static_cast<oxCCamera*>(scene->findNode(oxCName("dbCamera")));
    ASSERT_NE(camera, nullptr);
    EXPECT_TRUE(camera->getFlag(OX_CAMERA_OWN_WORLD));
    EXPECT_EQ(camera->getFieldOfView(), 75.0f);
    EXPECT_EQ(scene->getCamera(), eye);
    EXPECT_EQ(rc->getWindow(-1), mainWindow);
    const auto selected = rc->log().all("selectWindow");
    // One selection for the preview's window and one to put the caller's back.
    ASSERT_EQ(selected.size(), 2u);
    EXPECT_EQ(selected[0]->pointers[0], db->getWindow());
    EXPECT_EQ(rc->log().count("setDepthMode"), 1u);

    oxCNode* master = db->getOriginal(1);
    // The preview poses the original itself, not a copy. It is returned to the hidden group
    // afterwards but keeps the scale, position, rotation and palette it was given, so each preview
    // has to set them all afresh.
    EXPECT_EQ(master->getParent(), db->getGroup());
    EXPECT_TRUE(master->getOption(OX_NODE_HIDDEN));
    EXPECT_EQ(master->getScale(), oxCVector3d(1.5f, 1.5f, 1.5f));
    EXPECT_EQ(master->getTranslation(), oxCVector3d(1, 2, 3));
    EXPECT_EQ(master->getRotation(), oxCVector3d(0, 30, 0));
    EXPECT_EQ(master->getPaletteOverride(), 4);
    // With SHOW_DIST_GIVEN the recorded size is simply the 2 passed in; nothing is measured.
    EXPECT_EQ(db->getRecord(1)->preview_size, 2.0f);
    oxCNode* holder = camera->getFirstChild();
    EXPECT_EQ(holder->getTranslation(), oxCVector3d(0.0f, -1.0f, 8.6f));
    EXPECT_EQ(holder->getRotation(), oxCVector3d(-15, 0, 0));
    // The camera's children are the holder and then the light. Between previews the light stays
    // hidden and off, so it adds nothing to the main scene.
    auto* light = static_cast<oxCLight*>(holder->getNext());
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->getNodeType(), OX_NODE_TYPE_LIGHT);
    EXPECT_TRUE(light->getOption(OX_NODE_HIDDEN));
    EXPECT_EQ(light->getState(), OX_LIGHT_OFF);

    // A second preview reuses camera and light.
    ASSERT_TRUE(db->showModel(1, false, 0, SHOW_DIST_GIVEN, 1, oxCVector3d(), -1,
                              oxCColour(255, 0, 0, 255), -2));
    // Still the holder and the light; a preview that built its own would leave more.
    EXPECT_EQ(camera->getNumChildren(), 2);
    // The -2 clears the override of 4 that the first preview left on the original.
    EXPECT_EQ(master->getPaletteOverride(), 0);
}

TEST_F(Database, PreviewDrawsOnlyTheCamerasSubtreeIntoItsWindow) {
    // One triangle with corners (0,0,0), (1,0,0) and (0,1,0), so that the model yields a single
    // draw and has a box that is easy to work out.
    writeBytes("crate.oxs",
               "scene ( material ( name(\"wood\") )\n"
               "  mesh ( name(\"crate\") size(3,1) vertex(0,0,0,0,0) vertex(1,0,0,1,0)\n"
               "         vertex(0,1,0,0,1) face(0,1,2) ) )\n"
               "object ( node ( name(\"crate\") parent(\"scene\") ) part ( mesh(\"crate\") "
               "material(\"wood\") ) )\n");
    ASSERT_EQ(db->addModel(oxCName("crate.oxs")), 1u);
    // A model out in the scene, which the preview must not draw.
    oxCNode* out = db->getModel(1);
    ASSERT_NE(out, nullptr);
    auto* eye = new oxCCamera;
    scene->addChild(eye);
    scene->selectCamera(eye);
    rc->selectViewport(rc->createViewport(oxCName("main")));
    rc->setClipping(1, 255);
    oxCWindow* mainWindow = rc->createWindow(oxCName("main"));
    rc->selectWindow(mainWindow);
    rc->log().clear();
    ASSERT_TRUE(db->showModel(1, true, 0, SHOW_DIST_DIAGONAL, 0, oxCVector3d(), 0.5f,
                              oxCColour(255, 255, 255, 255), -2));
    const auto selects = rc->log().all("selectWindow");
    const auto draws = rc->log().all("drawMesh");
    ASSERT_EQ(selects.size(), 2u);
    ASSERT_EQ(draws.size(), 1u) << "the previewed model alone";
    // The sequence numbers place the draw between the two window selections, and so inside the
    // preview's window.
    EXPECT_GT(draws[0]->sequence, selects[0]->sequence);
    EXPECT_LT(draws[0]->sequence, selects[1]->sequence);
    EXPECT_EQ(draws[0]->pointers[0], scene->findMesh(oxCName("crate")));
    EXPECT_EQ(rc->getWindow(-1), mainWindow);
    EXPECT_EQ(scene->getCamera(), eye);
    // The diagonal of the model's own box (a unit right triangle) measured it.
    EXPECT_NEAR(db->getRecord(1)->preview_size, std::sqrt(2.0f), 1e-4f);
    EXPECT_FALSE(out->getOption(OX_NODE_HIDDEN));
}

TEST_F(Database, ListWritersAnswerFalseWhenTheWriteFails) {
    db->addModel(oxCName("tank.oxs"));
    // Puts one instance out, so that the trimmed list has an entry to write as well.
    db->getModel(1);
    for (bool trimmed : {false, true}) {
        ASSERT_TRUE(oxLoadKeywords());
        oxCScript s;
        // On Linux this device opens normally and then refuses every write as if the disk were
        // full. The failure thus appears only after openWrite has succeeded, and the writer's own
        // answer has to report it.
        ASSERT_TRUE(s.openWrite("/dev/full", false)); // takes nothing
        EXPECT_FALSE(trimmed ? db->writeScriptTrimed(&s) : db->writeScript(&s)) << trimmed;
    }
}
