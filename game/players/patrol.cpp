// Patrol paths: the level section's reader, the units' links and their walk along a path, pause
// and resume, the route cache look-ups, the debug lines and the saved form.
#include "players/patrol.h"

#include "oxrendercontext.h"
#include "oxscript.h"
#include "oxvertex.h"
#include "poArchive.h"
#include "poDynCreate.h"
#include "shell/c3dengine.h"
#include "shell/gateway.h"
#include "shell/sceneaids.h"
#include "shell/trace.h"
#include "world/apath.h"
#include "world/comandob.h"
#include "world/objindex.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "oxlockstep.h"

// Paths come from the level script or from an archive, and a unit follows one through a link that
// holds its waypoint index, its direction and two state flags. Reading the script leaves level
// object indices in each path's units list, and resolveUnits must then run once to turn them into
// handles and links. After that nextWaypoint moves a link along the waypoints and raises waiting
// for the unit's own update to act on. allPaths lists the paths in play, while a second list holds
// the address of each path in existence, so a pointer kept elsewhere can be tested. Pausing clears
// started on the links, which makes the next step keep the waypoint instead of passing it.
std::vector<patrolPath*> patrolPath::allPaths;

namespace {

// Every path made and not yet deleted, listed or not: a unit's link may outlive its path.
std::vector<const patrolPath*>& livePaths() {
    // Built on the first call, so the list exists before the first path files itself, whatever the
    // order of static initialisation.
    static std::vector<const patrolPath*> paths;
    return paths;
}

} // namespace

// Compares addresses only and never reads through the pointer, so a link may ask about a path that
// is already deleted.
bool patrolPath::isLive(const patrolPath* path) {
    const std::vector<const patrolPath*>& paths = livePaths();
    return std::find(paths.begin(), paths.end(), path) != paths.end();
}

namespace {

poNDynCreate::factory<patrolPath> pathFactory("patrolPath");
poNDynCreate::factory<patrolPathWayPoint> wayPointFactory("patrolPathWayPoint");
poNDynCreate::factory<unitPatrolPath> linkFactory("unitPatrolPath");

constexpr int kSymbolPath = 101;
constexpr int kSymbolUnits = 108;

// The token is consumed even when it is not a number, so a caller cannot retry it as another kind;
// value then keeps what it held.
bool readNumber(oxCScript* script, float& value) {
    if (script->readTokenType() != oxTOKEN_NUMBER)
        return false;
    value = script->readFloat();
    return true;
}

bool readInteger(oxCScript* script, int32_t& value) {
    if (script->readTokenType() != oxTOKEN_NUMBER)
        return false;
    value = script->readInt();
    return true;
}

// Rounds to the nearest multiple of 0.5, halfway cases upwards: 3.3 gives floor(7.1) / 2 = 3.5,
// 3.2 gives floor(6.9) / 2 = 3.0, and 3.25 gives 3.5.
float snapToHalfCell(float v) {
    return std::floor((v + 0.25f) * 2.0f) / 2.0f;
}

// Exact float comparison without tolerance: it suits values copied from one source or snapped to
// the same grid, not computed ones.
bool samePosition(const objpos& a, const objpos& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

} // namespace

void patrolPathWayPoint::serialize(poCArchive& archive, bool loading) {
    archive.serialize(position, loading);
}

// The object is filed as live but not put into allPaths; that is left to the list reading in
// serialize. With no name and no waypoints yet, it can still be deleted if the load stops early.
patrolPath::patrolPath() {
    poCArchive::poErr.ignoreIf(!dyn, "Default constructor only for use by serialization");
    livePaths().push_back(this);
}

// Copies the name and the points, so the caller keeps its own buffers. A null name becomes an
// empty one and a negative count an empty path.
patrolPath::patrolPath(const char* pathName, const objpos* positions, int32_t count,
                       int32_t isLooping, int32_t isBackAndForth)
    : looping(isLooping), backAndForth(isBackAndForth) {
    livePaths().push_back(this);
    const size_t length = std::strlen(pathName ? pathName : "");
    name = new char[length + 1];
    std::memcpy(name, pathName ? pathName : "", length + 1);
    if (count < 0)
        count = 0;
    // Stepping past the last waypoint already wraps to 0, so points A B C A are stored as A B C;
    // with the repeat kept, a unit would be sent to A twice running. A single point is never
    // dropped.
    if (looping && count > 1 && samePosition(positions[count - 1], positions[0]))
        --count;
    waypointCount = count;
    waypoints = new patrolPathWayPoint*[size_t(count) + 1];
    for (int32_t i = 0; i < count; ++i)
        waypoints[i] = new patrolPathWayPoint(positions[i]);
}

// Does not touch allPaths: whoever deletes a listed path must take it off that list first, as
// deleteAll does.
patrolPath::~patrolPath() {
    std::vector<const patrolPath*>& live = livePaths();
    // The search must succeed, since erasing the end iterator is undefined. It does because both
    // constructors file the path and copying is disabled.
    live.erase(std::find(live.begin(), live.end(), this));
    delete[] name;
    for (int32_t i = 0; i < waypointCount; ++i)
        delete waypoints[i];
    delete[] waypoints;
    detachUnits();
    for (cachedRoute& record : cache) {
        apath::cancel(record.route);
        apath::discard();
    }
}

void patrolPath::detachUnits() {
    for (int i = 0; i < units.count; ++i) {
        commandObj* unit = obj_index_list::getObject(int32_t(units[i]));
        // A handle may no longer name an object, and a unit may since have moved to another path,
        // so only a link that still points here is deleted.
        if (unit && unit->patrolLink && unit->patrolLink->path == this) {
            delete unit->patrolLink;
            unit->patrolLink = nullptr;
        }
    }
    units.count = 0;
}

// ---------------------------------------------------------------------------------------------
// The level section

bool patrolPath::readLevelScript(oxCScript* script) {
    // The section is an open token, any number of path or units symbols each followed by its own
    // block, and a close token. The first malformed block ends the reading with false, but paths
    // read before it stay in allPaths. A units block finds only paths defined earlier.
    if (script->readTokenType() != oxTOKEN_OPEN)
        return false;
    for (;;) {
        const oxTokenType kind = script->readTokenType();
        if (kind == oxTOKEN_CLOSE)
            return true;
        if (kind != oxTOKEN_SYMBOL)
            return false;
        const int id = script->readSymbol();
        if (id == kSymbolPath) {
            if (!readPath(script))
                return false;
        } else if (id == kSymbolUnits) {
            if (!readUnits(script))
                return false;
        } else {
            return false;
        }
    }
}

bool patrolPath::readPath(oxCScript* script) {
    if (script->readTokenType() != oxTOKEN_OPEN || script->readTokenType() != oxTOKEN_STRING)
        return false;
    const std::string pathName = script->readString();
    std::vector<objpos> points;
    bool tooMany = false;
    for (;;) {
        float x = 0.0f, z = 0.0f;
        if (!readNumber(script, x) || !readNumber(script, z))
            return false;
        // The list ends with a pair whose x is -1; its z is read too and ignored. So 10 20 30 40
        // -1 -1 1 0 gives the points (10, 20) and (30, 40), looping on, back and forth off. A real
        // point therefore cannot have x equal to -1.
        if (x == -1.0f)
            break;
        if (!std::isfinite(x) || !std::isfinite(z))
            return false;
        // Points past the limit are still read, which keeps the script in step up to the block's
        // close token.
        if (int32_t(points.size()) == kMaxPoints)
            tooMany = true;
        else
            points.emplace_back(x, 0.0f, z);
    }
    int32_t isLooping = 0, isBackAndForth = 0;
    if (!readInteger(script, isLooping) || !readInteger(script, isBackAndForth) ||
        script->readTokenType() != oxTOKEN_CLOSE)
        return false;
    // An oversized path is dropped whole, not cut short, and true lets the rest of the section
    // load. Its units block will then find no path of that name, unless another one has it.
    if (tooMany) {
        trace("Patrol path \"%s\" refused: more than %d points", pathName.c_str(), kMaxPoints);
        return true;
    }
    allPaths.push_back(new patrolPath(pathName.c_str(), points.data(), int32_t(points.size()),
                                      isLooping, isBackAndForth));
    return true;
}

bool patrolPath::readUnits(oxCScript* script) {
    if (script->readTokenType() != oxTOKEN_OPEN || script->readTokenType() != oxTOKEN_STRING)
        return false;
    patrolPath* path = findByName(script->readString());
    if (!path)
        trace("Patrol units refused: no path \"%s\"", script->readString());
    else {
        // A new units block replaces the path's earlier list. The loop relies on leavePatrolPath
        // taking the unit's entry out of units; an entry left at position 0 would be met again for
        // ever.
        while (path->units.count > 0) {
            commandObj* unit = obj_index_list::getObject(int32_t(path->units[0]));
            if (unit && unit->patrolLink && unit->patrolLink->path == path)
                unit->leavePatrolPath();
            else
                path->units.removeAt(0);
        }
    }
    // Runs for an unknown path as well, so that its indices are consumed and the next block starts
    // at the right token.
    for (;;) {
        int32_t index = 0;
        if (!readInteger(script, index))
            return false;
        if (index == -1)
            break;
        if (path && index >= 0)
            path->units.add(uint32_t(index));
        else if (path)
            trace("Patrol unit refused: level index %d", int(index));
    }
    return script->readTokenType() == oxTOKEN_CLOSE;
}

void patrolPath::resolveUnits(commandObj* const* objects, int32_t count) {
    // Must run only once after the script is read: on a second run the handles would be taken for
    // level indices.
    for (patrolPath* path : allPaths) {
        // The entries are level indices now; they become handles as their units join.
        std::vector<uint32_t> indices(path->units.items, path->units.items + path->units.count);
        // The indices are copied and the list emptied before anyone joins, because joining fills
        // the same list with handles.
        path->units.count = 0;
        for (uint32_t index : indices) {
            commandObj* unit = index < uint32_t(count) ? objects[index] : nullptr;
            if (!unit || unit->handleRecord.handle == 0) {
                trace("Patrol path \"%s\": no level object %u", path->getName(), unsigned(index));
                continue;
            }
            unit->joinPatrolPath(path, 0);
            // The join must leave the unit with a link. A fresh link is not started, so this call
            // marks it started and waiting and keeps index 0: the unit heads for the first
            // waypoint, not the second.
            unit->patrolLink->nextWaypoint(-1);
        }
    }
}

patrolPath* patrolPath::findByName(const char* wanted) {
    if (!wanted)
        return nullptr;
    for (patrolPath* path : allPaths)
        if (std::strcmp(path->getName(), wanted) == 0)
            return path;
    return nullptr;
}

void patrolPath::deleteAll() {
    std::vector<patrolPath*> paths;
    // The list is emptied before the first delete, so nothing that runs during the destructors can
    // find a half-deleted path through allPaths.
    paths.swap(allPaths);
    for (patrolPath* path : paths)
        delete path;
}

// ---------------------------------------------------------------------------------------------
// Pause, resume, release

void patrolPath::start() {
    // After stop the links are not started, so each unit takes up the waypoint it was heading for.
    // On a path that is already running the same call moves each unit on by one waypoint.
    active = true;
    for (int i = units.count - 1; i >= 0; --i) {
        commandObj* unit = obj_index_list::getObject(int32_t(units[i]));
        if (unit && unit->patrolLink)
            unit->patrolLink->nextWaypoint(-1);
    }
}

void patrolPath::stop() {
    active = false;
    for (int i = 0; i < units.count; ++i) {
        commandObj* unit = obj_index_list::getObject(int32_t(units[i]));
        if (unit && unit->patrolLink) {
            // With started cleared, the next nextWaypoint(-1) keeps the index: a unit stopped on
            // its way to waypoint 2 resumes towards 2, not 3.
            unit->patrolLink->started = false;
            unit->patrolLink->waiting = true;
        }
    }
}

void patrolPath::resumeAll() {
    for (patrolPath* path : allPaths)
        path->start();
}

void patrolPath::pauseAll() {
    for (patrolPath* path : allPaths)
        path->stop();
}

void patrolPath::releaseAllUnits() {
    for (patrolPath* path : allPaths) {
        // Joining a null path has to remove the unit's entry for the loop to end; entries without
        // a matching link are removed here. The paths themselves stay listed.
        while (path->units.count > 0) {
            commandObj* unit = obj_index_list::getObject(int32_t(path->units[0]));
            if (unit && unit->patrolLink && unit->patrolLink->path == path)
                unit->joinPatrolPath(nullptr, 0);
            else
                path->units.removeAt(0);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Route cache and debug lines

const patrolPath::cachedRoute* patrolPath::findCached(float startX, float startZ,
                                                      const objpos& end) const {
    // Only the start is snapped. A query from (3.3, 7.9) looks for a record starting at exactly
    // (3.5, 0, 8), so records must hold grid starts with y 0; the end must match in x and z to the
    // last bit.
    const objpos start(snapToHalfCell(startX), 0.0f, snapToHalfCell(startZ));
    for (const cachedRoute& record : cache)
        if (samePosition(record.start, start) && record.end.x == end.x && record.end.z == end.z &&
            record.end.y == 0.0f)
            return &record;
    return nullptr;
}

apath* patrolPath::findCachedRoute(const objpos& start, const objpos& end) {
    const objpos flatEnd(end.x, 0.0f, end.z);
    const cachedRoute* record = findCached(start.x, start.z, flatEnd);
    // The caller owns the copy, and the cached route stays with the path until its destructor. A
    // record without a route gives null here although hasCachedSegment answers true for it.
    return record && record->route ? new apath(*record->route) : nullptr;
}

bool patrolPath::hasCachedSegment(float startX, float startZ, float endX, float endZ) const {
    return findCached(startX, startZ, objpos(endX, 0.0f, endZ)) != nullptr;
}

void patrolPath::drawDebug() {
    if (!the3dEngine || !the3dEngine->context)
        return;
    // Four waypoints give three lines; the closing leg of a looping path is not drawn.
    for (int32_t i = 0; i + 1 < waypointCount; ++i) {
        const objpos& a = getWaypoint(i);
        const objpos& b = getWaypoint(i + 1);
        groundLine line;
        if (!the3dEngine->buildGroundLine(line, a.x, a.y, a.z, b.x, b.y, b.z))
            continue;
        for (int32_t p = 0; p + 1 < line.count; ++p) {
            oxCVertex from, to;
            from.setCoords(line.points[p]);
            to.setCoords(line.points[p + 1]);
            the3dEngine->context->drawLine3d(from, to);
        }
        // The points array of a line that was built belongs to this method, which must free it on
        // each pass.
        delete[] line.points;
    }
}

// ---------------------------------------------------------------------------------------------
// Saved form

void patrolPath::serialize(poCArchive& archive, bool loading) {
    // The first path to pass through an archive carries the whole list ahead of its own fields.
    // The nested calls for the listed paths find the test false and handle only themselves.
    if (archive._isFirstSerialize("patrolPath")) {
        int32_t pathCount = int32_t(allPaths.size());
        archive.serialize(pathCount, loading);
        if (loading) {
            // The path being read was made by the default constructor and is not in allPaths, so
            // clearing the old list does not delete it.
            deleteAll();
            if (!archive.checkCount(uint64_t(pathCount < 0 ? 0 : pathCount), 1, "patrol paths"))
                return;
            for (int32_t i = 0; i < pathCount && !archive.isFailed(); ++i) {
                patrolPath* path = nullptr;
                archive.serialize(path, loading);
                if (path && archive.claim(path))
                    allPaths.push_back(path);
            }
        } else {
            for (patrolPath* path : allPaths)
                archive.serialize(path, loading);
        }
    }
    // On loading the count stays local until waypoints arrive; waypointCount must not promise
    // entries that are not there yet.
    int32_t count = waypointCount;
    archive.serialize(count, loading);
    archive.serialize(name, loading);
    if (loading) {
        if (archive.isFailed())
            return;
        if (count < 0 || !archive.checkCount(uint64_t(count), 1, "waypoints")) {
            archive.fail("patrol path: %d waypoints", int(count));
            return;
        }
        waypoints = new patrolPathWayPoint*[size_t(count) + 1]();
    }
    for (int32_t i = 0; i < count; ++i) {
        patrolPathWayPoint* point = loading ? nullptr : waypoints[i];
        archive.serialize(point, loading);
        if (!loading)
            continue;
        if (!point || !archive.claim(point)) {
            archive.fail("patrol path: waypoint %d missing", int(i));
            return;
        }
        waypoints[i] = point;
        // Raised one by one so that the destructor frees just what was read: if waypoint 2 is
        // missing, the count is 2 and only entries 0 and 1 are deleted.
        waypointCount = i + 1;
    }
    archive.serialize(active, loading);
    archive.serialize(looping, loading);
    archive.serialize(backAndForth, loading);
    // No part of the game fills the route cache, so it is saved empty.
    int32_t cached = 0;
    archive.serialize(cached, loading);
    // No code here reads route records, so with a count above 0 the fields that follow would be
    // read from the wrong place.
    if (loading && cached != 0) {
        archive.fail("patrol path: %d cached routes", int(cached));
        return;
    }
    int32_t unitCount = units.count;
    archive.serialize(unitCount, loading);
    if (loading) {
        if (unitCount < 0 || !archive.checkCount(uint64_t(unitCount), 4, "patrol units"))
            return;
        // The handles are stored without being looked up, so the methods that walk the list test
        // each object for null.
        units.count = 0;
        for (int32_t i = 0; i < unitCount; ++i) {
            uint32_t handle = 0;
            archive.serialize(handle, loading);
            units.add(handle);
        }
    } else {
        for (int32_t i = 0; i < unitCount; ++i)
            archive.serialize(units[i], loading);
    }
}

// ---------------------------------------------------------------------------------------------
// A unit's link

void unitPatrolPath::nextWaypoint(int32_t i) {
    // An explicit index is taken without a range check, so the caller must pass a valid one. With
    // -1, a link not yet started only becomes started, and a started one moves by direction.
    waiting = true;
    if (i != -1) {
        index = i;
        started = true;
        return;
    }
    if (!started) {
        started = true;
        return;
    }
    const int32_t previous = index;
    const int32_t count = path ? path->getWaypointCount() : 0;
    // A path of fewer than two waypoints has nowhere else to go.
    if (count < 2)
        return;
    index += direction;
    if (index >= 0 && index < count)
        return;
    // Tested before back and forth, so a path with both flags loops: with three waypoints, index 2
    // steps to 3 and wraps to 0.
    if (path && path->isLooping()) {
        index = 0;
    } else if (path && path->isBackAndForth()) {
        // With three waypoints, a unit at 2 steps to 3, turns round and goes to 2 - 1 = 1, so the
        // end point is not visited twice. The count of at least two keeps the result in range.
        direction = -direction;
        index = previous + direction;
    } else {
        // A one-way path ends here: the index returns to the last waypoint and started is cleared,
        // so another call with -1 starts at that waypoint again.
        index = previous;
        started = false;
    }
}

void unitPatrolPath::startAtNearest(const objpos& position) {
    const int32_t count = path ? path->getWaypointCount() : 0;
    float best = 999999.0f;
    int32_t nearest = -1;
    for (int32_t i = 0; i < count; ++i) {
        const objpos& w = path->getWaypoint(i);
        const float dx = w.x - position.x, dy = w.y - position.y, dz = w.z - position.z;
        const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
        if (d < best) {
            best = d;
            nearest = i;
        }
    }
    // If no waypoint is nearer than the starting limit, or there is none, nearest is still -1 and
    // the call becomes an ordinary start or step from the current index.
    nextWaypoint(nearest);
}

// Reading and writing share this sequence, so changing the order of the fields changes the saved
// form.
void unitPatrolPath::serialize(poCArchive& archive, bool loading) {
    archive.serialize(path, loading);
    archive.serialize(index, loading);
    archive.serialize(started, loading);
    archive.serialize(direction, loading);
    archive.serialize(waiting, loading);
    archive.serialize(lastStepTime, loading);
}
