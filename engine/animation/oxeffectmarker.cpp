// The wireframe material of the effect nodes' markers.
#include "oxeffectmarker.h"

#include "oxmaterial.h"
#include "oxrendercontext.h"

#include "oxlockstep.h"

// The material is a local gone on return, so callers draw their lines straight after this, before
// selecting another material.
void oxSelectMarkerMaterial(oxCRenderContext* ctx, const oxCColour& colour) {
    oxCMaterial material(true);
    material.setGeometryMode(OX_GEOMETRY_WIREFRAME);
    material.setCullingMode(OX_CULLING_OFF);
    material.setColour(colour);
    material.select();
    ctx->setClipping(1, 255);
}
