// The render context's mouse cursor: shape, position, colour, the three default cursor
// pictures, the cursor texture they are loaded into, and the quad drawn with it at every frame
// end.
#include "oxdx8context.h"

#include "oxdevicematerial.h"
#include "oxdx8image.h"
#include "oxdx8pixels.h"
#include "oxdx8texture.h"
#include "oxmaterial.h"

#include <new>

namespace {

// '#' opaque black, '+' opaque white, '-' magenta (the key: transparent).
const char* const kArrow[16] = {
    "##--------------", "#+#-------------", "#++#------------", "#+++#-----------",
    "#++++#----------", "#+++++#---------", "#++++++#--------", "#++++####-------",
    "#+##+#----------", "##-#++#---------", "#---#+#---------", "----#++#--------",
    "-----#+#--------", "-----#++#-------", "------###-------", "----------------"};
const char* const kCross[16] = {
    "------###-------", "------#+#-------", "------#+#-------", "------#+#-------",
    "------#+#-------", "------#+#-------", "------#+#-------", "#######+#######-",
    "#+++++++++++++#-", "#######+#######-", "------#+#-------", "------#+#-------",
    "------#+#-------", "------#+#-------", "------#+#-------", "------###-------"};
const char* const kHand[16] = {
    "----------------", "-----##---------", "--###++###------", "-#++#++#++#-----",
    "-#++#++#++#-----", "-#++#++#++#-##--", "-#++#++#++##++#-", "-#++++++++##++#-",
    "-#+++++++++++#--", "-#++++++++++#---", "-#+++++++++#----", "--#++++++++#----",
    "--#++++++++#----", "---#++++++#-----", "----######------", "----------------"};

const struct {
    const char* name;
    const char* const* rows;
    int originX, originY;
} kCursors[3] = {
    {"_ARROWCURSOR", kArrow, 0, 0}, {"_CROSSCURSOR", kCross, 8, 8}, {"_HANDCURSOR", kHand, 8, 8}};

} // namespace

void oxCDX8RenderContext::createCursorObjects() {
    bool fresh = false;
    if (!cursorTexture) {
        cursorTexture = new (std::nothrow) oxCDX8Texture(this, oxCName("cursor"));
        fresh = true;
    }
    // The pictures go with every image at a mode change, also when the texture stays.
    for (int i = 0; i < 3; ++i) {
        if (defaultCursors[i])
            continue;
        oxCImage* image = createImage(oxCName(kCursors[i].name));
        if (!image)
            continue;
        fresh = true;
        image->setSize(16, 16);
        // Kept with an alpha channel, so that the keyed background stays transparent in the
        // cursor texture.
        image->convert(resolvePixelFormat(this, OX_PIXEL_A4R4G4B4), nullptr);
        image->setOrigin(kCursors[i].originX, kCursors[i].originY);
        image->setColourKey(true, oxCColour(255, 0, 255, 255));
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                switch (kCursors[i].rows[y][x]) {
                case '#':
                    image->setPixel(x, y, oxCColour(0, 0, 0, 255));
                    break;
                case '+':
                    image->setPixel(x, y, oxCColour(255, 255, 255, 255));
                    break;
                case '-':
                    image->setPixel(x, y, oxCColour(255, 0, 255, 255));
                    break;
                default:
                    break;
                }
            }
        }
        defaultCursors[i] = image;
    }
    if (!fresh)
        return;
    cursorImage = defaultCursors[0];
    if (cursorTexture && cursorImage)
        cursorTexture->loadImage(cursorImage, 0);
}

void oxCDX8RenderContext::destroyCursorTexture() {
    delete static_cast<oxCDX8Texture*>(cursorTexture);
    cursorTexture = nullptr;
}

void oxCDX8RenderContext::drawCursor() {
    setRenderMode(2);
    if (!cursorImage || !cursorTexture || !gfxState.device || !inScene)
        return;
    // A flat material for the frame's cursor only: the picture modulated by the cursor colour,
    // blended by its alpha, both faces.
    oxCMaterial settings(false);
    settings.setTexturingMode(OX_TEXTURING_PERSPECTIVE);
    settings.setAlphaMode(OX_ALPHA_MODULATE);
    settings.setCullingMode(OX_CULLING_OFF);
    settings.setShadingMode(OX_SHADING_VERTEX);
    oxCDeviceMaterial* material = createMaterial(oxCName("UNNAMED"));
    if (!material)
        return;
    material->update(&settings);
    setColour(cursorColour);
    setDepthMode(3);
    setFiltering(1);
    selectMaterial(material);
    // The material has no texture of its own, so applying its states unbinds stage 0: they are
    // applied before the cursor texture is bound, not by the quad after it.
    setRenderMode(1);
    applyPendingMaterialStates();
    selectTexture(cursorTexture);
    const float x = float(cursorX), y = float(cursorY);
    drawTexturedQuad(oxCBox2d(oxCVector2d(x, y), oxCVector2d(x + 24.0f, y + 24.0f)),
                     oxCBox2d(oxCVector2d(0.0f, 0.0f), oxCVector2d(1.0f, 1.0f)), 1.0f);
    destroyMaterial(material);
    // The next frame starts without a current texture; the device must not keep drawing with
    // the cursor's picture either.
    selectTexture(nullptr);
}

void oxCDX8RenderContext::setCursorPosition(int x, int y) {
    cursorX = x;
    cursorY = y;
}

void oxCDX8RenderContext::setCursor(int shape, oxCImage* image) {
    const bool unchanged = image == cursorImage;
    cursorShape = shape;
    switch (shape) {
    case 0:
        cursorImage = nullptr;
        break;
    case 1:
    case 2:
    case 3:
        cursorImage = defaultCursors[shape - 1];
        break;
    case 4:
        cursorImage = image;
        break;
    default:
        break;
    }
    if (unchanged || !cursorImage || !cursorTexture)
        return;
    cursorImage->setColourKey(true, oxCColour(0, 0, 0, 255));
    cursorImage->convert(OX_PIXEL_A4R4G4B4, nullptr);
    cursorTexture->loadImage(cursorImage, 0);
}

void oxCDX8RenderContext::setCursorColour(const oxCColour& colour) {
    cursorColour = colour;
}
