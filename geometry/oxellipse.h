// An ellipse record: centre and radii. It carries data only.
#pragma once

class oxCEllipse {
  public:
    float centreX = 0.0f;
    float centreY = 0.0f;
    float radiusX = 0.0f;
    float radiusY = 0.0f;
};
