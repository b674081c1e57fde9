// A planar convex polygon of at most eight points with a cached normal, and its ray and
// segment intersection tests.
#pragma once

#include "oxvector.h"

class oxCPolygon3d {
  public:
    static constexpr int maxPoints = 8;

    oxCPolygon3d() : count(0), normalValid(false) {}
    oxCPolygon3d(const oxCVector3d& p0, const oxCVector3d& p1, const oxCVector3d& p2);
    oxCPolygon3d(const oxCVector3d& p0, const oxCVector3d& p1, const oxCVector3d& p2,
                 const oxCVector3d& p3);
    // Adds the first n points (at most eight are kept).
    oxCPolygon3d(int n, const oxCVector3d* points);

    void clear() {
        count = 0;
        normalValid = false;
    }
    // Appends p; a ninth point is refused (false) and the polygon stays as it was.
    bool addPoint(const oxCVector3d& p);
    oxCVector3d& getPoint(int i) { return points[i]; }
    const oxCVector3d& getPoint(int i) const { return points[i]; }
    int getNumPoints() const { return count; }

    // unit((p2 - p1) ^ (p1 - p0)), computed on first use; stays as stored with fewer than three
    // points.
    const oxCVector3d& getNormal() const;

    // Meets the ray origin + t * dir with the polygon. t is written as soon as the plane is
    // met (also when the hit point then lies outside); edge is the index of the nearest edge
    // closer to the hit than margin, -1 when none; hit is written only on success.
    bool intersectRay(const oxCVector3d& origin, const oxCVector3d& dir, float& t, int& edge,
                      float margin, oxCVector3d& hit) const;
    // Meets the segment a .. b (both ends inclusive); hit is written only on success.
    bool intersectLine(const oxCVector3d& a, const oxCVector3d& b, oxCVector3d& hit) const;

    // A triangle's normal and the outward directions of its three edges, as intersectRay
    // computes them: a triangle that many rays meet (the terrain's line of sight) takes them
    // once.
    struct triangleFrame {
        oxCVector3d normal;
        oxCVector3d outward[3];
    };
    // Of the first three points (three are needed).
    triangleFrame frameOfTriangle() const;
    // intersectRay of the triangle p0, p1, p2 with its frame: the same answers.
    static bool intersectTriangle(const oxCVector3d& p0, const oxCVector3d& p1,
                                  const oxCVector3d& p2, const triangleFrame& frame,
                                  const oxCVector3d& origin, const oxCVector3d& dir, float& t,
                                  int& edge, float margin, oxCVector3d& hit);

  private:
    int count;
    oxCVector3d points[maxPoints];
    mutable oxCVector3d normal;
    mutable bool normalValid;
};
