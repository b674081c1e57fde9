// The common shape of the unit classes, as a table over the classes that exist: made by their
// names with their versions, the default constructor's report, the row's gradient and combat
// component, the idle countdown drawn on coming to stand (against a model of the gameplay
// generator of our own), the failed and missing routes, the saved form (save, load, save gives
// the same bytes); and the shared pieces: the bobbing slider and the robots' and helicopters'
// wait for a route.
#include "units/apc.h"
#include "units/attaheli.h"
#include "units/combatrobot.h"
#include "units/const_rob.h"
#include "units/cruiser.h"
#include "units/disrupter.h"
#include "units/exexpert.h"
#include "units/fighter.h"
#include "units/gunships.h"
#include "units/htank.h"
#include "units/ltank.h"
#include "units/mediumtank.h"
#include "units/missship.h"
#include "units/mobmiss.h"
#include "units/mortartank.h"
#include "units/mradar.h"
#include "units/scoutheli.h"
#include "units/scoutvehicle.h"
#include "units/shockv.h"
#include "units/stealth.h"
#include "units/tests/unitworld.h"
#include "units/thebug.h"
#include "units/tranheli.h"
#include "units/unitcatalogue.h"
#include "units/unitshape.h"
#include "units/wasp.h"

#include "tests/support/capturesink.h"
#include "world/combat.h"
#include "world/robot.h"
#include "world/turret.h"

#include "oxpath.h"
#include "oxslider.h"
#include "oxtrailgenerator.h"

#include <functional>
#include <typeinfo>

#include "oxlockstep.h"

namespace {

using namespace unittest;

// The classes that exist, each with a maker and a test of its class.
struct classCase {
    const char* className;
    int32_t type;
    std::function<commandObj*(const objpos&, player*)> make;
    std::function<bool(poCPersistence*)> isOfClass;
};

template <class T> classCase caseOf(const char* name, int32_t type) {
    return {name, type, [](const objpos& at, player* owner) { return new T(at, owner); },
            [](poCPersistence* o) { return o && typeid(*o) == typeid(T); }};
}

const std::vector<classCase>& classes() {
    static const std::vector<classCase> all = {caseOf<laser>("laser", 1),
                                               caseOf<psycho>("psycho", 2),
                                               caseOf<pyro>("pyro", 3),
                                               caseOf<tough>("tough", 4),
                                               caseOf<sniper>("sniper", 5),
                                               caseOf<exexpert>("exexpert", 6),
                                               caseOf<spy>("spy", 7),
                                               caseOf<engineer>("engineer", 8),
                                               caseOf<constRob>("constRob", 9),
                                               caseOf<htank>("htank", 10),
                                               caseOf<ltank>("ltank", 11),
                                               caseOf<mediumtank>("mediumtank", 12),
                                               caseOf<mortartank>("mortartank", 13),
                                               caseOf<mobmiss>("mobmiss", 14),
                                               caseOf<apc>("apc", 15),
                                               caseOf<scoutvehicle>("scoutvehicle", 16),
                                               caseOf<mradar>("mradar", 17),
                                               caseOf<shockv>("shockv", 18),
                                               caseOf<disrupter>("disrupter", 19),
                                               caseOf<scoutheli>("scoutheli", 20),
                                               caseOf<attaheli>("attaheli", 21),
                                               caseOf<tranheli>("tranheli", 22),
                                               caseOf<thebug>("thebug", 23),
                                               caseOf<wasp>("wasp", 24),
                                               caseOf<stealth>("stealth", 25),
                                               caseOf<fighter>("fighter", 26),
                                               caseOf<gunboat>("gunboat", 27),
                                               caseOf<cruiser>("cruiser", 28),
                                               caseOf<destroyer>("destroyer", 29),
                                               caseOf<battlecruiser>("battlecruiser", 30),
                                               caseOf<missShip>("missShip", 31)};
    return all;
}

// The gameplay generator as the game defines it: state = state x 43 + 1509 mod 65536, and a draw
// with bound x is state x x / 65535.
struct generatorModel {
    uint32_t state;
    float get(float x) {
        state = (state * 43u + 1509u) % 65536u;
        return float(state) * x / 65535.0f;
    }
};

class shape : public unitWorld {};

TEST_F(shape, EveryClassIsMadeByItsNameWithItsRowsVersion) {
    for (const classCase& c : classes()) {
        SCOPED_TRACE(c.className);
        const unitCatalogueRow* row = findUnitClass(c.className);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->type, c.type);
        poNDynCreate::poCAbstractFactory* factory =
            poNDynCreate::poCAbstractFactory::find(c.className);
        ASSERT_NE(factory, nullptr);
        poCPersistence* made = factory->create(c.className);
        EXPECT_TRUE(c.isOfClass(made));
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->version(), row->version);
        EXPECT_EQ(factory->size(c.className), factory->size(c.className));
        EXPECT_EQ(factory->create("not a unit class"), nullptr);
        factory->destroy(made);
    }
    // The catalogue's rows, in type order, name 31 classes once each.
    for (int32_t type = kFirstUnitType; type <= kLastUnitType; ++type) {
        ASSERT_NE(findUnitRow(type), nullptr);
        EXPECT_EQ(findUnitRow(type)->type, type);
        EXPECT_EQ(findUnitClass(findUnitRow(type)->className), findUnitRow(type));
    }
    EXPECT_EQ(findUnitRow(0), nullptr);
    EXPECT_EQ(findUnitRow(32), nullptr);
    EXPECT_EQ(findUnitClass("Constrob"), nullptr);
}

TEST_F(shape, TheDefaultConstructorReportsOutsideLoadingOnly) {
    for (const classCase& c : classes()) {
        SCOPED_TRACE(c.className);
        poNDynCreate::poCAbstractFactory* factory =
            poNDynCreate::poCAbstractFactory::find(c.className);
        ASSERT_NE(factory, nullptr);
        auto* capture = new jxtest::CaptureSink;
        poCArchive::poErr.addSink(capture, true);
        poCPersistence* loaded = factory->create(c.className);
        const size_t fromTheFactory = capture->lines.size();
        factory->destroy(loaded);
        // Outside a factory: the object is made all the same, and goes as the archive's do.
        poCPersistence* misused = nullptr;
        if (c.type == 9)
            misused = new constRob();
        else if (c.type == 10)
            misused = new htank();
        else if (c.type == 11)
            misused = new ltank();
        else if (c.type == 12)
            misused = new mediumtank();
        else if (c.type == 13)
            misused = new mortartank();
        else if (c.type == 14)
            misused = new mobmiss();
        else if (c.type == 15)
            misused = new apc();
        else if (c.type == 17)
            misused = new mradar();
        else if (c.type == 18)
            misused = new shockv();
        else if (c.type == 19)
            misused = new disrupter();
        else
            misused = new scoutvehicle();
        const std::vector<std::string> lines = capture->lines;
        factory->destroy(misused);
        poCArchive::poErr.removeSink(capture);
        EXPECT_EQ(fromTheFactory, 0u);
        ASSERT_FALSE(lines.empty());
        for (const std::string& line : lines)
            EXPECT_NE(line.find("Default constructor only for use by serialization"),
                      std::string::npos)
                << line;
    }
}

TEST_F(shape, AConstructedUnitFollowsItsRowAndJoinsTheLiveList) {
    for (const classCase& c : classes())
        for (player* owner : {red, neutral}) {
            SCOPED_TRACE(std::string(c.className) +
                         (owner == neutral ? " of the neutral player" : " of a player"));
            const unitCatalogueRow* row = findUnitRow(c.type);
            auto* unit = static_cast<sob*>(c.make(objpos(10, 0, 10), owner));
            EXPECT_FLOAT_EQ(unit->routeVehicle.getGradientMult(), row->gradientMultiplier);
            EXPECT_FLOAT_EQ(unit->routeVehicle.getBuildingMult(), 1.0f);
            EXPECT_EQ(unit->combat != getDummyCombat(), row->ownCombat && owner != neutral);
            EXPECT_EQ(unit->pendingState, GS_STAND);
            EXPECT_EQ(unit->state, GS_NO_STATE);
            EXPECT_EQ(unit->version(), row->version);
            // The live-object list owns it: the last of the list.
            EXPECT_EQ(theObjectHandler->end()->previous->object, unit);
            if (auto* tank = dynamic_cast<turretVehicle*>(unit)) {
                ASSERT_NE(tank->gunTurret, nullptr);
                EXPECT_NE(tank->gunTurret->getTurretNode(), nullptr);
                EXPECT_NE(tank->gunTurret->getBarrelNode(), nullptr);
                EXPECT_GT(tank->gunTurret->getFireNodeCount(), 0);
                EXPECT_EQ(tank->fireNode, tank->gunTurret->getFireNode(0));
                // A neutral unit's turret is held at rest from construction; the release and
                // the lock do nothing for it.
                EXPECT_EQ(tank->gunTurret->idle, owner == neutral);
                tank->clearTurretLock();
                EXPECT_EQ(tank->gunTurret->idle, owner == neutral);
                // Its tracks run under its own model.
                ASSERT_EQ(tank->trails.count, 1);
                EXPECT_EQ(tank->trails[0]->getParent(), tank->getNode());
            }
            // Its state table runs for the neutral unit as for any other.
            unit->update();
            EXPECT_EQ(unit->state, GS_STAND);
            EXPECT_NE(unit->flags & game_object::kKeptFlag, 0u);
            theObjectHandler->deleteObject(unit);
            jxtest::clearJournal();
        }
}

TEST_F(shape, ComingToStandDrawsTheIdleCountdownFromTheGameplayGenerator) {
    for (const classCase& c : classes()) {
        SCOPED_TRACE(c.className);
        auto* unit = static_cast<sob*>(c.make(objpos(10, 0, 10), red));
        for (uint32_t seed : {12345u, 3u, 65535u}) {
            gameRandom.setSeed(int(seed));
            generatorModel model{seed};
            // The hand-weapon robots (not the spy) draw their idle-action countdown first.
            auto* fighter =
                unit->objType == spy::kType ? nullptr : dynamic_cast<combatRobot*>(unit);
            const int64_t action =
                fighter ? int64_t((model.get(50.0f) + 10.0f) * 1000.0f) : int64_t(0);
            // The carrier helicopters and the planes come to stand without an idle countdown.
            const bool draws = c.type != tranheli::kType && c.type != thebug::kType &&
                               c.type != stealth::kType && c.type != fighter::kType;
            // The ships wait longer: 30 seconds of draw over the class's base.
            float range = 50.0f, base = 10.0f;
            switch (c.type) {
            case gunboat::kType:
                range = 30.0f, base = 50.0f;
                break;
            case cruiser::kType:
            case destroyer::kType:
                range = 30.0f, base = 60.0f;
                break;
            case missShip::kType:
                range = 30.0f, base = 70.0f;
                break;
            case battlecruiser::kType:
                range = 30.0f, base = 80.0f;
                break;
            default:
                break;
            }
            const int64_t expected =
                draws ? int64_t((model.get(range) + base) * 1000.0f) : int64_t(0);
            // The gunboat's and the cruiser's idle turret then draws its sweep's direction.
            turret* sweeping = nullptr;
            if (auto* boat = dynamic_cast<gunboat*>(unit))
                sweeping = boat->turrets[0];
            else if (auto* mines = dynamic_cast<cruiser*>(unit))
                sweeping = mines->turretA;
            const bool wasIdle = sweeping && sweeping->idle;
            unit->state = GS_DRIVE;
            unit->setState(GS_STAND, __FILE__, __LINE__);
            unit->update();
            if (sweeping && !wasIdle && sweeping->idle)
                model.get(1.0f);
            EXPECT_EQ(unit->idleCountdown.getDuration(), expected) << seed;
            if (fighter)
                EXPECT_EQ(fighter->idleTimer.getDuration(), action) << seed;
            if (draws) {
                EXPECT_GE(expected, int64_t(base * 1000.0f));
                EXPECT_LE(expected, int64_t((base + range) * 1000.0f));
            }
            EXPECT_EQ(gameRandom.getSeed(), int(model.state)) << "the draws, no more";
        }
        theObjectHandler->deleteObject(unit);
    }
}

TEST_F(shape, ATurretedUnitAboardKeepsItsAggressionOnOpenGroundItIsReset) {
    auto* tank = static_cast<htank*>(make(red, 10, objpos(10, 0, 10)));
    auto* carrier = make(red, 15, objpos(12, 0, 10));
    ASSERT_NE(tank, nullptr);
    ASSERT_NE(carrier, nullptr);
    const uint16_t standard = tank->combat->defaultAggression;
    // Inside, the carrier handle is cleared once the unit takes up an order there; on its way to
    // board only the carrier handle names the carrier.
    const struct {
        const char* where;
        bool aboard;
        bool boarding;
    } cases[] = {{"aboard", true, false},
                 {"on open ground", false, false},
                 {"on its way to board", false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        const bool aboard = c.aboard;
        tank->inCargo = aboard ? carrier->handleRecord.handle : 0;
        tank->carrierHandle = c.boarding ? carrier->handleRecord.handle : 0;
        tank->combat->aggression = AGGRESSION_STAND_GROUND | AGGRESSION_CHASING;
        tank->state = GS_DRIVE;
        tank->setState(GS_STAND, __FILE__, __LINE__);
        tank->update();
        EXPECT_EQ(tank->combat->aggression,
                  aboard ? uint16_t(AGGRESSION_STAND_GROUND | AGGRESSION_CHASING) : standard);
        EXPECT_EQ(tank->standWord, turretVehicle::kStandWord);
    }
    tank->inCargo = tank->carrierHandle = 0;
}

TEST_F(shape, AMissingOrFailedRouteLeavesTheUnitStanding) {
    for (const classCase& c : classes())
        for (int route = 0; route < 3; ++route) {
            // The planes fly no routes: they have no wait for one.
            if (c.type == stealth::kType || c.type == fighter::kType)
                continue;
            SCOPED_TRACE(std::string(c.className) + (route == 0   ? " without a route"
                                                     : route == 1 ? " whose route failed"
                                                                  : " whose route waits"));
            auto* unit = static_cast<sob*>(c.make(objpos(10, 0, 10), red));
            unit->update();
            if (route > 0) {
                unit->path = new apath(objpos(10, 0, 10), objpos(20, 0, 10), unit->routeVehicle);
                unit->path->status = route == 1 ? apath::kDone | apath::kNotAgreed : 0;
            }
            unit->state = GS_WAIT_FOR_PATH;
            unit->update();
            // The construction robot waits on without a route: its wait has nothing to end.
            if (route == 2 || (route == 0 && c.type == constRob::kType)) {
                EXPECT_EQ(unit->pendingState, 0);
                if (route == 0)
                    continue;
                EXPECT_NE(unit->path, nullptr);
                unit->path->status = apath::kDone;
            } else {
                EXPECT_EQ(unit->pendingState, GS_STAND);
                EXPECT_EQ(unit->path, nullptr);
            }
            theObjectHandler->deleteObject(unit);
        }
}

TEST_F(shape, RobotsWalkAndHelicoptersTurnOnlyAtTheirHeightOnceTheRouteIsReady) {
    struct flyingRobot : robot {
        using robot::robot;
        bool isAtCruiseHeight() override { return atHeight; }
        bool atHeight = false;
    };
    flyingRobot unit(1, objpos(10, 0, 10), red);
    const struct {
        const char* what;
        unitShape::routeFollower follower;
        bool atHeight;
        uint16_t next;
    } cases[] = {{"a robot", unitShape::routeFollower::robot, false, GS_WALK},
                 {"a helicopter below its height", unitShape::routeFollower::heli, false, 0},
                 {"a helicopter at its height", unitShape::routeFollower::heli, true, GS_TURN}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        unit.atHeight = c.atHeight;
        unit.pendingState = 0;
        unit.path = new apath(objpos(10, 0, 10), objpos(20, 0, 10), unit.routeVehicle);
        unitShape::waitForPath(unit, c.follower, "test::wait_for_path() : no path");
        EXPECT_EQ(unit.pendingState, c.next);
        unit.cancelPath();
    }
    // No route at all: the unit stands.
    unitShape::waitForPath(unit, unitShape::routeFollower::robot, "test");
    EXPECT_EQ(unit.pendingState, GS_STAND);
    unit.orders.clear();
}

TEST_F(shape, TheBobbingSliderCarriesTheModelAndNamesTheUnit) {
    auto* tank = static_cast<htank*>(make(red, 10, objpos(10, 0, 12)));
    oxCNode* model = tank->getNode();
    ASSERT_NE(model, nullptr);
    oxCNode* parent = model->getParent();
    const oxCVector3d at = model->getTranslation();
    oxCNode* slider = unitShape::insertBobbingSlider(*tank, oxCVector3d(0, -0.04f, 0),
                                                     oxCVector3d(0, -0.005f, 0), 3.0f, 5);
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->getNodeType(), OX_NODE_TYPE_SLIDER);
    EXPECT_EQ(std::string(slider->getName().getString()),
              std::string("bob_") + model->getName().getString());
    EXPECT_EQ(slider->getParent(), parent);
    EXPECT_EQ(model->getParent(), slider);
    EXPECT_EQ(tank->getNode(), slider);
    EXPECT_EQ(slider->getTranslation().x, at.x);
    EXPECT_EQ(slider->getTranslation().z, at.z);
    EXPECT_EQ(model->getTranslation().x, 0.0f);
    EXPECT_EQ(model->getTranslation().z, 0.0f);
    EXPECT_EQ(slider->getData(0), reinterpret_cast<uintptr_t>(&tank->nodeLink));
    auto* bob = static_cast<oxCSlider*>(slider);
    EXPECT_FLOAT_EQ(bob->getMinPos().y, -0.04f);
    EXPECT_FLOAT_EQ(bob->getMaxPos().y, -0.005f);
    EXPECT_FLOAT_EQ(bob->getDuration(), 3.0f);
    // The model goes back where it was before the unit goes (its pool keeps it).
    model->relink(parent);
    model->setTranslation(at, OX_TRANSFORM_SET);
    tank->setNode(model);
    delete slider;
}

// ---- the saved form ---------------------------------------------------------------------------

class shapeArchive : public archiveWorld {
  protected:
    // The unit read back from its bytes writes them again and is the unit saved.
    void saveLoadSave(const classCase& c, sob* unit, bool hidden) {
        const std::vector<unsigned char> bytes = save(unit, {neutral, red, blue, green});
        std::string error;
        poCPersistence* copy = load(bytes, &error);
        ASSERT_NE(copy, nullptr) << error;
        EXPECT_TRUE(c.isOfClass(copy));
        ASSERT_EQ(lastRead.size(), 4u);
        EXPECT_EQ(save(copy, lastRead), bytes);
        auto* back = static_cast<sob*>(copy);
        EXPECT_EQ(back->state, unit->state);
        EXPECT_FLOAT_EQ(back->routeVehicle.getGradientMult(), unit->routeVehicle.getGradientMult());
        EXPECT_EQ(back->isHidden(), hidden);
        EXPECT_EQ(back->nodeAlpha(), hidden ? 0.3f : 1.0f);
        if (auto* tank = dynamic_cast<turretVehicle*>(back)) {
            ASSERT_NE(tank->gunTurret, nullptr);
            EXPECT_EQ(tank->standWord, turretVehicle::kStandWord);
            EXPECT_NE(tank->gunTurret->getTurretNode(), nullptr);
        }
        theObjectHandler->deleteObject(unit);
    }
};

TEST_F(shapeArchive, SaveLoadSaveGivesTheSameBytes) {
    // Shown, and hidden and faded as the start leaves the enemies' units (a unit that bobs shows
    // them through its slider).
    for (const bool foreign : {false, true}) {
        for (const classCase& c : classes()) {
            SCOPED_TRACE(c.className);
            SCOPED_TRACE(foreign ? "hidden and faded" : "shown");
            auto* unit = static_cast<sob*>(c.make(objpos(14, 0, 10), red));
            unit->update();
            frames(2);
            if (foreign) {
                unit->hide();
                unit->setOpacity(0.3f);
            }
            saveLoadSave(c, unit, foreign);
        }
    }
}

// A model handed out again keeps the axis locks of its earlier unit's node (a hero's keeps its
// heading): a unit read into it still takes the turn it was saved with.
TEST_F(shapeArchive, AUnitReadIntoAModelThatKeepsAnAxisLockTakesItsSavedTurn) {
    auto* unit = static_cast<sob*>(make(red, 1, objpos(14, 0, 10)));
    oxCNode* model = unit->getNode();
    ASSERT_NE(model, nullptr);
    model->setRotation(oxCVector3d(0.0f, 90.0f, 0.0f), OX_TRANSFORM_SET);
    const std::vector<unsigned char> bytes = save(unit, {neutral, red, blue, green});
    model->setRotation(oxCVector3d(0.0f, 0.0f, 0.0f), OX_TRANSFORM_SET);
    model->setLockFlag(OX_LOCK_Y);
    theObjectHandler->deleteObject(unit);
    std::string error;
    auto* back = dynamic_cast<sob*>(load(bytes, &error));
    ASSERT_NE(back, nullptr) << error;
    ASSERT_EQ(back->getNode(), model);
    EXPECT_EQ(back->getNode()->getRotation().y, 90.0f);
    EXPECT_EQ(save(back, lastRead), bytes);
}

} // namespace
