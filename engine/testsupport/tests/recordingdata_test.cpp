// What the recording context keeps for later tests to read: device meshes and vertex buffers
// with the driver's conversions and bookkeeping, the object families with their rules, texture
// pixels, and a log that shows only what the caller did.
#include "oxvertex.h"
#include "recordingcontext.h"
#include "recordingimage.h"
#include "recordingmesh.h"
#include "recordingtexture.h"
#include "recordingvertexbuffer.h"
#include "recordingviewport.h"

#include <gtest/gtest.h>

namespace {

TEST(RecordingMesh, KeepsVerticesWithTheDriversColourRoundingAndItsBoundingBox) {
    oxtest::RecordingContext ctx;
    oxCDeviceMesh* mesh = ctx.createMesh("hull");
    EXPECT_TRUE(mesh->testFlags(1)) << "a new device mesh carries format option bit 1";
    EXPECT_TRUE(mesh->getBoundingBox().isEmpty());

    oxCVertex v;
    // The four colour inputs cover one case each: 127.6 rounds up to 128, 10.4 rounds down to 10,
    // and 300 and -1 lie outside a byte. Those two wrap instead of clamping, so 300 is kept as 44
    // and -1 as 255.
    v.setXYZRGBAUV(1, -2, 3, 127.6f, 300.0f, -1.0f, 10.4f, 0.25f, 0.75f);
    // The normal has length 5, so its unit form is (0, 0.6, 0.8), which getVertex must hand back
    // below.
    v.setNormalQ(oxCVector3d(0, 3, 4));
    EXPECT_EQ(mesh->addVertex(v), 0);
    // Only the position changes between the two vertices. Each axis of the box then takes its
    // limits from whichever vertex is further out: x runs from -4 to 1, y from -2 to 5 and z from
    // 0.5 to 3.
    v.coords = oxCVector3d(-4, 5, 0.5f);
    EXPECT_EQ(mesh->addVertex(v), 1);

    // The cast reaches the stored bytes themselves, so the rounding is checked before a getter
    // converts them back to floats.
    const auto& kept = static_cast<oxtest::RecordingMesh*>(mesh)->vertices()[0];
    EXPECT_EQ(kept.red, 128);
    EXPECT_EQ(kept.green, 300 & 0xFF) << "low 8 bits, no clamping";
    EXPECT_EQ(kept.blue, 0xFF);
    EXPECT_EQ(kept.alpha, 10);

    oxCVertex back;
    mesh->getVertex(0, back);
    EXPECT_EQ(back.coords, oxCVector3d(1, -2, 3));
    EXPECT_FLOAT_EQ(back.red, 128.0f);
    EXPECT_NEAR(back.normal.y, 0.6f, 1e-5) << "the normal comes back normalised";
    EXPECT_NEAR(back.normal.z, 0.8f, 1e-5);
    // The stored alpha is 10, yet getColour answers an opaque colour; the vertex's alpha is read
    // with getAlpha.
    EXPECT_EQ(mesh->getColour(0).getAlpha(), 255);
    EXPECT_FLOAT_EQ(mesh->getAlpha(0), 10.0f);

    const oxCBox3d& box = mesh->getBoundingBox();
    EXPECT_FALSE(box.isEmpty());
    EXPECT_EQ(box.getMin(), oxCVector3d(-4, -2, 0.5f));
    EXPECT_EQ(box.getMax(), oxCVector3d(1, 5, 3));
    // Vertex 1 held the old maximum in y. The box is asked for again after the move, so the test
    // does not depend on when the earlier reference is refreshed.
    mesh->setPosition(1, oxCVector3d(9, 9, 9));
    EXPECT_EQ(mesh->getBoundingBox().getMax(), oxCVector3d(9, 9, 9)) << "moved vertices count";
}

TEST(RecordingMesh, FacesFollowCreateAddRemoveAndFlip) {
    oxtest::RecordingContext ctx;
    oxCDeviceMesh* mesh = ctx.createMesh("m");
    // Two faces exist at once but have no corners yet; an index of 0xFFFF marks a corner that was
    // not set.
    mesh->create(4, 2, 0);
    EXPECT_EQ(mesh->getVertexCount(), 4);
    int a, b, c;
    mesh->getFace(1, a, b, c);
    EXPECT_EQ(a, 0xFFFF);
    mesh->setFace(0, 1, 2, 3);
    // Flipping swaps the first two corners and leaves the third, so (1, 2, 3) becomes (2, 1, 3)
    // and the winding reverses.
    mesh->flipFace(0);
    mesh->getFace(0, a, b, c);
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(c, 3);
    oxCVertex v;
    // The triangle shares no vertices, even though the three are equal: it appends 4, 5 and 6 to
    // the four present and returns its face index, 2, after the two created faces.
    EXPECT_EQ(mesh->addTriangle(v, v, v), 2);
    EXPECT_EQ(mesh->getVertexCount(), 7);
    mesh->getFace(2, a, b, c);
    EXPECT_EQ(a, 4);
    EXPECT_EQ(c, 6);
    mesh->removeFace(0);
    EXPECT_EQ(mesh->getFaceCount(), 2);
    mesh->getFace(1, a, b, c);
    EXPECT_EQ(a, 4) << "later faces move down";

    EXPECT_TRUE(ctx.log().problems().empty());
    // Seven vertices make 0 to 6 the valid indices, so 7 is the first one outside.
    mesh->setPosition(7, oxCVector3d());
    EXPECT_EQ(ctx.log().problems().size(), 1u) << "an index outside the mesh is noted";
}

TEST(RecordingVertexBuffer, TheUsedVertexMarkFollowsTheDriversRules) {
    oxtest::RecordingContext ctx;
    oxCDeviceVertexBuffer* vb = ctx.createVertexBuffer("land");
    auto* kept = static_cast<oxtest::RecordingVertexBuffer*>(vb);
    ASSERT_TRUE(vb->create(16));
    // This raises the mark to 5. The colour packs as alpha, red, green, blue: 64, 255, 128 and 0
    // give 0x40FF8000.
    vb->setVertex(5, 1, 2, 3, 255, 128, 0, 64, 0.5f, 1);
    vb->setX(9, 7);  // does not raise the mark
    vb->setZ(10, 7); // nor this
    EXPECT_EQ(kept->highestWritten(), 5);
    EXPECT_EQ(kept->vertex(5).colour, 0x40FF8000u);
    EXPECT_FLOAT_EQ(vb->getGreen(5), 128.0f);

    // beginFans takes the mark over as the buffer's count. The value is the highest index written,
    // 5, and not the number of vertices, 6.
    ctx.beginFans(vb);
    EXPECT_EQ(kept->vertexCountMark(), 5);
    ctx.endFans();

    vb->setVertex(0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    ctx.beginFans(vb);
    EXPECT_EQ(kept->vertexCountMark(), 5) << "a lock that wrote only vertex 0 keeps the count";
    ctx.endFans();

    // Of the single coordinate setters used here, only setY moves the mark, so 12 becomes the next
    // count although 9 and 10 were written through setX and setZ.
    vb->setY(12, 4); // raises
    // The pointer leads into the kept vertex itself, with y as its second float, so a write
    // through it is seen by getY at once.
    float* p = vb->getVertexPointer(3);
    ASSERT_NE(p, nullptr);
    p[1] = 42; // callers write through the pointer
    EXPECT_FLOAT_EQ(vb->getY(3), 42.0f);
    ctx.beginFans(vb);
    EXPECT_EQ(kept->vertexCountMark(), 12);
    ctx.endFans();

    // Creating again with the same capacity must not wipe the vertices: the 42 written through the
    // pointer is still there.
    EXPECT_TRUE(vb->create(16)) << "same capacity: kept";
    EXPECT_FLOAT_EQ(vb->getY(3), 42.0f);
}

TEST(RecordingContext, FanBatchesAreKeptWithTheirBuffer) {
    oxtest::RecordingContext ctx;
    oxCDeviceVertexBuffer* vb = ctx.createVertexBuffer("land");
    vb->create(8);
    const uint16_t first[6] = {0, 1, 2, 3, 4, 5};
    const uint16_t second[4] = {2, 5, 6, 7};
    ctx.beginFans(vb);
    ctx.addFan(6, first, 0);
    ctx.addFan(4, second, 0);
    // The batch is summed up when it closes: two fans with 6 + 4 = 10 indices, logged as "2,10".
    ctx.endFans();
    ASSERT_EQ(ctx.lastFans().size(), 2u);
    EXPECT_EQ(ctx.lastFans()[1], (std::vector<uint16_t>{2, 5, 6, 7}));
    EXPECT_EQ(ctx.lastFanBuffer(), vb);
    EXPECT_EQ(ctx.log().last("endFans")->args, "2,10");
    EXPECT_TRUE(ctx.log().problems().empty());

    // A buffer of 8 vertices has indices 0 to 7, so 8 is one too far.
    const uint16_t outside[3] = {0, 1, 8};
    ctx.beginFans(vb);
    ctx.addFan(3, outside, 0);
    ctx.endFans();
    EXPECT_EQ(ctx.log().problems().size(), 1u) << "an index past the buffer is noted";
}

TEST(RecordingContext, FamiliesFollowTheCommonRules) {
    oxtest::RecordingContext ctx;
    EXPECT_EQ(ctx.getNumWindows(), 1) << "the default window";
    EXPECT_EQ(ctx.getNumMaterials(), 1) << "the default material";
    EXPECT_NE(ctx.findWindow("_DEFAULTWINDOW"), nullptr);

    oxCWindow* panel = ctx.createWindow("Panel");
    EXPECT_EQ(ctx.findWindow("panel"), panel) << "names are lower-cased";
    ctx.selectWindow(panel);
    // Index -1 asks for the current selection. Selecting null goes back to the default window,
    // while an index past the end answers null.
    EXPECT_EQ(ctx.getWindow(-1), panel);
    ctx.selectWindow(nullptr);
    EXPECT_EQ(ctx.getWindow(-1), ctx.defaultWindow());
    EXPECT_EQ(ctx.getWindow(2), nullptr);

    oxCImage* image = ctx.createImage("pic");
    // Images and meshes have no current selection, so -1 finds no image here.
    EXPECT_EQ(ctx.getImage(-1), nullptr);
    EXPECT_EQ(ctx.getImage(0), image);
    oxCDeviceMesh* mesh = ctx.createMesh("m");
    EXPECT_EQ(ctx.getMesh(1), nullptr);
    EXPECT_EQ(ctx.getMesh(0), mesh);

    oxCDeviceMaterial* material = ctx.createMaterial("steel");
    // Unlike a window, a material cannot be deselected with null. Such refusals are told by the
    // return value only, and the problem list stays empty to the end.
    EXPECT_FALSE(ctx.selectMaterial(nullptr));
    EXPECT_TRUE(ctx.selectMaterial(material));
    EXPECT_EQ(ctx.getMaterial(-1), material);
    EXPECT_TRUE(ctx.destroyMaterial(material));
    EXPECT_EQ(ctx.getMaterial(-1), nullptr) << "destroying the current material clears it";
    EXPECT_FALSE(ctx.destroyMaterial(nullptr));

    EXPECT_FALSE(ctx.selectTexture(nullptr));
    EXPECT_TRUE(ctx.log().problems().empty());
}

TEST(RecordingContext, TheLogShowsOnlyWhatTheCallerDid) {
    oxtest::RecordingContext ctx;
    oxCViewport* viewport = ctx.createViewport("main");
    // Creating the viewport is setup, and clearing the log here lets the exact list below start at
    // beginFrame.
    ctx.log().clear();
    ctx.beginFrame();
    ctx.selectViewport(viewport);
    oxCMatrix4d m;
    m.identity();
    viewport->setWorldMatrix(m);
    ctx.drawMesh(nullptr);
    ctx.endFrame();
    EXPECT_EQ(ctx.log().ops(),
              (std::vector<std::string>{"beginFrame", "selectViewport", "setWorldMatrix",
                                        "drawMesh", "endFrame"}));
    // Other calls may lie between the named ones; only their relative order counts.
    EXPECT_TRUE(ctx.log().inOrder({"beginFrame", "drawMesh", "endFrame"}));
    EXPECT_FALSE(ctx.log().inOrder({"drawMesh", "beginFrame"}));
    EXPECT_EQ(ctx.log().count(viewport, "setWorldMatrix"), 1u);
    const oxtest::Call* draw = ctx.log().last("drawMesh");
    ASSERT_NE(draw, nullptr);
    EXPECT_TRUE(draw->drawing);
    EXPECT_TRUE(draw->hasWorld);
    EXPECT_EQ(draw->world, m);
    EXPECT_EQ(ctx.frameCount(), 1);
}

TEST(RecordingTexture, ImagesArePaddedToAPowerOfTwoAndPixelsNeedALock) {
    oxtest::RecordingContext ctx;
    oxCImage* image = ctx.createImage("grass");
    image->convert(OX_PIXEL_A8R8G8B8, nullptr);
    // 100 is no power of two, so the texture gets the next one, 128, and columns and rows 100 to
    // 127 are padding.
    image->setSize(100, 100);
    image->fill(oxCColour(10, 200, 30, 255));
    oxCDeviceTexture* texture = ctx.createTexture("grass");
    ASSERT_TRUE(texture->loadImage(image, 0));
    EXPECT_EQ(texture->getSize(), 128);
    EXPECT_EQ(*texture->getColourKey(), oxCColour(255, 0, 255, 255));

    oxCColour c(1, 1, 1, 1);
    texture->getPixel(&c, 5, 5);
    EXPECT_EQ(c, oxCColour(1, 1, 1, 1)) << "nothing is read while unlocked";
    ASSERT_NE(texture->lock(), nullptr);
    // (99, 99) is the last pixel of the image itself; column 100 is the first of the padding.
    texture->getPixel(&c, 99, 99);
    EXPECT_EQ(c, oxCColour(10, 200, 30, 255));
    texture->getPixel(&c, 100, 5);
    EXPECT_EQ(c, oxCColour(0u)) << "rows are padded with zero bytes";
    texture->setPixel(3, 4, oxCColour(1, 2, 3, 4));
    EXPECT_EQ(texture->getRawPixel(3, 4), 0x04010203u);
    texture->unlock();

    oxCImage* wide = ctx.createImage("wide");
    // Both sides are powers of two, so only the unequal sides can be the reason for the refusal.
    wide->setSize(64, 32);
    EXPECT_FALSE(texture->loadImage(wide, 0)) << "only square images";
    EXPECT_FALSE(texture->loadImage(nullptr, 0));
}

TEST(RecordingImage, ConvertsThroughTheStagingFormOfTheDriversImages) {
    oxtest::RecordingContext ctx;
    oxCImage* image = ctx.createImage("white");
    image->convert(OX_PIXEL_R5G6B5, nullptr);
    image->setSize(2, 1);
    // White is stored as 31, 63 and 31. Shifted up by 3, 2 and 3 bits these become 248, 252 and
    // 248, with zeros left in the low bits.
    image->fill(oxCColour(255, 255, 255, 255));
    image->convert(OX_PIXEL_A8R8G8B8, nullptr);
    EXPECT_EQ(image->getPixel(1, 0), oxCColour(248, 252, 248, 255))
        << "16-bit channels stage without their top bits repeated";

    oxCImage* grey = ctx.createImage("grey");
    grey->convert(OX_PIXEL_A8R8G8B8, nullptr);
    grey->setSize(1, 1);
    // Only red is set, so a weighted mix of the channels would give a much darker grey than the
    // 200 expected.
    grey->fill(oxCColour(200, 0, 0, 255));
    grey->convert(OX_PIXEL_L8, nullptr);
    EXPECT_EQ(grey->getPixel(0, 0), oxCColour(200, 200, 200, 255)) << "grey is the staged red";
}

} // namespace
