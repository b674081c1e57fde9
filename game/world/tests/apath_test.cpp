// Route requests: what a request becomes at once (no route needed, rejected, straight, queued),
// the searched route from the worker, the agreement of a network game over injected reports,
// matching reports, the link cost against a formula of its own, letting go while the worker
// searches, the saved form, and random requests, cancels and cell changes against the worker.
#include "netsystem.h"
#include "oxnode.h"
#include "oxpath.h"
#include "players/multorder.h"
#include "poArchive.h"
#include "rfquadtreenode.h"
#include "shell/attributemap.h"
#include "shell/gametime.h"
#include "shell/jx.h"
#include "systhread.h"
#include "world/apath.h"
#include "world/waysmith.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <random>
#include <set>
#include <thread>
#include <vector>

namespace {

constexpr int kSide = 64;
constexpr uint32_t kLand = 0x1;
constexpr uint32_t kBlocked = 0x80000000;
// A ground unit: not on water, not on blocked cells.
constexpr uint32_t kGroundFlags = 0x80000002;

rfCVehicle groundVehicle() {
    rfCVehicle v;
    v.setGradientMult(1.0f);
    v.setBuildingMult(1.0f);
    return v;
}

apath* searched(objpos from, objpos to, objpos extraStart = {}, objpos extraEnd = {}) {
    return new apath(from, to, extraStart, extraEnd, kGroundFlags, groundVehicle(), 255, 255, false,
                     0, true);
}

// Waits until the worker has finished the request, including what it sends about it: it sets
// the done bit and announces the route under the request lock.
bool waitDone(apath* p) {
    for (int i = 0; i < 20000; ++i) {
        if (p->status.load() & apath::kDone) {
            lockRequests();
            unlockRequests();
            return true;
        }
        sys::sleep(1);
    }
    return false;
}

std::vector<objpos> waypoints(apath* p) {
    std::vector<objpos> out;
    oxCPath* node = p->getPathNode();
    if (!node)
        return out;
    for (int i = 0; i < node->getNumWaypoints(); ++i) {
        const oxCVector3d w = node->getWaypointPosition(i);
        out.emplace_back(w.x, w.y, w.z);
    }
    return out;
}

// The PATH_FOUND messages sent (taken from the local message store), in their fields.
std::vector<pathFoundReport> sentReports() {
    std::vector<pathFoundReport> out;
    uint8_t m[MultOrder::kBufferSize];
    for (;;) {
        const int n = networkSystem().getStore()->getGameDataFile(m, sizeof m);
        if (n <= 0)
            return out;
        if (n != 85 || m[32] != OM_PATH_FOUND)
            continue;
        pathFoundReport r;
        const auto at = [&](int offset, auto& v) { std::memcpy(&v, m + offset, sizeof v); };
        at(33, r.request);
        for (int i = 0; i < 3; ++i) {
            at(37 + 4 * i, r.start[i]);
            at(49 + 4 * i, r.destination[i]);
        }
        at(61, r.requestFrame);
        at(65, r.doneFrame);
        at(69, r.parameters[0]);
        at(71, r.parameters[1]);
        r.stateBits = m[77];
        at(81, r.routeCrc);
        out.push_back(r);
    }
}

class routes : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(attributeMap::routeManager.initMap(kSide, kLand));
        sentReports();
    }
    void TearDown() override {
        waysmith::exit();
        apath::discard();
        networkGame = false;
        networkSystem().createSP(0);
        routeCostVehicle = nullptr;
        for (int z = 0; z < kSide; ++z)
            for (int x = 0; x < kSide; ++x)
                attributeMap::setSecondary(x, z, 0, 0);
    }
    static void wall(int x, int z0, int z1) {
        for (int z = z0; z <= z1; ++z)
            attributeMap::routeManager.setAttributeData(x, z, kBlocked | kLand, 0);
    }
    static void advanceFrames(int n) {
        for (int i = 0; i < n; ++i)
            gameClock.advance(true);
    }
};

// ---- What a request is at once -----------------------------------------------------------------

TEST_F(routes, RequestsThatNeedNoSearchEndAtOnce) {
    struct Case {
        const char* what;
        objpos from, to, extraStart, extraEnd;
        bool synchronised;
        uint8_t status;
        std::vector<objpos> points;
    } cases[] = {
        {"own x and z", {7.5f, 0, 9.5f}, {7.5f, 3, 9.5f}, {}, {}, true, 9, {}},
        {"x below 1", {7.5f, 0, 9.5f}, {0.99f, 0, 9.5f}, {}, {}, true, 0x83, {}},
        {"z below 1", {7.5f, 0, 9.5f}, {9.5f, 0, 0.5f}, {}, {}, true, 0x83, {}},
        {"x of -1.5", {7.5f, 0, 9.5f}, {-1.5f, 0, 9.5f}, {}, {}, true, 0x83, {}},
        {"x at the map side", {7.5f, 0, 9.5f}, {64.0f, 0, 9.5f}, {}, {}, true, 0x83, {}},
        {"z not a number", {7.5f, 0, 9.5f}, {9.5f, 0, std::nanf("")}, {}, {}, true, 0x83, {}},
        {"x infinite",
         {7.5f, 0, 9.5f},
         {std::numeric_limits<float>::infinity(), 0, 9.5f},
         {},
         {},
         false,
         0x83,
         {}},
        {"the same cell",
         {10.2f, 0, 10.2f},
         {10.8f, 4, 10.7f},
         {},
         {},
         true,
         0x01,
         {{10.2f, 0, 10.2f}, {10.8f, 0, 10.7f}}},
        {"straight",
         {10.5f, 0, 10.5f},
         {40.5f, 0, 50.5f},
         {},
         {},
         false,
         0x01,
         {{10.5f, 0, 10.5f}, {40.5f, 0, 50.5f}}},
        {"the same cell with extra points",
         {10.2f, 0, 10.2f},
         {10.8f, 0, 10.7f},
         {9.0f, 1, 9.0f},
         {11.0f, 2, 12.0f},
         true,
         0x01,
         {{9.0f, 1, 9.0f}, {10.2f, 0, 10.2f}, {10.8f, 0, 10.7f}, {11.0f, 2, 12.0f}}},
        // A straight path takes an extra point only when its x is not 0.
        {"the same cell, extra point of x 0",
         {10.2f, 0, 10.2f},
         {10.8f, 0, 10.7f},
         {0.0f, 0, 9.0f},
         {},
         true,
         0x01,
         {{10.2f, 0, 10.2f}, {10.8f, 0, 10.7f}}},
    };
    ASSERT_FALSE(waysmith::start());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<apath> p;
        if (c.synchronised)
            p.reset(searched(c.from, c.to, c.extraStart, c.extraEnd));
        else
            p.reset(new apath(c.from, c.to, groundVehicle()));
        EXPECT_EQ(p->status.load(), c.status);
        EXPECT_EQ(waysmith::queuedCount(), 0);
        EXPECT_TRUE(p->isReady());
        const std::vector<objpos> got = waypoints(p.get());
        ASSERT_EQ(got.size(), c.points.size());
        EXPECT_EQ(p->waypointCount, c.points.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_FLOAT_EQ(got[i].x, c.points[i].x) << i;
            EXPECT_FLOAT_EQ(got[i].y, c.points[i].y) << i;
            EXPECT_FLOAT_EQ(got[i].z, c.points[i].z) << i;
        }
        EXPECT_EQ(p->currentWaypoint, c.points.empty() ? 0 : 1);
    }
    // None of them was announced to the other players.
    EXPECT_TRUE(sentReports().empty());
}

TEST_F(routes, ASearchedRequestIsNudgedOffWholeNumbersAndMaskedByItsFlags) {
    // Without a worker the request fails at once, after it was filled in (as a search that
    // found nothing: see RefusedRequestsFailAsAFailedSearchOnEveryMachine).
    struct Case {
        uint32_t flags;
        bool air;
        uint32_t allowed;
    } cases[] = {
        {0, false, 0x9FFFF0F3},
        {0x1, false, 0x8FFFF0F2},
        {0x2, false, 0x8FFFF0F1},
        {0x3, false, 0x8FFFF0F0},
        {kGroundFlags, false, 0x0FFFF0F1},
        {0xC0000001, false, 0x0FFFF0F2},
        // Bits 12..19 may be forbidden; bits 4..7 and 20..27 never are.
        {0x00F030F0, true, 0xCFFFC0F3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << c.flags);
        apath p(objpos(5, 1, 5.5f), objpos(20, 2, 30), c.flags, groundVehicle(), 300, -2, c.air, 7,
                false);
        EXPECT_EQ(p.status.load(), apath::kRejected);
        EXPECT_EQ(p.routeRequest.getAllowedBitmask(), c.allowed);
        EXPECT_EQ(p.routeRequest.getRequiredBitmask(), 0u);
        EXPECT_EQ(p.terrainFlags, c.flags);
        EXPECT_EQ(p.routeRequest.getMaxGradient(), 300);
        EXPECT_EQ(p.routeRequest.getMaxLateral(), 0xFFFE);
        EXPECT_EQ(p.maxGradientCopy, 300);
        EXPECT_EQ(p.maxLateralCopy, -2);
        EXPECT_EQ(p.requestTag, 7);
        EXPECT_FLOAT_EQ(p.startPosition.x, 5.001f);
        EXPECT_FLOAT_EQ(p.startPosition.z, 5.5f);
        EXPECT_FLOAT_EQ(p.endPosition.x, 20.001f);
        EXPECT_FLOAT_EQ(p.endPosition.y, 2.0f);
        EXPECT_FLOAT_EQ(p.endPosition.z, 30.001f);
        EXPECT_FLOAT_EQ(p.routeRequest.getEndRoutePointX(), 20.001f);
        EXPECT_FLOAT_EQ(p.routeRequest.getEndRoutePointZ(), 30.001f);
    }
}

TEST_F(routes, RequestNumbersCountFromEachStartOfTheWorker) {
    ASSERT_FALSE(waysmith::start());
    std::unique_ptr<apath> a(new apath(objpos(3, 0, 3), objpos(9, 0, 9), groundVehicle()));
    std::unique_ptr<apath> b(new apath(objpos(3, 0, 3), objpos(9, 0, 9), groundVehicle()));
    EXPECT_EQ(a->requestNumber, 0);
    EXPECT_EQ(b->requestNumber, 1);
    ASSERT_FALSE(waysmith::start());
    std::unique_ptr<apath> c(new apath(objpos(3, 0, 3), objpos(9, 0, 9), groundVehicle()));
    EXPECT_EQ(c->requestNumber, 0);
}

// ---- The worker ------------------------------------------------------------------------------

// Whether a walk along the waypoints crosses a blocked cell.
bool crossesBlocked(const std::vector<objpos>& points) {
    for (size_t i = 1; i < points.size(); ++i) {
        const objpos& a = points[i - 1];
        const objpos& b = points[i];
        for (int s = 0; s <= 400; ++s) {
            const float t = float(s) / 400.0f;
            const int x = int(a.x + (b.x - a.x) * t);
            const int z = int(a.z + (b.z - a.z) * t);
            if (attributeMap::routeManager.getAttributeData(x, z) & kBlocked)
                return true;
        }
    }
    return false;
}

TEST_F(routes, TheWorkerFindsARouteAroundAWall) {
    wall(20, 0, 50);
    ASSERT_FALSE(waysmith::start());
    std::unique_ptr<apath> p(searched(objpos(10.5f, 0, 10.5f), objpos(30.5f, 0, 10.5f), objpos(),
                                      objpos(31.0f, 0, 12.0f)));
    ASSERT_TRUE(waitDone(p.get()));
    ASSERT_TRUE(p->isReady());
    EXPECT_EQ(p->status.load(), 0x01);
    const std::vector<objpos> points = waypoints(p.get());
    ASSERT_GE(points.size(), 4u);
    EXPECT_EQ(p->waypointCount, points.size());
    EXPECT_EQ(p->currentWaypoint, 1);
    EXPECT_FLOAT_EQ(points.front().x, 10.5f);
    EXPECT_FLOAT_EQ(points.front().z, 10.5f);
    // The extra end point comes after the destination.
    EXPECT_FLOAT_EQ(points[points.size() - 2].x, 30.5f);
    EXPECT_FLOAT_EQ(points.back().x, 31.0f);
    EXPECT_FLOAT_EQ(points.back().z, 12.0f);
    EXPECT_FALSE(crossesBlocked(std::vector<objpos>(points.begin(), points.end() - 1)));
    // Around the wall's end, never through it.
    float furthest = 0.0f;
    for (const objpos& w : points)
        furthest = std::max(furthest, w.z);
    EXPECT_GT(furthest, 50.0f);
    // A single-player game announces nothing.
    EXPECT_TRUE(sentReports().empty());
}

TEST_F(routes, AnEnclosedDestinationFailsAfterTheSearch) {
    for (int i = 28; i <= 34; ++i) {
        wall(i, 28, 28);
        wall(i, 34, 34);
        wall(28, i, i);
        wall(34, i, i);
    }
    ASSERT_FALSE(waysmith::start());
    std::unique_ptr<apath> p(searched(objpos(10.5f, 0, 10.5f), objpos(31.5f, 0, 31.5f)));
    ASSERT_TRUE(waitDone(p.get()));
    EXPECT_TRUE(p->isReady());
    EXPECT_EQ(p->status.load(), 0x83);
    EXPECT_EQ(p->getPathNode(), nullptr);
}

TEST_F(routes, StoppingTheWorkerFinishesWhatIsQueuedAndLaterRequestsFailAtOnce) {
    wall(20, 0, 50);
    ASSERT_FALSE(waysmith::start());
    std::vector<std::unique_ptr<apath>> requests;
    for (int i = 0; i < 30; ++i)
        requests.emplace_back(
            searched(objpos(10.5f, 0, 5.5f + float(i)), objpos(40.5f, 0, 5.5f + float(i))));
    waysmith::exit();
    EXPECT_FALSE(waysmith::isRunning());
    EXPECT_EQ(waysmith::queuedCount(), 0);
    for (const std::unique_ptr<apath>& p : requests)
        EXPECT_TRUE(p->status.load() & apath::kDone);
    std::unique_ptr<apath> late(searched(objpos(10.5f, 0, 5.5f), objpos(40.5f, 0, 5.5f)));
    EXPECT_EQ(late->status.load(), apath::kRejected);
    // A report for a request of the stopped worker finds nothing.
    pathFoundReport r;
    r.request = requests[0]->requestNumber;
    r.start[0] = requests[0]->startPosition.x;
    r.start[2] = requests[0]->startPosition.z;
    r.destination[0] = requests[0]->endPosition.x;
    r.destination[2] = requests[0]->endPosition.z;
    EXPECT_EQ(apath::findRequest(r), nullptr);
}

// What identifies a request in a report, written out from its fields.
pathFoundReport reportOf(const apath& p) {
    pathFoundReport r;
    r.request = p.requestNumber;
    r.start[0] = p.startPosition.x;
    r.start[1] = p.startPosition.y;
    r.start[2] = p.startPosition.z;
    r.destination[0] = p.endPosition.x;
    r.destination[1] = p.endPosition.y;
    r.destination[2] = p.endPosition.z;
    r.requestFrame = int32_t(p.frameRequested);
    r.parameters[0] = p.maxGradientCopy;
    r.parameters[1] = p.maxLateralCopy;
    return r;
}

// A searched request made while something holds the route lock (as the worker does for a whole
// search): the game thread's work on routes must all be done before the lock is given back. The
// holder gives it back once told, or after a long while so that a test that waits cannot hang.
class searchInProgress {
  public:
    searchInProgress()
        : holder([this] {
              lockRouteQueue();
              held = true;
              const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
              while (!release && std::chrono::steady_clock::now() < until)
                  std::this_thread::sleep_for(std::chrono::milliseconds(1));
              givenBack = true;
              unlockRouteQueue();
          }) {
        while (!held)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~searchInProgress() { end(); }
    // Whether the lock was still held (nothing the game thread did waited for it); gives it back.
    bool end() {
        const bool stillHeld = !givenBack;
        release = true;
        if (holder.joinable())
            holder.join();
        return stillHeld;
    }

  private:
    std::atomic<bool> held{false}, release{false}, givenBack{false};
    std::thread holder;
};

TEST_F(routes, SearchingInTheFrameFinishesARequestBeforeItsCallReturns) {
    wall(20, 0, 50);
    ASSERT_FALSE(waysmith::start());
    for (const bool inFrame : {false, true}) {
        SCOPED_TRACE(inFrame ? "in the frame" : "on the worker");
        waysmith::setSearchInFrame(inFrame);
        // The worker cannot search until the lock is given back, a little later.
        searchInProgress search;
        std::thread later([&search] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            search.end();
        });
        std::unique_ptr<apath> p(searched(objpos(10.5f, 0, 10.5f), objpos(30.5f, 0, 10.5f)));
        EXPECT_EQ((p->status.load() & apath::kDone) != 0, inFrame);
        later.join();
        ASSERT_TRUE(waitDone(p.get()));
        EXPECT_EQ(p->status.load(), 0x01);
    }
    waysmith::setSearchInFrame(false);
}

TEST_F(routes, ABurstOf500IsQueuedWithoutWaitingForASearchAndAnsweredInTheQueuesOrder) {
    networkGame = true;
    networkSystem().createSP(2);
    ASSERT_FALSE(waysmith::start());
    std::vector<std::unique_ptr<apath>> burst;
    {
        searchInProgress search;
        const auto begun = std::chrono::steady_clock::now();
        for (int i = 0; i < 500; ++i)
            burst.emplace_back(searched(objpos(1.5f + float(i % 60), 0, 2.5f),
                                        objpos(60.5f - float(i % 55), 0, 10.5f + float(i % 50))));
        // What else the game thread does with routes meanwhile: cells change, a report is
        // matched, requests are let go.
        for (int x = 0; x < kSide; ++x)
            waysmith::setAttribute(NewAttribute{x, 40, kBlocked | kLand, 0});
        EXPECT_EQ(apath::findRequest(reportOf(*burst[250])), burst[250].get());
        apath::cancel(burst[499].release());
        burst.pop_back();
        EXPECT_EQ(attributeMap::routeManager.getAttributeData(5, 40), kLand)
            << "applied before the worker's next search, not at once";
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count();
        EXPECT_TRUE(search.end()) << "the game thread waited for the search (" << seconds << " s)";
    }
    for (const std::unique_ptr<apath>& p : burst)
        ASSERT_TRUE(waitDone(p.get()));
    for (int wait = 0; wait < 20000 && apath::parkedCount() > 0; ++wait) {
        apath::discard();
        sys::sleep(1);
    }
    // The row of changed cells reached the route manager before the searches after it: no
    // route crosses it.
    EXPECT_EQ(attributeMap::routeManager.getAttributeData(5, 40), kBlocked | kLand);
    // Every request answered once; after the one the worker took before the lock held it, in
    // the queue's order (the highest address first).
    const std::vector<pathFoundReport> sent = sentReports();
    std::vector<const apath*> answered;
    for (const pathFoundReport& r : sent) {
        if (r.request == 499)
            continue; // the one let go
        ASSERT_GE(r.request, 0);
        ASSERT_LT(r.request, 499);
        const apath& p = *burst[size_t(r.request)];
        answered.push_back(&p);
        // The row was blocked before the first search: it cuts off the destinations beyond.
        EXPECT_EQ(r.stateBits, p.endPosition.z >= 40.0f ? apath::kRejected : apath::kDone)
            << r.request;
    }
    ASSERT_EQ(answered.size(), burst.size());
    EXPECT_EQ(std::set<const apath*>(answered.begin(), answered.end()).size(), burst.size());
    EXPECT_TRUE(std::is_sorted(answered.begin() + 1, answered.end(), std::greater<>()));
}

// The worker is idle only with nothing queued and nothing being computed: a request it took off
// the queue and waits with (the route lock held elsewhere) still keeps it busy.
TEST_F(routes, TheWorkerIsIdleOnlyOnceItsLastSearchIsDone) {
    ASSERT_FALSE(waysmith::start());
    EXPECT_TRUE(waysmith::isIdle());
    std::unique_ptr<apath> taken;
    {
        searchInProgress search;
        taken.reset(searched(objpos(2.5f, 0, 2.5f), objpos(50.5f, 0, 50.5f)));
        while (waysmith::queuedCount() > 0)
            sys::sleep(1);
        sys::sleep(20);
        EXPECT_FALSE(waysmith::isIdle()) << "taken off the queue, not yet searched";
        EXPECT_FALSE(taken->status.load() & apath::kDone);
    }
    ASSERT_TRUE(waitDone(taken.get()));
    for (int i = 0; i < 2000 && !waysmith::isIdle(); ++i)
        sys::sleep(1);
    EXPECT_TRUE(waysmith::isIdle());
    waysmith::exit();
}

// A request the worker cannot take (its queue is full, or it is not running) fails at once as a
// search that found nothing, and is announced as any finished search is: with the other machine
// reporting a route, the path fails on both alike instead of on this machine only.
TEST_F(routes, RefusedRequestsFailAsAFailedSearchOnEveryMachine) {
    networkGame = true;
    networkSystem().createSP(2);
    ASSERT_FALSE(waysmith::start());
    std::vector<std::unique_ptr<apath>> queued;
    std::unique_ptr<apath> refused;
    std::vector<pathFoundReport> sent;
    {
        searchInProgress search;
        // The worker takes the first one and waits for the lock with it.
        queued.emplace_back(searched(objpos(2.5f, 0, 2.5f), objpos(50.5f, 0, 50.5f)));
        while (waysmith::queuedCount() > 0)
            sys::sleep(1);
        for (int i = 0; i < waysmith::kQueueCapacity; ++i)
            queued.emplace_back(searched(objpos(2.5f, 0, 3.5f), objpos(50.5f, 0, 50.5f)));
        EXPECT_EQ(waysmith::queuedCount(), waysmith::kQueueCapacity);
        refused.reset(searched(objpos(2.5f, 0, 4.5f), objpos(50.5f, 0, 50.5f)));
        EXPECT_EQ(refused->status.load(), apath::kRejected) << "refused at once, not waited for";
        sent = sentReports();
        EXPECT_TRUE(search.end());
    }
    ASSERT_EQ(sent.size(), 1u) << "only the refused one is finished yet";
    EXPECT_EQ(sent[0].request, refused->requestNumber);
    EXPECT_EQ(sent[0].stateBits, apath::kRejected);
    EXPECT_EQ(apath::findRequest(sent[0]), refused.get());
    refused->setReport(1, sent[0].doneFrame, sent[0].stateBits, sent[0].routeCrc);
    refused->setReport(2, sent[0].doneFrame, 0x01, 0x1234);
    EXPECT_FALSE(refused->isReady()) << "used only once agreed, as any searched route";
    advanceFrames(8);
    EXPECT_TRUE(refused->isReady());
    EXPECT_EQ(refused->status.load(), apath::kRejected | apath::kNotAgreed);
    for (const std::unique_ptr<apath>& p : queued)
        ASSERT_TRUE(waitDone(p.get()));
    EXPECT_EQ(queued.back()->status.load(), 0x01);

    // After the worker stopped, the same.
    waysmith::exit();
    sentReports();
    std::unique_ptr<apath> late(searched(objpos(2.5f, 0, 4.5f), objpos(50.5f, 0, 50.5f)));
    EXPECT_EQ(late->status.load(), apath::kRejected);
    sent = sentReports();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].stateBits, apath::kRejected);
    EXPECT_FALSE(late->isReady());
}

// ---- Agreement between the players -------------------------------------------------------------

TEST_F(routes, InANetworkGameARouteIsAnnouncedAndWaitsForEveryReportAndEightFrames) {
    networkGame = true;
    networkSystem().createSP(2);
    wall(20, 0, 50);
    ASSERT_FALSE(waysmith::start());
    std::unique_ptr<apath> p(searched(objpos(10.5f, 0, 10.5f), objpos(30.5f, 0, 10.5f)));
    ASSERT_TRUE(waitDone(p.get()));
    // The worker announced it with what identifies it and its checksum.
    const std::vector<pathFoundReport> sent = sentReports();
    ASSERT_EQ(sent.size(), 1u);
    const pathFoundReport own = sent[0];
    const pathFoundReport identity = reportOf(*p);
    EXPECT_EQ(own.request, identity.request);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(own.start[i], identity.start[i]);
        EXPECT_EQ(own.destination[i], identity.destination[i]);
    }
    EXPECT_EQ(own.requestFrame, identity.requestFrame);
    EXPECT_EQ(own.parameters[0], 255);
    EXPECT_EQ(own.parameters[1], 255);
    EXPECT_EQ(own.doneFrame, int32_t(p->frameFinished.load()));
    EXPECT_EQ(own.stateBits, 0x01);
    EXPECT_EQ(own.routeCrc, p->getRouteCrc());
    EXPECT_NE(own.routeCrc, 0u);
    EXPECT_FALSE(p->isReady());

    // The dispatcher finds the request by the report and files it under the sender.
    ASSERT_EQ(apath::findRequest(own), p.get());
    p->setReport(1, own.doneFrame, own.stateBits, own.routeCrc);
    EXPECT_FALSE(p->isReady());
    const int32_t later = gameClock.getFrameCount() + 3;
    p->setReport(2, later, own.stateBits, own.routeCrc);
    for (int32_t frame = gameClock.getFrameCount(); frame < later + 8; ++frame) {
        EXPECT_FALSE(p->isReady()) << frame;
        advanceFrames(1);
    }
    EXPECT_TRUE(p->isReady());
    EXPECT_EQ(p->status.load(), 0x01);
    EXPECT_EQ(p->agreement, 2);
}

TEST_F(routes, DifferingReportsFailThePathOnEveryMachine) {
    networkGame = true;
    networkSystem().createSP(2);
    struct Case {
        uint8_t status2;
        uint32_t crc2;
        bool fails;
    } cases[] = {
        {0x01, 0x1234, false},
        {0x01, 0x1235, true},
        {0x83, 0x1234, true},
    };
    ASSERT_FALSE(waysmith::start());
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << int(c.status2) << " " << c.crc2);
        // Each machine holds its own copy of the request and receives the same two reports.
        for (int machine = 0; machine < 2; ++machine) {
            std::unique_ptr<apath> p(searched(objpos(10.5f, 0, 10.5f), objpos(30.5f, 0, 40.5f)));
            ASSERT_TRUE(waitDone(p.get()));
            const int32_t frame = gameClock.getFrameCount();
            p->setReport(1, frame, 0x01, 0x1234);
            p->setReport(2, frame + 1, c.status2, c.crc2);
            EXPECT_FALSE(p->isReady());
            advanceFrames(9);
            EXPECT_TRUE(p->isReady());
            EXPECT_EQ((p->status.load() & apath::kNotAgreed) != 0, c.fails);
        }
    }
}

TEST_F(routes, AReportMatchesOnlyARequestWithAllItsFields) {
    ASSERT_FALSE(waysmith::start());
    std::unique_ptr<apath> other(searched(objpos(12.5f, 0, 10.5f), objpos(30.5f, 0, 40.5f)));
    std::unique_ptr<apath> p(searched(objpos(10.5f, 0, 10.5f), objpos(30.5f, 0, 40.5f)));
    ASSERT_TRUE(waitDone(p.get()) && waitDone(other.get()));
    const pathFoundReport base = reportOf(*p);
    EXPECT_EQ(apath::findRequest(base), p.get());
    EXPECT_EQ(apath::findRequest(reportOf(*other)), other.get());
    using Change = void (*)(pathFoundReport&);
    const Change changes[] = {
        [](pathFoundReport& r) { ++r.request; },
        [](pathFoundReport& r) { r.start[0] += 0.001f; },
        [](pathFoundReport& r) { r.start[1] = 1.0f; },
        [](pathFoundReport& r) { r.start[2] -= 0.5f; },
        [](pathFoundReport& r) { r.destination[0] = 30.4f; },
        [](pathFoundReport& r) { r.destination[1] = -1.0f; },
        [](pathFoundReport& r) { r.destination[2] = 40.0f; },
        [](pathFoundReport& r) { ++r.requestFrame; },
        [](pathFoundReport& r) { r.parameters[0] = 254; },
        [](pathFoundReport& r) { r.parameters[1] = 0; },
    };
    for (size_t i = 0; i < std::size(changes); ++i) {
        pathFoundReport r = base;
        changes[i](r);
        EXPECT_EQ(apath::findRequest(r), nullptr) << i;
    }
    // A sender outside 1..8 is not filed.
    p->setReport(0, 5, 1, 2);
    p->setReport(9, 5, 1, 2);
    for (const apath::report& r : p->reports)
        EXPECT_EQ(r.frame, -1);
}

// ---- The link cost -------------------------------------------------------------------------------

// The cost between two single-cell leaves as the rule says it, in doubles.
double expectedCost(int ax, int az, int bx, int bz, int ha, int hb, int la, int lb,
                    const rfCVehicle& v) {
    if (v.getAllowedBitmask() & 0x2)
        return 0.75;
    if (ha > v.getMaxGradient() || hb > v.getMaxGradient())
        return 9999999.0;
    if (std::abs(lb * 4 - la * 4) < 10 && ha > v.getMaxLateral() && hb > v.getMaxLateral())
        return 9999999.0;
    const double dx = double(bx) - double(ax);
    const double dz = double(bz) - double(az);
    return (dx * dx + dz * dz + 0.1 * std::abs(ha - hb)) * double(v.getGradientMult()) + 1.0;
}

TEST_F(routes, TheLinkCostFollowsHeightsLevelsAndTheRequestsLimits) {
    // Every cell a level of its own (so every leaf is one cell), a height from a formula.
    const auto level = [](int x, int z) { return (x * 2 + z) % 200; };
    const auto height = [](int x, int z) { return (x * 31 + z * 17) % 256; };
    for (int z = 0; z < kSide; ++z)
        for (int x = 0; x < kSide; ++x) {
            attributeMap::routeManager.setAttributeData(x, z, kLand | uint32_t(level(x, z)) << 20,
                                                        0);
            attributeMap::setSecondary(x, z, uint32_t(height(x, z)) | 0x0100, 0);
        }
    struct Vehicle {
        uint32_t allowed;
        int maxGradient, maxLateral;
        float mult;
    } vehicles[] = {
        {0x0FFFF0F1, 255, 255, 1.0f}, {0x0FFFF0F1, 255, 255, 2.5f}, {0x0FFFF0F1, 120, 255, 1.0f},
        {0x0FFFF0F1, 255, 60, 1.0f},  {0x0FFFF0F1, 90, 40, 0.5f},   {0x0FFFF0F3, 10, 10, 3.0f},
    };
    std::mt19937 draw(7);
    int impassable = 0;
    for (const Vehicle& vv : vehicles) {
        rfCVehicle v;
        v.setAllowedBitmask(vv.allowed);
        v.setMaxGradient(vv.maxGradient);
        v.setMaxLateral(vv.maxLateral);
        v.setGradientMult(vv.mult);
        routeCostVehicle = &v;
        for (int i = 0; i < 200; ++i) {
            const int ax = int(draw() % (kSide - 2)) + 1;
            const int az = int(draw() % (kSide - 2)) + 1;
            const int bx = ax + int(draw() % 3) - 1;
            const int bz = az + int(draw() % 3) - 1;
            rfCQuadTreeNode* a = attributeMap::routeManager.getQuadTreeNode(ax, az);
            rfCQuadTreeNode* b = attributeMap::routeManager.getQuadTreeNode(bx, bz);
            ASSERT_EQ(a->getSize(), 1u);
            const double want = expectedCost(ax, az, bx, bz, height(ax, az), height(bx, bz),
                                             level(ax, az), level(bx, bz), v);
            impassable += want == 9999999.0;
            EXPECT_NEAR(routeCostCallback(a, b), want, 1e-4 * want)
                << ax << "," << az << " to " << bx << "," << bz;
        }
    }
    // The table reached the impassable rules as well as the plain cost.
    EXPECT_GT(impassable, 50);
    EXPECT_LT(impassable, 1000);

    // A larger leaf reads the height at its centre cell.
    for (int z = 8; z < 10; ++z)
        for (int x = 8; x < 10; ++x)
            attributeMap::routeManager.setAttributeData(x, z, kLand, 0);
    attributeMap::setSecondary(9, 9, 200, 0);
    rfCQuadTreeNode* big = attributeMap::routeManager.getQuadTreeNode(8, 8);
    ASSERT_EQ(big->getSize(), 2u);
    rfCQuadTreeNode* next = attributeMap::routeManager.getQuadTreeNode(10, 8);
    rfCVehicle v;
    v.setAllowedBitmask(0x0FFFF0F1);
    v.setMaxGradient(255);
    v.setMaxLateral(255);
    v.setGradientMult(1.0f);
    routeCostVehicle = &v;
    const double dx = 10.5 - 9.0;
    const double dz = 8.5 - 9.0;
    EXPECT_NEAR(routeCostCallback(big, next),
                dx * dx + dz * dz + 0.1 * std::abs(200 - height(10, 8)) + 1.0, 1e-4);
}

// ---- Letting go --------------------------------------------------------------------------------

TEST_F(routes, ARequestLetGoWhileTheWorkerHasItIsParkedUntilDone) {
    // A maze of short walls makes the search long enough to be caught.
    for (int x = 2; x < kSide - 2; x += 2)
        for (int z = 1; z < kSide - 1; ++z)
            if ((z + x * 3) % 11 != 0)
                attributeMap::routeManager.setAttributeData(x, z, kBlocked | kLand, 0);
    ASSERT_FALSE(waysmith::start());
    int caughtWhileSearching = 0;
    for (int i = 0; i < 20; ++i) {
        // Held lock: the worker cannot take the request before it is let go.
        const bool queued = i % 2 == 0;
        if (queued)
            lockRouteQueue();
        apath* p = searched(objpos(1.5f, 0, 1.5f + float(i)), objpos(62.5f, 0, 60.5f - float(i)));
        if (!queued)
            while (waysmith::queuedCount() > 0)
                sys::sleep(0);
        const bool searching = !(p->status.load() & apath::kDone);
        apath::cancel(p);
        if (searching) {
            ++caughtWhileSearching;
            EXPECT_EQ(apath::parkedCount(), 1);
            EXPECT_TRUE(p->abandoned);
        }
        if (queued)
            unlockRouteQueue();
        for (int wait = 0; wait < 20000 && apath::parkedCount() > 0; ++wait) {
            apath::discard();
            sys::sleep(1);
        }
        EXPECT_EQ(apath::parkedCount(), 0);
    }
    EXPECT_GE(caughtWhileSearching, 10);
}

TEST_F(routes, ALetGoRouteGoesAtOnceInSinglePlayerAndIsParkedUntilAgreedInANetworkGame) {
    ASSERT_FALSE(waysmith::start());
    // The unit's node hangs under the path node while it follows it: letting go of the path
    // leaves the unit's node alive, under the path node's parent or on its own.
    for (bool withParent : {true, false}) {
        apath* p = searched(objpos(10.5f, 0, 10.5f), objpos(30.5f, 0, 40.5f));
        ASSERT_TRUE(waitDone(p));
        oxCPath* node = p->getPathNode();
        ASSERT_NE(node, nullptr);
        std::unique_ptr<oxCNode> parent(oxCNode::createNode(OX_NODE_TYPE_PATH));
        if (withParent)
            parent->addChild(node);
        oxCNode* unitNode = oxCNode::createNode(OX_NODE_TYPE_PATH);
        node->addChild(unitNode);
        apath::cancel(p);
        EXPECT_EQ(apath::parkedCount(), 0);
        EXPECT_EQ(unitNode->getParent(), withParent ? parent.get() : nullptr);
        EXPECT_EQ(parent->getFirstChild(), withParent ? unitNode : nullptr);
        if (!withParent)
            delete unitNode;
    }

    networkGame = true;
    networkSystem().createSP(2);
    apath* p = searched(objpos(10.5f, 0, 10.5f), objpos(30.5f, 0, 40.5f));
    ASSERT_TRUE(waitDone(p));
    shownPath = p;
    apath::cancel(p);
    EXPECT_EQ(shownPath, nullptr);
    EXPECT_EQ(apath::parkedCount(), 1);
    apath::discard();
    EXPECT_EQ(apath::parkedCount(), 0);
}

// ---- The saved form ----------------------------------------------------------------------------

std::vector<unsigned char> save(apath* p) {
    poCArchive out;
    out.openMemory();
    out.serialize(p, false);
    EXPECT_TRUE(out.close());
    return out.getBytes();
}

apath* load(const std::vector<unsigned char>& bytes, bool& sound) {
    poCArchive in;
    if (!in.openMemory(bytes.data(), bytes.size())) {
        sound = false;
        return nullptr;
    }
    apath* back = nullptr;
    in.serialize(back, true);
    if (!in.isFailed())
        in.claim(back);
    sound = in.close() && back;
    return sound ? back : nullptr;
}

TEST_F(routes, ARouteComesBackFromAnArchive) {
    wall(20, 0, 50);
    ASSERT_FALSE(waysmith::start());
    std::unique_ptr<apath> p(searched(objpos(10.5f, 0, 10.5f), objpos(30.5f, 0, 10.5f),
                                      objpos(9.0f, 0, 9.0f), objpos()));
    ASSERT_TRUE(waitDone(p.get()));
    p->unusedWord = 77;
    p->currentWaypoint = 3;
    const std::vector<unsigned char> bytes = save(p.get());
    bool sound = false;
    std::unique_ptr<apath> back(load(bytes, sound));
    ASSERT_TRUE(sound);
    EXPECT_EQ(back->unusedWord, 77);
    EXPECT_EQ(back->currentWaypoint, 3);
    EXPECT_EQ(back->waypointCount, p->waypointCount);
    EXPECT_EQ(back->status.load(), 0x01);
    EXPECT_EQ(back->terrainFlags, kGroundFlags);
    EXPECT_EQ(back->maxGradientCopy, 255);
    EXPECT_FLOAT_EQ(back->endPosition.x, 30.5f);
    EXPECT_FLOAT_EQ(back->startPosition.z, 10.5f);
    EXPECT_EQ(back->getRouteCrc(), p->getRouteCrc());
    EXPECT_EQ(back->routeRequest.getAllowedBitmask(), p->routeRequest.getAllowedBitmask());
    const std::vector<objpos> a = waypoints(p.get());
    const std::vector<objpos> b = waypoints(back.get());
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].x, b[i].x);
        EXPECT_EQ(a[i].z, b[i].z);
    }
    // What a network game's agreement needs is not saved: a loaded route counts as agreed.
    networkGame = true;
    networkSystem().createSP(2);
    EXPECT_TRUE(back->isReady());
    // Nor is a loaded request ever the one a report is about.
    EXPECT_NE(apath::findRequest(reportOf(*back)), back.get());

    // A copy (patrol paths) is done at once with a node of its own.
    apath copy(*back);
    EXPECT_EQ(copy.requestNumber, -1);
    EXPECT_EQ(copy.status.load(), apath::kDone);
    ASSERT_NE(copy.getPathNode(), nullptr);
    EXPECT_NE(copy.getPathNode(), back->getPathNode());
    EXPECT_EQ(waypoints(&copy).size(), b.size());
}

TEST_F(routes, HostileArchivesOfARouteFailCleanly) {
    using Spoil = void (*)(apath&);
    const Spoil spoils[] = {
        // Never finished: it would be waited for forever.
        [](apath& p) { p.status = 0x02; },
        [](apath& p) { p.status = 0x00; },
        [](apath& p) { p.routeRequest.setStartRoutePoint(rfCRoutePoint(3.0f, 3.0f, rfLayer(5))); },
        [](apath& p) {
            p.routeRequest.getCurrentRoute().addPoint(
                rfCRoutePoint(std::nanf(""), 4.0f, RF_LAYER_GROUND));
        },
        [](apath& p) {
            p.routeRequest.setEndRoutePoint(
                rfCRoutePoint(std::numeric_limits<float>::infinity(), 3.0f, RF_LAYER_BRIDGE));
        },
    };
    for (size_t i = 0; i < std::size(spoils); ++i) {
        apath p(objpos(3.5f, 0, 3.5f), objpos(9.5f, 0, 9.5f), groundVehicle());
        spoils[i](p);
        bool sound = true;
        apath* back = load(save(&p), sound);
        EXPECT_FALSE(sound) << i;
        EXPECT_EQ(back, nullptr) << i;
    }
    // Cut short anywhere: refused.
    apath p(objpos(3.5f, 0, 3.5f), objpos(9.5f, 0, 9.5f), groundVehicle());
    const std::vector<unsigned char> bytes = save(&p);
    for (size_t n = 0; n < bytes.size(); n += 7) {
        bool sound = true;
        apath* back =
            load(std::vector<unsigned char>(bytes.begin(), bytes.begin() + long(n)), sound);
        EXPECT_FALSE(sound) << n;
        EXPECT_EQ(back, nullptr);
    }
}

// ---- Against the worker at random --------------------------------------------------------------

TEST_F(routes, RandomRequestsCancelsAndCellChangesRunCleanAgainstTheWorker) {
    ASSERT_FALSE(waysmith::start());
    std::mt19937 draw(1234);
    const auto coordinate = [&] { return 1.0f + float(draw() % 6200) / 100.0f; };
    std::vector<apath*> units(24, nullptr);
    int found = 0;
    for (int step = 0; step < 3000; ++step) {
        apath*& slot = units[draw() % units.size()];
        switch (draw() % 5) {
        case 0:
        case 1:
            apath::cancel(slot);
            slot = searched(objpos(coordinate(), 0, coordinate()),
                            objpos(coordinate(), 0, coordinate()));
            break;
        case 2:
            apath::cancel(slot);
            slot = nullptr;
            break;
        case 3: {
            const int x = int(draw() % kSide);
            const int z = int(draw() % kSide);
            const uint32_t word = (draw() % 3 == 0) ? kBlocked | kLand : kLand;
            if (draw() % 2) {
                lockRouteQueue();
                attributeMap::routeManager.setAttributeData(x, z, word, 0);
                unlockRouteQueue();
            } else {
                oxCList<NewAttribute*> changes;
                changes.add(new NewAttribute{x, z, word, 0});
                waysmith::setAttributes(changes);
                EXPECT_EQ(changes.count, 0);
            }
            break;
        }
        default:
            if (slot && slot->isReady() && slot->status.load() == 0x01) {
                ++found;
                EXPECT_GE(waypoints(slot).size(), 2u);
            }
            apath::discard();
            break;
        }
    }
    // The requests still held finish before the count: the loop alone races the worker, which a
    // loaded machine slows down.
    for (apath* p : units) {
        for (int wait = 0; p && !p->isReady() && wait < 5000; ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (p && p->isReady() && p->status.load() == 0x01)
            ++found;
    }
    for (apath*& p : units)
        apath::cancel(p);
    waysmith::exit();
    EXPECT_EQ(apath::parkedCount(), 0);
    EXPECT_GT(found, 0);
}

} // namespace
