// Per-frame effect housekeeping: deferred returns, the end-of-frame clean-up of finished effects,
// the scene reset, the selected unit's route display, its order markers and the rally line.
#include "buildings/effectcleanup.h"

#include "buildings/effectmodels.h"
#include "buildings/nodeutil.h"
#include "buildings/powerup.h"
#include "buildings/weatherlightning.h"
#include "players/orders.h"
#include "shell/c3dengine.h"
#include "shell/gateway.h"
#include "world/apath.h"
#include "world/comandob.h"
#include "world/objindex.h"
#include "world/sob.h"

#include "oxcolour.h"
#include "oxemitter.h"
#include "oxexploder.h"
#include "oxlist.h"
#include "oxmap.h"
#include "oxmaterial.h"
#include "oxnode.h"
#include "oxnodeiterator.h"
#include "oxobject.h"
#include "oxpath.h"
#include "oxscene.h"
#include "oxtrailgenerator.h"
#include "world/objpos.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "oxlockstep.h"

namespace {

// Keeps borrowed effect nodes in file-level lists and gives them back once they have finished. The
// end-of-frame pass deletes the retired route path, returns the deferred nodes, polls exploders,
// hit emitters and trail holders, then runs the pickup spawner and rebuilds the order markers. The
// route display is a lifted copy of the selected unit's path with trails as its children; it is
// rebuilt when the route's ends change and stepped otherwise. The lists hold raw pointers, so they
// must be emptied when the scene goes.
constexpr int kMarkerModel = 315;
constexpr int kBeamModel = 287;
constexpr int kRouteTrailKey = 339; // "fx_tron.oxs"
constexpr float kMarkerAltitude = 0.2f;
constexpr float kRouteLift = 0.5f;

// Only stored here: deferModelFree appends whether or not this is set, so the choice between
// freeing and deferring lies with the caller.
bool deferring = false;
oxCList<oxCNode*> deferred;
oxCList<oxCNode*> holders;
oxCList<oxCNode*> markers;

// The route display.
oxCPath* displayPath = nullptr;
// Holds at most one retired path, which this file owns until deletePath.
oxCPath* previousPath = nullptr;
oxCNode* destinationMarker = nullptr;
apath* shownRoute = nullptr;
// Both ends are kept as the route gives them, before the display lift, so they can be compared
// with the route again next frame.
objpos firstWaypoint;
objpos lastWaypoint;

oxCNode* rallyBeam = nullptr;

C3dEngine* engineWithScene() {
    return the3dEngine && the3dEngine->scene ? the3dEngine : nullptr;
}

// A node outside any scene falls back on the engine's scene; the result is null only when neither
// exists.
oxCScene* sceneOf(oxCNode* node) {
    oxCScene* scene = node ? node->getScene() : nullptr;
    if (!scene && the3dEngine)
        scene = the3dEngine->scene;
    return scene;
}

oxCNode* firstOfType(oxCNode* root, oxNodeType type) {
    if (!root)
        return nullptr;
    oxCNodeIterator walk;
    walk.setRootNode(root);
    return walk.findFirst(type);
}

// Checks the node against its master model, then gives it back to the database.
void returnToDatabase(oxCNode* node, bool validate) {
    if (!node)
        return;
    // Data word 2 carries the index of the master to check against. Without an engine there is no
    // database to take the node, so it is deleted.
    if (C3dEngine* engine = the3dEngine) {
        if (validate)
            engine->database.validateAgainstOriginal(node, int(node->getData(2)), true);
        engine->database.freeModel(node);
    } else {
        delete node;
    }
}

void withdrawTrail(oxCTrailGenerator* trail) {
    if (oxCScene* scene = sceneOf(trail))
        scene->removeTrail(trail);
}

// The trails are taken out of the scene before their root goes back to the database, or the scene
// would still list trails of a returned node.
void withdrawTrails(oxCNode* root) {
    oxCScene* scene = sceneOf(root);
    if (!scene)
        return;
    nodeUtil::forEachNode(root, [scene](oxCNode* n) {
        if (n->getNodeType() == OX_NODE_TYPE_TRAILGEN)
            scene->removeTrail(static_cast<oxCTrailGenerator*>(n));
    });
}

// A node without an animator counts as finished, so it goes back at the first poll.
bool animationFinished(oxCNode* node) {
    oxCAnimator* animator = node ? node->getAnimator() : nullptr;
    return !animator || animator->isFinished();
}

// An exploder goes back once it went off, its fragments settled and its effect ran out.
bool exploderDone(oxCNode* node) {
    // The list can also hold effects that are not exploders, as playDeathEffects adds whatever
    // model it got; those are judged by their animation alone.
    auto* exploder = dynamic_cast<oxCExploder*>(node);
    if (!exploder)
        return animationFinished(node);
    // The exploded flag is tested as well as the fragment count, because an exploder that has not
    // gone off may have no active fragments either.
    if (!exploder->getFlag(OX_EXPLODER_EXPLODED) || exploder->getActiveFragments() != 0)
        return false;
    // A scaler is looked for first and a sprite only if there is none; with neither, settled
    // fragments are enough.
    oxCNode* effect = firstOfType(node, OX_NODE_TYPE_SCALER);
    if (!effect)
        effect = firstOfType(node, OX_NODE_TYPE_SPRITE);
    return !effect || animationFinished(effect);
}

void returnExploders() {
    oxCList<oxCNode*>& exploders = explodersInFlight();
    // Walking from the back lets removeAt drop an entry without shifting those still to be
    // visited. Null entries are dropped too.
    for (int i = exploders.count - 1; i >= 0; --i) {
        oxCNode* node = exploders[i];
        if (node && !exploderDone(node))
            continue;
        if (node) {
            withdrawTrails(node);
            // playDeathEffects sets a splash texture only for models flagged as over water, so it
            // is cleared here before the instance can be borrowed again.
            if (auto* exploder = dynamic_cast<oxCExploder*>(node))
                exploder->setSplashTexture(nullptr);
            nodeUtil::disableLights(node);
            returnToDatabase(node, true);
        }
        exploders.removeAt(i);
    }
}

void returnHitEmitters() {
    oxCList<oxCNode*>& emitters = hitEmittersInFlight();
    for (int i = emitters.count - 1; i >= 0; --i) {
        oxCNode* node = emitters[i];
        // With particles disabled, emitters go back at once, even if their animation is still
        // running.
        if (node && !oxCEmitter::particlesDisabled && !animationFinished(node))
            continue;
        if (node)
            returnToDatabase(node, true);
        emitters.removeAt(i);
    }
}

// The direct child is tried first to save a walk of the tree; a holder without a trail gives null
// and is returned at the next poll.
oxCTrailGenerator* holderTrail(oxCNode* holder) {
    oxCNode* first = holder->getFirstChild();
    if (first && first->getNodeType() == OX_NODE_TYPE_TRAILGEN)
        return static_cast<oxCTrailGenerator*>(first);
    return static_cast<oxCTrailGenerator*>(firstOfType(holder, OX_NODE_TYPE_TRAILGEN));
}

void returnTrailHolders() {
    for (int i = holders.count - 1; i >= 0; --i) {
        oxCNode* holder = holders[i];
        oxCTrailGenerator* trail = holder ? holderTrail(holder) : nullptr;
        if (trail && trail->getActiveTrails() > 0)
            continue;
        if (trail) {
            // The trail is emptied and leaves the scene before its holder goes back, so the next
            // borrower does not start with old samples.
            trail->reset();
            withdrawTrail(trail);
        }
        // Sprite holders skip the check against the master model.
        if (holder)
            returnToDatabase(holder, holder->getNodeType() != OX_NODE_TYPE_SPRITE);
        holders.removeAt(i);
    }
}

// Taking the pointer by reference lets it be nulled here, so no file-level variable is left
// pointing at a deleted path.
void deletePath(oxCPath*& path) {
    if (!path)
        return;
    path->unlink();
    delete path;
    path = nullptr;
}

// The display path leaves the screen; it is deleted at the end of the frame.
void retireDisplayPath() {
    if (!displayPath)
        return;
    displayPath->setOption(OX_NODE_HIDDEN);
    // Two retirements in one frame: the older one goes at once.
    if (previousPath && previousPath != displayPath)
        deletePath(previousPath);
    previousPath = displayPath;
    displayPath = nullptr;
}

// The first live object of the selection, the stale handles at its front dropped.
commandObj* firstSelected() {
    // This trims the shared selection list itself. Only the front is cleaned: a dead handle behind
    // a live first object stays.
    oxCList<uint32_t>& list = commandObj::selectionList;
    while (list.count > 0 && !obj_index_list::getObject(int32_t(list[0])))
        list.removeAt(0);
    return list.count > 0 ? obj_index_list::getObject(int32_t(list[0])) : nullptr;
}

bool isUnitType(int type) {
    // Types 1 to 9 are the robots and 10 to 31 the vehicles of deathExplosionKey; buildings start
    // at 32.
    return type >= 1 && type <= 31;
}

// The route the display may show: the selected unit's, ready and whole.
apath* shownRouteOf(commandObj* object) {
    // A unit waiting for its path has no finished route to show, so its path is not looked at.
    if (!object || !isUnitType(object->objType) || object->state == GS_WAIT_FOR_PATH)
        return nullptr;
    auto* unit = dynamic_cast<sob*>(object);
    apath* route = unit ? unit->path : nullptr;
    if (!route || !route->isReady() || (route->status.load() & 0x80) != 0)
        return nullptr;
    oxCPath* node = route->getPathNode();
    // The display's light count and duration are derived from this duration, so a route of zero
    // length in time is not shown.
    if (!node || node->getDuration() == 0.0f)
        return nullptr;
    return route;
}

objpos toObjpos(const oxCVector3d& v) {
    return objpos(v.x, v.y, v.z);
}

bool samePosition(const objpos& a, const objpos& b) {
    // Exact comparison works because both sides come from the same waypoints through the same
    // conversion.
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// Takes the higher of ground and water plus the lift: ground 3 and water 5 give 5.5. Without a map
// the ground counts as 0.
float displayHeight(C3dEngine* engine, float x, float z) {
    const float ground = engine->map ? engine->map->getInterpolatedHeight(x, z, true) : 0.0f;
    return std::max(ground, engine->getWaterHeight(x, z)) + kRouteLift;
}

// Resets the trail and lets it take its first sample where it stands now.
void restartTrail(oxCNode* node) {
    if (node->getNodeType() == OX_NODE_TYPE_TRAILGEN)
        static_cast<oxCTrailGenerator*>(node)->reset();
    node->update();
}

// Needs at least one waypoint, which updateRouteDisplay checks. If no path node can be made,
// displayPath stays null and the next frame tries again.
void buildDisplay(C3dEngine* engine, apath* route, oxCPath* routePath) {
    const int count = routePath->getNumWaypoints();
    firstWaypoint = toObjpos(routePath->getWaypointPosition(0));
    lastWaypoint = toObjpos(routePath->getWaypointPosition(count - 1));
    retireDisplayPath();

    auto* path = static_cast<oxCPath*>(oxCNode::createNode(OX_NODE_TYPE_PATH));
    if (!path)
        return;
    for (int i = 0; i < count; ++i) {
        const oxCVector3d at = routePath->getWaypointPosition(i);
        path->insertWaypoint(i);
        path->setWaypointPosition(i, oxCVector3d(at.x, displayHeight(engine, at.x, at.z), at.z));
        // The relative times are copied unchanged although the heights differ, because stepDisplay
        // compares times on the two paths directly.
        path->setWaypointRelativeTime(i, routePath->getWaypointRelativeTime(i));
    }

    // The old marker goes back before its replacement is made at the lifted last waypoint.
    engine->freeModel(destinationMarker, 0);
    const oxCVector3d end = path->getWaypointPosition(count - 1);
    destinationMarker =
        engine->createModel(end.x, end.y, end.z, kMarkerModel, oxCColour(0, 0, 0, 255));
    if (destinationMarker) {
        destinationMarker->setAltitude(kMarkerAltitude);
        if (oxCAnimator* animator = destinationMarker->getAnimator())
            animator->setMode(oxANIMATOR_LOOPFORWARD);
    }

    // Only the orientation and spline flags are taken over, so the copy follows the same curve
    // without the route's other flags.
    path->setFlag(routePath->getFlags() & (OX_PATH_ORIENT | OX_PATH_SPLINE));
    shownRoute = route;
    engine->scene->addChild(path);
    displayPath = path;

    const float duration = routePath->getDuration();
    // One light for every two units of duration, and never fewer than one, since the phase below
    // divides by this. A duration of 9 gives 4 lights, a phase of 0.25 and a display duration of
    // 1.125.
    const int lights = std::max(1, int(duration * 0.5f));
    // This instance serves only as a template: its trail is duplicated once per light, and the
    // instance goes back to the pool after the loop.
    if (oxCNode* instance = createEffectModel(kRouteTrailKey)) {
        if (auto* trail =
                static_cast<oxCTrailGenerator*>(firstOfType(instance, OX_NODE_TYPE_TRAILGEN))) {
            trail->reset();
            for (int i = 0; i < lights; ++i) {
                oxCNode* copy = engine->scene->duplicateTree(*trail);
                if (!copy)
                    continue;
                if (copy->getNodeType() == OX_NODE_TYPE_TRAILGEN)
                    static_cast<oxCTrailGenerator*>(copy)->reset();
                path->addChild(copy);
                copy->setOption(OX_NODE_ON_GROUND | OX_NODE_ON_WATER);
                copy->clearOption(OX_NODE_HIDDEN);
            }
        }
        engine->freeModel(instance, 0);
    }

    path->setFlag(OX_PATH_HIDE_LINES);
    path->setPhase(1.0f / float(lights));
    // The lights run along the display eight times as fast as the route's own duration.
    path->setDuration(duration * 0.125f);
    path->setMode(oxANIMATOR_LOOPFORWARD);
    path->clearOption(OX_NODE_HIDDEN);
}

// The lights ahead of the unit show, those behind it go out.
void stepDisplay(oxCPath* routePath) {
    // t is the place of the first child, and each later child lies one phase further, wrapping at
    // 1. With t 0.7, phase 0.25 and the unit at 0.5, four lights stand at 0.7, 0.95, 0.2 and 0.45:
    // the first two show and the others are hidden.
    float t = displayPath->getInterpolatedTime();
    const float u = routePath->getInterpolatedTime();
    const float p = displayPath->getPhase();
    for (oxCNode* child = displayPath->getFirstChild(); child; child = child->getNext()) {
        if (t > u) {
            // Work is done only when a light changes side, so a trail already showing is not reset
            // every frame.
            if (child->getOption(OX_NODE_HIDDEN)) {
                child->clearOption(OX_NODE_HIDDEN);
                restartTrail(child);
            }
        } else if (!child->getOption(OX_NODE_HIDDEN)) {
            if (child->getNodeType() == OX_NODE_TYPE_TRAILGEN)
                withdrawTrail(static_cast<oxCTrailGenerator*>(child));
            restartTrail(child);
            child->setOption(OX_NODE_HIDDEN);
        }
        t = std::fmod(t + p, 1.0f);
    }
}

float payloadFloat(const order& o, int word) {
    float value = 0.0f;
    // The payload word holds the raw bits of a float; copying the bytes avoids both a numeric
    // conversion and an aliasing breach.
    std::memcpy(&value, &o.packet.payload[word], sizeof value);
    return value;
}

} // namespace

void setDeferModelFrees(bool on) {
    deferring = on;
}

bool areModelFreesDeferred() {
    return deferring;
}

void deferModelFree(oxCNode* node) {
    deferred.add(node);
}

void registerTrailHolder(oxCNode* node) {
    if (node)
        holders.add(node);
}

void endFrameEffectCleanup() {
    deletePath(previousPath);
    for (int i = 0; i < deferred.count; ++i)
        returnToDatabase(deferred[i], true);
    // The nodes have just been handed back, so only the entries are dropped. Leaving them would
    // return the same nodes again next frame.
    deferred.count = 0;
    returnExploders();
    returnHitEmitters();
    returnTrailHolders();
    updatePickupSpawner();
    rebuildOrderMarkers();
}

// Nothing is freed here, so calling this while the scene lives on would strand the nodes. The
// range rings are forgotten too, and are made afresh when next shown.
void forgetEffectVisuals() {
    deferring = false;
    deferred.count = 0;
    explodersInFlight().count = 0;
    hitEmittersInFlight().count = 0;
    holders.count = 0;
    resetRangeRings();
    // The nodes go with the scene that is being cleared.
    displayPath = nullptr;
    previousPath = nullptr;
    destinationMarker = nullptr;
    shownRoute = nullptr;
    firstWaypoint = objpos();
    lastWaypoint = objpos();
    rallyBeam = nullptr;
    markers.count = 0;
}

void resetEffectVisuals() {
    // The markers must be freed before forgetEffectVisuals, which only empties their list.
    for (int i = 0; i < markers.count; ++i)
        if (the3dEngine)
            the3dEngine->freeModel(markers[i], 0);
    markers.count = 0;
    forgetEffectVisuals();
    // The weather centres' lightning belongs to the level that goes.
    weatherLightning::clear();
}

void updateRouteDisplay() {
    C3dEngine* engine = engineWithScene();
    apath* route = shownRouteOf(firstSelected());
    if (!engine || !route) {
        retireDisplayPath();
        // The marker is hidden and kept; as displayPath is now null, the next route that can be
        // shown goes through buildDisplay, which replaces the marker.
        if (destinationMarker)
            destinationMarker->setOption(OX_NODE_HIDDEN);
        return;
    }
    oxCPath* routePath = route->getPathNode();
    const int count = routePath->getNumWaypoints();
    // An empty route has to leave here, because the last waypoint is read at count - 1.
    if (count <= 0) {
        retireDisplayPath();
        return;
    }
    const objpos first = toObjpos(routePath->getWaypointPosition(0));
    const objpos last = toObjpos(routePath->getWaypointPosition(count - 1));
    if (!displayPath || !samePosition(first, firstWaypoint) || !samePosition(last, lastWaypoint))
        buildDisplay(engine, route, routePath);
    else
        stepDisplay(routePath);
}

int getOrderMarkerType(int orderType) {
    switch (orderType) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 9:
    case 15:
    case 20:
        return kMarkerModel;
    default:
        // rebuildOrderMarkers takes 0 to mean that the order gets no marker.
        return 0;
    }
}

void createOrderMarker(int markerType, const order& entry) {
    C3dEngine* engine = engineWithScene();
    if (!engine)
        return;
    // The first three payload words are read as a position. For orders other than a move, word 0
    // is also tried as an object handle, and a live object's centre replaces the position.
    oxCVector3d at(payloadFloat(entry, 0), payloadFloat(entry, 1), payloadFloat(entry, 2));
    if (entry.packet.type != ORDER_MOVE)
        if (commandObj* target = obj_index_list::getObject(int32_t(entry.packet.payload[0]))) {
            const objpos& centre = target->getGlobalCentre();
            at = oxCVector3d(centre.x, centre.y, centre.z);
        }
    oxCNode* marker = engine->createModel(at.x, at.y, at.z, markerType, oxCColour(0, 0, 0, 255));
    if (!marker)
        return;
    // A marker from the pool keeps the altitude it was last given.
    marker->setAltitude(entry.packet.type == ORDER_MOVE ? kMarkerAltitude : 0.0f);
    markers.add(marker);
}

void rebuildOrderMarkers() {
    // All markers are freed and made again on each call, so they follow moving targets and
    // finished orders without further bookkeeping.
    for (int i = 0; i < markers.count; ++i)
        if (the3dEngine)
            the3dEngine->freeModel(markers[i], 0);
    markers.count = 0;
    commandObj* unit = firstSelected();
    if (!unit || !isUnitType(unit->objType) || unit->orders.count <= 1 || !unit->orders.head)
        return;
    // The head order is skipped; markers stand only for the orders queued behind it.
    for (order* o = unit->orders.head->next; o; o = o->next)
        if (const int type = getOrderMarkerType(o->packet.type))
            createOrderMarker(type, *o);
}

void showRallyLine(float fromX, float fromY, float fromZ, float toX, float toY, float toZ) {
    C3dEngine* engine = engineWithScene();
    if (!engine)
        return;
    // The beam is made once and then reused; the shadow and ground options need setting only at
    // that point.
    if (!rallyBeam) {
        rallyBeam = engine->createModel(0.0f, 0.0f, 0.0f, kBeamModel, oxCColour(0, 0, 0, 255));
        if (!rallyBeam)
            return;
        rallyBeam->destroyShadow();
        rallyBeam->clearOption(OX_NODE_ON_GROUND | OX_NODE_ALIGN_TO_GROUND | OX_NODE_PICKABLE);
        rallyBeam->setShadowMode(oxShadowMode(0));
    }
    const oxCVector3d d(toX - fromX, toY - fromY, toZ - fromZ);
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // The z scale is half the distance: an offset of (3, 0, 4) has length 5 and gives 2.5.
    rallyBeam->setScale(oxCVector3d(0.2f, 1.5f, length * 0.5f), OX_TRANSFORM_SET);
    if (auto* object = static_cast<oxCObject*>(firstOfType(rallyBeam, OX_NODE_TYPE_OBJECT)))
        if (object->getNumParts() > 0 && object->getPart(0)->getMaterial())
            object->getPart(0)->getMaterial()->setAlphaMode(OX_ALPHA_ON);
    float pitch = 0.0f;
    float heading = 0.0f;
    // The angles come from the offset between the two points, so the beam, placed at the start
    // point, is turned towards the rally point.
    d.toAngles(pitch, heading);
    rallyBeam->setRotation(oxCVector3d(pitch, heading, 0.0f), OX_TRANSFORM_SET);
    rallyBeam->setTranslation(oxCVector3d(fromX, fromY, fromZ), OX_TRANSFORM_SET);
    rallyBeam->clearOption(OX_NODE_HIDDEN);
}

void hideRallyLine() {
    // The node stays allocated, and the next showRallyLine clears the hidden option again.
    if (rallyBeam)
        rallyBeam->setOption(OX_NODE_HIDDEN);
}

oxCList<oxCNode*>& deferredReturns() {
    // The live list is handed out, not a copy, so a caller's change reaches the housekeeping.
    return deferred;
}

oxCList<oxCNode*>& trailHolders() {
    return holders;
}

oxCList<oxCNode*>& orderMarkers() {
    return markers;
}

oxCNode* rallyLineNode() {
    return rallyBeam;
}

oxCPath* routeDisplayPath() {
    return displayPath;
}

oxCPath* retiredRouteDisplayPath() {
    return previousPath;
}

oxCNode* routeDestinationMarker() {
    return destinationMarker;
}
