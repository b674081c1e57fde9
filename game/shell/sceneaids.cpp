// The aids drawn on the ground each rendered frame: the building placement grid and the
// footprints of the persistent build cursors.
#include "shell/sceneaids.h"

#include "ingame/persistcursor.h"
#include "ingame/placement.h"
#include "oxmaterial.h"
#include "oxnode.h"
#include "oxrendercontext.h"
#include "oxvertex.h"
#include "shell/c3dengine.h"
#include "shell/camera.h"
#include "shell/camlist.h"
#include "shell/gateway.h"
#include "shell/jx.h"
#include "world/drawnobj.h"

#include <vector>

#include "oxlockstep.h"

namespace {

// The lifts raise the drawn quads above the sampled ground height, so that they do not lie in the
// same plane as the terrain.
constexpr float kGridLift = 0.3f;
constexpr uint8_t kGridAlpha = 33;
constexpr float kCursorLift = 0.03f;
constexpr float kCursorOpacity = 0.55f;

oxCVertex vertexAt(const oxCVector3d& at, const oxCColour& colour) {
    oxCVertex v;
    v.setCoords(at);
    v.setColour(colour, true);
    return v;
}

} // namespace

void C3dEngine::drawPlacementGrid() {
    const placementGridState& g = placementGrid;
    // The size and colour checks come before any use: the lattice size below needs positive
    // counts, and each cell reads its colour from the array.
    if (!g.show || GAME_STATE == GAME_PAUSED || GAME_STATE == GAME_END_STATS || !context ||
        g.rows <= 0 || g.columns <= 0 || !g.colours)
        return;
    const int across = g.columns + 1;
    // Cells share their corners, so each ground height is asked once: 2 rows of 3 columns need 3 *
    // 4 = 12 points.
    std::vector<oxCVector3d> lattice(size_t((g.rows + 1) * across));
    for (int r = 0; r <= g.rows; ++r)
        for (int c = 0; c <= g.columns; ++c) {
            const float x = g.originX + float(c) * g.spacing;
            const float z = g.originZ + float(r) * g.spacing;
            lattice[size_t(r * across + c)] = oxCVector3d(x, getGroundHeight(x, z) + kGridLift, z);
        }
    context->setDepthMode(4);
    // The materials live for the call: the render context may be closed between frames.
    oxCMaterial material;
    material.setShadingMode(OX_SHADING_VERTEX);
    material.setAlphaMode(OX_ALPHA_VERTEX);
    material.setCullingMode(OX_CULLING_OFF);
    // The origin takes part in the diagonal's parity. At a spacing of 1, the cell at x = 11 is c =
    // 1 from origin 10 and c = 0 from origin 11: both sums are 11, so its split does not flip as
    // the grid moves.
    const int originX = int(g.originX);
    const int originZ = int(g.originZ);
    for (int r = 0; r < g.rows; ++r)
        for (int c = 0; c < g.columns; ++c) {
            // Four bytes a cell, row after row: with 5 columns, row 1, column 2 starts at 4 * (1 *
            // 5 + 2) = 28. The alpha is written back into the shared array, so drawing changes the
            // fourth byte of each cell.
            uint8_t* bytes = g.colours + 4 * (r * g.columns + c);
            bytes[3] = kGridAlpha;
            const oxCColour colour(bytes[0], bytes[1], bytes[2], bytes[3]);
            material.setColour(colour);
            material.setOpacityOverride(float(kGridAlpha) / 255.0f);
            material.select();
            oxCVertex corners[4] = {vertexAt(lattice[size_t(r * across + c)], colour),
                                    vertexAt(lattice[size_t(r * across + c + 1)], colour),
                                    vertexAt(lattice[size_t((r + 1) * across + c + 1)], colour),
                                    vertexAt(lattice[size_t((r + 1) * across + c)], colour)};
            // Neighbouring cells split along opposite diagonals, like a chessboard.
            const int first = ((c + originX) ^ (r + originZ)) & 1;
            // Starting at corner 0 or 1 keeps the order around the cell, 0-1-2-3 or 1-2-3-0, and
            // changes only the diagonal.
            context->drawQuad3d(corners[first], corners[(first + 1) % 4], corners[(first + 2) % 4],
                                corners[(first + 3) % 4]);
        }
}

void C3dEngine::drawBuildCursors() {
    if (!context || !buildCursorChain)
        return;
    const oxCColour grey(128, 128, 128, 255);
    oxCMaterial material;
    material.setColour(grey);
    material.setShadingMode(OX_SHADING_OFF);
    material.setOpacity(kCursorOpacity);
    material.select();
    // One material, selected before the loop, serves the whole chain, so nothing inside may select
    // another.
    for (persistantBuildCursor3D* cursor = buildCursorChain; cursor; cursor = cursor->next) {
        const float x0 = cursor->cursorPosition.x;
        const float z0 = cursor->cursorPosition.z;
        // Each corner takes its own ground height, so the footprint bends with the terrain and
        // adjoining cells meet without gaps.
        auto at = [&](int i, int j) {
            const float x = x0 + float(i);
            const float z = z0 + float(j);
            return vertexAt(oxCVector3d(x, getGroundHeight(x, z) + kCursorLift, z), grey);
        };
        // The footprint grows from cursorPosition towards larger x and z in cells of one unit; a
        // width or depth of 0 draws nothing.
        for (int j = 0; j < cursor->depth; ++j)
            for (int i = 0; i < cursor->width; ++i)
                context->drawQuad3d(at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1));
    }
}

namespace {
// The player's camera: the head of the level's camera list.
camera* playerCamera() {
    return the3dEngine && the3dEngine->cameraList ? the3dEngine->cameraList->getCamera() : nullptr;
}
// The speed the centring asks for; the camera glides at its own pace.
constexpr float kCentringSpeed = 10.0f;
} // namespace

// An object without a node has no position to go to and leaves the camera alone.
void centreCameraOn(drawnObj* object) {
    if (object && object->getNode())
        centreCameraAt(object->getNode()->getPosition());
}

void centreCameraAt(const oxCVector3d& point) {
    if (camera* c = playerCamera())
        c->moveTo(point, kCentringSpeed);
}

void centreCameraAtXYZ(float x, float y, float z) {
    centreCameraAt(oxCVector3d(x, y, z));
}
