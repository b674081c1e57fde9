// Vertex buffers: sizing, the used-vertex mark that decides how many vertices a fan batch
// draws from, field conversions, out-of-range vertices, and vertices that survive a lost
// device and a closed one.
#include "dx8scene.h"
#include "oxdx8vertexbuffer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using dx8scene::rgb;
using dx8test::DX8Context;

using DX8VertexBuffer = DX8Context;

// The result of create is dropped, so a test that needs to know whether the size was accepted has
// to look at getCapacity. A null from createVertexBuffer is passed on to the caller.
oxCDX8VertexBuffer* make(oxCRenderContext* ctx, const char* name, int count) {
    auto* b = static_cast<oxCDX8VertexBuffer*>(ctx->createVertexBuffer(name));
    if (b)
        b->create(count);
    return b;
}

TEST_F(DX8VertexBuffer, CreateWithTheSameCountKeepsTheBufferAndRefusesImpossibleCounts) {
    oxCDX8VertexBuffer* b = make(ctx, "terrain", 30000);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(ctx->findVertexBuffer("terrain"), b);
    EXPECT_EQ(ctx->getVertexBuffer(0), b);
    EXPECT_EQ(ctx->getVertexBuffer(1), nullptr);
    EXPECT_EQ(b->getCapacity(), 30000);
    gfxVertexBuffer* first = b->deviceBuffer();
    ASSERT_NE(first, nullptr);
    // Vertex 7 is a marker. It still reads 1 after create with the same count, and reads 0 once
    // another count has made the buffer afresh.
    b->setY(7, 1.0f);
    EXPECT_TRUE(b->create(30000));
    EXPECT_EQ(b->deviceBuffer(), first);
    EXPECT_FLOAT_EQ(b->getY(7), 1.0f); // kept, contents and all

    // A refused count returns false and changes nothing: the capacity stays 30000 after both
    // calls.
    EXPECT_FALSE(b->create(-1));
    EXPECT_FALSE(b->create(oxCDX8VertexBuffer::kMaxCapacity + 1));
    EXPECT_EQ(b->getCapacity(), 30000);

    // A different count, even a smaller one, discards the contents and sets the vertex count back
    // to 0.
    EXPECT_TRUE(b->create(100));
    EXPECT_EQ(b->getCapacity(), 100);
    EXPECT_EQ(b->getVertexCount(), 0);
    EXPECT_FLOAT_EQ(b->getY(7), 0.0f);
    gfxBufferDesc desc;
    ASSERT_EQ(b->deviceBuffer()->getDesc(&desc), gfxOk);
    // A vertex takes 24 bytes: three position floats (12), a packed colour (4) and two texture
    // floats (8). 100 vertices therefore need 2400 bytes.
    EXPECT_EQ(desc.size, 100u * 24u);
    EXPECT_EQ(desc.fvf, uint32_t(gfxFvfXyz | gfxFvfDiffuse | gfxFvfTex1));
    EXPECT_EQ(desc.pool, gfxPoolDefault);

    EXPECT_TRUE(ctx->destroyVertexBuffer(b));
    EXPECT_EQ(ctx->getNumVertexBuffers(), 0);
    EXPECT_FALSE(ctx->destroyVertexBuffer(nullptr));
}

// The vertex count read after unlock is the highest marked index, not that index plus one: a write
// to vertex 20 gives 20. Setters that do not raise the mark still write their field, so code that
// fills a buffer through setX, setZ or the colour calls alone leaves the count where it was.
TEST_F(DX8VertexBuffer, OnlySomeWritesRaiseTheRangeAFanBatchDraws) {
    struct Case {
        const char* what;
        void (*write)(oxCDX8VertexBuffer*, int);
        bool raises;
    };
    // The lambdas capture nothing, so they convert to plain function pointers and the buffer and
    // index arrive as arguments. Among the pointer getters only getVertexPointer raises the mark;
    // getVertexData and getTexCoordPointer do not.
    const Case cases[] = {
        {"setPosition",
         [](oxCDX8VertexBuffer* b, int i) {
             b->setPosition(i, {1, 2, 3});
         },
         true},
        {"setX", [](oxCDX8VertexBuffer* b, int i) { b->setX(i, 1); }, false},
        {"setY", [](oxCDX8VertexBuffer* b, int i) { b->setY(i, 1); }, true},
        {"setZ", [](oxCDX8VertexBuffer* b, int i) { b->setZ(i, 1); }, false},
        {"setTexCoord",
         [](oxCDX8VertexBuffer* b, int i) {
             b->setTexCoord(i, {1, 1});
         },
         true},
        {"setColour", [](oxCDX8VertexBuffer* b, int i) { b->setColour(i, 0xFF00FF00u); }, false},
        {"setAlpha", [](oxCDX8VertexBuffer* b, int i) { b->setAlpha(i, 9); }, false},
        {"setVertex",
         [](oxCDX8VertexBuffer* b, int i) { b->setVertex(i, 0, 0, 0, 1, 2, 3, 4, 0, 0); }, true},
        {"getVertexPointer", [](oxCDX8VertexBuffer* b, int i) { b->getVertexPointer(i); }, true},
        {"getVertexData", [](oxCDX8VertexBuffer* b, int i) { b->getVertexData(i); }, false},
        {"getTexCoordPointer", [](oxCDX8VertexBuffer* b, int i) { b->getTexCoordPointer(i); },
         false},
    };
    // Each case makes its own buffer and destroys it at the end, so a count left by one case
    // cannot reach the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        oxCDX8VertexBuffer* b = make(ctx, "b", 64);
        // A first lock that writes up to vertex 20.
        b->setY(20, 5.0f);
        b->unlock();
        ASSERT_EQ(b->getVertexCount(), 20);
        // The second lock touches only vertex 40. A call that raises the mark gives 40 on unlock;
        // one that does not leaves this lock without a mark, and the 20 from the first lock stays.
        // Either kind of call locks the buffer.
        c.write(b, 40);
        EXPECT_TRUE(b->isLocked());
        b->unlock();
        EXPECT_EQ(b->getVertexCount(), c.raises ? 40 : 20);
        ctx->destroyVertexBuffer(b);
    }

    // A lock that writes only vertex 0 keeps the count from before.
    oxCDX8VertexBuffer* b = make(ctx, "b", 64);
    b->setY(12, 1.0f);
    b->unlock();
    // Although setPosition raises the mark, index 0 raises it to nothing above 0, so this lock
    // ends like one without marks and 12 stays.
    b->setPosition(0, {0, 0, 0});
    b->unlock();
    EXPECT_EQ(b->getVertexCount(), 12);
    // A lock that writes lower than before sets the new, smaller count.
    b->setY(3, 1.0f);
    b->unlock();
    EXPECT_EQ(b->getVertexCount(), 3);
}

TEST_F(DX8VertexBuffer, FieldsAreStoredAsTheDeviceReadsThem) {
    oxCDX8VertexBuffer* b = make(ctx, "b", 4);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The colour arguments come in the order red, green, blue, alpha, and each one tests a
    // different conversion: too large, fractional, not a number and negative.
    b->setVertex(1, 1.5f, -2.0f, 3.0f, 300.0f, 127.9f, nan, -5.0f, 0.25f, 0.75f);
    // The pointer covers the six floats of vertex 1: position in 0 to 2, the packed colour in 3,
    // texture coordinates in 4 and 5. Element 3 holds colour bits rather than a number, so it is
    // read through a byte pointer.
    const float* v = b->getVertexData(1);
    ASSERT_NE(v, nullptr);
    EXPECT_FLOAT_EQ(v[0], 1.5f);
    EXPECT_FLOAT_EQ(v[1], -2.0f);
    EXPECT_FLOAT_EQ(v[2], 3.0f);
    const auto* bytes = reinterpret_cast<const uint8_t*>(v + 3);
    // Blue, green, red, alpha in memory: red 300 held to 255, green truncated, NaN and
    // negative values to 0.
    EXPECT_EQ(bytes[0], 0);
    EXPECT_EQ(bytes[1], 127);
    EXPECT_EQ(bytes[2], 255);
    EXPECT_EQ(bytes[3], 0);
    EXPECT_FLOAT_EQ(v[4], 0.25f);
    EXPECT_FLOAT_EQ(v[5], 0.75f);
    EXPECT_EQ(b->getTexCoordPointer(1), v + 4);

    b->setColour(2, oxCColour(10, 20, 30, 40));
    // Writing one channel leaves the other three alone, and 99.99 is cut to 99, not rounded to
    // 100.
    b->setGreen(2, 99.99f);
    oxCColour c;
    b->getColour(&c, 2);
    EXPECT_EQ(c.getARGB(), oxCColour(10, 99, 30, 40).getARGB());
    EXPECT_FLOAT_EQ(b->getRed(2), 10.0f);
    EXPECT_FLOAT_EQ(b->getAlpha(2), 40.0f);
    // This pointer leads into the vertex itself: getX sees the new value at once, with no unlock
    // in between.
    float* p = b->getVertexPointer(3);
    p[0] = 7.0f; // the engine writes through the pointers it is handed
    EXPECT_FLOAT_EQ(b->getX(3), 7.0f);
}

TEST_F(DX8VertexBuffer, VerticesOutsideTheBufferAreNeitherWrittenNorRead) {
    oxCDX8VertexBuffer* b = make(ctx, "b", 8);
    // -1 and 8 are the indices just outside the range 0 to 7; 100000 lies far beyond it.
    for (int i : {-1, 8, 100000}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(b->getVertexPointer(i), nullptr);
        EXPECT_EQ(b->getVertexData(i), nullptr);
        EXPECT_EQ(b->getTexCoordPointer(i), nullptr);
        b->setPosition(i, {1, 1, 1});
        b->setVertex(i, 1, 1, 1, 1, 1, 1, 1, 1, 1);
        b->setRed(i, 5);
        EXPECT_FLOAT_EQ(b->getY(i), 0.0f);
        EXPECT_FLOAT_EQ(b->getAlpha(i), 0.0f);
    }
    b->unlock();
    // The refused writes raised no mark either. Had setPosition counted index 8, the vertex count
    // would now be 8 and a batch would reach past the end.
    EXPECT_EQ(b->getVertexCount(), 0);
    // No buffer at all: nothing to write into.
    oxCDX8VertexBuffer* empty = static_cast<oxCDX8VertexBuffer*>(ctx->createVertexBuffer("e"));
    // Until create is called the capacity is 0, so even index 0 is out of range.
    EXPECT_EQ(empty->getVertexPointer(0), nullptr);
    EXPECT_EQ(empty->getCapacity(), 0);
}

// Two fans over a vertex buffer, the buffer drawn twice without being written in between.
class DX8VertexBufferFrames : public DX8Context {
  protected:
    // Fills vertices 0 to 9, so the buffer needs a capacity of at least 10, and the count after
    // unlock is 9, the highest index. Vertex 0 is the centre of the diamond, and vertex 5 repeats
    // vertex 1 to close the fan.
    void fill(oxCDX8VertexBuffer* b) {
        // A red diamond around (-5, 0) and a green square around (5, 0), at depth 10.
        const float diamond[6][2] = {{-5, 0}, {-2, 0}, {-5, 3}, {-8, 0}, {-5, -3}, {-2, 0}};
        for (int i = 0; i < 6; ++i)
            b->setVertex(i, diamond[i][0], diamond[i][1], 10, 255, 0, 0, 255, 0, 0);
        const float square[4][2] = {{3, -2}, {7, -2}, {7, 2}, {3, 2}};
        for (int i = 0; i < 4; ++i)
            b->setVertex(6 + i, square[i][0], square[i][1], 10, 0, 255, 0, 255, 0, 0);
    }
    // Draws without writing to the buffer, so a second call shows whether the vertices were kept.
    // The picture is read before endFrame and through the fixture's device pointer, which must be
    // current.
    dx8golden::Picture drawFans(oxCDX8VertexBuffer* b) {
        ctx->beginFrame();
        dx8scene::camera(ctx);
        const uint16_t diamond[6] = {0, 1, 2, 3, 4, 5};
        const uint16_t square[4] = {6, 7, 8, 9};
        ctx->beginFans(b);
        ctx->addFan(6, diamond, 0);
        ctx->addFan(4, square, 0);
        ctx->endFans();
        dx8golden::Picture p = dx8golden::readBackBuffer(device);
        ctx->endFrame();
        return p;
    }
};

TEST_F(DX8VertexBufferFrames, VerticesSurviveALostDevice) {
    oxCDX8VertexBuffer* b = make(ctx, "terrain", 10);
    fill(b);
    const dx8golden::Picture before = drawFans(b);
    // These two pixels show that both fans were really drawn; otherwise two blank pictures would
    // compare as equal later.
    ASSERT_EQ(rgb(before.at(dx8scene::screenX(-5, 10), 240)), 0xFF0000u);
    ASSERT_EQ(rgb(before.at(dx8scene::screenX(5, 10), 240)), 0x00FF00u);

    gfxTestLoseDevice(device, 2);
    const dx8golden::Picture after = drawFans(b);
    EXPECT_EQ(gfxTestGetStats(device).resets, 1u);
    EXPECT_EQ(b->getCapacity(), 10);
    // Position and count are checked as well as the picture: the highest index is still 9, and
    // vertex 7 is the square's corner at (7, -2).
    EXPECT_EQ(b->getVertexCount(), 9);
    EXPECT_FLOAT_EQ(b->getX(7), 7.0f);
    EXPECT_TRUE(dx8golden::samePicture(after, before));
}

TEST_F(DX8VertexBufferFrames, VerticesSurviveAClosedDeviceAndAModeChange) {
    oxCDX8VertexBuffer* b = make(ctx, "terrain", 10);
    fill(b);
    const dx8golden::Picture before = drawFans(b);
    ctx->close();
    // Without a device a buffer is sized and written all the same.
    auto* late = static_cast<oxCDX8VertexBuffer*>(ctx->createVertexBuffer("late"));
    EXPECT_TRUE(late->create(10));
    fill(late);
    ASSERT_TRUE(ctx->open(window, 640, 480, 3, true, 640, 480));
    // The fixture still holds the pointer from before close, and drawFans reads the back buffer
    // through it, so it has to be fetched again after open.
    device = ctx->device();
    EXPECT_TRUE(dx8golden::samePicture(drawFans(b), before));
    EXPECT_TRUE(dx8golden::samePicture(drawFans(late), before));

    oxAdapterRecord* r = ctx->selectAdapter(0);
    r->screenDepth = 32; // another back-buffer format: the device is reset
    ctx->changeMode();
    EXPECT_TRUE(dx8golden::samePicture(drawFans(b), before));
}

} // namespace
