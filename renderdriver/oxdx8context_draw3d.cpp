// The render context's 3-D drawing: lines, triangle batches, quads, meshes, particles and
// sprites with the current material. Not drawn yet: every operation here draws nothing, and
// there are no drawing tables to rebuild with the device buffers.
#include "oxdx8context.h"

void oxCDX8RenderContext::rebuildDrawTables() {}

void oxCDX8RenderContext::drawPoint3d(const oxCVertex&) {}

void oxCDX8RenderContext::drawLine3d(const oxCVertex&, const oxCVertex&) {}

void oxCDX8RenderContext::addTriangle3d(const oxCVertex&, const oxCVertex&, const oxCVertex&) {}

void oxCDX8RenderContext::beginTriangles3d() {}

void oxCDX8RenderContext::endTriangles3d() {}

void oxCDX8RenderContext::drawQuad3d(const oxCVertex&, const oxCVertex&, const oxCVertex&,
                                     const oxCVertex&) {}

void oxCDX8RenderContext::drawMesh(oxCMesh*) {}

void oxCDX8RenderContext::drawParticles(int, const oxCDeviceParticle*, int, int, int, int) {}

void oxCDX8RenderContext::drawSprite(float, float, float, float, const oxCVector2d*,
                                     const oxCVector2d*, const oxCVector2d*, const oxCVector2d*,
                                     const oxCColour*) {}

void oxCDX8RenderContext::flushTriangles() {}
