// The rolling credits: the lines drawn from the top line down, pictures cut at the screen's top
// and bottom edges, and the scroll of one pixel every two frames.
#include "gui/jxcautoscrolltextlist.h"

#include "buildings/sharedtextures.h"
#include "gui/jxcimage.h"
#include "shell/gateway.h"
#include "shell/textwriter.h"

#include "oxtexture.h"
#include "poDynCreate.h"

#include <cmath>

#include "oxlockstep.h"

namespace {

// Rolls a list of text and picture lines upwards, driven only by the draw calls: each call paints
// the visible lines and then advances the scroll by one frame. The top line and the pixels it has
// already moved hold the whole position; when that line has left the box, the next takes its place
// and the offset starts again at 0. A top line of -1 marks the end and stops all drawing.
poNDynCreate::factory<jxcAutoScrollTextList> autoScrollFactory("jxcAutoScrollTextList");

} // namespace

jxcAutoScrollTextList::jxcAutoScrollTextList(const dInfo& source,
                                             const textStyleParams (&styleRecords)[kStyles])
    : jxComponant(source, kTextList) {
    for (int i = 0; i < kStyles; ++i)
        styles[i] = new textStyle(styleRecords[i]);
    lineHeight = styles[kMeasuredStyle]->writer->getLineHeight();
    boxHeight = layout->size.z;
    visibleLines = int32_t(boxHeight / lineHeight);
}

// The styles are created here too, since looking up a line's style falls back on the first one and
// relies on it being there.
jxcAutoScrollTextList::jxcAutoScrollTextList() {
    for (textStyle*& style : styles)
        style = new textStyle(textStyleParams());
}

jxcAutoScrollTextList::~jxcAutoScrollTextList() {
    for (textStyle* style : styles)
        delete style;
}

textStyle* jxcAutoScrollTextList::getStyle(int32_t index) const {
    return index >= 0 && index < kStyles ? styles[index] : nullptr;
}

textStyle& jxcAutoScrollTextList::styleOf(const creditLine& line) const {
    textStyle* style = getStyle(line.style);
    return style ? *style : *styles[0];
}

float jxcAutoScrollTextList::heightOf(const creditLine& line) const {
    if (line.image)
        return line.image->layout->size.z;
    return styleOf(line).writer->getLineHeight();
}

void jxcAutoScrollTextList::drawText(const creditLine& line, float row) {
    if (!line.text)
        return;
    textStyle& style = styleOf(line);
    const objpos& at = layout->position;
    const float width = style.writer->getTextWidth(line.text);
    // Centres the text in the box: at x 100, with a box 440 wide and a text 200 wide, it starts at
    // 220.
    style.writer->setPosition(objpos(at.x + layout->size.x / 2.0f - width / 2.0f, 0.0f, row));
    textColours colours = style.colours();
    // The line's colour goes into a copy, so the style keeps its own for the other lines.
    colours.colourA = line.colour;
    style.writer->write(colours, line.text, 0, -1.0f, kTextLayer);
}

void jxcAutoScrollTextList::drawPicture(const creditLine& line, float row, int32_t layer) {
    jxcTexImage& picture = *line.image;
    const oxCTexture* texture = getSharedTexture(picture.texture);
    if (!texture)
        return;
    // The full size is copied because the picture is shrunk for drawing and restored afterwards.
    // The line's height is read from that size, so a cut height left behind would shift the lines
    // below and upset the scroll.
    const objsize size = picture.layout->size;
    float top = row;
    int32_t cut = 0;
    int32_t shown = kPictureSize;
    // A picture 128 tall at row 400 reaches 48 pixels below the screen, so 80 are shown. At row
    // -30 the first 30 are cut and the other 98 are drawn from the top edge.
    if (row >= 0.0f && row + size.z > kScreenHeight) {
        shown = int32_t(float(kPictureSize) - (row + size.z - kScreenHeight));
    } else if (row < 0.0f) {
        cut = int32_t(std::fabs(row));
        shown = kPictureSize - cut;
        top = 0.0f;
    }
    picture.setPosition(objpos(kScreenWidth / 2.0f - size.x / 2.0f, 0.0f, top));
    if (shown <= 0)
        return;
    const float edge = float(texture->getPixelSize());
    picture.setSize(objsize(size.x, 0.0f, float(shown)));
    // The texture box is cut by the same pixels as the size, so the picture is cropped and not
    // squeezed: with 30 cut, it runs from 30 to 128 texture pixels down, each divided by the
    // texture's size.
    picture.setUV(
        oxCBox2d(0.0f, float(cut) / edge, float(kPictureSize) / edge, float(cut + shown) / edge));
    picture.setFlag(1);
    picture.draw(layer);
    picture.setSize(size);
}

void jxcAutoScrollTextList::draw(int32_t layer) {
    if (topLine == -1)
        return;
    // A list without lines (left) has nothing to roll.
    if (topLine >= lines.count) {
        topLine = -1;
        return;
    }
    const float topHeight = heightOf(*lines[topLine]);
    const float bottom = layout->position.z + layout->size.z;
    float row = layout->position.z - float(scrollOffset);
    // A line is drawn if it starts inside the box, even if its lower part reaches beyond it.
    for (int32_t i = topLine; i < lines.count && row <= bottom; ++i) {
        const creditLine& line = *lines[i];
        if (line.image)
            drawPicture(line, row, layer);
        else
            drawText(line, row);
        row += heightOf(line);
    }

    frameCount += 1.0f;
    if (frameCount >= float(framesPerPixel)) {
        ++scrollOffset;
        frameCount = 0.0f;
    }
    if (float(scrollOffset) >= topHeight) {
        scrollOffset = 0;
        if (++topLine >= lines.count)
            topLine = -1;
    }
}
