// Shots a frame: the update of 1,000 shots in flight (a quarter each straight, arcing, homing and
// bouncing), their models instances of a shipped model in the engine's database, on the game
// clock's fixed 66 ms frames. Shots whose flight ends are fired again, so that all stay in the
// air. Absolute figures; run by hand from build/.
#include "catalogue/builtin.h"
#include "catalogue/objinfo.h"
#include "neterror.h"
#include "players/gameplayers.h"
#include "players/player.h"
#include "shell/c3dengine.h"
#include "shell/gametime.h"
#include "shell/gateway.h"
#include "shell/jx.h"
#include "shell/modelcache.h"
#include "tests/support/stagedfrontend.h"
#include "tests/support/testsob.h"
#include "world/combat.h"
#include "world/objecthandler.h"
#include "world/objectmap.h"
#include "world/shot.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "oxlockstep.h"

namespace {

constexpr int kShots = 1000;
constexpr OBJ_TYPE kShot = 93;
constexpr int kShooterType = 13;
constexpr int kModelSlot = 249;

class benchShooter : public jxtest::testSob {
  public:
    explicit benchShooter(player* who) : testSob(who, kShooterType) {
        auto* c = new ::combat;
        c->attachTo(this);
        c->weaponType = kShot;
        if (owner)
            owner->storeObject(this);
    }
};

struct Sky {
    std::unique_ptr<benchShooter> shooter;
    std::vector<shot*> shots;
};

// The front end on the staged data, opened once for every benchmark of the program.
bool openFrontEnd() {
    return jxtest::openStagedFrontEnd("jx shot bench");
}

// Shot i of the sky: its movement type by quarter, from a point of a grid toward a far point.
shot* fire(Sky& sky, int i) {
    const int quarter = i * 4 / kShots;
    const int movement[4] = {0, genericBullet::kArc, genericBullet::kHoming,
                             genericBullet::kBouncing};
    objectInfoTable[kShot]->setMovementType(movement[quarter], 0);
    const float x = 20.0f + float(i % 40) * 5.0f, z = 20.0f + float(i / 40) * 8.0f;
    return fireShot(sky.shooter.get(), objpos(x, 30.0f, z), objpos(x + 30.0f, 30.0f, z + 25.0f),
                    nullptr, 0);
}

Sky* openSky() {
    static Sky* sky = nullptr;
    if (sky)
        return sky;
    if (!openFrontEnd())
        return nullptr;
    preloadRecord record{kModelSlot, {}};
    std::strncpy(record.file, "fx_wsmg.oxs", sizeof record.file - 1);
    if (!the3dEngine->loadModelSlot(record, true))
        return nullptr;
    if (!objectInfoTable[kShot])
        installBuiltInCatalogue();
    objectInfo* weapon = objectInfoTable[kShot];
    weapon->setMovementSpeed(2.0f, 0); // 0.00125 units per ms: long flights
    weapon->setShotAccuracy(0.1f, 0);
    weapon->setTargetMaxRange(100.0f, 0);
    weapon->setTimeout(10000, 0);
    theObjectMap = new ObjectMap(16, 256.0f);
    theObjectHandler = new jxCObjectHandler();
    cJxGamePlayers::addPlayer(0, 0, 8);
    player* red = cJxGamePlayers::addPlayer(1, 0, 2);
    GAME_STATE = GAME_RUNNING;
    netCError::setNetERRORS_BEFORE_FLUSH(1);
    gameClock.init();
    gameClock.update(false);
    sky = new Sky;
    sky->shooter = std::make_unique<benchShooter>(red);
    for (int i = 0; i < kShots; ++i) {
        shot* s = fire(*sky, i);
        if (!s || !s->node)
            return nullptr;
        sky->shots.push_back(s);
    }
    return sky;
}

void BM_ShotsInFlight(benchmark::State& state) {
    Sky* sky = openSky();
    if (!sky) {
        state.SkipWithError(
            "the front end or the shot model could not be opened on the staged data");
        return;
    }
    int64_t refired = 0;
    for (auto _ : state) {
        gameClock.update(false);
        for (int i = 0; i < kShots; ++i) {
            shot* s = sky->shots[size_t(i)];
            if (s->update() == 0 && s->flightLine.isMoving())
                continue;
            // Its flight ended: it goes and another takes its place (not timed apart).
            state.PauseTiming();
            theObjectHandler->deleteObject(s);
            sky->shots[size_t(i)] = fire(*sky, i);
            ++refired;
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations() * kShots);
    state.counters["refired"] = double(refired);
}

BENCHMARK(BM_ShotsInFlight)->Unit(benchmark::kMicrosecond);

} // namespace
