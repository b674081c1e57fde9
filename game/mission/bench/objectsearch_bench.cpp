// A scripted search for the units and buildings in one zone of a level of 1,000 objects: the
// object search through the object map beside a scan of the live-object list that applies the
// same filter and box to every object (the ratio is the figure).
#include "mission/objectsearch.h"
#include "players/zones.h"
#include "tests/support/mapobjects.h"
#include "world/objecthandler.h"
#include "world/objectmap.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

constexpr int32_t kCode = -49; // "any unit or building"

struct Level {
    Level() {
        theZoneList = new CZoneList(nullptr, 1);
        theZoneList->addZone(new CZone(nullptr, 100, 0, 60, 0, 40, 0, 40, "field"));
        theObjectMap = new ObjectMap(16, 256.0f);
        std::mt19937 random(1000);
        std::uniform_real_distribution<float> where(0.5f, 255.5f);
        std::uniform_int_distribution<int> type(1, 80), weapon(-1, 1);
        for (int i = 0; i < 1000; ++i) {
            int32_t t = type(random);
            if (t > 70)
                t = 138; // flags among them
            auto* o = new jxtest::commanded(t, where(random), where(random), weapon(random));
            handler.addLast(o);
            theObjectMap->add(o);
        }
        search.setFilter(nullptr, kCode);
    }
    ~Level() {
        delete theObjectMap;
        theObjectMap = nullptr;
        delete theZoneList;
        theZoneList = nullptr;
    }
    jxCObjectHandler handler;
    objectSearch search;
};

Level& level() {
    static Level l;
    return l;
}

void BM_ZoneSearchThroughTheMap(benchmark::State& state) {
    Level& l = level();
    int found = 0;
    for (auto _ : state) {
        objectSearch s;
        s.startInArea(int32_t(AREA_ZONE), nullptr, kCode);
        found = 0;
        while (objectMapNextContaining(s))
            ++found;
        benchmark::DoNotOptimize(found);
    }
    state.counters["found"] = found;
    (void)l;
}
BENCHMARK(BM_ZoneSearchThroughTheMap);

void BM_ZoneScanOfTheLiveList(benchmark::State& state) {
    Level& l = level();
    const CZone* zone = theZoneList->getZone(0);
    const oxCBox2d box(zone->getMinX(), zone->getMinZ(), zone->getMaxX(), zone->getMaxZ());
    const objectFilter filter{l.search.kind, l.search.type};
    int found = 0;
    for (auto _ : state) {
        found = 0;
        for (jxCObjectHandler::entry* e = l.handler.first(); e != l.handler.end(); e = e->next) {
            game_object* o = e->object;
            if (box.contains(oxCVector2d(o->position.x, o->position.z)) &&
                boxFilterAccepts(filter, o))
                ++found;
        }
        benchmark::DoNotOptimize(found);
    }
    state.counters["found"] = found;
}
BENCHMARK(BM_ZoneScanOfTheLiveList);

} // namespace

BENCHMARK_MAIN();
