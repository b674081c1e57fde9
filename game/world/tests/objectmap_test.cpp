// The spatial object grid: filing by category with list 0, clamping of cells, moves, the box and
// radius queries against a brute-force scan, the filters of both matching operations, the enemy
// test and the report of a query opened while another is drained.
#include "catalogue/objinfo.h"
#include "mission/errorsinks.h"
#include "players/player.h"
#include "players/teams.h"
#include "poArchive.h"
#include "tests/support/capturesink.h"
#include "tests/support/mapobjects.h"
#include "world/comandob.h"
#include "world/combat.h"
#include "world/gameobject.h"
#include "world/gridorder.h"
#include "world/objectmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using jxtest::commanded;
using jxtest::placed;

// The literal positions in these tests and the divisor 16 and last index 15 in cellOf all follow
// from this side over 16 cells, so changing it means changing them too.
constexpr float kSide = 256.0f; // 16 world units a cell

// Reads the box query until it answers null, keeping the order of the answers. Draining matters
// because a map holds one query at a time: a half-read one would still be open when the next test
// step begins another.
std::vector<game_object*> drainBox(ObjectMap& map, const oxCBox2d& box, int category) {
    std::vector<game_object*> out;
    map.beginBoxQuery(box, category);
    while (game_object* o = map.nextInBox())
        out.push_back(o);
    return out;
}

// Works as drainBox does for circles, and also checks the distance handed out with each object.
// That distance is squared and ignores height, so an object 3 along x and 4 along z from the
// centre reports 25, not 5.
std::vector<game_object*> drainRadius(ObjectMap& map, const objpos& c, float r, int category) {
    std::vector<game_object*> out;
    map.beginRadiusQuery(c, r, category);
    // No squared distance can be negative, so a first answer that left this variable unwritten
    // would fail the comparison below.
    float d = -1.0f;
    while (game_object* o = map.nextInRadius(&d)) {
        EXPECT_FLOAT_EQ(d, c.distanceSquaredXZ(o->position));
        out.push_back(o);
    }
    return out;
}

// A coordinate is divided by the cell's side and clamped to 0..15, each axis on its own. With side
// 128 a cell is 8 units, so x = 100 gives 12.5 and column 12, and z = 9 gives row 1. Large finite
// values clamp to the border, while NaN and both infinities go to index 0, so (NaN, 40) lands in
// column 0, row 2. A side that is zero, negative or NaN files everything in the first cell.
TEST(objectMap, PositionsAreFiledInClampedCells) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float side, x, z;
        int column, row;
    } cases[] = {
        {kSide, 0.0f, 0.0f, 0, 0},     {kSide, 15.99f, 16.0f, 0, 1},
        {kSide, -5.0f, 3.0f, 0, 0},    {kSide, 300.0f, 255.9f, 15, 15},
        {kSide, 1e30f, -1e30f, 15, 0}, {kSide, nan, 40.0f, 0, 2},
        {kSide, 40.0f, inf, 2, 0},     {kSide, -inf, 100.0f, 0, 6},
        {128.0f, 100.0f, 9.0f, 12, 1}, {0.0f, 100.0f, 200.0f, 0, 0},
        {nan, 100.0f, 200.0f, 0, 0},   {-8.0f, 100.0f, 200.0f, 0, 0},
    };
    for (const auto& c : cases) {
        ObjectMap map(16, c.side);
        placed object(80, c.x, c.z, OBJMAP_GAME_OBJECT);
        map.add(&object);
        EXPECT_EQ(object.mapEntry.cell, map.cellAt(c.column, c.row))
            << c.side << " " << c.x << " " << c.z;
        // Index 0 means the entry stands first in the list of all objects, as it must in a map
        // that holds nothing else.
        EXPECT_EQ(map.cellAt(c.column, c.row)->lists[OBJMAP_ALL].find(&object.mapEntry), 0);
        // The object is declared after the map and so is destroyed before it; removing it first
        // keeps the map from holding a pointer to an entry that is gone.
        map.remove(&object);
    }
}

// Filing puts an entry in the list of its own category and, for some categories only, in list 0 as
// well. The test first checks the lists directly, then checks that box queries over category 0 and
// over a single category see the same split.
TEST(objectMap, ProjectilesGhostsAndFeaturesStayOutOfListZero) {
    ObjectMap map(16, kSide);
    const struct {
        int32_t category;
        bool inZero;
    } cases[] = {
        {OBJMAP_GAME_OBJECT, true}, {OBJMAP_COMMAND, true},          {OBJMAP_SHOT, false},
        {OBJMAP_GHOST, false},      {OBJMAP_TERRAIN_FEATURE, false}, {OBJMAP_PICKUP, true}};
    // The map keeps pointers to entries inside the objects, so each object is allocated
    // separately; growing the vector then moves the unique_ptrs and not the objects.
    std::vector<std::unique_ptr<placed>> objects;
    for (const auto& c : cases) {
        objects.push_back(std::make_unique<placed>(80, 5.0f, 5.0f, c.category));
        map.add(objects.back().get());
    }
    ObjectMapArea* cell = map.cellAt(0, 0);
    for (size_t i = 0; i < objects.size(); ++i) {
        ObjectMapEntry* e = &objects[i]->mapEntry;
        EXPECT_EQ(cell->lists[cases[i].category].count, 1) << cases[i].category;
        // A find result of 0 or more is the entry's place in the list, so the comparison turns it
        // into a plain listed or not listed.
        EXPECT_EQ(cell->lists[OBJMAP_ALL].find(e) >= 0, cases[i].inZero) << cases[i].category;
    }
    // All six objects share cell (0, 0), so the answers come in filing order: the game object, the
    // command object and the pickup.
    const std::vector<game_object*> all = drainBox(map, oxCBox2d(0, 0, 10, 10), OBJMAP_ALL);
    EXPECT_EQ(all,
              (std::vector<game_object*>{objects[0].get(), objects[1].get(), objects[5].get()}));
    EXPECT_EQ(drainBox(map, oxCBox2d(0, 0, 10, 10), OBJMAP_SHOT),
              (std::vector<game_object*>{objects[2].get()}));

    // Removal keeps the order of the rest; a category changes in place through the cell.
    map.remove(objects[1].get());
    EXPECT_EQ(objects[1]->mapEntry.cell, nullptr);
    EXPECT_EQ(drainBox(map, oxCBox2d(0, 0, 10, 10), OBJMAP_ALL),
              (std::vector<game_object*>{objects[0].get(), objects[5].get()}));
    ObjectMapEntry* shot = &objects[2]->mapEntry;
    // The entry leaves while it still carries its old category and is filed again under the new
    // one. Coming from a category outside list 0, it now enters that list too, at the end, which
    // is why it follows objects[5] in the next answer.
    cell->removeEntry(shot);
    shot->category = OBJMAP_GAME_OBJECT;
    cell->addEntry(shot);
    EXPECT_EQ(drainBox(map, oxCBox2d(0, 0, 10, 10), OBJMAP_ALL),
              (std::vector<game_object*>{objects[0].get(), objects[5].get(), objects[2].get()}));
    EXPECT_EQ(cell->lists[OBJMAP_SHOT].count, 0);
    // The lists run from 0 to 10, so 11 and -1 lie just outside on either side. A query for them
    // is answered with nothing and does not index past the lists.
    EXPECT_TRUE(drainBox(map, oxCBox2d(0, 0, 10, 10), 11).empty()) << "no such category";
    EXPECT_TRUE(drainBox(map, oxCBox2d(0, 0, 10, 10), -1).empty()) << "no such category";
}

// A move compares the cell of the new position with the one the entry is filed in. Staying inside
// keeps the entry's place in the lists, which matters because queries answer in list order;
// crossing takes it out and appends it in the new cell.
TEST(objectMap, AMoveRefilesOnlyAcrossCellsAndOnlyFiledEntries) {
    ObjectMap map(16, kSide);
    placed a(80, 5.0f, 5.0f, OBJMAP_GAME_OBJECT);
    placed b(80, 6.0f, 6.0f, OBJMAP_GAME_OBJECT);
    map.add(&a);
    map.add(&b);
    a.position.x = 15.0f; // same cell: stays first
    map.move(&a);
    EXPECT_EQ(map.cellAt(0, 0)->lists[OBJMAP_ALL].items[0], &a.mapEntry);
    // 17 / 16 gives column 1, so the entry must leave both its lists in cell (0, 0) and appear in
    // both in cell (1, 0). One of each pair is counted below.
    a.position.x = 17.0f;
    map.move(&a);
    EXPECT_EQ(a.mapEntry.cell, map.cellAt(1, 0));
    EXPECT_EQ(map.cellAt(0, 0)->lists[OBJMAP_GAME_OBJECT].count, 1);
    EXPECT_EQ(map.cellAt(1, 0)->lists[OBJMAP_ALL].count, 1);

    placed loose(80, 5.0f, 5.0f, OBJMAP_GAME_OBJECT);
    map.move(&loose);
    EXPECT_EQ(loose.mapEntry.cell, nullptr) << "never filed: not filed by a move";

    // An entry can be filed apart from the object's own mapEntry, so one object may stand in
    // several cells. The tag tells such entries apart, and the caller supplies the position to
    // file at, since it need not be the object's.
    ObjectMapEntry segment;
    segment.object = &b;
    segment.tag = 3;
    segment.category = OBJMAP_COMMAND;
    map.addEntry(&segment, 40.0f, 40.0f);
    EXPECT_EQ(segment.cell, map.cellAt(2, 2));
    // The position passed in decides the cell: 200 / 16 = 12.5 gives column 12 and 40 / 16 = 2.5
    // gives row 2. The object b itself stays at (6, 6).
    map.moveEntry(&segment, 200.0f, 40.0f);
    EXPECT_EQ(segment.cell, map.cellAt(12, 2));
    int tag = 0;
    // The box must reach x = 200 for column 12 to be read at all, yet the point tested against it
    // is b's own (6, 6). b's regular entry has another category, so only the segment answers,
    // once.
    map.beginBoxQuery(oxCBox2d(0, 0, 200, 40), OBJMAP_COMMAND);
    EXPECT_EQ(map.nextInBoxTagged(&tag), &b) << "tested at the object's own position";
    EXPECT_EQ(tag, 3);
    EXPECT_EQ(map.nextInBoxTagged(&tag), nullptr);
    // The segment is a local declared after the map, so it has to be unfiled before it goes out of
    // scope.
    map.removeEntry(&segment);
    EXPECT_EQ(map.cellAt(12, 2)->lists[OBJMAP_ALL].count, 0);
}

// The grid as a plain scan: every object with the sequence number of its last filing, its cell
// computed here; results sorted by row, column and filing.
struct scanned {
    game_object* object;
    int32_t category;
    // Grows by one with every filing and is renewed only when the object changes cells, so within
    // a cell a smaller number means an earlier place in the list.
    long filed;
};

// Computes a cell index independently of the map, for the cell side of 16 used here: -5 gives 0,
// 15.99 gives 0, 255.9 gives 15 and 300 gives 15. Infinities and NaN give 0.
int cellOf(float v) {
    if (!std::isfinite(v))
        return 0;
    const float c = v / 16.0f;
    // Both limits are tested before the conversion because turning a float such as 1e30 into an
    // int that cannot hold it is undefined.
    return c <= 0.0f ? 0 : c >= 15.0f ? 15 : int(c);
}

// An object is a hit when its category is listed, its clamped cell lies in the range named by the
// corners and the exact test accepts it. The cell condition is not redundant: the grid looks only
// into cells in that range, so an object the shape contains can still be missed when a corner is
// infinite.
std::vector<game_object*> scan(const std::vector<scanned>& all, float x0, float z0, float x1,
                               float z1, int category, bool (*test)(game_object*, void*),
                               void* arg) {
    std::vector<const scanned*> hit;
    for (const scanned& s : all) {
        // Categories 7, 8 and 9 are left out when list 0 is asked for, but still match when asked
        // for by their own number.
        const bool listed = s.category == category || (category == 0 && s.category != 7 &&
                                                       s.category != 8 && s.category != 9);
        const int cx = cellOf(s.object->position.x), cz = cellOf(s.object->position.z);
        if (listed && cx >= cellOf(x0) && cx <= cellOf(x1) && cz >= cellOf(z0) &&
            cz <= cellOf(z1) && test(s.object, arg))
            hit.push_back(&s);
    }
    // Puts the hits in the order the grid reads them: row by row, then column, then filing within
    // a cell. The tests compare whole vectors, so a right set in a wrong order fails too.
    std::stable_sort(hit.begin(), hit.end(), [](const scanned* a, const scanned* b) {
        const int ra = cellOf(a->object->position.z), rb = cellOf(b->object->position.z);
        if (ra != rb)
            return ra < rb;
        const int ca = cellOf(a->object->position.x), cb = cellOf(b->object->position.x);
        return ca != cb ? ca < cb : a->filed < b->filed;
    });
    std::vector<game_object*> out;
    for (const scanned* s : hit)
        out.push_back(s->object);
    return out;
}

// Runs 300 rounds on one map that is changed between queries, so errors in moving would show up as
// well as errors in searching. The scan is the reference for both the objects found and their
// order.
TEST(objectMap, RandomBoxesAndCirclesAnswerWhatAPlainScanFinds) {
    ObjectMap map(16, kSide);
    // The fixed seed gives the generator the same sequence on each run, so a round named in a
    // failure can be reached again.
    std::mt19937 draw(2024);
    // The range passes the level's 0 to 256 on both sides, so objects and query corners also land
    // where clamping decides the cell.
    std::uniform_real_distribution<float> coordinate(-30.0f, 290.0f);
    const int32_t categories[] = {2, 3, 7, 10, 9};
    std::vector<std::unique_ptr<placed>> objects;
    std::vector<scanned> all;
    long filing = 0;
    for (int i = 0; i < 400; ++i) {
        const int32_t category = categories[draw() % 5];
        objects.push_back(
            std::make_unique<placed>(80, coordinate(draw), coordinate(draw), category));
        map.add(objects.back().get());
        all.push_back({objects.back().get(), category, filing++});
    }
    for (int round = 0; round < 300; ++round) {
        // Some objects move (a new filing only when they change cells).
        for (int m = 0; m < 10; ++m) {
            scanned& s = all[draw() % all.size()];
            // The old cells must be taken before the position is overwritten; afterwards the scan
            // could not tell whether the map refiled the object.
            const int oldX = cellOf(s.object->position.x), oldZ = cellOf(s.object->position.z);
            s.object->position.x = coordinate(draw);
            s.object->position.z = coordinate(draw);
            map.move(s.object);
            // Mirrors the rule of map.move: a step inside one cell, say from x = 3 to x = 12,
            // keeps the old number, and a step into another cell takes a new one.
            if (cellOf(s.object->position.x) != oldX || cellOf(s.object->position.z) != oldZ)
                s.filed = filing++;
        }
        // About one round in four asks for list 0; the others ask for one of the five categories
        // in use.
        const int category = int(draw() % 4) == 0 ? 0 : categories[draw() % 5];
        float x0 = coordinate(draw), x1 = coordinate(draw), z0 = coordinate(draw),
              z1 = coordinate(draw);
        // Random corners come in either order, so they are swapped where needed to hand the box
        // its lower corner first.
        if (x1 < x0)
            std::swap(x0, x1);
        if (z1 < z0)
            std::swap(z0, z1);
        const oxCBox2d box(x0, z0, x1, z1);
        auto inBox = [](game_object* o, void* b) {
            return static_cast<oxCBox2d*>(b)->contains(oxCVector2d(o->position.x, o->position.z));
        };
        // The scan passes its argument as a plain void pointer, which a const box cannot be
        // converted to, hence a copy that is not const.
        oxCBox2d boxCopy = box;
        EXPECT_EQ(drainBox(map, box, category),
                  scan(all, x0, z0, x1, z1, category, inBox, &boxCopy))
            << "round " << round;

        objpos centre(coordinate(draw), 0.0f, coordinate(draw));
        // Whole radii from 0 to 79. Zero is a valid case: it can match only objects whose squared
        // distance from the centre is zero.
        const float r = float(draw() % 80);
        struct circle {
            objpos c;
            float r2;
        } circ{centre, r * r};
        auto inCircle = [](game_object* o, void* p) {
            auto* k = static_cast<circle*>(p);
            return k->c.distanceSquaredXZ(o->position) <= k->r2;
        };
        // The scan gets the square around the circle as its cell range, since those are the cells
        // a radius query reads, and the circle test then decides within them.
        EXPECT_EQ(drainRadius(map, centre, r, category),
                  scan(all, centre.x - r, centre.z - r, centre.x + r, centre.z + r, category,
                       inCircle, &circ))
            << "round " << round;
    }
}

// Boxes whose corners lie on cells' edges and a rounding before them, on and far past the
// level's edges and at infinities read the cells their clamped corners name (an infinity names
// the first), as the plain scan does.
TEST(objectMap, BoxesWithCornersOnEdgesAndAtInfinitiesReadTheCellsTheirCornersName) {
    ObjectMap map(16, kSide);
    const float inf = std::numeric_limits<float>::infinity();
    // One object in the middle of every cell and one on its lower corner.
    std::vector<std::unique_ptr<placed>> objects;
    std::vector<scanned> all;
    long filing = 0;
    for (int row = 0; row < 16; ++row)
        for (int column = 0; column < 16; ++column)
            for (float offset : {8.0f, 0.0f}) {
                objects.push_back(std::make_unique<placed>(80, 16.0f * float(column) + offset,
                                                           16.0f * float(row) + offset,
                                                           OBJMAP_GAME_OBJECT));
                map.add(objects.back().get());
                all.push_back({objects.back().get(), OBJMAP_GAME_OBJECT, filing++});
            }
    // Each nextafter value is the largest float below an edge, so its cell is the one before: just
    // under 16 names cell 0 and 16 names cell 1. Around 256 both neighbours name cell 15, because
    // the upper one is clamped.
    const float corners[] = {-inf,
                             -1e30f,
                             -0.0f,
                             0.0f,
                             std::nextafter(16.0f, 0.0f),
                             16.0f,
                             100.0f,
                             std::nextafter(240.0f, 0.0f),
                             240.0f,
                             std::nextafter(256.0f, 0.0f),
                             256.0f,
                             1e30f,
                             inf};
    const auto inBox = [](game_object* o, void* b) {
        return static_cast<oxCBox2d*>(b)->contains(oxCVector2d(o->position.x, o->position.z));
    };
    size_t answered = 0;
    for (float x0 : corners)
        for (float x1 : corners)
            for (float z0 : {-inf, 0.0f, 16.0f, 240.0f})
                for (float z1 : {16.0f, 256.0f, 1e30f, inf}) {
                    // (A range whose last cell comes before its first is not asked here: the
                    // query reads its first cell still.)
                    if (x1 < x0 || z1 < z0 || cellOf(x1) < cellOf(x0) || cellOf(z1) < cellOf(z0))
                        continue;
                    // With x0 = 0 and x1 = infinity both corners name column 0, so the case is
                    // asked and only column 0 is read, although the box contains objects of the
                    // columns beyond it.
                    oxCBox2d box(x0, z0, x1, z1);
                    const auto got = drainBox(map, box, OBJMAP_GAME_OBJECT);
                    EXPECT_EQ(got, scan(all, x0, z0, x1, z1, OBJMAP_GAME_OBJECT, inBox, &box))
                        << x0 << " " << z0 << " " << x1 << " " << z1;
                    answered += got.size();
                }
    // Keeps the test from passing on empty answers alone: the grid and the scan would also agree
    // if neither found anything.
    EXPECT_GT(answered, 5000u);
}

// The comparison with the radius includes equality. The rim object has 9 + 16 = 25, exactly 5
// squared, and is found; the one at z = 104.1 has about 25.81 and is not.
TEST(objectMap, RadiusQueriesIncludeTheRimAndReadTheBorderCells) {
    ObjectMap map(16, kSide);
    placed rim(80, 103.0f, 104.0f, OBJMAP_GAME_OBJECT); // 3-4-5 from (100, 100)
    placed outside(80, 103.0f, 104.1f, OBJMAP_GAME_OBJECT);
    placed beyond(80, 300.0f, -20.0f, OBJMAP_GAME_OBJECT); // filed in (15, 0)
    placed far(80, 300.0f, 60.0f, OBJMAP_GAME_OBJECT);
    for (placed* p : {&rim, &outside, &beyond, &far})
        map.add(p);
    EXPECT_EQ(drainRadius(map, objpos(100, 0, 100), 5.0f, OBJMAP_ALL),
              (std::vector<game_object*>{&rim}));
    // The circle spans x 290 to 330 and z -45 to -5, which clamps to column 15 and row 0, the cell
    // where the object at (300, -20) is filed. Its squared distance is 100 + 25 = 125, within 400,
    // while the object at z = 60 is filed in row 3.
    EXPECT_EQ(drainRadius(map, objpos(310, 0, -25), 20.0f, OBJMAP_ALL),
              (std::vector<game_object*>{&beyond}))
        << "a circle outside the level reads the border cells";
}

// A record of the unit class for the type (the catalogue's reset deletes it after the test).
void placeUnitClass(int type, objectInfo::unitClassType unitClass) {
    auto* record = new robotInfo();
    record->setUnitClassType(unitClass);
    // The table holds one record per type, so the old one is deleted before its slot is
    // overwritten. Deleting a null slot does nothing.
    delete objectInfoTable[type];
    objectInfoTable[type] = record;
}

// Runs each filter kind through both operations over the same objects. The enemy search applies
// the filter to everything, while the box search lets the effect and the pickup, which are not
// command objects, through under every kind. The box search also drops the unkilled flag except
// under kind 11, so the two expected lists differ in each case.
TEST(objectMap, EveryFilterKindForBothMatchingOperations) {
    ObjectMap map(16, kSide);
    placeUnitClass(3, objectInfo::UNIT_CLASS_GROUND_ROBOT);
    placeUnitClass(9, objectInfo::UNIT_CLASS_GROUND); // type 9 of another class
    placeUnitClass(12, objectInfo::UNIT_CLASS_GROUND_VEHICLE);
    placeUnitClass(40, objectInfo::UNIT_CLASS_GROUND_VEHICLE); // any record's class counts
    // The other types' records answer no class, whatever the built-in ones say.
    for (int type : {5, 20, 50, 80, 138, 150})
        placeUnitClass(type, objectInfo::UNIT_CLASS_NONE);
    // Everything stands at z = 1 with x from 1 to 11, inside cell (0, 0) and within both query
    // shapes, so only the filter decides. The last argument separates the members of kinds 4, 7
    // and 10: the four objects given 100 to 103 appear there, and the plant, given 0, does not.
    commanded robot(3, 1, 1), armedRobot(5, 2, 1, 100), nine(9, 3, 1), tank(12, 4, 1, 101),
        plant(40, 5, 1, 0), tower(50, 6, 1, 102), flag(138, 7, 1), killedFlag(138, 8, 1),
        killedTank(20, 9, 1, 103);
    placed effect(80, 10, 1, OBJMAP_GAME_OBJECT), pickup(150, 11, 1, OBJMAP_PICKUP);
    // Bit 0x8 matters for kind 11, whose lists hold the plain flag but neither object marked here.
    // In the enemy lists of kinds 3, 5 and 99 the marked flag still appears beside the plain one.
    killedFlag.flags = 0x8;
    killedTank.flags = 0x8;
    // This is also the filing order, and so the order in which the expected lists must name their
    // objects.
    std::vector<game_object*> everything{&robot, &armedRobot, &nine,       &tank,   &plant, &tower,
                                         &flag,  &killedFlag, &killedTank, &effect, &pickup};
    for (game_object* o : everything)
        map.add(o);
    using list = std::vector<game_object*>;
    const struct {
        int kind, value;
        list enemy, box;
    } cases[] = {
        {1, 12, {&tank}, {&tank, &effect, &pickup}},
        {2, 4, {&robot}, {&robot, &nine, &effect, &pickup}},
        {2, 3, {&tank, &plant}, {&tank, &effect, &pickup}},
        {3, 0, {&plant, &tower, &flag, &killedFlag}, {&plant, &tower, &effect, &pickup}},
        {4,
         0,
         {&armedRobot, &tank, &killedTank},
         {&armedRobot, &tank, &killedTank, &effect, &pickup}},
        {5,
         0,
         everything,
         {&robot, &armedRobot, &nine, &tank, &plant, &tower, &killedTank, &effect, &pickup}},
        {6, 0, {&plant, &tower}, {&plant, &tower, &effect, &pickup}},
        {7, 0, {&tower}, {&tower, &effect, &pickup}},
        {8,
         0,
         {&robot, &armedRobot, &nine, &tank, &killedTank},
         {&robot, &armedRobot, &nine, &tank, &killedTank, &effect, &pickup}},
        {9,
         0,
         {&robot, &armedRobot, &nine, &tank, &plant, &tower, &killedTank},
         {&robot, &armedRobot, &nine, &tank, &plant, &tower, &killedTank, &effect, &pickup}},
        {10,
         0,
         {&armedRobot, &tank, &tower, &killedTank},
         {&armedRobot, &tank, &tower, &killedTank, &effect, &pickup}},
        {11,
         0,
         {&robot, &armedRobot, &nine, &tank, &plant, &tower, &flag},
         {&robot, &armedRobot, &nine, &tank, &plant, &tower, &flag, &effect, &pickup}},
        {12, 0, {&robot, &armedRobot, &nine}, {&robot, &armedRobot, &nine, &effect, &pickup}},
        {13, 0, {&tank, &killedTank}, {&tank, &killedTank, &effect, &pickup}},
        {99,
         0,
         everything,
         {&robot, &armedRobot, &nine, &tank, &plant, &tower, &killedTank, &effect, &pickup}},
    };
    for (const auto& c : cases) {
        const objectFilter filter{c.kind, c.value};
        list enemy, box;
        map.beginRadiusQuery(objpos(6, 0, 1), 20.0f, OBJMAP_ALL);
        float d;
        // With a null owner nobody counts as own or allied, so the enemy test lets everything pass
        // and the filter's effect is seen alone.
        while (game_object* o = map.nextEnemyMatching(&d, &filter, nullptr))
            enemy.push_back(o);
        map.beginBoxQuery(oxCBox2d(0, 0, 20, 20), OBJMAP_ALL);
        while (game_object* o = map.nextInBoxMatching(&filter))
            box.push_back(o);
        EXPECT_EQ(enemy, c.enemy) << "kind " << c.kind << " value " << c.value;
        EXPECT_EQ(box, c.box) << "kind " << c.kind << " value " << c.value;
    }
}

// An object is passed over when its owner is the asking player or shares a team with that player.
// One whose owner was not set counts as an enemy, so nobodys is found along with hostile.
TEST(objectMap, EnemiesAreNeitherTheOwnerNorItsFriends) {
    ObjectMap map(16, kSide);
    player me, ally, enemy;
    CTeam allies;
    allies.addPlayer(&me);
    allies.addPlayer(&ally);
    commanded mine(3, 1, 1), allied(3, 2, 1), hostile(3, 3, 1), nobodys(3, 4, 1);
    mine.owner = &me;
    allied.owner = &ally;
    hostile.owner = &enemy;
    for (commanded* c : {&mine, &allied, &hostile, &nobodys})
        map.add(c);
    std::vector<game_object*> found;
    float d = 0.0f;
    map.beginRadiusQuery(objpos(0, 0, 0), 10.0f, OBJMAP_COMMAND);
    while (game_object* o = map.nextEnemyInRadius(&d, &me))
        found.push_back(o);
    EXPECT_EQ(found, (std::vector<game_object*>{&hostile, &nobodys}));
    found.clear();
    // The first query was read to its end, so the same circle has to be opened again for the
    // second question.
    map.beginRadiusQuery(objpos(0, 0, 0), 10.0f, OBJMAP_COMMAND);
    while (game_object* o = map.nextEnemyInRadius(&d, nullptr))
        found.push_back(o);
    EXPECT_EQ(found.size(), 4u) << "no owner: everyone";
}

// The map keeps the state of a single query, so opening a second one discards the first whatever
// their shapes. Both passes take the same steps and must give the same answers; only the number of
// reported lines differs, none without checking and one with it.
TEST(objectMap, AQueryOpenedWhileAnotherIsDrainedEndsItAndTheCheckingModeSaysSo) {
    ObjectMap map(16, kSide);
    placed a(80, 1, 1, OBJMAP_GAME_OBJECT), b(80, 2, 1, OBJMAP_GAME_OBJECT);
    map.add(&a);
    map.add(&b);
    auto* capture = new jxtest::CaptureSink;
    ASSERT_TRUE(gameError.addSink(capture, true));
    for (bool checking : {false, true}) {
        ObjectMap::checking = checking;
        // Lines are counted per pass, so those of the pass before must not remain.
        capture->lines.clear();
        map.beginBoxQuery(oxCBox2d(0, 0, 5, 5), OBJMAP_ALL);
        EXPECT_EQ(map.nextInBox(), &a);
        // A radius of 0.5 reaches only a, which stands at the centre; b is 1 away, and 1 is more
        // than 0.25.
        map.beginRadiusQuery(objpos(1, 0, 1), 0.5f, OBJMAP_ALL); // the first query ends
        EXPECT_EQ(map.nextInRadius(nullptr), &a);
        // This null answer is what marks the radius query as drained, so the box query opened
        // later adds no report.
        EXPECT_EQ(map.nextInRadius(nullptr), nullptr);
        EXPECT_EQ(map.nextInBox(), nullptr) << "the box query is over";
        EXPECT_EQ(capture->lines.size(), checking ? 1u : 0u);
        // A drained query may be followed by another without a report.
        map.beginBoxQuery(oxCBox2d(0, 0, 5, 5), OBJMAP_ALL);
        EXPECT_EQ(capture->lines.size(), checking ? 1u : 0u);
        // Without reading this query to its end, the first begin of the checking pass would find
        // it open and add a second line.
        while (map.nextInBox()) {
        }
    }
    // The flag belongs to the class and not to one map, so it would stay on for later tests.
    ObjectMap::checking = false;
    EXPECT_TRUE(gameError.removeSink(capture));
}

// The category picks a list by index, so a loaded one must lie within 0 to 10. The tag and
// category survive the round trip, but the cell does not: it is a pointer into one particular map,
// and the entry has to be filed anew after loading.
TEST(objectMap, AnEntryComesBackUnfiledAndACategoryOutsideTheListsFailsTheLoad) {
    const struct {
        int32_t category;
        bool sound;
    } cases[] = {{3, true}, {10, true}, {0, true}, {11, false}, {-1, false}};
    for (const auto& c : cases) {
        ObjectMap map(16, kSide);
        placed object(80, 1, 1, OBJMAP_GAME_OBJECT);
        map.add(&object);
        ObjectMapEntry entry;
        entry.tag = 7;
        entry.category = c.category;
        // Gives the written entry a cell, so the null checked after reading shows that it was not
        // carried over.
        entry.cell = map.cellAt(0, 0);
        poCArchive out;
        out.openMemory();
        out.serialize(entry, false);
        // Writing succeeds even for the categories 11 and -1; only reading rejects them, and the
        // failure is seen when the reading archive is closed.
        ASSERT_TRUE(out.close());
        ObjectMapEntry back;
        poCArchive in;
        ASSERT_TRUE(in.openMemory(out.getBytes().data(), out.getBytes().size()));
        in.serialize(back, true);
        EXPECT_EQ(in.close(), c.sound) << c.category;
        if (c.sound) {
            EXPECT_EQ(back.tag, 7);
            EXPECT_EQ(back.category, c.category);
            EXPECT_EQ(back.cell, nullptr);
        }
    }
}

// Every list of every cell as (object, tag) pairs, in order.
using listOrder = std::vector<std::pair<game_object*, int32_t>>;
// The lists of a cell follow one another by category, cell after cell, so with cell 0 first the
// index of one of its lists is simply the category. Pairs of object and tag are compared because
// they identify an entry without depending on its address.
std::vector<listOrder> listsOf(const ObjectMap& map) {
    std::vector<listOrder> lists;
    for (int c = 0; c < map.cellsPerSide * map.cellsPerSide; ++c)
        for (const oxCList<ObjectMapEntry*>& list : map.cells[c].lists) {
            lists.emplace_back();
            for (int i = 0; i < list.count; ++i)
                lists.back().emplace_back(list.items[i]->object, list.items[i]->tag);
        }
    return lists;
}

// The filing order written by an archive that knows the known objects, and read back by one that
// knows them too; empty when the read fails.
std::vector<unsigned char> writeOrder(const ObjectMap* map,
                                      const std::vector<game_object*>& known) {
    poCArchive out;
    out.openMemory();
    for (game_object* o : known)
        out.addKnownObject(o);
    // The function serves both directions with one signature; when writing, the order comes from
    // the map, and this vector is there only to fill the parameter.
    std::vector<gridFiling> none;
    serializeGridFilingOrder(map, out, false, none);
    EXPECT_TRUE(out.close()) << out.getError();
    return out.getBytes();
}
bool readOrder(const std::vector<unsigned char>& bytes, size_t size,
               const std::vector<game_object*>& known, std::vector<gridFiling>& read) {
    // Starts with one dummy element, so an empty result after a failed read proves that the read
    // cleared it and not that nothing was ever put in.
    read.assign(1, gridFiling{});
    poCArchive in;
    if (!in.openMemory(bytes.data(), size)) {
        read.clear();
        return false;
    }
    for (game_object* o : known)
        in.addKnownObject(o);
    // Reading needs no map: it only collects the names, and refileInOrder applies them later, once
    // the objects are filed.
    serializeGridFilingOrder(nullptr, in, true, read);
    return in.close();
}

// The object steps into the next cell along x and back again to where it stood.
void leaveCellZeroAndComeBack(ObjectMap& map, game_object& object) {
    const float x = object.position.x;
    // 20 / 16 names column 1, so an object from column 0 changes cells twice and ends up last in
    // its old lists. One that already stood in column 1 would not be refiled by this first move.
    object.position.x = 20;
    map.move(&object);
    object.position.x = x;
    map.move(&object);
}

// A loaded game's objects file themselves again in the archive's order (a bridge's far segment
// later still): the order they were filed in, saved beside them, gives every list its order back
// (a segment's and a projectile's too), the entries of objects the save did not write following,
// and the game saved again at once writes the same order.
TEST(objectMap, TheSavedFilingOrderGivesTheLoadedGridItsListsBack) {
    // All objects here and the segment are filed in cell (0, 0), so their order comes from filing
    // alone and not from rows or columns.
    commanded a(5, 2, 2), b(6, 4, 2), c(7, 6, 2);
    placed shotObject(100, 8, 2, OBJMAP_SHOT);
    placed stranger(80, 9, 3, OBJMAP_GAME_OBJECT);
    ObjectMapEntry segment;
    segment.object = &c;
    segment.tag = 2;
    segment.category = OBJMAP_COMMAND;
    const std::vector<game_object*> saved = {&a, &b, &c, &shotObject};
    const oxCBox2d firstCell(0, 0, 15, 15);

    ObjectMap played(16, kSide);
    for (game_object* o : saved)
        played.add(o);
    played.addEntry(&segment, 10, 2);
    // b leaves the cell and comes back: it is filed last.
    leaveCellZeroAndComeBack(played, b);
    // The command list began as a, b, c and c's segment; b left and was appended again. c appears
    // twice because its own entry and the segment are both tested at c's position.
    const std::vector<game_object*> playedOrder = {&a, &c, &c, &b};
    ASSERT_EQ(drainBox(played, firstCell, OBJMAP_COMMAND), playedOrder);
    // Taken before the objects are removed from this map, since each has a single mapEntry and
    // must be unfiled here before the second map can file it.
    std::vector<listOrder> wanted = listsOf(played);
    const std::vector<unsigned char> bytes = writeOrder(&played, saved);
    for (game_object* o : saved)
        played.remove(o);
    played.removeEntry(&segment);

    std::vector<gridFiling> read;
    ASSERT_TRUE(readOrder(bytes, bytes.size(), saved, read));
    // Five entries are named, the four objects' own and the segment, each once even where it
    // stands in both its category's list and list 0.
    ASSERT_EQ(read.size(), 5u);
    // Filed again as a load does: an object the save did not write first, then the archive's
    // objects in its order, the segment once they are all read.
    ObjectMap loaded(16, kSide);
    loaded.add(&stranger);
    for (game_object* o : saved)
        loaded.add(o);
    loaded.addEntry(&segment, 10, 2);
    // Confirms that plain filing gives a different order, here a, b, c, c, so the match after
    // refiling is the work of the saved order.
    ASSERT_NE(drainBox(loaded, firstCell, OBJMAP_COMMAND), playedOrder);
    // Builds the index before refiling, so that its absence afterwards shows that refiling
    // discards it.
    loaded.indexCommandObjects();
    refileInOrder(loaded, read);
    EXPECT_EQ(drainBox(loaded, firstCell, OBJMAP_COMMAND), playedOrder);
    EXPECT_FALSE(loaded.hasIndex());
    // The stranger follows in list 0 and in its own (cell 0's lists come first).
    wanted[OBJMAP_ALL].emplace_back(&stranger, 0);
    wanted[OBJMAP_GAME_OBJECT].emplace_back(&stranger, 0);
    EXPECT_EQ(listsOf(loaded), wanted);
    // The stranger is filed in this map but is not among the archive's known objects, so it adds
    // nothing and the bytes stay equal.
    EXPECT_EQ(writeOrder(&loaded, saved), bytes);
    // Filed on after the load, an object comes after them all.
    leaveCellZeroAndComeBack(loaded, a);
    const std::vector<game_object*> thenA = {&c, &c, &b, &a};
    EXPECT_EQ(drainBox(loaded, firstCell, OBJMAP_COMMAND), thenA);
    for (game_object* o : saved)
        loaded.remove(o);
    loaded.remove(&stranger);
    loaded.removeEntry(&segment);
}

// Names that find no filed entry (another tag or category, an entry named twice) are passed over
// and the rest keep their order; a count below zero or beyond the bytes and every cut fail the
// read, which then names nothing.
TEST(objectMap, AFilingOrderNamesOnlyWhatIsFiledAndACutOneFails) {
    commanded a(5, 2, 2), b(6, 4, 2), c(7, 6, 2);
    const oxCBox2d firstCell(0, 0, 15, 15);
    const int32_t command = OBJMAP_COMMAND;
    const struct {
        const char* what;
        std::vector<gridFiling> names;
        std::vector<game_object*> order;
    } cases[] = {
        {"all", {{&c, command, 0}, {&a, command, 0}, {&b, command, 0}}, {&c, &a, &b}},
        {"some", {{&b, command, 0}}, {&b, &a, &c}},
        {"another tag", {{&c, command, 9}, {&b, command, 0}}, {&b, &a, &c}},
        {"another category", {{&c, OBJMAP_GAME_OBJECT, 0}, {&b, command, 0}}, {&b, &a, &c}},
        {"twice", {{&c, command, 0}, {&b, command, 0}, {&c, command, 0}}, {&c, &b, &a}},
        {"none", {}, {&a, &b, &c}},
    };
    // Named entries come first, in the order of the names, and the rest follow in the order they
    // had. Naming only b turns a, b, c into b, a, c; naming c, b, c gives c, b, a, since the
    // second c finds nothing left to take.
    for (const auto& k : cases) {
        ObjectMap map(16, kSide);
        for (game_object* o : std::initializer_list<game_object*>{&a, &b, &c})
            map.add(o);
        refileInOrder(map, k.names);
        EXPECT_EQ(drainBox(map, firstCell, command), k.order) << k.what;
        // The three objects serve every case, so they are unfiled before the next map files them.
        for (game_object* o : std::initializer_list<game_object*>{&a, &b, &c})
            map.remove(o);
    }

    ObjectMap map(16, kSide);
    map.add(&a);
    map.add(&b);
    const std::vector<game_object*> known = {&a, &b};
    const std::vector<unsigned char> bytes = writeOrder(&map, known);
    std::vector<gridFiling> read;
    ASSERT_TRUE(readOrder(bytes, bytes.size(), known, read));
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[1].object, &b);
    EXPECT_EQ(read[1].category, command);
    // Tries every length short of the whole, from no bytes at all to one missing, so a cut inside
    // the count and one inside a record are both covered.
    for (size_t size = 0; size < bytes.size(); ++size) {
        EXPECT_FALSE(readOrder(bytes, size, known, read)) << "cut at " << size;
        EXPECT_TRUE(read.empty()) << "cut at " << size;
    }
    // One complete record follows the count, so -1 is below the valid range and 3 promises more
    // records than the bytes can hold.
    for (const int32_t count : {-1, 3}) {
        poCArchive out;
        out.openMemory();
        for (game_object* o : known)
            out.addKnownObject(o);
        int32_t forged = count;
        out.serialize(forged, false);
        game_object* object = &a;
        int32_t category = command, tag = 0;
        // The fields must follow the count in the order a filing is stored: object, category, tag.
        out.serialize(object, false);
        out.serialize(category, false);
        out.serialize(tag, false);
        // The archive itself closes without error, so the failed read below is owed to the count
        // and not to broken framing.
        ASSERT_TRUE(out.close());
        EXPECT_FALSE(readOrder(out.getBytes(), out.getBytes().size(), known, read)) << count;
        EXPECT_TRUE(read.empty()) << count;
    }
    map.remove(&a);
    map.remove(&b);
}

} // namespace
