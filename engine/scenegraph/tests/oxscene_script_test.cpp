// The scene script: its header, node blocks through the node type table, child mode, skipped
// cameras and folded dummies, the writer's choices, a whole scene of every node type through
// text, binary and text again, the team palette list, and what hostile scripts may not do (nest
// too deep, ask for too large an array, name a node in a way the text form cannot hold).
#include "oxarray.h"
#include "oxcamera.h"
#include "oxcoreerror.h"
#include "oxdummy.h"
#include "oxgroup.h"
#include "oxinstance.h"
#include "oxkeywords.h"
#include "oxlight.h"
#include "oxmap.h"
#include "oxmaterial.h"
#include "oxmesh.h"
#include "oxnodeiterator.h"
#include "oxobject.h"
#include "oxpalette.h"
#include "oxplane.h"
#include "oxscene.h"
#include "oxselectionbox.h"
#include "oxswitch.h"
#include "oxtexture.h"
#include "recordingcontext.h"
#include "resourcetest.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using oxtest::readBytes;
using oxtest::writeBytes;

namespace {

// Drives the scene's script readers and writers with short texts, temporary files and a few files
// from the stage folder. The helpers load the keyword table before creating a script, because a
// script's destructor unloads it, and they close the script by leaving its scope, so that a file
// can be read straight after it is written. A read takes either the whole scene or, given a parent
// node, merges the text below that node in child mode. Most tests then compare the resulting tree,
// registries, error code and messages with what the text asked for. Later tests cover the team
// palette list and the limits on depth, array size and names.
class SceneScript : public oxtest::ResourceTest {
  protected:
    // Reads text into the scene (whole, or merged under parent).
    static bool read(oxCScene& scene, const std::string& text, oxCNode* parent = nullptr,
                     oxScriptErrorLevel level = oxSCRIPTLEVEL_ALL, oxScriptError* error = nullptr) {
        return readText(
            text,
            [&](oxCScript* s) {
                s->setUserPtr(&scene);
                // Several tests pass the scene itself as the parent, which merges the text at top
                // level and still counts as child mode.
                return parent ? scene.readChildScript(s, parent) : scene.readScript(s);
            },
            &scene, level, error);
    }

    static bool readFile(oxCScene& scene, const char* file) {
        // Loaded anew on each call, because the script of the call before took the table with it
        // when it was destroyed.
        if (!oxLoadKeywords())
            return false;
        oxCScript s;
        return s.openRead(file, true) && scene.readScript(&s);
    }

    static bool writeFile(oxCScene& scene, const char* file, bool binary,
                          oxCNode* child = nullptr) {
        if (!oxLoadKeywords())
            return false;
        oxCScript s;
        if (!s.openWrite(file, binary))
            return false;
        // The script closes when the function returns, so a caller can read the file's bytes at
        // once.
        return child ? scene.writeChildScript(&s, child) : scene.writeScript(&s);
    }

    // The root itself is counted, so a scene with three nodes below it gives 4.
    static int countNodes(oxCNode& root) {
        oxCNodeIterator it;
        it.setRootNode(&root);
        int n = 0;
        for (oxCNode* x = it.findFirst(OX_NODE_TYPE_ANY); x; x = it.findNext())
            ++n;
        return n;
    }
};

// One small model used by several tests. It names things before they are used: the texture comes
// before the material that refers to it, the mesh and material before the object's part, and each
// parent before its children.
const char* const kModel =
    "scene (\n"
    "  texture ( name(\"paint\") file(\"paint.tga\") )\n"
    "  material ( name(\"steel\") texture(\"paint\") )\n"
    "  mesh ( name(\"hull\") size(3,1) vertex(0,0,0,0,0) vertex(1,0,0,1,0)\n"
    "         vertex(0,1,0,0,1) face(0,1,2) )\n"
    ")\n"
    "group ( node ( name(\"tank\") parent(\"scene\") ) )\n"
    "dummy ( node ( name(\"muzzle\") parent(\"tank\") translation(0,1,2) ) )\n"
    "object ( node ( name(\"body\") parent(\"tank\") )\n"
    "  part ( mesh(\"hull\") material(\"steel\") ) )\n";

} // namespace

TEST_F(SceneScript, RejectsAScriptThatIsNoSceneWithoutChangingIt) {
    // Four ways of not being a scene: another block first, a keyword with no bracket after it, a
    // bracket with no keyword, and a string where an entry should stand.
    for (const char* text :
         {"group ( node ( name(\"a\") ) )", "scene group ( )", "( )", "scene ( \"x\" )"}) {
        oxCScene scene;
        // A clock other than the default, so that a reader which reset the scene before failing
        // would be noticed.
        scene.setClock(100.0f);
        EXPECT_FALSE(read(scene, text)) << text;
        EXPECT_EQ(scene.getFirstChild(), nullptr) << text;
        EXPECT_EQ(scene.getNumTextures(), 0);
        EXPECT_EQ(scene.getClock(), 100.0f);
    }
}

TEST_F(SceneScript, HeaderEntriesSetTheSceneAndChildModeIgnoresTheEnvironment) {
    // time(90000) lies past the end of a day of 86400 seconds, so the clock wraps to 90000 - 86400
    // = 3600.
    const std::string header =
        "scene ( fog(on) fogcolour(10,20,30) fogoffset(2) fogdensity(0.5) fognear(3) fogfar(400)\n"
        "  grid(off) gridcolours(1,2,3 4,5,6 7,8,9 10,11,12) gridspacing(20,2,5)\n"
        "  reflection(40,50,60) ambientcolour(70,80,90) shadow(11,12,13) option(optionb)\n"
        "  time(90000) timeofday(1 1,1,1 2,2,2 3,3,3 4,4,4 5,5,5 6,6,6 7,7,7 8,8,8) )";
    for (bool child : {false, true}) {
        oxCScene scene;
        // The time-of-day entry starts with 1 and carries eight colours, which fill four fog and
        // four ambient values. Nothing is left for the reflection colours, so the one set here
        // must survive.
        scene.setTODReflectionColour(2, oxCColour(99, 99, 99, 255));
        ASSERT_TRUE(read(scene, header, child ? &scene : nullptr)) << child;
        // Clock and time of day are taken in both modes.
        EXPECT_EQ(scene.getClock(), 3600.0f);
        EXPECT_TRUE(scene.getFlag(OX_SCENE_TIME_OF_DAY));
        EXPECT_EQ(scene.getTODFogColour(3), oxCColour(4, 4, 4, 255));
        // The fifth colour of the entry is the first ambient one, directly after the four for fog.
        EXPECT_EQ(scene.getTODAmbientColour(0), oxCColour(5, 5, 5, 255));
        EXPECT_EQ(scene.getTODReflectionColour(2), oxCColour(99, 99, 99, 255)) << "n = 1 keeps it";
        // The environment only in a whole read.
        EXPECT_EQ(scene.getFogMode(), child ? 0 : 1);
        EXPECT_EQ(scene.getFogColour(),
                  child ? oxCColour(0, 0, 0, 255) : oxCColour(10, 20, 30, 255));
        EXPECT_EQ(scene.getFogFarZ(), child ? 100.0f : 400.0f);
        // The child column holds the values of a new scene: mode 2 here and a spacing of 10 below.
        EXPECT_EQ(scene.getGridMode(), child ? 2 : 0);
        EXPECT_EQ(scene.getAmbientColour(),
                  child ? oxCColour(0, 0, 0, 255) : oxCColour(70, 80, 90, 255));
        EXPECT_EQ(scene.getFlag(OX_SCENE_OPTION_B), !child);
        float half = 0, step = 0;
        int major = 0;
        scene.getGridSpacing(half, step, major);
        // The third number of gridspacing(20,2,5) is the one compared; the other two are fetched
        // because the getter returns them together.
        EXPECT_EQ(major, child ? 10 : 5);
        // The child mark must not outlast the read that set it.
        EXPECT_FALSE(scene.getFlag(OX_SCENE_CHILD_SCRIPT));
        // The scene node stays where it is.
        EXPECT_EQ(scene.getTranslation(), oxCVector3d());
    }
}

TEST_F(SceneScript, BadHeaderValuesFailOrAreStepped) {
    // At level ALL an error ends the read. At level NONE some errors are stepped over and the read
    // succeeds, yet the code is still reported. Other faults fail at either level, such as an
    // fogcolour with two values, and these can leave no code at all. Obsolete entries with
    // arguments are skipped whole, nested brackets included, and the group after them is still
    // read.
    const struct {
        const char* text;
        oxScriptErrorLevel level;
        bool ok;
        oxScriptError error;
    } cases[] = {
        {"scene ( timeofday(0 1,1,1) )", oxSCRIPTLEVEL_NONE, false, oxSCRIPTERROR_NONE},
        {"scene ( fog(default) )", oxSCRIPTLEVEL_ALL, false, oxSCRIPTERROR_VALUE},
        {"scene ( fog(default) )", oxSCRIPTLEVEL_NONE, true, oxSCRIPTERROR_VALUE},
        {"scene ( frobnicate )", oxSCRIPTLEVEL_ALL, false, oxSCRIPTERROR_TOKEN},
        {"scene ( frobnicate )", oxSCRIPTLEVEL_NONE, true, oxSCRIPTERROR_TOKEN},
        {"scene ( spacing(1,2,3) )", oxSCRIPTLEVEL_ALL, false, oxSCRIPTERROR_KEYWORD},
        {"scene ( obsoleteg )", oxSCRIPTLEVEL_NONE, false, oxSCRIPTERROR_KEYWORD},
        {"scene ( obsoletea(1 2 (3)) ) obsoletef(\"x\") group ( node ( name(\"g\") ) )",
         oxSCRIPTLEVEL_ALL, true, oxSCRIPTERROR_NONE},
        {"scene ( fogcolour(1,2) )", oxSCRIPTLEVEL_NONE, false, oxSCRIPTERROR_NONE},
        {"scene ( ) spacing ( node ( name(\"s\") ) )", oxSCRIPTLEVEL_ALL, false,
         oxSCRIPTERROR_KEYWORD},
    };
    for (const auto& c : cases) {
        oxCScene scene;
        oxScriptError error = oxSCRIPTERROR_NONE;
        // Result and error code are compared separately, because neither follows from the other: a
        // read may fail with no code, or succeed with one.
        EXPECT_EQ(read(scene, c.text, nullptr, c.level, &error), c.ok) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

TEST_F(SceneScript, AModelReadTwiceRenamesMaterialsAndMeshesAndSharesTextures) {
    oxCScene scene;
    ASSERT_TRUE(read(scene, kModel, &scene));
    // Emptied between the two reads, so the "  ignored" message looked for below must come from
    // the second.
    messages().clear();
    ASSERT_TRUE(read(scene, kModel, &scene));
    // A texture of a known name is shared, while materials and meshes of a known name are added
    // under a new one. Two reads therefore give one texture, two materials and two meshes.
    EXPECT_EQ(scene.getNumTextures(), 1);
    ASSERT_EQ(scene.getNumMaterials(), 2);
    ASSERT_EQ(scene.getNumMeshes(), 2);
    EXPECT_EQ(scene.getMaterial(1)->getName(), oxCName("steel1"));
    EXPECT_EQ(scene.getMesh(1)->getName(), oxCName("hull1"));
    // The second copy's material found its texture, the one of the first copy.
    EXPECT_EQ(scene.getMaterial(1)->getTexture(), scene.getTexture(0));
    EXPECT_NE(std::find(messages().begin(), messages().end(), "  ignored"), messages().end());
    // The second tree was renamed and linked under its own renamed root.
    oxCNode* tank1 = scene.findNode(oxCName("tank1"));
    ASSERT_NE(tank1, nullptr);
    // The second text still says parent("tank"). Both children must land under "tank1", the node
    // that name became in this read, and not under the first tank.
    ASSERT_EQ(tank1->getNumChildren(), 2);
    EXPECT_EQ(tank1->getFirstChild()->getName(), oxCName("muzzle1"));
    // The second copy's object refers to the renamed resources, the first to its own.
    auto* body = static_cast<oxCObject*>(scene.findNode(oxCName("body")));
    auto* body1 = static_cast<oxCObject*>(scene.findNode(oxCName("body1")));
    ASSERT_NE(body, nullptr);
    ASSERT_NE(body1, nullptr);
    EXPECT_EQ(body->getPart(0)->getMesh(), scene.getMesh(0));
    EXPECT_EQ(body->getPart(0)->getMaterial(), scene.getMaterial(0));
    // The part names "hull" and "steel", which in the second read were renamed "hull1" and
    // "steel1"; the references have to follow the renaming.
    EXPECT_EQ(body1->getPart(0)->getMesh(), scene.getMesh(1));
    EXPECT_EQ(body1->getPart(0)->getMaterial(), scene.getMaterial(1));
}

TEST_F(SceneScript, SkippedCamerasFoldedDummiesAndSwitchesSelectedFirst) {
    const std::string text =
        "scene ( )\n"
        "camera ( node ( name(\"eye\") parent(\"scene\") ) )\n"
        "group ( node ( name(\"tank\") parent(\"scene\") ) )\n"
        "dummy ( node ( name(\"muzzle\") parent(\"tank\") translation(0,1,2) ) )\n"
        "switch ( node ( name(\"lod\") parent(\"scene\") ) type(manual) )\n"
        "group ( node ( name(\"a\") parent(\"lod\") ) )\n"
        "group ( node ( name(\"b\") parent(\"lod\") ) )\n";
    {
        oxCScene scene;
        ASSERT_TRUE(read(scene, text));
        EXPECT_NE(scene.findNode(oxCName("eye")), nullptr);
        EXPECT_NE(scene.findNode(oxCName("muzzle")), nullptr);
        auto* lod = static_cast<oxCSwitch*>(scene.findNode(oxCName("lod")));
        ASSERT_NE(lod, nullptr);
        // The text makes no selection, so the reader selects the first child. The second is then
        // hidden.
        EXPECT_EQ(lod->getSelection(), 0);
        EXPECT_FALSE(lod->getChild(0)->getOption(OX_NODE_HIDDEN));
        EXPECT_TRUE(lod->getChild(1)->getOption(OX_NODE_HIDDEN));
    }
    oxCScene scene;
    // Set before reading, since both flags act while the blocks are read.
    scene.setFlag(OX_SCENE_SKIP_CAMERAS | OX_SCENE_FOLD_DUMMIES);
    ASSERT_TRUE(read(scene, text));
    EXPECT_EQ(scene.findNode(oxCName("eye")), nullptr);
    EXPECT_EQ(scene.findNode(oxCName("muzzle")), nullptr);
    oxCNode* tank = scene.findNode(oxCName("tank"));
    ASSERT_NE(tank, nullptr);
    // Folding leaves no node behind. The dummy's name and position move to its parent, where
    // getDummy finds them.
    EXPECT_EQ(tank->getFirstChild(), nullptr);
    oxCVector3d at;
    ASSERT_TRUE(tank->getDummy(oxCName("muzzle"), at));
    EXPECT_EQ(at, oxCVector3d(0, 1, 2));
}

TEST_F(SceneScript, TheOlderTerrainBlockIsReadByTheMapsConverter) {
    oxCScene scene;
    scene.setFlag(OX_SCENE_MAP_NO_IMAGES);
    std::string rows;
    // A grid of 8 cells has 9 points along each side, so rows and columns run from 0 to 8. The
    // height at each point is z + x.
    for (int z = 0; z <= 8; ++z) {
        rows += " heightrow(";
        rows += std::to_string(z);
        for (int x = 0; x <= 8; ++x) {
            rows += ',';
            rows += std::to_string(z + x);
        }
        rows += ")";
    }
    ASSERT_TRUE(read(scene, "scene ( ) terrain ( node ( name(\"old\") parent(\"scene\") )"
                            " size(8,0,8,8) scale(1)" +
                                rows + " )"));
    auto* map = static_cast<oxCMap*>(scene.findNode(oxCName("old")));
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->getNodeType(), OX_NODE_TYPE_MAP);
    EXPECT_EQ(map->getGridDim(), 8);
    // By the rule that built the rows, 3 + 2 = 5.
    EXPECT_EQ(map->getPointHeight(3, 2), 5);
}

TEST_F(SceneScript, ABlockWithoutParentHangsUnderTheChildScriptParent) {
    oxCScene scene;
    auto* holder = new oxCGroup;
    holder->rename(oxCName("holder"));
    scene.addChild(holder);
    // The block has no parent entry, so the node goes under the holder given to the read and not
    // under the scene.
    ASSERT_TRUE(read(scene, "scene ( ) instance ( node ( name(\"i\") ) )", holder));
    ASSERT_NE(holder->getFirstChild(), nullptr);
    EXPECT_EQ(holder->getFirstChild()->getNodeType(), OX_NODE_TYPE_INSTANCE);
}

TEST_F(SceneScript, WriterLeavesOutTheDatabaseGroupAndFogModesItCannotRead) {
    oxCScene scene;
    auto* cache = new oxCGroup;
    cache->rename(oxCName("dBaseGroup"));
    scene.addChild(cache);
    // This is the scene's only dummy, so the word missing from the text shows that the group's
    // children are left out along with it.
    cache->addChild(new oxCDummy);
    auto* kept = new oxCGroup;
    kept->rename(oxCName("kept"));
    scene.addChild(kept);
    // A fog mode for which the script has no word. The writer leaves the entry out, so that the
    // file it produces can still be read.
    scene.setFogMode(2);
    ASSERT_TRUE(writeFile(scene, "out.oxs", false));
    const std::string text = readBytes("out.oxs");
    EXPECT_EQ(text.find("dBaseGroup"), std::string::npos);
    EXPECT_EQ(text.find("dummy"), std::string::npos);
    EXPECT_NE(text.find("\"kept\""), std::string::npos);
    EXPECT_EQ(text.find("fog("), std::string::npos);
    EXPECT_EQ(text.find("fog ("), std::string::npos);
    oxCScene back;
    EXPECT_TRUE(readFile(back, "out.oxs"));
}

TEST_F(SceneScript, ChildModeWritesTheSubtreeWithTheResourcesItUses) {
    oxCScene scene;
    ASSERT_TRUE(read(scene, kModel, &scene));
    // A resource nothing below the tank uses is left out.
    oxCMaterial* unused = scene.createMaterial();
    unused->getName().setString("unused");
    scene.addMaterial(unused);
    oxCNode* tank = scene.findNode(oxCName("tank"));
    ASSERT_NE(tank, nullptr);
    // Writes the tank and what lies below it. The unused material lies outside that, and so do the
    // environment entries.
    ASSERT_TRUE(writeFile(scene, "tank.oxs", false, tank));
    const std::string text = readBytes("tank.oxs");
    EXPECT_EQ(text.find("unused"), std::string::npos);
    EXPECT_EQ(text.find("fogcolour"), std::string::npos);
    EXPECT_NE(text.find("parent(\"scene\")"), std::string::npos);
    oxCScene back;
    // Read as a whole scene, which shows that the file stands on its own: its top node names the
    // scene as its parent.
    ASSERT_TRUE(readFile(back, "tank.oxs"));
    EXPECT_NE(back.findNode(oxCName("muzzle")), nullptr);
}

TEST_F(SceneScript, EveryNodeTypeRoundTripsThroughTextAndBinary) {
    oxCFile::addPath((std::string(JX_STAGE_DIR) + "/WorldData/User").c_str());
    oxCFile::addPath((std::string(JX_STAGE_DIR) + "/GfxData/Common/oxTexture").c_str());
    oxCScene scene;
    {
        // The inner scope destroys this script, and the keyword table with it, before the helper
        // below loads the table for its own script.
        oxCScript s;
        ASSERT_TRUE(oxLoadKeywords());
        ASSERT_TRUE(s.openRead("current\\level01.qlv.map", false));
        ASSERT_TRUE(scene.readScript(&s));
    }
    ASSERT_NE(scene.findNode(oxCName("terrain")), nullptr);
    // Merged in child mode, so the resources join the level just read without replacing its
    // environment.
    ASSERT_TRUE(read(scene,
                     "scene ( material ( name(\"steel\") )\n"
                     "  mesh ( name(\"hull\") size(3,1) vertex(0,0,0,0,0) vertex(1,0,0,1,0)\n"
                     "         vertex(0,1,0,0,1) face(0,1,2) ) )",
                     &scene));
    // The flags make the writer produce the timeofday and option(optiona) entries that are
    // searched for in the text.
    scene.setFlag(OX_SCENE_TIME_OF_DAY | OX_SCENE_OPTION_A);
    scene.setFogMode(1);

    auto* group = new oxCGroup;
    group->rename(oxCName("base"));
    scene.addChild(group);
    auto* array = new oxCArray;
    array->rename(oxCName("fence"));
    array->setDimensions(4, 1, 2);
    array->setSpacing(oxCVector3d(1.5f, 0, -2));
    array->setFlag(OX_ARRAY_CENTRED);
    group->addChild(array);
    auto* post = new oxCDummy;
    post->rename(oxCName("post"));
    post->setFlag(OX_DUMMY_INVISIBLE);
    array->addChild(post);
    auto* lod = new oxCSwitch;
    lod->rename(oxCName("lod"));
    lod->setType(OX_SWITCH_LOD);
    lod->setLodScale(12.5f);
    lod->setDuration(3);
    group->addChild(lod);
    auto* instance = new oxCInstance;
    instance->rename(oxCName("near"));
    lod->addChild(instance);
    auto* camera = new oxCCamera;
    camera->rename(oxCName("eye"));
    camera->setFieldOfView(60);
    scene.addChild(camera);
    auto* light = new oxCLight;
    light->rename(oxCName("lamp"));
    scene.addChild(light);
    auto* water = new oxCPlane;
    water->rename(oxCName("water"));
    group->addChild(water);
    auto* hull = new oxCObject;
    hull->rename(oxCName("hull"));
    hull->setClippingPlane(oxCName("water"));
    // The mesh and the object may both be called "hull", because resources and nodes are looked up
    // separately.
    hull->addPart(scene.findMesh(oxCName("hull")), scene.findMaterial(oxCName("steel")));
    group->addChild(hull);
    auto* selection = new oxCSelectionBox;
    selection->rename(oxCName("selected"));
    selection->setSize(oxCVector3d(2, 3, 4));
    hull->addChild(selection);

    ASSERT_TRUE(writeFile(scene, "level.oxs", false));
    // Kept in memory because the last write uses the same file name.
    const std::string first = readBytes("level.oxs");
    for (const char* keyword : {"map (", "group (", "array (", "dummy (", "switch (", "instance (",
                                "camera (", "light (", "plane (", "object (", "selectionbox (",
                                "material (", "mesh (", "timeofday(", "option(optiona)"})
        EXPECT_NE(first.find(keyword), std::string::npos) << keyword;

    oxCScene second;
    ASSERT_TRUE(readFile(second, "level.oxs"));
    ASSERT_TRUE(writeFile(second, "level.oxb", true));
    oxCScene third;
    ASSERT_TRUE(readFile(third, "level.oxb"));
    ASSERT_TRUE(writeFile(third, "level.oxs", false));
    // From text to a scene, to binary, to a scene and back to text: equal bytes mean that neither
    // form lost or reordered anything the writer puts out.
    EXPECT_EQ(readBytes("level.oxs"), first);
    auto* map = static_cast<oxCMap*>(third.findNode(oxCName("terrain")));
    // Heights are compared on points along a diagonal of the grid, every eighth from (0, 128) to
    // (128, 0), so both coordinates vary.
    auto* original = static_cast<oxCMap*>(scene.findNode(oxCName("terrain")));
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->getGridDim(), 128);
    // The heights came back through the map's images.
    for (int i = 0; i <= 128; i += 8)
        EXPECT_EQ(map->getHeight(i, 128 - i), original->getHeight(i, 128 - i)) << i;
    auto* fence = static_cast<oxCArray*>(third.findNode(oxCName("fence")));
    ASSERT_NE(fence, nullptr);
    int x = 0, y = 0, z = 0;
    fence->getDimensions(&x, &y, &z);
    // Dimensions 4, 1 and 2 packed into one number: 400 + 10 + 2 = 412.
    EXPECT_EQ(x * 100 + y * 10 + z, 412);
    EXPECT_TRUE(fence->getFlag(OX_ARRAY_CENTRED));
    auto* readHull = static_cast<oxCObject*>(third.findNode(oxCName("hull")));
    ASSERT_NE(readHull, nullptr);
    ASSERT_EQ(readHull->getNumParts(), 1);
    EXPECT_EQ(readHull->getPart(0)->getMesh(), third.findMesh(oxCName("hull")));
    // The script holds just the plane's name; the look-up in the new scene must give the new
    // scene's own plane.
    EXPECT_EQ(readHull->getClippingPlane(), third.findNode(oxCName("water")));
}

// ---- team palettes ------------------------------------------------------------------------------

TEST_F(SceneScript, TeamPaletteListAppendsNamedPalettesAndFillsTheContext) {
    oxCScene scene;
    // Present before the read, which has to append to it. With the two palettes from the text that
    // makes three.
    scene.addTeamPalette(new oxCPalette(2));
    // The order of the entries matters: "red" comes after its size and is kept, while "blue" comes
    // before its size and is lost.
    const char* text = "( palette ( size(2) name(\"red\") colour(200,0,0) colour(100,0,0) )\n"
                       "  palette ( name(\"blue\") size(3) colour(0,0,200) ) )";
    ASSERT_TRUE(readText(text, [&](oxCScript* s) { return scene.readTeamPaletteScript(s); }));
    ASSERT_EQ(scene.getNumTeamPalettes(), 3);
    EXPECT_EQ(*scene.getTeamPaletteName(1), oxCName("red"));
    EXPECT_EQ(scene.getTeamPalette(1)->getColour(1), oxCColour(100, 0, 0, 255));
    // A size entry names the palette afresh.
    EXPECT_EQ(*scene.getTeamPaletteName(2), oxCName("UNNAMED"));
    EXPECT_EQ(scene.getTeamPalette(2)->getSize(), 3);
    EXPECT_EQ(scene.getTeamPalette(2)->getColour(0), oxCColour(0, 0, 200, 255));
    // The context's list is cleared once and filled with all three palettes, including the one
    // that was there before the read.
    EXPECT_EQ(rc->log().count("addTeamPalette"), 3u);
    EXPECT_EQ(rc->log().count("clearTeamPalettes"), 1u);
    // The context now holds the current palettes, so the mark is taken back.
    EXPECT_FALSE(scene.getTeamPalettesChanged());

    ASSERT_TRUE(writeFile(scene, "unused.oxs", false)); // the scene script does not hold them
    ASSERT_TRUE(oxLoadKeywords());
    {
        // The scope closes the file before it is read back, and unloads the keyword table, which
        // is therefore loaded again below.
        oxCScript s;
        ASSERT_TRUE(s.openWrite("teams.oxp", false));
        ASSERT_TRUE(scene.writeTeamPaletteScript(&s));
    }
    oxCScene back;
    ASSERT_TRUE(oxLoadKeywords());
    {
        oxCScript s;
        ASSERT_TRUE(s.openRead("teams.oxp", true));
        ASSERT_TRUE(back.readTeamPaletteScript(&s));
    }
    ASSERT_EQ(back.getNumTeamPalettes(), 3);
    EXPECT_EQ(*back.getTeamPaletteName(1), oxCName("red"));
    EXPECT_EQ(back.getTeamPalette(1)->getColour(0), oxCColour(200, 0, 0, 255));
}

TEST_F(SceneScript, PaletteBlocksWithoutAUsableSizeAreErrors) {
    // The last column counts the palettes that stay. A colour before the size is an error that
    // level NONE steps over, and the palette is still made. Sizes 0 and 257 are refused while 256
    // is accepted. A colour with two values fails at either level and drops its unfinished
    // palette. A list with no closing bracket fails too, but keeps the palette whose block was
    // complete. One colour more than the size is no error.
    const struct {
        const char* text;
        oxScriptErrorLevel level;
        bool ok;
        int palettes;
    } cases[] = {
        {"( palette ( colour(1,2,3) size(1) ) )", oxSCRIPTLEVEL_ALL, false, 0},
        {"( palette ( colour(1,2,3) size(1) ) )", oxSCRIPTLEVEL_NONE, true, 1},
        {"( palette ( name(\"x\") ) )", oxSCRIPTLEVEL_ALL, false, 0},
        {"( palette ( name(\"x\") ) )", oxSCRIPTLEVEL_NONE, true, 0},
        {"( palette ( size(0) ) )", oxSCRIPTLEVEL_ALL, false, 0},
        {"( palette ( size(257) ) )", oxSCRIPTLEVEL_NONE, true, 0},
        {"( palette ( size(256) ) )", oxSCRIPTLEVEL_ALL, true, 1},
        {"( palette ( size(1) colour(1,2) ) )", oxSCRIPTLEVEL_NONE, false, 0},
        {"( palette ( size(1) ) ", oxSCRIPTLEVEL_NONE, false, 1}, // what was read stays
        {"palette ( size(1) )", oxSCRIPTLEVEL_NONE, false, 0},
        {"( palette ( size(1) colour(1,2,3) colour(4,5,6) ) )", oxSCRIPTLEVEL_ALL, true, 1},
    };
    for (const auto& c : cases) {
        oxCScene scene;
        EXPECT_EQ(readText(
                      c.text, [&](oxCScript* s) { return scene.readTeamPaletteScript(s); }, nullptr,
                      c.level),
                  c.ok)
            << c.text;
        EXPECT_EQ(scene.getNumTeamPalettes(), c.palettes) << c.text;
    }
}

TEST_F(SceneScript, OurTeamPaletteListHoldsNinePalettes) {
    // This test reads the list from the stage folder instead of a text of its own, so a change to
    // that file shows up here.
    oxCFile::addPath((std::string(JX_STAGE_DIR) + "/GfxData/Common/oxModels").c_str());
    ASSERT_TRUE(oxLoadKeywords());
    oxCScene scene;
    oxCScript s;
    ASSERT_TRUE(s.openRead("teamcolours.oxp", true));
    ASSERT_TRUE(scene.readTeamPaletteScript(&s));
    ASSERT_EQ(scene.getNumTeamPalettes(), 9);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(scene.getTeamPalette(i)->getSize(), 8) << i;
}

TEST_F(SceneScript, WritersAnswerFalseWhenTheWriteFails) {
    oxCScene scene;
    ASSERT_TRUE(read(scene, kModel, &scene));
    // Gives the palette writer something to write.
    scene.addTeamPalette(new oxCPalette(4));
    // A device that takes nothing: every write fails.
    const struct {
        const char* what;
        // Plain function pointers are enough, because the lambdas capture nothing and get the
        // scene as an argument.
        bool (*write)(oxCScene&, oxCScript*);
    } cases[] = {
        {"scene", [](oxCScene& s, oxCScript* out) { return s.writeScript(out); }},
        {"child",
         [](oxCScene& s, oxCScript* out) {
             return s.writeChildScript(out, s.findNode(oxCName("tank")));
         }},
        {"palettes", [](oxCScene& s, oxCScript* out) { return s.writeTeamPaletteScript(out); }},
    };
    for (const auto& c : cases) {
        // Loaded inside the loop, since the script of each pass unloads the table when the pass
        // ends.
        ASSERT_TRUE(oxLoadKeywords());
        oxCScript s;
        ASSERT_TRUE(s.openWrite("/dev/full", false));
        EXPECT_FALSE(c.write(scene, &s)) << c.what;
    }
}

namespace {

// The name of the chain's node i.
std::string chainName(int i) {
    return std::string("n").append(std::to_string(i));
}

// A chain of groups, each the parent of the next: "n0" under the scene, then n1 under n0, ...
std::string chainScript(int levels) {
    // Each parent is written before its child. Three levels give n0 under the scene, n1 under n0
    // and n2 under n1, so the last node lies as deep as the number asked for.
    std::string text = "scene ( )\n";
    for (int i = 0; i < levels; ++i) {
        text += "group ( node ( name(\"";
        text += chainName(i);
        text += "\") parent(\"";
        text += i == 0 ? std::string("scene") : chainName(i - 1);
        text += "\") ) )\n";
    }
    return text;
}

int depthOf(oxCNode* node) {
    // Counts the steps up to the node without a parent: the scene is at 0 and n0 at 1. A null node
    // gives 0.
    int depth = 0;
    for (oxCNode* n = node; n && n->getParent(); n = n->getParent())
        ++depth;
    return depth;
}

TEST_F(SceneScript, AChainIsReadAndCopiedToTheDepthLimitAndADeeperOneIsRefused) {
    {
        oxCScene scene;
        ASSERT_TRUE(read(scene, chainScript(oxCNode::kMaxDepth)));
        // Numbering starts at 0, so the node at depth kMaxDepth bears the number kMaxDepth - 1.
        oxCNode* deepest = scene.findNode(oxCName(chainName(oxCNode::kMaxDepth - 1).c_str()));
        ASSERT_NE(deepest, nullptr);
        EXPECT_EQ(depthOf(deepest), oxCNode::kMaxDepth);
        scene.update(); // the frame passes walk the whole depth
        scene.getBoundingBox();
        // The copy has the same depth, in the same order.
        oxCNode* copy = scene.duplicateTree(*scene.getFirstChild());
        ASSERT_NE(copy, nullptr);
        scene.addChild(copy);
        oxCNode* n = copy;
        // Starts at 1 because the copy's top node is itself a level.
        int levels = 1;
        while (n->getFirstChild()) {
            n = n->getFirstChild();
            ++levels;
        }
        EXPECT_EQ(levels, oxCNode::kMaxDepth);
        // Two chains of full depth and the scene node, which the count includes.
        EXPECT_EQ(countNodes(scene), 2 * oxCNode::kMaxDepth + 1);
    }
    // One level more, and a chain so deep that a recursive pass over it would overflow the
    // stack: refused at the node that goes too deep, with a message.
    for (int levels : {oxCNode::kMaxDepth + 1, 100000}) {
        SCOPED_TRACE(levels);
        oxCScene scene;
        messages().clear();
        oxScriptError error = oxSCRIPTERROR_NONE;
        EXPECT_FALSE(read(scene, chainScript(levels), nullptr, oxSCRIPTLEVEL_ALL, &error));
        EXPECT_EQ(error, oxSCRIPTERROR_VALUE);
        ASSERT_FALSE(messages().empty());
        // Node n0 lies at depth 1, so the first node past the limit is the one numbered kMaxDepth.
        // The message has to name it, however long the rest of the chain is.
        EXPECT_EQ(messages().back(), "node n" + std::to_string(oxCNode::kMaxDepth) +
                                         " is nested deeper than " +
                                         std::to_string(oxCNode::kMaxDepth) + " levels");
        // The kMaxDepth nodes read before the refusal, and the scene.
        EXPECT_EQ(countNodes(scene), oxCNode::kMaxDepth + 1) << "what was read stays";
        // The part that was kept must still be a tree the frame pass can walk.
        scene.update();
    }
    // A child script counts the levels above its parent too.
    oxCScene scene;
    ASSERT_TRUE(read(scene, chainScript(10)));
    oxCNode* n9 = scene.findNode(oxCName("n9"));
    // Node n9 lies at depth 10, and "scene" in a child script stands for it. A chain of kMaxDepth
    // - 9 would reach kMaxDepth + 1 and is refused; one of kMaxDepth - 10 ends exactly at the
    // limit.
    EXPECT_FALSE(read(scene, chainScript(oxCNode::kMaxDepth - 9), n9));
    EXPECT_TRUE(read(scene, chainScript(oxCNode::kMaxDepth - 10), n9));
}

TEST_F(SceneScript, AParentEntryFindsTheNodeThatATreeWalkWouldFind) {
    // Two nodes named "twin" before the script: the first in tree order is the parent, as is
    // the first match of a pattern; a node of the script is found under the name it bears.
    oxCScene scene;
    for (const char* name : {"twin", "twin", "other"}) {
        auto* g = new oxCGroup;
        g->rename(oxCName(name));
        scene.addChild(g);
    }
    // Children keep the order in which they were added, so this is the first of the twins.
    oxCNode* firstTwin = scene.getFirstChild();
    ASSERT_TRUE(read(scene, "scene ( )\n"
                            "group ( node ( name(\"kid\") parent(\"twin\") ) )\n"
                            "group ( node ( name(\"any\") parent(\"oth*\") ) )\n"
                            "group ( node ( name(\"grandkid\") parent(\"kid\") ) )\n"
                            "group ( node ( name(\"top\") parent(\"scene\") ) )\n"));
    oxCNode* kid = scene.findNode(oxCName("kid"));
    ASSERT_NE(kid, nullptr);
    EXPECT_EQ(kid->getParent(), firstTwin);
    // Two steps on from the first twin stands "other", the node that the pattern "oth*" matches.
    EXPECT_EQ(scene.findNode(oxCName("any"))->getParent(), firstTwin->getNext()->getNext());
    EXPECT_EQ(scene.findNode(oxCName("grandkid"))->getParent(), kid);
    EXPECT_EQ(scene.findNode(oxCName("top"))->getParent(), &scene);
}

TEST_F(SceneScript, ArraySizesAboveTheCellLimitAreErrors) {
    // The limit is on the product: 64 * 64 and 16 * 16 * 16 are exactly 4096, while 65 * 64 = 4160
    // is over. 65536 * 65536 is 2 to the power 32, which would wrap to 0 in 32 bits and pass, so
    // the test must not rely on such a product. Sizes below 1 are not errors.
    const struct {
        const char* size;
        bool accepted;
    } cases[] = {
        {"4096,1,1", true},       {"64,64,1", true},   {"16,16,16", true},
        {"4097,1,1", false},      {"65,64,1", false},  {"2147483647,1,1", false},
        {"65536,65536,1", false}, {"-5,0,4096", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        oxCScene scene;
        messages().clear();
        oxScriptError error = oxSCRIPTERROR_NONE;
        const std::string text =
            std::string("scene ( )\narray ( node ( name(\"fence\") ) size(") + c.size + ") )\n";
        EXPECT_EQ(read(scene, text, nullptr, oxSCRIPTLEVEL_ALL, &error), c.accepted);
        // An accepted size leaves no error or message to check.
        if (c.accepted)
            continue;
        EXPECT_EQ(error, oxSCRIPTERROR_VALUE);
        ASSERT_FALSE(messages().empty());
        EXPECT_NE(messages().back().find("more than 4096 cells"), std::string::npos)
            << messages().back();
    }
    oxCArray array;
    // The same limit holds for a direct call, which answers false instead of raising a script
    // error.
    EXPECT_FALSE(array.setDimensions(4097, 1, 1));
    int x = 0, y = 0, z = 0;
    array.getDimensions(&x, &y, &z);
    // A new array is 1 by 1 by 1, so a product of 1 shows that nothing of the refused size was
    // stored.
    EXPECT_EQ(x * y * z, 1) << "a refused size leaves the grid as it was";
}

TEST_F(SceneScript, ANameTheTextFormCannotHoldIsRefusedAtWriteAndAnyOtherReadsBack) {
    // Static, because a lambda without captures can still use it. It outlives the test, so it is
    // emptied first.
    static std::vector<std::string> errors;
    errors.clear();
    oxSetCoreErrorCallback([](const char* m) { errors.push_back(m); });
    // Every byte but the three the text form cannot hold reads back as written.
    std::string every;
    // Starts at 1, as 0 would end the string, and stops before 255. Without the quote, the line
    // feed and the 26 capitals, 226 bytes remain.
    for (int b = 1; b < 255; ++b)
        if (b != '"' && b != '\n' && !(b >= 'A' && b <= 'Z')) // names are kept lower case
            every += char(b);
    // The bytes are cut into names of at most 31: seven full ones cover 217 bytes, and an eighth
    // takes the last 9.
    for (size_t at = 0; at < every.size(); at += 31) {
        const std::string name = every.substr(at, 31);
        for (bool binary : {false, true}) {
            oxCScene scene;
            auto* group = new oxCGroup;
            group->rename(oxCName(name.c_str()));
            scene.addChild(group);
            ASSERT_TRUE(writeFile(scene, "named.oxs", binary));
            oxCScene back;
            ASSERT_TRUE(readFile(back, "named.oxs")) << binary;
            ASSERT_NE(back.getFirstChild(), nullptr);
            // The node is fetched by position and its name compared as plain text, so no look-up
            // has to cope with the odd characters.
            EXPECT_EQ(std::string(back.getFirstChild()->getName().getString()), name) << binary;
        }
    }
    EXPECT_TRUE(errors.empty());
    // A quote, a line feed or the byte 255: refused in the text form with a clear error; the
    // binary form holds them.
    for (const char* name : {"say \"hi\"", "two\nlines",
                             "\xff"
                             "end"}) {
        // The third name is joined from two literals because a hex escape runs on as long as hex
        // digits follow: written in one piece, the "e" of "end" would become part of it.
        SCOPED_TRACE(name);
        oxCScene scene;
        auto* group = new oxCGroup;
        group->rename(oxCName(name));
        scene.addChild(group);
        // Emptied for each name, so that one refused write must report exactly one error.
        errors.clear();
        EXPECT_FALSE(writeFile(scene, "named.oxs", false));
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find("the text form cannot hold"), std::string::npos) << errors[0];
        // The same scene goes into the binary form, which shows that the refusal concerns the text
        // form and not the name as such.
        ASSERT_TRUE(writeFile(scene, "named.oxb", true));
        oxCScene back;
        ASSERT_TRUE(readFile(back, "named.oxb"));
        ASSERT_NE(back.getFirstChild(), nullptr);
        EXPECT_STREQ(back.getFirstChild()->getName().getString(), name);
    }
    // The callback is global, so it is taken out again before other tests run.
    oxSetCoreErrorCallback(nullptr);
}

} // namespace
