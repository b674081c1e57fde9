// The text lists: measuring, drawing, the highlight and selection by the pointer.
#include "gui/jxctextlist.h"

#include "gui/jxcdropdownmenu.h"
#include "ingame/mousep.h"
#include "ingame/overlayshape.h"
#include "shell/fence.h"
#include "shell/gateway.h"
#include "shell/textstrings.h"
#include "shell/textwriter.h"

#include "poDynCreate.h"

#include <algorithm>
#include <cmath>

#include "oxlockstep.h"

namespace {

// Holds pointers to lines of text, stacks them in rows of one common height and maps the pointer
// back to a row by the same height. Each change to the lines measures them again, and that sets
// the layout box. Drawing sets the writer's position for a row, writes the line through the
// virtual drawLine and then, for the selected row, lays the highlight over it. The derived classes
// step in at two points: one sets the colour before a line is written, the other passes the
// selection on after a release.
poNDynCreate::factory<jxcTextList> textListFactory("jxcTextList");
poNDynCreate::factory<jxcTextListColour> textListColourFactory("jxcTextListColour");
poNDynCreate::factory<jxcTextListDropDown> textListDropDownFactory("jxcTextListDropDown");

const oxCColour kHighlightColour(0, 0, 128, 255);
const oxCColour kWhite(255, 255, 255, 255);

} // namespace

// ---- jxcTextList ----

jxcTextList::jxcTextList(const dInfo& layout, const char* const* newLines,
                         const textStyleParams& params, bool highlight)
    : jxComponant(layout, kTextList), selectionColour(guiColourDimBlue),
      style(new textStyle(params)), highlight(highlight) {
    for (const char* const* line = newLines; line && *line; ++line)
        lines.add(*line);
    measure();
    // The first line starts out selected; -1 stands for no selection.
    selected = lines.count > 0 ? 0 : -1;
}

jxcTextList::jxcTextList()
    : selectionColour(guiColourDimBlue), style(new textStyle(textStyleParams())) {}

jxcTextList::~jxcTextList() {
    delete style;
}

void jxcTextList::measure() {
    const textWriter& writer = *style->writer;
    for (int i = 0; i < lines.count; ++i) {
        lineHeight = std::max(lineHeight, writer.getTextHeight(lines[i]));
        maxLineWidth = std::max(maxLineWidth, writer.getTextWidth(lines[i]));
    }
    layout->size.x = maxLineWidth;
    layout->size.z = lineHeight * float(lines.count);
}

void jxcTextList::setLines(const char* const* newLines) {
    lines.count = 0;
    for (const char* const* line = newLines; line && *line; ++line)
        lines.add(*line);
    measure();
}

bool jxcTextList::addLine(const char* text) {
    // Dropping the first line moves the others down by one index, so an index taken before the
    // call may name another line after it.
    if (lines.count >= kMaxLines)
        lines.removeAt(0);
    lines.add(text);
    measure();
    return true;
}

bool jxcTextList::removeLine(int32_t index) {
    lines.removeAt(index);
    measure();
    return true;
}

void jxcTextList::clear() {
    lines.count = 0;
    measure();
}

void jxcTextList::setValue(int32_t index) {
    if (index >= 0 && index < lines.count)
        selected = index;
}

int32_t jxcTextList::widestLine() const {
    int32_t widest = -1;
    float width = 0.0f;
    for (int i = 0; i < lines.count; ++i) {
        const float w = style->writer->getTextWidth(lines[i]);
        if (widest < 0 || w > width) {
            widest = i;
            width = w;
        }
    }
    return widest;
}

float jxcTextList::lineAtPointer() const {
    // Nothing measured yet has no lines to point at.
    if (!highlight || lineHeight <= 0.0f)
        return -1.0f;
    const float line = (float(cMousep::getY()) - layout->position.z) / lineHeight;
    return line < float(lines.count) ? line : -1.0f;
}

void jxcTextList::setColour(oxCColour argb) {
    style->setColour(argb);
}

void jxcTextList::prepareText() {
    for (int i = 0; i < lines.count; ++i)
        theGateway.drawText(style->fontId, objpos(0, 0, 0), lines[i]);
}

void jxcTextList::draw(int32_t layer) {
    float y = layout->position.z - 1.0f;
    for (int32_t i = 0; i < lines.count; ++i) {
        // Set anew for each row, and before both calls below, because neither drawLine nor a
        // rewriting highlight places the writer itself.
        style->writer->setPosition(objpos(layout->position.x, 0.0f, y));
        drawLine(i, layer);
        if (i == selected && highlight)
            drawHighlight(i, layer + 1, kHighlightColour, false);
        y += lineHeight;
    }
}

void jxcTextList::drawRange(int32_t first, int32_t last, int32_t layer) {
    // The last index is included: 5 to 9 on a list of seven lines draws 5 and 6. A row keeps its
    // full offset from the layout position even when earlier rows are skipped, so lineAtPointer
    // still matches what is shown.
    for (int32_t i = std::max(first, 0); i <= last && i < lines.count; ++i) {
        style->writer->setPosition(
            objpos(layout->position.x, 0.0f, layout->position.z + lineHeight * float(i)));
        drawLine(i, layer);
        if (i == selected && highlight)
            drawHighlight(i, layer + 1, selectionColour, true);
    }
}

void jxcTextList::writeLine(int32_t index, int32_t layer) {
    char copy[kLineBuffer];
    copyText(copy, lines[index], sizeof copy);
    style->writer->write(style->colours(), copy, 0, -1.0f, int16_t(layer + 1));
}

void jxcTextList::drawLine(int32_t index, int32_t layer) {
    const char* line = lines[index];
    const int alpha = style->colour.getAlpha();
    // A marked line is written at a quarter of the alpha, 255 becoming 63; the alpha is put back
    // below so the next line is not dimmed too.
    if (dimMarked && line && line[0] == '[')
        style->colour.setAlpha(alpha / 4);
    writeLine(index, layer);
    style->colour.setAlpha(alpha);
}

void jxcTextList::drawHighlight(int32_t index, int32_t layer, oxCColour colour, bool useColour) {
    if (!highlight)
        return;
    if (!recolourHighlight) {
        overlayShape bar;
        bar.size = objsize(maxLineWidth + 2.0f, 0.0f, lineHeight + 2.0f);
        setShapeColour(bar, colour);
        fence::addShape(objpos(layout->position.x - 1.0f, 0.0f,
                               layout->position.z + lineHeight * float(index) - 1.0f),
                        2, bar, int16_t(layer), false);
        return;
    }
    // The style is shared by all the lines, so what is changed here has to be restored before
    // returning.
    const oxCColour colourWas = style->colour;
    const uint8_t secondFlagWas = style->secondFlag;
    if (useColour) {
        style->colour = colour;
        style->secondFlag = 0;
    } else {
        style->colour = kWhite;
    }
    // Goes past drawLine on purpose of colour: the override in jxcTextListColour would put the
    // line's own colour back, and a marked line would be dimmed.
    writeLine(index, layer);
    style->colour = colourWas;
    style->secondFlag = secondFlagWas;
}

void jxcTextList::lostFocus(int32_t kind, int32_t arg) {
    if (highlight) {
        const float line = lineAtPointer();
        // The comparison with -1 can be exact because lineAtPointer returns that literal when
        // there is no line.
        const int32_t index = line == -1.0f ? -1 : int32_t(std::trunc(line));
        if (kind == kPointer) {
            if (index != -1)
                setValue(index);
        } else if (index != -1 && index == selected) {
            // Assigned directly, since setValue ignores -1.
            selected = -1;
        }
    }
    jxComponant::lostFocus(kind, arg);
}

// ---- jxcTextListColour ----

jxcTextListColour::jxcTextListColour(const dInfo& layout, const char* const* lines,
                                     const textStyleParams& style, bool highlight)
    : jxcTextList(layout, lines, style, highlight) {}

void jxcTextListColour::growColours() {
    while (lineColours.count < lines.count)
        lineColours.add(lastColour);
}

void jxcTextListColour::setColour(oxCColour argb) {
    style->setColour(argb);
    lastColour = argb;
    growColours();
    for (int i = 0; i < lineColours.count; ++i)
        lineColours[i] = argb;
}

void jxcTextListColour::setLineColour(oxCColour colour, int32_t line) {
    growColours();
    if (line >= 0 && line < lineColours.count)
        lineColours[line] = colour;
}

void jxcTextListColour::draw(int32_t layer) {
    ownColour = style->colour;
    jxcTextList::draw(layer);
}

void jxcTextListColour::drawLine(int32_t index, int32_t layer) {
    // The fallback is the colour saved by draw, not the style's present one, which the previous
    // line has already replaced.
    style->setColour(index < lineColours.count ? lineColours[index] : ownColour);
    jxcTextList::drawLine(index, layer);
}

// ---- jxcTextListDropDown ----

jxcTextListDropDown::jxcTextListDropDown(const dInfo& layout, const char* const* lines,
                                         jxcDropDownMenu* owner, const textStyleParams& style,
                                         bool highlight)
    : jxcTextList(layout, lines, style, highlight), owner(owner) {}

void jxcTextListDropDown::lostFocus(int32_t kind, int32_t arg) {
    // Has to run first, as it updates the selection that is handed over. A pointer release that
    // hits no line leaves the selection alone, so the line selected before is chosen again; a
    // keyboard release that clears it chooses nothing.
    jxcTextList::lostFocus(kind, arg);
    // The upper bound is needed because setLines and clear leave the selected index as it was,
    // possibly beyond the present lines.
    if (owner && selected >= 0 && selected < lines.count)
        owner->choose(lines[selected]);
}

void jxcTextListDropDown::clickedElsewhere() {
    if (owner)
        owner->close();
}
