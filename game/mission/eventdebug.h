// eventDebug: a text cursor for debug lines on the screen, at a home position on the 640 x 480
// interface base, printing in FONT8. One exists only when an archive that holds one is read.
#pragma once

#include "poPersistence.h"

#include <cstdint>

class eventDebug : public poCPersistence {
  public:
    // For loading only: reports otherwise.
    eventDebug();
    eventDebug(int32_t x, int32_t y);

    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }
    virtual void homeY();
    virtual void moveDown(int32_t n);
    virtual void homeX();
    // Prints the text at the position in FONT8; the position stays.
    virtual void print(const char* text);
    // The size of the text's first count characters in FONT8 (8 by 8 a character without the
    // font). The text is ended after count characters during the call: it must be writable.
    virtual void getTextExtent(int32_t& width, int32_t& height, char* text, int32_t count);

    int32_t getX() const { return x; }
    int32_t getY() const { return y; }

  private:
    int32_t homeXPos = 0;
    int32_t homeYPos = 0;
    int32_t x = 0;
    int32_t y = 0;
};
