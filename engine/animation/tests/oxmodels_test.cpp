// The generated effect models of the animated node types, read from the stage as the model
// database reads them: each reads, and writes back the same text after a trip through the
// binary form.
#include "activecontext.h"
#include "animnodetest.h"
#include "oxfile.h"
#include "oxkeywords.h"
#include "oxscene.h"
#include "oxscript.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Runs each model through a chain of reads and writes, each with its own scene and its own script
// object, so nothing is carried from one step to the next except the file. The fixture sets up an
// active context and the search paths into the stage directory before any file is opened by its
// bare name.
class EffectModels : public oxanimtest::AnimTest {
  protected:
    void SetUp() override {
        AnimTest::SetUp();
        active = std::make_unique<oxtest::ActiveContext>();
        ASSERT_NE(active->get(), nullptr);
        for (const char* folder : {"/GfxData/Fx/oxModels", "/GfxData/Fx/oxTexture"})
            oxCFile::addPath((std::string(JX_STAGE_DIR) + folder).c_str());
    }
    // Takes down in the reverse order of SetUp: the context goes before the base fixture.
    void TearDown() override {
        active.reset();
        AnimTest::TearDown();
    }

    // Gives false if the keywords do not load, the file does not open or the scene rejects it. The
    // caller does not say which form the file has: model.oxb comes through here just as the text
    // files do.
    static bool read(oxCScene& scene, const char* file) {
        if (!oxLoadKeywords())
            return false;
        oxCScript s;
        return s.openRead(file, false) && scene.readScript(&s);
    }
    static bool write(oxCScene& scene, const char* file, bool binary) {
        if (!oxLoadKeywords())
            return false;
        oxCScript s;
        return s.openWrite(file, binary) && scene.writeScript(&s);
    }

    std::unique_ptr<oxtest::ActiveContext> active;
};

TEST_F(EffectModels, EachReadsAndWritesTheSameTextAfterTheBinaryForm) {
    const struct {
        const char* file;
        const char* node; // the animated node the model is about
        oxNodeType type;
    } cases[] = {
        {"flare.oxs", "flare", OX_NODE_TYPE_SPRITE},
        {"flamejet.oxs", "flame", OX_NODE_TYPE_FLAMEGEN},
        {"blast.oxs", "blast", OX_NODE_TYPE_SCALER},
        {"door.oxs", "door", OX_NODE_TYPE_SPINNER},
        {"bob.oxs", "bob", OX_NODE_TYPE_SLIDER},
        {"ripple.oxs", "ripple", OX_NODE_TYPE_RIPPLE},
    };
    for (const auto& k : cases) {
        oxCScene staged;
        ASSERT_TRUE(read(staged, k.file)) << k.file;
        oxCNode* n = staged.findNode(oxCName(k.node));
        ASSERT_NE(n, nullptr) << k.file;
        // The name alone would also match a node of another type, so the type is checked as well.
        EXPECT_EQ(n->getNodeType(), k.type) << k.file;
        ASSERT_TRUE(write(staged, "first.oxs", false));
        oxCScene fromText;
        ASSERT_TRUE(read(fromText, "first.oxs")) << oxtest::readBytes("first.oxs");
        ASSERT_TRUE(write(fromText, "model.oxb", true));
        oxCScene fromBinary;
        ASSERT_TRUE(read(fromBinary, "model.oxb"));
        ASSERT_TRUE(write(fromBinary, "last.oxs", false));
        // Both sides are files written here, so the layout of the staged file does not matter. A
        // value lost or altered in the binary form shows up as a difference between the two texts.
        EXPECT_EQ(oxtest::readBytes("first.oxs"), oxtest::readBytes("last.oxs")) << k.file;
    }
}

} // namespace
