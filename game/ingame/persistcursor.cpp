// The order-target marker and the persistent cursors (see persistcursor.h).
#include "ingame/persistcursor.h"

#include "oxbox.h"
#include "oxcolour.h"
#include "oxnode.h"
#include "shell/c3dengine.h"
#include "shell/gateway.h"
#include "world/objecthandler.h"

#include <cmath>

#include "oxlockstep.h"

oxCNode* persistantCursor::markerNode = nullptr;
persistantBuildCursor* persistantBuildCursor::current = nullptr;
objpos persistantBuildCursor::lastPosition;
persistantBuildCursor3D* buildCursorChain = nullptr;

namespace {
constexpr int32_t kWallTower = 39;
} // namespace

void createTargetMarker() {
    persistantCursor::createMarker();
}

void hideTargetMarker() {
    persistantCursor::updateMarker();
}

void deleteTargetMarker() {
    persistantCursor::releaseMarker();
}

persistantCursor::persistantCursor(const objpos& position) : game_object(nullptr, kMarkerType) {
    setPositionFrom(position);
    if (theObjectHandler)
        theObjectHandler->addLast(this);
}

void persistantCursor::createMarker() {
    if (!the3dEngine)
        return;
    markerNode = the3dEngine->createModel(0.0f, 0.0f, 0.0f, kMarkerType, oxCColour(0, 0, 0, 255));
    if (markerNode)
        markerNode->setOption(OX_NODE_HIDDEN);
}

void persistantCursor::releaseMarker() {
    if (markerNode && the3dEngine)
        the3dEngine->freeModel(markerNode, 1);
    markerNode = nullptr;
}

void persistantCursor::updateMarker() {
    hideMarker();
}

void persistantCursor::showMarkerAt(const objpos& position) {
    if (!markerNode)
        return;
    markerNode->clearOption(OX_NODE_HIDDEN);
    markerNode->setTranslation(oxCVector3d(position.x, position.y, position.z), OX_TRANSFORM_SET);
}

void persistantCursor::hideMarker() {
    if (markerNode)
        markerNode->setOption(OX_NODE_HIDDEN);
}

int persistantCursor::markPosition(const objpos&, int32_t) {
    return 0;
}

int persistantCursor::markTarget(int32_t, int32_t) {
    return 0;
}

persistantBuildCursor::persistantBuildCursor(const objpos& position, sob* unit) : drawnObj(0) {
    cursorPosition = position;
    if (!unit) {
        lastPosition = position;
        current = this;
    } else if (current && position.x == lastPosition.x && position.z == lastPosition.z) {
        current = nullptr;
    }
}

persistantBuildCursor3D::persistantBuildCursor3D(const objpos& position, int32_t type, sob* owner)
    : persistantBuildCursor(position, owner), unit(owner), objectType(type) {
    width = depth = 1;
    cursorPosition = objpos(std::trunc(position.x), 0.0f, std::trunc(position.z));
    if (type != kWallTower && the3dEngine) {
        if (oxCNode* model = the3dEngine->createModel(position.x, position.y, position.z, type,
                                                      oxCColour(255, 255, 255, 255))) {
            const oxCBox3d box = model->getGlobalBoundingBox(false);
            if (!box.isEmpty()) {
                width = int32_t(std::ceil(box.getMaxX()) - std::floor(box.getMinX()));
                depth = int32_t(std::ceil(box.getMaxZ()) - std::floor(box.getMinZ()));
                cursorPosition = objpos(std::floor(box.getMinX()), 0.0f, std::floor(box.getMinZ()));
            }
            the3dEngine->freeModel(model, 1);
        }
    }
    persistantBuildCursor3D** end = &buildCursorChain;
    while (*end)
        end = &(*end)->next;
    *end = this;
}

persistantBuildCursor3D::~persistantBuildCursor3D() {
    for (persistantBuildCursor3D** p = &buildCursorChain; *p; p = &(*p)->next)
        if (*p == this) {
            *p = next;
            break;
        }
    if (current == this)
        current = nullptr;
}
