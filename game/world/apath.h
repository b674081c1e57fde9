// apath: a unit's route request. It holds the request (start, destination, terrain limits and the
// unit's route parameters), has the route worker search it, and ends as a waypoint path node
// that the unit follows. The unit owns its request and lets go of it only through cancel,
// which parks a request the worker or the other players still need; discard frees parked
// requests once they are done.
//
// In a network game every machine searches every route itself; a found route is announced to
// all players (PATH_FOUND) with its checksum, and is used only once every human player has
// announced it and the game has run 8 frames past the latest announcement.
//
// Threads: the game thread makes requests, reads their results and cancels them; the worker
// touches a request only between taking it from the queue and setting its done bit. status,
// abandoned and the finish frame are atomic; the path node is made on the game thread when the
// result is first read. The request lock guards the queue and the request list, the route lock
// every call into the route manager (waysmith.h).
#pragma once

#include "poPersistence.h"
#include "rfvehicle.h"
#include "world/objpos.h"

#include <atomic>
#include <cstdint>

class oxCNode;
class oxCPath;
class rfCQuadTreeNode;
struct pathFoundReport;

class apath : public poCPersistence {
  public:
    // Status bits.
    static constexpr uint8_t kDone = 0x01;
    static constexpr uint8_t kFailed = 0x02;
    static constexpr uint8_t kNoRouteNeeded = 0x08;
    static constexpr uint8_t kNotAgreed = 0x80;
    static constexpr uint8_t kRejected = 0x83;
    // The thread message that wakes the worker.
    static constexpr uint32_t kWakeMessage = 0x8000;
    // The route may be used this many frames after the latest report.
    static constexpr uint32_t kAgreementFrames = 8;
    static constexpr int kReports = 8;

    // For loading only.
    apath();
    // A straight two-point path, made at once.
    apath(const objpos& from, const objpos& to, const rfCVehicle& vehicle);
    // A searched route from the unit's position (no extra points).
    apath(const objpos& from, const objpos& to, uint32_t flags, const rfCVehicle& vehicle,
          int maxGradient, int maxLateral, bool air, uint8_t tag, bool ignoreBridges);
    // The same with a point put before the route and one after it (x 0: none).
    apath(const objpos& from, const objpos& to, const objpos& extraStart, const objpos& extraEnd,
          uint32_t flags, const rfCVehicle& vehicle, int maxGradient, int maxLateral, bool air,
          uint8_t tag, bool ignoreBridges);
    // A done copy of another request's path (patrol paths): its node copied, number -1.
    apath(const apath& other);
    apath& operator=(const apath&) = delete;
    // Waits for a request the worker still has, then leaves the request list.
    ~apath() override;

    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }

    void requestRoute(const objpos& from, const objpos& to, const objpos& extraStart,
                      const objpos& extraEnd, uint32_t flags, const rfCVehicle& vehicle,
                      int maxGradient, int maxLateral, bool air, uint8_t tag, bool ignoreBridges);
    // On the worker: the search, the smoothing and the finish.
    void computeRoute();

    // The path may be used (network games: agreed between the players). A ready path with bit
    // 0x80 has failed.
    bool isReady();
    // The waypoint path node once the result is read; null for none.
    oxCPath* getPathNode();
    // Moves the path node under the parent (after loading).
    void relinkNode(oxCNode* parent);
    uint32_t getRouteCrc() const;
    // Writes a PATH_FOUND report into the entry of the sender's player number (1..8).
    void setReport(int32_t sender, int32_t doneFrame, uint8_t stateBits, uint32_t routeCrc);
    // What this machine announces of the finished request.
    pathFoundReport makeReport() const;

    // The owner lets go of a path (null does nothing).
    static void cancel(apath* path);
    // Frees the parked requests that are done, with their path nodes (once per rendered frame).
    static void discard();
    // The request a PATH_FOUND report is about; null when none matches.
    static apath* findRequest(const pathFoundReport& report);
    // Parked requests (tests and diagnostics).
    static int parkedCount();
    // Test output (jx --routes): when set, each report's arrival, each agreement and each unit's
    // start on its route print a line "frame N route R ..." on the standard output.
    static bool printsRoutes;
    void printRoute(const char* what, int32_t sender = 0, int32_t doneFrame = 0) const;

    // ---- Fields ---------------------------------------------------------------------------
    // First what the look-up of the path node reads, every frame of a driving unit: the status,
    // the pending build and the route's node, which ends the request (one line).
    rfCVehicle routeRequest;
    std::atomic<uint8_t> status{0};

  private:
    // The worker's result waits for the game thread to turn it into the node.
    bool nodePending = false;

  public:
    int32_t unusedWord = 0;
    uint16_t waypointCount = 0;
    uint16_t currentWaypoint = 0;
    // The owner let go; also the search's abort flag (atomic access).
    volatile bool abandoned = false;
    uint32_t unusedWords[2] = {};
    uint8_t synchronised = 0;
    int16_t maxGradientCopy = 0;
    int16_t maxLateralCopy = 0;
    objpos startPosition;
    objpos endPosition;
    uint32_t terrainFlags = 0;
    objpos extraEnd;
    objpos extraStart;
    uint8_t requestTag = 0;
    int32_t requestNumber = 0;
    uint32_t frameRequested = 0;
    std::atomic<uint32_t> frameFinished{0};
    uint32_t highestReportFrame = 0;
    struct report {
        int32_t frame = -1;
        uint8_t status = 0;
        uint32_t crc = 0;
    } reports[kReports];
    int32_t agreement = 0;

  private:
    friend class waysmith;
    bool isDone() const { return (status.load(std::memory_order_acquire) & kDone) != 0; }
    bool isAbandoned() const { return __atomic_load_n(&abandoned, __ATOMIC_ACQUIRE); }
    // The agreement of a done, searched request in a network game: true once agreed and ripe.
    bool checkAgreement();
    // Whether cancel must park the request.
    bool mustPark();
    // Builds the path node from the route the worker found (game thread).
    void buildNodeFromRoute();
    // A new path node holding the straight two points (and the extra ones).
    void buildStraightNode();
    void addExtraPoints(bool searched);
    void waitUntilComputed();
    // Done, found or failed: the finish frame, the status and (network games) the announcement.
    void finish(bool found);
    // Under the request lock.
    void linkIntoRequestList();
    void unlinkFromRequestList();
    // The worker's stop: the list's entries go, not the requests.
    static void forgetRequestList();
    static void resetRequestNumbers();
    // Frees every parked request, waiting for those the worker still computes.
    static void freeParked();

    // The waypoint path node (owned): made at once for straight paths, from the route for
    // searched ones.
    oxCPath* pathNode = nullptr;
    // Made by a factory for loading.
    bool forLoading = false;
    // The request list.
    apath* listPrev = nullptr;
    apath* listNext = nullptr;
    bool listed = false;
};

// The route lock: every call into the route manager, from the worker and from the game thread,
// is made while it is held; the worker holds it for a whole search.
void lockRouteQueue();
void unlockRouteQueue();
// The request lock: the worker's queue, the request list, the changed cells waiting for the
// worker and a request's finish; held for a few steps only, never around a search. Taken after
// the route lock when both are held.
void lockRequests();
void unlockRequests();

// The link cost of the route search for the request being computed.
float routeCostCallback(rfCQuadTreeNode* from, rfCQuadTreeNode* to);
// The parameters the link cost reads: the request the worker computes (written by it only).
extern const rfCVehicle* routeCostVehicle;

// The path the interface shows; cleared when that path is let go.
extern apath* shownPath;
