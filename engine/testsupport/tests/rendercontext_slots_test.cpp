// The render interface's slot order is the contract between separately built libraries: every
// operation must sit at its fixed position in the table of its interface, and a call through a
// pointer to the interface must land in the implementation's operation of the same name.
#include "oxdevicematerial.h"
#include "oxdevicemesh.h"
#include "oxdevicetexture.h"
#include "oxdevicevertexbuffer.h"
#include "oxfogsettings.h"
#include "oxfont.h"
#include "oximage.h"
#include "oxrendercontext.h"
#include "oxvertex.h"
#include "oxviewport.h"
#include "recordingcontext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The slot a pointer to a virtual member addresses (the Itanium C++ ABI stores 1 + the byte
// offset of the entry in the table); -1 for a member that is not virtual.
template <class M> int slotOf(M member) {
    // The decoding needs a member pointer of exactly two words, the function word and the
    // adjustment of the object pointer. With another layout the build stops here instead of
    // yielding wrong slots.
    static_assert(sizeof(M) == 2 * sizeof(void*));
    uintptr_t words[2];
    // The bytes are copied because a member pointer cannot be cast to an integer.
    std::memcpy(words, &member, sizeof words);
    // A clear low bit means a plain function address, so the member is not virtual. A nonzero
    // second word means the object pointer would have to be moved to reach another base's table,
    // and then the slot would not be one of the interface's main table.
    if ((words[0] & 1) == 0 || words[1] != 0)
        return -1;
    // With 8-byte pointers the entry in slot 3 lies at byte 24 and is stored as 25, and (25 - 1) /
    // 8 gives 3 again.
    return int((words[0] - 1) / sizeof(void*));
}

// One context with an object of every family, plus the arguments that the case tables pass. Each
// case gets a new Fixture, because many operations change or destroy what they are called on. The
// context must stay the first member, since base is initialised from its address.
struct Fixture {
    oxtest::RecordingContext ctx;
    // Calls go through this pointer to the interface and so through its table, while ctx gives the
    // test access to the log.
    oxCRenderContext* base = &ctx;
    oxCWindow* window = nullptr;
    oxCViewport* viewport = nullptr;
    oxCDeviceTexture* texture = nullptr;
    oxCFont* font = nullptr;
    oxCDeviceMaterial* material = nullptr;
    oxCDeviceMesh* mesh = nullptr;
    oxCDeviceVertexBuffer* buffer = nullptr;
    oxCImage* image = nullptr;
    oxCImage* image2 = nullptr;

    oxCVertex v;
    oxCVector3d p{1, 2, 3};
    oxCVector2d uv{0.5f, 0.25f};
    oxCColour colour{10, 20, 30, 40};
    // The z range is positive, so the same box also serves as a projection box, with near 2 and
    // far 3.
    oxCBox3d box{-1, -1, 2, 1, 1, 3};
    // getProjectionBox writes here, which keeps the input box unchanged.
    oxCBox3d boxOut;
    oxCMatrix4d m;
    oxFogSettings fog;
    // One point, as an x and y pair; drawPoints is told a count of 1.
    int32_t points[2] = {1, 2};
    // These stay within the buffer of 4 vertices created below.
    uint16_t indices[3] = {0, 1, 2};
    // The wide text needs its own terminating zero, as printWide and getTextSizeWide are given no
    // length.
    uint16_t wide[2] = {'A', 0};
    float x = 0, y = 0, w = 0;
    int ix = 0, iy = 0;
    int fa = 0, fb = 0, fc = 0;
    oxCColour out;
    oxCVector3d a, b, c, d;
    oxCVector3d corners[8];
    // The three lists belong together by index: a centre, its radius and the place for its result.
    // They must have equal lengths, so the constructor adds one entry to each, including the
    // result.
    oxCList<oxCVector3d> centres;
    oxCList<float> radii;
    oxCList<int32_t> results;

    Fixture() {
        window = base->createWindow("win");
        viewport = base->createViewport("cam");
        texture = base->createTexture("tex");
        font = base->createFont("font");
        material = base->createMaterial("mat");
        mesh = base->createMesh("mesh");
        buffer = base->createVertexBuffer("vb");
        image = base->createImage("img");
        image2 = base->createImage("img2");
        // Three vertices and one face make index 0 valid for the vertex and face cases, and 0, 1,
        // 2 valid corners for addFace and setFace.
        mesh->create(3, 1, 0);
        buffer->create(4);
        // The image needs a size before the texture can load it. It must also be square, as
        // loadImage refuses others.
        image->setSize(2, 2);
        // Twice the size of the first image on each side, which makes it a fitting source for
        // halveFrom.
        image2->setSize(4, 4);
        texture->loadImage(image, 0);
        m.identity();
        centres.add(p);
        radii.add(1.0f);
        results.add(0);
        // The setup above logs calls of its own. Without this the test that expects exactly one
        // logged call per case would count them too.
        ctx.log().clear();
    }
};

// One row of a slot table. The first number is written by hand and is the contract; the other slot
// is worked out from the header, and the test compares the two.
struct OpCase {
    int slot;         // where the operation must sit
    const char* name; // its name, as the implementation logs it
    // Worked out by slotOf, which gives -1 if the operation has stopped being virtual, so that
    // such a change shows up as a mismatch as well.
    int actualSlot;   // where the declaration puts it
    // Plain function pointers: a table of several hundred std::function objects compiles for
    // minutes under the sanitizers.
    void (*call)(Fixture&);
    // Gives the object that the log must name as the receiver: the context itself, or one of the
    // fixture's objects.
    const void* (*target)(Fixture&);
};

// A single operation name yields the logged text, the member pointer and the call, so the three
// cannot drift apart. The name must not be overloaded, or the member pointer would be ambiguous.
// The lambdas capture nothing, which lets them turn into plain function pointers, so arguments may
// use only constants and the fixture f.
#define CTX(slot, op, ...)                                                                         \
    OpCase {                                                                                       \
        slot, #op, slotOf(&oxCRenderContext::op),                                                  \
            [](Fixture& f) { (void)f.base->op(__VA_ARGS__); },                                     \
            [](Fixture& f) -> const void* { return f.base; }                                       \
    }
// The same row for an operation of one of the fixture's objects. Iface should be the declared type
// of the field, so that the slot and the call refer to the same table.
#define OBJ(Iface, field, slot, op, ...)                                                           \
    OpCase {                                                                                       \
        slot, #op, slotOf(&Iface::op), [](Fixture& f) { (void)f.field->op(__VA_ARGS__); },         \
            [](Fixture& f) -> const void* { return f.field; }                                      \
    }

// One row for each slot from 0 to 146, in table order. The arguments only have to compile and let
// the call be logged, and several are null. The order is not a usable call sequence: addFan comes
// at 101 and beginFans at 132, which works because no case sees what another did. An operation
// inserted into the interface shifts all later slots by one, so the rows after it would fail.
std::vector<OpCase> contextCases() {
    return {
        CTX(0, setRenderMode, 2),
        CTX(1, reserved1, 0),
        CTX(2, getMaxTextureSize),
        CTX(3, setErrorCallback, nullptr),
        CTX(4, open, nullptr, 640, 480, 3, true, 640, 480),
        CTX(5, close),
        CTX(6, isEngineFlagSet),
        CTX(7, setEngineFlag),
        CTX(8, clearEngineFlag),
        CTX(9, beginFrame),
        CTX(10, setRenderMode3d),
        CTX(11, endFrame),
        CTX(12, finish),
        CTX(13, getFrameStatistics),
        CTX(14, getScreenWidth),
        CTX(15, getScreenHeight),
        CTX(16, getScreenPixelFormat),
        CTX(17, getNumWindows),
        CTX(18, createWindow, oxCName("w2")),
        CTX(19, destroyWindow, f.window),
        CTX(20, selectWindow, f.window),
        CTX(21, findWindow, oxCName("win")),
        CTX(22, getWindow, 0),
        CTX(23, getNumViewports),
        CTX(24, createViewport, oxCName("v2")),
        CTX(25, destroyViewport, f.viewport),
        CTX(26, selectViewport, f.viewport),
        CTX(27, findViewport, oxCName("cam")),
        CTX(28, getViewport, -1),
        CTX(29, getNumTextures),
        CTX(30, createTexture, oxCName("t2")),
        CTX(31, destroyTexture, f.texture),
        CTX(32, selectTexture, f.texture),
        CTX(33, findTexture, oxCName("tex")),
        CTX(34, getTexture, 0),
        CTX(35, getNumFonts),
        CTX(36, createFont, oxCName("f2")),
        CTX(37, destroyFont, f.font),
        CTX(38, selectFont, f.font),
        CTX(39, findFont, oxCName("font")),
        CTX(40, getFont, 0),
        CTX(41, getNumMaterials),
        CTX(42, createMaterial, oxCName("m2")),
        CTX(43, destroyMaterial, f.material),
        CTX(44, selectMaterial, f.material),
        CTX(45, findMaterial, oxCName("mat")),
        CTX(46, getMaterial, 0),
        CTX(47, getNumMeshes),
        CTX(48, createMesh, oxCName("mesh2")),
        CTX(49, destroyMesh, f.mesh),
        CTX(50, findMesh, oxCName("mesh")),
        CTX(51, getMesh, 0),
        CTX(52, getNumVertexBuffers),
        CTX(53, createVertexBuffer, oxCName("vb2")),
        CTX(54, destroyVertexBuffer, f.buffer),
        CTX(55, findVertexBuffer, oxCName("vb")),
        CTX(56, getVertexBuffer, 0),
        CTX(57, getNumImages),
        CTX(58, createImage, oxCName("i2")),
        CTX(59, destroyImage, f.image),
        CTX(60, findImage, oxCName("img")),
        CTX(61, getImage, 0),
        CTX(62, getWindowWidth),
        CTX(63, getWindowHeight),
        CTX(64, getBackgroundColour),
        CTX(65, setBackgroundColour, f.colour),
        CTX(66, getColour),
        CTX(67, setColour, f.colour),
        CTX(68, getPresentMode),
        CTX(69, setPresentMode, 1),
        CTX(70, getDepthMode),
        CTX(71, setDepthMode, 4),
        CTX(72, getFiltering),
        CTX(73, setFiltering, 1),
        CTX(74, getStoredMode1),
        CTX(75, setStoredMode1, 1),
        CTX(76, getClipping),
        CTX(77, setClipping, 1, 255),
        CTX(78, getFogMode),
        CTX(79, setFogMode, 1),
        CTX(80, setFog, &f.fog),
        CTX(81, getStoredMode2),
        CTX(82, setStoredMode2, 1),
        CTX(83, resetStateStack),
        CTX(84, pushState, 3),
        CTX(85, popState),
        CTX(86, drawPoint, 1, 2),
        CTX(87, drawPoints, 1, f.points),
        CTX(88, drawLine, 1, 2, 3, 4),
        CTX(89, drawRectangle, 1, 2, 3, 4, true),
        CTX(90, drawTexturedQuad, oxCBox2d(0, 0, 1, 1), oxCBox2d(0, 0, 1, 1), 0.0f),
        CTX(91, drawTriangle, 1, 2, 3, 4, 5, 6, true, false),
        CTX(92, drawImage, 1, 2, f.image),
        CTX(93, drawImageSection, 1, 2, f.image, 0, 0, 1, 1),
        CTX(94, drawCircle, 1, 2, 3, true),
        CTX(95, drawEllipse, 1, 2, 3, 4, true),
        CTX(96, print, 1, 2, "%s", "x"),
        CTX(97, drawPoint3d, f.v),
        CTX(98, drawLine3d, f.v, f.v),
        CTX(99, reserved99, 0),
        CTX(100, reserved100, 0),
        CTX(101, addFan, 3, f.indices, 0),
        CTX(102, addTriangle3d, f.v, f.v, f.v),
        CTX(103, beginTriangles3d),
        CTX(104, endTriangles3d),
        CTX(105, drawQuad3d, f.v, f.v, f.v, f.v),
        CTX(106, drawMesh, nullptr),
        CTX(107, drawParticles, 0, nullptr, 5, 0, 0, 1),
        CTX(108, drawSprite, 0, 0, 1, 1, &f.uv, &f.uv, &f.uv, &f.uv, &f.colour),
        CTX(109, clipTest, f.box),
        CTX(110, setCursorPosition, 1, 2),
        CTX(111, setCursor, 1, nullptr),
        CTX(112, setViewReference, f.p),
        CTX(113, setGamma, 1.0f),
        CTX(114, clear, false),
        CTX(115, testDebugFlags, 2),
        CTX(116, clearDebugFlags, 2),
        CTX(117, setDebugFlags, 2),
        CTX(118, reserved118),
        CTX(119, reserved119, 0),
        CTX(120, getTeamPalette),
        CTX(121, setTeamPalette, 0),
        CTX(122, clearTeamPalettes),
        CTX(123, addTeamPalette, nullptr),
        CTX(124, reserved124, 0),
        CTX(125, setWindowHandle, nullptr),
        CTX(126, isFullscreen),
        CTX(127, resetDepthBias),
        CTX(128, reserved128, 0),
        CTX(129, flushTriangles),
        CTX(130, selectAdapter, 0),
        CTX(131, changeMode),
        CTX(132, beginFans, f.buffer),
        CTX(133, endFans),
        CTX(134, getNumAdapters),
        CTX(135, getAdapterDescription, 0),
        CTX(136, getDriverInfo, 0),
        CTX(137, reservedQuery137, 0),
        CTX(138, reservedQuery138, 0),
        CTX(139, reservedQuery139, 0),
        CTX(140, reserved140),
        CTX(141, setLineMode, 2),
        CTX(142, playMovie, "intro.avi", 100),
        CTX(143, isMoviePlaying),
        CTX(144, stopMovie),
        CTX(145, setCursorColour, f.colour),
        CTX(146, setAntialiasing, false),
    };
}

// The false passed to setPosition and setSize gives plain pixels instead of virtual units. The
// numbers do not matter here, since the results are not checked.
std::vector<OpCase> windowCases() {
    return {
        OBJ(oxCWindow, window, 0, setPosition, 1, 2, false),
        OBJ(oxCWindow, window, 1, setSize, 3, 4, false),
        OBJ(oxCWindow, window, 2, getX),
        OBJ(oxCWindow, window, 3, getY),
        OBJ(oxCWindow, window, 4, getWidth),
        OBJ(oxCWindow, window, 5, getHeight),
        OBJ(oxCWindow, window, 6, apply),
    };
}

// Results go into fields of the fixture, so each pointer passed is valid for the length of the
// call. Whether a point is clipped or projected makes no difference to these cases; what counts is
// that the call arrives. The three sphere lists go in together and have one entry each.
std::vector<OpCase> viewportCases() {
    return {
        OBJ(oxCViewport, viewport, 0, setWindow, f.window),
        OBJ(oxCViewport, viewport, 1, setProjectionBox, f.box),
        OBJ(oxCViewport, viewport, 2, setFieldOfView, 60.0f),
        OBJ(oxCViewport, viewport, 3, setWorldMatrix, f.m),
        OBJ(oxCViewport, viewport, 4, multiplyWorldMatrix, f.m),
        OBJ(oxCViewport, viewport, 5, resetWorldMatrix),
        OBJ(oxCViewport, viewport, 6, setViewMatrix, f.m),
        OBJ(oxCViewport, viewport, 7, getWindow),
        OBJ(oxCViewport, viewport, 8, getProjectionBox, &f.boxOut),
        OBJ(oxCViewport, viewport, 9, getFieldOfView),
        OBJ(oxCViewport, viewport, 10, getWorldMatrix),
        OBJ(oxCViewport, viewport, 11, setClipMask, 255),
        OBJ(oxCViewport, viewport, 12, clipTestPoint, f.p),
        OBJ(oxCViewport, viewport, 13, clipTestRect, f.p, f.p, f.p, f.p),
        OBJ(oxCViewport, viewport, 14, clipTestMinMax, f.p, f.p),
        OBJ(oxCViewport, viewport, 15, clipTestBox, f.box),
        OBJ(oxCViewport, viewport, 16, screenToWorld, 1, 2, &f.a),
        OBJ(oxCViewport, viewport, 17, projectPoint, f.p, &f.x, &f.y),
        OBJ(oxCViewport, viewport, 18, getScreenCornerRays, 0, 0, 1, 1, &f.a, &f.b, &f.c, &f.d),
        OBJ(oxCViewport, viewport, 19, setClipPlane, 0, f.p, f.p),
        OBJ(oxCViewport, viewport, 20, disableClipPlane, 0),
        OBJ(oxCViewport, viewport, 21, isClipPlaneEnabled, 0),
        OBJ(oxCViewport, viewport, 22, hasClipPlanes),
        OBJ(oxCViewport, viewport, 23, clearLights),
        OBJ(oxCViewport, viewport, 24, addLight, nullptr, f.p, f.p),
        OBJ(oxCViewport, viewport, 25, reservedQuery25),
        OBJ(oxCViewport, viewport, 26, setAmbient, f.colour),
        OBJ(oxCViewport, viewport, 27, setLightScale, f.p),
        OBJ(oxCViewport, viewport, 28, projectVertex, f.v, &f.x, &f.y, &f.w),
        OBJ(oxCViewport, viewport, 29, clipTestSpheres, f.centres, f.radii, f.results),
        OBJ(oxCViewport, viewport, 30, getFrustumCorners, f.corners),
        OBJ(oxCViewport, viewport, 31, setGlobalFlag),
        OBJ(oxCViewport, viewport, 32, clearGlobalFlag),
    };
}

// getPixel reads nothing from an unlocked texture, and the fixture does not lock it. The call must
// still be logged, so the row holds without a lock. The same goes for update with a null resource:
// the arrival of the call is tested, not its effect.
std::vector<OpCase> textureCases() {
    return {
        OBJ(oxCDeviceTexture, texture, 0, isFormatSupported, OX_PIXEL_R5G6B5),
        OBJ(oxCDeviceTexture, texture, 1, resolveFormat, OX_PIXEL_A8L8),
        OBJ(oxCDeviceTexture, texture, 2, getPixelFormat),
        OBJ(oxCDeviceTexture, texture, 3, getSize),
        OBJ(oxCDeviceTexture, texture, 4, getBytesPerPixel),
        OBJ(oxCDeviceTexture, texture, 5, update, nullptr),
        OBJ(oxCDeviceTexture, texture, 6, loadImage, f.image, 0),
        OBJ(oxCDeviceTexture, texture, 7, select),
        OBJ(oxCDeviceTexture, texture, 8, hasAlpha),
        OBJ(oxCDeviceTexture, texture, 9, getColourKey),
        OBJ(oxCDeviceTexture, texture, 10, lock),
        OBJ(oxCDeviceTexture, texture, 11, unlock),
        OBJ(oxCDeviceTexture, texture, 12, getPixel, &f.out, 0, 0),
        OBJ(oxCDeviceTexture, texture, 13, setPixel, 0, 0, f.colour),
        OBJ(oxCDeviceTexture, texture, 14, fillTriangle, 0, 0, 1, 0, 0, 1, f.colour),
        OBJ(oxCDeviceTexture, texture, 15, getRawPixel, 0, 0),
        OBJ(oxCDeviceTexture, texture, 16, setRawPixel, 0, 0, 1u),
        OBJ(oxCDeviceTexture, texture, 17, fill, f.colour),
        OBJ(oxCDeviceTexture, texture, 18, buildMipMaps, true, true),
    };
}

// Index 0 exists because the fixture creates the buffer with 4 vertices. The create row asks for
// 8, a different capacity, so it is not the case where the buffer is simply kept.
std::vector<OpCase> vertexBufferCases() {
    return {
        OBJ(oxCDeviceVertexBuffer, buffer, 0, create, 8),
        OBJ(oxCDeviceVertexBuffer, buffer, 1, setPosition, 0, f.p),
        OBJ(oxCDeviceVertexBuffer, buffer, 2, setX, 0, 1.0f),
        OBJ(oxCDeviceVertexBuffer, buffer, 3, setY, 0, 1.0f),
        OBJ(oxCDeviceVertexBuffer, buffer, 4, setZ, 0, 1.0f),
        OBJ(oxCDeviceVertexBuffer, buffer, 5, setTexCoord, 0, f.uv),
        OBJ(oxCDeviceVertexBuffer, buffer, 6, lock),
        OBJ(oxCDeviceVertexBuffer, buffer, 7, setColour, 0, f.colour),
        OBJ(oxCDeviceVertexBuffer, buffer, 8, setRed, 0, 1.0f),
        OBJ(oxCDeviceVertexBuffer, buffer, 9, setGreen, 0, 1.0f),
        OBJ(oxCDeviceVertexBuffer, buffer, 10, setBlue, 0, 1.0f),
        OBJ(oxCDeviceVertexBuffer, buffer, 11, setAlpha, 0, 1.0f),
        OBJ(oxCDeviceVertexBuffer, buffer, 12, setVertex, 0, 1, 2, 3, 4, 5, 6, 7, 0.5f, 0.5f),
        OBJ(oxCDeviceVertexBuffer, buffer, 13, getVertexPointer, 0),
        OBJ(oxCDeviceVertexBuffer, buffer, 14, getX, 0),
        OBJ(oxCDeviceVertexBuffer, buffer, 15, getY, 0),
        OBJ(oxCDeviceVertexBuffer, buffer, 16, getZ, 0),
        OBJ(oxCDeviceVertexBuffer, buffer, 17, getTexCoordPointer, 0),
        OBJ(oxCDeviceVertexBuffer, buffer, 18, getVertexData, 0),
        OBJ(oxCDeviceVertexBuffer, buffer, 19, getColour, &f.out, 0),
        OBJ(oxCDeviceVertexBuffer, buffer, 20, getRed, 0),
        OBJ(oxCDeviceVertexBuffer, buffer, 21, getGreen, 0),
        OBJ(oxCDeviceVertexBuffer, buffer, 22, getBlue, 0),
        OBJ(oxCDeviceVertexBuffer, buffer, 23, getAlpha, 0),
        OBJ(oxCDeviceVertexBuffer, buffer, 24, reservedQuery24),
        OBJ(oxCDeviceVertexBuffer, buffer, 25, getCapacity),
    };
}

// The wide and the narrow form of an operation sit side by side, wide first, as with printWide at
// 4 and print at 5. Swapping two such neighbours leaves the table's size as it was, so only the
// comparison of each slot can notice it. 65 is the character code of 'A', so both size calls ask
// about the same character.
std::vector<OpCase> fontCases() {
    return {
        OBJ(oxCFont, font, 0, load, "font8a.tga", 0, 8, true),
        OBJ(oxCFont, font, 1, setTextColour, 1, f.colour),
        OBJ(oxCFont, font, 2, setShadow, true, f.colour),
        OBJ(oxCFont, font, 3, setThird, 1, f.colour),
        OBJ(oxCFont, font, 4, printWide, 1, 2, f.wide),
        OBJ(oxCFont, font, 5, print, 1, 2, "x"),
        OBJ(oxCFont, font, 6, getTextSizeWide, f.wide, &f.ix, &f.iy),
        OBJ(oxCFont, font, 7, getTextSize, "x", &f.ix, &f.iy),
        OBJ(oxCFont, font, 8, getCharSizeWide, 65, &f.ix, &f.iy),
        OBJ(oxCFont, font, 9, getCharSize, 'A', &f.ix, &f.iy),
        OBJ(oxCFont, font, 10, prepare),
    };
}

// The last three rows read from the second image, which the fixture made 4 x 4, and write to the 2
// x 2 one. Pixel (0, 0) exists in both.
std::vector<OpCase> imageCases() {
    return {
        OBJ(oxCImage, image, 0, setSize, 2, 2),
        OBJ(oxCImage, image, 1, fill, f.colour),
        OBJ(oxCImage, image, 2, getWidth),
        OBJ(oxCImage, image, 3, getHeight),
        OBJ(oxCImage, image, 4, lock),
        OBJ(oxCImage, image, 5, convert, OX_PIXEL_A8R8G8B8, nullptr),
        OBJ(oxCImage, image, 6, getPixelFormat),
        OBJ(oxCImage, image, 7, getPixel, 0, 0),
        OBJ(oxCImage, image, 8, setIndex, 0, 0, 1),
        OBJ(oxCImage, image, 9, setPixel, 0, 0, f.colour),
        OBJ(oxCImage, image, 10, setColourKey, true, f.colour),
        OBJ(oxCImage, image, 11, setOrigin, 1, 1),
        OBJ(oxCImage, image, 12, getPalette),
        OBJ(oxCImage, image, 13, hasAlpha),
        OBJ(oxCImage, image, 14, reservedQuery14),
        OBJ(oxCImage, image, 15, load, "picture.tga", OX_PIXEL_AUTO, false),
        OBJ(oxCImage, image, 16, loadMemory, nullptr, 0, OX_PIXEL_AUTO),
        OBJ(oxCImage, image, 17, save, "picture.tga"),
        OBJ(oxCImage, image, 18, draw, 0, 0),
        OBJ(oxCImage, image, 19, drawSection, 0, 0, 0, 0, 1, 1),
        OBJ(oxCImage, image, 20, grabScreen, 0, 0),
        OBJ(oxCImage, image, 21, reserved21, 0, 0),
        OBJ(oxCImage, image, 22, halveFrom, f.image2),
        OBJ(oxCImage, image, 23, convertFrom, f.image2),
        OBJ(oxCImage, image, 24, extractRows, f.image2, 0, 1),
    };
}

// The shortest table, four rows. Its update is called with null, as for textures, since only the
// arrival of the call is examined.
std::vector<OpCase> materialCases() {
    return {
        OBJ(oxCDeviceMaterial, material, 0, update, nullptr),
        OBJ(oxCDeviceMaterial, material, 1, takeChanged),
        OBJ(oxCDeviceMaterial, material, 2, select),
        OBJ(oxCDeviceMaterial, material, 3, supportsMultiTexture),
    };
}

// Rows such as removeFace and clearFaces take away the only face, yet flipFace at slot 28 still
// finds it, because each row runs on its own mesh. getVertex overwrites the vertex f.v and getFace
// fills the three face fields, again without effect on other rows.
std::vector<OpCase> meshCases() {
    return {
        OBJ(oxCDeviceMesh, mesh, 0, create, 3, 1, 0),
        OBJ(oxCDeviceMesh, mesh, 1, addVertex, f.v),
        OBJ(oxCDeviceMesh, mesh, 2, setVertex, 0, f.v),
        OBJ(oxCDeviceMesh, mesh, 3, getVertex, 0, f.v),
        OBJ(oxCDeviceMesh, mesh, 4, setPosition, 0, f.p),
        OBJ(oxCDeviceMesh, mesh, 5, setUV, 0, f.uv),
        OBJ(oxCDeviceMesh, mesh, 6, setNormal, 0, f.p),
        OBJ(oxCDeviceMesh, mesh, 7, setColour, 0, f.colour),
        OBJ(oxCDeviceMesh, mesh, 8, setAlpha, 0, 1.0f),
        OBJ(oxCDeviceMesh, mesh, 9, getPosition, 0),
        OBJ(oxCDeviceMesh, mesh, 10, getUV, 0),
        OBJ(oxCDeviceMesh, mesh, 11, getNormal, 0),
        OBJ(oxCDeviceMesh, mesh, 12, getColour, 0),
        OBJ(oxCDeviceMesh, mesh, 13, getAlpha, 0),
        OBJ(oxCDeviceMesh, mesh, 14, addFace, 0, 1, 2),
        OBJ(oxCDeviceMesh, mesh, 15, addTriangle, f.v, f.v, f.v),
        OBJ(oxCDeviceMesh, mesh, 16, setFace, 0, 0, 1, 2),
        OBJ(oxCDeviceMesh, mesh, 17, getFace, 0, f.fa, f.fb, f.fc),
        OBJ(oxCDeviceMesh, mesh, 18, reservedQuery18, 0),
        OBJ(oxCDeviceMesh, mesh, 19, removeFace, 0),
        OBJ(oxCDeviceMesh, mesh, 20, releaseVertexBuffer),
        OBJ(oxCDeviceMesh, mesh, 21, clearFaces),
        OBJ(oxCDeviceMesh, mesh, 22, setFlags, 2),
        OBJ(oxCDeviceMesh, mesh, 23, clearFlags, 2),
        OBJ(oxCDeviceMesh, mesh, 24, testFlags, 2),
        OBJ(oxCDeviceMesh, mesh, 25, commit),
        OBJ(oxCDeviceMesh, mesh, 26, computeNormals),
        OBJ(oxCDeviceMesh, mesh, 27, flipNormal, 0),
        OBJ(oxCDeviceMesh, mesh, 28, flipFace, 0),
        OBJ(oxCDeviceMesh, mesh, 29, reservedQuery29),
        OBJ(oxCDeviceMesh, mesh, 30, getVertexCount),
        OBJ(oxCDeviceMesh, mesh, 31, getFaceCount),
        OBJ(oxCDeviceMesh, mesh, 32, setUsage, 1),
        OBJ(oxCDeviceMesh, mesh, 33, getBoundingBox),
    };
}

// One virtual operation declared after all of an interface's own: its slot is the size of the
// interface's table.
struct ContextProbe : oxCRenderContext {
    // A new virtual function that overrides nothing goes after all inherited entries, so its slot
    // equals their number. The struct stays abstract and is never created; only the pointer to its
    // member is used.
    virtual void probe() = 0;
};
struct WindowProbe : oxCWindow {
    // The window's seven operations take slots 0 to 6, so this one lands at 7. The name must not
    // occur in an interface with the same signature: it would then override that entry and report
    // its slot instead of the size.
    virtual void probe() = 0;
};
struct ViewportProbe : oxCViewport {
    // The size found this way also counts entries that no row can name. A virtual destructor, for
    // example, takes two slots under this ABI.
    virtual void probe() = 0;
};
struct TextureProbe : oxCDeviceTexture {
    virtual void probe() = 0;
};
struct VertexBufferProbe : oxCDeviceVertexBuffer {
    virtual void probe() = 0;
};
struct FontProbe : oxCFont {
    virtual void probe() = 0;
};
struct ImageProbe : oxCImage {
    virtual void probe() = 0;
};
struct MaterialProbe : oxCDeviceMaterial {
    virtual void probe() = 0;
};
struct MeshProbe : oxCDeviceMesh {
    virtual void probe() = 0;
};

// Everything the two parameterised tests need to know about one interface.
struct Interface {
    // Also becomes the suffix of the test's name, so it may hold only letters, digits and
    // underscores.
    const char* name;
    // A function instead of a finished table, so that the rows are built when a test runs and not
    // while the test program registers its parameters.
    std::vector<OpCase> (*cases)();
    // Written by hand like the slots, which keeps it independent of both the header and the length
    // of the case table.
    int tableSize;  // the slots the interface must have
    // Taken from the probe. It exceeds tableSize as soon as an operation is added at the end, a
    // change that moves no existing slot and so passes the row by row comparison.
    int probedSize; // the slots it has
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// Interface. Without it a failure would print the parameter as raw bytes.
void PrintTo(const Interface& iface, std::ostream* os) {
    *os << iface.name;
}

// Holds no state of its own; the parameter selects the interface, and the objects come from
// Fixture.
class InterfaceSlots : public testing::TestWithParam<Interface> {};

// Checks the declarations alone and makes no calls. The number of rows, the probed size and the
// slot of each row must all agree with the fixed numbers.
TEST_P(InterfaceSlots, EveryOperationSitsAtItsSlot) {
    const Interface& iface = GetParam();
    const std::vector<OpCase> cases = iface.cases();
    // A wrong number of rows ends the test here, since the comparisons after it would say little
    // about an incomplete table.
    ASSERT_EQ(int(cases.size()), iface.tableSize) << "the table lists every slot once";
    EXPECT_EQ(iface.probedSize, iface.tableSize) << "no operation added or removed";
    for (size_t i = 0; i < cases.size(); ++i) {
        // Together with the size check this proves that the hand-written slots run from 0 upwards
        // without a gap or a duplicate.
        EXPECT_EQ(cases[i].slot, int(i)) << "table order";
        // Two swapped operations produce two failures here, each naming the operation and showing
        // where it sits now.
        EXPECT_EQ(cases[i].actualSlot, cases[i].slot) << iface.name << "::" << cases[i].name;
    }
}

// Adds what the declarations cannot show: that the entry reached through the interface leads to
// the implementation's operation of that name, on the right object.
TEST_P(InterfaceSlots, CallsThroughTheInterfaceLandInTheMatchingOperation) {
    const Interface& iface = GetParam();
    for (const OpCase& op : iface.cases()) {
        // New for each row, so a destroyed object or a changed state never reaches the next one.
        Fixture f;
        // Fetched before the call, because rows such as destroyWindow may end the life of an
        // object. Afterwards the address is only compared and never followed.
        const void* target = op.target(f);
        op.call(f);
        const oxtest::Call* last = f.ctx.log().last();
        // The entry is read right below, so an empty log has to stop the test for this interface.
        ASSERT_NE(last, nullptr) << iface.name << "::" << op.name << " logged nothing";
        // The name in the log comes from the implementation and the expected one from the macro.
        // They differ if the call ended up in another operation.
        EXPECT_EQ(last->op, op.name) << iface.name << " slot " << op.slot;
        EXPECT_EQ(last->target, target) << iface.name << "::" << op.name;
        // An implementation may use its own operations internally, but those must not appear: one
        // call by the caller gives one entry. The dump lists the extra ones when this fails.
        EXPECT_EQ(f.ctx.log().size(), 1u) << iface.name << "::" << op.name << "\n"
                                          << f.ctx.log().dump();
    }
}

// Nine interfaces and two tests give 18 tests. An interface joins by adding a case table, a probe
// and a line here with its fixed size. The function at the end names each test after its
// interface, where the default would be a bare number.
INSTANTIATE_TEST_SUITE_P(
    RenderInterfaces, InterfaceSlots,
    testing::Values(Interface{"oxCRenderContext", contextCases, 147, slotOf(&ContextProbe::probe)},
                    Interface{"oxCWindow", windowCases, 7, slotOf(&WindowProbe::probe)},
                    Interface{"oxCViewport", viewportCases, 33, slotOf(&ViewportProbe::probe)},
                    Interface{"oxCDeviceTexture", textureCases, 19, slotOf(&TextureProbe::probe)},
                    Interface{"oxCDeviceVertexBuffer", vertexBufferCases, 26,
                              slotOf(&VertexBufferProbe::probe)},
                    Interface{"oxCFont", fontCases, 11, slotOf(&FontProbe::probe)},
                    Interface{"oxCImage", imageCases, 25, slotOf(&ImageProbe::probe)},
                    Interface{"oxCDeviceMaterial", materialCases, 4, slotOf(&MaterialProbe::probe)},
                    Interface{"oxCDeviceMesh", meshCases, 34, slotOf(&MeshProbe::probe)}),
    [](const testing::TestParamInfo<Interface>& info) { return std::string(info.param.name); });

// The interface's own bodies, which a driver may keep.
TEST(RenderContextDefaults, DeclaredBodiesAnswerAsTheInterfaceFixes) {
    // The log is not cleared in this test, so it also relies on a new context starting with an
    // empty one.
    oxtest::RecordingContext ctx;
    oxCRenderContext& base = ctx;
    // Naming the class in the call switches off virtual dispatch. The interface's own body runs,
    // although the object is a recording context that overrides it.
    EXPECT_EQ(base.oxCRenderContext::getNumAdapters(), 2);
    // The two descriptions match the count of 2 above: index 1 and index 0 each have their own
    // text.
    EXPECT_STREQ(base.oxCRenderContext::getAdapterDescription(1), "dx7");
    EXPECT_STREQ(base.oxCRenderContext::getAdapterDescription(0), "voodoo");
    EXPECT_STREQ(base.oxCRenderContext::getDriverInfo(0),
                 "some wanky thing\nthat cannot render correct\n\n");
    EXPECT_FALSE(base.oxCRenderContext::reservedQuery137(0));
    // The middle one of the three neighbouring queries answers true, the others false, so they
    // cannot be treated alike.
    EXPECT_TRUE(base.oxCRenderContext::reservedQuery138(0));
    EXPECT_FALSE(base.oxCRenderContext::reservedQuery139(0));
    EXPECT_FALSE(base.oxCRenderContext::isMoviePlaying());
    // These bodies return nothing to compare. That they ran without reaching the overrides is
    // shown afterwards by the empty log and the unchanged settings.
    base.oxCRenderContext::beginTriangles3d();
    base.oxCRenderContext::endTriangles3d();
    base.oxCRenderContext::reserved140();
    base.oxCRenderContext::setLineMode(0);
    base.oxCRenderContext::playMovie("intro.avi", 1);
    base.oxCRenderContext::stopMovie();
    base.oxCRenderContext::setCursorColour(oxCColour(1, 2, 3, 4));
    base.oxCRenderContext::setAntialiasing(true);
    // The bodies touch nothing of the implementation.
    EXPECT_TRUE(ctx.log().empty());
    // setLineMode(0) was called above, so a 2 here means that the default body did not store its
    // argument. The cursor colour likewise stays opaque white in spite of the (1, 2, 3, 4) passed
    // in.
    EXPECT_EQ(ctx.lineMode(), 2);
    EXPECT_EQ(ctx.cursorColour(), oxCColour(255, 255, 255, 255));
}

} // namespace
