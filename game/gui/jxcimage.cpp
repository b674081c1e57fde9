// The picture widgets: bitmaps, textured quads, pictures from files, model and camera views, and
// the flicker of the 3-D frame's glass.
#include "gui/jxcimage.h"

#include "buildings/sharedtextures.h"
#include "ingame/keys.h"
#include "ingame/overlayshape.h"
#include "ingame/userinterface.h"
#include "shell/c3dengine.h"
#include "shell/cammap.h"
#include "shell/fence.h"
#include "shell/jx.h"

#include "oximage.h"
#include "oxmaterial.h"
#include "oxtexture.h"

#include <algorithm>
#include <cstring>

#include "oxlockstep.h"

// Describes the picture widgets to the overlay: bitmaps, quads, models and camera views fill a
// shape record in draw and hand it to the fence at their layout's position, with a number for the
// kind of shape. The widgets that merely keep values or sparks draw nothing. Pictures from files
// share two textures, so their draw first checks whose file the texture holds. The node widget
// adds no shape either; it picks up menuFrameMaterial when it is made and, once started, changes
// that material's opacity as it is drawn.
oxCMaterial* menuFrameMaterial = nullptr;

namespace {

// A whole number drawn from the menus' and effects' generator between low and high.
int32_t drawBetween(float low, float high) {
    // The cast drops the fraction, so a draw of 2.9 counts as 2.
    return int32_t(effectRandom.get(low, high));
}

// The flash count and interval that the frame's glass and the sparks start with: one flash, or
// now and then (when asked) a burst.
void startFlashes(bool burstAsked, int32_t& flashes, int32_t& interval) {
    // The random draw stands first, so the generator advances whether or not a burst was asked
    // for. Values from 2.0 up to just below 3.0 count as 2, about a third of an even spread.
    const bool burst = drawBetween(0.0f, 3.0f) == 2 && burstAsked;
    flashes = burst ? drawBetween(5.0f, 9.0f) : 1;
    interval = burst ? drawBetween(1.0f, 4.0f) : 1;
}

// The overlay record's colour: the word without alpha and the four bytes.
void paint(overlayShape& shape, oxCColour colour) {
    // The default tint of 128, 128, 128, 255 becomes the word 0x00808080; its alpha survives in
    // the fourth byte.
    shape.colour = colour.getARGB() & 0x00FFFFFFu;
    shape.drawColour[0] = uint8_t(colour.getRed());
    shape.drawColour[1] = uint8_t(colour.getGreen());
    shape.drawColour[2] = uint8_t(colour.getBlue());
    shape.drawColour[3] = uint8_t(colour.getAlpha());
}

bool capsLockHeld() {
    // Without a keyboard the key counts as not held.
    return theJx.keyboard && theJx.keyboard->isKeyDown(jxcNodeWidget::kCapsLock);
}

} // namespace

// ---- jxcImageTest ----

jxcImageTest::jxcImageTest(const dInfo& layout, int32_t bitmap, int32_t centring)
    : jxcImage(layout), bitmap(bitmap), centring(centring) {}

void jxcImageTest::draw(int32_t layer) {
    oxCImage* image = fence::getBitmap(bitmap);
    if (!image)
        return;
    // A copy is shifted, so the layout keeps its place. Both halves are whole-number divisions: a
    // layout 101 wide with a bitmap 40 wide moves it by 50 - 20 = 30. A bitmap larger than the
    // layout gets a negative shift and hangs over on both sides.
    objpos at = layout->position;
    if (centring & kCentredX)
        at.x += float(int32_t(layout->size.x) / 2 - image->getWidth() / 2);
    if (centring & kCentredY)
        at.z += float(int32_t(layout->size.z) / 2 - image->getHeight() / 2);
    overlayShape shape;
    shape.bitmap = bitmap;
    fence::addShape(at, 4, shape, int16_t(layer), false);
}

// ---- jxcVariableImage ----

jxcVariableImage::jxcVariableImage(const dInfo& layout, int32_t value)
    : jxcImage(layout), value(value) {}

// ---- jxcSelectableImage ----

jxcSelectableImage::jxcSelectableImage(const dInfo& layout, const int32_t* list,
                                       int32_t sizeInBytes, int32_t firstValue, int32_t stored)
    : jxcImage(layout), stored(stored) {
    jxComponant::value = firstValue;
    // A null list or a negative size gives 0, and a left-over part of a number is dropped: 14
    // bytes make 3 images. With a null list the assign below then sees an empty range.
    count = list ? std::max(sizeInBytes, 0) / int32_t(sizeof(int32_t)) : 0;
    images.assign(list, list + count);
}

// The count is fixed by the constructor, so the list must hold at least that many numbers; a null
// list changes nothing.
void jxcSelectableImage::setImages(const int32_t* list) {
    if (list)
        std::copy(list, list + count, images.begin());
}

int32_t jxcSelectableImage::getValue() {
    return current >= 0 && current < count ? images[size_t(current)] : -1;
}

// Stops at the last image instead of wrapping round. With no images the test is against -1 and
// current stays 0.
void jxcSelectableImage::next() {
    if (current < count - 1)
        ++current;
}

void jxcSelectableImage::previous() {
    if (current > 0)
        --current;
}

void jxcSelectableImage::lostFocus(int32_t, int32_t direction) {
    if (direction == 1)
        next();
    else if (direction == 0)
        previous();
}

// ---- jxcTexImage ----

jxcTexImage::jxcTexImage(const dInfo& layout, int32_t texture)
    : jxcImage(layout), texture(texture) {}

void jxcTexImage::draw(int32_t layer) {
    overlayShape shape;
    shape.texture = texture;
    shape.size = layout->size;
    shape.textureBox = textureBox;
    paint(shape, colour);
    shape.flags[0] = filter;
    shape.flags[1] = blend;
    shape.angle = angle;
    fence::addShape(layout->position, 6, shape, int16_t(layer), false);
}

// ---- jxcTexImageFilename ----

jxcTexImageFilename::jxcTexImageFilename(const dInfo& layout, const char* name)
    : jxcTexImage(layout, kTexture) {
    // strncpy adds no terminator to a name of 255 characters or more; the last byte of the zeroed
    // array serves as one.
    if (name)
        std::strncpy(fileName, name, kMaxFileName);
    giveFileToTexture();
}

void jxcTexImageFilename::giveFileToTexture() {
    // Without the shared texture nothing is loaded, but the name is kept and draw compares it
    // again later.
    if (oxCTexture* t = getSharedTexture(texture)) {
        t->setFilename(fileName);
        t->select();
    }
}

void jxcTexImageFilename::setFileName(const char* name) {
    // The pointer test lets a caller pass the widget's own fileName to reload it; strncpy must not
    // copy a buffer onto itself.
    if (name && name != fileName) {
        std::strncpy(fileName, name, kMaxFileName);
        fileName[kMaxFileName] = '\0';
    }
    giveFileToTexture();
}

oxCTexture* jxcTexImageFilename::getTexture() {
    return getSharedTexture(kTexture);
}

void jxcTexImageFilename::setAlternate(int32_t flag) {
    // The texture number changes first, so that the file is loaded into the texture the picture
    // will draw with.
    texture = flag == 1 ? kAlternateTexture : kTexture;
    giveFileToTexture();
    // Written directly, because setBlend of this class leads back here and would recurse without
    // end.
    blend = uint8_t(flag);
}

void jxcTexImageFilename::draw(int32_t layer) {
    oxCTexture* t = getSharedTexture(texture);
    if (t && std::strcmp(t->getFilename(), fileName) != 0)
        giveFileToTexture();
    jxcTexImage::draw(layer);
}

// ---- jxcModelImage ----

jxcModelImage::jxcModelImage(const dInfo& layout, int32_t modelType)
    : jxcImage(layout), modelType(modelType) {}

void jxcModelImage::setModelType(int32_t type, int32_t lookUp) {
    modelType = type;
    if (lookUp != 1)
        return;
    // Offset and angle start from zero and the present angle, so whatever the look-up leaves
    // unwritten keeps those values.
    oxCVector3d rowOffset(0.0f, 0.0f, 0.0f);
    float rowAngle = angle;
    const float distance = getModelView(type, rowOffset, rowAngle);
    // A distance of 0 stands for a type without a view of its own.
    if (distance != 0.0f) {
        scale = distance;
        viewMode = 3;
        angle = rowAngle;
    } else {
        viewMode = 0;
        scale = 1.0f;
        angle = kDefaultAngle;
    }
    setOffset(rowOffset.x, rowOffset.y, rowOffset.z);
}

void jxcModelImage::setViewScale(int32_t mode, float distance) {
    viewMode = mode;
    scale = distance;
}

void jxcModelImage::setOffset(float x, float y, float z) {
    offset[0] = x;
    offset[1] = y;
    offset[2] = z;
}

void jxcModelImage::draw(int32_t layer) {
    if (modelType == 0)
        return;
    overlayShape shape;
    shape.modelSlot = modelType;
    shape.size = layout->size;
    shape.modelAngle = angle;
    shape.spin = flag != 0;
    shape.flags[0] = flag;
    shape.distanceType = SHOW_DIST_TYPE(viewMode);
    shape.distance = scale;
    shape.offset = oxCVector3d(offset[0], offset[1], offset[2]);
    shape.animationTime = turn;
    fence::addShape(layout->position, 7, shape, int16_t(layer), false);
    // Cleared after the shape has been queued. The early return for type 0 skips this, so a turn
    // set then waits until a model is drawn.
    turn = kNoTurn;
}

// ---- jxcCameraImage ----

jxcCameraImage::jxcCameraImage(const dInfo& layout, oxCNode* camera)
    : jxcImage(layout),
      view(new cam_map(int(layout.position.x), int(layout.position.z), int(layout.size.x),
                       int(layout.size.z), camera, nullptr, false, true)) {}

jxcCameraImage::~jxcCameraImage() {
    // The constructor made the view, so it goes with the widget.
    delete view;
}

void jxcCameraImage::draw(int32_t layer) {
    overlayShape shape;
    shape.view = view;
    shape.size = layout->size;
    fence::addShape(layout->position, 8, shape, int16_t(layer), false);
}

void jxcCameraImage::setPosition(const objpos& position) {
    jxcImage::setPosition(position);
    // The view keeps whole coordinates of its own and has to follow the layout; fractions are
    // dropped, 10.7 becoming 10.
    view->setPosition(int(position.x), int(position.z));
}

void jxcCameraImage::setSize(const objsize& size) {
    jxcImage::setSize(size);
    view->setSize(int(size.x), int(size.z));
}

void jxcCameraImage::setCamera(oxCNode* node) {
    view->selectCamera(node);
    view->on = node != nullptr;
}

oxCNode* jxcCameraImage::getCameraNode() const {
    return view->camera;
}

void jxcCameraImage::activate() {
    view->on = view->camera != nullptr;
}

// The camera stays selected, which lets activate resume the same view.
void jxcCameraImage::deactivate() {
    view->on = false;
}

// ---- jxcSparkWidget ----

jxcSparkWidget::jxcSparkWidget(const dInfo& layout) : jxcImage(layout) {
    // Sparks may burst at any time, while the node widget asks for Caps Lock.
    startFlashes(true, flashes, interval);
}

void jxcSparkWidget::stopSparks() {
    running = 0;
    clearSparks();
}

void jxcSparkWidget::clearSparks() {
    // The second bound keeps the loop inside the array, since nodeCount is public. Clearing the
    // pointers and the count makes a second call harmless; without an engine the pointers are just
    // dropped.
    for (int i = 0; i < nodeCount && i < kNodes; ++i) {
        if (nodes[i] && the3dEngine)
            the3dEngine->freeModel(nodes[i], 1);
        nodes[i] = nullptr;
    }
    nodeCount = 0;
}

// ---- jxcNodeWidget ----

jxcNodeWidget::jxcNodeWidget(const dInfo& layout) : jxcImage(layout) {
    // Caps Lock is read once, here; pressing it later does not change the flashes already drawn by
    // lot.
    startFlashes(capsLockHeld(), flashes, interval);
    material = menuFrameMaterial;
    if (material)
        material->setOpacity(0.0f);
}

void jxcNodeWidget::draw(int32_t) {
    if (!material || !running)
        return;
    // Counts draws, not time, and stops counting when no flashes are left. A single flash with
    // interval 1 ends on the first draw, and the glass then stays at opacityA. In a burst of 5 the
    // glass starts at opacityB, goes to opacityA at 4 and alternates from there; stepping from 2
    // to 1 sets the longer interval, so the last spell at opacityB lasts 8 to 12 draws or so.
    if (flashes > 0 && interval-- == 1) {
        interval = flashes == 2 ? drawBetween(8.0f, 12.0f) : drawBetween(1.0f, 4.0f);
        --flashes;
        flashOn = 1;
    }
    material->setOpacity(flashes == 0 || flashes % 2 == 0 ? opacityA : opacityB);
}

// The flashes and the interval are not reset, so a flicker that was stopped goes on from where it
// was.
oxCMaterial* jxcNodeWidget::startFlicker() {
    if (material)
        running = 1;
    return material;
}

void jxcNodeWidget::stopFlicker() {
    running = 0;
    if (material)
        material->setOpacity(0.0f);
}
