// The sliders: the knob's place and value, the drag by the pointer, the outlined and the
// textured looks.
#include "gui/jxcslider.h"

#include "ingame/mousep.h"
#include "ingame/overlayshape.h"
#include "shell/fence.h"
#include "shell/jx.h"

#include "poDynCreate.h"

#include <algorithm>
#include <cmath>

#include "oxlockstep.h"

namespace {

// Keeps the knob's place as whole pixels along a track and turns it into a fraction or a value on
// request. A press records where the pointer took hold, and from then on each draw runs dragStep,
// which moves the knob, pulls the pointer back onto it and calls the callback, so a drag advances
// only while the slider is drawn. The two drawing classes run that step before adding their
// shapes, which puts the knob at this frame's place. A value set from code goes through
// setFraction and does not reach the callback.
abstractComponantFactory sliderRegistration("jxcSlider", typeid(jxcSlider));
poNDynCreate::factory<jxcPlasmaSlider> plasmaSliderFactory("jxcPlasmaSlider");
poNDynCreate::factory<jxcUVSlider> uvSliderFactory("jxcUVSlider");

// The knob's depth across the track as the two looks draw it.
constexpr float kKnobWidth = 10.0f;

// A piece of the slider texture, filtered, in the colour.
void addPiece(const oxCBox2d& box, float x, float y, float w, float h, oxCColour colour,
              int32_t layer) {
    overlayShape quad;
    quad.texture = jxcUVSlider::kTexture;
    quad.textureBox = box;
    quad.size = objsize(w, 0.0f, h);
    setShapeColour(quad, colour);
    quad.flags[0] = 1;
    fence::addShape(objpos(x, 0.0f, y), 6, quad, int16_t(layer), false);
}

} // namespace

// ---- jxcSlider ----

jxcSlider::jxcSlider(const dInfo& layout, int32_t orientation, int32_t knob)
    : jxComponant(layout, kSlider), knobSize(knob == 0 ? kDefaultKnob : knob) {
    // With -1 the longer side decides; a square box counts as horizontal because the comparison is
    // strict.
    vertical = orientation == -1 ? layout.size.z > layout.size.x : orientation != 0;
    // The travel is what the knob leaves free: a track 100 long with a knob of 24 gives 76. It is
    // negative when the knob is longer than the track, which is why the other methods test or
    // clamp it before use.
    travel = int32_t(vertical ? layout.size.z : layout.size.x) - knobSize;
}

jxcSlider::jxcSlider() = default;

float jxcSlider::getFraction() const {
    // A track no longer than the knob has nowhere to go.
    return travel > 0 ? float(position) / float(travel) : 0.0f;
}

void jxcSlider::setFraction(float fraction) {
    // Written as a negated comparison so that NaN, which fails every comparison, also lands at the
    // start.
    if (!(fraction >= 0.0f) || travel <= 0) {
        position = 0;
        return;
    }
    if (fraction >= 1.0f) {
        position = travel;
        return;
    }
    const float target = fraction * float(travel);
    const int32_t whole = int32_t(target);
    // Less than a pixel of change would be lost in whole pixels, so it is turned into a step. With
    // travel 100 and the knob at 10, a target of 10.4 gives 11 and one of 9.6 gives 8; from 20,
    // the target 10.4 simply gives 10.
    if (std::fabs(float(position) - target) >= 1.0f)
        position = whole;
    else if (float(position) >= target)
        position = std::max(whole - 1, 0);
    else
        position = std::min(whole + 1, travel);
}

float jxcSlider::getSliderValue() const {
    const float value = getFraction() * maximum;
    return integerMode ? std::trunc(value) : value;
}

int32_t jxcSlider::getValue() {
    return int32_t(getSliderValue());
}

void jxcSlider::setValue(int32_t value) {
    // The place is whole pixels, so a value may read back lower. With maximum 100, travel 76 and
    // the knob at 0, setting 10 aims at 7.6 and stores 7, which getValue returns as 9. With a
    // maximum of 0, setting 0 divides to NaN, which setFraction takes as the start.
    setFraction(float(value) / maximum);
}

void jxcSlider::gainedFocus(int32_t, int32_t) {
    dragging = true;
    const float px = float(cMousep::getX()), py = float(cMousep::getY());
    const float x = layout->position.x, y = layout->position.z;
    const float p = float(position), k = float(knobSize), depth = float(kKnobDepth);
    const float middle = float(knobSize / 2);
    if (vertical) {
        // Along the track the offset counts from the knob's near end, across it from the box's
        // edge. With y 100, the knob at 30 and 24 long, a press at 140 grabs it 10 pixels in; one
        // at 180 misses, so the offset becomes 12 and the next dragStep centres the knob there, at
        // 68.
        const bool onKnob = x <= px && px < x + depth && y + p <= py && py < y + p + k;
        grabOffset = objpos(px - x, 0.0f, onKnob ? py - (y + p) : middle);
    } else {
        const bool onKnob = x + p <= px && px < x + p + k && y <= py && py < y + depth;
        grabOffset = objpos(onKnob ? px - (x + p) : middle, 0.0f, py - y);
    }
}

void jxcSlider::lostFocus(int32_t, int32_t) {
    dragging = false;
}

void jxcSlider::dragStep() {
    // The button is polled here as well, so a drag ends even when no lostFocus call arrives.
    if (cMousep::getButtons() == 0)
        dragging = false;
    if (!dragging)
        return;
    const float x = layout->position.x, y = layout->position.z;
    const float pointer = float(vertical ? cMousep::getY() : cMousep::getX());
    const float grab = vertical ? grabOffset.z : grabOffset.x;
    // The upper bound is raised to 0 because std::clamp needs it to be no lower than the lower
    // one, and travel may be negative.
    position = std::clamp(int32_t(pointer - grab - (vertical ? y : x)), 0, std::max(travel, 0));
    // The pointer is put back on the grabbed point after the clamp, which cancels movement across
    // the track and beyond its ends.
    if (vertical)
        cMousep::move(int32_t(x + grabOffset.x), int32_t(y + float(position) + grabOffset.z));
    else
        cMousep::move(int32_t(x + grabOffset.x + float(position)), int32_t(y + grabOffset.z));
    // Runs in every frame of the drag, even if the knob stayed where it was, and comes last so
    // that the callback reads the new place.
    if (changeCallback)
        changeCallback(this);
}

void jxcSlider::draw(int32_t) {
    dragStep();
}

oxCColour jxcSlider::knobColour() {
    return GAME_STATE == GAME_FRONTEND ? guiColourBlue : profileTextColour();
}

// ---- jxcPlasmaSlider ----

jxcPlasmaSlider::jxcPlasmaSlider(const dInfo& layout, int32_t orientation, int32_t knob)
    : jxcSlider(layout, orientation, knob) {}

void jxcPlasmaSlider::draw(int32_t layer) {
    dragStep();
    const oxCColour colour = knobColour();
    overlayShape track;
    track.size = layout->size;
    setShapeColour(track, colour);
    fence::addShape(layout->position, 1, track, int16_t(layer), false);
    overlayShape knob;
    setShapeColour(knob, colour);
    const float x = layout->position.x, y = layout->position.z, p = float(position);
    const float length = float(knobSize + 1);
    if (vertical) {
        knob.size = objsize(kKnobWidth, 0.0f, length);
        fence::addShape(objpos(x + 2.0f, 0.0f, y + p), 2, knob, int16_t(layer), false);
    } else {
        knob.size = objsize(length, 0.0f, kKnobWidth);
        fence::addShape(objpos(x + p, 0.0f, y + 2.0f), 2, knob, int16_t(layer), false);
    }
}

// ---- jxcUVSlider ----

jxcUVSlider::jxcUVSlider(const dInfo& layout, int32_t orientation, int32_t knob)
    : jxcPlasmaSlider(layout, orientation, knob) {
    takePieces();
}

jxcUVSlider::jxcUVSlider() {
    takePieces();
}

void jxcUVSlider::takePieces() {
    const float texels[2][kPiecesPerAxis][4] = {
        {{112, 0, 128, 2},
         {112, 2, 128, 61},
         {112, 61, 128, 63},
         {128, 32, 144, 48},
         {128, 40, 144, 48},
         {128, 48, 144, 64}},
        {{128, 0, 130, 16},
         {130, 0, 190, 16},
         {190, 0, 192, 16},
         {128, 16, 144, 32},
         {136, 16, 152, 32},
         {144, 16, 166, 32}},
    };
    // The index serves both the table and the piece arrays, so the table's rows must stay in the
    // order of the piece enum, vertical set first.
    for (int i = 0; i < kPiecesPerAxis; ++i) {
        const float* v = texels[0][i];
        const float* h = texels[1][i];
        verticalPieces[i] = guiTexels(kTexture, v[0], v[1], v[2], v[3]);
        horizontalPieces[i] = guiTexels(kTexture, h[0], h[1], h[2], h[3]);
    }
}

void jxcUVSlider::draw(int32_t layer) {
    dragStep();
    const oxCColour colour = knobColour();
    const float x = layout->position.x, y = layout->position.z;
    const float w = layout->size.x, h = layout->size.z, p = float(position);
    // A short knob is two caps; a longer one has a middle between caps of 8.
    const float cap = knobSize < 17 ? float(knobSize / 2) : 8.0f;
    // A knob of 24 has caps of 8 and a middle of 8; one of 10 has two caps of 5 and no middle.
    const float middle = knobSize < 17 ? 0.0f : float(knobSize - 16);
    if (vertical) {
        const oxCBox2d* piece = verticalPieces;
        addPiece(piece[kTrackStart], x, y, w, 3, colour, layer);
        // Overlaps the start cap by one pixel and stops where the end cap begins: with h 100 the
        // pieces cover 0 to 3, 2 to 99 and 99 to 101.
        addPiece(piece[kTrackMiddle], x, y + 2, w, h - 3, colour, layer);
        addPiece(piece[kTrackEnd], x, y + h - 1, w, 2, colour, layer);
        if (middle > 0.0f)
            addPiece(piece[kKnobMiddle], x + 1, y + p + 9, kKnobWidth, middle - 1, colour, layer);
        addPiece(piece[kKnobStart], x + 1, y + p + 1, kKnobWidth, cap, colour, layer);
        // For a knob of 24 the pieces meet exactly: the start cap covers 1 to 9 from the knob's
        // place, the middle 9 to 16 and this cap 16 to 24.
        addPiece(piece[kKnobEnd], x + 1, y + p + middle + cap, kKnobWidth, cap, colour, layer);
    } else {
        const oxCBox2d* piece = horizontalPieces;
        addPiece(piece[kTrackStart], x, y, 3, h, colour, layer);
        addPiece(piece[kTrackMiddle], x + 2, y, w - 3, h, colour, layer);
        addPiece(piece[kTrackEnd], x + w - 1, y, 2, h, colour, layer);
        if (middle > 0.0f)
            addPiece(piece[kKnobMiddle], x + p + 10, y + 1, middle - 1, kKnobWidth, colour, layer);
        addPiece(piece[kKnobStart], x + p + 2, y + 1, cap, kKnobWidth, colour, layer);
        addPiece(piece[kKnobEnd], x + p + middle + cap + 1, y + 1, cap, kKnobWidth, colour, layer);
    }
}
