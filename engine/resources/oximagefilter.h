// oxCImageFilter: a 3x3 convolution applied in place to a driver image. Kept as a tool; the
// game itself does not use it.
#pragma once

#include "oxmatrix.h"

class oxCImage;

class oxCImageFilter {
  public:
    explicit oxCImageFilter(oxCImage* target = nullptr) : image(target) {}

    void setImage(oxCImage* target) { image = target; }
    oxCImage* getImage() const { return image; }

    // weights (row = y offset + 1, column = x offset + 1) and divisor, both taken times 256
    // in integers. Each pixel becomes the weighted sum of its neighbours' red, green and blue
    // divided by the divisor, opaque. Pixels go column by column from the left, each column
    // from the top, writing in place, so the neighbours to the left and above are already
    // filtered. Neighbours outside the image repeat the nearest edge pixel. Nothing happens
    // without an image or when the divisor is 0 in those units.
    void apply(const oxCMatrix3d& weights, float divisor);

  private:
    oxCImage* image;
};
