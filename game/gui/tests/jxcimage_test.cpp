// The picture widgets on the opened front end with the shared textures loaded: what each adds to
// the overlay (bitmaps centred, quads turned and tinted, model views with their view and a turn
// of one frame, camera views), pictures loaded from files into the free shared textures (the
// alternate texture, reloading when the texture shows another file, names cut to 255), the
// choice among images, and the flicker of the 3-D frame's glass on a seeded generator with Caps
// Lock held and not.
#include "gui/jxcimage.h"

#include "buildings/sharedtextures.h"
#include "ingame/keys.h"
#include "shell/c3dengine.h"
#include "shell/cammap.h"
#include "shell/fence.h"
#include "shell/jx.h"
#include "tests/support/frontend.h"
#include "tests/support/journal.h"
#include "tests/support/testkeys.h"

#include "oxcamera.h"
#include "oximage.h"
#include "oxmaterial.h"
#include "oxscene.h"
#include "oxtexture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "oxlockstep.h"

namespace {

// Loading the shared textures leaves calls in the log, so it is cleared after that; the tests then
// count only what their own widgets do. TearDown resets two globals that tests point at their own
// local objects, which are gone by then, before the front end is taken down.
class images : public jxtest::FrontEndTest {
  protected:
    void SetUp() override {
        jxtest::FrontEndTest::SetUp();
        loadSharedTextures(the3dEngine->scene);
        context()->log().clear();
    }
    void TearDown() override {
        menuFrameMaterial = nullptr;
        theJx.keyboard = nullptr;
        jxtest::FrontEndTest::TearDown();
    }

    // The overlay's shapes of this frame in the order they were added: the table is filled from
    // its start, so the first lies the count before the next free one.
    static std::vector<const fenceShape*> shapes() {
        // The pointers lead into the fence's own table, which is filled from its start again after
        // a clear. Read what is needed from them before clearing and drawing anew.
        std::vector<const fenceShape*> out;
        const fenceShape* first = fence::getNextShape() - fence::getShapeCount();
        for (int i = 0; i < fence::getShapeCount(); ++i)
            out.push_back(first + i);
        return out;
    }

    // The file loads the shared texture ran (its device texture's updates that took a file).
    size_t fileLoads(int texture) const {
        size_t loads = 0;
        for (const oxtest::Call* c : context()->log().all("update"))
            if (!c->pointers.empty() && c->pointers[0] == getSharedTexture(texture) &&
                c->args == "0x1")
                ++loads;
        return loads;
    }
};

const dInfo kLayout(100, 50, 100, 40, 7, 1, 0);

// The file written holds two entries, each a length of 4 in four bytes and then four letters. The
// explicit size of 16 is needed because the string contains zero bytes, at which a plain C string
// would end.
TEST_F(images, ABitmapIsCentredByWholeHalvesAndNotDrawnWithoutItsBitmap) {
    // Set 1 fills ids 99 and 100; the recording context decodes no file, so the test sizes them.
    oxtest::writeBytes("fimages.jx", std::string("\4\0\0\0abcd\4\0\0\0efgh", 16));
    fence::loadBitmaps(1);
    ASSERT_NE(fence::getBitmap(99), nullptr);
    // Both sizes are odd so that the rounding shows. Halving each size first gives 50 - 15 = 35
    // and 20 - 8 = 12; halving the difference would give 34 and 11.
    fence::getBitmap(99)->setSize(31, 17);
    const struct Case {
        int32_t centring;
        float x, z;
    } cases[] = {
        {jxcImageTest::kNotCentred, 100, 50},
        // 100 wide and 31 wide: 50 - 15 to the right; 40 high and 17 high: 20 - 8 down.
        {jxcImageTest::kCentredX, 135, 50},
        {jxcImageTest::kCentredY, 100, 62},
        {jxcImageTest::kCentred, 135, 62},
    };
    for (const Case& c : cases) {
        fence::clear();
        jxcImageTest image(kLayout, 99, c.centring);
        EXPECT_EQ(image.kind, jxComponant::kImage);
        image.draw(12);
        const auto added = shapes();
        ASSERT_EQ(added.size(), 1u) << c.centring;
        EXPECT_EQ(added[0]->kind, fence::kBitmap);
        EXPECT_EQ(added[0]->bitmap, 99);
        EXPECT_EQ(added[0]->layer, 12);
        EXPECT_EQ(added[0]->x, int32_t(c.x)) << c.centring;
        EXPECT_EQ(added[0]->y, int32_t(c.z)) << c.centring;
    }
    fence::clear();
    // Id 98 is not among those that set 1 fills, so there is no bitmap to measure or draw, and no
    // shape may be added.
    jxcImageTest missing(kLayout, 98, jxcImageTest::kCentred);
    missing.draw(12);
    EXPECT_EQ(fence::getShapeCount(), 0);
}

TEST_F(images, ARotatedQuadIsDrawnWithItsBoxTintFilterAndAngle) {
    jxcTexImage quad(kLayout, 8);
    // The componant's colour is not the quad's.
    quad.setColour(oxCColour(1, 2, 3, 4));
    quad.draw(9);
    ASSERT_EQ(fence::getShapeCount(), 1);
    const fenceShape* plain = shapes()[0];
    EXPECT_EQ(plain->kind, fence::kQuad);
    EXPECT_EQ(plain->texture, 8);
    // Until setQuadColour is called, the tint is 128 in red, green and blue with a full alpha.
    EXPECT_EQ(std::vector<int>(plain->drawColour, plain->drawColour + 4),
              (std::vector<int>{128, 128, 128, 255}));
    EXPECT_EQ(plain->textureBox.getMax().x, 1.0f);
    EXPECT_EQ(plain->angle, 0.0f);
    EXPECT_EQ(plain->flags[0] | plain->flags[1], 0);

    // Without the clear, the first shape would still be the plain quad. Its pointer is not used
    // after this.
    fence::clear();
    quad.setAngle(30.0f);
    quad.setUV(oxCBox2d(0.25f, 0.5f, 0.75f, 1.0f));
    quad.setQuadColour(oxCColour(10, 20, 30, 40));
    quad.setFlag(1);
    quad.setBlend(1);
    EXPECT_EQ(quad.getAngle(), 30.0f);
    quad.draw(9);
    const fenceShape* turned = shapes()[0];
    EXPECT_EQ(turned->x, 100);
    EXPECT_EQ(turned->y, 50);
    EXPECT_EQ(turned->width, 100);
    EXPECT_EQ(turned->height, 40);
    EXPECT_EQ(std::vector<int>(turned->drawColour, turned->drawColour + 4),
              (std::vector<int>{10, 20, 30, 40}));
    // The packed colour holds red, green and blue only: 10, 20 and 30 are 0A, 14 and 1E. The alpha
    // of 40 is found in drawColour alone.
    EXPECT_EQ(turned->colour, 0x0A141Eu);
    EXPECT_EQ(turned->flags[0], 1) << "filter";
    EXPECT_EQ(turned->flags[1], 1) << "blend";
    // Drawing the fence turns the shape into a device call. That call takes edges instead of a
    // size: 100 + 100 = 200 for the right and 50 + 40 = 90 for the bottom, followed by the texture
    // box and the angle.
    fence::draw();
    const oxtest::Call* drawn = context()->log().first("drawTexturedQuad");
    ASSERT_NE(drawn, nullptr);
    EXPECT_EQ(drawn->args, "100,50,200,90,0.25,0.5,0.75,1,30");
}

// The constructor loads the file at once, so the name and the one load are there before the first
// drawing.
TEST_F(images, APictureFromAFileLoadsIntoTexture11AndItsAlternateInto12) {
    jxcTexImageFilename picture(kLayout, "level01.qlv.tga");
    EXPECT_STREQ(picture.fileName, "level01.qlv.tga");
    EXPECT_EQ(picture.texture, 11);
    EXPECT_EQ(picture.getTexture(), getSharedTexture(11));
    EXPECT_STREQ(getSharedTexture(11)->getFilename(), "level01.qlv.tga");
    EXPECT_EQ(fileLoads(11), 1u);
    EXPECT_FALSE(picture.hitTest(objpos(110, 0, 60))) << "it never takes the pointer";

    // Only a flag of exactly 1 chooses texture 12; 2 goes back to 11, like 0. The blend keeps the
    // flag as it was given, so 2 stays 2. The row with 1 is repeated to show that switching back
    // and forth works more than once.
    const struct Case {
        int32_t flag;
        int32_t texture;
        uint8_t blend;
    } cases[] = {{1, 12, 1}, {0, 11, 0}, {1, 12, 1}, {2, 11, 2}};
    for (const Case& c : cases) {
        picture.setAlternate(c.flag);
        EXPECT_EQ(picture.texture, c.texture) << c.flag;
        EXPECT_EQ(picture.blend, c.blend) << c.flag;
        EXPECT_STREQ(getSharedTexture(c.texture)->getFilename(), "level01.qlv.tga") << c.flag;
    }
    // The blend byte of such a picture is the switch.
    picture.setBlend(1);
    EXPECT_EQ(picture.texture, 12);
    fence::clear();
    picture.draw(3);
    EXPECT_EQ(shapes()[0]->texture, 12);
    EXPECT_EQ(shapes()[0]->flags[1], 1);

    // A null name keeps the present one; a given one replaces it.
    picture.setFileName(nullptr);
    EXPECT_STREQ(picture.fileName, "level01.qlv.tga");
    // The picture is still on its alternate texture after the blend above, so the new name shows
    // up on 12 and not on 11.
    picture.setFileName("other.tga");
    EXPECT_STREQ(getSharedTexture(12)->getFilename(), "other.tga");
    // A picture made without a name stores an empty one. It starts on texture 11, whose earlier
    // name is replaced.
    jxcTexImageFilename blank(kLayout, nullptr);
    EXPECT_STREQ(blank.fileName, "");
    EXPECT_STREQ(getSharedTexture(11)->getFilename(), "");
}

// Each drawing compares the picture's name with the one its texture reports and loads on a
// difference. A single picture finds its own file from construction, so it loads nothing. Two
// pictures take the texture from each other at each drawing: 2 * 3 frames = 6 loads. The long name
// has 64 characters against the 48 kept, so it differs in each of the 3 frames.
TEST_F(images, APictureReloadsOnlyWhenItsTextureShowsAnotherFile) {
    const std::string longName(60, 'p');
    const struct Case {
        const char* what;
        std::vector<std::string> files; // pictures on texture 11, drawn in this order
        size_t loadsOverThreeFrames;
    } cases[] = {
        {"one picture", {"one.tga"}, 0},
        {"two pictures on one texture", {"one.tga", "two.tga"}, 6},
        // The texture keeps 48 characters of a name, so they never compare equal.
        {"a name longer than the texture keeps", {longName + ".tga"}, 3},
    };
    for (const Case& c : cases) {
        // The pictures of a row have to exist side by side, since it is their sharing of one
        // texture that causes the reloads.
        std::vector<std::unique_ptr<jxcTexImageFilename>> pictures;
        for (const std::string& f : c.files)
            pictures.push_back(std::make_unique<jxcTexImageFilename>(kLayout, f.c_str()));
        // This drops the loads of the constructors, which would otherwise be counted with those of
        // the frames.
        context()->log().clear();
        for (int frame = 0; frame < 3; ++frame) {
            fence::clear();
            for (auto& p : pictures)
                p->draw(3);
            EXPECT_EQ(fence::getShapeCount(), int(pictures.size())) << c.what;
        }
        EXPECT_EQ(fileLoads(11), c.loadsOverThreeFrames) << c.what;
    }
}

// The two cuts are independent: from 300 characters the picture keeps the first 255 and the
// texture the first 48. setFileName applies the same limit as the constructor.
TEST_F(images, AFileNameIsCutTo255CharactersAndTheTextureTo48) {
    const std::string name(300, 'n');
    jxcTexImageFilename picture(kLayout, name.c_str());
    EXPECT_EQ(std::string(picture.fileName), name.substr(0, 255));
    EXPECT_EQ(std::string(getSharedTexture(11)->getFilename()), name.substr(0, 48));
    picture.setFileName((std::string(400, 'm')).c_str());
    EXPECT_EQ(std::string(picture.fileName), std::string(255, 'm'));
}

// A look-up replaces the whole view, also for a type without a row, which gets mode 0, scale 1,
// angle 225 and no offset. Type 46 gets the same mode, scale and angle but an offset of 1.
TEST_F(images, AModelViewTakesItsRowOfTheViewTableOrTheDefaultView) {
    const struct Case {
        const char* what;
        int32_t type, lookUp;
        int32_t viewMode;
        float scale, angle, offsetX;
    } cases[] = {
        {"a row", 34, 1, 3, 5.44f, 225.0f, 0.75f},
        {"a turned row", 40, 1, 3, 3.45f, 135.0f, 0.0f},
        {"a row without a distance keeps its offset", 46, 1, 0, 1.0f, 225.0f, 1.0f},
        {"no row", 50, 1, 0, 1.0f, 225.0f, 0.0f},
        {"no look-up", 34, 0, 2, 7.0f, 15.0f, 9.0f},
    };
    for (const Case& c : cases) {
        jxcModelImage model(kLayout, 0);
        // These values differ from the expected ones of the look-up rows and are set before the
        // type. A value that the look-up failed to replace would show, and in the last row they
        // have to survive untouched.
        model.setViewScale(2, 7.0f);
        model.setAngle(15.0f);
        model.setOffset(9.0f, 9.0f, 9.0f);
        model.setModelType(c.type, c.lookUp);
        EXPECT_EQ(model.modelType, c.type) << c.what;
        EXPECT_EQ(model.viewMode, c.viewMode) << c.what;
        EXPECT_EQ(model.scale, c.scale) << c.what;
        EXPECT_EQ(model.angle, c.angle) << c.what;
        EXPECT_EQ(model.offset[0], c.offsetX) << c.what;
    }
}

TEST_F(images, AModelViewIsDrawnWithItsViewAndATurnLastsOneFrame) {
    jxcModelImage none(kLayout, 0);
    none.draw(5);
    EXPECT_EQ(fence::getShapeCount(), 0) << "type 0 draws nothing";

    jxcModelImage model(kLayout, 46);
    model.setFlag(1);
    model.setAngle(45.0f);
    model.setViewScale(3, 6.0f);
    model.setOffset(1.0f, 2.0f, 3.0f);
    // The turn is used up by the next drawing, which passes 2.5 on as the animation time and sets
    // the turn back to kNoTurn. The second drawing then passes -1. Both shapes stay in the table
    // because nothing is cleared in between.
    model.setTurn(2.5f);
    model.draw(5);
    model.draw(5);
    const auto added = shapes();
    ASSERT_EQ(added.size(), 2u);
    const fenceShape& s = *added[0];
    EXPECT_EQ(s.kind, fence::kPreview);
    EXPECT_EQ(s.modelSlot, 46);
    EXPECT_EQ(s.x, 100);
    EXPECT_EQ(s.y, 50);
    EXPECT_EQ(s.width, 100);
    EXPECT_EQ(s.height, 40);
    EXPECT_TRUE(s.spin);
    EXPECT_EQ(s.angle, 45.0f);
    // Mode 3 from setViewScale arrives as a given distance, with the scale of 6 as that distance.
    EXPECT_EQ(s.distanceType, SHOW_DIST_GIVEN);
    EXPECT_EQ(s.distance, 6.0f);
    EXPECT_EQ(s.offset, oxCVector3d(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(s.animationTime, 2.5f);
    EXPECT_EQ(added[1]->animationTime, -1.0f) << "the next frame has no turn";
    EXPECT_EQ(model.turn, jxcModelImage::kNoTurn);
}

TEST_F(images, ACameraViewShowsItsNodeInAWindowThatMovesWithIt) {
    // The scene gets the node as a child, and the test does not delete it.
    oxCCamera* node = new oxCCamera;
    the3dEngine->scene->addChild(node);
    // Having a camera of its own is not enough to switch the view on: it stays off until a node is
    // given.
    jxcCameraImage image(kLayout, nullptr);
    cam_map* view = image.getCamera();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->window, nullptr);
    ASSERT_NE(view->ownCamera, nullptr) << "without a node the view has its own camera";
    EXPECT_FALSE(view->on);

    image.setCamera(node);
    EXPECT_EQ(image.getCameraNode(), node);
    EXPECT_TRUE(view->on);
    image.deactivate();
    EXPECT_FALSE(view->on);
    image.activate();
    EXPECT_TRUE(view->on);
    // A null node brings back the view's own camera and switches the view off, instead of leaving
    // it on the old node.
    image.setCamera(nullptr);
    EXPECT_EQ(image.getCameraNode(), view->ownCamera);
    EXPECT_FALSE(view->on);
    // With its camera cleared the view has nothing to show, so activate has to leave it off.
    view->clearCamera();
    image.activate();
    EXPECT_FALSE(view->on) << "no camera, not active";

    context()->log().clear();
    // The layout keeps the fractions while the window gets whole numbers, cut and not rounded:
    // 20.7 becomes 20 and 64.9 becomes 64.
    image.setPosition(objpos(20.7f, 0, 30.2f));
    image.setSize(objsize(64.9f, 0, 48.1f));
    EXPECT_EQ(image.layout->position.x, 20.7f);
    EXPECT_EQ(image.layout->size.z, 48.1f);
    std::vector<std::string> placed;
    // The calls are gathered by kind, so the list shows positions before sizes whatever order they
    // were made in. The target check leaves out calls made on anything but this view's window.
    for (const char* op : {"setPosition", "setSize"})
        for (const oxtest::Call* c : context()->log().all(op))
            if (c->target == view->window)
                placed.push_back(std::string(op) + " " + c->args);
    EXPECT_EQ(placed, (std::vector<std::string>{"setPosition 20,30,1", "setSize 64,48,1"}));

    image.draw(6);
    ASSERT_EQ(fence::getShapeCount(), 1);
    EXPECT_EQ(shapes()[0]->kind, fence::kView);
    EXPECT_EQ(shapes()[0]->view, view);
    EXPECT_EQ(shapes()[0]->x, 20);
    EXPECT_EQ(shapes()[0]->width, 64);
}

TEST_F(images, ASelectableImageStepsWithinItsImagesAndNeitherValueImageDraws) {
    const int32_t numbers[3] = {40, 41, 42};
    // The size is passed in bytes: three numbers of four bytes are 12, which gives a count of 3.
    jxcSelectableImage choice(kLayout, numbers, sizeof numbers, 5, 6);
    EXPECT_EQ(choice.count, 3);
    EXPECT_EQ(choice.value, 5);
    EXPECT_EQ(choice.stored, 6);
    EXPECT_EQ(choice.getValue(), 40);
    choice.previous();
    EXPECT_EQ(choice.current, 0) << "previous at the first image";
    // A second argument of 1 steps forward and 0 steps back. From 0 this goes to 1 and the first
    // next to 2, so the second next meets the end and stays. The later step back gives 41.
    choice.lostFocus(1, 1);
    choice.next();
    choice.next();
    EXPECT_EQ(choice.current, 2) << "next at the last image";
    EXPECT_EQ(choice.getValue(), 42);
    choice.lostFocus(1, 0);
    EXPECT_EQ(choice.getValue(), 41);
    const int32_t others[3] = {7, 8, 9};
    // setImages changes the numbers but not the position, which is still 1, so the value is the
    // second new number, 8.
    choice.setImages(others);
    EXPECT_EQ(choice.getValue(), 8);
    choice.draw(1);
    EXPECT_EQ(fence::getShapeCount(), 0);

    jxcVariableImage variable(kLayout, 77);
    EXPECT_EQ(variable.value, 77);
    variable.draw(1);
    EXPECT_EQ(fence::getShapeCount(), 0);

    // Without images both steps have to stay at 0, and the value is -1 because there is no number
    // to read.
    jxcSelectableImage empty(kLayout, nullptr, 0, 0, 0);
    empty.next();
    empty.previous();
    EXPECT_EQ(empty.current, 0);
    EXPECT_EQ(empty.getValue(), -1);
}

// The glass's opacity frame by frame: A = 0.5, B = 0.
std::string flicker(jxcNodeWidget& widget, oxCMaterial& glass, int frames) {
    std::string seen;
    for (int i = 0; i < frames; ++i) {
        widget.draw(2);
        // Comparing floats for equality works because 0.5 and 0 are exact in binary. The question
        // mark would show any other opacity, such as the 0.8 set before the widget is made.
        seen += glass.getOpacity() == 0.5f ? 'A' : glass.getOpacity() == 0.0f ? 'B' : '?';
    }
    return seen;
}

TEST_F(images, TheGlassFlickersInABurstOnlyWhenTheDrawSaysSoAndCapsLockIsHeld) {
    keysRelease keyboard;
    theJx.keyboard = &keyboard;
    oxCMaterial glass;
    // In the burst row the draws 7.10 and 2.72 are cut to 7 flashes and an interval of 2. The
    // other rows keep 1 and 1 and show the glass at 0.5 in all 24 frames.
    const struct Case {
        const char* what;
        int seed;
        bool capsLock;
        int32_t flashes, interval;
        const char* opacities; // 24 frames after the flicker starts
    } cases[] = {
        // Seed 1046 draws 2.13 first, then 7.10 and 2.72.
        {"burst", 1046, true, 7, 2, "BAAABBAAABAABBBBBBBBBAAA"},
        {"no key", 1046, false, 1, 1, "AAAAAAAAAAAAAAAAAAAAAAAA"},
        // Seed 0 draws 0.07 first.
        {"no burst drawn", 0, true, 1, 1, "AAAAAAAAAAAAAAAAAAAAAAAA"},
    };
    for (const Case& c : cases) {
        // The key, the seed and the material all have to be set before the widget is made: the
        // checks right after the constructor already find its material, flashes and interval.
        jxtest::holdKey(58, c.capsLock);
        effectRandom.setSeed(c.seed);
        // An opacity of 0.8 is neither of the widget's two values, so the 0 found below proves
        // that the constructor set it.
        glass.setOpacity(0.8f);
        menuFrameMaterial = &glass;
        jxcNodeWidget frame(dInfo(0, 0, 0, 0, 2, 1, 0));
        EXPECT_EQ(frame.material, &glass) << c.what;
        EXPECT_EQ(frame.flashes, c.flashes) << c.what;
        EXPECT_EQ(frame.interval, c.interval) << c.what;
        EXPECT_EQ(glass.getOpacity(), 0.0f) << c.what;
        // Not started: the glass stays clear.
        frame.draw(2);
        EXPECT_EQ(glass.getOpacity(), 0.0f) << c.what;
        EXPECT_EQ(frame.startFlicker(), &glass);
        EXPECT_EQ(flicker(frame, glass, 24), c.opacities) << c.what;
        EXPECT_EQ(frame.flashOn, 1) << c.what;
        frame.stopFlicker();
        EXPECT_EQ(frame.running, 0);
        EXPECT_EQ(glass.getOpacity(), 0.0f) << c.what;
        frame.draw(2);
        EXPECT_EQ(glass.getOpacity(), 0.0f) << "stopped: " << c.what;
    }
}

// The seed is the one that gives a burst above, yet without a material startFlicker returns null
// and leaves the widget stopped. Drawing it then has to do without any glass.
TEST_F(images, WithoutAFrameMaterialTheWidgetNeverFlickers) {
    effectRandom.setSeed(1046);
    jxcNodeWidget frame(dInfo(0, 0, 0, 0, 2, 1, 0));
    EXPECT_EQ(frame.startFlicker(), nullptr);
    EXPECT_EQ(frame.running, 0);
    frame.draw(2);
    EXPECT_EQ(frame.flashes, 1);
    EXPECT_EQ(frame.interval, 1);
    EXPECT_EQ(frame.flashOn, 0);
}

// The same seed gives the same 7 flashes and interval of 2 as the glass, but here no key is held.
TEST_F(images, SparksDrawTheirBurstWithoutAKeyAndGiveTheirNodesBack) {
    effectRandom.setSeed(1046);
    jxcSparkWidget sparks(kLayout);
    EXPECT_EQ(sparks.flashes, 7);
    EXPECT_EQ(sparks.interval, 2);
    EXPECT_EQ(sparks.running, 0);
    sparks.startSparks();
    EXPECT_EQ(sparks.running, 1);
    oxCCamera* a = new oxCCamera;
    oxCCamera* b = new oxCCamera;
    the3dEngine->scene->addChild(a);
    the3dEngine->scene->addChild(b);
    // The nodes are filled in by hand together with their count. stopSparks has to empty the
    // entries and the count alike, so that no pointer to a node it gave back remains.
    sparks.nodes[0] = a;
    sparks.nodes[1] = b;
    sparks.nodeCount = 2;
    sparks.stopSparks();
    EXPECT_EQ(sparks.running, 0);
    EXPECT_EQ(sparks.nodeCount, 0);
    EXPECT_EQ(sparks.nodes[0], nullptr);
    EXPECT_EQ(sparks.nodes[1], nullptr);
    sparks.draw(1);
    EXPECT_EQ(fence::getShapeCount(), 0);
}

} // namespace
