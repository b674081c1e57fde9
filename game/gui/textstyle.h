// The text style of every text-drawing widget and label: the screens keep five-field records
// (textStyleParams) as static data, and each widget builds and owns a textStyle from one. Also
// the text-centring helpers the widgets share and the two shared interface blues.
#pragma once

#include "catalogue/objsize.h"
#include "shell/gateway.h"
#include "world/objpos.h"

#include "oxcolour.h"

#include <cstdint>

class textWriter;

struct textStyleParams {
    int32_t font = 0; // 0..4
    oxCColour colour;
    uint8_t flag = 0;
    oxCColour secondColour;
    uint8_t secondFlag = 0;
};

class textStyle {
  public:
    // A font number outside 0..4 takes font 0: there is no writer to look up for it.
    explicit textStyle(const textStyleParams& params);

    // The text colour, whose alpha also becomes the second colour's.
    void setColour(oxCColour argb);
    // Both colours' alpha bytes.
    void setAlpha(int alpha);
    // The colours and flags as the text queue takes them.
    textColours colours() const;

    textWriter* writer = nullptr;
    int32_t fontId = 0;
    oxCColour colour;
    uint8_t flag = 0;
    oxCColour secondColour;
    uint8_t secondFlag = 0;
};

// width / 2 - the text's width / 2.
float centreTextX(const char* text, float width, const textWriter& writer);
// height / 2 - the text's height / 2.
float centreTextY(const char* text, float height, const textWriter& writer);
// The text's offset that centres it in the box (x and z).
void centreTextInBox(const char* text, const objsize& box, objpos& out, const textWriter& writer);

extern const oxCColour guiColourBlue;
extern const oxCColour guiColourDimBlue;
