// fence: the shape table and its layers, adding with the line clip, drawing layer by layer, and
// the GUI bitmap sets loaded from their archives.
#include "shell/fence.h"

#include "buildings/trails.h"
#include "ingame/overlayshape.h"
#include "oxfile.h"
#include "oxfont.h"
#include "oximage.h"
#include "oxmaterial.h"
#include "oxnode.h"
#include "oxrendercontext.h"
#include "oxscene.h"
#include "oxtexture.h"
#include "oxviewport.h"
#include "players/player.h"
#include "shell/c3dengine.h"
#include "shell/cammap.h"
#include "shell/gateway.h"
#include "shell/jx.h"
#include "shell/trace.h"
#include "world/objpos.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "oxlockstep.h"

// Collects flat shapes into per-layer lists, draws them in layer order, and owns the table of GUI
// images those shapes name by id. Shapes enter through addShape, or through getNextShape followed
// by linkShape, and take slots from one shared table; draw then walks each layer's list from its
// head. Drawing does not empty the lists, so clear has to run before the next frame's shapes are
// added. Bitmap shapes hold an id rather than an image pointer, and the image is looked up again
// when the layer is drawn. The tables, counters, clip rectangle and shared material are file-level
// state behind static methods, so there is one overlay whatever object is used.
fence theFence;

namespace {

// A singly linked list threaded through fenceShape::next. Keeping the tail lets linkShape append
// in one step while the shapes stay in the order they were added.
struct Layer {
    fenceShape* head = nullptr;
    fenceShape* tail = nullptr;
    int32_t count = 0;
};

// Slots are handed out from the front: those below shapeCount are linked into a layer, and
// shapes[shapeCount] is the next free one.
fenceShape shapes[fence::kMaxShapes];
int32_t shapeCount = 0;
Layer layers[fence::kLayers];
// Images come from the render context's createImage and go back through destroyImage; a null entry
// means that id has no image.
oxCImage* bitmaps[fence::kBitmaps] = {};
int32_t currentSet = 0;
// The maxima are exclusive: with these defaults the last pixel inside is (639, 479).
int32_t clipMinX = 0, clipMinY = 0, clipMaxX = 640, clipMaxY = 480;
// The flat material of textured quads and panels, made on first use.
std::unique_ptr<oxCMaterial> flatMaterial;

bool validLayer(int32_t layer) {
    return layer >= 0 && layer < fence::kLayers;
}

oxCColour opaque(uint32_t colourWord) {
    // The top byte of the word is replaced by full alpha: 0x12FF8000 becomes 0xFFFF8000.
    return oxCColour(0xFF000000u | (colourWord & 0x00FFFFFFu));
}

oxCColour bytesColour(const uint8_t c[4]) {
    return oxCColour(c[0], c[1], c[2], c[3]);
}

// The region bits of a point against the clip rectangle.
int regionOf(int64_t x, int64_t y) {
    // Bit 1 is left, 2 right, 4 above and 8 below, and two can be set together: against the
    // default rectangle (-5, 500) gives 9, while x = 640 already counts as right.
    int bits = 0;
    if (x < clipMinX)
        bits |= 1;
    if (x >= clipMaxX)
        bits |= 2;
    if (y < clipMinY)
        bits |= 4;
    if (y >= clipMaxY)
        bits |= 8;
    return bits;
}

// Quads and panels share this one material, so each sets its own texture and alpha mode before use
// and turns the alpha mode off afterwards. releaseBitmaps drops it, and the next textured shape
// builds it again.
oxCMaterial* material() {
    if (!flatMaterial) {
        flatMaterial = std::make_unique<oxCMaterial>();
        flatMaterial->setTexturingMode(OX_TEXTURING_PERSPECTIVE);
        flatMaterial->setCullingMode(OX_CULLING_OFF);
        flatMaterial->setShadingMode(OX_SHADING_VERTEX);
    }
    return flatMaterial.get();
}

void drawOutline(oxCRenderContext* c, const fenceShape& s, bool filled) {
    c->setColour(bytesColour(s.drawColour));
    // Here a flag of 1 turns filtering off, whereas in drawQuad a non-zero flag 0 turns it on.
    c->setFiltering(s.flags[0] != 1);
    const int32_t right = s.x + s.width;
    const int32_t bottom = s.y + s.height;
    // An outline that passes the right or bottom clip edge is drawn side by side, leaving out the
    // sides that lie outside. With the default rectangle, x = 600 and width = 100 put the right
    // side at 700, so it is skipped while the left side is still drawn.
    if (!filled && (right > clipMaxX || bottom > clipMaxY)) {
        if (s.x >= 0)
            c->drawLine(s.x, s.y, s.x, bottom);
        if (s.y >= 0)
            c->drawLine(s.x, s.y, right, s.y);
        if (right <= clipMaxX)
            c->drawLine(right, s.y, right, bottom);
        if (bottom <= clipMaxY)
            c->drawLine(s.x, bottom, right, bottom);
        return;
    }
    // The combined value is 1 when neither side exceeds 1 and at least one equals 1, so 1 by 1, 1
    // by 0 and 0 by 1 all become a single point.
    if ((s.width | s.height) == 1)
        c->drawPoint(s.x, s.y);
    else
        c->drawRectangle(s.x, s.y, s.width, s.height, filled);
}

void drawQuad(oxCRenderContext* c, const fenceShape& s) {
    oxCTexture* texture = getSharedTexture(s.texture);
    c->pushState(3);
    oxCMaterial* m = material();
    m->setTexture(texture);
    // Set each time: a 3-D view drawn before leaves the blend off.
    m->setAlphaMode(s.flags[1] == 1 ? OX_ALPHA_ON : OX_ALPHA_MODULATE);
    m->select();
    c->setFiltering(s.flags[0] != 0);
    c->setColour(bytesColour(s.drawColour));
    c->setDepthMode(3);
    c->drawTexturedQuad(
        oxCBox2d(float(s.x), float(s.y), float(s.x + s.width), float(s.y + s.height)), s.textureBox,
        s.angle);
    // The material is shared and filtering belongs to the context, so both are put back before the
    // next shape is drawn.
    m->setAlphaMode(OX_ALPHA_OFF);
    c->popState();
    c->setFiltering(true);
}

// A framed panel: corners of 8 texels of the 32-texel frame at (48, 48) in the frame texture
// at their size, stretched edges and the centre (from the fill texture when there is one). The
// frame keeps clear of the texture's top left, where the minimap panel's buttons are.
void drawPanel(oxCRenderContext* c, const fenceShape& s) {
    constexpr float kPiece = 8.0f, kFrame = 32.0f, kFrameU = 48.0f, kFrameV = 48.0f;
    const oxCTexture* frame = getSharedTexture(s.texture);
    // Texels as texture coordinates; a texture of unknown size is taken as the 128-texel panel
    // texture the frame is drawn on.
    const float size = frame && frame->getPixelSize() > 0 ? float(frame->getPixelSize()) : 128.0f;
    const float x0 = float(s.x), y0 = float(s.y), x3 = float(s.x + s.width),
                y3 = float(s.y + s.height);
    // The inner edges lie 8 pixels in from the outer ones: a panel at x = 100 with width 200 has
    // edges 100, 108, 292 and 300. Width and height need to be at least 16 for the edges to stay
    // in order.
    const float x1 = x0 + kPiece, x2 = x3 - kPiece, y1 = y0 + kPiece, y2 = y3 - kPiece;
    const float xs[4] = {x0, x1, x2, x3}, ys[4] = {y0, y1, y2, y3};
    // On a 128-texel texture the edges 48, 56, 72 and 80 become 0.375, 0.4375, 0.5625 and 0.625.
    const float us[4] = {kFrameU / size, (kFrameU + kPiece) / size,
                         (kFrameU + kFrame - kPiece) / size, (kFrameU + kFrame) / size};
    const float vs[4] = {kFrameV / size, (kFrameV + kPiece) / size,
                         (kFrameV + kFrame - kPiece) / size, (kFrameV + kFrame) / size};
    c->pushState(3);
    oxCMaterial* m = material();
    m->setAlphaMode(s.flags[0] == 1 ? OX_ALPHA_VERTEX : OX_ALPHA_MODULATE);
    c->setColour(bytesColour(s.drawColour));
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) {
            const bool centre = row == 1 && column == 1;
            // With a fill texture the centre piece shows that whole texture, stretched; without
            // one it takes the middle of the frame like the other eight pieces.
            m->setTexture(getSharedTexture(centre && s.texture2 ? s.texture2 : s.texture));
            m->select();
            const oxCBox2d texels =
                centre && s.texture2 ? oxCBox2d(0.0f, 0.0f, 1.0f, 1.0f)
                                     : oxCBox2d(us[column], vs[row], us[column + 1], vs[row + 1]);
            c->drawTexturedQuad(oxCBox2d(xs[column], ys[row], xs[column + 1], ys[row + 1]), texels,
                                0.0f);
        }
    m->setAlphaMode(OX_ALPHA_OFF);
    c->popState();
}

// The model is drawn through the database's own preview window and viewport, placed on the
// shape; the window and viewport selected before are selected again, so that the shapes after
// it are not clipped to the preview.
void drawPreview(oxCRenderContext* c, const fenceShape& s) {
    // The rectangle is drawn before the checks, so it is issued even when no model can be shown.
    c->setColour(oxCColour(255, 255, 255, 0));
    c->drawRectangle(s.x, s.y, s.width, s.height, true);
    C3dEngine* engine = the3dEngine;
    // A slot of -1, the default of fenceShape, stands for no model.
    if (s.modelSlot == -1 || !engine || s.modelSlot < 0 || s.modelSlot >= C3dEngine::kModelSlots)
        return;
    oxCWindow* window = engine->database.getWindow();
    oxCViewport* viewport = c->findViewport(oxCName("dbVIEWPORT"));
    if (!window || !viewport || !engine->scene)
        return;
    // An id of 0 means the slot's model has not been set up yet. The model created here is
    // released at once; what counts afterwards is the slot's entry in modelIds, which is read
    // again below.
    if (engine->modelIds[s.modelSlot] == 0)
        engine->freeModel(
            engine->createModel(0.0f, 0.0f, 0.0f, s.modelSlot, oxCColour(0, 0, 0, 255)), 0);
    const int32_t id = engine->modelIds[s.modelSlot];
    if (id <= 0)
        return;
    // The local player's logo is applied to the database's original, so it has to happen before
    // showModel draws it.
    if (player* local = getLocalPlayer())
        local->applyTeamLogo(engine->database.getOriginal(id));
    oxCWindow* previousWindow = c->getWindow(-1);
    oxCViewport* previousViewport = c->getViewport(-1);
    window->setPosition(s.x, s.y, true);
    window->setSize(s.width, s.height, true);
    // The projection follows the window's new shape.
    viewport->setWindow(window);
    c->selectViewport(viewport);
    c->selectWindow(window);
    // The rectangle above wrote the depth of the screen plane, which would hide the model.
    c->clear(true);
    // The scene's value is saved, set to zero while the model is shown, and restored, so the
    // preview leaves it unchanged.
    const float shade = engine->scene->getVPostOpacity();
    engine->scene->setVPostOpacity(0.0f);
    engine->database.showModel(uint32_t(id), s.spin, s.angle, s.distanceType, s.distance, s.offset,
                               s.animationTime, s.previewColour, -1);
    engine->scene->setVPostOpacity(shade);
    if (previousViewport)
        c->selectViewport(previousViewport);
    c->selectWindow(previousWindow);
}

void drawView(oxCRenderContext* c, const fenceShape& s) {
    // The view draws the level's scene again: not on a frame that skips the scene's draw.
    if (!s.view || !theGateway.sceneDrawn)
        return;
    // Nodes drawn by the second view do not reach nodeCallback::onRenderInfo. The callback is
    // installed again after the render; the early return above comes first, so it cannot leave the
    // callback removed.
    oxCNode::setRenderInfoCallback(nullptr);
    s.view->setPosition(s.x, s.y);
    s.view->setSize(s.width, s.height);
    s.view->render(c);
    oxCNode::setRenderInfoCallback(nodeCallback::onRenderInfo);
}

void drawTexts(oxCRenderContext* c, int16_t layer) {
    c->setRenderMode(0);
    // Every layer scans the whole text list and picks out its own entries. screenTexts and
    // screenTextFonts are parallel arrays, so index i must mean the same text in both.
    for (int32_t i = 0; i < screenTextCount; ++i) {
        const screenText& t = screenTexts[i];
        oxCFont* font = screenTextFonts[i];
        if (t.layer != layer || !font || !t.text)
            continue;
        c->selectFont(font);
        // Colour and shadow are properties of the font, and several texts may share one, so they
        // are set again before each print.
        font->setTextColour(t.flagA, t.colourA);
        font->setShadow(t.flagB != 0, t.colourB);
        // Printed as it stands: a '%' is a character here.
        font->print(t.x, t.y, t.text);
    }
}

} // namespace

fence::fence() {
    clear();
}

fence::~fence() {
    flatMaterial.reset();
}

// Lines are clipped when they are added, so a new rectangle affects later lines only, while
// outlines test against it when they are drawn.
void fence::setClipRect(int32_t minX, int32_t minY, int32_t maxX, int32_t maxY) {
    clipMinX = minX;
    clipMinY = minY;
    clipMaxX = maxX;
    clipMaxY = maxY;
}

// The arguments change only when the result is true. Work is done in 64 bits so that the
// difference of two 32-bit ends cannot overflow. The rectangle must not be empty, because
// std::clamp needs its lower bound to be no greater than its upper one.
bool fence::clipLine(int32_t& ax, int32_t& ay, int32_t& bx, int32_t& by) {
    int64_t x1 = ax, y1 = ay, x2 = bx, y2 = by;
    // These are the exclusive right and bottom edges, not the rectangle's width and height.
    const int64_t w = clipMaxX, h = clipMaxY;
    int b1 = regionOf(x1, y1), b2 = regionOf(x2, y2);
    if (!b1 && !b2)
        return true;
    // A vertical line needs no slope: it is rejected or its ends are clamped. With the default
    // rectangle, x = 100 from y = -50 to 600 becomes y = 0 to 479.
    if (x1 == x2) {
        if (x1 < clipMinX || x1 >= w || (y1 < clipMinY && y2 < clipMinY) || (y1 >= h && y2 >= h))
            return false;
        ay = int32_t(std::clamp<int64_t>(y1, clipMinY, h - 1));
        by = int32_t(std::clamp<int64_t>(y2, clipMinY, h - 1));
        return true;
    }
    if (y1 == y2) {
        if (y1 < clipMinY || y1 >= h || (x1 < clipMinX && x2 < clipMinX) || (x1 >= w && x2 >= w))
            return false;
        ax = int32_t(std::clamp<int64_t>(x1, clipMinX, w - 1));
        bx = int32_t(std::clamp<int64_t>(x2, clipMinX, w - 1));
        return true;
    }
    // Each pass moves an end onto an edge; four passes bring both ends in or prove the line out.
    for (int pass = 0; pass < 8 && (b1 || b2); ++pass) {
        // Both ends beyond the same edge means the line misses the rectangle. Passing this test
        // also guarantees that the divisors below are not zero: the outside end is past an edge
        // that the other end is not.
        if (b1 & b2)
            return false;
        // The end being moved is kept in x1, y1. The swap is not undone, so the caller may get its
        // two ends back in the opposite order.
        if (!b1) {
            std::swap(x1, x2);
            std::swap(y1, y2);
            std::swap(b1, b2);
        }
        const int64_t dx = x2 - x1, dy = y2 - y1;
        if (b1 & 2) {
            // For (600, 100) to (700, 200) and the default rectangle, the outside end is swapped
            // in with dx = dy = -100. Its y drops by 61 to 139 and its x becomes 639, the last
            // column inside.
            y1 -= (x1 - w + 1) * dy / dx;
            x1 = w - 1;
        } else if (b1 == 4) {
            x1 -= (y1 - clipMinY) * dx / dy;
            y1 = clipMinY;
        } else if (b1 == 8) {
            x1 -= (y1 - h + 1) * dx / dy;
            y1 = h - 1;
        } else {
            // This branch takes every end left of the rectangle, including the corners above and
            // below it. If y is still outside afterwards, the next pass moves it.
            y1 -= dy * (x1 - clipMinX) / dx;
            x1 = clipMinX;
        }
        b1 = regionOf(x1, y1);
    }
    if (b1 || b2)
        return false;
    ax = int32_t(x1);
    ay = int32_t(y1);
    bx = int32_t(x2);
    by = int32_t(y2);
    return true;
}

void fence::addShape(const objpos& position, int32_t type, const overlayShape& d, int16_t layer,
                     bool) {
    if (type < 1 || type > 8 || !validLayer(layer)) {
        trace("fence::addShape - Illegal Shape Type");
        return;
    }
    // Whole bitmaps are dropped while a game is running; bitmap sections, type 5, are still
    // accepted.
    if (type == 4 && GAME_STATE == GAME_RUNNING)
        return;
    if ((type == 1 || type == 2) && (d.size.x == 0.0f || d.size.z == 0.0f))
        return;
    if (type == 4 || type == 5) {
        // Id 0 is refused here, although the table has an entry for it.
        if (d.bitmap <= 0 || d.bitmap >= kBitmaps)
            return;
        if (!bitmaps[d.bitmap]) {
            trace("Unallocated Bitmap not added to render list");
            return;
        }
    }
    if (shapeCount >= kMaxShapes) {
        trace("fence::addShape - Out of Shape Space");
        return;
    }
    // The slot is written before it is claimed: shapeCount moves only in linkShape, so an early
    // return below leaves it free for the next shape. The reset removes values left from an
    // earlier use.
    fenceShape& s = shapes[shapeCount];
    s = fenceShape();
    // The position's z serves as the screen's y, and the conversion drops fractions towards zero.
    s.x = int32_t(position.x);
    s.y = int32_t(position.z);
    s.layer = layer;
    s.colour = d.colour;
    std::memcpy(s.drawColour, d.drawColour, 4);
    // Shape types and stored kinds are numbered differently: types 1, 2 and 3 become kinds 0, 1
    // and 2, 4 to 6 keep their number, and 7 and 8 become 8 and 9. No type yields kPanel; panels
    // come in through getNextShape and linkShape.
    switch (type) {
    case 1:
    case 2:
        s.kind = type == 1 ? kOutline : kFilled;
        s.width = int32_t(d.size.x);
        s.height = int32_t(d.size.z);
        s.flags[0] = d.flags[0];
        break;
    case 3:
        s.kind = kLine;
        s.x2 = int32_t(d.point.x);
        s.y2 = int32_t(d.point.z);
        // A line wholly outside the rectangle is dropped without using up a slot.
        if (!clipLine(s.x, s.y, s.x2, s.y2))
            return;
        break;
    case 4:
        s.kind = kBitmap;
        s.bitmap = d.bitmap;
        break;
    case 5:
        s.kind = kSection;
        s.bitmap = d.bitmap;
        // For a section the record's size holds the source corner in the image, and its point
        // holds the width and height.
        s.sourceX = int32_t(d.size.x);
        s.sourceY = int32_t(d.size.z);
        s.width = int32_t(d.point.x);
        s.height = int32_t(d.point.z);
        break;
    case 6:
        s.kind = kQuad;
        s.texture = d.texture;
        s.width = int32_t(d.size.x);
        s.height = int32_t(d.size.z);
        s.textureBox = d.textureBox;
        std::memcpy(s.flags, d.flags, 4);
        s.angle = d.angle;
        break;
    case 7:
        s.kind = kPreview;
        s.modelSlot = d.modelSlot;
        s.width = int32_t(d.size.x);
        s.height = int32_t(d.size.z);
        s.previewColour = d.previewColour;
        s.spin = d.spin;
        // Previews take their angle from modelAngle, quads from angle.
        s.angle = d.modelAngle;
        s.distanceType = d.distanceType;
        s.distance = d.distance;
        s.offset = d.offset;
        s.animationTime = d.animationTime;
        s.flags[0] = d.flags[0];
        break;
    case 8:
        s.kind = kView;
        s.view = d.view;
        s.width = int32_t(d.size.x);
        s.height = int32_t(d.size.z);
        break;
    }
    linkShape(&s, layer);
}

const fenceShape* fence::getLayerShapes(int16_t layer) {
    return validLayer(layer) ? layers[layer].head : nullptr;
}

// The slot is not reserved: until linkShape is called, a second call returns the same one. Its
// fields may still hold values from an earlier use, so the caller has to set each field its kind
// reads.
fenceShape* fence::getNextShape() {
    return shapeCount < kMaxShapes ? &shapes[shapeCount] : nullptr;
}

// The shape should be the slot getNextShape returned. Linking advances shapeCount by one whatever
// pointer is passed, and that is what claims the slot.
void fence::linkShape(fenceShape* shape, int16_t layer) {
    if (!shape || !validLayer(layer) || shapeCount >= kMaxShapes)
        return;
    Layer& l = layers[layer];
    shape->layer = layer;
    // A reused slot may still point at a shape from an earlier list, which would otherwise
    // continue this one.
    shape->next = nullptr;
    if (l.tail)
        l.tail->next = shape;
    else
        l.head = shape;
    l.tail = shape;
    ++l.count;
    ++shapeCount;
}

// Emptying the lists and the counter is enough; the slots keep their old contents until they are
// used again.
void fence::clear() {
    shapeCount = 0;
    for (Layer& l : layers)
        l = Layer();
}

void fence::draw() {
    oxCRenderContext* c = renderContext;
    if (!c || isTrackingCamRunning())
        return;
    struct Collected {
        int32_t x, y, id;
    };
    // Declared outside the loop so that its storage is reused from layer to layer.
    std::vector<Collected> collected;
    for (int16_t layer = 0; layer < kLayers; ++layer) {
        collected.clear();
        for (fenceShape* s = layers[layer].head; s; s = s->next) {
            // Bitmaps and sections carry their own pixels and skip the colour; several of the
            // other kinds replace it with their own before drawing.
            if (s->kind != kBitmap && s->kind != kSection)
                c->setColour(opaque(s->colour));
            switch (s->kind) {
            case kOutline:
                drawOutline(c, *s, false);
                break;
            case kFilled:
                drawOutline(c, *s, true);
                break;
            case kLine:
                c->setColour(bytesColour(s->drawColour));
                c->drawLine(s->x, s->y, s->x2, s->y2);
                break;
            case kBitmap:
                // Whole bitmaps wait until the layer's other shapes are done. If A is added and
                // then B, B is drawn first and A ends up on top.
                collected.push_back({s->x, s->y, s->bitmap});
                break;
            case kSection:
                if (oxCImage* image = getBitmap(s->bitmap))
                    c->drawImageSection(s->x, s->y, image, s->sourceX, s->sourceY, s->width,
                                        s->height);
                break;
            case kQuad:
                drawQuad(c, *s);
                break;
            case kPanel:
                drawPanel(c, *s);
                break;
            case kPreview:
                drawPreview(c, *s);
                break;
            case kView:
                drawView(c, *s);
                break;
            default:
                break;
            }
        }
        // A layer's bitmaps lie over its other shapes, the last added underneath the others.
        for (auto b = collected.rbegin(); b != collected.rend(); ++b)
            if (oxCImage* image = getBitmap(b->id))
                c->drawImage(b->x, b->y, image);
        // Texts come last, so they lie over the layer's shapes and bitmaps but under the next
        // layer.
        drawTexts(c, layer);
    }
}

// Walks the set's table and its archive side by side, one record per loaded entry. The old images
// go first, and currentSet is updated even when there is no table or render context and nothing
// gets loaded.
void fence::loadBitmaps(int32_t set) {
    releaseBitmaps();
    const bitmapEntry* table = bitmapSetTable(set);
    currentSet = set;
    for (oxCImage*& b : bitmaps)
        b = nullptr;
    if (!table || !renderContext)
        return;
    oxCFile archive;
    bool open = false;
    std::vector<unsigned char> buffer;
    int walked = 0;
    for (const bitmapEntry* e = table; e->file && walked < kBitmaps; ++e, ++walked) {
        // An entry skipped here or as a duplicate reads nothing from the archive, so the two stay
        // in step only if it has no record there.
        if (e->id < 0 || e->id >= kBitmaps)
            continue;
        if (bitmaps[e->id]) {
            trace("Duplicate Bitmap ID (%d) %s", e->id, e->file);
            continue;
        }
        oxCImage* image = renderContext->createImage(oxCName(e->file));
        // The image enters the table before its data is read, so a failed read leaves the id with
        // an image that received no pixels here.
        bitmaps[e->id] = image;
        // The archive is opened at the first usable entry; if that fails, the walk ends.
        if (!open) {
            if (!archive.open(bitmapSetArchive(set), oxFILE_READ))
                break;
            open = true;
        }
        uint32_t length = 0;
        bool read = archive.read(&length, 4) == 4;
        // A record longer than the bytes left is a short read: nothing is allocated for it.
        const int64_t left = int64_t(archive.getLength()) - int64_t(archive.getPos());
        // With a length of 5000 and 1200 bytes left, the entry counts as unread. Moving to the end
        // makes later entries fail as short reads too, instead of taking image bytes for a length.
        if (read && int64_t(length) > left) {
            read = false;
            archive.setPos(archive.getLength());
        }
        if (read) {
            // The buffer only grows, so it may be larger than the current record; length, not the
            // buffer's size, says how many bytes are valid.
            if (buffer.size() < length)
                buffer.resize(length);
            read = length == 0 || archive.read(buffer.data(), int(length)) == int(length);
        }
        if (!read)
            trace("fence::loadBitmaps - short read of %s", e->file);
        // This test comes after the read so that the archive has moved past the record even when
        // no image could be made.
        if (!image)
            continue;
        const oxCColour black(0, 0, 0, 255);
        // The colour key is set before loading too, so entries without pixels have it as well.
        image->setColourKey(e->colourKeyMode != 0, black);
        if (e->noPixels || !read)
            continue;
        const oxImagePixelFormat option =
            e->id >= 1 && e->id <= 99 ? OX_PIXEL_A8R8G8B8 : OX_PIXEL_DEFAULT;
        if (image->loadMemory(buffer.data(), int(length), option))
            image->setColourKey(e->colourKeyMode != 0, black);
    }
    // The count covers entries that were skipped as well as those loaded; any total other than 101
    // is reported.
    if (walked != 101) {
        trace("NUMBER Bitmap LOADED %d", walked);
        trace(
            " ** Warning ** : The number of Bitmaps loaded differs to the number of IDs defined.");
    }
}

// Without a render context the images cannot be destroyed, so their pointers are just dropped. The
// shared material is released as well.
void fence::releaseBitmaps() {
    if (renderContext) {
        for (oxCImage*& b : bitmaps)
            if (b) {
                renderContext->destroyImage(b);
                b = nullptr;
            }
        renderContext->setCursor(0, nullptr);
    }
    for (oxCImage*& b : bitmaps)
        b = nullptr;
    flatMaterial.reset();
}

bool fence::releaseBitmap(int32_t id) {
    if (id < 0 || id >= kBitmaps || !bitmaps[id])
        return false;
    // The slot is emptied whether or not destroyImage succeeds; the result tells which it was.
    const bool destroyed = renderContext && renderContext->destroyImage(bitmaps[id]);
    bitmaps[id] = nullptr;
    return destroyed;
}

bool fence::loadBitmapFile(int32_t id, const char* fileName, uint8_t colourKeyMode) {
    if (id < 0 || id >= kBitmaps || !renderContext || !fileName)
        return false;
    // The old image goes before the new file is tried. The new one enters the table only after it
    // has loaded, so a failure leaves the slot empty.
    releaseBitmap(id);
    oxCImage* image = renderContext->createImage(oxCName(fileName));
    if (!image)
        return false;
    if (!image->load(fileName, OX_PIXEL_DEFAULT, false)) {
        renderContext->destroyImage(image);
        return false;
    }
    image->setColourKey(colourKeyMode != 0, oxCColour(0, 0, 0, 255));
    bitmaps[id] = image;
    return true;
}

int32_t fence::getShapeCount() {
    return shapeCount;
}

// A null result covers both an id out of range and an empty slot; draw relies on this to skip
// shapes whose image was released after they were added.
oxCImage* fence::getBitmap(int32_t id) {
    return id >= 0 && id < kBitmaps ? bitmaps[id] : nullptr;
}

int32_t fence::getCurrentSet() {
    return currentSet;
}
