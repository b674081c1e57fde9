// Patrol paths: named lists of map points that units walk one after another, looping, back and
// forth, or once. The level script defines them and their first units; mission actions let
// further units join and pause or resume a whole path. A unit on a path holds a unitPatrolPath
// link with its place on it; the walking itself is ordinary move order messages sent by the
// unit's per-frame update.
#pragma once

#include "oxlist.h"
#include "poPersistence.h"
#include "world/objpos.h"

#include <cstdint>
#include <vector>

class apath;
class commandObj;
class oxCScript;

class patrolPathWayPoint : public poCPersistence {
  public:
    patrolPathWayPoint() = default;
    explicit patrolPathWayPoint(const objpos& p) : position(p) {}
    const objpos& getPosition() const { return position; }

    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }

    objpos position;
};

class patrolPath : public poCPersistence {
  public:
    // The reader takes at most this many points into a path.
    static constexpr int32_t kMaxPoints = 255;

    // For loading only (anywhere else it reports the misuse).
    patrolPath();
    // The last point of a looping path that repeats the first is dropped.
    patrolPath(const char* name, const objpos* positions, int32_t count, int32_t looping,
               int32_t backAndForth);
    // Frees the waypoints, detaches every unit and releases the route cache.
    ~patrolPath() override;
    patrolPath(const patrolPath&) = delete;
    patrolPath& operator=(const patrolPath&) = delete;

    // The level script's patrol section (after its symbol): false on a malformed section.
    static bool readLevelScript(oxCScript* script);
    // Every unit entry (a level object index) becomes the handle of that object, which joins the
    // path at waypoint 0 and heads for it; entries outside the table are dropped with a trace.
    static void resolveUnits(commandObj* const* objects, int32_t count);
    // The first path of the name (same length and characters); null when none.
    static patrolPath* findByName(const char* name);
    // Whether the path exists (made and not yet deleted), whether listed or not.
    static bool isLive(const patrolPath* path);
    // Deletes every path.
    static void deleteAll();
    static void resumeAll();
    static void pauseAll();
    // This path runs: every unit on it steps on to its next waypoint.
    void start();
    // This path stops: its units wait where they are.
    void stop();
    static void releaseAllUnits();

    // A new route copied from the cache record from the start (snapped to the half-cell grid) to
    // the end; null when none. Whether such a record exists.
    apath* findCachedRoute(const objpos& start, const objpos& end);
    bool hasCachedSegment(float startX, float startZ, float endX, float endZ) const;
    // The ground lines between consecutive waypoints, through the engine's render context.
    void drawDebug();

    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }

    const char* getName() const { return name ? name : ""; }
    int32_t getWaypointCount() const { return waypointCount; }
    const objpos& getWaypoint(int32_t i) const { return waypoints[i]->getPosition(); }
    bool isActive() const { return active; }
    // A unit of the path became neutral: the path stops (used by the vehicles).
    void deactivate() { active = false; }
    bool isLooping() const { return looping != 0; }
    bool isBackAndForth() const { return backAndForth != 0; }

    // The program's paths, in the order they were read.
    static std::vector<patrolPath*> allPaths;

    // The units on the path (handles; level indices until resolveUnits).
    oxCList<uint32_t> units;

    struct cachedRoute {
        objpos start;
        objpos end;
        apath* route = nullptr;
    };

  private:
    static bool readPath(oxCScript* script);
    static bool readUnits(oxCScript* script);
    // Every unit of the list loses its link (stale entries dropped) and the list is emptied.
    void detachUnits();
    const cachedRoute* findCached(float startX, float startZ, const objpos& end) const;

    char* name = nullptr;
    int32_t waypointCount = 0;
    patrolPathWayPoint** waypoints = nullptr;
    bool active = true;
    int32_t looping = 0;
    int32_t backAndForth = 0;
    std::vector<cachedRoute> cache;
};

class unitPatrolPath : public poCPersistence {
  public:
    // For loading only.
    unitPatrolPath() = default;
    unitPatrolPath(patrolPath* path, int32_t startIndex) : path(path), index(startIndex) {}

    // Sets waiting, then: i other than -1 makes i the current waypoint (started); -1 starts at
    // the current one, or steps on along the path's rule.
    void nextWaypoint(int32_t i);
    // nextWaypoint of the waypoint nearest to the position (the first on equal distances).
    void startAtNearest(const objpos& position);

    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }

    patrolPath* path = nullptr;
    int32_t index = 0;
    bool started = false;
    int32_t direction = 1;
    // A move to the current waypoint is due.
    bool waiting = false;
    // The game clock (ms) when the unit last reached the end of its route on the path.
    uint32_t lastStepTime = 0;
};
