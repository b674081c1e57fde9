// The componant base, its label and the componant table.
#include "gui/componant.h"

#include "audio/sfxtable.h"
#include "buildings/sharedtextures.h"
#include "gui/camplayer.h"
#include "ingame/overlayshape.h"
#include "shell/fence.h"
#include "shell/gateway.h"
#include "shell/jx.h"
#include "shell/textwriter.h"
#include "shell/trace.h"

#include "oxtexture.h"
#include "poArchive.h"
#include "poDynCreate.h"

#include <cstring>

#include "oxlockstep.h"

namespace {

// Gives the interface elements their shared behaviour and keeps them in a fixed table of slots.
// Changes of focus go through one flag per focus kind and end in playEventSound, which weighs the
// state bits, the sound tables and the switch soundsEnabled before it plays anything. The label is
// built by setLabel; its offsets and measured extents then serve both drawing and hitTest, so the
// area that reacts lies over the text that is seen. The table hands out the lowest free index, and
// the componant remembers it as its slot.
abstractComponantFactory componantRegistration("jxComponant", typeid(jxComponant));

bool soundsEnabled = true;

bool validEvent(int32_t event) {
    return event >= 0 && event < jxComponant::kEvents;
}

// The focus flag of a kind (pointer or keyboard); null for any other.
bool* focusOf(jxComponant& c, int32_t kind) {
    // The address is returned rather than the value, so that lostFocus and gainedFocus can test
    // the flag and write it through one pointer.
    return kind == jxComponant::kPointer    ? &c.pointerFocus
           : kind == jxComponant::kKeyboard ? &c.keyboardFocus
                                            : nullptr;
}

} // namespace

void setComponantSoundsEnabled(bool on) {
    soundsEnabled = on;
}

void setShapeColour(overlayShape& shape, oxCColour colour) {
    // The mask drops the alpha byte: 0x80FF0000 becomes 0x00FF0000. The alpha survives only in
    // drawColour[3].
    shape.colour = colour.getARGB() & 0x00FFFFFFu;
    shape.drawColour[0] = uint8_t(colour.getRed());
    shape.drawColour[1] = uint8_t(colour.getGreen());
    shape.drawColour[2] = uint8_t(colour.getBlue());
    shape.drawColour[3] = uint8_t(colour.getAlpha());
}

oxCBox2d guiTexels(int32_t texture, float x0, float y0, float x1, float y1) {
    const oxCTexture* t = getSharedTexture(texture);
    // One size divides both axes, so the texture is taken as square. With a size of 256, texels 32
    // to 48 become 0.125 to 0.1875.
    const float size = t ? float(t->getPixelSize()) : 1.0f;
    return oxCBox2d(x0 / size, y0 / size, x1 / size, y1 / size);
}

oxCColour profileTextColour() {
    return theJx.profile ? theJx.profile->getTextColour() : guiColourBlue;
}

// ---- componantLabel ----

componantLabel::componantLabel(const textStyleParams& params, const objpos& position)
    : style(new textStyle(params)), position(position) {}

componantLabel::~componantLabel() {
    delete style;
}

void componantLabel::setText(const char* newText, int32_t newOffsetX, int32_t newOffsetY) {
    // Cleared first, so a null argument leaves the label blank. Width and height then keep their
    // old values, which is harmless to hitTest because it checks the text before it reads them.
    text = nullptr;
    if (!newText) {
        offsetX = 0;
        return;
    }
    // Cut to the buffer: the label keeps its own copy.
    const size_t length = strnlen(newText, kMaxText);
    std::memcpy(buffer, newText, length);
    // The buffer has one byte more than kMaxText: a text of 70 characters keeps its first 63 and
    // the zero goes to buffer[63].
    buffer[length] = '\0';
    text = buffer;
    offsetX = newOffsetX;
    offsetY = newOffsetY;
    objsize measured;
    // The cut copy is measured, not newText, so the extents match what draw writes. The height is
    // taken from z, the vertical axis of the interface.
    theGateway.measureText(text, measured, style->fontId);
    width = int32_t(measured.x);
    height = int32_t(measured.z);
}

void componantLabel::setColour(oxCColour argb) {
    style->setColour(argb);
}

void componantLabel::draw(int32_t layer, bool dimmed, const jxComponant* owner) {
    if (!text || !style->writer)
        return;
    // Reading the owner's layout at each draw lets the label follow a componant that has moved;
    // its own position stays as it was set at construction.
    objpos at = owner ? owner->layout->position : position;
    // Offsets are subtracted: an offset of 10 on a componant at 100 draws the text at 90. hitTest
    // has to use the same sign.
    at.x -= float(offsetX);
    at.z -= float(offsetY);
    style->writer->setPosition(at);
    // Set on each draw, because the style keeps its alpha and a label dimmed once would otherwise
    // stay dimmed after its componant is enabled again.
    style->setAlpha(dimmed ? 50 : 255);
    style->writer->write(style->colours(), text, 0, -1.0f, int16_t(layer + 1));
}

// ---- jxComponant ----

jxComponant::jxComponant(const dInfo& source, int16_t kind)
    : layout(&ownLayout), ownLayout(source), kind(kind) {}

// The layout is read by the loader; only the componant itself reports.
jxComponant::jxComponant() : layout(&ownLayout), ownLayout(0, 0, 0, 0, 0, 1, 0) {
    poCArchive::poErr.ignoreIf(!dyn, "Default constructor only for use by serialization");
}

jxComponant::~jxComponant() {
    delete label;
}

void jxComponant::serialize(poCArchive& archive, bool loading) {
    // The same sequence serves loading and saving, so the order of these four calls is the
    // archive's format; changing it makes existing archives unreadable.
    archive.serialize(ownLayout, loading);
    archive.serialize(kind, loading);
    archive.serialize(value, loading);
    archive.serialize(state, loading);
}

void jxComponant::setColour(oxCColour) {}

void jxComponant::prepareText() {}

void jxComponant::lostFocus(int32_t focusKind, int32_t arg) {
    bool* focus = focusOf(*this, focusKind);
    // A flag that is already clear ends the call, so the sound marks the change of focus and
    // repeated calls stay silent.
    if (!focus || !*focus)
        return;
    *focus = false;
    playEventSound(focusKind, kLostFocusEvent, arg);
}

void jxComponant::gainedFocus(int32_t focusKind, int32_t arg) {
    bool* focus = focusOf(*this, focusKind);
    if (!focus || *focus)
        return;
    *focus = true;
    playEventSound(focusKind, kGainedFocusEvent, arg);
}

void jxComponant::clickedElsewhere() {}

void jxComponant::press(int32_t) {
    pressed = true;
}

void jxComponant::release(int32_t) {
    pressed = false;
}

// The base answers -1 whatever the value field holds; a class with a value to report overrides
// this together with setValue.
int32_t jxComponant::getValue() {
    return -1;
}

void jxComponant::setValue(int32_t) {}

bool jxComponant::hitTest(const objpos& point) {
    // Only kActive counts here: a disabled componant still takes the hit.
    if (!(state & kActive))
        return false;
    const float x = point.x, y = point.z;
    const float x0 = layout->position.x, y0 = layout->position.z;
    // The left and top edges belong to the box, the right and bottom ones do not. A componant at
    // 352 with width 12 is hit from 352 up to but not including 364, so two that touch never share
    // a point.
    if (x0 <= x && x < x0 + layout->size.x && y0 <= y && y < y0 + layout->size.z)
        return true;
    if (!labelHit || !label || !label->text)
        return false;
    const float lx = x0 - float(label->offsetX), ly = y0 - float(label->offsetY);
    return lx <= x && x < lx + float(label->width) && ly <= y && y < ly + float(label->height);
}

bool jxComponant::isOn() {
    return false;
}

void jxComponant::setPosition(const objpos& position) {
    layout->position.x = position.x;
    layout->position.y = position.y;
    layout->position.z = position.z;
}

void jxComponant::getPosition(objpos& out) {
    out.x = layout->position.x;
    out.y = layout->position.y;
    out.z = layout->position.z;
}

void jxComponant::setSize(const objsize& size) {
    layout->size.x = size.x;
    layout->size.y = size.y;
    layout->size.z = size.z;
}

void jxComponant::drawHover(int32_t) {}

void jxComponant::drawBackground(int32_t layer) {
    if (!backgroundOn)
        return;
    // A copy is shifted, so the layout stays put. These offsets are added, unlike those of the
    // label.
    objpos at = layout->position;
    if (backgroundOffsetX != 0)
        at.x += float(backgroundOffsetX);
    if (backgroundOffsetY != 0)
        at.z += float(backgroundOffsetY);
    overlayShape outline;
    outline.size = layout->size;
    // Zero stands for the componant's own size, so a background without a set rectangle follows
    // later calls of setSize.
    if (backgroundWidth != 0)
        outline.size.x = float(backgroundWidth);
    if (backgroundHeight != 0)
        outline.size.z = float(backgroundHeight);
    setShapeColour(outline, backgroundColour);
    fence::addShape(at, 1, outline, int16_t(layer), false);
}

void jxComponant::setLocked(bool on) {
    locked = on;
}

void jxComponant::setEventSound(int32_t soundId, int32_t event, int32_t which) {
    // This has to come before validEvent, which would reject 255. The bits of which are not told
    // apart here: 1 alone also fills the keyboard table.
    if (event == 255) {
        if (which == 0)
            return;
        for (int i = 0; i < kEvents; ++i)
            pointerSounds[i] = keyboardSounds[i] = soundId;
        return;
    }
    if (!validEvent(event))
        return;
    if (which & 1)
        pointerSounds[event] = soundId;
    if (which & 2)
        keyboardSounds[event] = soundId;
}

bool jxComponant::playEventSound(int32_t soundKind, int32_t event, int32_t) {
    if (!soundsEnabled || (state & kDisabled) || !(state & kActive) || !validEvent(event))
        return false;
    int32_t soundId;
    if (soundKind == kPointer)
        soundId = pointerSounds[event];
    else if (soundKind == kKeyboard)
        soundId = keyboardSounds[event];
    else
        soundId = event == kHoverEvent ? pointerSounds[kHoverEvent] : event;
    // Zero means no sound, and both tables start zeroed, so a componant is silent until
    // setEventSound is called.
    if (soundId == 0)
        return false;
    trace("Componant Playing SFX:%d", soundId);
    playInterfaceSound(soundId);
    return true;
}

void jxComponant::setBackgroundRect(int32_t offsetX, int32_t offsetY, int32_t width,
                                    int32_t height) {
    backgroundOffsetX = offsetX;
    backgroundOffsetY = offsetY;
    // Since 0 keeps the old width, a width once set can be replaced here but not returned to 0.
    if (width != 0)
        backgroundWidth = width;
    if (height != 0)
        backgroundHeight = height;
}

void jxComponant::setLabel(const textStyleParams& style, const char* text, int32_t, int32_t offsetX,
                           int32_t offsetY, bool hit) {
    // The old label is destroyed, so a pointer taken earlier from getLabel must not be used after
    // this call.
    delete label;
    label = new componantLabel(style, layout->position);
    if (text && *text)
        label->setText(text, offsetX, offsetY);
    labelHit = hit;
}

void jxComponant::drawLabel(int32_t layer) {
    if (label)
        label->draw(layer, (state & kDisabled) != 0, this);
}

// ---- componantTable ----

void componantTable::clear() {
    for (jxComponant*& entry : entries)
        entry = nullptr;
}

void componantTable::deleteAll() {
    for (jxComponant*& entry : entries) {
        delete entry;
        entry = nullptr;
    }
}

void componantTable::remove(int32_t index, bool destroy) {
    if (index < 0 || index >= kEntries)
        return;
    // Without destroy the componant lives on and belongs to the caller; its slot still holds the
    // old index.
    if (destroy)
        delete entries[index];
    entries[index] = nullptr;
}

int32_t componantTable::insert(jxComponant* componant) {
    // A null stored in an entry would leave that entry free, so it is refused with the same answer
    // as a full table.
    if (!componant)
        return kFull;
    for (int32_t i = 0; i < kEntries; ++i) {
        if (!entries[i]) {
            entries[i] = componant;
            componant->slot = int16_t(i);
            return i;
        }
    }
    // kFull is 65535, a positive number, so failure is found by comparing with kFull and not by
    // testing for a negative index.
    return kFull;
}

jxComponant* componantTable::getNth(int32_t n) const {
    for (jxComponant* entry : entries) {
        // The count goes down only on occupied entries. With 0, 3 and 7 occupied and n = 1, entry
        // 0 lowers n to 0 and entry 3 is returned. A negative n finds nothing.
        if (entry && n-- == 0)
            return entry;
    }
    return nullptr;
}

jxComponant* componantTable::get(int32_t index) const {
    return index >= 0 && index < kEntries ? entries[index] : nullptr;
}
