// The path markers (see pathmarkers.h).
#include "ingame/pathmarkers.h"

#include "oxcolour.h"
#include "oxnode.h"
#include "oxpath.h"
#include "oxscene.h"
#include "shell/c3dengine.h"
#include "shell/gateway.h"
#include "world/comandob.h"
#include "world/drawnobj.h"

#include <cmath>
#include <vector>

#include "oxlockstep.h"

namespace {

constexpr int kMarkerModel = 252; // "w_shot_disrupter.oxs"
constexpr float kLoopSeconds = 3.0f;

oxCList<oxCList<commandObj*>*> markerGroups;
oxCList<oxCPath*> markerPaths;

oxCPath* makeMarkerPath() {
    auto* path = static_cast<oxCPath*>(oxCNode::createNode(OX_NODE_TYPE_PATH));
    if (!path)
        return nullptr;
    if (the3dEngine && the3dEngine->scene)
        the3dEngine->scene->addChild(path);
    // Without its model the loop is still laid; nothing travels round it.
    if (oxCNode* model = the3dEngine ? the3dEngine->createModel(0.0f, 0.0f, 0.0f, kMarkerModel,
                                                                oxCColour(0, 0, 0, 255))
                                     : nullptr)
        model->relink(path);
    path->clearOption(OX_NODE_HIDDEN);
    path->setOption(OX_NODE_ON_GROUND);
    path->setMode(oxANIMATOR_LOOPFORWARD);
    path->setDuration(kLoopSeconds);
    return path;
}

oxCVector3d positionOf(commandObj* unit) {
    const objpos& at = unit->position;
    return oxCVector3d(at.x, at.y, at.z);
}

// How far the angles a and b lie apart round the circle, as the loop's choice measures it.
float angleApart(float angle, float a) {
    float d = std::fabs(angle - a);
    if (d >= 180.0f)
        d = a <= angle ? a + 360.0f - angle : angle + 360.0f - a;
    return d;
}

void layLoop(oxCPath* path, const oxCList<commandObj*>& group) {
    path->clearAllWaypoints();
    const int n = group.count;
    oxCVector3d centre(0.0f, 0.0f, 0.0f);
    for (int j = 0; j < n; ++j)
        centre += positionOf(group[j]);
    centre /= float(n);
    std::vector<float> angles(size_t(n), 0.0f);
    for (int j = 0; j < n; ++j)
        angles[size_t(j)] = direction::headingBetweenVectors(centre, positionOf(group[j]));

    const auto reach = [&](int j, const oxCVector3d& dir) {
        oxCVector3d offset = dir;
        offset *= group[j]->getVisibleRange();
        return positionOf(group[j]) + offset;
    };
    const float step = 360.0f / float(2 * n + 4);
    for (float a = 0.0f; a < 360.0f; a += step) {
        oxCVector3d dir;
        dir.fromAngles(0.0f, a);
        int best = -1;
        float bestDiff = 360.0f;
        for (int j = 0; j < n; ++j) {
            const float d = angleApart(angles[size_t(j)], a);
            if (d >= bestDiff)
                continue;
            // Between two candidates the one whose reach lies farther from the centre wins.
            if (best < 0 ||
                (reach(j, dir) - centre).length() >= (reach(best, dir) - centre).length()) {
                best = j;
                bestDiff = d;
            }
        }
        path->insertWaypoint(0);
        path->setWaypointPosition(0, reach(best, dir));
    }
    // The first waypoint repeats the last, so that the loop closes.
    path->insertWaypoint(0);
    path->setWaypointPosition(0, path->getWaypointPosition(path->getNumWaypoints() - 1));
    path->clearFlag(OX_PATH_HIDE_LINES);
    path->setFlag(OX_PATH_SPLINE);
    path->clearOption(OX_NODE_HIDDEN);
    path->setProportionalTime();
    path->update();
}

void discardGroups() {
    while (markerGroups.count > 0) {
        oxCList<commandObj*>* group = markerGroups[0];
        while (group->count > 0) {
            (*group)[0]->markerGroup = nullptr;
            group->removeAt(0);
        }
        markerGroups.removeAt(0);
        delete group;
    }
}

} // namespace

oxCList<commandObj*>* addPathMarkerGroup() {
    auto* group = new oxCList<commandObj*>();
    if (markerGroups.add(group) < 0) {
        delete group;
        return nullptr;
    }
    return group;
}

void updatePathMarkers() {
    int index = 0;
    for (int g = 0; g < markerGroups.count; ++g) {
        const oxCList<commandObj*>& group = *markerGroups[g];
        if (group.count == 0)
            continue;
        if (index >= markerPaths.count) {
            oxCPath* fresh = makeMarkerPath();
            if (!fresh || markerPaths.add(fresh) < 0) {
                delete fresh;
                break;
            }
        }
        layLoop(markerPaths[index++], group);
    }
    discardGroups();
}

void clearPathMarkers() {
    discardGroups();
    for (int i = 0; i < markerPaths.count; ++i) {
        markerPaths[i]->unlink();
        delete markerPaths[i];
    }
    markerPaths.count = 0;
}

const oxCList<oxCPath*>& pathMarkerPaths() {
    return markerPaths;
}
