// The list template, route points, routes (editing, length, positions, checksum against zlib)
// and vehicles.
#include "oxrandom.h"
#include "rfquadtree.h"
#include "rfvehicle.h"

#include <gtest/gtest.h>

#include <bit>
#include <vector>
#include <zlib.h>

namespace {

// Checks the list template, route points, routes and vehicles, mostly against values worked out by
// hand. Tests build points with pt and compare them through expectPoint, or through xs where only
// the order of the points matters. The route checksum is compared with zlib's over bytes that
// zlibRouteCrc packs on its own. A vehicle joins the parts: move adds to its distance, and
// getPosition turns that distance into a point on its route. Only the random point needs a tree,
// for the side of the map.
rfCRoutePoint pt(float x, float z, rfLayer layer = RF_LAYER_GROUND) {
    return rfCRoutePoint(x, z, layer);
}

// The coordinates are compared with the small rounding tolerance of EXPECT_FLOAT_EQ, the layer
// exactly. Failures do not stop the test, so its later points are still checked.
void expectPoint(const rfCRoutePoint& p, float x, float z, rfLayer layer) {
    EXPECT_FLOAT_EQ(p.x, x);
    EXPECT_FLOAT_EQ(p.z, z);
    EXPECT_EQ(p.layer, layer);
}

std::vector<float> xs(const rfCRoute& r) {
    std::vector<float> out;
    for (int i = 0; i < r.getNumPoints(); ++i)
        out.push_back(r.getPoint(i).x);
    return out;
}

// The packed bytes the checksum covers: count, then x, z and layer per point, little-endian.
uint32_t zlibRouteCrc(const rfCRoute& r) {
    std::vector<uint8_t> bytes;
    // Shifting puts the low byte first whatever the byte order of the machine.
    auto put = [&bytes](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(uint8_t(v >> (8 * i)));
    };
    // The count leads, so even an empty route gives four bytes to sum; each point adds twelve
    // more.
    put(uint32_t(r.getNumPoints()));
    for (int i = 0; i < r.getNumPoints(); ++i) {
        const rfCRoutePoint p = r.getPoint(i);
        // Takes the bits of the float and not its rounded value, so 1.25 and 1.5 stay different.
        put(std::bit_cast<uint32_t>(p.x));
        put(std::bit_cast<uint32_t>(p.z));
        put(uint32_t(p.layer));
    }
    return uint32_t(crc32(0L, bytes.data(), uInt(bytes.size())));
}

} // namespace

TEST(RfList, GrowsFourAtATimeAndIgnoresBadIndices) {
    rfCList<int> list;
    EXPECT_EQ(list.getCapacity(), 0);
    // The array grows only when an item finds it full: the fifth item takes it from 4 to 8, the
    // ninth from 8 to 12.
    const int capacities[] = {4, 4, 4, 4, 8, 8, 8, 8, 12};
    for (int i = 0; i < 9; ++i) {
        list.add(i);
        EXPECT_EQ(list.getCapacity(), capacities[i]) << i;
    }
    // The valid indices are 0 to 8, so -1 and 9 are the nearest ones on either side that must be
    // ignored.
    list.removeAt(-1);
    list.removeAt(9);
    EXPECT_EQ(list.getCount(), 9);
    // The later items move down by one: the 8 that stood at index 8 is found at index 7.
    list.removeAt(0);
    EXPECT_EQ(list[0], 1);
    EXPECT_EQ(list[7], 8);
    rfCList<int> copy(list);
    copy[0] = 42;
    EXPECT_EQ(list[0], 1) << "a copy has its own array";
    list.clear();
    EXPECT_EQ(list.getCount(), 0);
    // clear gives up the array as well as the items, so the next add starts again from no
    // capacity.
    EXPECT_EQ(list.getCapacity(), 0);
    EXPECT_EQ(list.items, nullptr);
}

TEST(RfList, NewRoutePointSlotsAreDefaultPoints) {
    rfCList<rfCRoutePoint> list;
    // One item makes room for four, which leaves slots 1 to 3 to be checked through the raw array.
    list.add(pt(5, 6, RF_LAYER_BRIDGE));
    for (int i = 1; i < list.getCapacity(); ++i)
        expectPoint(list.items[i], 0, 0, RF_LAYER_GROUND);
}

TEST(RoutePoint, ConstructorTakesXThenZ) {
    const rfCRoutePoint p(1.5f, 2.5f, RF_LAYER_BRIDGE);
    EXPECT_EQ(p.x, 1.5f);
    EXPECT_EQ(p.z, 2.5f);
    expectPoint(rfCRoutePoint(), 0, 0, RF_LAYER_GROUND);
}

TEST(RoutePoint, RandomDrawsZThenXOverTheMapSide) {
    // random scales its draws by the side of the current map, so a tree of side 64 has to exist
    // first.
    rfCQuadTree tree(64, 0);
    oxSRand(7);
    const int first = oxRand();
    const int second = oxRand();
    // The same seed replays the two draws, which shows that the first becomes z and the second x;
    // swapping them would give other points for the same seed.
    oxSRand(7);
    const rfCRoutePoint p = rfCRoutePoint::random();
    EXPECT_FLOAT_EQ(p.z, float(first) * 64.0f / 32767.0f);
    EXPECT_FLOAT_EQ(p.x, float(second) * 64.0f / 32767.0f);
    EXPECT_EQ(p.layer, RF_LAYER_GROUND);
    for (int i = 0; i < 1000; ++i) {
        const rfCRoutePoint q = rfCRoutePoint::random();
        EXPECT_GE(q.x, 0.0f);
        // The upper bound is included: a draw of 32767 scales to exactly 64.
        EXPECT_LE(q.x, 64.0f);
        EXPECT_GE(q.z, 0.0f);
        EXPECT_LE(q.z, 64.0f);
    }
}

TEST(Route, InsertAndRemoveAtTheEdges) {
    // Index 3 equals the count: insert appends there, while remove finds no point. Indices -1 and
    // 4 change nothing in either.
    struct Case {
        int index;
        std::vector<float> insertResult;
        std::vector<float> removeResult;
    } cases[] = {
        {-1, {1, 2, 3}, {1, 2, 3}},   {0, {9, 1, 2, 3}, {2, 3}}, {1, {1, 9, 2, 3}, {1, 3}},
        {3, {1, 2, 3, 9}, {1, 2, 3}}, {4, {1, 2, 3}, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        rfCRoute r;
        for (float x : {1.0f, 2.0f, 3.0f})
            r.addPoint(pt(x, 0));
        // Copied before the insert, so both edits start from 1, 2, 3.
        rfCRoute s(r);
        r.insertPoint(c.index, pt(9, 0));
        EXPECT_EQ(xs(r), c.insertResult) << c.index;
        s.removePoint(c.index);
        EXPECT_EQ(xs(s), c.removeResult) << c.index;
    }
    rfCRoute empty;
    empty.insertPoint(0, pt(4, 4));
    EXPECT_EQ(xs(empty), std::vector<float>{4});
    // An index past the end gives a default point instead of reading beyond the array.
    expectPoint(empty.getPoint(5), 0, 0, RF_LAYER_GROUND);
}

TEST(Route, Length) {
    rfCRoute r;
    EXPECT_EQ(r.getLength(), 0.0f);
    r.addPoint(pt(1, 1));
    EXPECT_EQ(r.getLength(), 0.0f);
    // The steps of 3 in x and 4 in z make a length of 5. The repeated point adds 0 and the last
    // leg 10.
    r.addPoint(pt(4, 5));  // 5
    r.addPoint(pt(4, 5));  // 0
    r.addPoint(pt(4, 15)); // 10
    EXPECT_FLOAT_EQ(r.getLength(), 15.0f);
    r.clear();
    EXPECT_EQ(r.getNumPoints(), 0);
}

TEST(Route, PositionAlongTheRoute) {
    rfCRoute r;
    r.addPoint(pt(0, 0));
    r.addPoint(pt(10, 0));
    r.addPoint(pt(10, 0, RF_LAYER_BRIDGE)); // a zero-length segment
    r.addPoint(pt(10, 10, RF_LAYER_BRIDGE));
    r.addPoint(pt(10, 20));
    // A position takes the layer of the point that starts its segment. At 12 the first leg uses up
    // 10 and the empty one nothing, leaving 2 along the bridge. At 30 the point is still the end
    // of the last segment and so on the bridge; beyond the length the last point itself answers,
    // with its ground layer.
    struct Case {
        float distance;
        float x, z;
        rfLayer layer;
    } cases[] = {
        {-1.0f, 0, 0, RF_LAYER_GROUND},     {0.0f, 0, 0, RF_LAYER_GROUND},
        {2.5f, 2.5f, 0, RF_LAYER_GROUND},   {10.0f, 10, 0, RF_LAYER_GROUND},
        {12.0f, 10, 2, RF_LAYER_BRIDGE},    {25.0f, 10, 15, RF_LAYER_BRIDGE},
        {30.0f, 10, 20, RF_LAYER_BRIDGE},   {30.5f, 10, 20, RF_LAYER_GROUND},
        {1000.0f, 10, 20, RF_LAYER_GROUND},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        expectPoint(r.getPosition(c.distance), c.x, c.z, c.layer);
    }

    // A zero-length segment gives its first point as it stands.
    rfCRoute stacked;
    stacked.addPoint(pt(5, 5));
    stacked.addPoint(pt(5, 5, RF_LAYER_BRIDGE));
    stacked.addPoint(pt(8, 5, RF_LAYER_BRIDGE));
    expectPoint(stacked.getPosition(0.0f), 5, 5, RF_LAYER_GROUND);

    rfCRoute one;
    one.addPoint(pt(3, 4, RF_LAYER_BRIDGE));
    EXPECT_EQ(one.getLength(), 0.0f);
    // With a single point there is no segment, and any distance gives that point with its layer.
    expectPoint(one.getPosition(7.0f), 3, 4, RF_LAYER_BRIDGE);
    expectPoint(rfCRoute().getPosition(1.0f), 0, 0, RF_LAYER_GROUND);
}

TEST(Route, ChecksumIsZlibCrcOfThePackedPoints) {
    rfCRoute r;
    // An empty route is not an empty buffer: its count of 0 is packed as four zero bytes.
    const uint8_t zeros[4] = {0, 0, 0, 0};
    EXPECT_EQ(r.getCrc(), uint32_t(crc32(0L, zeros, 4)));
    EXPECT_EQ(r.getCrc(), zlibRouteCrc(r));

    r.addPoint(pt(1.25f, -3.5f));
    r.addPoint(pt(100.0f, 0.1f, RF_LAYER_BRIDGE));
    r.addPoint(pt(-0.0f, 255.5f));
    const uint32_t crc = r.getCrc();
    EXPECT_EQ(crc, zlibRouteCrc(r));

    // The same two numbers with x and z exchanged must change the sum, so the order within a point
    // counts.
    rfCRoute swapped(r);
    swapped.removePoint(0);
    swapped.insertPoint(0, pt(-3.5f, 1.25f));
    EXPECT_NE(swapped.getCrc(), crc);

    rfCRoute layered(r);
    layered.removePoint(1);
    layered.insertPoint(1, pt(100.0f, 0.1f, RF_LAYER_GROUND));
    EXPECT_NE(layered.getCrc(), crc);

    // Bit patterns count: 0 and -0 differ.
    rfCRoute zero(r);
    // The two zeros compare equal as floats, so a checksum over compared values would miss this
    // change; only the sign bit differs.
    zero.removePoint(2);
    zero.addPoint(pt(0.0f, 255.5f));
    EXPECT_NE(zero.getCrc(), crc);
}

TEST(Route, CopiesOwnTheirPoints) {
    rfCRoute a;
    a.addPoint(pt(1, 1));
    a.setCost(-3.0f);
    rfCRoute b(a);
    rfCRoute c;
    // The target already holds a point, so the single point counted below shows that assignment
    // replaces the old points and does not append.
    c.addPoint(pt(7, 7));
    c = a;
    a.clear();
    EXPECT_EQ(b.getNumPoints(), 1);
    EXPECT_EQ(c.getNumPoints(), 1);
    EXPECT_EQ(c.getCost(), -3.0f);
    expectPoint(c.getPoint(0), 1, 1, RF_LAYER_GROUND);
}

TEST(Vehicle, DefaultsAllowEverythingAndRequireNothing) {
    rfCVehicle v;
    // All bits allowed and none required, so a new vehicle's masks rule nothing out.
    EXPECT_EQ(v.getAllowedBitmask(), 0xFFFFFFFFu);
    EXPECT_EQ(v.getRequiredBitmask(), 0u);
    EXPECT_EQ(v.getSpeed(), 1.0f);
    EXPECT_EQ(v.getDistance(), 0.0f);
    EXPECT_EQ(v.getMaxGradient(), 100);
    EXPECT_EQ(v.getMaxLateral(), 50);
    EXPECT_EQ(v.getSmoothing(), 3);
    EXPECT_EQ(v.getCurrentRoute().getNumPoints(), 0);
    expectPoint(v.getStartRoutePoint(), 0, 0, RF_LAYER_GROUND);
    expectPoint(v.getEndRoutePoint(), 0, 0, RF_LAYER_GROUND);
}

TEST(Vehicle, MovesAlongItsRouteAndCopiesOwnTheirRoute) {
    rfCVehicle v;
    v.setStartRoutePointX(1);
    v.setStartRoutePointZ(2);
    v.setStartRoutePointLayer(RF_LAYER_BRIDGE);
    expectPoint(v.getStartRoutePoint(), 1, 2, RF_LAYER_BRIDGE);
    v.getCurrentRoute().addPoint(pt(0, 0));
    v.getCurrentRoute().addPoint(pt(0, 10));
    v.setSpeed(2.0f);
    // Adds speed times time to the distance: 2 * 1.5 = 3, which lies 3 along the ten-long leg in
    // z.
    v.move(1.5f);
    EXPECT_FLOAT_EQ(v.getDistance(), 3.0f);
    expectPoint(v.getPosition(), 0, 3, RF_LAYER_GROUND);

    rfCVehicle copy(v);
    rfCVehicle assigned;
    assigned = v;
    // Clearing the original's route shows whether the copies share its points. Their position must
    // still come out at z = 3, so the distance is copied as well.
    v.getCurrentRoute().clear();
    EXPECT_EQ(copy.getCurrentRoute().getNumPoints(), 2);
    EXPECT_EQ(assigned.getCurrentRoute().getNumPoints(), 2);
    expectPoint(copy.getPosition(), 0, 3, RF_LAYER_GROUND);
}
