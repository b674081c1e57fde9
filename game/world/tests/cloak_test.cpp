// The cloaking field: self-cloak, covering by the owner's own generators, revealing by enemy
// detectors (a spy only spies), marks that end with their cause, the field's edge, radar data
// and the saved form.
#include "players/player.h"
#include "players/teams.h"
#include "poArchive.h"
#include "poDynCreate.h"
#include "tests/support/handles.h"
#include "world/cloak.h"
#include "world/comandob.h"
#include "world/objectmap.h"
#include "world/objindex.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int kSpy = 7;
constexpr int kTank = 12;
constexpr int kMobileRadar = 17;
constexpr int kCruiser = 28;
constexpr int kRadar = 32;

// A unit or building with a cloak record, filed in the grid and under a handle.
class hider : public commandObj {
  public:
    hider(int type, player* who, float x, float z) : commandObj(who, type), field(this) {
        cloakRecord = &field;
        // Filed as a command object at its place.
        theObjectMap->remove(this);
        position = objpos(x, 0.0f, z);
        mapEntry.category = OBJMAP_COMMAND;
        theObjectMap->add(this);
        static int32_t next = 10;
        EXPECT_TRUE(jxtest::fileUnderHandle(*this, next++));
    }
    ~hider() override { cloakRecord = nullptr; }
    int executeOrder() override { return 0; }
    void moveTo(float x, float z) {
        position = objpos(x, 0.0f, z);
        theObjectMap->move(this);
    }
    // Configured as the unit classes do.
    hider& generator(float r) {
        field.radius = r;
        field.active = field.coversOwn = field.revealsEnemies = true;
        return *this;
    }
    hider& detector(float r) {
        field.radius = r;
        field.active = field.revealsEnemies = true;
        return *this;
    }
    bool isRadar() override { return objType == kRadar; }
    void setRadarData(int32_t value) override { radarData = value; }

    cloak field;
    int32_t radarData = 0;
};

class cloaking : public ::testing::Test {
  protected:
    void SetUp() override { theObjectMap = new ObjectMap(16, 1024.0f); }
    void TearDown() override {
        objects.clear();
        delete theObjectMap;
        theObjectMap = nullptr;
    }
    hider& make(int type, player* who, float x, float z) {
        objects.push_back(std::make_unique<hider>(type, who, x, z));
        return *objects.back();
    }
    // One frame: every object's cloak updates, in the order they were made.
    void frame() {
        for (auto& o : objects)
            o->field.update();
    }
    // One frame as the objects' own updates run it: the companions' step.
    void companionFrame() {
        for (auto& o : objects)
            o->updateCompanions();
    }

    // Enemies are players of different teams: blue and green are allies, red their enemy.
    CTeam allies, others;
    player bluePlayer{1, &allies, 1}, redPlayer{2, &others, 2}, greenPlayer{3, &allies, 3};
    player *blue = &bluePlayer, *red = &redPlayer, *green = &greenPlayer;
    std::vector<std::unique_ptr<hider>> objects;
};

TEST_F(cloaking, AnObjectHidesItselfOnlyWithItsCloakOn) {
    hider& tank = make(kTank, blue, 100, 100);
    tank.field.selfCloak = true;
    frame();
    EXPECT_FALSE(tank.field.cloaked);
    tank.field.active = true;
    frame();
    EXPECT_TRUE(tank.field.cloaked);
    // A type that cannot cloak does not hide by switching the field on.
    hider& other = make(kTank, blue, 300, 300);
    other.field.active = true;
    frame();
    EXPECT_FALSE(other.field.cloaked);
}

TEST_F(cloaking, CoveredByTheOwnRadarAndRevealedByAnEnemyCruiser) {
    hider& tank = make(kTank, blue, 100, 100);
    hider& radar = make(kMobileRadar, blue, 110, 100).generator(50);
    hider& cruiser = make(kCruiser, red, 100, 130).detector(40);
    frame();
    frame();
    EXPECT_EQ(tank.field.coveredBy, radar.handleRecord.handle);
    EXPECT_EQ(tank.field.revealedBy, cruiser.handleRecord.handle);
    EXPECT_FALSE(tank.field.cloaked);
    // The radar's own field reveals the enemy cruiser in turn.
    EXPECT_EQ(cruiser.field.revealedBy, radar.handleRecord.handle);
    // The cruiser leaves: hidden again from the tank's next update.
    cruiser.moveTo(400, 400);
    cruiser.field.update();
    tank.field.update();
    EXPECT_EQ(tank.field.revealedBy, 0);
    EXPECT_TRUE(tank.field.cloaked);
}

TEST_F(cloaking, ASpyRevealsOnlySpies) {
    hider& spy = make(kSpy, blue, 100, 100).detector(60);
    spy.field.selfCloak = true;
    hider& tank = make(kTank, red, 120, 100);
    tank.field.selfCloak = tank.field.active = true;
    hider& enemySpy = make(kSpy, red, 100, 130);
    enemySpy.field.selfCloak = enemySpy.field.active = true;
    hider& radar = make(kRadar, red, 90, 90);
    frame();
    frame();
    EXPECT_TRUE(tank.field.cloaked);
    EXPECT_EQ(tank.field.revealedBy, 0);
    EXPECT_FALSE(enemySpy.field.cloaked);
    EXPECT_EQ(enemySpy.field.revealedBy, spy.handleRecord.handle);
    EXPECT_EQ(radar.radarData, 0) << "a spy gives radars nothing";
    // Any other detector hands enemy radars its handle, never its own side's.
    hider& cruiser = make(kCruiser, blue, 95, 95).detector(60);
    hider& ownRadar = make(kRadar, blue, 96, 96);
    frame();
    EXPECT_EQ(radar.radarData, cruiser.handleRecord.handle);
    EXPECT_EQ(ownRadar.radarData, 0);
    EXPECT_EQ(tank.field.revealedBy, cruiser.handleRecord.handle);
}

TEST_F(cloaking, AnAlliedGeneratorDoesNotCover) {
    hider& tank = make(kTank, blue, 100, 100);
    make(kMobileRadar, green, 110, 100).generator(50);
    frame();
    frame();
    EXPECT_EQ(tank.field.coveredBy, 0);
    EXPECT_FALSE(tank.field.cloaked);
}

TEST_F(cloaking, MarksEndWithTheirCause) {
    hider& tank = make(kTank, blue, 100, 100);
    make(kMobileRadar, blue, 110, 100).generator(50);
    // The tank updates before the generator sweeps: covered from the second frame on.
    frame();
    EXPECT_FALSE(tank.field.cloaked);
    frame();
    EXPECT_TRUE(tank.field.cloaked);
    // The generator is destroyed: its handle no longer names a live object.
    objects.erase(objects.begin() + 1);
    frame();
    EXPECT_EQ(tank.field.coveredBy, 0);
    EXPECT_FALSE(tank.field.cloaked);
    // Switched off: the mark goes at the next update.
    hider& radar = make(kMobileRadar, blue, 110, 100).generator(50);
    frame();
    frame();
    EXPECT_TRUE(tank.field.cloaked);
    radar.field.active = false;
    frame();
    EXPECT_FALSE(tank.field.cloaked);
    // -1 never holds; a live object without a cloak record keeps its mark.
    tank.field.coveredBy = -1;
    tank.field.update();
    EXPECT_EQ(tank.field.coveredBy, 0);
    radar.cloakRecord = nullptr;
    tank.field.coveredBy = radar.handleRecord.handle;
    tank.field.update();
    EXPECT_EQ(tank.field.coveredBy, radar.handleRecord.handle);
    EXPECT_TRUE(tank.field.cloaked);
    radar.cloakRecord = &radar.field;
}

TEST_F(cloaking, TheFieldEndsJustInsideItsRadius) {
    hider& radar = make(kMobileRadar, blue, 100, 100).generator(30);
    hider& edge = make(kTank, blue, 130, 100);
    hider& inside = make(kTank, blue, 100, 129.99f);
    EXPECT_FALSE(radar.field.covers(edge.position));
    EXPECT_TRUE(radar.field.covers(inside.position));
    // Height does not count.
    EXPECT_TRUE(radar.field.covers(objpos(100, 500, 100)));
    frame();
    frame();
    EXPECT_FALSE(edge.field.cloaked);
    EXPECT_TRUE(inside.field.cloaked);
}

// The companions' step passes a record by while its last update left it at rest (no mark, field
// off, not cloaked): whatever marks or switches it must make the next step look at it again.
TEST_F(cloaking, ARecordAtRestIsLookedAtAgainOnceMarkedOrSwitched) {
    struct wakeCase {
        const char* what;
        std::function<void(hider& tank)> change;
        std::function<bool(const hider& tank)> expected;
    };
    const wakeCase cases[] = {
        {"switched on by its order", [](hider& tank) { tank.field.setActive(true); },
         [](const hider& tank) { return tank.field.cloaked && tank.isCloakActive(); }},
        {"covered by an own generator",
         [this](hider&) { make(kMobileRadar, blue, 110, 100).generator(50); },
         [](const hider& tank) { return tank.field.cloaked; }},
        {"revealed by a detector later switched off",
         [this](hider&) {
             hider& cruiser = make(kCruiser, red, 100, 130).detector(40);
             companionFrame();
             cruiser.field.setActive(false);
         },
         [](const hider& tank) { return tank.field.revealedBy == 0; }},
    };
    for (const wakeCase& c : cases) {
        objects.clear();
        hider& tank = make(kTank, blue, 100, 100);
        tank.field.selfCloak = true;
        companionFrame();
        ASSERT_TRUE(tank.cloakAtRest) << c.what;
        c.change(tank);
        companionFrame();
        companionFrame();
        EXPECT_TRUE(c.expected(tank)) << c.what;
    }
}

TEST_F(cloaking, TheRecordComesBackFromAnArchive) {
    cloak record(nullptr);
    record.radius = 30.5f;
    record.coveredBy = 21;
    record.revealedBy = 30;
    record.active = record.cloaked = record.revealsEnemies = true;
    poCArchive out;
    out.openMemory();
    cloak* p = &record;
    out.serialize(p, false);
    ASSERT_TRUE(out.close());
    std::vector<unsigned char> bytes = out.getBytes();
    poCArchive in;
    ASSERT_TRUE(in.openMemory(bytes.data(), bytes.size()));
    cloak* back = nullptr;
    in.serialize(back, true);
    ASSERT_NE(back, nullptr);
    in.claim(back);
    EXPECT_TRUE(in.close());
    std::unique_ptr<cloak> owned(back);
    EXPECT_EQ(back->owner, nullptr);
    EXPECT_EQ(back->coveredBy, 21);
    EXPECT_EQ(back->revealedBy, 30);
    EXPECT_EQ(back->radius, 30.5f);
    EXPECT_TRUE(back->active && back->cloaked && back->revealsEnemies);
    EXPECT_FALSE(back->selfCloak || back->coversOwn);
    EXPECT_EQ(back->version(), 1);
}

} // namespace
