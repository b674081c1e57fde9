// An ellipse record: centre and radii. It carries data only.
#ifndef OXELLIPSE_H
#define OXELLIPSE_H

class oxCEllipse {
public:
    float centreX = 0.0f;
    float centreY = 0.0f;
    float radiusX = 0.0f;
    float radiusY = 0.0f;
};

#endif
