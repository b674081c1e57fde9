// The menu container: its componant table, drawing (the background, then the componants) and
// the default command handler.
#include "gui/jxcmenu.h"

#include "gui/camplayer.h"
#include "gui/jxcbutton.h"
#include "gui/jxcimage.h"
#include "gui/objectdialog.h"
#include "ingame/keys.h"
#include "ingame/overlayshape.h"
#include "shell/attributemap.h"
#include "shell/fence.h"
#include "shell/jx.h"
#include "shell/trace.h"

#include "oxanimator.h"

#include <algorithm>

#include "oxlockstep.h"

namespace {

// Componant ids the default handler knows.
constexpr int16_t kHidesDialog = 1;
constexpr int16_t kReleasesFocus = 9;
constexpr int16_t kReleasesAndHides = 15;
constexpr int16_t kFocusByButtonA = 26;
constexpr int16_t kFocusByButtonB = 27;

constexpr int32_t kEnter = 13;
constexpr int32_t kEscape = 27;

// Dialogs whose framed panel differs: the end-of-game statistics and the message boxes.
constexpr int32_t kSinglePlayerStats = 38;
constexpr int32_t kMultiplayerStats = 56;
constexpr int32_t kMessageBox = 53;
constexpr int32_t kQuestionBox = 54;

constexpr int32_t kFrontEndWidth = 640;
constexpr int32_t kFrontEndHeight = 480;
constexpr int32_t kPanelFrameTexture = 5;
const oxCColour kFrontEndPanelColour(128, 128, 128, 255);
constexpr int kStatsPanelAlpha = 175;

// Shape types of fence::addShape.
constexpr int32_t kBitmapShape = 4;
constexpr int32_t kQuadShape = 6;

void setDrawColour(uint8_t out[4], oxCColour colour) {
    out[0] = uint8_t(colour.getRed());
    out[1] = uint8_t(colour.getGreen());
    out[2] = uint8_t(colour.getBlue());
    out[3] = uint8_t(colour.getAlpha());
}

objpos offsetBy(const objpos& a, const objpos& b) {
    return objpos(a.x + b.x, a.y + b.y, a.z + b.z);
}

// Changes the layout directly, without going through setPosition. add calls it with 1 and del with
// -1: in a menu at x 100 a componant laid out at 20 moves to 120, and goes back to 20 when it is
// taken out.
void moveLayout(jxComponant& c, float sign, const objpos& by) {
    objpos& p = c.layout->position;
    p = objpos(p.x + sign * by.x, p.y + sign * by.y, p.z + sign * by.z);
}

// The title strip's layouts: the menu's own, moved and sized onto the strip.
dInfo stripLayout(const dInfo& menu, float dx, float dy, float w, float h) {
    // Down the screen is z, so dy and h go there while y is kept. For a menu at x 200, z 100 the
    // minimise button lies at 206, 104.
    dInfo strip = menu;
    strip.position = objpos(menu.position.x + dx, menu.position.y, menu.position.z + dy);
    strip.size = objsize(w, menu.size.y, h);
    return strip;
}

} // namespace

oxCAnimator* menuFrameAnimator = nullptr;

jxcMenu::jxcMenu(const dInfo& source)
    : jxComponant(source, kMenu), minimisedSize(128, 0, 24),
      minimiseButtonLayout(stripLayout(source, 6, 4, 12, 12)),
      titleButtonLayout(stripLayout(source, 18, 4, 12, 12)),
      titleImageLayout(stripLayout(source, 31, 6, source.size.x, 10)), normalSize(source.size),
      minimisedPosition(source.position), restorePosition(source.position) {
    // The strip's three widgets live outside the componant table. draw and moveComponants use them
    // without a null check, so they must exist from here on.
    buildTitleStrip();
    fitTitleImage();
}

jxcMenu::~jxcMenu() {
    // The capture is a static pointer of objectDialog, so it has to be dropped before the
    // componants are deleted or it would point at freed memory.
    for (int32_t i = 0; i < kMaxComponants; ++i)
        if (jxComponant* c = componants.get(i))
            forgetCapture(c);
    // Covers a capture in this menu whose componant is not in the table, such as a part of the
    // title strip.
    if (objectDialog::capturedMenu == this) {
        objectDialog::capturedComponant = nullptr;
        objectDialog::capturedMenu = nullptr;
    }
    componants.deleteAll();
    count = 0;
    // Cleared without a delete of its own, unlike the strip's parts below, which the table does
    // not hold.
    frameWidget = nullptr;
    delete titleImage;
    delete minimiseButton;
    delete titleButton;
}

void jxcMenu::forgetCapture(const jxComponant* componant) {
    if (objectDialog::capturedComponant != componant)
        return;
    objectDialog::capturedComponant = nullptr;
    objectDialog::capturedMenu = nullptr;
}

// ---- The table ----

int16_t jxcMenu::add(jxComponant* componant) {
    // A null componant gets the same trace and the same -1 as a full table. After a -1 the menu
    // has not taken the componant, so the caller still has to deal with it.
    if (!componant || count >= kMaxComponants) {
        trace("jxcMenu::add - exceeded max_componants");
        return -1;
    }
    const int32_t slot = componants.insert(componant);
    if (slot == componantTable::kFull) {
        trace("jxcMenu::add - exceeded max_componants");
        return -1;
    }
    // Turns the position relative to the menu into a screen position. Done after the insertion
    // succeeded, so a refused componant keeps its layout unchanged.
    moveLayout(*componant, 1.0f, layout->position);
    ++count;
    return int16_t(slot);
}

void jxcMenu::del(int32_t slot, bool destroy) {
    jxComponant* componant = componants.get(slot);
    if (!componant) {
        trace("jxcMenu::del - attempting to remove an illegal componant");
        return;
    }
    // Subtracts the menu's present position, so the componant returns to its relative place only
    // if it was moved along with the menu since add. This and the release of the capture come
    // before the removal, which may delete the componant.
    moveLayout(*componant, -1.0f, layout->position);
    forgetCapture(componant);
    componants.remove(slot, destroy);
    --count;
}

void jxcMenu::del(jxComponant* componant, bool destroy) {
    // A componant of another menu carries a slot of that menu's table.
    if (!componant || componants.get(componant->slot) != componant) {
        trace("jxcMenu::del - attempting to remove an illegal componant");
        return;
    }
    del(componant->slot, destroy);
}

// When several componants share an id the one in the lowest slot is found. Hidden ones count too,
// unlike in findHotKey.
jxComponant* jxcMenu::findComponant(int16_t componantId) const {
    for (int32_t i = 0; i < kMaxComponants; ++i) {
        jxComponant* c = componants.get(i);
        if (c && c->layout->componantId == componantId)
            return c;
    }
    return nullptr;
}

void jxcMenu::moveComponants(const objpos& delta) {
    // Goes through setPosition so that overrides take part: a camera image, for example, moves its
    // window there as well.
    auto move = [&delta](jxComponant* c) {
        objpos at;
        c->getPosition(at);
        c->setPosition(offsetBy(at, delta));
    };
    for (int32_t i = 0; i < kMaxComponants; ++i)
        if (jxComponant* c = componants.get(i))
            move(c);
    // The strip is not in the table and would otherwise stay behind when the menu moves.
    for (jxComponant* strip :
         {static_cast<jxComponant*>(minimiseButton), static_cast<jxComponant*>(titleButton),
          static_cast<jxComponant*>(titleImage)})
        move(strip);
}

void jxcMenu::setComponantsColour(oxCColour argb) {
    for (int32_t i = 0; i < kMaxComponants; ++i)
        if (jxComponant* c = componants.get(i))
            c->setColour(argb);
}

void jxcMenu::setPanelAlpha(int32_t alpha) {
    // Keeps the alpha within the byte that setDrawColour writes: 300 becomes 255 and -5 becomes 0.
    panelColour.setAlpha(std::clamp(alpha, 0, 255));
}

// ---- Position ----

void jxcMenu::setPosition(const objpos& position) {
    // The position is read back from the layout and remembered separately for the minimised and
    // the normal state. The componants are not moved here; that is the job of moveComponants.
    jxComponant::setPosition(position);
    if (minimised)
        minimisedPosition = layout->position;
    else
        restorePosition = layout->position;
}

// Stores the place for later; the layout does not move even if the menu is minimised now.
void jxcMenu::setMinimisedPosition(const objpos& position) {
    minimisedPosition = position;
    minimisedPositionUnset = false;
}

void jxcMenu::getMinimisedPosition(objpos& out) {
    out = minimisedPosition;
}

// ---- Drawing ----

bool jxcMenu::frameStillOpening() {
    if (frameAnimated)
        animating = true;
    // Holds the content back while the animator still runs. Without an animator the frame counts
    // as open at once. The flicker's start is asked for again on each draw while the mode stays
    // finished, so it has to bear repeated calls.
    if (animating && frameAnimated && menuFrameAnimator) {
        if (menuFrameAnimator->getMode() == oxANIMATOR_FINISHED)
            startFrameFlicker();
        else if (!menuFrameAnimator->isFinished())
            return true;
    }
    frameDone = true;
    return false;
}

// Tests the right and lower edges, not the left and upper ones. In the front end and while paused
// the limits are 640 x 480 whatever the screen size: a menu at x 700 is skipped there but drawn in
// a running game on a screen 1024 wide. A menu exactly on the limit still draws.
bool jxcMenu::beyondDrawLimits() const {
    int32_t width = kFrontEndWidth, height = kFrontEndHeight;
    if (GAME_STATE != GAME_FRONTEND && GAME_STATE != GAME_PAUSED) {
        width = attributeMap::screenWidth;
        height = attributeMap::screenHeight;
    }
    return layout->position.x > float(width) || layout->position.z > float(height);
}

uint32_t jxcMenu::backgroundColourWord() const {
    // Each part is cut to 8 bits so it cannot spill into its neighbour; red 1, green 2 and blue 3
    // give 0x010203.
    return (uint32_t(backgroundRed & 0xFF) << 16) | (uint32_t(backgroundGreen & 0xFF) << 8) |
           uint32_t(backgroundBlue & 0xFF);
}

void jxcMenu::drawFramedPanel(int32_t layer) {
    const bool frontEnd = GAME_STATE == GAME_FRONTEND;
    const bool messageBox = dialogId == kMessageBox || dialogId == kQuestionBox;
    // In the front end the message boxes draw no panel; their componants still appear.
    if (messageBox && frontEnd)
        return;
    // When no shape is to be had the panel is left out and the rest of the menu draws as usual.
    fenceShape* panel = fence::getNextShape();
    if (!panel)
        return;
    *panel = fenceShape();
    panel->kind = fence::kPanel;
    panel->colour = backgroundColourWord();
    panel->x = int32_t(layout->position.x);
    panel->y = int32_t(layout->position.z);
    panel->width = int32_t(layout->size.x);
    panel->height = int32_t(layout->size.z);
    panel->texture = messageBox ? 0 : kPanelFrameTexture;
    panel->texture2 = panelTexture;
    // Without a current profile the panel keeps the front end's grey.
    oxCColour colour =
        frontEnd || !theJx.profile ? kFrontEndPanelColour : theJx.profile->getPanelColour();
    if (dialogId == kSinglePlayerStats || dialogId == kMultiplayerStats) {
        // Changes the local copy, so the profile's own panel colour keeps its alpha.
        colour.setAlpha(kStatsPanelAlpha);
        panel->flags[0] = 1;
    }
    setDrawColour(panel->drawColour, colour);
    // Linked last, when the record is completely filled in.
    fence::linkShape(panel, int16_t(layer));
}

// Picks one background in a fixed order: the skin of a minimised menu, the framed panel, the panel
// texture, then the bitmap with its overlay. The framed panel comes in when there is neither a
// bitmap nor a textured background, even if panelTexture is set; that texture then becomes the
// panel's second one. The quads go one layer below the menu's, while the panel and the bitmaps use
// the menu's own.
void jxcMenu::drawBackgroundShapes(int32_t layer) {
    const objpos& at = layout->position;
    overlayShape shape;
    shape.colour = backgroundColourWord();
    shape.size = layout->size;
    if (minimised && minimiseShown && minimisedSkin != 0) {
        shape.texture = minimisedSkin;
        shape.textureBox = minimisedSkinBox;
        fence::addShape(at, kQuadShape, shape, int16_t(layer - 1), false);
        return;
    }
    if (backgroundBitmap == 0 && !texturedBackground) {
        drawFramedPanel(layer);
        return;
    }
    if (panelTexture != 0) {
        shape.texture = panelTexture;
        shape.textureBox = oxCBox2d(0.0f, 0.0f, 1.0f, 1.0f);
        setDrawColour(shape.drawColour, panelColour);
        fence::addShape(at, kQuadShape, shape, int16_t(layer - 1), false);
        return;
    }
    if (backgroundBitmap == 0)
        return;
    shape.bitmap = backgroundBitmap;
    // The bitmap follows frameOffset while the menu has an animated frame; the overlay is placed
    // from the menu's corner without it.
    fence::addShape(frameAnimated ? offsetBy(at, frameOffset) : at, kBitmapShape, shape,
                    int16_t(layer), false);
    if (overlayBitmap != 0) {
        shape.bitmap = overlayBitmap;
        fence::addShape(offsetBy(at, overlayOffset), kBitmapShape, shape, int16_t(layer), false);
    }
}

void jxcMenu::draw(int32_t layer) {
    // The content shows only once the 3-D frame has opened.
    if (frameStillOpening() || closing || beyondDrawLimits())
        return;
    drawBackgroundShapes(layer);
    if (screenBitmap != 0) {
        const bool stillAnimating = menuFrameAnimator && !menuFrameAnimator->isFinished();
        // With screenBitmapWhileAnimating set, the picture is limited to the time the frame's
        // animator runs; otherwise it shows on each draw that gets this far. It has a screen
        // position of its own and lies on layer 0, whatever the menu's layer.
        if (!screenBitmapWhileAnimating || (frameAnimated && stillAnimating)) {
            overlayShape shape;
            shape.bitmap = screenBitmap;
            fence::addShape(screenBitmapPosition, kBitmapShape, shape, 0, false);
        }
    }
    // A minimised menu skips its componants, but only if it shows the minimise button.
    for (int32_t i = 0; i < kMaxComponants && !(minimised && minimiseShown); ++i) {
        jxComponant* c = componants.get(i);
        if (!c || !c->shown)
            continue;
        c->drawBackground(layer + 1);
        c->drawLabel(layer + 1);
        c->draw(layer + 1);
    }
    // Drawn in the minimised state too, so the button remains to bring the menu back.
    if (minimiseShown)
        minimiseButton->draw(layer);
    if (titleShown) {
        titleButton->draw(layer);
        fitTitleImage();
        titleImage->draw(layer);
    }
}

// ---- Commands ----

void jxcMenu::lostFocus(int32_t, int32_t) {}

void jxcMenu::gainedFocus(int32_t, int32_t) {}

int32_t jxcMenu::command(int32_t message, jxComponant* componant, int32_t key, int32_t buttons) {
    // The default handler calls command again for a hot key, but with a press or a release. Those
    // do not reach its character branch, so the two cannot call each other endlessly.
    return SecondaryCommandProc(message, componant, key, buttons);
}

void jxcMenu::beginFrame() {}

void jxcMenu::afterBeginFrame() {}

bool jxcMenu::query(int32_t) {
    return false;
}

void jxcMenu::getPanelState(int32_t*) {}

void jxcMenu::setPanelState(const int32_t*) {}

jxComponant* jxcMenu::findHotKey(int32_t character) const {
    for (int32_t i = 0; i < kMaxComponants; ++i) {
        jxComponant* c = componants.get(i);
        // The cast through uint8_t matters for hot keys above 127, which would be negative where
        // char is signed and would not match. The lowest slot wins; disabled componants are found
        // too, and the caller has to turn them away.
        if (c && c->shown && c->hotKey != 0 && int32_t(uint8_t(c->hotKey)) == character)
            return c;
    }
    return nullptr;
}

int32_t jxcMenu::SecondaryCommandProc(int32_t message, jxComponant* componant, int32_t key,
                                      int32_t buttons) {
    // A closing menu ignores its messages, and so does a disabled componant.
    if (closing || (componant && (componant->state & kDisabled)))
        return kNothing;
    if (message == kRelease) {
        if (!componant)
            return kNothing;
        switch (componant->layout->componantId) {
        case kHidesDialog:
        case kReleasesAndHides:
            // The componant acts first; the answer then asks the caller to hide the dialog.
            componant->lostFocus(kPointer, 0);
            return kHide;
        case kReleasesFocus:
            componant->lostFocus(kPointer, 0);
            return kNothing;
        case kFocusByButtonA:
        case kFocusByButtonB:
            // Bit 0 of the buttons tells pointer from keyboard. Hot keys arrive with buttons 1, so
            // they count as the pointer here.
            componant->lostFocus((buttons & 1) ? kPointer : kKeyboard, 0);
            return kNothing;
        default:
            return kNothing;
        }
    }
    if (message != kCharacter)
        return kNothing;
    // A character of another page can never match a one-byte hot key.
    const int64_t magnitude = key < 0 ? -int64_t(key) : int64_t(key);
    // The sign of the key tells a press from a release, and its size is the character. It is taken
    // in 64 bits because the lowest int32 value has no positive counterpart in 32.
    if (magnitude > 255)
        return kNothing;
    const int32_t character = int32_t(magnitude);
    const bool alt = theJx.keyboard && theJx.keyboard->isKeyDown(kScanLeftAlt);
    // Enter and Escape work as hot keys by themselves; other characters need the left Alt key.
    if (!(alt && key != 0) && character != kEnter && character != kEscape)
        return kNothing;
    jxComponant* found = findHotKey(character);
    // Like the pointer, the keyboard leaves a disabled componant alone.
    if (!found || (found->state & kDisabled))
        return kNothing;
    if (key > 0) {
        // Presses are counted so that a release without one is ignored, for example when the key
        // went down before this menu received characters.
        ++keysDown;
        found->press(0);
        return command(kPress, found, character, 1);
    }
    if (key < 0 && keysDown > 0) {
        --keysDown;
        found->release(0);
        // Sends the release the way a pointer's would go. For a componant of id 1 with hot key 27,
        // key 27 presses it, and key -27 releases it and reaches the kHide answer above.
        return command(kRelease, found, character, 1);
    }
    return kNothing;
}
