// The 2-D overlay on the test driver module: shapes added, dropped and drawn layer by layer, the
// line clip (random lines end on the screen on their line; a rejected line has no point on it),
// bitmaps over the other shapes of their layer, texts after the shapes, and the GUI bitmap sets
// read from their archives (a cut record leaves its image empty, a missing archive the rest).
#include "buildings/trails.h"
#include "ingame/overlayshape.h"
#include "oxanimator.h"
#include "oxfile.h"
#include "oxkeywords.h"
#include "oxrandom.h"
#include "shell/c3dengine.h"
#include "shell/cammap.h"
#include "shell/fence.h"
#include "shell/gateway.h"
#include "shell/jx.h"
#include "shell/modelcache.h"
#include "tests/support/frontend.h"
#include "tests/support/introcamera.h"
#include "tests/support/journal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using frontEnd = jxtest::FrontEndTest;

// Width goes into x and height into z, since the overlay uses x and z as its screen axes; the y in
// the middle is left at 0.
overlayShape rectangle(float w, float h) {
    overlayShape s;
    s.size = objsize(w, 0, h);
    s.colour = 0x00102030;
    return s;
}

// Holds only the far end of a line. The near end is the position handed to addShape.
overlayShape lineTo(float x, float z) {
    overlayShape s;
    s.point = objpos(x, 0, z);
    return s;
}

TEST_F(frontEnd, The8193rdShapeOfAFrameIsDroppedAndTheOthersAreDrawn) {
    // One more than the 8192 shapes a frame can hold. With x kept within 0 to 599, even the
    // rightmost rectangle ends at 602, so none is lost for lying off the screen and the limit
    // alone explains the count.
    for (int i = 0; i < 8193; ++i)
        fence::addShape(objpos(float(i % 600), 0, 10), 2, rectangle(3, 4), 7, false);
    EXPECT_EQ(fence::getShapeCount(), 8192);
    fence::draw();
    EXPECT_EQ(context()->log().count("drawRectangle"), 8192u);
    fence::clear();
    EXPECT_EQ(fence::getShapeCount(), 0);
}

TEST_F(frontEnd, ShapesThatCannotBeAddedAreDropped) {
    // Each case breaks one condition and keeps the rest valid, so the drop has a single cause.
    // Layers run from 0 to 1015, which makes -1 and 1016 the nearest bad values.
    struct Case {
        const char* what;
        int32_t type;
        overlayShape shape;
        int16_t layer;
    } cases[] = {
        {"shape type 0", 0, rectangle(5, 5), 1},    {"unknown type", 9, rectangle(5, 5), 1},
        {"layer below 0", 1, rectangle(5, 5), -1},  {"layer past 1015", 1, rectangle(5, 5), 1016},
        {"zero width", 1, rectangle(0, 5), 1},      {"zero height", 2, rectangle(5, 0), 1},
        {"line wholly left", 3, lineTo(-1, 50), 1},
    };
    for (const Case& c : cases) {
        // For the line both ends must be left of x = 0: it runs from (-30, 40) to (-1, 50). The
        // other shapes start well inside the screen, so their position is no reason to drop them.
        objpos at = c.type == 3 ? objpos(-30, 0, 40) : objpos(10, 0, 10);
        fence::addShape(at, c.type, c.shape, c.layer, false);
        EXPECT_EQ(fence::getShapeCount(), 0) << c.what;
    }
    overlayShape bitmap;
    for (int id : {-3, 0, 102, 5}) { // below 0, 0, past the table, not loaded
        // Types 4 and 5 both look up the bitmap id when the shape is added, so a bad id is turned
        // away there and never reaches draw.
        bitmap.bitmap = id;
        fence::addShape(objpos(1, 0, 1), 4, bitmap, 1, false);
        fence::addShape(objpos(1, 0, 1), 5, bitmap, 1, false);
        EXPECT_EQ(fence::getShapeCount(), 0) << id;
    }
}

TEST_F(frontEnd, ABitmapWhileTheGameRunsIsNotAdded) {
    // One record: a four-byte length of 4, low byte first, then its four bytes. The size of 8 is
    // passed because the zeros in the length would otherwise end the string early.
    oxtest::writeBytes("limages.jx", std::string("\x04\0\0\0abcd", 8));
    fence::loadBitmaps(2);
    ASSERT_NE(fence::getBitmap(99), nullptr);
    overlayShape b;
    b.bitmap = 99;
    // The state is looked at when a shape is added, not when it is drawn. Only type 4 is refused
    // while the game runs; type 5 with the same bitmap is taken.
    GAME_STATE = GAME_RUNNING;
    fence::addShape(objpos(1, 0, 1), 4, b, 1, false);
    EXPECT_EQ(fence::getShapeCount(), 0);
    fence::addShape(objpos(1, 0, 1), 5, b, 1, false);
    EXPECT_EQ(fence::getShapeCount(), 1) << "a section still is";
    GAME_STATE = GAME_FRONTEND;
    fence::addShape(objpos(1, 0, 1), 4, b, 1, false);
    EXPECT_EQ(fence::getShapeCount(), 2);
}

TEST_F(frontEnd, AnOutlineLeavingTheScreenOnTheRightKeepsItsOtherThreeEdges) {
    // The right edge would be at x = 600 + 100 = 700, past the last column 639, so the outline
    // cannot be drawn as one rectangle and is split into edges.
    fence::addShape(objpos(600, 0, 100), 1, rectangle(100, 50), 3, false);
    fence::draw();
    EXPECT_EQ(context()->log().count("drawRectangle"), 0u);
    const auto lines = context()->log().all("drawLine");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]->args, "600,100,600,150"); // left
    // The top and bottom edges keep their full length to x = 700; only the edge lying wholly off
    // the screen is left out.
    EXPECT_EQ(lines[1]->args, "600,100,700,100"); // top
    EXPECT_EQ(lines[2]->args, "600,150,700,150"); // bottom
}

TEST_F(frontEnd, OutlinesAndFillsOfOnePixelArePoints) {
    // At 1 x 1 both the outline (type 1) and the fill (type 2) become a drawPoint. The third shape
    // shows that a larger fill is still a rectangle, with 1 as its last argument.
    fence::addShape(objpos(5, 0, 6), 1, rectangle(1, 1), 3, false);
    fence::addShape(objpos(7, 0, 8), 2, rectangle(1, 1), 3, false);
    fence::addShape(objpos(9, 0, 9), 2, rectangle(20, 10), 3, false);
    fence::draw();
    ASSERT_EQ(context()->log().count("drawPoint"), 2u);
    EXPECT_EQ(context()->log().first("drawRectangle")->args, "9,9,20,10,1");
}

TEST_F(frontEnd, ALineIsClippedWhenAdded) {
    // The line is level, so cutting it at the left border moves x from -10 to 0 and leaves y at 5.
    fence::addShape(objpos(-10, 0, 5), 3, lineTo(10, 5), 2, false);
    ASSERT_EQ(fence::getShapeCount(), 1);
    fence::draw();
    EXPECT_EQ(context()->log().first("drawLine")->args, "0,5,10,5");
}

// Distance of a point from the line through two points.
double distanceFromLine(double px, double py, double ax, double ay, double bx, double by) {
    // The cross product of the line's direction and the vector from a to the point, divided by the
    // line's length. The two ends must differ, or the division is by zero; the caller skips such
    // lines.
    const double dx = bx - ax, dy = by - ay;
    return std::fabs(dy * (px - ax) - dx * (py - ay)) / std::sqrt(dx * dx + dy * dy);
}

TEST(fenceClip, RandomLinesEndOnTheScreenOnTheirLineAndRejectedOnesMissIt) {
    // The right and bottom bounds are exclusive: a clipped end may have x up to 639 and y up to
    // 479.
    fence::setClipRect(0, 0, 640, 480);
    oxCRandom random;
    // A fixed seed gives the same lines on every run, so a failure can be repeated.
    random.setSeed(4321);
    int kept = 0, rejected = 0;
    for (int i = 0; i < 20000; ++i) {
        // Ends are drawn from up to 700 beyond the left and right borders and 500 beyond the top
        // and bottom, so lines start inside, outside and on opposite sides of the screen.
        const int32_t ax = int32_t(random.get(-700.0f, 1340.0f)),
                      ay = int32_t(random.get(-500.0f, 980.0f));
        const int32_t bx = int32_t(random.get(-700.0f, 1340.0f)),
                      by = int32_t(random.get(-500.0f, 980.0f));
        if (ax == bx && ay == by)
            continue;
        // clipLine writes the clipped ends into its arguments. Working on copies keeps the
        // original line for the distance check and the messages.
        int32_t x1 = ax, y1 = ay, x2 = bx, y2 = by;
        if (fence::clipLine(x1, y1, x2, y2)) {
            ++kept;
            for (auto [x, y] : {std::pair{x1, y1}, std::pair{x2, y2}}) {
                ASSERT_TRUE(x >= 0 && x < 640 && y >= 0 && y < 480)
                    << ax << "," << ay << " " << bx << "," << by << " -> " << x << "," << y;
                // The ends are whole pixels, so a clipped end can lie slightly off the exact line;
                // 1.5 pixels allows for that rounding.
                EXPECT_LE(distanceFromLine(x, y, ax, ay, bx, by), 1.5)
                    << ax << "," << ay << " " << bx << "," << by << " -> " << x << "," << y;
            }
        } else {
            ++rejected;
            // No point of the line lies on the screen (more than a pixel in).
            for (int s = 0; s <= 2000; ++s) {
                const double t = s / 2000.0;
                const double x = ax + (bx - ax) * t, y = ay + (by - ay) * t;
                // The one-pixel border is left out because a line that only grazes the edge may be
                // rejected through rounding. Anything deeper inside would mean that a visible line
                // was lost.
                ASSERT_FALSE(x >= 1 && x < 639 && y >= 1 && y < 479)
                    << ax << "," << ay << " " << bx << "," << by << " at " << x << "," << y;
            }
        }
    }
    // Makes sure that both branches above were really exercised; a clip that kept or rejected
    // nearly everything would otherwise pass half of the checks without running them.
    EXPECT_GT(kept, 1000);
    EXPECT_GT(rejected, 1000);
}

TEST(fenceClip, StraightLinesAreClampedOrRejected) {
    fence::setClipRect(0, 0, 640, 480);
    // Lines along an axis, where one difference is zero, plus one that lies inside and must come
    // back unchanged. The vertical one from -50 to 600 ends at 479, the last row. The zeros of
    // rejected cases are fillers that are not compared.
    struct Case {
        int32_t x1, y1, x2, y2;
        bool kept;
        int32_t rx1, ry1, rx2, ry2;
    } cases[] = {
        {-10, 5, 10, 5, true, 0, 5, 10, 5},           {-30, 5, -1, 5, false, 0, 0, 0, 0},
        {100, -50, 100, 600, true, 100, 0, 100, 479}, {700, 10, 700, 20, false, 0, 0, 0, 0},
        {5, 5, 20, 30, true, 5, 5, 20, 30},
    };
    for (const Case& c : cases) {
        int32_t x1 = c.x1, y1 = c.y1, x2 = c.x2, y2 = c.y2;
        ASSERT_EQ(fence::clipLine(x1, y1, x2, y2), c.kept) << c.x1 << "," << c.y1;
        if (c.kept) {
            EXPECT_EQ(x1, c.rx1);
            EXPECT_EQ(y1, c.ry1);
            EXPECT_EQ(x2, c.rx2);
            EXPECT_EQ(y2, c.ry2);
        }
    }
}

TEST_F(frontEnd, LayersAreDrawnInOrderWithTheirTextsAfterTheirShapes) {
    // Layer 20 is filled before layer 3, so the expected order can only come from sorting by
    // layer. The text holds "%d" to show that it is printed as it stands and not used as a format.
    fence::addShape(objpos(1, 0, 1), 2, rectangle(10, 10), 20, false);
    theGateway.queueText(whiteTextStyles[0], objpos(5, 0, 5), "on twenty: 100%d", FONT8, 20);
    fence::addShape(objpos(2, 0, 2), 2, rectangle(10, 10), 3, false);
    theGateway.queueText(whiteTextStyles[0], objpos(6, 0, 6), "on three", FONT8, 3);
    fence::draw();
    const auto& calls = context()->log().calls();
    std::vector<std::string> order;
    for (const auto& c : calls)
        if (c.op == "drawRectangle" || c.op == "print")
            order.push_back(c.op + " " + c.args);
    const std::vector<std::string> expected = {"drawRectangle 2,2,10,10,1", "print 6,6,on three",
                                               "drawRectangle 1,1,10,10,1",
                                               "print 5,5,on twenty: 100%d"};
    EXPECT_EQ(order, expected);
}

TEST_F(frontEnd, TheTrackingCameraHidesTheOverlay) {
    fence::addShape(objpos(1, 0, 1), 2, rectangle(10, 10), 20, false);
    // The shape has already been added when the camera starts, so it is draw that skips the
    // overlay.
    jxtest::setIntroCamera(jxtest::IntroCamera::Running);
    fence::draw();
    EXPECT_EQ(context()->log().count("drawRectangle"), 0u);
}

TEST_F(frontEnd, ShapesLinkedByTheirOwnersAreDrawn) {
    // The owner's path around addShape: take a free shape, reset it, fill in its fields and link
    // it into a layer. The reset matters because the slot may still hold values from earlier use.
    fenceShape* s = fence::getNextShape();
    ASSERT_NE(s, nullptr);
    *s = fenceShape();
    s->kind = fence::kLine;
    s->x = 1;
    s->y = 2;
    s->x2 = 3;
    s->y2 = 4;
    // Linking is what puts the shape into a layer's list; as the only one in layer 9 it is the
    // head of that list and has no next.
    fence::linkShape(s, 9);
    EXPECT_EQ(fence::getShapeCount(), 1);
    EXPECT_EQ(fence::getTopLayer(), 99);
    EXPECT_EQ(fence::getLayerShapes(9), s);
    EXPECT_EQ(s->next, nullptr);
    EXPECT_EQ(fence::getLayerShapes(8), nullptr);
    // 1016 is one past the last layer and gives null, the same answer as an empty layer.
    EXPECT_EQ(fence::getLayerShapes(1016), nullptr);
    fence::draw();
    EXPECT_EQ(context()->log().first("drawLine")->args, "1,2,3,4");
}

TEST_F(frontEnd, ACameraViewShapeDrawsTheViewWithoutTheRenderInfoCallback) {
    cam_map view(0, 0, 2, 2, nullptr, "panel", false, false);
    overlayShape v;
    // The shape keeps only a pointer, so the view has to live until draw has run.
    v.view = &view;
    v.size = objsize(64, 0, 48);
    fence::addShape(objpos(10, 0, 20), 8, v, 4, false);
    // The view's constructor also sets the position and size of its window; those calls have to go
    // before the ones made by draw are collected.
    context()->log().clear();
    fence::draw();
    // Moved and sized in screen units, then drawn into its own window.
    std::vector<std::string> placed;
    for (const char* op : {"setPosition", "setSize"})
        for (const oxtest::Call* c : context()->log().all(op))
            if (c->target == view.window)
                placed.push_back(std::string(op) + " " + c->args);
    EXPECT_EQ(placed, (std::vector<std::string>{"setPosition 10,20,1", "setSize 64,48,1"}));
    bool drawnInto = false;
    // Any selection of the view's window counts. The last one would not do, since the view's
    // render goes back to the main window when it is done.
    for (const oxtest::Call* c : context()->log().all("selectWindow"))
        drawnInto = drawnInto || c->pointers[0] == view.window;
    EXPECT_TRUE(drawnInto);
    EXPECT_EQ(oxCNode::getRenderInfoCallback(), &nodeCallback::onRenderInfo) << "put back";
}

// Model slot 12 names a crate written in the working folder; the preview shape of that slot,
// 50 x 40.
overlayShape cratePreview() {
    // The path is added first, so that the keywords the scene text is read with can be found.
    oxCFile::addPath((std::string(JX_STAGE_DIR) + "/Symbols").c_str());
    EXPECT_TRUE(oxLoadKeywords());
    oxtest::writeBytes("crate.oxs",
                       "scene ( )\ngroup ( node ( name(\"crate\") parent(\"scene\") ) )\n");
    // Ties slot 12 to the file just written; the preview names the slot and not the file.
    std::strcpy(modelNames[12], "crate.oxs");
    overlayShape p;
    p.modelSlot = 12;
    p.size = objsize(50, 0, 40);
    return p;
}

TEST_F(frontEnd, APreviewCoversItsRectangleAndLoadsItsSlot) {
    overlayShape p = cratePreview();
    fence::addShape(objpos(5, 0, 6), 7, p, 4, false);
    fence::draw();
    EXPECT_EQ(context()->log().first("drawRectangle")->args, "5,6,50,40,1");
    // The slot was loaded by an instance that went straight back.
    const int32_t id = the3dEngine->modelIds[12];
    ASSERT_GT(id, 0);
    // A count of 0 under a valid id means that no instance is left while the model's record stays
    // in the database.
    EXPECT_EQ(the3dEngine->database.getRecord(id)->count, 0);
    // A slot of -1 only covers.
    fence::clear();
    context()->log().clear();
    // With the rest of the shape unchanged, the rectangle is still drawn but no model is looked
    // up.
    p.modelSlot = -1;
    fence::addShape(objpos(5, 0, 6), 7, p, 4, false);
    fence::draw();
    EXPECT_EQ(context()->log().count("drawRectangle"), 1u);
    EXPECT_EQ(the3dEngine->database.getNumModels(), 2) << "nothing more was loaded";
}

TEST_F(frontEnd, APreviewSetsTheClockToItsAnimationTimeForItsOwnUpdateOnly) {
    overlayShape p = cratePreview();
    // -1 leaves the clock alone; a time is the clock's for the preview, then the clock moves on
    // from it back to where it stood.
    for (const float time : {-1.0f, 2.5f}) {
        // Puts the clock at 10 with no time step pending, so any step read below was caused by
        // draw.
        oxCAnimator::setTime(10.0f, true);
        p.animationTime = time;
        // Removes the shape of the previous pass, which would otherwise be drawn again and move
        // the clock too.
        fence::clear();
        fence::addShape(objpos(5, 0, 6), 7, p, 4, false);
        fence::draw();
        EXPECT_EQ(oxCAnimator::getTime(), 10.0f) << time;
        // Going from 2.5 back to 10 leaves a step of 7.5; with -1 the clock is not touched and the
        // step stays 0.
        EXPECT_EQ(oxCAnimator::getDeltaTime(), time == -1.0f ? 0.0f : 7.5f) << time;
    }
}

// Writes a bitmap archive of the given records into the working folder.
void writeArchive(const char* name, const std::vector<std::string>& records, size_t cutLast = 0) {
    std::string bytes;
    for (size_t i = 0; i < records.size(); ++i) {
        const uint32_t length = uint32_t(records[i].size());
        bytes.append(reinterpret_cast<const char*>(&length), 4);
        bytes += records[i];
    }
    bytes.resize(bytes.size() - cutLast);
    oxtest::writeBytes(name, bytes);
}

TEST_F(frontEnd, LoadingSetOneFillsIds99And100Only) {
    writeArchive("fimages.jx", {"cursor bytes", "error box bytes"});
    fence::loadBitmaps(1);
    EXPECT_EQ(fence::getCurrentSet(), 1);
    // Goes through the whole table, so an image stored under a wrong id is noticed as well as a
    // missing one.
    for (int id = 0; id < fence::kBitmaps; ++id)
        EXPECT_EQ(fence::getBitmap(id) != nullptr, id == 99 || id == 100) << id;
    const auto decoded = context()->log().all("loadMemory");
    ASSERT_EQ(decoded.size(), 2u);
    // Each record is decoded with its own length: 12 for "cursor bytes", 15 for "error box bytes".
    EXPECT_NE(decoded[0]->args.find("12,15"), std::string::npos) << decoded[0]->args;
    EXPECT_NE(decoded[1]->args.find("15,0"), std::string::npos) << decoded[1]->args;
    // Shapes using an empty id are not added.
    overlayShape b;
    b.bitmap = 98;
    fence::addShape(objpos(1, 0, 1), 4, b, 1, false);
    EXPECT_EQ(fence::getShapeCount(), 0);
    b.bitmap = 99;
    fence::addShape(objpos(1, 0, 1), 4, b, 1, false);
    EXPECT_EQ(fence::getShapeCount(), 1);
}

TEST_F(frontEnd, ACutRecordLeavesItsImageEmptyAndAMissingArchiveTheRest) {
    // The second record still claims 15 bytes but only 12 are left, so its read falls short. Its
    // image exists all the same, only without content.
    writeArchive("fimages.jx", {"cursor bytes", "error box bytes"}, 3);
    fence::loadBitmaps(1);
    EXPECT_NE(fence::getBitmap(99), nullptr);
    EXPECT_NE(fence::getBitmap(100), nullptr);
    ASSERT_EQ(context()->log().count("loadMemory"), 1u) << "the cut record is not decoded";
    std::filesystem::remove("fimages.jx");
    context()->log().clear();
    fence::loadBitmaps(1);
    EXPECT_NE(fence::getBitmap(99), nullptr) << "made before the archive was looked for";
    // Image 100 existed after the first load, so null here also shows that loading a set lets go
    // of the images of the one before.
    EXPECT_EQ(fence::getBitmap(100), nullptr);
    EXPECT_EQ(context()->log().count("loadMemory"), 0u);
}

TEST_F(frontEnd, ARecordLongerThanTheArchiveIsAShortRead) {
    std::string bytes;
    // The length claims almost 4 GB while four bytes follow. The result must be the same as for a
    // record cut by a few bytes: the image exists and nothing is decoded.
    const uint32_t huge = 0xFFFFFFF0u;
    bytes.append(reinterpret_cast<const char*>(&huge), 4);
    bytes += "tiny";
    oxtest::writeBytes("limages.jx", bytes);
    fence::loadBitmaps(2);
    EXPECT_NE(fence::getBitmap(99), nullptr);
    EXPECT_EQ(context()->log().count("loadMemory"), 0u);
}

TEST_F(frontEnd, BitmapsOfALayerComeAfterItsShapesLastAddedFirst) {
    // A hundred equal records, so that ids 1 and 2 are both filled; what the bytes say does not
    // matter to the order tested here.
    writeArchive("images.jx", std::vector<std::string>(100, "image bytes"));
    fence::loadBitmaps(0);
    ASSERT_NE(fence::getBitmap(1), nullptr);
    ASSERT_NE(fence::getBitmap(2), nullptr);
    overlayShape b;
    b.bitmap = 1;
    fence::addShape(objpos(10, 0, 10), 4, b, 6, false);
    b.bitmap = 2;
    fence::addShape(objpos(20, 0, 20), 4, b, 6, false);
    // Added last but expected first: within a layer the bitmaps wait until the other shapes are
    // drawn. They then come in reverse, so id 2 at 20,20 goes before id 1 at 10,10.
    fence::addShape(objpos(30, 0, 30), 2, rectangle(5, 5), 6, false);
    context()->log().clear();
    fence::draw();
    std::vector<std::string> order;
    for (const auto& c : context()->log().calls())
        if (c.op == "drawImage" || c.op == "drawRectangle")
            order.push_back(c.op + " " + c.args);
    const std::vector<std::string> expected = {"drawRectangle 30,30,5,5,1", "drawImage 20,20",
                                               "drawImage 10,10"};
    EXPECT_EQ(order, expected);
    // Releasing the set destroys every image and takes the cursor away.
    fence::releaseBitmaps();
    EXPECT_EQ(fence::getBitmap(1), nullptr);
    EXPECT_EQ(context()->log().last("setCursor")->args, "0");
}

} // namespace
