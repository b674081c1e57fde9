// Materials: defaults, change bits only on real changes, the hand-over of changes to the device
// material at select (as the recording context's device material takes them), copyTo, copies
// sharing one device material, and the material script block.
#include "oxkeywords.h"
#include "oxmaterial.h"
#include "oxscene.h"
#include "oxtexture.h"
#include "recordingmaterial.h"
#include "resourcetest.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using oxtest::RecordingMaterial;

// Both helpers lean on the base fixture: rc is the recording context whose log and material count
// the tests read, and readText runs a text block through a reader. Tests that need settings alone
// build their material with false, which gives it no device material.
class oxCMaterialTest : public oxtest::ResourceTest {
  protected:
    // The cast is unchecked, so it holds only while device materials come from the recording
    // context. Fetch the pointer again after a select that may split a shared device material,
    // because a material can then point to another one.
    static RecordingMaterial* deviceOf(const oxCMaterial& m) {
        return static_cast<RecordingMaterial*>(m.getDeviceMaterial());
    }
    // The defaults make a read strict: at oxSCRIPTLEVEL_ALL a bad value fails the whole read.
    // Tests of lenient reading pass oxSCRIPTLEVEL_NONE, and pass an error variable when they want
    // to know what was met on the way.
    bool read(oxCMaterial& m, const std::string& text, oxCScene* scene = nullptr,
              oxScriptErrorLevel level = oxSCRIPTLEVEL_ALL, oxScriptError* error = nullptr) {
        return readText(
            text, [&](oxCScript* s) { return m.readScript(s); }, scene, level, error);
    }
};

TEST_F(oxCMaterialTest, ANewMaterialHasTheDefaultsAndEveryChangeBit) {
    oxCMaterial m;
    EXPECT_EQ(m.getOpacity(), 1.0f);
    EXPECT_EQ(m.getAmbientColour(), oxCColour(25, 25, 25, 255));
    EXPECT_EQ(m.getColour(), oxCColour(255, 255, 255, 255));
    EXPECT_EQ(m.getSpecularColour(), oxCColour(0, 0, 0, 255));
    EXPECT_EQ(m.getHighlight(), 1.0f);
    EXPECT_EQ(m.getGeometryMode(), OX_GEOMETRY_SOLID);
    EXPECT_EQ(m.getFoggingMode(), OX_FOGGING_ON);
    EXPECT_EQ(m.getCullingMode(), OX_CULLING_BACK);
    EXPECT_EQ(m.getOpacityOverride(), -1.0f);
    EXPECT_EQ(m.getTexture(), nullptr);
    EXPECT_TRUE(m.getName().isEmpty());
    ASSERT_NE(m.getDeviceMaterial(), nullptr);
    EXPECT_STREQ(m.getDeviceMaterial()->getName().getString(), "unnamed");
    // Reading the change bits also clears them, so the first call returns the full mask of a new
    // material and the second returns zero. Two calls in a row are therefore not interchangeable.
    EXPECT_EQ(m.getStateChanges(), 0xFFFFFFFFu);
    EXPECT_EQ(m.getStateChanges(), 0u);

    oxCMaterial bare(false);
    EXPECT_EQ(bare.getDeviceMaterial(), nullptr);
    // Clearing the log here ties the emptiness check to the select below and not to what building
    // the first material recorded.
    rc->log().clear();
    bare.select(); // no device material: nothing happens
    EXPECT_TRUE(rc->log().empty());
    EXPECT_FALSE(bare.supportMultiTexture());
}

TEST_F(oxCMaterialTest, SettersMarkOnlyRealChanges) {
    oxCTexture texture;
    // In each row, same sets the value a new material already has and other sets a different one.
    // The bit is the complete mask expected after other, so a setter that marked a second bit
    // would fail too.
    struct Case {
        const char* name;
        std::function<void(oxCMaterial&)> same;
        std::function<void(oxCMaterial&)> other;
        uint32_t bit;
    };
    // The same column has to follow the constructor's defaults: fogging is on, culling is back and
    // highlight is 1, while most other modes are off. The colour row changes alpha alone, from 255
    // to 254, which shows that alpha takes part in the comparison.
    const Case cases[] = {
        {"geometry", [](oxCMaterial& m) { m.setGeometryMode(OX_GEOMETRY_SOLID); },
         [](oxCMaterial& m) { m.setGeometryMode(OX_GEOMETRY_WIREFRAME); }, 0x100},
        {"texturing", [](oxCMaterial& m) { m.setTexturingMode(OX_TEXTURING_OFF); },
         [](oxCMaterial& m) { m.setTexturingMode(OX_TEXTURING_ADDITIVE); }, 0x200},
        {"shading", [](oxCMaterial& m) { m.setShadingMode(OX_SHADING_OFF); },
         [](oxCMaterial& m) { m.setShadingMode(OX_SHADING_GOURAUD); }, 0x400},
        {"masking", [](oxCMaterial& m) { m.setMaskingMode(OX_MASKING_OFF); },
         [](oxCMaterial& m) { m.setMaskingMode(OX_MASKING_ON); }, 0x800},
        {"alpha", [](oxCMaterial& m) { m.setAlphaMode(OX_ALPHA_OFF); },
         [](oxCMaterial& m) { m.setAlphaMode(OX_ALPHA_MODULATE); }, 0x1000},
        {"clamp", [](oxCMaterial& m) { m.setClampMode(OX_CLAMP_OFF); },
         [](oxCMaterial& m) { m.setClampMode(OX_CLAMP_ON); }, 0x2000},
        {"envmap", [](oxCMaterial& m) { m.setEnvMapMode(OX_ENVMAP_OFF); },
         [](oxCMaterial& m) { m.setEnvMapMode(OX_ENVMAP_ON); }, 0x4000},
        {"fogging", [](oxCMaterial& m) { m.setFoggingMode(OX_FOGGING_ON); },
         [](oxCMaterial& m) { m.setFoggingMode(OX_FOGGING_OFF); }, 0x8000},
        {"culling", [](oxCMaterial& m) { m.setCullingMode(OX_CULLING_BACK); },
         [](oxCMaterial& m) { m.setCullingMode(OX_CULLING_FRONT); }, 0x80},
        {"colour", [](oxCMaterial& m) { m.setDiffuseColour(oxCColour(255, 255, 255, 255)); },
         [](oxCMaterial& m) { m.setColour(oxCColour(255, 255, 255, 254)); }, 0x8},
        {"ambient", [](oxCMaterial& m) { m.setAmbientColour(oxCColour(25, 25, 25, 255)); },
         [](oxCMaterial& m) { m.setAmbient(0.5f); }, 0x4},
        {"specular", [](oxCMaterial& m) { m.setSpecular(0.0f); },
         [](oxCMaterial& m) { m.setSpecularColour(oxCColour(1, 0, 0, 255)); }, 0x10},
        {"mask", [](oxCMaterial& m) { m.setMaskColour(oxCColour(0, 0, 0, 255)); },
         [](oxCMaterial& m) { m.setMaskColour(oxCColour(0, 0, 0, 0)); }, 0x40},
        {"self", [](oxCMaterial& m) { m.setSelfIlluminationColour(oxCColour(0, 0, 0, 255)); },
         [](oxCMaterial& m) { m.setSelfIlluminationColour(oxCColour(9, 9, 9, 255)); }, 0x80000},
        {"opacity", [](oxCMaterial& m) { m.setOpacity(1.0f); },
         [](oxCMaterial& m) { m.setOpacity(0.5f); }, 0x2},
        {"highlight", [](oxCMaterial& m) { m.setHighlight(1.0f); },
         [](oxCMaterial& m) { m.setHighlight(8.0f); }, 0x20},
        {"fps", [](oxCMaterial& m) { m.setFps(0.0f); }, [](oxCMaterial& m) { m.setFps(15.0f); },
         0x40000},
        {"texture", [](oxCMaterial& m) { m.setTexture(nullptr); },
         [&texture](oxCMaterial& m) { m.setTexture(&texture); }, 0x10000},
        {"texture2", [](oxCMaterial& m) { m.setTexture2(nullptr); },
         [&texture](oxCMaterial& m) { m.setTexture2(&texture); }, 0x20000},
    };
    // Each row gets a fresh material and goes through three steps: the default value marks
    // nothing, a new value marks its bit, and the same new value once more marks nothing.
    for (const Case& c : cases) {
        oxCMaterial m(false);
        // Drains the full mask a new material starts with; without this the first check below
        // would see every bit set.
        m.getStateChanges();
        c.same(m);
        EXPECT_EQ(m.getStateChanges(), 0u) << c.name;
        c.other(m);
        EXPECT_EQ(m.getStateChanges(), c.bit) << c.name;
        c.other(m);
        EXPECT_EQ(m.getStateChanges(), 0u) << c.name << " again";
    }
    oxCMaterial m(false);
    m.getStateChanges();
    // The expected 0x12 is the opacity bit 0x2 plus the specular bit 0x10, because the device
    // material works out both values from the override. Unlike the setters in the table, this one
    // does not compare first.
    m.setOpacityOverride(-1.0f); // stored unchanged, still marked
    EXPECT_EQ(m.getStateChanges(), 0x12u);
}

// A grey level is multiplied by 255, cut to a whole number and held within 0 to 255, and alpha
// becomes 255. So 0.5 gives 127.5 and is stored as 127, 2.0 ends at 255 and -1.0 at 0.
TEST_F(oxCMaterialTest, GreyLevelsAreTruncatedAndClamped) {
    oxCMaterial m(false);
    m.setAmbient(0.5f);
    EXPECT_EQ(m.getAmbientColour(), oxCColour(127, 127, 127, 255));
    m.setAmbient(2.0f);
    EXPECT_EQ(m.getAmbientColour(), oxCColour(255, 255, 255, 255));
    m.setDiffuse(-1.0f);
    EXPECT_EQ(m.getColour(), oxCColour(0, 0, 0, 255));
    m.setSpecular(0.25f);
    EXPECT_EQ(m.getSpecularColour(), oxCColour(63, 63, 63, 255));
    // The getter works from the stored byte, so a level does not come back exactly: 0.25 was kept
    // as 63 and returns as 63/255, about 0.247.
    EXPECT_FLOAT_EQ(m.getSpecular(), 63.0f / 255.0f);
    m.setColour(oxCColour(30, 60, 90, 255));
    EXPECT_FLOAT_EQ(m.getDiffuse(), 60.0f / 255.0f);
}

// Three conditions can each make a material transparent: opacity below 1, an override other than
// -1, or an alpha mode other than off. The steps put one back to its neutral value before trying
// the next, so that each is seen alone.
TEST_F(oxCMaterialTest, TransparencyComesFromOpacityOverrideOrAlphaMode) {
    oxCMaterial m(false);
    EXPECT_FALSE(m.isTransparent());
    m.setOpacity(0.5f);
    EXPECT_TRUE(m.isTransparent());
    m.setOpacity(1.0f);
    // Even an override of 1.0 counts, although it would not lower the opacity. What matters is
    // that an override is set, and -1 is the value that means none.
    m.setOpacityOverride(1.0f);
    EXPECT_TRUE(m.isTransparent());
    m.setOpacityOverride(0.0f);
    EXPECT_TRUE(m.isTransparent());
    m.setOpacityOverride(-1.0f);
    EXPECT_FALSE(m.isTransparent());
    for (oxAlphaMode a : {OX_ALPHA_ON, OX_ALPHA_VERTEX, OX_ALPHA_MODULATE}) {
        m.setAlphaMode(a);
        EXPECT_TRUE(m.isTransparent()) << a;
    }
    oxCTexture t, other;
    // The texture sits in the second slot here, so the checks show that usesTexture looks beyond
    // the first one.
    m.setTexture2(&t);
    EXPECT_TRUE(m.usesTexture(&t));
    EXPECT_FALSE(m.usesTexture(&other));
    // With its first slot empty, the material answers for "no texture" too.
    ASSERT_EQ(m.getTexture(), nullptr);
    EXPECT_TRUE(m.usesTexture(nullptr));
    m.setTexture(&other);
    EXPECT_TRUE(m.usesTexture(&other));
    EXPECT_FALSE(m.usesTexture(nullptr)) << "both slots hold a texture";
}

// Copies share one device material until their settings part. The select of the changed copy then
// gives it a device material of its own, and the other copy keeps the shared one.
TEST_F(oxCMaterialTest, CopiesThatChangeASettingNeverDrawEachOthersSettings) {
    oxCMaterial a;
    oxCMaterial b(a);
    a.select();
    b.select(); // the same settings: one device material serves both
    ASSERT_EQ(a.getDeviceMaterial(), b.getDeviceMaterial());
    // Counted while both still share, so that the split below shows up as exactly one more.
    const int materials = rc->getNumMaterials();

    b.setColour(oxCColour(255, 0, 0, 255));
    b.select();
    // Selecting a after b matters: if the two still shared a device material, b's red would be
    // what a draws with.
    a.select();
    ASSERT_NE(a.getDeviceMaterial(), b.getDeviceMaterial());
    EXPECT_EQ(rc->getNumMaterials(), materials + 1);
    // Device colours are the byte divided by 256, not 255, so full white is 255/256, about 0.996.
    // Green tells the two apart, as it is 255 in white and 0 in b's red.
    EXPECT_FLOAT_EQ(deviceOf(a)->state().diffuse[1], 255.0f / 256.0f) << "a is still white";
    EXPECT_FLOAT_EQ(deviceOf(b)->state().diffuse[1], 0.0f);
    EXPECT_FLOAT_EQ(deviceOf(b)->state().diffuse[0], 255.0f / 256.0f);
    EXPECT_EQ(deviceOf(b)->lastTakenBits(), 0xFFFFFFFFu) << "its own one was given everything";

    // Each then changes on its own device material, one setting at a time.
    a.setOpacity(0.5f);
    a.select();
    // The device material a kept had already taken its full hand-over, so only the opacity bit
    // crosses now. Had the split gone the other way, this would be the full mask.
    EXPECT_EQ(deviceOf(a)->lastTakenBits(), uint32_t(OX_MATERIAL_CHANGE_OPACITY));
    b.select();
    EXPECT_FLOAT_EQ(deviceOf(b)->state().opacity, 1.0f);
}

TEST_F(oxCMaterialTest, TheFirstSelectHandsEverythingOverAndASecondOneNothing) {
    oxCMaterial m;
    // One pointer serves the whole test because m has no copies, so no select has a reason to give
    // it another device material.
    RecordingMaterial* device = deviceOf(m);
    rc->log().clear();
    m.select();
    EXPECT_EQ(device->updateCount(), 1);
    EXPECT_EQ(device->lastTakenBits(), 0xFFFFFFFFu);
    const RecordingMaterial::State& s = device->state();
    EXPECT_EQ(s.opacity, 1.0f);
    EXPECT_FLOAT_EQ(s.diffuse[0], 255.0f / 256.0f);
    EXPECT_FLOAT_EQ(s.ambient[1], 25.0f / 256.0f);
    // The engine's default of culling back faces arrives at the device as culling clockwise ones;
    // the mode is translated, not passed on as it is.
    EXPECT_EQ(s.cull, RecordingMaterial::CullClockwise);
    EXPECT_EQ(s.geometryMode, OX_GEOMETRY_SOLID);
    EXPECT_EQ(s.foggingMode, OX_FOGGING_ON);
    EXPECT_FLOAT_EQ(s.power, 1.0f);
    EXPECT_EQ(s.effectiveTexturingMode, 0);
    EXPECT_EQ(device->selectCount(), 1);

    m.select();
    // With no bits pending, select skips the update but still reaches the context, which is why
    // the update count stays at 1 while the log shows two selects.
    EXPECT_EQ(device->updateCount(), 1) << rc->log().dump();
    EXPECT_EQ(rc->log().count("selectMaterial"), 2u);

    // A change crosses once, and only it.
    m.setColour(oxCColour(128, 0, 0, 255));
    // The repeated call finds an equal colour and marks nothing, but it must also leave the mark
    // from the first call standing, or the change would never reach the device.
    m.setColour(oxCColour(128, 0, 0, 255));
    m.select();
    EXPECT_EQ(device->updateCount(), 2);
    EXPECT_EQ(device->lastTakenBits(), uint32_t(OX_MATERIAL_CHANGE_COLOUR));
    // 128/256 is exactly 0.5.
    EXPECT_FLOAT_EQ(device->state().diffuse[0], 0.5f);
}

TEST_F(oxCMaterialTest, TheDeviceMaterialDerivesOpacitySpecularAndTexturing) {
    oxCMaterial m;
    oxCTexture texture;
    m.setSpecularColour(oxCColour(128, 128, 128, 255));
    m.setOpacity(0.8f);
    m.setOpacityOverride(0.5f);
    m.setTexturingMode(OX_TEXTURING_PERSPECTIVE);
    m.select();
    // This is a reference into the device material, so the checks after each later select see the
    // new values without fetching the state again.
    const RecordingMaterial::State& s = deviceOf(m)->state();
    // The override multiplies the opacity instead of replacing it: 0.8 times 0.5 is 0.4. The same
    // product goes into the alpha of the diffuse colour.
    EXPECT_FLOAT_EQ(s.opacity, 0.4f);
    EXPECT_FLOAT_EQ(s.diffuse[3], 0.4f);
    EXPECT_EQ(s.specular[0], 0.0f);         // an override in force
    EXPECT_EQ(s.effectiveTexturingMode, 0); // no texture yet

    // Taking the override away and restoring full opacity lets the specular colour through again,
    // as 128/256 or 0.5. The texturing mode set earlier takes effect only now that there is a
    // texture to go with it.
    m.setOpacityOverride(-1.0f);
    m.setOpacity(1.0f);
    m.setTexture(&texture);
    m.select();
    EXPECT_FLOAT_EQ(s.specular[0], 0.5f);
    EXPECT_EQ(s.effectiveTexturingMode, OX_TEXTURING_PERSPECTIVE);
    EXPECT_EQ(s.texture, &texture);

    // The call marks the alpha bit and not the specular one, so the device material has to work
    // out its highlight again on a change of alpha mode as well.
    m.setAlphaMode(OX_ALPHA_ON); // blending leaves no highlight, whatever changed
    m.select();
    EXPECT_EQ(s.specular[0], 0.0f);
}

// The target starts with default settings, so whatever the source left at its default is equal on
// both sides and must stay unmarked.
TEST_F(oxCMaterialTest, CopyToMarksOnTheTargetOnlyWhatDiffers) {
    oxCTexture texture;
    oxCMaterial source(false);
    source.getName().setString("source");
    source.setShadingMode(OX_SHADING_GOURAUD);
    source.setColour(oxCColour(1, 2, 3, 255));
    source.setTexture(&texture);
    source.setOpacityOverride(0.25f);

    oxCMaterial target;
    const oxCDeviceMaterial* own = target.getDeviceMaterial();
    // Needed before the copy, as the target's initial full mask would hide which bits copyTo sets.
    target.getStateChanges();
    source.copyTo(&target);
    // Four settings differ but five bits are set, because the override marks both opacity and
    // specular. Ambient, culling and the rest are equal and stay clear.
    EXPECT_EQ(target.getStateChanges(),
              uint32_t(OX_MATERIAL_CHANGE_SHADING | OX_MATERIAL_CHANGE_COLOUR |
                       OX_MATERIAL_CHANGE_TEXTURE | OX_MATERIAL_CHANGE_OPACITY |
                       OX_MATERIAL_CHANGE_SPECULAR));
    EXPECT_EQ(target.getShadingMode(), OX_SHADING_GOURAUD);
    EXPECT_EQ(target.getColour(), oxCColour(1, 2, 3, 255));
    EXPECT_EQ(target.getTexture(), &texture);
    EXPECT_EQ(target.getOpacityOverride(), 0.25f);
    // The name and the device material belong to the target and survive the copy; settings alone
    // are carried over.
    EXPECT_TRUE(target.getName().isEmpty());
    EXPECT_EQ(target.getDeviceMaterial(), own);
    // A null target is accepted and ignored.
    source.copyTo(nullptr);
}

TEST_F(oxCMaterialTest, CopiesShareTheDeviceMaterialWhichIsReleasedOnce) {
    const int before = rc->getNumMaterials();
    // Made on the heap so that it can be destroyed while the copy still lives.
    auto* original = new oxCMaterial;
    oxCMaterial copy(*original);
    EXPECT_EQ(copy.getDeviceMaterial(), original->getDeviceMaterial());
    EXPECT_EQ(rc->getNumMaterials(), before + 1);
    rc->log().clear();
    // The copy still holds the device material, so deleting the original must not destroy it, and
    // the select that follows must still work.
    delete original;
    EXPECT_EQ(rc->log().count("destroyMaterial"), 0u);
    copy.select();
    EXPECT_EQ(rc->log().count("selectMaterial"), 1u);
    {
        // The new material brings its own device material, which takes the count to before + 2.
        // The assignment drops that one and joins the copy's, and leaving the scope gives up a
        // share without destroying anything, so the count returns to before + 1.
        oxCMaterial third;
        third = copy;
    }
    EXPECT_EQ(rc->log().count("destroyMaterial"), 1u); // third's own, dropped by the assignment
    EXPECT_EQ(rc->getNumMaterials(), before + 1);
}

TEST_F(oxCMaterialTest, DiffuseScalesTheLastColourOfTheBlock) {
    oxCMaterial m(false);
    // Each channel is scaled on its own: 200, 100 and 50 times 0.5 give 100, 50 and 25.
    ASSERT_TRUE(read(m, "( colour(200, 100, 50) diffuse(0.5) )"));
    EXPECT_EQ(m.getColour(), oxCColour(100, 50, 25, 255));
    // colour alone changes nothing; without it diffuse scales white.
    oxCMaterial n(false);
    ASSERT_TRUE(read(n, "( colour(10, 10, 10) )"));
    EXPECT_EQ(n.getColour(), oxCColour(255, 255, 255, 255));
    // The colour read in the previous block is not remembered, so this scales white: 255 times 0.5
    // is 127.5, cut to 127. Scaling the earlier 10 would have given 5.
    ASSERT_TRUE(read(n, "( diffuse(0.5) )"));
    EXPECT_EQ(n.getColour(), oxCColour(127, 127, 127, 255));
    // A factor above 1 is allowed and each channel is clamped separately: 400 becomes 255, while
    // 200 and 100 fit. The hue can shift as a result.
    ASSERT_TRUE(read(n, "( colour(200, 100, 50) diffuse(2) )"));
    EXPECT_EQ(n.getColour(), oxCColour(255, 200, 100, 255));
}

TEST_F(oxCMaterialTest, CullingKeywords) {
    const struct {
        const char* text;
        oxCullingMode mode;
    } cases[] = {{"( backfacecull(1) )", OX_CULLING_BACK}, {"( backfacecull(0) )", OX_CULLING_OFF},
                 {"( backfacecull(7) )", OX_CULLING_OFF},  {"( culling(back) )", OX_CULLING_BACK},
                 {"( culling(front) )", OX_CULLING_FRONT}, {"( culling(off) )", OX_CULLING_OFF}};
    for (const auto& c : cases) {
        oxCMaterial m(false);
        // The starting mode has to differ from the expected one, or a keyword that did nothing
        // would pass. It is front, except in the case that expects front, which starts from off.
        m.setCullingMode(OX_CULLING_FRONT);
        if (c.mode == OX_CULLING_FRONT)
            m.setCullingMode(OX_CULLING_OFF);
        ASSERT_TRUE(read(m, c.text)) << c.text;
        EXPECT_EQ(m.getCullingMode(), c.mode) << c.text;
    }
}

TEST_F(oxCMaterialTest, ABadModeSymbolIsErrorTwo) {
    oxCMaterial m(false);
    oxScriptError error = oxSCRIPTERROR_NONE;
    // The word flat is a valid symbol for shading but not for geometry; each mode keyword accepts
    // the symbols of its own table.
    EXPECT_FALSE(read(m, "( geometry(flat) )", nullptr, oxSCRIPTLEVEL_ALL, &error));
    EXPECT_EQ(error, oxSCRIPTERROR_VALUE);
    // At a level that does not stop, the mode stays and reading goes on.
    ASSERT_TRUE(read(m, "( alpha(gouraud) shading(flat) )", nullptr, oxSCRIPTLEVEL_NONE, &error));
    EXPECT_EQ(error, oxSCRIPTERROR_VALUE);
    // The alpha mode keeps its default because gouraud is not one of its symbols, and the shading
    // keyword after it is still read. The call succeeds, so the error variable is the one sign
    // that something was wrong.
    EXPECT_EQ(m.getAlphaMode(), OX_ALPHA_OFF);
    EXPECT_EQ(m.getShadingMode(), OX_SHADING_FLAT);
    // An unknown keyword is error 3; its value list is not skipped.
    EXPECT_FALSE(read(m, "( kflist opacity(0.5) )", nullptr, oxSCRIPTLEVEL_ALL, &error));
    EXPECT_EQ(error, oxSCRIPTERROR_KEYWORD);
    ASSERT_TRUE(read(m, "( kflist opacity(0.5) )", nullptr, oxSCRIPTLEVEL_NONE, &error));
    EXPECT_EQ(m.getOpacity(), 0.5f);
    // Values of the wrong kind end reading at once.
    const char* malformed[] = {"( opacity(\"x\") )", "( geometry(3) )",  "( diffusecolour(1, 2) )",
                               "( vertex(1) )",      "( texture(tex) )", "opacity(1) )"};
    // These fail even at the level that forgives bad values, since the reader cannot tell where a
    // broken record ends. The last text lacks the opening parenthesis of the block.
    for (const char* text : malformed) {
        oxCMaterial u(false);
        EXPECT_FALSE(read(u, text, nullptr, oxSCRIPTLEVEL_NONE)) << text;
    }
}

TEST_F(oxCMaterialTest, TexturesAreFoundInTheScenesRegistryThroughItsTranslation) {
    oxCScene scene;
    // With this flag set, a texture read under a name already in the scene gets a new one. The
    // first texture must therefore be added before the second is read.
    scene.setFlag(OX_SCENE_UNIQUE_TEXTURES);
    auto* first = new oxCTexture;
    first->getName().setString("metal");
    scene.addTexture(first);
    // Reading a second "metal" renames it and records the translation.
    auto* second = new oxCTexture;
    ASSERT_TRUE(readText(
        "( name(\"metal\") )", [&](oxCScript* s) { return second->readScript(s); }, &scene));
    scene.addTexture(second);
    ASSERT_STREQ(second->getName().getString(), "metal1");

    oxCMaterial m(false);
    // The name metal is first translated to metal1 and so leads to the second texture, not to the
    // one that really bears the name. The word none stands for an empty slot.
    ASSERT_TRUE(read(m, "( name(\"hull\") texture(\"metal\") secondtexture(\"none\") )", &scene));
    EXPECT_EQ(m.getTexture(), second);
    EXPECT_EQ(m.getTexture2(), nullptr);
    // The message can hold the name because the name record comes before the others in the block.
    EXPECT_EQ(messages().back(), "reading material hull");
    // With the translation gone, the same text leads straight to the texture named metal.
    // Translations thus have to stay in place until the materials that refer to them have been
    // read.
    scene.clearTranslations();
    ASSERT_TRUE(read(m, "( texture(\"metal\") )", &scene));
    EXPECT_EQ(m.getTexture(), first);
}

TEST_F(oxCMaterialTest, TheScriptBlockKeepsEverySettingInBothForms) {
    oxCScene scene;
    // A script carries texture names and not pointers, so both textures need a name and a place in
    // the scene before the block is read back.
    auto* t1 = new oxCTexture;
    t1->getName().setString("base");
    auto* t2 = new oxCTexture;
    t2->getName().setString("detail");
    scene.addTexture(t1);
    scene.addTexture(t2);
    scene.clearFlag(OX_SCENE_UNIQUE_MATERIALS);

    // The settings below all differ from their defaults, so one that was lost on the way would
    // come back as its default and fail. A new setting added to the script block should be given
    // such a value here too.
    oxCMaterial w(false);
    w.getName().setString("armour");
    w.setGeometryMode(OX_GEOMETRY_HIDDENLINE);
    w.setTexturingMode(OX_TEXTURING_ADDITIVE);
    w.setShadingMode(OX_SHADING_COLOUR);
    w.setMaskingMode(OX_MASKING_ON);
    w.setAlphaMode(OX_ALPHA_MODULATE);
    w.setClampMode(OX_CLAMP_ON);
    w.setEnvMapMode(OX_ENVMAP_ON);
    w.setFoggingMode(OX_FOGGING_OFF);
    w.setCullingMode(OX_CULLING_FRONT);
    w.setColour(oxCColour(10, 20, 30, 40));
    w.setAmbientColour(oxCColour(50, 60, 70, 255));
    w.setSpecularColour(oxCColour(80, 90, 100, 255));
    w.setMaskColour(oxCColour(1, 2, 3, 255));
    w.setSelfIlluminationColour(oxCColour(4, 5, 6, 255));
    // 0.375 and 12.5 are exact in binary and short in decimal, so they can be compared for
    // equality after passing through the text form.
    w.setOpacity(0.375f);
    w.setHighlight(12.5f);
    w.setFps(24.0f);
    w.setTexture(t1);
    w.setTexture2(t2);
    // A fresh material per form keeps values read from the text file from covering for ones
    // missing in the binary file.
    for (bool binary : {false, true}) {
        oxCMaterial r(false);
        ASSERT_TRUE(roundTrip(
            "material.oxs", binary, oxID_MATERIAL, [&](oxCScript* s) { return w.writeScript(s); },
            [&](oxCScript* s) { return r.readScript(s); }, &scene))
            << binary;
        EXPECT_EQ(r.getName(), w.getName());
        EXPECT_EQ(r.getGeometryMode(), OX_GEOMETRY_HIDDENLINE);
        EXPECT_EQ(r.getTexturingMode(), OX_TEXTURING_ADDITIVE);
        EXPECT_EQ(r.getShadingMode(), OX_SHADING_COLOUR);
        EXPECT_EQ(r.getMaskingMode(), OX_MASKING_ON);
        EXPECT_EQ(r.getAlphaMode(), OX_ALPHA_MODULATE);
        EXPECT_EQ(r.getClampMode(), OX_CLAMP_ON);
        EXPECT_EQ(r.getEnvMapMode(), OX_ENVMAP_ON);
        EXPECT_EQ(r.getFoggingMode(), OX_FOGGING_OFF);
        EXPECT_EQ(r.getCullingMode(), OX_CULLING_FRONT);
        EXPECT_EQ(r.getColour(), oxCColour(10, 20, 30, 255)); // alpha is not written
        EXPECT_EQ(r.getAmbientColour(), oxCColour(50, 60, 70, 255));
        EXPECT_EQ(r.getSpecularColour(), oxCColour(80, 90, 100, 255));
        EXPECT_EQ(r.getMaskColour(), oxCColour(1, 2, 3, 255));
        EXPECT_EQ(r.getSelfIlluminationColour(), oxCColour(4, 5, 6, 255));
        EXPECT_EQ(r.getOpacity(), 0.375f);
        EXPECT_EQ(r.getHighlight(), 12.5f);
        EXPECT_EQ(r.getFps(), 24.0f);
        // Pointer equality shows that the lookup by name found the scene's own textures and did
        // not make new ones.
        EXPECT_EQ(r.getTexture(), t1);
        EXPECT_EQ(r.getTexture2(), t2);
    }
}

TEST_F(oxCMaterialTest, AModeOutsideItsTableIsWrittenAsAnEmptyList) {
    oxCMaterial w(false);
    w.setShadingMode(oxShadingMode(9));
    // This test drives the script object itself instead of going through the reading and round
    // trip helpers, so it loads the keywords first.
    ASSERT_TRUE(oxLoadKeywords());
    {
        // The inner scope ends the script object before the file's bytes are read back below.
        oxCScript s;
        ASSERT_TRUE(s.openWrite("odd.oxs", false));
        ASSERT_TRUE(w.writeScript(&s));
    }
    const std::string text = oxtest::readBytes("odd.oxs");
    // The keyword is still written, with nothing between its parentheses, and the write as a whole
    // succeeds.
    EXPECT_NE(text.find("shading()"), std::string::npos) << text;
}

} // namespace
