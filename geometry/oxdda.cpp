// The 3-D grid walk.
#include "oxdda.h"

oxCDDA3d::oxCDDA3d()
    : x(0), y(0), z(0), dx(0), dy(0), dz(0), stepsLeft(-1), sx(1), sy(1), sz(1), eYX(0), eZX(0),
      eYZ(0), ax(0), ay(0), az(0), ax2(0), ay2(0), az2(0) {}

void oxCDDA3d::setEndPoints(int x0, int y0, int z0, int x1, int y1, int z1) {
    // The error terms grow to about three times the longest delta; refuse walks whose
    // arithmetic would leave 32 bits (no grid is that large) instead of overflowing.
    const int64_t limit = int64_t(1) << 29;
    const int64_t ldx = int64_t(x1) - x0, ldy = int64_t(y1) - y0, ldz = int64_t(z1) - z0;
    const int64_t lsum = (ldx < 0 ? -ldx : ldx) + (ldy < 0 ? -ldy : ldy) + (ldz < 0 ? -ldz : ldz);
    if (lsum > limit) {
        *this = oxCDDA3d();
        return;
    }
    x = x0;
    y = y0;
    z = z0;
    dx = int32_t(ldx);
    dy = int32_t(ldy);
    dz = int32_t(ldz);
    sx = dx > 0 ? 1 : -1;
    sy = dy > 0 ? 1 : -1;
    sz = dz > 0 ? 1 : -1;
    ax = dx < 0 ? -dx : dx;
    ay = dy < 0 ? -dy : dy;
    az = dz < 0 ? -dz : dz;
    ax2 = 2 * ax;
    ay2 = 2 * ay;
    az2 = 2 * az;
    eYX = ay - ax;
    eZX = az - ax;
    eYZ = ay - az;
    stepsLeft = ax + ay + az;
}

bool oxCDDA3d::getNext(int& outX, int& outY, int& outZ) {
    if (stepsLeft < 0)
        return false;
    outX = x;
    outY = y;
    outZ = z;
    if (eYX < 0 && eZX < 0) {
        x += sx;
        eYX += ay2;
        eZX += az2;
    } else if (eYX < 0 || eYZ < 0) {
        // eYX < 0 with eZX >= 0, or eYX >= 0 with eYZ < 0: both step along z.
        z += sz;
        eZX -= ax2;
        eYZ += ay2;
    } else {
        y += sy;
        eYX -= ax2;
        eYZ -= az2;
    }
    --stepsLeft;
    return true;
}
