// The combo box: the closed and the open look, its box and arrow, its hit test and the clicks
// that open, choose and close.
#include "gui/jxccombobox.h"

#include "ingame/mousep.h"
#include "ingame/overlayshape.h"
#include "shell/fence.h"
#include "shell/jx.h"
#include "shell/textwriter.h"

#include "poDynCreate.h"

#include <cmath>

#include "oxlockstep.h"

namespace {

// Draws a text list either as its selected line or as the whole list, and switches between the two
// on clicks. The open flag steers drawing, the box's height and the hit test, so all three change
// together. The box and arrow are sized from the widest line, while the line under the pointer is
// found from lineHeight. Locking fades the text and keeps clicks from opening the list.
poNDynCreate::factory<jxcComboBox> comboBoxFactory("jxcComboBox");

const oxCColour kFrontEndBox(50, 80, 178, 128);
const oxCColour kHoverBar(100, 102, 210, 150);

// A line under the pointer as an index; -1 for none.
int32_t lineIndex(float line) {
    return line == -1.0f ? -1 : int32_t(std::trunc(line));
}

} // namespace

jxcComboBox::jxcComboBox(const dInfo& layout, const char* const* lines,
                         const textStyleParams& style, bool highlight)
    : jxcTextList(layout, lines, style, highlight) {
    prepareText();
    // The parameter is a bare array that hides the member of the same name, so this-> is needed to
    // reach the counted lines built by the base.
    canOpen = this->lines.count > 1;
}

jxcComboBox::jxcComboBox() = default;

void jxcComboBox::setTint(int32_t red, int32_t green, int32_t blue) {
    tint[0] = red;
    tint[1] = green;
    tint[2] = blue;
}

void jxcComboBox::widestSize(float& width, float& height) const {
    const int32_t widest = widestLine();
    // A negative index means there are no lines, and then nothing is measured or indexed.
    width = widest < 0 ? 0.0f : style->writer->getTextWidth(lines[widest]);
    height = widest < 0 ? 0.0f : style->writer->getTextHeight(lines[widest]);
}

float jxcComboBox::hoverLine() const {
    // The height test also guards the division below.
    if (!highlight || lineHeight <= 0.0f)
        return -1.0f;
    const float across = float(cMousep::getX()) - layout->position.x;
    if (across < 0.0f || across > layout->size.x)
        return -1.0f;
    const float line = (float(cMousep::getY()) - layout->position.z) / lineHeight;
    return line < float(lines.count) ? line : -1.0f;
}

void jxcComboBox::drawItem(int32_t index, int32_t layer) {
    // The range test lets callers pass a selection of -1, or one past the end, without reading
    // outside the lines.
    if (index >= 0 && index < lines.count)
        drawLine(index, layer);
}

void jxcComboBox::draw(int32_t layer) {
    // Remembered because locking changes the alpha in the style itself; the last line of this
    // method puts it back, so the fading does not outlive the draw.
    const int alpha = style->colour.getAlpha();
    if (locked)
        style->colour.setAlpha(kLockedAlpha);
    const float x = layout->position.x;
    if (!open) {
        style->writer->setPosition(layout->position);
        drawItem(selected, layer);
    } else {
        const int32_t hovered = lineIndex(hoverLine());
        float y = layout->position.z;
        for (int32_t i = 0; i < lines.count; ++i) {
            style->writer->setPosition(objpos(x, 0.0f, y));
            oxCColour bar = selectionColour;
            bar.setAlpha(255);
            // Bars away from the pointer get half of each channel, so 200 becomes 100, and the
            // hovered line stands out at full strength. With no line hovered, all of them are
            // halved.
            if (i != hovered)
                bar = oxCColour(bar.getRed() / 2, bar.getGreen() / 2, bar.getBlue() / 2, 255);
            drawHighlight(i, layer + 11, bar, false);
            drawItem(i, layer + 10);
            y += lineHeight;
        }
    }
    drawBackground(layer);
    style->colour.setAlpha(alpha);
}

void jxcComboBox::drawHighlight(int32_t index, int32_t layer, oxCColour colour, bool) {
    if (!highlight)
        return;
    overlayShape bar;
    // This width comes from maxLineWidth, not from the layout box.
    bar.size = objsize(maxLineWidth + (open ? 3.0f : 2.0f), 0.0f, lineHeight + 1.0f);
    setShapeColour(bar, colour);
    fence::addShape(
        objpos(layout->position.x, 0.0f, layout->position.z + lineHeight * float(index)), 2, bar,
        int16_t(layer), false);
}

void jxcComboBox::drawBackground(int32_t layer) {
    float tw, th;
    widestSize(tw, th);
    const bool frontEnd = GAME_STATE == GAME_FRONTEND;
    const float x = layout->position.x, y = layout->position.z;
    overlayShape box;
    box.size = objsize(tw + 5.0f, 0.0f, (open ? th * float(lines.count) : th) + 2.0f);
    setShapeColour(box, frontEnd ? kFrontEndBox : profileTextColour());
    box.flags[0] = open ? 0 : 1;
    fence::addShape(objpos(x - 2.0f, 0.0f, y - 1.0f), 1, box, int16_t(layer), false);
    if (!canOpen)
        return;
    overlayShape arrow;
    arrow.texture = kTexture;
    arrow.textureBox = guiTexels(kTexture, 144, 64, 160, 80);
    arrow.size = objsize(th + 1.0f, 0.0f, th + 3.0f);
    setShapeColour(arrow, frontEnd ? guiColourBlue : profileTextColour());
    arrow.flags[0] = 1;
    // The arrow starts exactly at the box's right edge: the box begins at x - 2 and is tw + 5
    // wide, which ends at x + tw + 3.
    fence::addShape(objpos(x + tw + 3.0f, 0.0f, y - 2.0f), 6, arrow, int16_t(layer), false);
}

bool jxcComboBox::hitTest(const objpos& point) {
    if (locked || (state & kDisabled) || !shown || !(state & kActive))
        return false;
    float tw, th;
    widestSize(tw, th);
    // The extra width takes in the arrow, so a click on it counts; a box that cannot open has no
    // arrow and adds nothing.
    const float w = tw + (canOpen ? th + 6.0f : 0.0f);
    const float h = th * (open ? float(lines.count) : 1.0f);
    const float x0 = layout->position.x, y0 = layout->position.z;
    // Left and top edges belong to the box, right and bottom edges do not.
    return x0 <= point.x && point.x < x0 + w && y0 <= point.z && point.z < y0 + h;
}

void jxcComboBox::lostFocus(int32_t kind, int32_t arg) {
    // The click that opens the list goes straight to jxComponant, past the text list's handling,
    // so it cannot change the selection. The flag is flipped only afterwards, because this test
    // needs the state the click found.
    if (open)
        jxcTextList::lostFocus(kind, arg);
    else
        jxComponant::lostFocus(kind, arg);
    if (!locked)
        open = canOpen && !open;
}

void jxcComboBox::clickedElsewhere() {
    open = false;
}

void jxcComboBox::drawHover(int32_t layer) {
    const int32_t line = lineIndex(hoverLine());
    if (highlight && line != -1)
        drawHighlight(line, layer + 1, kHoverBar, false);
}

void jxcComboBox::setLocked(bool on) {
    locked = on;
    // Needed because lostFocus() leaves the flag alone while locked, so an open list could not be
    // closed by clicking on it.
    if (on)
        open = false;
}
