// The parts of a menu that frame it: the title strip (minimise button, title toggle button and
// the title image that drags the menu), minimising, the eight-piece border of the in-game menus,
// and the two 3-D frames of the front end that slide open and shut around a screen.
#include "audio/sfxtable.h"
#include "buildings/sharedtextures.h"
#include "gui/jxcbutton.h"
#include "gui/jxcimage.h"
#include "gui/jxcmenu.h"
#include "gui/objectdialog.h"
#include "ingame/onscreeninfo.h"
#include "shell/c3dengine.h"
#include "shell/gateway.h"
#include "shell/jx.h"
#include "shell/textstrings.h"

#include "oxanimator.h"
#include "oxcamera.h"
#include "oxmaterial.h"
#include "oxnodeiterator.h"
#include "oxscene.h"
#include "oxscript.h"
#include "oxslider.h"
#include "oxtexture.h"
#include "winevent.h"

#include <algorithm>

#include "oxlockstep.h"

namespace {

// GUI textures of the title strip and of the border.
constexpr int32_t kStripTexture = 5;
constexpr int32_t kBorderTexture = 8;
constexpr int32_t kDefaultPanelTexture = 13;
// Tool tips of the minimise and the title button.
constexpr JXSTRING_TYPE kMinimiseTip = 582;
constexpr JXSTRING_TYPE kTitleTip = 583;
constexpr int32_t kOpenSound = 226;
constexpr int32_t kCloseSound = 227;
// The strip's part that drags a minimised menu with a skin.
constexpr float kSkinTitleWidth = 128.0f;
constexpr float kSkinTitleHeight = 24.0f;
constexpr int kTitleCopy = 62;
constexpr float kMinimisedTitleWidth = 96.0f;
constexpr float kWideMinimisedMenu = 136.0f;

// One 3-D frame read from its scene script; no node while it is not loaded.
struct frameModel {
    static constexpr int kMaxSliders = 3;
    oxCNode* node = nullptr;
    oxCSlider* sliders[kMaxSliders] = {};
    int sliderCount = 0;
    oxCVector3d minPos[kMaxSliders];
    oxCVector3d maxPos[kMaxSliders];
    oxCMaterial* glass = nullptr;
    float glassOpacity = 0.0f;

    // Keeps the sliders' end positions and the glass's opacity as loaded.
    void keep(oxCNode* frame, std::initializer_list<oxCSlider*> found, oxCMaterial* material) {
        node = frame;
        sliderCount = 0;
        for (oxCSlider* s : found) {
            minPos[sliderCount] = s->getMinPos();
            maxPos[sliderCount] = s->getMaxPos();
            sliders[sliderCount++] = s;
        }
        glass = material;
        glassOpacity = material ? material->getOpacity() : 0.0f;
    }
};

frameModel smallModel;
frameModel largeModel;

oxCNode* findNode(oxCNode* root, const char* pattern) {
    if (!root)
        return nullptr;
    oxCNodeIterator nodes;
    nodes.setRootNode(root);
    return nodes.findFirst(pattern);
}

oxCSlider* asSlider(oxCNode* node) {
    return node && node->getNodeType() == OX_NODE_TYPE_SLIDER ? static_cast<oxCSlider*>(node)
                                                              : nullptr;
}

// A frame whose node or sliders are missing stays unloaded: nothing would move it.
void loadSmallFrame(oxCScene* scene) {
    oxCNode* menu = findNode(scene, "menu");
    oxCSlider* first = asSlider(findNode(scene, "slider*"));
    oxCSlider* second = asSlider(findNode(scene, "slider1"));
    oxCSlider* third = asSlider(findNode(scene, "slider2"));
    if (!menu || !first || !second || !third)
        return;
    if (oxCNode* camera = findNode(scene, "camera1");
        camera && camera->getNodeType() == OX_NODE_TYPE_CAMERA)
        scene->selectCamera(static_cast<oxCCamera*>(camera));
    smallModel.keep(menu, {first, second, third}, scene->findMaterial(oxCName("glass")));
    menu->clearOption(OX_NODE_HIDDEN);
    for (oxCSlider* s : {first, second, third})
        s->setMode(oxANIMATOR_ORIGIN);
}

void loadLargeFrame(oxCScene* scene) {
    oxCNode* large = findNode(scene, "menularge");
    oxCSlider* slider = asSlider(findNode(large, "slider*"));
    if (!large || !slider)
        return;
    largeModel.keep(large, {slider}, scene->findMaterial(oxCName("glass4")));
}

// Reads the frame's script into the scene (as a child of it when asked); false when the file
// does not open or does not read.
bool readFrameScript(oxCScript& script, oxCScene* scene, const char* file, bool asChild) {
    if (!script.openRead(file, false))
        return false;
    const bool read = asChild ? scene->readChildScript(&script, scene) : scene->readScript(&script);
    script.close();
    return read;
}

// A texel rectangle of a GUI texture as a box of texture coordinates; without the texture the
// texels are kept as they are (the engine's size of an unknown texture is 1).
oxCBox2d texels(int32_t texture, float x0, float y0, float x1, float y1) {
    const oxCTexture* t = getSharedTexture(texture);
    const float size = t ? float(t->getPixelSize()) : 1.0f;
    return oxCBox2d(x0 / size, y0 / size, x1 / size, y1 / size);
}

void moveWidget(jxComponant& widget, float dx, float dy) {
    objpos at;
    widget.getPosition(at);
    widget.setPosition(objpos(at.x + dx, at.y, at.z + dy));
}

} // namespace

void forgetMenuFrames() {
    smallModel = frameModel();
    largeModel = frameModel();
    menuFrameAnimator = nullptr;
    menuFrameMaterial = nullptr;
}

// ---- The title strip ----

void jxcMenu::buildTitleStrip() {
    minimiseButton = new jxcToggleButtonUV(minimiseButtonLayout, kStripTexture,
                                           texels(kStripTexture, 96, 0, 112, 16),
                                           texels(kStripTexture, 96, 32, 112, 48));
    minimiseButton->toolTip = getString(kMinimiseTip);
    minimiseButton->on = minimised;
    titleButton = new jxcToggleButtonUV(titleButtonLayout, kStripTexture,
                                        texels(kStripTexture, 96, 16, 112, 32),
                                        texels(kStripTexture, 112, 16, 128, 32));
    titleButton->toolTip = getString(kTitleTip);
    titleButton->on = titleToggled;
    titleImage = new jxcTexImage(titleImageLayout, kStripTexture);
    titleImage->setQuadColour(oxCColour(255, 255, 255, 255));
    titleImage->setUV(texels(kStripTexture, 48, 0, 64, 16));
}

// The buttons show the flags themselves: a toggle button's own press would invert them.
void jxcMenu::enableMinimise(bool on) {
    minimiseShown = on;
    minimiseButton->on = minimised;
}

void jxcMenu::enableTitleButton(bool on) {
    titleShown = on;
    titleButton->on = titleToggled;
}

void jxcMenu::setTitle(const char* text) {
    copyTextOrClear(text, title, kTitleCopy + 1);
    minimisedSize.x = kSkinTitleWidth;
}

void jxcMenu::setTitleToggled(bool on) {
    titleToggled = on;
    titleButton->on = on;
}

void jxcMenu::setMinimised(bool on) {
    if (minimised == on)
        return;
    const objpos before = layout->position;
    minimised = on;
    if (on) {
        restorePosition = before;
        if (minimisedPositionUnset) {
            minimisedPosition = before;
            minimisedPositionUnset = false;
        }
        moveWidget(*minimiseButton, 14, -4);
        setSize(minimisedSize);
        setPosition(minimisedPosition);
    } else {
        moveWidget(*minimiseButton, -14, 4);
        minimisedPosition = before;
        setSize(normalSize);
        setPosition(restorePosition);
    }
    const objpos& after = layout->position;
    moveComponants(objpos(after.x - before.x, after.y - before.y, after.z - before.z));
    minimiseButton->on = minimised;
}

bool jxcMenu::titleHit(const objpos& point) {
    if (minimiseShown && minimised && minimisedSkin != 0) {
        const float x0 = layout->position.x, y0 = layout->position.z;
        return x0 <= point.x && point.x <= x0 + kSkinTitleWidth && y0 <= point.z &&
               point.z <= y0 + kSkinTitleHeight;
    }
    if (!titleToggled)
        return titleImage->hitTest(point);
    return false;
}

void jxcMenu::showStripToolTip(jxComponant& button) {
    objectDialog::keepToolTipRunning();
    if (button.toolTip && objectDialog::toolTipDue())
        drawToolTip(button.toolTip, true, int32_t(button.layout->position.x),
                    int32_t(button.layout->position.z) - 10, -1);
}

bool jxcMenu::titleBarInput(int32_t, int32_t released, objpos point) {
    const bool leftReleased = (released & 1) != 0;
    bool took = false;
    if (!minimised && titleShown && titleButton->hitTest(point)) {
        showStripToolTip(*titleButton);
        if (leftReleased)
            setTitleToggled(!titleToggled);
        took = true;
    }
    if (minimiseShown && minimiseButton->hitTest(point)) {
        showStripToolTip(*minimiseButton);
        if (leftReleased) {
            setMinimised(!minimised);
            theObjectDialog.dockMenu(this, layout->position);
        }
        return true;
    }
    return took;
}

void jxcMenu::fitTitleImage() {
    if (layout->flags == 0 || !titleImage)
        return;
    if (titleSize.x != 0.0f) {
        titleImage->setSize(titleSize);
        titleImageLayout.size = titleSize;
        return;
    }
    const float menuWidth = layout->size.x;
    float width = menuWidth - 40.0f;
    if (minimised)
        width = menuWidth >= kWideMinimisedMenu ? kMinimisedTitleWidth
                                                : std::max(menuWidth - 32.0f, 10.0f);
    objsize size = titleImage->layout->size;
    size.x = width;
    titleImage->setSize(size);
    titleImageLayout.size.x = width;
}

// ---- The border ----

void jxcMenu::buildDefaultFrame() {
    backgroundBitmap = 0;
    panelTexture = kDefaultPanelTexture;
    buildFrameBorder();
}

void jxcMenu::buildFrameBorder() {
    const float w = layout->size.x, h = layout->size.z;
    // Layout relative to the menu, then the texel rectangle.
    const struct {
        float x, y, w, h;
        float u0, v0, u1, v1;
    } pieces[kBorderPieces] = {
        {0, 0, 8, 8, 112, 80, 120, 88},         // top-left corner
        {8, 0, w - 8, 8, 0, 129, 112, 136},     // top edge
        {0, 8, 8, h - 8, 192, 0, 200, 112},     // left edge
        {0, h - 8, 8, 8, 112, 88, 120, 96},     // bottom-left corner
        {w - 8, 8, 8, h - 8, 200, 0, 208, 112}, // right edge
        {w - 8, 0, 8, 8, 121, 80, 128, 88},     // top-right corner
        {8, h - 8, w - 8, 8, 0, 136, 112, 144}, // bottom edge
        {w - 8, h - 8, 8, 8, 121, 88, 128, 96}, // bottom-right corner
    };
    for (int i = 0; i < kBorderPieces; ++i) {
        const auto& p = pieces[i];
        auto* piece = new jxcTexImage(dInfo(p.x, p.y, p.w, p.h, 0, 1, 0), kBorderTexture);
        piece->setUV(texels(kBorderTexture, p.u0, p.v0, p.u1, p.v1));
        // A full table has traced it; the piece is ours to drop.
        if (add(piece) < 0) {
            delete piece;
            piece = nullptr;
        }
        borderPieces[i] = piece;
    }
}

// ---- The 3-D frames ----

void jxcMenu::enableFrameAnimation() {
    frameAnimated = true;
    texturedBackground = true;
    animating = true;
}

void jxcMenu::playFrame(bool small, bool opening) {
    frameModel& frame = small ? smallModel : largeModel;
    frameModel& other = small ? largeModel : smallModel;
    if (frame.node)
        frame.node->clearOption(OX_NODE_HIDDEN);
    if (other.node)
        other.node->setOption(OX_NODE_HIDDEN);
    // An unloaded frame leaves nothing to wait for.
    menuFrameAnimator = frame.node ? frame.sliders[0] : nullptr;
    menuFrameMaterial = frame.glass;
    if (!opening && frame.glass)
        frame.glass->setOpacity(frame.glassOpacity);
    for (int i = 0; i < frame.sliderCount; ++i) {
        frame.sliders[i]->setMinPos(opening ? frame.minPos[i] : frame.maxPos[i]);
        frame.sliders[i]->setMaxPos(opening ? frame.maxPos[i] : frame.minPos[i]);
        frame.sliders[i]->setMode(oxANIMATOR_PLAYONCE);
    }
    smallFrame = small;
    playInterfaceSound(opening ? kOpenSound : kCloseSound);
    if (opening)
        replaceFrameWidget();
    else if (frameWidget)
        static_cast<jxcNodeWidget*>(frameWidget)->stopFlicker();
}

void jxcMenu::replaceFrameWidget() {
    if (frameWidget) {
        del(frameWidget, true);
        frameWidget = nullptr;
    }
    static const dInfo kFrameWidgetLayout(0, 0, 0, 0, 2, 1, 0);
    auto* widget = new jxcNodeWidget(kFrameWidgetLayout);
    if (add(widget) < 0) {
        delete widget;
        return;
    }
    frameWidget = widget;
}

void jxcMenu::openSmallFrame() {
    frameDone = false;
    playFrame(true, true);
}

void jxcMenu::closeSmallFrame() {
    playFrame(true, false);
}

void jxcMenu::openLargeFrame() {
    frameDone = false;
    playFrame(false, true);
}

void jxcMenu::closeLargeFrame() {
    playFrame(false, false);
}

void jxcMenu::startFrameFlicker() {
    if (auto* widget = static_cast<jxcNodeWidget*>(frameWidget); widget && !widget->running)
        widget->startFlicker();
}

bool jxcMenu::skipFrameAnimation() {
    if (!frameAnimated)
        return false;
    animating = true;
    oxCAnimator* animator = menuFrameAnimator;
    if (!animator || animator->isFinished() || animator->getMode() == oxANIMATOR_FINISHED)
        return false;
    if (smallFrame) {
        for (int i = 0; i < smallModel.sliderCount; ++i)
            smallModel.sliders[i]->setMode(oxANIMATOR_FINISHED);
    } else {
        animator->setMode(oxANIMATOR_FINISHED);
    }
    return true;
}

bool jxcMenu::isFrameAnimationDone() {
    if (!frameAnimated)
        return true;
    animating = true;
    oxCAnimator* animator = menuFrameAnimator;
    if (!animator)
        return true;
    if (animator->getMode() != oxANIMATOR_FINISHED)
        return animator->isFinished();
    startFrameFlicker();
    return true;
}

void jxcMenu::loadMenuFrames() {
    // A display change has rebuilt the scene the previous frames lived in.
    forgetMenuFrames();
    if (!loadEngineSymbols()) {
        // Its box is shown; the program closes.
        winPostMessage(mainWindow, kCloseMessage, 0, 0);
        return;
    }
    if (oxCScene* scene = the3dEngine ? the3dEngine->scene : nullptr) {
        // One script for both: destroying a script unloads the symbols.
        oxCScript script;
        if (readFrameScript(script, scene, "menu.oxs", false))
            loadSmallFrame(scene);
        if (readFrameScript(script, scene, "menularge.oxs", true))
            loadLargeFrame(scene);
        scene->setAmbientColour(oxCColour(0, 0, 0, 0));
    }
    oxCScript::unloadSymbols();
}
