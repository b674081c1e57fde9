// An integer walk through the cells of a 3-D grid from one cell to another, one face step at
// a time (a 3-D Bresenham line); used to step a ray through the terrain grid.
#pragma once

#include <cstdint>

class oxCDDA3d {
  public:
    // No walk: getNext answers false until setEndPoints.
    oxCDDA3d();

    void setEndPoints(int x0, int y0, int z0, int x1, int y1, int z1);
    // Writes the current cell and advances; false once the end cell has been given.
    bool getNext(int& x, int& y, int& z);

  private:
    int32_t x, y, z;
    int32_t dx, dy, dz;
    int32_t stepsLeft;
    int32_t sx, sy, sz;
    int32_t eYX, eZX, eYZ;
    int32_t ax, ay, az;
    int32_t ax2, ay2, az2;
};
