// Axis-aligned boxes: oxCBox3d, the bounding box with an explicit empty state, and oxCBox2d,
// a rectangle of screen or map coordinates without one. Both keep min <= max per axis.
#pragma once

#include "oxvector.h"

#include <iosfwd>

class oxCBox3d {
  public:
    // Empty.
    oxCBox3d() { reset(); }
    oxCBox3d(float minX, float minY, float minZ, float maxX, float maxY, float maxZ);
    oxCBox3d(const oxCVector3d& min, const oxCVector3d& max);

    // Empty, limits (0, 0, 0).
    void reset();

    const oxCVector3d& getMin() const { return min; }
    const oxCVector3d& getMax() const { return max; }
    float getMinX() const { return min.x; }
    float getMinY() const { return min.y; }
    float getMinZ() const { return min.z; }
    float getMaxX() const { return max.x; }
    float getMaxY() const { return max.y; }
    float getMaxZ() const { return max.z; }
    // Min limits rounded down, max limits rounded up.
    int getIntMinX() const;
    int getIntMinY() const;
    int getIntMinZ() const;
    int getIntMaxX() const;
    int getIntMaxY() const;
    int getIntMaxZ() const;
    // These read the limits whatever the empty flag says: test isEmpty first.
    oxCVector3d getCentre() const { return (min + max) / 2.0f; }
    oxCVector3d getSize() const { return max - min; }

    void setMin(float x, float y, float z) { setMin(oxCVector3d(x, y, z)); }
    void setMin(const oxCVector3d& v);
    void setMax(float x, float y, float z) { setMax(oxCVector3d(x, y, z)); }
    void setMax(const oxCVector3d& v);
    void setSize(float x, float y, float z) { setSize(oxCVector3d(x, y, z)); }
    void setSize(const oxCVector3d& v);
    void addOffset(const oxCVector3d& v);

    bool isEmpty() const { return empty; }

    oxCBox3d& operator+=(const oxCVector3d& point);
    oxCBox3d& operator+=(const oxCBox3d& box);

    void sort_limits();

    // Both limits inclusive; an empty box contains nothing.
    bool contains(const oxCVector3d& point) const;
    bool contains(const oxCBox3d& box) const;
    // Touching boxes overlap.
    bool overlaps(const oxCBox3d& box) const;
    void enlarge(float d);
    float getVolume() const;
    // Distance from the origin to the farthest corner.
    float getRadius() const;

    friend std::istream& operator>>(std::istream& is, oxCBox3d& box);

  private:
    oxCVector3d min;
    oxCVector3d max;
    bool empty;
};

oxCBox3d operator|(const oxCBox3d& a, const oxCBox3d& b);
oxCBox3d operator&(const oxCBox3d& a, const oxCBox3d& b);
std::ostream& operator<<(std::ostream& os, const oxCBox3d& box);

class oxCBox2d {
  public:
    oxCBox2d() {}
    oxCBox2d(float minX, float minY, float maxX, float maxY);
    oxCBox2d(const oxCVector2d& min, const oxCVector2d& max);

    const oxCVector2d& getMin() const { return min; }
    const oxCVector2d& getMax() const { return max; }
    oxCVector2d getCentre() const {
        return oxCVector2d((min.x + max.x) / 2.0f, (min.y + max.y) / 2.0f);
    }
    oxCVector2d getSize() const { return max - min; }

    void setMin(float x, float y) { setMin(oxCVector2d(x, y)); }
    void setMin(const oxCVector2d& v);
    void setMax(float x, float y) { setMax(oxCVector2d(x, y)); }
    void setMax(const oxCVector2d& v);
    void setSize(float x, float y) { setSize(oxCVector2d(x, y)); }
    void setSize(const oxCVector2d& v);

    // There is no empty state: growing a default rectangle keeps the origin inside.
    oxCBox2d& operator+=(const oxCVector2d& point);
    oxCBox2d& operator+=(const oxCBox2d& box);

    void sort_limits();
    // A single point; a rectangle of zero width but some height is not empty.
    bool isEmpty() const { return min.x == max.x && min.y == max.y; }
    bool contains(const oxCVector2d& p) const;
    // Max edge excluded.
    bool containsNGE(const oxCVector2d& p) const;
    // The overlap, (0, 0) .. (0, 0) when there is none; rectangles that only touch have none.
    oxCBox2d intersect(const oxCBox2d& other) const;

    friend std::istream& operator>>(std::istream& is, oxCBox2d& box);

  private:
    oxCVector2d min;
    oxCVector2d max;
};

std::ostream& operator<<(std::ostream& os, const oxCBox2d& box);
