// The buttons: every clickable command of the interface. jxcButton is the abstract base (a
// caption, its style and hot key, the pressed look's countdown and two image pairs);
// jxcButtonTest draws its caption; jxcPlasmaButton is the screens' outlined (or framed) box that
// lights up under the pointer in the colours of the player's profile; the toggle buttons keep an
// on state: jxcToggleButton swaps its image pair, jxcToggleButtonText its caption, and
// jxcToggleButtonUV draws one of two rectangles of a GUI texture (the menus' title-strip
// buttons).
#pragma once

#include "gui/componant.h"

#include "oxbox.h"

#include <cstdint>

// Picks the constructors that take GUI texture numbers instead of GUI bitmap numbers.
struct texturedForm_t {};
inline constexpr texturedForm_t texturedForm{};

class jxcButton : public jxComponant {
  public:
    // The released look lasts this many ticks after a press.
    static constexpr int32_t kPressTicks = 4;

    jxcButton(const dInfo& layout, const char* caption, int32_t upBitmap, int32_t downBitmap,
              const textStyleParams& style);
    jxcButton(const dInfo& layout, const char* caption, int32_t upTexture, int32_t downTexture,
              const textStyleParams& style, texturedForm_t);
    // Only for reading archives: reports otherwise.
    jxcButton();
    ~jxcButton() override;

    void setColour(oxCColour argb) override;
    void prepareText() override;
    void press(int32_t part) override;
    void release(int32_t part) override;
    virtual const char* getText();
    // Replaces the caption (the hot key stays).
    virtual void setText(const char* text);

    void setCaption(const char* text) { setText(text); }
    bool isPressed() const { return pressTicks != 0; }
    void tickPress();
    // The pressed image when the flag is set, else the released one.
    int32_t getBitmap(bool pressed) const { return pressed ? downBitmap : upBitmap; }
    int32_t getTexture(bool pressed) const { return pressed ? downTexture : upTexture; }

    int32_t pressTicks = 0;
    int32_t upBitmap = 0;
    int32_t downBitmap = 0;
    int32_t upTexture = 0;
    int32_t downTexture = 0;
    bool textured = false;
    textStyle* captionStyle = nullptr;
    const char* caption = nullptr;

  protected:
    // Writes the caption in the style, centred in the layout box and moved down by dropY (and
    // by 2 and 2 while pressed), one layer above.
    void writeCaption(textStyle& style, int32_t layer, float dropY);
};

// Hot key of a caption: Enter for text 58, Escape for text 59, else the lower-cased character
// after the last '&' (0 without one).
char captionHotKey(const char* caption);

class jxcButtonTest : public jxcButton {
  public:
    jxcButtonTest(const dInfo& layout, const char* caption, int32_t upBitmap, int32_t downBitmap,
                  const textStyleParams& style);
    jxcButtonTest(const dInfo& layout, const char* caption, int32_t upTexture, int32_t downTexture,
                  const textStyleParams& style, texturedForm_t);
    jxcButtonTest() = default;

    // The caption, one unit lower, unless disabled.
    void draw(int32_t layer) override;
};

class jxcPlasmaButton : public jxcButtonTest {
  public:
    jxcPlasmaButton(const dInfo& layout, const char* caption, const textStyleParams& normal,
                    const textStyleParams& lit);
    jxcPlasmaButton();
    ~jxcPlasmaButton() override;

    // The outline (or framed panel) and the caption, lit under the pointer.
    void draw(int32_t layer) override;
    void setColour(oxCColour argb) override;
    void setFramed(bool on) { framed = on; }
    void setFrameColour(oxCColour colour) { frameColour = colour; }
    void setFrameBlend(uint8_t flag) { frameBlend = flag; }

    textStyle* litStyle = nullptr;
    bool framed = false;
    oxCColour frameColour;
    uint8_t frameBlend = 0;

  private:
    // Plays the hover sound when the button first becomes lit; whether it is lit.
    bool updateHover();
};

class jxcToggleButton : public jxcButton {
  public:
    // The two images: A shows released while on, B while off.
    jxcToggleButton(const dInfo& layout, const char* caption, int32_t bitmapA, int32_t bitmapB);
    jxcToggleButton(const dInfo& layout, const char* caption, int32_t textureA, int32_t textureB,
                    texturedForm_t);
    jxcToggleButton();

    // The caption only.
    void draw(int32_t layer) override;
    // Flips the state and shows the new state's images.
    void press(int32_t part) override;
    void release(int32_t part) override;
    bool isOn() override { return on; }
    // Stores the state, then presses: the button ends in the opposite state.
    void setState(bool state);

    bool on = true;
    int32_t bitmapA = 0;
    int32_t bitmapB = 0;
    int32_t textureA = 0;
    int32_t textureB = 0;

  private:
    void showState();
};

class jxcToggleButtonText : public jxcToggleButton {
  public:
    jxcToggleButtonText(const dInfo& layout, const char* offText, const char* onText,
                        int32_t bitmap);
    jxcToggleButtonText(const dInfo& layout, const char* offText, const char* onText,
                        int32_t texture, texturedForm_t);
    jxcToggleButtonText() = default;

    // The on text while on, the off text while off.
    const char* getText() override;

    const char* offText = nullptr;
    const char* onText = nullptr;
};

class jxcToggleButtonUV : public jxcButton {
  public:
    jxcToggleButtonUV(const dInfo& layout, int32_t texture, const oxCBox2d& onBox,
                      const oxCBox2d& offBox);
    jxcToggleButtonUV();

    // One textured quad showing the rectangle of the state.
    void draw(int32_t layer) override;
    void press(int32_t part) override;
    void release(int32_t part) override;
    bool isOn() override { return on; }
    // Stores the state, then presses: the button ends in the opposite state.
    void setState(bool state);
    // 0 point filtering, 1 bilinear.
    void setFilter(uint8_t value) { filter = value; }

    int32_t texture = 0;
    oxCBox2d onBox;
    oxCBox2d offBox;
    bool on = true;
    uint8_t filter = 0;
};
