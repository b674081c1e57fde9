// The unit classes' test world: the render front end on the test driver with the generated
// models of the classes that exist (the infantry with the psycho hero's body, the flame and the
// spy's beam, the construction robot, the ground vehicles and the shock wave's ring, the ships, the
// weld's light, a mission object and a pickup, a house for the buildings), a 64 x 64 land map with
// its route manager and worker, the object map and the live-object list, the game clock on its
// fixed step, and four players: the neutral one, red (this machine's, human), its ally green and
// the enemy blue (a computer player), with a territory each (red's the west half, blue's the east),
// all made as a game start makes them; on the shipped tuning values.
#pragma once

#include "buildings/effectmodels.h"
#include "catalogue/objinfo.h"
#include "catalogue/options.h"
#include "oxfile.h"
#include "oxkeywords.h"
#include "players/gameplayers.h"
#include "players/player.h"
#include "players/teams.h"
#include "players/territory.h"
#include "poArchive.h"
#include "poDynCreate.h"
#include "shell/attributemap.h"
#include "shell/c3dengine.h"
#include "shell/gametime.h"
#include "shell/gateway.h"
#include "shell/jx.h"
#include "shell/modelcache.h"
#include "tests/support/frontend.h"
#include "tests/support/gameclock.h"
#include "tests/support/journal.h"
#include "tests/support/playertable.h"
#include "world/apath.h"
#include "world/objecthandler.h"
#include "world/objectmap.h"
#include "world/objindex.h"
#include "world/sob.h"
#include "world/tflag.h"
#include "world/waysmith.h"

#include "oxanimator.h"
#include "oxmap.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace unittest {

constexpr int kSide = 64;
// The building types the tests place: a house model for each.
constexpr int kRadar = 32;
constexpr int kFactory = 33;
// Made without a model (the building previews show a type without one by it).
constexpr int kAirHanger = 34;
constexpr int kCommandCentre = 36;
constexpr int kWallTower = 39;
constexpr int kWall = 41;
constexpr int kBridge = 43;
constexpr int kShipyard = 51;
constexpr int kHeavyGun = 53;

// The model files of the slots the tests use, as the game's preload table names them.
struct slotFile {
    int slot;
    const char* file;
};
inline constexpr slotFile kModels[] = {{1, "alaser_b.oxs"},
                                       {2, "apsycho_b.oxs"},
                                       {3, "apyro_b.oxs"},
                                       {4, "atough_b.oxs"},
                                       {5, "asniper_b.oxs"},
                                       {248, "kem_b.oxs"},
                                       {270, "flamer.oxs"},
                                       {7, "aspy_b.oxs"},
                                       {262, "spybeam.oxs"},
                                       {8, "aengineer_b.oxs"},
                                       {261, "engbeam.oxs"},
                                       {6, "aexpert_b.oxs"},
                                       {9, "aconst_b.oxs"},
                                       {10, "htank.oxs"},
                                       {11, "ltank.oxs"},
                                       {12, "mediumtank.oxs"},
                                       {13, "mortartank.oxs"},
                                       {14, "mobmiss.oxs"},
                                       {16, "scoutvehicle.oxs"},
                                       {15, "apc.oxs"},
                                       {328, "fxrepair.oxs"},
                                       {21, "attaheli.oxs"},
                                       {20, "scoutheli.oxs"},
                                       {24, "wasp.oxs"},
                                       {22, "tranheli.oxs"},
                                       {23, "bug.oxs"},
                                       {25, "stealth.oxs"},
                                       {26, "fighter.oxs"},
                                       {317, "targetmarka.oxs"},
                                       {318, "targetmarkb.oxs"},
                                       {27, "gunboat.oxs"},
                                       {28, "cruiser.oxs"},
                                       {29, "destroyer.oxs"},
                                       {30, "battlecruiser.oxs"},
                                       {31, "missship.oxs"},
                                       {266, "polaris.oxs"},
                                       {17, "mradar.oxs"},
                                       {18, "shockv.oxs"},
                                       {19, "disrupter.oxs"},
                                       {247, "shockwave.oxs"},
                                       {71, "mo_flightrecorder.oxs"},
                                       {150, "pu_health_gld.oxs"},
                                       {kRadar, "radar.oxs"},
                                       {kFactory, "radar.oxs"},
                                       {kCommandCentre, "radar.oxs"},
                                       {kWallTower, "radar.oxs"},
                                       {kWall, "radar.oxs"},
                                       {kBridge, "radar.oxs"},
                                       {kShipyard, "radar.oxs"},
                                       {kHeavyGun, "radar.oxs"}};

class unitWorld : public jxtest::FrontEndTest {
  protected:
    void SetUp() override {
        FrontEndTest::SetUp();
        engine = the3dEngine;
        ASSERT_NE(engine, nullptr);
        oxCFile::addPath((std::string(JX_STAGE_DIR) + "/Symbols").c_str());
        oxCFile::addPath((std::string(JX_STAGE_DIR) + "/GfxData/Common/oxModels").c_str());
        ASSERT_TRUE(oxLoadKeywords());
        // The game is played on the shipped values (the catalogue's reset puts the built-in
        // ones back after the test).
        theTuning = new options();
        theTuning->loadAndApply();
        ASSERT_TRUE(theTuning->lastLoadReadScript());
        for (const slotFile& m : kModels) {
            preloadRecord r{m.slot, {}};
            std::strncpy(r.file, m.file, sizeof r.file - 1);
            ASSERT_TRUE(engine->loadModelSlot(r, true)) << m.file;
        }
        engine->gridSize[0] = engine->gridSize[1] = engine->gridSize[2] = kSide;
        cells.assign(size_t(kSide) * kSide, attributeMap::kLand);
        savedCells = attributeMap::cells;
        savedSide = attributeMap::mapSide;
        savedArea = attributeMap::playArea;
        attributeMap::cells = cells.data();
        attributeMap::mapSide = kSide;
        attributeMap::playArea = oxCBox2d(0.0f, 0.0f, float(kSide), float(kSide));
        ASSERT_TRUE(attributeMap::routeManager.initMap(kSide, attributeMap::kLand));
        attributeMap::buildZones();
        ASSERT_FALSE(waysmith::start());
        theObjectMap = new ObjectMap(16, float(kSide));
        theObjectHandler = new jxCObjectHandler();
        neutral = jxtest::playingPlayerAt(0, 0);
        red = jxtest::playingPlayerAt(1, 1);
        blue = jxtest::playingPlayerAt(2, 2);
        green = jxtest::playingPlayerAt(3, 1);
        cJxGamePlayers::setLocalPlayer(1);
        reds.addPlayer(red);
        reds.addPlayer(green);
        red->setTeam(&reds);
        green->setTeam(&reds);
        blues.addPlayer(blue);
        blue->setTeam(&blues);
        for (player* p : {red, green, blue})
            p->credits.amount = 10000.0f;
        // Red's land is the west half of the map, blue's the east.
        new territory(objpos(0, 0, 0), objpos(32, 0, 64), 1, objpos(4, 0, 60));
        new territory(objpos(32, 0, 0), objpos(64, 0, 64), 2, objpos(60, 0, 60));
        GAME_STATE = GAME_RUNNING;
        jxtest::fixedStepGameClock();
        oxCAnimator::setTime(float(gameClock.getTime()) * 0.001f, true);
        gameRandom.setSeed(4242);
        jxtest::clearJournal();
    }
    void TearDown() override {
        // The units leave while their owners are still there.
        delete theObjectHandler;
        theObjectHandler = nullptr;
        waysmith::exit();
        apath::discard();
        resetTerritories();
        reds.removePlayer(red);
        reds.removePlayer(green);
        blues.removePlayer(blue);
        jxtest::clearPlayersTable();
        delete theObjectMap;
        theObjectMap = nullptr;
        attributeMap::cells = savedCells;
        attributeMap::mapSide = savedSide;
        attributeMap::playArea = savedArea;
        FrontEndTest::TearDown();
    }

    // One frame of the running game: the clock, the animation time, the live objects, the
    // orders due (none in these tests: orders are queued directly), the route worker waited for.
    void frame() {
        gameClock.update(false);
        oxCAnimator::setTime(float(gameClock.getTime()) * 0.001f, false);
        if (engine->scene)
            engine->scene->update();
        settleRoutes();
        theObjectHandler->update();
        settleRoutes();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            frame();
    }
    // Every route asked for is computed before the frame goes on, so that the tests do not
    // depend on the worker's speed.
    static void settleRoutes() {
        for (jxCObjectHandler::entry* e = theObjectHandler->first(); e != theObjectHandler->end();
             e = e->next) {
            auto* unit = dynamic_cast<sob*>(e->object);
            for (int wait = 0; unit && unit->path && !unit->path->isReady() && wait < 5000; ++wait)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    // An object the owner's factory makes at the position (a building complete, as the level
    // loader places it, unless asked otherwise).
    commandObj* make(player* owner, int type, objpos at, bool complete = true) {
        commandObj* o = owner->makeObject(type, at, 0, complete ? 1 : 0, 0, 1);
        if (o && theObjectMap)
            theObjectMap->move(o);
        return o;
    }
    template <class T> T* make(player* owner, int type, objpos at, bool complete = true) {
        return dynamic_cast<T*>(make(owner, type, at, complete));
    }

    C3dEngine* engine = nullptr;
    std::vector<uint32_t> cells;
    uint32_t* savedCells = nullptr;
    int32_t savedSide = 0;
    oxCBox2d savedArea;
    player* neutral = nullptr;
    player* red = nullptr;
    player* blue = nullptr;
    player* green = nullptr;
    CTeam reds, blues;
};

// The world with a saved form of its own: a unit saved after the four players, and loaded back
// (the loaded objects and players go at the end of the test).
class archiveWorld : public unitWorld {
  protected:
    // The teams of a saved game belong to its team list: these players are saved without.
    void SetUp() override {
        unitWorld::SetUp();
        reds.removePlayer(red);
        reds.removePlayer(green);
        blues.removePlayer(blue);
    }
    void TearDown() override {
        for (game_object* o : loaded)
            delete o;
        for (player* p : readPlayers)
            delete p;
        unitWorld::TearDown();
    }
    std::vector<unsigned char> save(poCPersistence* unit, std::vector<player*> table) {
        poCArchive out;
        out.openMemory();
        for (player*& p : table)
            out.serialize(p, false);
        out.serialize(unit, false);
        EXPECT_TRUE(out.close()) << out.getError();
        return out.getBytes();
    }
    poCPersistence* load(const std::vector<unsigned char>& bytes, std::string* error = nullptr) {
        poCArchive in;
        if (!in.openMemory(bytes.data(), bytes.size()))
            return nullptr;
        std::vector<player*> got;
        for (int i = 0; i < 4; ++i) {
            player* p = nullptr;
            in.serialize(p, true);
            if (in.claim(p))
                got.push_back(p);
        }
        poCPersistence* unit = nullptr;
        in.serialize(unit, true);
        if (!in.claim(unit))
            unit = nullptr;
        const bool ok = in.close();
        if (error)
            *error = in.getError();
        readPlayers.insert(readPlayers.end(), got.begin(), got.end());
        lastRead = got;
        // An object read in part is the caller's to delete, as any claimed object.
        if (!ok) {
            delete unit;
            return nullptr;
        }
        if (auto* o = dynamic_cast<game_object*>(unit))
            loaded.push_back(o);
        return unit;
    }
    std::vector<player*> readPlayers, lastRead;
    std::vector<game_object*> loaded;
};

// One key's entry of the effect-model table for the length of a test: its model loaded from a
// node of the kind ("group", "force") the test writes, or, made false, the entry of a file that
// failed to load; the entry as it was comes back when this goes.
class effectEntry {
  public:
    effectEntry(C3dEngine* engine, int key, bool made, const char* kind = "group") {
        effectModelEntry* t = effectModelTable();
        for (int i = 0; i < kEffectModelEntries && !entry; ++i)
            if (t[i].key == key)
                entry = &t[i];
        EXPECT_NE(entry, nullptr) << key;
        if (!entry)
            return;
        saved = entry->modelIndex;
        entry->modelIndex = -1;
        if (made) {
            const std::string root = "effect" + std::to_string(key);
            oxtest::writeBytes(root + ".oxs", std::string("scene ( )\n") + kind +
                                                  " ( node ( name(\"" + root +
                                                  "\") parent(\"scene\") ) )\n");
            entry->modelIndex =
                int32_t(engine->database.addModel(oxCName((root + ".oxs").c_str())));
            EXPECT_GT(entry->modelIndex, 0) << root;
        }
    }
    ~effectEntry() {
        if (entry)
            entry->modelIndex = saved;
    }
    effectEntry(const effectEntry&) = delete;
    effectEntry& operator=(const effectEntry&) = delete;

  private:
    effectModelEntry* entry = nullptr;
    int32_t saved = 0;
};

// A sea for the ships: the engine's map, flat, all water at kWaterUnits (height units), and
// the attribute map all water; the engine's previous map back when drained.
constexpr int kWaterUnits = 20;
struct seaMap {
    std::unique_ptr<oxCMap> map;
    oxCMap* saved = nullptr;
    void flood(C3dEngine* engine, std::vector<uint32_t>& cells) {
        map = std::make_unique<oxCMap>();
        ASSERT_TRUE(map->setGridDim(kSide, false));
        map->setWaterHeight(kWaterUnits);
        for (int z = 0; z <= kSide; ++z)
            for (int x = 0; x <= kSide; ++x)
                map->setPointWater(x, z, true);
        saved = engine->map;
        engine->map = map.get();
        cells.assign(cells.size(), attributeMap::kWater);
    }
    void drain(C3dEngine* engine) {
        engine->map = saved;
        map.reset();
    }
};

} // namespace unittest
