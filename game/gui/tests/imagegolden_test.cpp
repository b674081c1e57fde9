// The picture widgets through the real driver, offscreen, on the staged data: a GUI bitmap
// centred in its box, the panel texture's pieces (the title strip's buttons blown up) and the
// whole texture turned and tinted, and a picture loaded from a file, compared with a golden image
// (game/gui/tests/golden/).
#include "gui/jxcimage.h"

#include "buildings/sharedtextures.h"
#include "gui/tests/texturedgolden.h"
#include "oxtexture.h"
#include "shell/c3dengine.h"
#include "shell/fence.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Edges of the turned quad may fall a pixel apart with other rounding.
constexpr dx8golden::Tolerance kTolerance{8, 1, 40};

class imageGolden : public jxtest::texturedGuiTest {
  protected:
    imageGolden() : texturedGuiTest(false) {}
    // A texel rectangle of a shared texture as a texture box.
    static oxCBox2d texels(int texture, float left, float top, float right, float bottom) {
        const float size = float(getSharedTexture(texture)->getPixelSize());
        return oxCBox2d(left / size, top / size, right / size, bottom / size);
    }
};

TEST_F(imageGolden, ABitmapQuadsAndAPictureFromAFile) {
    ASSERT_NE(getSharedTexture(5), nullptr);
    ASSERT_NE(fence::getBitmap(100), nullptr);

    // The error box centred in a box wider than itself.
    jxcImageTest bitmap(dInfo(10, 10, 300, 80, 0, 1, 0), 100, jxcImageTest::kCentredX);
    // The title strip's four button looks, four times their size, unfiltered.
    const float buttons[4][4] = {
        {96, 0, 112, 16}, {96, 32, 112, 48}, {96, 16, 112, 32}, {112, 16, 128, 32}};
    std::vector<std::unique_ptr<jxcTexImage>> quads;
    for (int i = 0; i < 4; ++i) {
        auto q = std::make_unique<jxcTexImage>(dInfo(float(330 + i * 72), 10, 64, 64, 0, 1, 0), 5);
        q->setUV(texels(5, buttons[i][0], buttons[i][1], buttons[i][2], buttons[i][3]));
        q->setQuadColour(oxCColour(255, 255, 255, 255));
        quads.push_back(std::move(q));
    }
    // The whole texture turned by 30 degrees about its centre, tinted orange and filtered.
    auto frame = std::make_unique<jxcTexImage>(dInfo(40, 120, 160, 160, 0, 1, 0), 5);
    frame->setQuadColour(oxCColour(255, 160, 60, 255));
    frame->setAngle(30.0f);
    frame->setFlag(1);
    quads.push_back(std::move(frame));
    // A picture from a file, the pause menu's backdrop.
    jxcTexImageFilename picture(dInfo(260, 120, 240, 180, 0, 1, 0), "mmpause.tga");

    theGateway.beginFrame();
    renderContext->clear(false);
    bitmap.draw(4);
    for (auto& q : quads)
        q->draw(4);
    picture.draw(4);
    theGateway.beginOverlay();
    const dx8golden::Picture drawn = grab();
    theGateway.endFrame();
    ASSERT_EQ(drawn.width, 640);
    EXPECT_TRUE(dx8golden::matchesGolden(drawn,
                                         std::string(JX_SOURCE_DIR) + "/game/gui/tests/golden",
                                         "images_quads_picture", kTolerance));
}

} // namespace
