// The node block of the token scripts: a round trip in text and binary form, unique names and
// their messages, linking under the named parent (or the scene, or the child-script parent),
// option handling, and the text dump of a node.
#include "oxfile.h"
#include "oxkeywords.h"
#include "oxnode.h"
#include "oxscene.h"
#include "oxscript.h"
#include "testnodes.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using oxtest::readBytes;
using oxtest::TestAnimatedNode;
using oxtest::TestNode;
using oxtest::TestScene;
using oxtest::writeBytes;

namespace {

// Tests write scripts into a temporary directory and run them through write() and read(). The
// message and error callbacks are lambdas without captures, so what they collect lives in static
// members, which SetUp empties before each test.
class oxCNodeScript : public oxtest::TempDirTest {
  protected:
    void SetUp() override {
        TempDirTest::SetUp();
        oxCFile::addPath((std::string(JX_STAGE_DIR) + "/Symbols").c_str());
        messages.clear();
        errors.clear();
    }
    void TearDown() override {
        // The name callback is static and would otherwise go on changing names in later tests.
        oxCNode::setNameVerificationCallback(nullptr);
        TempDirTest::TearDown();
    }

    // Gives false when the keywords, the file or the script itself fails. With a childRoot it
    // writes that subtree alone, otherwise the whole scene. The script object is local, so it is
    // gone before the caller looks at the file.
    static bool write(oxCScene& scene, const char* file, bool binary,
                      oxCNode* childRoot = nullptr) {
        if (!oxLoadKeywords())
            return false;
        oxCScript s;
        if (!s.openWrite(file, binary))
            return false;
        return childRoot ? scene.writeChildScript(&s, childRoot) : scene.writeScript(&s);
    }

    // Opens text and binary files with the same call. With a childParent the script is merged
    // below that node. The error code is copied out at the end because the script object does not
    // outlive the call, and a false result can come with no error code at all.
    static bool read(oxCScene& scene, const char* file, oxCNode* childParent = nullptr,
                     oxScriptErrorLevel level = oxSCRIPTLEVEL_ALL) {
        if (!oxLoadKeywords())
            return false;
        oxCScript s;
        if (!s.openRead(file, true))
            return false;
        s.setErrorLevel(level);
        s.setMessageCallback([](const char* m) { messages.push_back(m); });
        s.setErrorCallback([](const char* m) { errors.push_back(m); });
        lastError = s.getError();
        const bool ok = childParent ? scene.readChildScript(&s, childParent) : scene.readScript(&s);
        lastError = s.getError();
        return ok;
    }

    static inline std::vector<std::string> messages;
    static inline std::vector<std::string> errors;
    // Changed only by a read() that gets its file open; otherwise it keeps the value of an earlier
    // call.
    static inline oxScriptError lastError = oxSCRIPTERROR_NONE;
};

// A tank with a turret and a barrel, every node-block field given a value that is not the default.
void buildTank(oxCScene& scene) {
    TestNode* tank = new TestNode(OX_NODE_TYPE_GROUP, "tank");
    TestNode* turret = new TestNode(OX_NODE_TYPE_GROUP, "turret");
    TestNode* barrel = new TestNode(OX_NODE_TYPE_GROUP, "barrel");
    scene.addChild(tank);
    tank->addChild(turret);
    turret->addChild(barrel);
    tank->setTranslation(oxCVector3d(1.5f, -2.0f, 300.25f), OX_TRANSFORM_SET);
    tank->setRotation(oxCVector3d(0.0f, 45.5f, -10.0f), OX_TRANSFORM_SET);
    tank->setScale(oxCVector3d(2.0f, 2.0f, 0.5f), OX_TRANSFORM_SET);
    tank->setPivot(oxCVector3d(0.0f, 0.25f, 0.0f), OX_TRANSFORM_SET);
    tank->setAltitude(0.75f);
    // 0x20000 is the 131072 that the script shows in collision(131072,6).
    tank->setCollisionObjectMask(0x20000);
    tank->setCollisionTargetMask(6);
    tank->setCollisionMethod(OX_COLLISION_BOX);
    // OX_NODE_DRAW_COLLISION is a debug option that the script does not carry: it appears neither
    // in the expected text nor among the options read back.
    tank->setOption(OX_NODE_ON_GROUND | OX_NODE_ALIGN_TO_GROUND | OX_NODE_HIDDEN |
                    OX_NODE_REFLECTED | OX_NODE_REVERSED_CLIP | OX_NODE_DRAW_COLLISION);
    tank->setShadowMode(oxSHADOW_SIMPLE);
    tank->setPaletteOverride(3);
    turret->setTarget(oxCName("barrel"));
    // There is no node of this name either, but unlike an unresolved target a clipping plane is
    // written by name alone.
    turret->setClippingPlane(oxCName("water"));
    turret->setOption(OX_NODE_BRIDGE | OX_NODE_OPTION_40);
    barrel->setTarget(oxCName("nowhere")); // does not resolve: not written
}

} // namespace

// The scene goes to text, from there into a second scene, then to binary, into a third scene and
// back to text. Only if both formats keep each value does the last text equal the first.
TEST_F(oxCNodeScript, TextAndBinaryRoundTripsGiveTheSameScript) {
    TestScene scene;
    buildTank(scene);
    ASSERT_TRUE(write(scene, "tank.oxs", false));
    const std::string text = readBytes("tank.oxs");
    // The order of the entries is part of the format checked here. The scene is named "scene" as
    // parent, numbers have ten decimals, and pickable appears although buildTank never sets it,
    // because nodes start with it.
    const std::string expectedStart = "group (\n"
                                      "\tnode (\n"
                                      "\t\tname(\"tank\")\n"
                                      "\t\tparent(\"scene\")\n"
                                      "\t\ttranslation(1.5000000000,-2.0000000000,300.2500000000)\n"
                                      "\t\trotation(0.0000000000,45.5000000000,-10.0000000000)\n"
                                      "\t\tscale(2.0000000000,2.0000000000,0.5000000000)\n"
                                      "\t\tpivot(0.0000000000,0.2500000000,0.0000000000)\n"
                                      "\t\taltitude(0.7500000000)\n"
                                      "\t\tcollision(131072,6)\n"
                                      "\t\tcollisionmethod(1)\n"
                                      "\t\toptions(pickable)\n"
                                      "\t\toptions(hidden)\n"
                                      "\t\toptions(onground)\n"
                                      "\t\toptions(aligntoground)\n"
                                      "\t\tshadow(1)\n"
                                      "\t\toptions(reflection)\n"
                                      "\t\toptions(reverseclip)\n"
                                      "\t\tpalette(3)\n"
                                      "\t\t)\n"
                                      "\t)\n";
    EXPECT_EQ(text.substr(0, expectedStart.size()), expectedStart);
    EXPECT_NE(text.find("\t\tname(\"turret\")\n\t\tparent(\"tank\")\n\t\ttarget(\"barrel\")\n"
                        "\t\tplane(\"water\")\n"),
              std::string::npos);
    // The turret's OX_NODE_OPTION_40 is written as userflag. The shadow entry is written even for
    // the default 0, and it stands between the options.
    EXPECT_NE(
        text.find(
            "\t\toptions(pickable)\n\t\toptions(userflag)\n\t\tshadow(0)\n\t\toptions(bridge)\n"),
        std::string::npos);
    EXPECT_EQ(text.find("nowhere"), std::string::npos);

    TestScene fromText;
    ASSERT_TRUE(read(fromText, "tank.oxs"));
    ASSERT_TRUE(write(fromText, "tank.oxb", true));
    // The explicit length keeps the closing zero byte in the comparison; a string built from the
    // literal alone would stop after three characters.
    EXPECT_EQ(readBytes("tank.oxb").substr(0, 4), std::string("OXB\0", 4));
    TestScene fromBinary;
    ASSERT_TRUE(read(fromBinary, "tank.oxb"));
    ASSERT_TRUE(write(fromBinary, "again.oxs", false));
    EXPECT_EQ(readBytes("again.oxs"), text);

    oxCNode* tank = fromBinary.findNode(oxCName("tank"));
    oxCNode* turret = fromBinary.findNode(oxCName("turret"));
    oxCNode* barrel = fromBinary.findNode(oxCName("barrel"));
    ASSERT_TRUE(tank && turret && barrel);
    EXPECT_EQ(tank->getParent(), &fromBinary);
    EXPECT_EQ(barrel->getParent(), turret);
    EXPECT_EQ(turret->getTarget(), barrel);
    // The two collision list flags were never set as options. They follow from the masks in the
    // collision entry, which also put the tank in the scene's object and target lists. Comparing
    // the whole value shows that nothing else was added.
    EXPECT_EQ(tank->getOptions(),
              uint32_t(OX_NODE_PICKABLE | OX_NODE_ON_GROUND | OX_NODE_ALIGN_TO_GROUND |
                       OX_NODE_HIDDEN | OX_NODE_REFLECTED | OX_NODE_REVERSED_CLIP |
                       OX_NODE_IN_COLLISION_OBJECTS | OX_NODE_IN_COLLISION_TARGETS));
    EXPECT_EQ(static_cast<TestNode*>(tank)->shadowMode, oxSHADOW_SIMPLE);
    EXPECT_EQ(tank->getCollisionMethod(), OX_COLLISION_BOX);
    EXPECT_EQ(tank->getPaletteOverride(), 3);
    EXPECT_EQ(tank->getRotation(), oxCVector3d(0.0f, 45.5f, -10.0f));
    EXPECT_EQ(fromBinary.getCollisionObjects().count, 1);
    EXPECT_EQ(fromBinary.getCollisionTargets().count, 1);
    EXPECT_TRUE(turret->getOption(OX_NODE_BRIDGE | OX_NODE_OPTION_40));
    // The three nodes of the tank; the scene's own name is not among them.
    EXPECT_EQ(fromBinary.getNodeNames().getCount(), 3);
}

// Names clash regardless of case, so the second wheel gets a number, and its message shows the
// name in lower case. The scene notes that "wheel" now means "wheel1", and the axle, read
// afterwards, is linked to the second wheel both as parent and as target. An entry read before the
// clash would still have meant the first wheel.
TEST_F(oxCNodeScript, ClashingNamesAreRenamedAndLaterReferencesFollow) {
    writeBytes("wheels.oxs",
               "group ( node ( name(\"wheel\") ) )\n"
               "group ( node ( name(\"WHEEL\") ) )\n"
               "group ( node ( name(\"axle\") parent(\"wheel\") target(\"wheel\") ) )\n");
    TestScene scene;
    ASSERT_TRUE(read(scene, "wheels.oxs"));
    ASSERT_EQ(scene.read.size(), 3u);
    EXPECT_EQ(scene.read[0]->getName(), oxCName("wheel"));
    EXPECT_EQ(scene.read[1]->getName(), oxCName("wheel1"));
    EXPECT_EQ(messages,
              (std::vector<std::string>{"reading node wheel", "reading node wheel renamed wheel1",
                                        "reading node axle"}));
    // Later references to the renamed name are redirected to its new name.
    EXPECT_EQ(scene.read[2]->getParent(), scene.read[1]);
    EXPECT_EQ(scene.read[2]->getTargetName(), oxCName("wheel1"));
    EXPECT_EQ(scene.getNumTranslations(), 1);
}

// A parent that cannot be found is no error: the read succeeds, and the node is linked to the
// scene and entered in its name table.
TEST_F(oxCNodeScript, AnUnknownParentLinksUnderTheScene) {
    writeBytes("orphan.oxs", "group ( node ( name(\"a\") parent(\"missing\") ) )\n");
    TestScene scene;
    ASSERT_TRUE(read(scene, "orphan.oxs"));
    ASSERT_EQ(scene.read.size(), 1u);
    EXPECT_EQ(scene.read[0]->getParent(), &scene);
    EXPECT_GE(scene.getNodeNames().find("a"), 0);
}

TEST_F(oxCNodeScript, ChildScriptsMergeUnderTheirParentAndWriteItAsScene) {
    TestScene scene;
    TestNode* holder = new TestNode(OX_NODE_TYPE_GROUP, "holder");
    scene.addChild(holder);
    writeBytes("model.oxs", "group ( node ( name(\"body\") parent(\"scene\") ) )\n"
                            "group ( node ( name(\"arm\") parent(\"body\") ) )\n"
                            "group ( node ( name(\"stray\") parent(\"nobody\") ) )\n");
    // With a child parent given, "scene" in the script means the holder, and so does an unknown
    // parent such as "nobody". The arm still finds the body by name, since that was read just
    // before it.
    ASSERT_TRUE(read(scene, "model.oxs", holder));
    // The flag and the parent apply to a single read. Left set, they would send the nodes of the
    // next ordinary script under the holder.
    EXPECT_FALSE(scene.getFlag(OX_SCENE_CHILD_SCRIPT));
    EXPECT_EQ(scene.getRCSParent(), nullptr);
    ASSERT_EQ(scene.read.size(), 3u);
    EXPECT_EQ(scene.read[0]->getParent(), holder);
    EXPECT_EQ(scene.read[1]->getParent(), scene.read[0]);
    EXPECT_EQ(scene.read[2]->getParent(), holder);

    // Written as a child script, the subtree's root names "scene" as its parent.
    ASSERT_TRUE(write(scene, "body.oxs", false, scene.read[0]));
    const std::string text = readBytes("body.oxs");
    EXPECT_NE(text.find("name(\"body\")\n\t\tparent(\"scene\")"), std::string::npos);
    EXPECT_NE(text.find("name(\"arm\")\n\t\tparent(\"body\")"), std::string::npos);
    EXPECT_EQ(text.find("holder"), std::string::npos);
    EXPECT_FALSE(scene.getFlag(OX_SCENE_CHILD_SCRIPT));

    // Merged again: the copies are renamed and linked under the new parent.
    TestNode* second = new TestNode(OX_NODE_TYPE_GROUP, "second");
    scene.addChild(second);
    ASSERT_TRUE(read(scene, "body.oxs", second));
    // The list of read nodes grows over both reads: three from the first and two more from the
    // copy, at indices 3 and 4.
    ASSERT_EQ(scene.read.size(), 5u);
    EXPECT_EQ(scene.read[3]->getName(), oxCName("body1"));
    EXPECT_EQ(scene.read[3]->getParent(), second);
    EXPECT_EQ(scene.read[4]->getName(), oxCName("arm1"));
    // The arm's script still says parent("body"), and the first body is still in the scene. The
    // renaming to "body1" redirects the reference, so the copied arm hangs under the copied body
    // and not under the original.
    EXPECT_EQ(scene.read[4]->getParent(), scene.read[3]);
}

TEST_F(oxCNodeScript, OptionsAndLocksApplyInScriptOrder) {
    writeBytes("opts.oxs",
               "group ( node ( name(\"a\") options(locktranslation) translation(5,5,5) "
               "options(hidden) options(pickable) ) )\n"
               "group ( node ( name(\"b\") translation(1,2,3) options(locktranslation) "
               "location(7,7,7) orientation(0,90,0) scaling(2,2,2) pivotpoint(1,0,0) "
               "reserveda(1,1,1) options(reservedc) options(shadow) options(bridge) ) )\n"
               "group ( node ( name(\"c\") options(hidden) ) )\n");
    TestScene scene;
    ASSERT_TRUE(read(scene, "opts.oxs"));
    ASSERT_EQ(scene.read.size(), 3u);
    TestNode* a = scene.read[0];
    TestNode* b = scene.read[1];
    // The lock comes before translation(5,5,5), so the node stays at the origin.
    EXPECT_EQ(a->getTranslation(), oxCVector3d());
    EXPECT_TRUE(a->getOption(OX_NODE_HIDDEN));
    EXPECT_TRUE(a->getOption(OX_NODE_PICKABLE));
    // Here the translation precedes the lock and is kept, while location(7,7,7) after it is
    // ignored. The lock does not touch rotation, scale or pivot, which the entries orientation,
    // scaling and pivotpoint set. The reserved entries are read without an error even at the
    // strictest level.
    EXPECT_EQ(b->getTranslation(), oxCVector3d(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(b->getRotation(), oxCVector3d(0.0f, 90.0f, 0.0f));
    EXPECT_EQ(b->getScale(), oxCVector3d(2.0f, 2.0f, 2.0f));
    EXPECT_EQ(b->getPivot(), oxCVector3d(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(b->shadowMode, oxSHADOW_SIMPLE);
    EXPECT_EQ(b->shadowsDestroyed, 1);
    EXPECT_TRUE(b->getOption(OX_NODE_BRIDGE));
    // Option entries add to what a node starts with, so pickable remains although the script names
    // only hidden.
    EXPECT_EQ(scene.read[2]->getOptions(), uint32_t(OX_NODE_HIDDEN | OX_NODE_PICKABLE));
}

// The level decides whether a reported error stops the read, not whether it is recorded: the same
// unknown option fails at the strictest level and passes at the severe one, with the same code. A
// value of the wrong kind or a missing bracket ends the read even at the level that stops for
// nothing else, and leaves the code at none.
TEST_F(oxCNodeScript, BadEntriesFollowTheCommonErrorRules) {
    struct Case {
        const char* script;
        oxScriptErrorLevel level;
        bool result;
        oxScriptError error;
    };
    const Case cases[] = {
        // An unknown option symbol: error 2; stops only at the strictest level.
        {"group ( node ( name(\"a\") parent(\"scene\") options(texture) ) )", oxSCRIPTLEVEL_ALL,
         false, oxSCRIPTERROR_VALUE},
        {"group ( node ( name(\"a\") parent(\"scene\") options(texture) ) )", oxSCRIPTLEVEL_SEVERE,
         true, oxSCRIPTERROR_VALUE},
        // An unknown keyword: error 3, then its parameter list meets the token rule (5).
        {"group ( node ( name(\"a\") parent(\"scene\") texture(\"t\") ) )", oxSCRIPTLEVEL_ALL,
         false, oxSCRIPTERROR_KEYWORD},
        // A value of the wrong kind fails at once without an error code.
        {"group ( node ( name(\"a\") parent(\"scene\") translation(1,\"x\",3) ) )",
         oxSCRIPTLEVEL_NONE, false, oxSCRIPTERROR_NONE},
        {"group ( node ( name(\"a\") parent(\"scene\") altitude 3 ) )", oxSCRIPTLEVEL_NONE, false,
         oxSCRIPTERROR_NONE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        writeBytes("bad.oxs", c.script);
        // A new scene for each case, since a node "a" left from the previous one would cause a
        // renaming.
        TestScene scene;
        EXPECT_EQ(read(scene, "bad.oxs", nullptr, c.level), c.result);
        EXPECT_EQ(lastError, c.error);
        // What was read before the failure stays.
        EXPECT_NE(scene.findNode(oxCName("a")), nullptr);
    }
}

TEST_F(oxCNodeScript, TheVerificationCallbackSeesEveryNameBeforeRenaming) {
    static std::vector<std::string> seen;
    seen.clear();
    // The callback gets the name by reference and may replace it. It turns "old" into "new" before
    // the check for clashes, so the second node, really called "new", is the one that becomes
    // "new1". In the opposite order two nodes would share a name.
    oxCNode::setNameVerificationCallback([](const char* file, oxCName& n) {
        seen.push_back(std::string(file) + ":" + n.getString());
        if (n == oxCName("old"))
            n.setString("new");
    });
    writeBytes("v.oxs", "group ( node ( name(\"old\") ) ) group ( node ( name(\"new\") ) )");
    TestScene scene;
    ASSERT_TRUE(read(scene, "v.oxs"));
    ASSERT_EQ(seen.size(), 2u);
    // Searched for instead of compared, so a directory in front of the file name does not matter.
    EXPECT_NE(seen[0].find("v.oxs:old"), std::string::npos);
    EXPECT_EQ(scene.read[0]->getName(), oxCName("new"));
    EXPECT_EQ(scene.read[1]->getName(), oxCName("new1"));
}

TEST_F(oxCNodeScript, TheScenesOwnBlockAlwaysNamesItScene) {
    writeBytes("s.oxs", "node ( name(\"world\") translation(1,2,3) options(showbounds) )");
    oxCScene scene;
    ASSERT_TRUE(oxLoadKeywords());
    oxCScript s;
    ASSERT_TRUE(s.openRead("s.oxs", true));
    // The block is read without the scene's own script reader, so the test does the preparation
    // itself: it makes the scene the script's user pointer and consumes the leading node symbol
    // before handing over.
    s.setUserPtr(&scene);
    ASSERT_EQ(s.readTokenType(), oxTOKEN_SYMBOL);
    ASSERT_EQ(s.readSymbol(), oxID_NODE);
    // The qualified name calls the base class version directly and passes by any override in the
    // scene.
    ASSERT_TRUE(scene.oxCNode::readScript(&s));
    EXPECT_EQ(scene.getName(), oxCName("scene"));
    EXPECT_EQ(scene.getTranslation(), oxCVector3d()); // the scene's translation is locked
    EXPECT_TRUE(scene.getOption(OX_NODE_DRAW_BOUNDS));
}

TEST_F(oxCNodeScript, DumpOfAFreshNode) {
    TestNode n;
    {
        oxCFile f;
        ASSERT_TRUE(f.open("dump.txt", oxFILE_WRITE));
        n.dump(&f);
    }
    const std::string text = readBytes("dump.txt");
    const std::string start = "----------------------\nNode Dump:\n\n"
                              "translation 0.0000000000 0.0000000000 0.0000000000\n"
                              "rotation 0.0000000000 0.0000000000 0.0000000000\n"
                              "scale 1.0000000000 1.0000000000 1.0000000000\n";
    EXPECT_EQ(text.substr(0, start.size()), start);
    // The line break in front ties each entry to the start of a line, so "state 0" cannot match
    // the end of a longer name. Options 32 is the pickable flag a node starts with, the colour is
    // 0xFF00FF00 printed as a signed number, and 0.7170000076 is the float nearest to 0.717 with
    // ten decimals.
    for (const char* line :
         {"\ninertial_damping 0.0000000000\n", "\ntarget_name \n", "\nclipping_plane_name \n",
          "\nown_bounds_valid 0\n", "\nglobal_bounds_valid 0\n", "\nbounds_colour -16711936\n",
          "\noptions 32\n", "\nstate 0\n", "\ndata_item[2] 0\n", "\nclip_flags 0\n",
          "\ncollision_object_mask 0\n", "\nopacity_override 1\n", "\npalette_override -1\n",
          "\ncollision_scale_factor 0.7170000076\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
    // The first matrix element is 0 although the scale is 1, so the dump shows the matrix as
    // stored and does not compute it first.
    EXPECT_NE(text.find("\nmatrix 0.0000000000"), std::string::npos);
    EXPECT_EQ(text.find("Animator Dump:"), std::string::npos);
    // A plain node's dump ends with this line. An animated node continues after it with the
    // animator's part, which is why the second search below starts from this entry.
    const std::string lastLine = "\ncollision_scale_factor 0.7170000076\n";
    ASSERT_GT(text.size(), lastLine.size());
    EXPECT_EQ(text.substr(text.size() - lastLine.size()), lastLine);

    TestAnimatedNode spinner;
    {
        oxCFile f;
        ASSERT_TRUE(f.open("spin.txt", oxFILE_WRITE));
        spinner.dump(&f);
    }
    const std::string spin = readBytes("spin.txt");
    const size_t last = spin.find("collision_scale_factor");
    ASSERT_NE(last, std::string::npos);
    EXPECT_NE(spin.find("Animator Dump:", last), std::string::npos);
}
