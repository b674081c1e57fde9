// apath: route requests from their making to the path node, the agreement between the players
// of a network game, letting go (parking what the worker or the players still need), the saved
// form, the route lock and the search's link cost.
#include "world/apath.h"

#include "oxmap.h"
#include "oxnode.h"
#include "oxpath.h"
#include "oxscene.h"
#include "players/multorder.h"
#include "poArchive.h"
#include "poDynCreate.h"
#include "rfquadtreenode.h"
#include "shell/attributemap.h"
#include "shell/c3dengine.h"
#include "shell/gametime.h"
#include "shell/gateway.h"
#include "shell/jx.h"
#include "shell/recordedgame.h"
#include "syscriticalsection.h"
#include "sysdebug.h"
#include "systhread.h"
#include "world/waysmith.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "netsystem.h"

#include "oxlockstep.h"

// Takes a unit's route from a request to waypoints it can drive along. A new request goes through
// requestRoute, which settles a simple one at once or hands it to the worker, where computeRoute
// searches and finish publishes the outcome. Back on the game thread, isReady and getPathNode turn
// the found points into a node. The done bit in status is the handover: until it is set the game
// thread leaves the result alone, and cancel parks the request instead of deleting it. findRequest
// matches arriving reports through the request list, which the request lock guards.
apath* shownPath = nullptr;
bool apath::printsRoutes = false;
const rfCVehicle* routeCostVehicle = nullptr;

namespace {

poNDynCreate::factory<apath> apathFactory("apath");

// The request list: every request handed to the worker, oldest first.
apath* listHead = nullptr;
apath* listTail = nullptr;
// Parked requests with the path nodes they had when they were let go.
std::vector<std::pair<apath*, oxCNode*>> parked;
// Drawn by each call of requestRoute and compared by findRequest, so the machines of a network
// game have to make their requests in the same order for the numbers to match.
int32_t requestCounter = 0;

// As a local static the lock is constructed at its first use, so it exists even for code that runs
// while globals are still being initialised.
sys::CriticalSection& routeLock() {
    static sys::CriticalSection lock;
    return lock;
}

sys::CriticalSection& requestLock() {
    static sys::CriticalSection lock;
    return lock;
}

bool isWhole(float v) {
    return std::floor(v) == v;
}

// Moves a coordinate off a whole number: 12.0 becomes 12.001, while 12.5 stays as it is.
float nudged(float v) {
    return isWhole(v) ? v + 0.001f : v;
}

// Without an engine or a map there is no bridge to ask about, so the point counts as ground.
rfLayer layerAt(float x, float y, float z, bool ignoreBridges) {
    if (ignoreBridges || !the3dEngine || !the3dEngine->map)
        return RF_LAYER_GROUND;
    return the3dEngine->map->isOnBridge(oxCVector3d(x, y, z)) ? RF_LAYER_BRIDGE : RF_LAYER_GROUND;
}

// The flags forbid, the mask allows, so they are inverted. Bits 0x0FF000F0 stay allowed whatever
// the flags say, and the two lowest bits are worked out apart in low. Flags 0 give 0x9FFFF0F3 and
// flags 0x1 give 0x8FFFF0F2, each before the air bit 0x40000000 is added.
uint32_t allowedMaskFor(uint32_t flags, bool air) {
    uint32_t low = 3;
    if (flags & 0x1)
        low -= 1;
    if (flags & 0x2)
        low -= 2;
    uint32_t mask = (~flags & 0x8FFFF0F0u) | 0x0FF000F0u | low;
    if (air)
        mask |= 0x40000000u;
    if (flags == 0)
        mask |= 0x90000000u;
    return mask;
}

// A path node goes; whatever hangs under it (the unit's own node while it follows the path)
// moves up to the node's parent, or is only taken off it, instead of going with it.
void destroyPathNode(oxCNode* node) {
    if (!node)
        return;
    oxCNode* parent = node->getParent();
    // Relinking or unlinking takes the child off this node, so each round meets a new first child
    // and the loop ends when none is left.
    while (oxCNode* child = node->getFirstChild()) {
        if (parent)
            child->relink(parent);
        else
            child->unlink();
    }
    delete node;
}

int humanPlayers() {
    return networkSystem().getNumHumanPlayers();
}

} // namespace

void lockRouteQueue() {
    routeLock().enter();
}

void unlockRouteQueue() {
    routeLock().leave();
}

void lockRequests() {
    requestLock().enter();
}

void unlockRequests() {
    requestLock().leave();
}

// Prices one link between two quadtree leaves for the vehicle in routeCostVehicle. With no vehicle
// set it falls back to the squared distance plus 1. Links that break a terrain limit are not
// refused but get a cost so high that any ordinary way round is cheaper.
float routeCostCallback(rfCQuadTreeNode* a, rfCQuadTreeNode* b) {
    const float dx = b->getCentreX() - a->getCentreX();
    const float dz = b->getCentreY() - a->getCentreY();
    const rfCVehicle* v = routeCostVehicle;
    if (!v)
        return dz * dz + dx * dx + 1.0f;
    // Allowed bit 0x2 makes each link cost the same, whatever its length or slope. allowedMaskFor
    // sets that bit whenever the request's flags leave 0x2 clear.
    if (v->getAllowedBitmask() & 0x2)
        return 0.75f;
    const auto height = [](const rfCQuadTreeNode* leaf) {
        return int(
            attributeMap::getSecondary(int(leaf->getCentreIntX()), int(leaf->getCentreIntY())) &
            0xFF);
    };
    const int ha = height(a);
    const int hb = height(b);
    // A value equal to the limit still passes: with a limit of 30, 30 is accepted and 31 is not.
    // The values are one byte, so a limit of 255 or more never bites.
    if (ha > v->getMaxGradient() || hb > v->getMaxGradient())
        return 9999999.0f;
    const auto level = [](const rfCQuadTreeNode* leaf) {
        return int((leaf->getData() >> 20) & 0xFF) * 4;
    };
    // Levels come in steps of 4, so a difference under 10 means two steps at most: 8 passes, 12
    // does not. On such a nearly level link the lateral limit counts, but only when both ends
    // exceed it.
    if (std::abs(level(b) - level(a)) < 10 && ha > v->getMaxLateral() && hb > v->getMaxLateral())
        return 9999999.0f;
    // With dx 3, dz 4, heights 20 and 10 and a multiplier of 1 this gives (25 + 1) * 1 + 1 = 27.
    return (dz * dz + dx * dx + 0.1f * float(std::abs(ha - hb))) * v->getGradientMult() + 1.0f;
}

// ---- Making requests ---------------------------------------------------------------------------

apath::apath() {
    // Kept so that the destructor skips its wait: an object made for loading was never handed to
    // the worker.
    forLoading = dyn;
    poCArchive::poErr.ignoreIf(!dyn, "Default constructor only for use by serialization");
}

// synchronised keeps its default 0 here, and that is what makes requestRoute build the straight
// path without the worker.
apath::apath(const objpos& from, const objpos& to, const rfCVehicle& vehicle) {
    requestRoute(from, to, objpos(), objpos(), 0, vehicle, 0, 0, false, 0, false);
}

apath::apath(const objpos& from, const objpos& to, uint32_t flags, const rfCVehicle& vehicle,
             int maxGradient, int maxLateral, bool air, uint8_t tag, bool ignoreBridges) {
    // Has to be set before requestRoute, which reads it to choose between a search and a straight
    // line.
    synchronised = 1;
    requestRoute(from, to, objpos(), objpos(), flags, vehicle, maxGradient, maxLateral, air, tag,
                 ignoreBridges);
}

apath::apath(const objpos& from, const objpos& to, const objpos& start, const objpos& end,
             uint32_t flags, const rfCVehicle& vehicle, int maxGradient, int maxLateral, bool air,
             uint8_t tag, bool ignoreBridges) {
    synchronised = 1;
    requestRoute(from, to, start, end, flags, vehicle, maxGradient, maxLateral, air, tag,
                 ignoreBridges);
}

// The copy keeps synchronised at 0, so isReady accepts it without any agreement. Its status is
// plain done, whatever failure bits the source carries.
apath::apath(const apath& other)
    : poCPersistence(other), routeRequest(other.routeRequest), abandoned(other.isAbandoned()),
      maxGradientCopy(other.maxGradientCopy), maxLateralCopy(other.maxLateralCopy),
      endPosition(other.endPosition), terrainFlags(other.terrainFlags), extraEnd(other.extraEnd),
      extraStart(other.extraStart) {
    waypointCount = other.waypointCount;
    currentWaypoint = other.currentWaypoint;
    // The copy must not hold the source's node, because each request destroys its own. Reading the
    // source through getPathNode may first build that node, hence the const_cast.
    routeRequest.getCurrentRoute().setPathNode(nullptr);
    if (oxCPath* node = const_cast<apath&>(other).getPathNode())
        routeRequest.getCurrentRoute().setPathNode(new oxCPath(*node));
    requestNumber = -1;
    status = kDone;
}

void apath::requestRoute(const objpos& from, const objpos& to, const objpos& start,
                         const objpos& end, uint32_t flags, const rfCVehicle& vehicle,
                         int maxGradient, int maxLateral, bool air, uint8_t tag,
                         bool ignoreBridges) {
    frameRequested = uint32_t(gameClock.getFrameCount());
    for (report& r : reports)
        r = report();
    agreement = 0;
    // The number is drawn before any early return, so requests that are settled at once use one up
    // too.
    requestNumber = requestCounter++;
    startPosition = from;
    endPosition = to;
    // Only x and z are compared, exactly and before any nudging; a difference in height alone
    // needs no route. An extra point with a non-zero x still calls for a path.
    if (from.x == to.x && from.z == to.z && start.x == 0.0f && end.x == 0.0f) {
        waypointCount = currentWaypoint = 0;
        // Nothing reaches the worker, so no report will come.
        synchronised = 0;
        // 9 is kDone (1) plus kNoRouteNeeded (8): finished, with no path node.
        status = 9;
        return;
    }
    const int side = attributeMap::routeManager.getMapSize();
    // The finite test is needed because a NaN fails each of the range comparisons and would slip
    // through. Valid destinations run from 1 up to, but not including, the map size.
    if (!std::isfinite(to.x) || !std::isfinite(to.z) || to.x < 1.0f || to.z < 1.0f ||
        to.x >= float(side) || to.z >= float(side)) {
        synchronised = 0;
        status = kRejected;
        return;
    }
    // The assignment replaces the whole request, so the start, end, masks and limits have to be
    // set after it. The node pointer is cleared so that no node of the vehicle's route is taken
    // for this request's own.
    routeRequest = vehicle;
    routeRequest.getCurrentRoute().setPathNode(nullptr);
    if (synchronised) {
        startPosition = objpos(nudged(from.x), from.y, nudged(from.z));
        endPosition = objpos(nudged(to.x), to.y, nudged(to.z));
    }
    const rfLayer startLayer =
        layerAt(startPosition.x, startPosition.y, startPosition.z, ignoreBridges || !synchronised);
    const rfLayer endLayer =
        layerAt(endPosition.x, endPosition.y, endPosition.z, ignoreBridges || !synchronised);
    routeRequest.setStartRoutePoint(rfCRoutePoint(startPosition.x, startPosition.z, startLayer));
    routeRequest.setEndRoutePoint(rfCRoutePoint(endPosition.x, endPosition.z, endLayer));
    extraEnd = end;
    extraStart = start;
    routeRequest.setRequiredBitmask(0);
    routeRequest.setAllowedBitmask(allowedMaskFor(flags, air));
    // Only the low 16 bits reach the search: -1 becomes 65535, a limit no one-byte terrain value
    // can exceed.
    routeRequest.setMaxGradient(maxGradient & 0xFFFF);
    routeRequest.setMaxLateral(maxLateral & 0xFFFF);
    terrainFlags = flags;
    maxGradientCopy = int16_t(maxGradient);
    maxLateralCopy = int16_t(maxLateral);
    requestTag = tag;
    status = 0;

    // Coordinates are cut to whole cells with 1 as the lowest, so 0.4 and 1.7 share cell 1. A
    // start and end in one cell need no search, and clearing synchronised then stops isReady from
    // waiting for reports that nobody sends.
    const auto cell = [](float v) { return std::max(1, int(v)); };
    const bool sameCell = cell(startPosition.x) == cell(endPosition.x) &&
                          cell(startPosition.z) == cell(endPosition.z);
    if (!synchronised || sameCell) {
        synchronised = 0;
        buildStraightNode();
        status = status | kDone;
        return;
    }
    // Once this succeeds the worker may already be computing the request, so each field the search
    // reads has to be filled in before this point.
    if (!waysmith::enqueue(this)) {
        // No worker, or its queue is full: the request fails at once as a search that found
        // nothing, announced as any finished search is, so that in a network game a machine
        // that refused it fails the path on every machine alike (the reports differ).
        lockRequests();
        // findRequest walks only this list, so an unlinked request could not be matched to the
        // other players' reports.
        linkIntoRequestList();
        unlockRequests();
        finish(false);
    }
}

void apath::buildStraightNode() {
    auto* node = static_cast<oxCPath*>(oxCNode::createNode(OX_NODE_TYPE_PATH));
    node->clearAllWaypoints();
    node->insertWaypoint(0);
    node->setWaypointPosition(0, oxCVector3d(startPosition.x, 0.0f, startPosition.z));
    node->insertWaypoint(1);
    node->setWaypointPosition(1, oxCVector3d(endPosition.x, 0.0f, endPosition.z));
    routeRequest.getCurrentRoute().setPathNode(node);
    waypointCount = 2;
    // Point 0 is the start itself, so the unit heads for point 1.
    currentWaypoint = 1;
    addExtraPoints(false);
}

// Expects the node and waypointCount to be in place already. A straight path takes an extra point
// only if its x is non-zero; a searched one also accepts x 0 with a non-zero z.
void apath::addExtraPoints(bool searched) {
    oxCPath* node = routeRequest.getCurrentRoute().getPathNode();
    const auto present = [searched](const objpos& p) {
        return p.x != 0.0f || (searched && p.z != 0.0f);
    };
    if (present(extraStart)) {
        node->insertWaypoint(0);
        node->setWaypointPosition(0, oxCVector3d(extraStart.x, extraStart.y, extraStart.z));
        ++waypointCount;
    }
    if (present(extraEnd)) {
        // Counted after the start point went in, so the end point lands behind the whole path: two
        // straight points with both extras make four.
        const int last = node->getNumWaypoints();
        node->insertWaypoint(last);
        node->setWaypointPosition(last, oxCVector3d(extraEnd.x, extraEnd.y, extraEnd.z));
        ++waypointCount;
    }
}

// ---- The worker's part -------------------------------------------------------------------------

void apath::computeRoute() {
    attributeMap::routeManager.setCostCallback(routeCostCallback);
    // The callback has no parameter for the vehicle, so it reads this pointer, which has to stay
    // set for the whole search.
    routeCostVehicle = &routeRequest;
    lockRouteQueue();
    // The cells changed since the last search come first, in the order they were changed.
    waysmith::applyPendingAttributes();
    const bool found =
        attributeMap::routeManager.findRoute(routeRequest, abandoned, RF_FIND_STRAIGHT_OR_SEARCH);
    if (found) {
        rfCRoute& route = routeRequest.getCurrentRoute();
        // A route of two points has no point in between to smooth.
        if (route.getNumPoints() > 2)
            attributeMap::routeManager.smooth(route, routeRequest.getSmoothing(), false);
        // The node is made on the game thread when the result is first read.
        nodePending = true;
    }
    unlockRouteQueue();
    // Cleared before finish, because the game thread may free this request as soon as finish is
    // through. For the same reason nothing may touch the request after that call.
    routeCostVehicle = nullptr;
    finish(found);
}

void apath::finish(bool found) {
    currentWaypoint = 1;
    // The game thread frees a request only after taking the request lock (it leaves the request
    // list first), so the send below still reads a live request.
    lockRequests();
    frameFinished = uint32_t(gameClock.getFrameCount());
    // The release store publishes what was written before it, such as the route and nodePending,
    // to a reader that sees the done bit through isDone. Found gives 0x01, not found 0x83, the
    // same value as kRejected.
    status.store(uint8_t((found ? 0 : 0x82) | kDone), std::memory_order_release);
    // Comes after the two stores above, because makeReport reads both the status and the finish
    // frame.
    if (synchronised && playsAsNetworkGame())
        theJx.orders.sendPathFound(makeReport());
    unlockRequests();
}

// Runs once per search result, as it clears nodePending first. The searched points lie at height
// 0, while the extra points bring their own y. Five route points with both extras end as a
// waypointCount of 7.
void apath::buildNodeFromRoute() {
    nodePending = false;
    auto* node = static_cast<oxCPath*>(oxCNode::createNode(OX_NODE_TYPE_PATH));
    node->clearAllWaypoints();
    rfCRoute& route = routeRequest.getCurrentRoute();
    route.setPathNode(node);
    waypointCount = 0;
    for (int i = 0; i < route.getNumPoints(); ++i) {
        const rfCRoutePoint p = route.getPoint(i);
        node->insertWaypoint(i);
        node->setWaypointPosition(i, oxCVector3d(p.x, 0.0f, p.z));
        ++waypointCount;
    }
    addExtraPoints(true);
}

oxCPath* apath::getPathNode() {
    if (!isDone())
        return nullptr;
    if (nodePending)
        buildNodeFromRoute();
    return routeRequest.getCurrentRoute().getPathNode();
}

// ---- Readiness and agreement -------------------------------------------------------------------

bool apath::checkAgreement() {
    if (agreement == 0) {
        int count = 0;
        int differing = 0;
        const report* first = nullptr;
        highestReportFrame = 0;
        for (const report& r : reports) {
            if (r.frame == -1)
                continue;
            ++count;
            highestReportFrame = std::max(highestReportFrame, uint32_t(r.frame));
            // Comparing each report with the first one is enough: if none differs from it, all are
            // equal.
            if (!first)
                first = &r;
            else if (r.status != first->status || r.crc != first->crc)
                ++differing;
        }
        if (count < humanPlayers())
            return false;
        // A disagreement does not hold the path back. It becomes ready like any other, with bit
        // 0x80 telling the owner that it failed.
        if (differing)
            status = status | kNotAgreed;
        agreement = 1;
    }
    if (agreement == 1) {
        // The wait is derived from the reported frames and not from when the reports arrived. With
        // reports of frames 100 and 103 the path can be used from frame 111.
        if (uint32_t(gameClock.getFrameCount()) < highestReportFrame + kAgreementFrames)
            return false;
        agreement = 2;
        printRoute("agreed");
    }
    return true;
}

bool apath::isReady() {
    if (!isDone())
        return false;
    if (nodePending)
        buildNodeFromRoute();
    if (!playsAsNetworkGame())
        return true;
    // These cases wait for nobody: a path made locally, one its owner let go of, one that needs no
    // route, and one already agreed.
    if (!synchronised || isAbandoned() || (status & kNoRouteNeeded) || agreement == 2)
        return true;
    return checkAgreement();
}

void apath::setReport(int32_t sender, int32_t doneFrame, uint8_t stateBits, uint32_t routeCrc) {
    if (sender < 1 || sender > kReports)
        return;
    // Player numbers start at 1 and entries at 0. A second report from the same player replaces
    // the first.
    reports[sender - 1] = {doneFrame, stateBits, routeCrc};
    printRoute("report", sender, doneFrame);
}

void apath::printRoute(const char* what, int32_t sender, int32_t doneFrame) const {
    if (!printsRoutes)
        return;
    const int frame = int(gameClock.getFrameCount());
    if (sender)
        std::printf("frame %d route %d %s from %d done %d\n", frame, int(requestNumber), what,
                    int(sender), int(doneFrame));
    else
        std::printf("frame %d route %d %s\n", frame, int(requestNumber), what);
    std::fflush(stdout);
}

pathFoundReport apath::makeReport() const {
    pathFoundReport r;
    r.request = requestNumber;
    r.start[0] = startPosition.x;
    r.start[1] = startPosition.y;
    r.start[2] = startPosition.z;
    r.destination[0] = endPosition.x;
    r.destination[1] = endPosition.y;
    r.destination[2] = endPosition.z;
    r.requestFrame = int32_t(frameRequested);
    r.doneFrame = int32_t(frameFinished.load());
    r.parameters[0] = maxGradientCopy;
    r.parameters[1] = maxLateralCopy;
    r.stateBits = status.load();
    r.routeCrc = getRouteCrc();
    return r;
}

// The number alone is not enough, since resetRequestNumbers lets numbers recur, so positions,
// frame and limits have to match too. The floats are compared exactly, which works when each
// machine starts from the same values and nudges them alike.
apath* apath::findRequest(const pathFoundReport& r) {
    lockRequests();
    apath* found = nullptr;
    for (apath* p = listHead; p && !found; p = p->listNext) {
        if (p->requestNumber == r.request && p->startPosition.x == r.start[0] &&
            p->startPosition.y == r.start[1] && p->startPosition.z == r.start[2] &&
            p->endPosition.x == r.destination[0] && p->endPosition.y == r.destination[1] &&
            p->endPosition.z == r.destination[2] && p->frameRequested == uint32_t(r.requestFrame) &&
            p->maxGradientCopy == r.parameters[0] && p->maxLateralCopy == r.parameters[1])
            found = p;
    }
    unlockRequests();
    return found;
}

void apath::relinkNode(oxCNode* parent) {
    if (oxCPath* node = getPathNode())
        node->relink(parent);
}

uint32_t apath::getRouteCrc() const {
    return routeRequest.getCurrentRoute().getCrc();
}

// ---- Letting go --------------------------------------------------------------------------------

bool apath::mustPark() {
    if (!isDone())
        return true;
    return playsAsNetworkGame() && synchronised && !isAbandoned() && !(status & kNoRouteNeeded) &&
           agreement != 2 && !checkAgreement();
}

void apath::cancel(apath* p) {
    if (!p)
        return;
    if (shownPath == p)
        shownPath = nullptr;
    rfCRoute& route = p->routeRequest.getCurrentRoute();
    // Asked before abandoned is set, because mustPark no longer waits for the players once a
    // request is abandoned.
    if (p->mustPark()) {
        __atomic_store_n(&p->abandoned, true, __ATOMIC_RELEASE);
        // A request the worker still has has no node yet, and none is made for it later.
        oxCNode* node = nullptr;
        if (p->isDone()) {
            // The node goes into the parked entry and leaves the route, so that discard destroys
            // it and the destructor does not do so again.
            node = route.getPathNode();
            route.setPathNode(nullptr);
        }
        parked.emplace_back(p, node);
        return;
    }
    destroyPathNode(route.getPathNode());
    route.setPathNode(nullptr);
    delete p;
}

void apath::discard() {
    // Walks backwards so that erasing an entry does not shift those still to be visited. Being
    // done is enough here; the players' agreement is not awaited.
    for (size_t i = parked.size(); i-- > 0;) {
        apath* p = parked[i].first;
        if (!p->isDone())
            continue;
        destroyPathNode(parked[i].second);
        parked.erase(parked.begin() + std::ptrdiff_t(i));
        delete p;
    }
}

int apath::parkedCount() {
    return int(parked.size());
}

// ---- Lifetime and the request list -------------------------------------------------------------

void apath::waitUntilComputed() {
    // Only a request the worker still holds is not done, and the worker always finishes it.
    while (!isDone() && listed)
        sys::sleep(0);
}

// The wait has to come first, as the worker may still be writing to the members. Leaving the list
// then takes the request lock, which finish holds until its announcement is sent.
apath::~apath() {
    if (!forLoading)
        waitUntilComputed();
    unlinkFromRequestList();
    if (shownPath == this)
        shownPath = nullptr;
    rfCRoute& route = routeRequest.getCurrentRoute();
    destroyPathNode(route.getPathNode());
    route.setPathNode(nullptr);
}

// Appending at the tail keeps the list oldest first. Unlike unlinkFromRequestList it does not take
// the lock itself; the caller must hold it.
void apath::linkIntoRequestList() {
    listPrev = listTail;
    listNext = nullptr;
    if (listTail)
        listTail->listNext = this;
    else
        listHead = this;
    listTail = this;
    listed = true;
}

void apath::unlinkFromRequestList() {
    lockRequests();
    // Where a neighbour is missing, the list's head or tail takes the link instead; removing the
    // only entry sets both to null.
    if (listed) {
        (listPrev ? listPrev->listNext : listHead) = listNext;
        (listNext ? listNext->listPrev : listTail) = listPrev;
        listPrev = listNext = nullptr;
        listed = false;
    }
    unlockRequests();
}

void apath::forgetRequestList() {
    lockRequests();
    for (apath* p = listHead; p;) {
        apath* next = p->listNext;
        p->listPrev = p->listNext = nullptr;
        // Also ends the wait in waitUntilComputed, which would otherwise spin on a request that no
        // worker will finish.
        p->listed = false;
        p = next;
    }
    listHead = listTail = nullptr;
    unlockRequests();
}

void apath::resetRequestNumbers() {
    requestCounter = 0;
}

// Must not be called with the route or request lock held: the worker needs both to finish, and
// this loop waits for it. If the worker is not running, unfinished requests stay parked.
void apath::freeParked() {
    // Only the worker can still be computing a parked request, and it always finishes it.
    for (;;) {
        discard();
        if (parked.empty() || !waysmith::isRunning())
            return;
        sys::sleep(1);
    }
}

// ---- The saved form ----------------------------------------------------------------------------

void apath::serialize(poCArchive& archive, bool loading) {
    if (!loading) {
        while (waysmith::isRunning() && (waysmith::queuedCount() > 0 || !isDone())) {
            sys::debugOutput("Waiting for route queue to empty\n");
            sys::sleep(100);
        }
        // Built before the counts are written, because building sets waypointCount and gives
        // hasNode something to find.
        if (nodePending)
            buildNodeFromRoute();
    }
    if (archive._isFirstSerialize("apath") && loading)
        freeParked();
    archive.serialize(unusedWord, loading);
    archive.serialize(waypointCount, loading);
    archive.serialize(currentWaypoint, loading);

    // These locals carry the current values when saving. When loading they receive the archive's
    // values and reach the request only at the end, after the checks have passed.
    float speed = routeRequest.getSpeed();
    float distance = routeRequest.getDistance();
    archive.serialize(speed, loading);
    archive.serialize(distance, loading);
    const auto point = [&](rfCRoutePoint& p) {
        int32_t layer = p.layer;
        archive.serialize(p.x, loading);
        archive.serialize(p.z, loading);
        archive.serialize(layer, loading);
        if (loading) {
            if (layer != RF_LAYER_GROUND && layer != RF_LAYER_BRIDGE)
                archive.fail("apath: route point layer %d", int(layer));
            else if (!std::isfinite(p.x) || !std::isfinite(p.z))
                archive.fail("apath: a route point is not a number");
            p.layer = rfLayer(layer == RF_LAYER_BRIDGE ? RF_LAYER_BRIDGE : RF_LAYER_GROUND);
        }
    };
    rfCRoutePoint start = routeRequest.getStartRoutePoint();
    rfCRoutePoint end = routeRequest.getEndRoutePoint();
    point(start);
    point(end);
    uint32_t smoothing = uint32_t(routeRequest.getSmoothing());
    archive.serialize(smoothing, loading);
    rfCRoute& route = routeRequest.getCurrentRoute();
    uint32_t count = uint32_t(route.getNumPoints());
    archive.serialize(count, loading);
    if (loading) {
        route.clear();
        // Each point takes 12 bytes: x, z and the layer at 4 each. The count is checked before the
        // loop, so a damaged one cannot drive it.
        if (!archive.checkCount(count, 12, "route points"))
            return;
    }
    for (uint32_t i = 0; i < count && !archive.isFailed(); ++i) {
        rfCRoutePoint p = route.getPoint(int(i));
        point(p);
        if (loading)
            route.addPoint(p);
    }
    int32_t required = int32_t(routeRequest.getRequiredBitmask());
    int32_t allowed = int32_t(routeRequest.getAllowedBitmask());
    uint32_t maxGradient = uint32_t(routeRequest.getMaxGradient());
    uint32_t maxLateral = uint32_t(routeRequest.getMaxLateral());
    float gradientMult = routeRequest.getGradientMult();
    float buildingMult = routeRequest.getBuildingMult();
    archive.serialize(required, loading);
    archive.serialize(allowed, loading);
    archive.serialize(maxGradient, loading);
    archive.serialize(maxLateral, loading);
    archive.serialize(gradientMult, loading);
    archive.serialize(buildingMult, loading);
    bool hasNode = route.getPathNode() != nullptr;
    archive.serialize(hasNode, loading);
    if (hasNode) {
        oxCPath* node = route.getPathNode();
        if (loading) {
            // Any node the route already has is replaced, and null is accepted. The new one hangs
            // under the scene until relinkNode moves it.
            destroyPathNode(node);
            node = static_cast<oxCPath*>(oxCNode::createNode(OX_NODE_TYPE_PATH));
            if (the3dEngine && the3dEngine->scene)
                the3dEngine->scene->addChild(node);
            route.setPathNode(node);
        }
        archive.serialize(*node, loading);
    }
    archive.serialize(unusedWords[0], loading);
    archive.serialize(unusedWords[1], loading);
    archive.serialize(maxGradientCopy, loading);
    archive.serialize(maxLateralCopy, loading);
    archive.serialize(startPosition.x, loading);
    archive.serialize(startPosition.y, loading);
    archive.serialize(startPosition.z, loading);
    archive.serialize(endPosition.x, loading);
    archive.serialize(endPosition.y, loading);
    archive.serialize(endPosition.z, loading);
    archive.serialize(requestTag, loading);
    // The atomic cannot be handed to the archive by reference, and the value must be checked
    // before it counts, so a plain copy is used.
    uint8_t savedStatus = status;
    archive.serialize(savedStatus, loading);
    archive.serialize(terrainFlags, loading);
    if (!loading || archive.isFailed())
        return;
    // A saved request was always finished: one that is not would be waited for forever.
    if (!(savedStatus & kDone)) {
        archive.fail("apath: route request state 0x%02x is not finished", unsigned(savedStatus));
        return;
    }
    // synchronised is not part of the saved form, so a loaded request keeps 0 and isReady accepts
    // it without new reports.
    status = savedStatus;
    routeRequest.setSpeed(speed);
    routeRequest.setDistance(distance);
    routeRequest.setStartRoutePoint(start);
    routeRequest.setEndRoutePoint(end);
    routeRequest.setSmoothing(int32_t(smoothing));
    routeRequest.setRequiredBitmask(uint32_t(required));
    routeRequest.setAllowedBitmask(uint32_t(allowed));
    routeRequest.setMaxGradient(int32_t(maxGradient));
    routeRequest.setMaxLateral(int32_t(maxLateral));
    routeRequest.setGradientMult(gradientMult);
    routeRequest.setBuildingMult(buildingMult);
}
