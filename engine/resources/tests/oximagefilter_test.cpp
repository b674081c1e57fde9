// oxCImageFilter: the 3x3 convolution through an image's pixel read and write, its in-place
// column order, edge pixels and a zero divisor.
#include "oximage.h"
#include "oximagefilter.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

// A driver image reduced to what the filter uses: a grid of colours.
class GridImage : public oxCImage {
  public:
    GridImage(int w, int h)
        : oxCImage(nullptr, oxCName("grid")), width(w), height(h), pixels(size_t(w * h)) {}
    ~GridImage() = default;

    oxCColour& at(int x, int y) { return pixels[size_t(y * width + x)]; }

    void setSize(int, int) override {}
    uint32_t fill(const oxCColour&) override { return 0; }
    int getWidth() override { return width; }
    int getHeight() override { return height; }
    void* lock() override { return pixels.data(); }
    void convert(oxImagePixelFormat, oxCPalette*) override {}
    oxImagePixelFormat getPixelFormat() override { return OX_PIXEL_A8R8G8B8; }
    oxCColour getPixel(int x, int y) override {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return oxCColour(0, 0, 0, 0);
        return at(x, y);
    }
    void setIndex(int, int, uint8_t) override {}
    void setPixel(int x, int y, const oxCColour& c) override {
        if (x >= 0 && y >= 0 && x < width && y < height)
            at(x, y) = c;
    }
    void setColourKey(bool, const oxCColour&) override {}
    void setOrigin(int, int) override {}
    oxCPalette* getPalette() override { return nullptr; }
    bool hasAlpha() override { return true; }
    bool reservedQuery14() override { return false; }
    bool load(const char*, oxImagePixelFormat, bool) override { return false; }
    bool loadMemory(const void*, int, oxImagePixelFormat) override { return false; }
    bool save(const char*) override { return false; }
    void draw(int, int) override {}
    void drawSection(int, int, int, int, int, int) override {}
    int32_t grabScreen(int, int) override { return 0; }
    void reserved21(int, int) override {}
    void halveFrom(oxCImage*) override {}
    void convertFrom(oxCImage*) override {}
    void extractRows(oxCImage*, int, int) override {}

  private:
    int width, height;
    std::vector<oxCColour> pixels;
};

oxCMatrix3d kernel(float left, float centre, float above = 0) {
    return oxCMatrix3d(0, above, 0, left, centre, 0, 0, 0, 0);
}

} // namespace

TEST(oxCImageFilter, TheCentreWeightAloneKeepsTheColoursAndMakesThemOpaque) {
    GridImage image(3, 2);
    image.at(1, 1) = oxCColour(10, 20, 30, 7);
    image.at(2, 0) = oxCColour(200, 100, 50, 0);
    oxCImageFilter(&image).apply(kernel(0, 1), 1);
    EXPECT_EQ(image.at(1, 1), oxCColour(10, 20, 30, 255));
    EXPECT_EQ(image.at(2, 0), oxCColour(200, 100, 50, 255));
    // Halving: integer division of the 256-scaled sums.
    oxCImageFilter(&image).apply(kernel(0, 1), 2);
    EXPECT_EQ(image.at(2, 0), oxCColour(100, 50, 25, 255));
    oxCImageFilter(&image).apply(kernel(0, 3), 1); // sums above 255 are held at 255
    EXPECT_EQ(image.at(2, 0), oxCColour(255, 150, 75, 255));
}

TEST(oxCImageFilter, WorksInPlaceColumnByColumnWithEdgesRepeated) {
    // Each pixel takes its left neighbour: the left column reads itself (edge), and each
    // further column reads the column already filtered, so the first column spreads right.
    GridImage image(4, 2);
    for (int x = 0; x < 4; ++x) {
        image.at(x, 0) = oxCColour(x * 10, 0, 0, 255);
        image.at(x, 1) = oxCColour(0, x * 10 + 1, 0, 255);
    }
    oxCImageFilter(&image).apply(kernel(1, 0), 1);
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(image.at(x, 0), oxCColour(0, 0, 0, 255)) << x;
        EXPECT_EQ(image.at(x, 1), oxCColour(0, 1, 0, 255)) << x;
    }
    // Each pixel takes the one above: within a column the top value runs down.
    GridImage column(1, 3);
    column.at(0, 0) = oxCColour(5, 5, 5, 255);
    column.at(0, 1) = oxCColour(9, 9, 9, 255);
    column.at(0, 2) = oxCColour(1, 1, 1, 255);
    oxCImageFilter(&column).apply(kernel(0, 0, 1), 1);
    for (int y = 0; y < 3; ++y)
        EXPECT_EQ(column.at(0, y), oxCColour(5, 5, 5, 255)) << y;
}

TEST(oxCImageFilter, AZeroDivisorOrNoImageChangesNothing) {
    GridImage image(2, 2);
    image.at(0, 0) = oxCColour(1, 2, 3, 4);
    oxCImageFilter(&image).apply(kernel(0, 1), 0.001f); // 0 in units of 1/256
    oxCImageFilter(&image).apply(kernel(0, 1), std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(image.at(0, 0), oxCColour(1, 2, 3, 4));
    oxCImageFilter none;
    none.apply(kernel(0, 1), 1);
    EXPECT_EQ(none.getImage(), nullptr);
}
