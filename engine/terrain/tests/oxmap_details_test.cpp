// oxCMap's details (decals) with their order, lifetime, lookup and script block; paint textures;
// edit cursors; the layer textures with the water companion; the colour factors of lighting.
#include "maptest.h"

#include "oxkeywords.h"
#include "oxrandom.h"
#include "oxtexture.h"
#include "recordingtexture.h"

#include <gtest/gtest.h>

#include <cmath>

using maptest::MapTest;
using maptest::TestMap;

namespace {

// Each test gets a scene that holds a 16-cell map and two textures registered by name. The map and
// textures are plain pointers into that scene, so they are of use only until TearDown clears it.
class Details : public MapTest {
  protected:
    void SetUp() override {
        MapTest::SetUp();
        map = new TestMap(16);
        scene.addChild(map);
        a = named("tracks");
        b = named("crater");
    }
    void TearDown() override {
        // The scene is a member and would be destroyed only after TearDown. Clearing it first
        // takes the map and textures down before the base fixture is.
        scene.clear();
        MapTest::TearDown();
    }
    // The name matters as much as the pointer: a details block names its texture, and the reader
    // finds it again among those registered with the scene.
    oxCTexture* named(const char* name) {
        oxCTexture* t = scene.createTexture();
        t->getName().setString(name);
        scene.addTexture(t);
        return t;
    }
    // Uses the centre form of addDetail with half-side 2, angle 0 and opacity 0.5 at height 1. The
    // result is null when the map refuses the detail.
    oxCMapDetailRecord* square(oxCTexture* t, float x, float z,
                               oxDetailType type = OX_DETAIL_PERMANENT) {
        return map->addDetail(type, t, oxCVector3d(x, 1.0f, z), 2.0f, 0.0f, 0.5f);
    }

    oxCScene scene;
    TestMap* map = nullptr;
    oxCTexture* a = nullptr;
    oxCTexture* b = nullptr;
};

} // namespace

TEST_F(Details, DetailsOfOneTextureStayTogetherNewestFirst) {
    oxCMapDetailRecord* a1 = square(a, 1, 1);
    oxCMapDetailRecord* b1 = square(b, 2, 2);
    oxCMapDetailRecord* a2 = square(a, 3, 3);
    ASSERT_EQ(map->getNumDetails(), 3);
    // a2 was added last but goes in front of a1, at the head of its texture's group, and not
    // behind b1. The list therefore reads a2, a1, b1.
    EXPECT_EQ(map->getDetail(0), a2);
    EXPECT_EQ(map->getDetail(1), a1);
    EXPECT_EQ(map->getDetail(2), b1);
    EXPECT_FALSE(a1->selected);
    EXPECT_EQ(a1->opacity, 0.5f);

    // The square form: half-side 2 around the centre at angle 0.
    EXPECT_NEAR(a1->corner0.x, -1.0f, 1e-5f);
    EXPECT_NEAR(a1->corner0.z, -1.0f, 1e-5f);
    // corner1 lies along x from corner0 and corner2 along z: the centre (1, 1) gives (1 + 2, 1 -
    // 2) = (3, -1) here and (-1, 3) for corner2.
    EXPECT_NEAR(a1->corner1.x, 3.0f, 1e-5f);
    EXPECT_NEAR(a1->corner1.z, -1.0f, 1e-5f);
    EXPECT_NEAR(a1->corner2.x, -1.0f, 1e-5f);
    EXPECT_NEAR(a1->corner2.z, 3.0f, 1e-5f);
    EXPECT_EQ(a1->corner0.y, 1.0f);

    EXPECT_EQ(map->addDetail(OX_DETAIL_PERMANENT, nullptr, oxCVector3d(), 1.0f, 0.0f, 1.0f),
              nullptr);
    // The switch is static and so shared by all maps. It has to be turned on again below, or later
    // tests in the same process could add no details.
    oxCMap::detailsOn = false;
    EXPECT_EQ(square(a, 5, 5), nullptr);
    EXPECT_EQ(map->getNumDetails(), 3);
    oxCMap::detailsOn = true;

    // a1 sits in the middle of the list, so this shows that its neighbours close up and keep their
    // order.
    map->removeDetail(a1);
    ASSERT_EQ(map->getNumDetails(), 2);
    EXPECT_EQ(map->getDetail(0), a2);
    EXPECT_EQ(map->getDetail(1), b1);
    map->clearDetails();
    EXPECT_EQ(map->getNumDetails(), 0);
}

TEST_F(Details, ATimedDetailIsDroppedOnceItsFadeHasEnded) {
    oxCAnimator::setTime(10.0f, true);
    oxCMapDetailRecord* timed = square(a, 4, 4, OX_DETAIL_TIMED);
    square(b, 6, 6);
    ASSERT_NE(timed, nullptr);
    EXPECT_EQ(timed->createdAt, 10.0f);
    // Age 4.99 is still inside the 5 seconds of delay plus fade, so both details stay.
    oxCAnimator::setTime(14.99f, false);
    map->update();
    EXPECT_EQ(map->getNumDetails(), 2);
    // At an age of exactly 5 the detail already goes, so the end of the fade is not part of its
    // life. The permanent detail of the same age stays.
    oxCAnimator::setTime(15.0f, false); // 4 s delay and 1 s fade with the default options
    map->update();
    ASSERT_EQ(map->getNumDetails(), 1);
    EXPECT_EQ(map->getDetail(0)->texture, b);
}

TEST_F(Details, FindDetailTakesTheLastWithinOneAndAHalfTimesItsCornerDistance) {
    // Half-side 2: the corner lies 2 sqrt 2 from the centre, so the limit is about 4.24.
    oxCMapDetailRecord* d = square(a, 8, 8);
    EXPECT_EQ(map->findDetail(8.0f, 8.0f), d);
    // Distance 4 is inside the limit although the point lies 2 outside the square's edge; 4.5,
    // tried below, is beyond it.
    EXPECT_EQ(map->findDetail(12.0f, 8.0f), d);
    EXPECT_EQ(map->findDetail(8.0f, 4.0f), d);
    EXPECT_EQ(map->findDetail(12.5f, 8.0f), nullptr);
    EXPECT_EQ(map->findDetail(8.0f, 12.5f), nullptr);
    // Both centres are 0.5 from the point asked for, so distance cannot decide and the position in
    // the list does.
    oxCMapDetailRecord* later = square(b, 9, 8);
    EXPECT_EQ(map->findDetail(8.5f, 8.0f), later) << "the last in list order";
}

TEST_F(Details, TheDetailsBlockKeepsOptionsAndPermanentDetails) {
    // This is a reference into the map, so the assignments change the options that
    // writeDetailScript saves. Each value is exact in binary, which lets the copies be compared
    // with EXPECT_EQ.
    oxCMapDetailOptions& o = map->getDetailOptions();
    o.distanceFade = false;
    o.fadeStart = 12.5f;
    o.fadeEnd = 40.25f;
    o.backValue = 7;
    o.frontValue = -3;
    o.fadeDelay = 2.5f;
    o.fadeDuration = 0.75f;
    map->addDetail(OX_DETAIL_PERMANENT, a, oxCVector3d(1, 2, 3), oxCVector3d(4, 5, 6),
                   oxCVector3d(7, 8, 9), 0.25f);
    square(b, 5, 5);
    // Sharing texture a, the timed detail goes to the front of the list: timed, permanent a,
    // permanent b.
    square(a, 9, 9, OX_DETAIL_TIMED);
    for (bool binary : {false, true}) {
        TestMap* copy = new TestMap(16);
        scene.addChild(copy);
        // Each pass counts its own calls; without this the second pass would also see the mipmap
        // requests of the first.
        rc->log().clear();
        ASSERT_TRUE(roundTrip(
            binary ? "details.oxb" : "details.oxs", binary, oxID_DETAILS,
            [&](oxCScript* s) { return map->writeDetailScript(s); },
            [&](oxCScript* s) { return copy->readDetailScript(s); }, &scene))
            << binary;
        const oxCMapDetailOptions& c = copy->getDetailOptions();
        EXPECT_FALSE(c.distanceFade);
        EXPECT_EQ(c.fadeStart, 12.5f);
        EXPECT_EQ(c.fadeEnd, 40.25f);
        EXPECT_EQ(c.backValue, 7);
        EXPECT_EQ(c.frontValue, -3);
        EXPECT_EQ(c.fadeDelay, 2.5f);
        EXPECT_EQ(c.fadeDuration, 0.75f);
        // The timed detail is not saved; the others come back as the same records.
        ASSERT_EQ(copy->getNumDetails(), 2);
        for (int i = 0; i < 2; ++i) {
            // Index 0 of the source is the timed detail that was not written, so copies 0 and 1
            // answer to source records 1 and 2.
            const oxCMapDetailRecord* want = map->getDetail(i == 0 ? 1 : 2);
            const oxCMapDetailRecord* got = copy->getDetail(i);
            EXPECT_EQ(got->texture, want->texture);
            EXPECT_EQ(got->type, OX_DETAIL_PERMANENT);
            EXPECT_NEAR((got->corner0 - want->corner0).length(), 0.0f, 1e-6f);
            EXPECT_NEAR((got->corner1 - want->corner1).length(), 0.0f, 1e-6f);
            EXPECT_NEAR((got->corner2 - want->corner2).length(), 0.0f, 1e-6f);
            EXPECT_EQ(got->opacity, want->opacity);
        }
        // Each texture found for a detail is asked to keep a clear border.
        EXPECT_EQ(rc->log().count("buildMipMaps"), 2u);
        EXPECT_EQ(rc->log().first("buildMipMaps")->args, "1,1");
    }
}

TEST_F(Details, ADetailBlockWithoutAKnownTextureAddsNothingAndABadFadeStopsTheRead) {
    // A detail with no texture, or with a name the scene does not know, is dropped without failing
    // the read. Only the third one becomes a record.
    ASSERT_TRUE(readText(
        "( fade ( on ) detail ( origin ( 1 2 3 ) opacity ( 0.5 ) ) "
        "detail ( texture ( \"nosuch\" ) ) detail ( texture ( \"crater\" ) ) )",
        [&](oxCScript* s) { return map->readDetailScript(s); }, &scene));
    ASSERT_EQ(map->getNumDetails(), 1);
    EXPECT_EQ(map->getDetail(0)->texture, b);
    // The opacity of 0.5 belonged to the first, dropped detail. It must not carry over to this
    // one, which gives none and so gets 1.
    EXPECT_EQ(map->getDetail(0)->opacity, 1.0f);
    EXPECT_TRUE(map->getDetailOptions().distanceFade);
    // Here fade is followed by another keyword where on or off is due, and the whole read answers
    // false.
    EXPECT_FALSE(readText(
        "( fade ( detail ) )", [&](oxCScript* s) { return map->readDetailScript(s); }, &scene));
    map->defaultDetailOptions();
    EXPECT_EQ(map->getDetailOptions().fadeEnd, 50.0f);
}

TEST_F(Details, PaintingMixesThePaintTextureByAmountWithTheMapsNoise) {
    // The noise tables: 192 draws of the generator seeded with 123, table by table.
    oxCRandom r;
    r.setSeed(123);
    // The map must draw in the same order as this generator: table 0 first, with the last index
    // moving fastest. The two checks cannot change places, as each draw advances r.
    EXPECT_EQ(map->noiseAt(0, 0, 0), r.get(1.0f));
    EXPECT_EQ(map->noiseAt(0, 0, 1), r.get(1.0f));

    map->setPointColour(0, 3, 5, oxCColour(10, 20, 30, 0));
    // The blend is stored as the alpha of the point's one colour, which is why 40 turns up there
    // below.
    map->setPointBlend(1, 3, 5, 40);
    map->setCurrentMultiTexture(3); // blend 1.0, spread 0.2
    map->clear_sectors();
    // An amount of 0 leaves colour and blend as they were, yet the sectors around the point are
    // still marked.
    map->paintMultiTexture(3, 5, 0.0f);
    EXPECT_EQ(map->getPointColour(0, 3, 5), oxCColour(10, 20, 30, 40));
    EXPECT_GT(map->markedSectorCount(), 0);

    map->paintMultiTexture(3, 5, 1.0f);
    const oxCMapMultiTexture* p = map->getMultiTexture(3);
    oxCColour target = interpolate(p->colour1, p->colour2, map->noiseAt(0, 3, 5));
    // Table 0 picks the colour and table 2 the blend. With blend 1.0 and spread 0.2 a noise of 0
    // gives 0.8 x 255 = 204 and 0.5 gives 255; anything higher is cut to 255.
    const float m = (map->noiseAt(2, 3, 5) * 0.2f * 2.0f + 1.0f - 0.2f) * 255.0f;
    target.setAlpha(m >= 255.0f ? 255 : int(m));
    EXPECT_EQ(map->getPointColour(0, 3, 5), target);

    // Outside the grid, with no paint texture, or with no current one: nothing.
    map->paintMultiTexture(17, 5, 1.0f);
    // The list holds indices 0 to 7, so 8 selects nothing and the point stays white with blend 0.
    map->setCurrentMultiTexture(8);
    map->paintMultiTexture(1, 1, 1.0f);
    EXPECT_EQ(map->getPointColour(0, 1, 1), oxCColour(255, 255, 255, 0));
    map->clearMultiTextures();
    map->setCurrentMultiTexture(0);
    map->paintMultiTexture(1, 1, 1.0f);
    EXPECT_EQ(map->getPointColour(0, 1, 1), oxCColour(255, 255, 255, 0));
}

TEST_F(Details, PaintTexturesAreAddedRemovedAndRestored) {
    EXPECT_EQ(map->getMultiTexture(0)->colour1, oxCColour(211, 203, 186, 255));
    EXPECT_EQ(map->getMultiTexture(7)->colour2, oxCColour(251, 218, 191, 255));
    EXPECT_EQ(map->getMultiTexture(4)->blend, 0.5f);
    EXPECT_EQ(map->getMultiTexture(4)->spread, 0.2f);
    // Without arguments the new paint texture is white with blend 0. It goes behind the eight
    // already there, and the next one brings the count to 10.
    oxCMapMultiTexture* white = map->addMultiTexture();
    EXPECT_EQ(white->colour1, oxCColour(255, 255, 255, 255));
    EXPECT_EQ(white->blend, 0.0f);
    map->addMultiTexture(oxCColour(1, 2, 3, 255), oxCColour(4, 5, 6, 255), 0.3f, 0.1f);
    EXPECT_EQ(map->getNumMultiTextures(), 10);
    // The later entries move down one place, so the former second colour is now at index 0. The
    // two calls after it are out of range and change nothing.
    map->removeMultiTexture(0);
    map->removeMultiTexture(42);
    map->removeMultiTexture(-1);
    ASSERT_EQ(map->getNumMultiTextures(), 9);
    EXPECT_EQ(map->getMultiTexture(0)->colour1, oxCColour(185, 185, 176, 255));
    // Replaces the list and does not append to it: the count is 8, not 17.
    map->demoMultiTextures();
    EXPECT_EQ(map->getNumMultiTextures(), 8);
    EXPECT_EQ(map->getMultiTexture(0)->colour1, oxCColour(211, 203, 186, 255));
}

TEST_F(Details, EditCursorsLieOnCellsOfTheGrid) {
    // Cells and cursor numbers both run from 0 to 15. Each of these five calls breaks just one of
    // those bounds and is dropped; point 16 exists on the grid, but cell 16 does not.
    map->addEditCursor(0, 0, 16);
    map->addEditCursor(16, 0, 3);
    map->addEditCursor(0, 16, 3);
    map->addEditCursor(-1, 0, 3);
    map->addEditCursor(0, 0, -1);
    EXPECT_EQ(map->editCursorCount(), 0);
    map->addEditCursor(15, 15, 15);
    map->addEditCursor(0, 0, 0);
    ASSERT_EQ(map->editCursorCount(), 2);
    EXPECT_EQ(map->editCursor(0).x, 15);
    EXPECT_EQ(map->editCursor(0).cursor, 15);
    map->clearEditCursors();
    EXPECT_EQ(map->editCursorCount(), 0);
}

TEST_F(Details, TheWaterTextureBringsACompanionThatTheNextOneReplaces) {
    oxCTexture* water = named("water");
    water->setFilename("water.tga");
    // Taken after the water texture was made, so that the companion alone accounts for the
    // difference of one.
    const int before = rc->getNumTextures();
    map->setTexture(OX_MAP_LAYER_WATER, water);
    EXPECT_EQ(map->getTexture(OX_MAP_LAYER_WATER), water);
    oxCTexture* companion = map->getWaterCompanion();
    ASSERT_NE(companion, nullptr);
    EXPECT_STREQ(companion->getFilename(), "waternr.tga");
    EXPECT_EQ(static_cast<oxtest::RecordingTexture*>(companion->getDeviceTexture())->lastFilename(),
              "waternr.tga")
        << "selected, so loaded";
    EXPECT_EQ(rc->getNumTextures(), before + 1);

    // A second water texture: the first companion goes; a name without '.' has none.
    oxCTexture* plain = named("plain");
    plain->setFilename("plainwater");
    const int withCompanion = rc->getNumTextures();
    map->setTexture(OX_MAP_LAYER_WATER, plain);
    EXPECT_EQ(map->getWaterCompanion(), nullptr);
    EXPECT_EQ(rc->getNumTextures(), withCompanion - 1);
    oxCTexture* sea = named("sea");
    // The letters go before the first dot of the name, not before the extension: seanr.v2.tga and
    // not sea.v2nr.tga.
    sea->setFilename("maps\\sea.v2.tga");
    map->setTexture(OX_MAP_LAYER_WATER, sea);
    ASSERT_NE(map->getWaterCompanion(), nullptr);
    EXPECT_STREQ(map->getWaterCompanion()->getFilename(), "maps\\seanr.v2.tga");
    map->setTexture(OX_MAP_LAYER_WATER, nullptr);
    EXPECT_EQ(map->getTexture(OX_MAP_LAYER_WATER), nullptr);

    // Other layers take the texture as it is.
    map->setTexture(OX_MAP_LAYER_LAND2, water);
    EXPECT_EQ(map->getTexture(OX_MAP_LAYER_LAND2), water);
    // Layers run from 0 to 4. Setting layer 5 is ignored and asking for it gives null.
    map->setTexture(oxMapLayerType(5), water);
    EXPECT_EQ(map->getTexture(oxMapLayerType(5)), nullptr);
}

TEST_F(Details, UsesTextureCountsLayersDetailsAndChildrenButNotTheCompanion) {
    oxCTexture* water = named("water");
    water->setFilename("water.tga");
    map->setTexture(OX_MAP_LAYER_WATER, water);
    EXPECT_TRUE(map->usesTexture(water, false));
    // The map made the companion itself, so it does not report it as a texture in use, even when
    // children are asked.
    EXPECT_FALSE(map->usesTexture(map->getWaterCompanion(), true));
    EXPECT_TRUE(map->usesTexture(map->getTexture(OX_MAP_LAYER_MARKERS), false));
    // Being registered with the scene is not enough; the answer turns true once a detail shows the
    // texture.
    EXPECT_FALSE(map->usesTexture(a, true));
    square(a, 2, 2);
    EXPECT_TRUE(map->usesTexture(a, false));
    // Null must not be taken as a match for a layer that has no texture.
    EXPECT_FALSE(map->usesTexture(nullptr, true));

    // A child that uses the texture counts only when children are asked.
    struct Child : maptest::BoxNode {
        Child() : BoxNode(oxCBox3d(), "child") {}
        bool usesTexture(oxCTexture* t, bool) override { return t == used; }
        oxCTexture* used = nullptr;
    };
    Child* child = new Child;
    child->used = b;
    map->addChild(child);
    EXPECT_TRUE(map->usesTexture(b, true));
    EXPECT_FALSE(map->usesTexture(b, false));
}

TEST_F(Details, TheColourFactorsAreKeptAsFractionsAndRelight) {
    // Any value other than -1 will do here. The setter must put it back to -1, and it is set again
    // before setDiffuse so that each setter is tested by itself.
    map->setLightingStamp(3);
    map->setAmbient(oxCColour(51, 102, 255, 0));
    EXPECT_EQ(map->lightingStamp(), -1);
    // The channels survive the trip through fractions, as 51 / 255 = 0.2 and back, while the alpha
    // given is dropped and reads as 255.
    EXPECT_EQ(map->getAmbient(), oxCColour(51, 102, 255, 255));
    map->setLightingStamp(3);
    map->setDiffuse(oxCColour(0, 128, 200, 9));
    EXPECT_EQ(map->lightingStamp(), -1);
    EXPECT_EQ(map->getDiffuse(), oxCColour(0, 128, 200, 255));
    // Unlike the two factors above, the tint keeps its alpha, and it is passed on to the fog
    // layer's material.
    map->setFogTint(oxCColour(1, 2, 3, 4));
    EXPECT_EQ(map->getFogTint(), oxCColour(1, 2, 3, 4));
    EXPECT_EQ(map->getMaterial(OX_MAP_LAYER_FOG)->getDiffuseColour(), oxCColour(1, 2, 3, 4));
    map->setFogOffset(0.75f);
    EXPECT_EQ(map->getFogOffset(), 0.75f);
}
