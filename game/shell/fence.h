// fence: the game's 2-D overlay. Every frame the interface, the minimap, the selection and the
// debug displays add flat shapes to a list sorted into 1016 layers, and the render front end
// draws the whole list once, layer by layer, each layer's screen texts after its shapes. The same
// class owns the GUI bitmap table: up to 102 screen images by bitmap id, loaded from a bitmap
// archive (records of a uint32 length and an image file's bytes, in the order of the set's table)
// when the front end or a game starts. Nothing of the shapes survives a frame.
//
// Shape types of addShape and what each reads of the overlayShape record:
//   1 outline, 2 filled rectangle: size (x width, z height), draw colour, flag 0 (1 = no
//     filtering); 3 line: to point (x, z), draw colour, clipped to the screen when added;
//   4 GUI bitmap: bitmap; 5 bitmap section: bitmap, source size (x, z), section point (x, z);
//   6 textured quad: shared texture, size, draw colour, texture box, flags, angle;
//   7 model preview: model slot, size, the preview's spin, angle, distance, colour and time;
//   8 secondary camera view: view, size.
#pragma once

#include "oxbox.h"
#include "oxcolour.h"
#include "oxdatabase.h"
#include "oxvector.h"
#include "shell/bitmapsets.h"

#include <cstdint>

class cam_map;
class oxCImage;
class objpos;
struct overlayShape;

// One slot of the shape table.
struct fenceShape {
    int32_t kind = 0;
    uint32_t colour = 0;        // 0x00RRGGBB
    uint8_t drawColour[4] = {}; // red, green, blue, alpha
    int16_t layer = 0;
    int32_t x = 0;
    int32_t y = 0;
    fenceShape* next = nullptr; // the next shape of the same layer
    int32_t width = 0;          // rectangles, quads, panels, previews, views
    int32_t height = 0;
    uint8_t flags[4] = {};
    int32_t x2 = 0; // a line's second end
    int32_t y2 = 0;
    int32_t bitmap = 0; // bitmaps and sections
    int32_t sourceX = 0;
    int32_t sourceY = 0;
    int32_t texture = 0;  // quads; a panel's frame texture
    int32_t texture2 = 0; // a panel's fill texture (0 none)
    oxCBox2d textureBox;
    float angle = 0.0f;
    int32_t modelSlot = -1; // previews
    bool spin = false;
    SHOW_DIST_TYPE distanceType = SHOW_DIST_DIAGONAL;
    float distance = 0.0f;
    oxCVector3d offset;
    oxCColour previewColour;
    float animationTime = -1.0f; // the preview's animation time, -1 the clock's own
    cam_map* view = nullptr;     // camera views
};

class fence {
  public:
    static constexpr int kMaxShapes = 8192;
    static constexpr int kLayers = 1016;
    static constexpr int kBitmaps = 102;
    static constexpr int kTopLayer = 99;

    // Shape kinds of the table.
    enum : int32_t {
        kOutline = 0,
        kFilled = 1,
        kLine = 2,
        kBitmap = 4,
        kSection = 5,
        kQuad = 6,
        kPanel = 7,
        kPreview = 8,
        kView = 9
    };

    fence();
    virtual ~fence();

    // Adds one shape of type 1..8 at the position (x and z are the screen's x and y) to a layer
    // 0..1015; anything else is dropped.
    static void addShape(const objpos& position, int32_t type, const overlayShape& shape,
                         int16_t layer, bool clip);
    // The next free slot, filled by the caller (null when the table is full).
    static fenceShape* getNextShape();
    static void linkShape(fenceShape* shape, int16_t layer);
    static void clear();
    static int32_t getTopLayer() { return kTopLayer; }
    static void draw();

    // Releases the current set and loads set 0 ("images.jx"), 1 ("fimages.jx") or 2
    // ("limages.jx").
    static void loadBitmaps(int32_t set);
    static void releaseBitmaps();
    static bool releaseBitmap(int32_t id);
    // Replaces one slot by an image loaded from a loose file; false, the slot empty, on failure.
    static bool loadBitmapFile(int32_t id, const char* fileName, uint8_t colourKeyMode);

    // The screen the lines are clipped to (exclusive maxima).
    static void setClipRect(int32_t minX, int32_t minY, int32_t maxX, int32_t maxY);
    // Cohen-Sutherland against the clip rectangle; false when no part of the line is on it.
    static bool clipLine(int32_t& x1, int32_t& y1, int32_t& x2, int32_t& y2);

    static int32_t getShapeCount();
    // The first shape of a layer in drawing order (its `next` leads on); null when the layer is
    // empty or outside 0..1015.
    static const fenceShape* getLayerShapes(int16_t layer);
    static oxCImage* getBitmap(int32_t id);
    static int32_t getCurrentSet();
};

// The one overlay.
extern fence theFence;
