// A cubic Hermite curve through control points, each with a relative time, with
// Catmull-Rom tangents rebuilt after every edit; the path node moves animated nodes along it.
#pragma once

#include "oxvector.h"

#include <cstdint>
#include <vector>

// Stored with each point and handed back; it does not shape the curve.
enum oxSplinePointMode : int32_t { OX_SPLINE_POINT_DEFAULT = 0 };

struct oxSplinePoint {
    oxCVector3d position;
    oxCVector3d tangent;
    oxSplinePointMode mode = OX_SPLINE_POINT_DEFAULT;
    float relativeTime = 0.0f;
};

class oxCSpline3d {
  public:
    oxCSpline3d() : length(0.0f) {}
    oxCSpline3d(const oxCSpline3d&) = default;
    oxCSpline3d& operator=(const oxCSpline3d&) = default;
    virtual ~oxCSpline3d() = default;

    // No points, length 0; the storage stays allocated.
    void clear();
    int getNumPoints() const { return int(points.size()); }
    // Chord length: the sum of the distances between consecutive points.
    float getLength() const { return length; }

    // Inserts before point i (i = count appends); other indexes insert nothing. Always true.
    bool insertPoint(int i, const oxCVector3d& position);
    // Removes point i when it exists.
    void removePoint(int i);

    // Point indexes below are not checked: keep them within 0 .. count - 1.
    void setPos(int i, const oxCVector3d& position);
    const oxCVector3d& getPos(int i) const { return points[size_t(i)].position; }
    const oxCVector3d& getTangent(int i) const { return points[size_t(i)].tangent; }
    void setRelativeTime(int i, float t);
    float getRelativeTime(int i) const { return points[size_t(i)].relativeTime; }
    void setMode(int i, oxSplinePointMode mode);
    oxSplinePointMode getMode(int i) const { return points[size_t(i)].mode; }

    // Times i / (count - 1).
    void setLinearTime();
    // Rebuilds only: the path node writes chord-proportional times itself.
    void setProportionalTime();

    // Position, first and second derivative at relative time t.
    oxCVector3d getInterpolatedPos(float t) const;
    oxCVector3d getInterpolatedDir(float t) const;
    oxCVector3d getInterpolatedBank(float t) const;

  private:
    void rebuild();
    // The segment holding t and the local parameter u on it.
    int findSegment(float t, float& u) const;

    std::vector<oxSplinePoint> points;
    float length;
};

// A declared type without behaviour; its one member is free for its user.
class oxCSpline2d {
  public:
    int32_t value = 0;
};
