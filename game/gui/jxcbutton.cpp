// The buttons: captions and hot keys, the plasma button's lit look in the profile's colours, the
// toggle buttons' states.
#include "gui/jxcbutton.h"

#include "gui/camplayer.h"
#include "gui/objectdialog.h"
#include "ingame/mousep.h"
#include "ingame/overlayshape.h"
#include "shell/fence.h"
#include "shell/gateway.h"
#include "shell/jx.h"
#include "shell/textstrings.h"
#include "shell/textwriter.h"

#include "poDynCreate.h"

#include <cstring>

#include "oxlockstep.h"

namespace {

// Turns captions into hot keys and draws the button kinds through the fence, with their text going
// through the style's writer. The shared base holds the caption, hot key and press countdown, and
// writeCaption() asks the virtual getText() so that a subclass can choose the words. The plasma
// button works out its lit state and colours anew on each draw and lends them to its styles only
// for that draw. The toggle buttons replace the countdown with a lasting on flag, which press()
// flips.
abstractComponantFactory buttonRegistration("jxcButton", typeid(jxcButton));
poNDynCreate::factory<jxcButtonTest> buttonTestFactory("jxcButtonTest");
poNDynCreate::factory<jxcPlasmaButton> plasmaButtonFactory("jxcPlasmaButton");
poNDynCreate::factory<jxcToggleButton> toggleButtonFactory("jxcToggleButton");
poNDynCreate::factory<jxcToggleButtonText> toggleButtonTextFactory("jxcToggleButtonText");
poNDynCreate::factory<jxcToggleButtonUV> toggleButtonUVFactory("jxcToggleButtonUV");

// The texts whose captions stand for Enter and Escape.
constexpr JXSTRING_TYPE kOkText = 58;
constexpr JXSTRING_TYPE kCancelText = 59;

// A text of the table equals the caption; a missing (empty) text matches nothing.
bool isText(const char* caption, JXSTRING_TYPE number) {
    const char* text = getString(number);
    return *text != '\0' && std::strcmp(caption, text) == 0;
}

oxCColour opaque(oxCColour colour) {
    colour.setAlpha(255);
    return colour;
}

// Each of red, green and blue less 32 when above 32.
oxCColour dimmed(oxCColour c) {
    // The test keeps a channel from going below zero: 200 becomes 168, while 20 stays 20.
    auto down = [](int v) { return v > 32 ? v - 32 : v; };
    return oxCColour(down(c.getRed()), down(c.getGreen()), down(c.getBlue()), c.getAlpha());
}

// Red 55 and green and blue 32 brighter, each at most 255.
oxCColour brightened(oxCColour c) {
    return oxCColour(c.getRed() + 55, c.getGreen() + 32, c.getBlue() + 32, c.getAlpha());
}

// Both colours of a style, to put back after a draw that lent it others.
struct savedColours {
    // Keeps a reference to the style as well as copies of its colours, so the style must outlive
    // this object. The destructor does the restoring, which covers every way out of the scope.
    explicit savedColours(textStyle& style)
        : style(style), colour(style.colour), second(style.secondColour) {}
    ~savedColours() {
        style.colour = colour;
        style.secondColour = second;
    }
    // Not copyable, because a copy would write the saved colours back a second time when it is
    // destroyed.
    savedColours(const savedColours&) = delete;
    savedColours& operator=(const savedColours&) = delete;
    textStyle& style;
    oxCColour colour;
    oxCColour second;
};

const oxCColour kPlasmaBlue(123, 148, 244, 10);
const oxCColour kPlasmaLit(200, 200, 244, 255);
const oxCColour kWhite(255, 255, 255, 255);
constexpr int32_t kHoverSound = 200;
constexpr int32_t kPressSound = 195;
// The framed panel's frame and fill textures.
constexpr int32_t kFrameTexture = 5;
constexpr int32_t kFillTexture = 6;

} // namespace

char captionHotKey(const char* caption) {
    // Buttons without a caption, such as jxcToggleButtonUV, pass null and get no hot key.
    if (!caption)
        return 0;
    // The two whole-caption matches come before the search for '&', so they win even if the text
    // also holds a marked letter.
    if (isText(caption, kOkText))
        return 13;
    if (isText(caption, kCancelText))
        return 27;
    // The last '&' counts, so "Save && E&xit" gives 'x'.
    const char* amp = std::strrchr(caption, '&');
    if (!amp)
        return 0;
    // For a caption that ends in '&' this reads the terminating zero, which is the same result as
    // having no hot key. Only A to Z are lowered; a digit passes through unchanged.
    const char c = amp[1];
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// ---- jxcButton ----

jxcButton::jxcButton(const dInfo& layout, const char* caption, int32_t upBitmap, int32_t downBitmap,
                     const textStyleParams& style)
    : jxComponant(layout, kButton), upBitmap(upBitmap), downBitmap(downBitmap),
      captionStyle(new textStyle(style)), caption(caption) {
    // The member keeps the caller's pointer and not a copy of the text, so the string must live as
    // long as the button shows it.
    hotKey = captionHotKey(caption);
}

jxcButton::jxcButton(const dInfo& layout, const char* caption, int32_t upTexture,
                     int32_t downTexture, const textStyleParams& style, texturedForm_t)
    : jxComponant(layout, kButton), upTexture(upTexture), downTexture(downTexture), textured(true),
      captionStyle(new textStyle(style)), caption(caption) {
    hotKey = captionHotKey(caption);
}

// Allocates a style here too, so captionStyle can be used and deleted the same way whichever
// constructor ran.
jxcButton::jxcButton() : captionStyle(new textStyle(textStyleParams())) {}

jxcButton::~jxcButton() {
    delete captionStyle;
}

void jxcButton::setColour(oxCColour argb) {
    captionStyle->setColour(argb);
}

// Uses getText() rather than the caption field, so for a button with two captions only the one for
// its current state is passed on.
void jxcButton::prepareText() {
    theGateway.drawText(captionStyle->fontId, objpos(0, 0, 0), getText());
}

// Starts the countdown that isPressed() looks at. The pressed look ends after four calls of
// tickPress(), or at once with release().
void jxcButton::press(int32_t) {
    pressTicks = kPressTicks;
}

void jxcButton::release(int32_t) {
    pressTicks = 0;
}

const char* jxcButton::getText() {
    return caption;
}

// Stores only the pointer; the caller keeps ownership and must keep the string alive.
void jxcButton::setText(const char* text) {
    caption = text;
}

void jxcButton::tickPress() {
    // Stops at zero, since isPressed() tests for any nonzero value and a negative count would look
    // pressed.
    if (pressTicks > 0)
        --pressTicks;
}

void jxcButton::writeCaption(textStyle& style, int32_t layer, float dropY) {
    const char* text = getText();
    // A null caption or a style without a writer draws nothing; the writer is dereferenced below.
    if (!text || !style.writer)
        return;
    objpos at;
    // The centring sees only the box's size, so its result is relative to the box and the layout
    // position is added afterwards. The screen's y is kept in z, which is why dropY goes there.
    centreTextInBox(text, layout->size, at, *style.writer);
    at.x += layout->position.x;
    at.z += layout->position.z + dropY;
    at.y = 0.0f;
    if (isPressed()) {
        at.x += 2.0f;
        at.z += 2.0f;
    }
    style.writer->setPosition(at);
    style.writer->write(style.colours(), text, 0, -1.0f, int16_t(layer + 1));
}

// ---- jxcButtonTest ----

jxcButtonTest::jxcButtonTest(const dInfo& layout, const char* caption, int32_t upBitmap,
                             int32_t downBitmap, const textStyleParams& style)
    : jxcButton(layout, caption, upBitmap, downBitmap, style) {}

jxcButtonTest::jxcButtonTest(const dInfo& layout, const char* caption, int32_t upTexture,
                             int32_t downTexture, const textStyleParams& style, texturedForm_t)
    : jxcButton(layout, caption, upTexture, downTexture, style, texturedForm) {}

void jxcButtonTest::draw(int32_t layer) {
    // A disabled button of this kind vanishes altogether, whereas jxcPlasmaButton goes on drawing
    // itself with a fainter caption.
    if (state & kDisabled)
        return;
    writeCaption(*captionStyle, layer, 1.0f);
}

// ---- jxcPlasmaButton ----

jxcPlasmaButton::jxcPlasmaButton(const dInfo& layout, const char* caption,
                                 const textStyleParams& normal, const textStyleParams& lit)
    : jxcButtonTest(layout, caption, 0, 0, normal), litStyle(new textStyle(lit)) {
    captionStyle->setColour(kPlasmaBlue);
    litStyle->setColour(kPlasmaBlue);
    litStyle->setColour(kPlasmaLit);
    // Without a profile the frame colour keeps its default value.
    if (theJx.profile)
        frameColour = theJx.profile->getPanelColour();
    setEventSound(kHoverSound, kHoverEvent, 3);
    setEventSound(kPressSound, kGainedFocusEvent, 1);
}

jxcPlasmaButton::jxcPlasmaButton() : litStyle(new textStyle(textStyleParams())) {}

jxcPlasmaButton::~jxcPlasmaButton() {
    delete litStyle;
}

// In the front end draw() takes the outline's lit colour from captionStyle, so the colour set here
// reaches the box as well as the text.
void jxcPlasmaButton::setColour(oxCColour argb) {
    captionStyle->setColour(argb);
    litStyle->colour = argb;
}

bool jxcPlasmaButton::updateHover() {
    // The pointer's screen y goes into z, matching the layout positions. A disabled button is
    // never lit, wherever the pointer is.
    const bool lit = !(state & kDisabled) &&
                     hitTest(objpos(float(cMousep::getX()), 0.0f, float(cMousep::getY())));
    if (!lit) {
        // Leaving the button, or its being disabled, rearms the sound for the next time it lights
        // up. Without this flag the sound would start again on every draw while the pointer rests
        // there.
        hoverSoundPlayed = false;
        return false;
    }
    if (!hoverSoundPlayed) {
        playEventSound(0, kHoverEvent, 0);
        hoverSoundPlayed = true;
    }
    return true;
}

void jxcPlasmaButton::draw(int32_t layer) {
    // Called before the framed and outlined forms part ways, so both play the hover sound.
    const bool lit = updateHover();
    const bool disabled = (state & kDisabled) != 0;
    const bool frontEnd = GAME_STATE == GAME_FRONTEND;
    // The profile's text colour is fetched only outside the front end. There the box is that
    // colour when lit and a dimmed copy of it otherwise; in the front end the pair is the GUI blue
    // and the caption style's own colour.
    const oxCColour text = frontEnd ? oxCColour() : profileTextColour();
    const oxCColour normalColour = frontEnd ? guiColourBlue : dimmed(text);
    const oxCColour litColour = frontEnd ? captionStyle->colour : text;

    if (framed) {
        // When no shape is available the panel is skipped, but the caption is still written.
        if (fenceShape* panel = fence::getNextShape()) {
            *panel = fenceShape();
            panel->kind = fence::kPanel;
            panel->x = int32_t(layout->position.x);
            panel->y = int32_t(layout->position.z);
            panel->width = int32_t(layout->size.x);
            panel->height = int32_t(layout->size.z);
            panel->texture = kFrameTexture;
            panel->texture2 = kFillTexture;
            // A scratch shape that is never added to the fence: setShapeColour() fills in its
            // colour fields, and these are then copied to the panel.
            overlayShape colours;
            setShapeColour(colours, frameColour);
            panel->colour = colours.colour;
            std::memcpy(panel->drawColour, colours.drawColour, sizeof panel->drawColour);
            panel->flags[0] = frameBlend;
            fence::linkShape(panel, int16_t(layer));
        }
    } else {
        oxCColour outlineColour = lit || isPressed() ? litColour : normalColour;
        // Enabled outlines are forced to full alpha; a disabled one keeps whatever alpha its
        // colour carries.
        if (!disabled)
            outlineColour = opaque(outlineColour);
        overlayShape outline;
        outline.size = layout->size;
        setShapeColour(outline, outlineColour);
        fence::addShape(layout->position, 1, outline, int16_t(layer), false);
    }

    if (!getText())
        return;
    const int alpha = disabled ? 50 : 255;
    // Comes before the colours are saved, so the alpha belongs to the state that is put back. Only
    // the colours lent below are undone at the end of the draw.
    captionStyle->setAlpha(alpha);
    litStyle->setAlpha(alpha);
    // Must stay ahead of the setColour() calls. In the front end litColour is read from
    // captionStyle, so a lent colour left behind would show up in the next draw's outline.
    savedColours keepNormal(*captionStyle), keepLit(*litStyle);
    if (!disabled && !frontEnd) {
        captionStyle->setColour(text);
        litStyle->setColour(brightened(text));
    } else {
        litStyle->setColour(kWhite);
    }
    // A press lights the caption even when the pointer is elsewhere, for instance after a hot key.
    writeCaption(lit || isPressed() ? *litStyle : *captionStyle, layer, 0.0f);
}

// ---- jxcToggleButton ----

jxcToggleButton::jxcToggleButton(const dInfo& layout, const char* caption, int32_t bitmapA,
                                 int32_t bitmapB)
    : jxcButton(layout, caption, bitmapA, bitmapB, buttonStyle), bitmapA(bitmapA),
      bitmapB(bitmapB) {}

// The base receives A as the released image and B as the pressed one. That is what showState()
// gives for the initial on state, so it need not be called here.
jxcToggleButton::jxcToggleButton(const dInfo& layout, const char* caption, int32_t textureA,
                                 int32_t textureB, texturedForm_t)
    : jxcButton(layout, caption, textureA, textureB, buttonStyle, texturedForm), textureA(textureA),
      textureB(textureB) {}

jxcToggleButton::jxcToggleButton() = default;

void jxcToggleButton::draw(int32_t layer) {
    writeCaption(*captionStyle, layer, 0.0f);
}

// Swaps the bitmap and the texture pairs alike, without asking which form the button uses; the
// pair not in use holds two zeros. When off, getBitmap(false) gives B and getBitmap(true) gives A.
void jxcToggleButton::showState() {
    upBitmap = on ? bitmapA : bitmapB;
    downBitmap = on ? bitmapB : bitmapA;
    upTexture = on ? textureA : textureB;
    downTexture = on ? textureB : textureA;
}

// Does not start the base's countdown, so isPressed() stays false and the caption does not shift
// by 2 when clicked.
void jxcToggleButton::press(int32_t) {
    on = !on;
    showState();
}

// Deliberately empty: the state has to outlast the click.
void jxcToggleButton::release(int32_t) {}

void jxcToggleButton::setState(bool newState) {
    on = newState;
    press(0);
}

// ---- jxcToggleButtonText ----

jxcToggleButtonText::jxcToggleButtonText(const dInfo& layout, const char* offText,
                                         const char* onText, int32_t bitmap)
    : jxcToggleButton(layout, onText, bitmap, bitmap), offText(offText), onText(onText) {}

// The on text goes to the base as the caption, so the hot key comes from it and stays the same
// while the off text is shown.
jxcToggleButtonText::jxcToggleButtonText(const dInfo& layout, const char* offText,
                                         const char* onText, int32_t texture, texturedForm_t)
    : jxcToggleButton(layout, onText, texture, texture, texturedForm), offText(offText),
      onText(onText) {}

// The base's caption field is not read here, so setText() does not change what this button shows;
// offText and onText do.
const char* jxcToggleButtonText::getText() {
    return on ? onText : offText;
}

// ---- jxcToggleButtonUV ----

jxcToggleButtonUV::jxcToggleButtonUV(const dInfo& layout, int32_t texture, const oxCBox2d& onBox,
                                     const oxCBox2d& offBox)
    : jxcButton(layout, nullptr, 0, 0, buttonStyle), texture(texture), onBox(onBox),
      offBox(offBox) {}

jxcToggleButtonUV::jxcToggleButtonUV() = default;

void jxcToggleButtonUV::draw(int32_t layer) {
    overlayShape quad;
    quad.texture = texture;
    quad.size = layout->size;
    // The rectangle is chosen anew on each draw, so press() only has to flip the flag and there
    // are no image pairs to swap.
    quad.textureBox = on ? onBox : offBox;
    setShapeColour(quad, oxCColour(255, 255, 255, 255));
    quad.flags[0] = filter;
    quad.flags[1] = 1;
    fence::addShape(layout->position, 6, quad, int16_t(layer), false);
}

void jxcToggleButtonUV::press(int32_t) {
    on = !on;
}

void jxcToggleButtonUV::release(int32_t) {}

void jxcToggleButtonUV::setState(bool newState) {
    on = newState;
    press(0);
}
