// The render context's mouse cursor: shape, position, colour, the three default cursor
// pictures and the cursor texture they are loaded into. The quad at every frame end is not
// drawn yet.
#include "oxdx8context.h"

#include "oxdx8image.h"
#include "oxdx8pixels.h"
#include "oxdx8texture.h"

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

void oxCDX8RenderContext::drawCursor() {}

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
