// The battle benchmark's world, shared with the benchmarks that run the game on it: the front end
// opened once on the staged data with the shipped tuning (the runner's battle values where it
// has none), a generated level of rolling hills sized to a density of units, eight players at war
// (the first human, the seven others computer players), and armed tanks of the game's classes (a
// vehicle with the real combat component and a turret on the test turret model), some standing
// in a battle line and fighting, the others driving on routes of the real route worker. A frame
// runs as the game runs one: the scene update, the new route orders, the live-object pass, the
// game clock's 66 ms step.
#pragma once

#include "buildings/effectcleanup.h"
#include "buildings/nodeutil.h"
#include "catalogue/builtin.h"
#include "catalogue/objinfo.h"
#include "catalogue/options.h"
#include "neterror.h"
#include "oxanimator.h"
#include "oxfile.h"
#include "oxkeywords.h"
#include "oxmap.h"
#include "oxscene.h"
#include "players/gameplayers.h"
#include "players/player.h"
#include "shell/attributemap.h"
#include "shell/bench/benchfrontend.h"
#include "shell/c3dengine.h"
#include "shell/gametime.h"
#include "shell/gateway.h"
#include "shell/jx.h"
#include "shell/modelcache.h"
#include "units/htank.h"
#include "world/apath.h"
#include "world/combat.h"
#include "world/fogofwar.h"
#include "world/objecthandler.h"
#include "world/objectmap.h"
#include "world/objindex.h"
#include "world/robot.h"
#include "world/tests/testturret.h"
#include "world/turret.h"
#include "world/vehicle.h"
#include "world/waysmith.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace battleWorld {

constexpr int kPlayers = 8;
// One unit per kArea square units: 500 on 128 x 128.
constexpr float kArea = 128.0f * 128.0f / 500.0f;
// A square of a player's units in the battle line, kSquare units a side.
constexpr int kSquare = 4;
constexpr const char* kTankName = "Light Tank";
constexpr double kRealTimeRate = 1000.0 / 66.0;
// The class battle's tanks take their hits as the game does; this much health outlasts a run.
constexpr float kLastingHealth = 1.0e9f;

// The runner's battle values, for what the shipped script leaves at 0.
constexpr float kSight = 12.0f;
constexpr float kReach = 8.0f;
constexpr float kReachMinimum = 1.0f;
constexpr float kFireRate = 1500.0f;
constexpr float kShotDamage = 1.0f;
constexpr float kShotBlast = 1.5f;
constexpr int kTurretSpeed = 36;
constexpr int kBarrelElevation = 30;

// ---- what a frame's parts took ------------------------------------------------------------------

// Processor time of the game thread by part. The frame's three steps (scene update, route
// orders, live-object pass) read the thread's processor clock. The parts inside the pass are
// timed per unit, four clock reads a unit: a read of the thread's clock is a system call (about
// 2 us of processor time on this machine), some 8 ms a frame at 1,000 units, as much as the
// frame itself; so they read the steady clock (tens of ns), and the pass's processor time is
// shared out among them in proportion to their steady-clock time in that frame.
struct partClock {
    bool on = false;
    double scene = 0, routes = 0, sight = 0, combat = 0, driving = 0, pass = 0;
    // The current frame's steady-clock time of the parts inside the pass.
    double sightWall = 0, combatWall = 0, drivingWall = 0;
};
inline partClock parts;

inline double now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

inline double cpuOf(clockid_t which) {
    timespec t{};
    clock_gettime(which, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Adds the steady-clock time of its scope to a part inside the pass, when the parts are timed.
class timed {
  public:
    explicit timed(double& into) : part(parts.on ? &into : nullptr), start(part ? now() : 0.0) {}
    ~timed() {
        if (part)
            *part += now() - start;
    }
    timed(const timed&) = delete;
    timed& operator=(const timed&) = delete;

  private:
    double* part;
    double start;
};

// Adds the thread's processor time of its scope to a step of the frame, when the parts are
// timed; for the pass, shares it out to the parts timed inside it.
class cpuTimed {
  public:
    explicit cpuTimed(double& into, bool isPass = false)
        : step(parts.on ? &into : nullptr), pass(isPass), cpuStart(step ? cpu() : 0.0),
          wallStart(step && pass ? now() : 0.0) {
        if (step && pass)
            parts.sightWall = parts.combatWall = parts.drivingWall = 0.0;
    }
    ~cpuTimed() {
        if (!step)
            return;
        const double cpuTime = cpu() - cpuStart;
        *step += cpuTime;
        if (!pass)
            return;
        const double wall = now() - wallStart;
        const double share = wall > 0.0 ? cpuTime / wall : 0.0;
        parts.sight += parts.sightWall * share;
        parts.combat += parts.combatWall * share;
        parts.driving += parts.drivingWall * share;
    }
    cpuTimed(const cpuTimed&) = delete;
    cpuTimed& operator=(const cpuTimed&) = delete;

  private:
    static double cpu() { return cpuOf(CLOCK_THREAD_CPUTIME_ID); }
    double* step;
    bool pass;
    double cpuStart;
    double wallStart;
};

// ---- the tank -------------------------------------------------------------------------------------

// A real vehicle with the real combat component and a turret on the test turret model hung under
// its shipped model: the runner's battle tank without its journal. Its update takes the requested
// state over, turns the turret, runs the frame service and the vehicle's handler for the state;
// standing, it looks for a target. It fires from its fire nodes in turn once reloaded.
class battleTank : public vehicle {
  public:
    battleTank(int32_t type, const objpos& at, player* owner, bool fighter)
        : vehicle(type, at, owner), fighter(fighter) {
        if (combat != getDummyCombat())
            delete combat;
        combat = nullptr;
        (new ::combat())->attachTo(this);
        if (fighter)
            combat->aggression |= AGGRESSION_STAND_GROUND;
        setState(GS_STAND, __FILE__, __LINE__);
        if (!node)
            return;
        mount = turrettest::makeTurretModel();
        mount.turretSpinner->relink(node);
        delete mount.hull;
        mount.hull = nullptr;
        gunTurret = std::make_unique<turret>(node);
        const OBJ_TYPE weapon = combat->getWeaponType();
        if (weapon > 0 && weapon < kObjectTypes)
            gunTurret->setupFromWeapon(objectInfoTable[weapon], combat->getWeaponMount(0));
        if (owner)
            owner->storeObject(this);
    }
    ~battleTank() override {
        cancelPath();
        gunTurret.reset();
        delete mount.turretSpinner;
        mount = {};
    }

    void preUpdate() override {
        timed t(parts.sightWall);
        vehicle::preUpdate();
    }

    int update() override {
        timed t(fighter ? parts.combatWall : parts.drivingWall);
        takeOverState();
        if (gunTurret)
            gunTurret->update();
        frameService();
        objpos aim;
        switch (state) {
        case GS_STAND:
            if (takesUpAttack) {
                // As a unit class stands: a target it may take on turns it to the attack.
                if (combat->acquireTarget())
                    setState(GS_ATTACK, __FILE__, __LINE__);
            } else if (combat->getAggression() & AGGRESSION_AUTO_TARGET) {
                combat->chooseTarget(aim);
            }
            break;
        case GS_WAIT_FOR_PATH:
            vehWaitForPath();
            break;
        case GS_TURN:
            turnTowardsPath();
            break;
        case GS_DRIVE:
            vehDrive();
            break;
        case GS_ATTACK:
            vehAttack();
            break;
        default:
            break;
        }
        return game_object::update();
    }

    void aimAt(const objpos& target) override {
        if (gunTurret)
            gunTurret->aim(this, target, combat->getWeaponMount(0), false);
    }

    void aimAndFire(const objpos& target) override {
        const int weapon = combat->getWeaponMount(0);
        if (!gunTurret || !gunTurret->aim(this, target, weapon, false))
            return;
        if (!combat->startReload(weapon, 0))
            return;
        gunTurret->fire(this, target, true, weapon);
        ++shotsFired;
    }

    // Hit, but standing: the battle keeps its size.
    void takeDamage(game_object*, float) override { ++hitsTaken; }

    const bool fighter;
    // Set for the class battle's bare side, which attacks as the classes do.
    bool takesUpAttack = false;
    int64_t shotsFired = 0;
    int64_t hitsTaken = 0;

  private:
    turrettest::model mount;
    std::unique_ptr<turret> gunTurret;
};

// ---- the level ------------------------------------------------------------------------------------

// What the process opens once: the front end on the staged data, the keywords, the shipped
// tuning with the battle values where it has none; and the models, loaded again at the end of
// every battle (loadModels).
struct staged {
    int32_t tankType = 0;
    OBJ_TYPE weapon = 0;
    int32_t heavyTankType = 0;
    int32_t laserType = 0;
};

inline void orBattleValue(float& value, float battle) {
    if (value == 0.0f)
        value = battle;
}

// Every model of the model cache, as a level start loads them (shots and effects take theirs by
// slots of their own), into a database emptied first as the game's level load empties it
// (C3dEngine::loadLevelScene through cleanScene): an instance given back keeps the turn of its
// turret and barrel, so a battle after another would otherwise start from the first one's
// turrets. Null, or what failed.
inline const char* loadModels(const staged& s) {
    C3dEngine& engine = *the3dEngine;
    // The flash rings' nodes are instances handed out: back first, so that the clear deletes
    // them, and the next battle's first flash makes its ring again.
    for (int ring = 0; ring < C3dEngine::kEffectRings; ++ring) {
        for (int i = 0; i < engine.effectRings[ring].count; ++i)
            engine.database.freeModel(engine.effectRings[ring][i]);
        engine.effectRings[ring].count = 0;
        engine.effectRingIndex[ring] = 0;
    }
    engine.database.clear();
    for (int i = 0; i < C3dEngine::kModelSlots; ++i)
        engine.modelIds[i] = 0;
    engine.preloadModels();
    // The heavy tank and the laser robot are above a level's first tech level, so only named by
    // the preload: loaded here as a level of their tech level would.
    for (const int32_t type : {s.heavyTankType, s.laserType}) {
        if (type <= 0 || engine.modelIds[type] > 0)
            continue;
        preloadRecord record{type, {}};
        std::snprintf(record.file, sizeof record.file, "%s", modelNames[type]);
        engine.loadModelSlot(record, true);
    }
    if (s.laserType <= 0 || engine.modelIds[s.laserType] <= 0)
        return "the laser robot's model did not load";
    if (engine.modelIds[s.tankType] <= 0 || s.heavyTankType <= 0 ||
        engine.modelIds[s.heavyTankType] <= 0)
        return "the tanks' models did not load";
    return nullptr;
}

// Null with what failed in why.
inline const staged* openStage(std::string& why) {
    static std::string failure;
    static const staged* opened = [] {
        static staged s;
        const auto fail = [](const char* what) {
            failure = what;
            return static_cast<const staged*>(nullptr);
        };
        if (!openBenchFrontEnd())
            return fail("the front end did not open on the staged data");
        oxCFile::addPath((std::string(JX_STAGE_DIR) + "/Symbols").c_str());
        oxCFile::addPath((std::string(JX_STAGE_DIR) + "/GfxData/Common/oxModels").c_str());
        if (!oxLoadKeywords())
            return fail("the engine's keywords did not load");
        if (!objectInfoTable[1])
            installBuiltInCatalogue();
        // A network game's load: the shipped script only.
        networkGame = true;
        static options tuning;
        tuning.loadAndApply();
        networkGame = false;
        if (!tuning.lastLoadReadScript())
            return fail("the shipped tuning script was not read");
        s.heavyTankType = objectInfo::getObjectTypeByName("Heavy Tank");
        s.tankType = objectInfo::getObjectTypeByName(kTankName);
        s.weapon = s.tankType > 0 ? objectInfo::getDefaultWeaponOf(s.tankType) : 0;
        if (s.tankType <= 0 || s.weapon <= 0 || s.weapon >= kObjectTypes ||
            !objectInfoTable[s.weapon])
            return fail("no tank type with a weapon in the catalogue");
        s.laserType = objectInfo::getObjectTypeByName("Laser");
        if (const char* failed = loadModels(s))
            return fail(failed);
        objectInfo* tank = objectInfoTable[s.tankType];
        objectInfo* weapon = objectInfoTable[s.weapon];
        orBattleValue(tank->visibleRange, kSight);
        const auto weaponValue = [&](float (objectInfo::*get)(int),
                                     void (objectInfo::*set)(float, int), float battle) {
            if ((weapon->*get)(0) == 0.0f)
                (weapon->*set)(battle, 0);
        };
        weaponValue(&objectInfo::getTargetMaxRange, &objectInfo::setTargetMaxRange, kReach);
        weaponValue(&objectInfo::getTargetMinRange, &objectInfo::setTargetMinRange, kReachMinimum);
        weaponValue(&objectInfo::getFireRate, &objectInfo::setFireRate, kFireRate);
        weaponValue(&objectInfo::getDamage, &objectInfo::setDamage, kShotDamage);
        weaponValue(&objectInfo::getShotDamageRadius, &objectInfo::setShotDamageRadius, kShotBlast);
        if (weapon->getTurretturningspeed(0) == 0)
            weapon->setTurretturningspeed(kTurretSpeed, 0);
        if (weapon->getBarrelmaxelevation(0) == 0) {
            weapon->setBarrelminelevation(-kBarrelElevation, 0);
            weapon->setBarrelmaxelevation(kBarrelElevation, 0);
        }
        GAME_STATE = GAME_RUNNING;
        netCError::setNetERRORS_BEFORE_FLUSH(1); // 66 ms steps
        return static_cast<const staged*>(&s);
    }();
    why = failure;
    return opened;
}

// The level side for n units: the smallest power of two that holds their square.
inline int levelSide(int n) {
    const float region = std::sqrt(float(n) * kArea);
    int side = 64;
    while (float(side) < region)
        side *= 2;
    return side;
}

// Who stands in the battle: the runner's bare test vehicle (some of them driving) or the game's
// heavy tank class, all of them fighting.
enum class fighters { bare, bareAllFighting, heavyTankClass, plainRobots, laserClass };

class battle {
  public:
    battle(const staged& stage, int n, fighters who = fighters::bare)
        : count(n), who(who), opened(stage) {
        // As a new game seeds them, so that the shots' draws do not depend on an earlier battle
        // of the process.
        gameRandom.setSeed(12345);
        effectRandom.setSeed(678910);
        C3dEngine& engine = *the3dEngine;
        side = levelSide(n);
        region = std::sqrt(float(n) * kArea);
        origin = (float(side) - region) * 0.5f;
        makeTerrain(engine);
        attributeMap::playArea = oxCBox2d(0.0f, 0.0f, float(side), float(side));
        ok = attributeMap::buildFromTerrain();
        attributeMap::buildZones();
        attributeMap::pushAll();
        ok = ok && !waysmith::start();
        obj_index_list::resetAll();
        theObjectMap = new ObjectMap(ObjectMap::kCellsPerSide);
        theFogOfWar = new fogOfWar(512);
        theObjectHandler = new jxCObjectHandler();
        cJxGamePlayers::addPlayer(0, 0, 8);
        for (int p = 1; p <= kPlayers; ++p)
            players.push_back(cJxGamePlayers::addPlayer(p == 1 ? 1 : 2, 0, p - 1));
        cJxGamePlayers::setLocalPlayer(1);
        gameClock.init();
        gameClock.update(false);
        oxCAnimator::setTime(0.0f, true);
        placeUnits(stage);
        // The worker searched the drivers' first routes while the units were being made, as many
        // as it had time for: all of them come in at the first frame, however busy the machine.
        awaitRoutes();
    }

    ~battle() {
        drivers.clear();
        tanks.clear();
        classTanks.clear();
        delete theObjectHandler;
        theObjectHandler = nullptr;
        waysmith::exit();
        apath::discard();
        delete theFogOfWar;
        theFogOfWar = nullptr;
        delete theObjectMap;
        theObjectMap = nullptr;
        cJxGamePlayers::deletePlayers();
        obj_index_list::resetAll();
        attributeMap::clear();
        C3dEngine& engine = *the3dEngine;
        engine.map = nullptr;
        delete map;
        // The game's next level loads its models afresh.
        loadModels(opened);
    }

    // One frame as the game runs it.
    void frame() {
        // The worker searches between two frames only (awaitRoutes): a route that came in the
        // middle of a frame would let the battle go otherwise from run to run (a unit looks at
        // its route once a frame), and two builds could not be compared. Its searches are
        // timed apart ("worker ms"); the game thread never waits on this lock, it holds it.
        struct searchesHeld {
            searchesHeld() { lockRouteQueue(); }
            ~searchesHeld() { unlockRouteQueue(); }
        } held;
        {
            cpuTimed t(parts.scene);
            apath::discard();
            oxCAnimator::setTime(float(gameClock.getTime()) * 0.001f, false);
            // As the game's frame: a node given back during the update waits for the frame's end.
            setDeferModelFrees(true);
            the3dEngine->scene->update();
            setDeferModelFrees(false);
        }
        {
            cpuTimed t(parts.routes);
            // Some drivers are sent somewhere else every frame, round the drivers.
            const int orders = std::max(4, count / 64);
            for (int i = 0; i < orders && !drivers.empty(); ++i) {
                battleTank* d = drivers[nextDriver++ % drivers.size()];
                d->startPathTo(inRegion(), false);
            }
        }
        {
            cpuTimed t(parts.pass, true);
            theObjectHandler->update();
        }
        gameClock.update(false);
        {
            // The game's frame ends so: finished effects (the shots' sprites, the hits'
            // emitters) go back to the model database, out of the scene the next update walks.
            cpuTimed t(parts.scene);
            endFrameEffectCleanup();
        }
    }

    // Waits, a minute of wall time at most, until the route worker has answered every request,
    // as it does between two of the game's 66 ms frames: the next frame then plays the same
    // battle however busy the machine (or a profiler) keeps the worker (under valgrind on a
    // loaded machine the settling frames' thousand routes take more than a few seconds). The
    // routes are only searched here; each tank takes its own in its frame, as in the game.
    void awaitRoutes() {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!waysmith::isIdle() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
    }

    int64_t shotsFired() const {
        int64_t n = 0;
        for (battleTank* t : tanks)
            n += t->shotsFired;
        return n;
    }

    bool ok = false;
    const int count;
    const fighters who;
    std::vector<battleTank*> tanks;
    std::vector<commandObj*> classTanks;

  private:
    // Rolling hills, nowhere too steep to drive.
    void makeTerrain(C3dEngine& engine) {
        map = static_cast<oxCMap*>(oxCNode::createNode(OX_NODE_TYPE_MAP));
        map->setGridDim(side, false);
        map->setHeightScale(0.25f);
        for (int z = 0; z <= side; ++z)
            for (int x = 0; x <= side; ++x) {
                const float h = 3.0f +
                                1.5f * std::sin(float(x) / 11.0f) * std::cos(float(z) / 13.0f) +
                                0.8f * std::sin(float(x + 2 * z) / 7.0f);
                map->setHeight(x, z, h);
                map->setPointWater(x, z, false);
            }
        engine.scene->addChild(map);
        engine.map = map;
        engine.gridSize[0] = engine.gridSize[1] = engine.gridSize[2] = side;
        engine.setMapScale(1.0f, 1.0f, 1.0f);
        engine.waterHeight = -100.0f;
    }

    objpos inRegion() {
        std::uniform_real_distribution<float> at(origin + 1.0f, origin + region - 1.0f);
        return objpos(at(draw), 0.0f, at(draw));
    }

    // A grid of the density over the region, a little shaken: the middle half of the rows is
    // the battle line of the players' squares, the rows above and below drive.
    void placeUnits(const staged& stage) {
        const int perRow = int(std::ceil(std::sqrt(float(count))));
        const float spacing = region / float(perRow);
        std::uniform_real_distribution<float> shake(-0.25f * spacing, 0.25f * spacing);
        const int rows = (count + perRow - 1) / perRow;
        for (int i = 0; i < count; ++i) {
            const int row = i / perRow, column = i % perRow;
            const bool fighter =
                who != fighters::bare || (row >= rows / 4 && row < rows / 4 + (rows + 1) / 2);
            player* owner = players[size_t((row / kSquare + column / kSquare * 3) % kPlayers)];
            const objpos at(origin + (float(column) + 0.5f) * spacing + shake(draw), 0.0f,
                            origin + (float(row) + 0.5f) * spacing + shake(draw));
            const bool robots = who == fighters::plainRobots || who == fighters::laserClass;
            const int32_t type = robots                  ? stage.laserType
                                 : who == fighters::bare ? stage.tankType
                                                         : stage.heavyTankType;
            if (who == fighters::plainRobots) {
                auto* r = new robot(type, at, owner);
                theObjectHandler->addLast(r);
                classTanks.push_back(r);
                continue;
            }
            if (who == fighters::heavyTankClass || who == fighters::laserClass) {
                // More of the class than the tuning lets a player have: the limit is the count.
                if (owner->getTypeCount(type) >= owner->getMaxAvailable(type))
                    owner->setTypeLimit(type, count);
                commandObj* o = owner->makeObject(type, at, 0, 1, 0, 1);
                if (!o || !o->node) {
                    ok = false;
                    continue;
                }
                o->health = kLastingHealth;
                if (o->combat)
                    o->combat->aggression |= AGGRESSION_STAND_GROUND;
                classTanks.push_back(o);
                continue;
            }
            auto* t = new battleTank(type, at, owner, fighter);
            t->takesUpAttack = who == fighters::bareAllFighting;
            theObjectHandler->addLast(t);
            tanks.push_back(t);
            if (!t->node)
                ok = false;
            if (!fighter)
                drivers.push_back(t);
        }
        for (battleTank* d : drivers)
            d->startPathTo(inRegion(), false);
    }

    const staged& opened;
    oxCMap* map = nullptr;
    int side = 0;
    float region = 0.0f;
    float origin = 0.0f;
    std::vector<player*> players;
    std::vector<battleTank*> drivers;
    size_t nextDriver = 0;
    std::mt19937 draw{2026};
};

// Frames before the timing, each with its routes answered: the routes are found, the lines
// have met, shots fly.
constexpr int kSettlingFrames = 60;

} // namespace battleWorld
