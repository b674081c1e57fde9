// Object creation: which make operation each type reaches and what comes back, the limits, the
// site check with the Wall Tower's own-wall exception, the finishing steps (store, upgrade level,
// completion, battalion, team logo), and the placement helpers, selection and bridges.
#include "players/gameplayers.h"
#include "players/player.h"

#include "ai/battalion.h"
#include "buildings/bridge.h"
#include "buildings/wall.h"
#include "catalogue/objinfo.h"
#include "gui/objectdialog.h"
#include "ingame/inventory.h"
#include "players/heroes.h"
#include "players/player3d.h"
#include "shell/textstrings.h"
#include "tests/support/journal.h"
#include "tests/support/refusingfactory.h"
#include "tests/support/testsob.h"
#include "world/comandob.h"
#include "world/objecthandler.h"
#include "world/objectmap.h"
#include "world/sob.h"

#include "oxanimator.h"
#include "oxgroup.h"
#include "oxmaterial.h"
#include "oxmesh.h"
#include "oxnode.h"
#include "oxobject.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class makeObject : public testing::Test {
  protected:
    void SetUp() override {
        // The players' message logs are the panel open when they are made.
        theObjectDialog.menus[objectDialog::kMessageLog] = &log;
        neutral.reset(createPlayerOfKind(0, 0, nullptr, 8));
        human.reset(createPlayerOfKind(1, 1, nullptr, 0));
        computer.reset(createPlayerOfKind(2, 2, nullptr, 1));
        // What the players' factories make joins this live-object list, which deletes it.
        theObjectHandler = &list;
        jxtest::clearJournal();
    }
    void TearDown() override {
        list.deleteAll();
        theObjectHandler = nullptr;
        delete theObjectMap;
        theObjectMap = nullptr;
        theObjectDialog.menus[objectDialog::kMessageLog] = nullptr;
    }
    // A complete object, as the level loader makes them.
    commandObj* place(player& p, int32_t type, const objpos& at) {
        return p.makeObject(type, at, 0, 1, 1, 1);
    }
    // The live-object list, in the order the objects were made.
    std::vector<game_object*> made() {
        std::vector<game_object*> objects;
        for (auto* e = list.first(); e != list.end(); e = e->next)
            objects.push_back(e->object);
        return objects;
    }
    jxCObjectHandler list;
    inventory log{inventory::layoutRecord()};
    std::unique_ptr<player> neutral, human, computer;
};

TEST_F(makeObject, EachTypeReachesItsMakeOperationOrNone) {
    struct Case {
        int32_t type;
        int32_t listedAs; // the type of the one object the live list holds then; 0: none made
        bool returned;    // a command object comes back and is stored
    };
    const Case cases[] = {
        {1, 1, true},
        {15, 15, true},
        {23, 23, true},
        {36, 36, true},
        {70, 70, true},
        // The facility's parts are made by the facility's operation and read as the facility.
        {166, 68, true},
        // Mission objects and pickups are made but not returned.
        {71, 71, false},
        {150, 150, false},
        {162, 162, false},
        // No make operation: the facility itself, effects, shots, the flag, type 163.
        {68, 0, false},
        {76, 0, false},
        {138, 0, false},
        {163, 0, false},
        // Illegal types.
        {0, 0, false},
        {-5, 0, false},
        {169, 0, false},
        {100000, 0, false},
    };
    for (const Case& c : cases) {
        list.deleteAll();
        commandObj* made = place(*human, c.type, objpos(4, 0, 5));
        const std::vector<game_object*> listed = this->made();
        ASSERT_EQ(listed.size(), c.listedAs ? 1u : 0u) << c.type;
        if (c.listedAs) {
            EXPECT_EQ(listed[0]->objType, c.listedAs) << c.type;
            // Only a command object is returned; a pickup is not one.
            EXPECT_EQ(dynamic_cast<commandObj*>(listed[0]) != nullptr, c.returned) << c.type;
        }
        EXPECT_EQ(made != nullptr, c.returned) << c.type;
        if (!made)
            continue;
        EXPECT_EQ(made, listed[0]) << c.type;
        EXPECT_EQ(made->owner, human.get()) << c.type;
        EXPECT_EQ(human->findFirstObjectOfType(c.listedAs), made) << c.type;
        EXPECT_FLOAT_EQ(made->position.x, 4.0f);
        EXPECT_FLOAT_EQ(made->position.z, 5.0f);
    }
}

TEST_F(makeObject, APlayerIsLimitedAtItsMaximumButTheNeutralPlayerNever) {
    int32_t limited = 0;
    for (int32_t type = 1; type <= 70 && !limited; ++type)
        if (human->getMaxAvailable(type) != 0xFFFF && human->getMaxAvailable(type) > 0)
            limited = type;
    ASSERT_NE(limited, 0) << "the catalogue limits no type";
    const uint16_t most = human->getMaxAvailable(limited);
    human->setTypeCount(limited, uint16_t(most - 1));
    EXPECT_NE(place(*human, limited, objpos()), nullptr);
    EXPECT_EQ(human->getTypeCount(limited), most);
    EXPECT_EQ(place(*human, limited, objpos()), nullptr);
    EXPECT_EQ(made().size(), 1u);
    // The neutral player makes on past any maximum.
    neutral->setTypeCount(limited, most);
    EXPECT_NE(place(*neutral, limited, objpos()), nullptr);
}

TEST_F(makeObject, TheSiteIsCheckedOnlyForAnIncompleteObjectWithoutTheSkipFlag) {
    // Without an engine no model of the type can be tested: every site that is checked is
    // refused, so a made object shows the check was skipped.
    struct Case {
        int32_t type, useTypeMasks, complete, noSiteCheck;
        bool checked;
    };
    const Case cases[] = {
        {33, 0, 1, 0, false}, // complete: never checked
        {33, 0, 0, 1, false}, // told to skip
        {33, 0, 0, 0, true},  {33, 1, 0, 0, true}, {12, 1, 0, 0, true},
    };
    for (const Case& c : cases) {
        const size_t logged = log.history().size();
        commandObj* made = human->makeObject(c.type, objpos(7.6f, 0, 9.4f), c.useTypeMasks,
                                             c.complete, 0, c.noSiteCheck);
        EXPECT_EQ(made != nullptr, !c.checked) << c.type << " " << c.complete;
        // A refused site is told in the player's log with the position as integers.
        ASSERT_EQ(log.history().size(), logged + (c.checked ? 1 : 0));
        if (c.checked) {
            const inventory::msgItem& m = log.history().back();
            EXPECT_EQ(m.text, getString(242));
            EXPECT_EQ(m.x, 7);
            EXPECT_EQ(m.y, 9);
        }
    }
}

TEST_F(makeObject, AFactoryWithoutMemoryGivesNullAndStoresNothing) {
    const jxtest::refusingFactory& factory = jxtest::refuseMakes(*human);
    const int32_t unitsBefore = player::unitsMade;
    EXPECT_EQ(place(*human, 5, objpos()), nullptr);
    EXPECT_EQ(factory.asked, std::vector<int32_t>{5});
    EXPECT_EQ(human->findFirstObjectOfType(5), nullptr);
    EXPECT_EQ(human->getTypeCount(5), 0);
    EXPECT_EQ(player::unitsMade, unitsBefore);
    // A player without a factory (made for loading) makes nothing.
    player bare;
    EXPECT_EQ(bare.makeObject(5, objpos(), 0, 1, 1, 1), nullptr);
}

TEST_F(makeObject, UnitsTakeTheirTechLevelAndAreCountedOthersGetLevelOne) {
    const int32_t before = player::unitsMade;
    for (int32_t type : {1, 10, 28}) {
        commandObj* unit = place(*human, type, objpos());
        ASSERT_NE(unit, nullptr);
        EXPECT_EQ(unit->upgradeLevel, objectInfo::getTechLevelOf(type)) << type;
    }
    EXPECT_EQ(player::unitsMade, before + 3);
    for (int32_t type : {33, 166}) {
        commandObj* building = place(*human, type, objpos());
        ASSERT_NE(building, nullptr);
        EXPECT_EQ(building->upgradeLevel, 1) << type;
    }
    EXPECT_EQ(player::unitsMade, before + 3);
}

// A building that notes its build, made by the factory below in place of the weather centre.
class notingBuilding : public jxtest::testSob {
  public:
    notingBuilding(player* owner, int32_t type) : testSob(owner, type) {}
    void onBuilt() override { jxtest::note("commandObj::onBuilt " + std::to_string(objType)); }
};
class notingFactory : public player3D {
  public:
    commandObj* makeWeatherCentre(const objpos& at, player* owner) override {
        made.push_back(std::make_unique<notingBuilding>(owner, 38));
        made.back()->position = at;
        return made.back().get();
    }
    std::vector<std::unique_ptr<notingBuilding>> made;
};

TEST_F(makeObject, ACompleteObjectIsBuiltAndAComputersUnitJoinsABattalion) {
    auto* pool = new nullBattalion(computer.get());
    computer->setNullBattalion(pool);
    auto* factory = new notingFactory();
    delete computer->getImplementation();
    computer->setImplementation(factory);
    struct Case {
        player* owner;
        int32_t type, complete, built;
        size_t offered;
    };
    // The mobile radar is a unit of its own class; the weather centre a test building that notes
    // its build (built: -1, not noted).
    const Case cases[] = {
        {computer.get(), 17, 1, -1, 1}, {computer.get(), 17, 0, -1, 0}, // not complete: not offered
        {computer.get(), 38, 1, 1, 0}, // buildings join no battalion
        {computer.get(), 38, 0, 0, 0}, // not complete: not built
        {human.get(), 17, 1, -1, 0},   // no null battalion
    };
    for (const Case& c : cases) {
        jxtest::clearJournal();
        ASSERT_NE(c.owner->makeObject(c.type, objpos(), 0, c.complete, 0, 1), nullptr);
        if (c.built >= 0)
            EXPECT_EQ(int(jxtest::journalOf("commandObj::onBuilt").size()), c.built) << c.type;
        EXPECT_EQ(size_t(pool->countOfType(c.type)), c.offered) << c.type;
        if (c.offered)
            EXPECT_NE(pool->firstOfType(c.type), nullptr) << c.type;
        list.deleteAll();
        factory->made.clear();
    }
}

TEST_F(makeObject, TheObjectIsRefiledAtItsPosition) {
    theObjectMap = new ObjectMap(16, 256.0f);
    commandObj* made = place(*human, 5, objpos(200, 0, 30));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->mapEntry.cell,
              theObjectMap->cellAt(theObjectMap->cellIndex(200), theObjectMap->cellIndex(30)));
}

// A Wall Tower may stand between two linked Walls of which one is its player's.
class ownWall : public makeObject {
  protected:
    void SetUp() override {
        makeObject::SetUp();
        theObjectMap = new ObjectMap(16, 256.0f);
    }
    // Two linked pieces one cell apart along x, at z = 10.
    void wallOf(player& first, player& second, int32_t secondType = 41) {
        a = place(first, 41, objpos(10, 0, 10));
        b = place(second, secondType, objpos(11, 0, 10));
        dynamic_cast<wall*>(a)->setLinkedWall(b->handleRecord.handle);
    }
    commandObj* a = nullptr;
    commandObj* b = nullptr;
};

TEST_F(ownWall, OnlyTheMidpointOfLinkedWallsWithAnOwnPieceCounts) {
    struct Case {
        const char* what;
        int32_t secondType;
        bool ownFirst, ownSecond;
        float x, z;
        bool onWall;
    };
    const Case cases[] = {
        {"midpoint", 41, true, true, 10.5f, 10.0f, true},
        {"just inside", 41, true, true, 10.59f, 10.0f, true},
        {"just outside", 41, true, true, 10.61f, 10.0f, false},
        {"beside", 41, true, true, 10.5f, 10.11f, false},
        {"one piece ours", 41, false, true, 10.5f, 10.0f, true},
        {"neither ours", 41, false, false, 10.5f, 10.0f, false},
        {"linked to a gate", 42, true, true, 10.5f, 10.0f, false},
    };
    for (const Case& c : cases) {
        list.deleteAll();
        wallOf(c.ownFirst ? *human : *computer, c.ownSecond ? *human : *computer, c.secondType);
        EXPECT_EQ(human->isOnOwnWall(objpos(c.x, 0, c.z)), c.onWall) << c.what;
    }
    // Unlinked pieces are no wall.
    dynamic_cast<wall*>(a)->setLinkedWall(0);
    EXPECT_FALSE(human->isOnOwnWall(objpos(10.5f, 0, 10)));
}

TEST_F(ownWall, AWallTowerRefusedByTheSiteCheckStandsOnItsOwnWall) {
    // Without an engine the site check refuses every site.
    wallOf(*human, *human);
    EXPECT_NE(human->makeObject(39, objpos(10.5f, 0, 10), 0, 0, 0, 0), nullptr);
    EXPECT_EQ(human->makeObject(39, objpos(10.7f, 0, 10), 0, 0, 0, 0), nullptr);
    // Other types, and the type's own masks, have no such exception.
    EXPECT_EQ(human->makeObject(40, objpos(10.5f, 0, 10), 0, 0, 0, 0), nullptr);
    EXPECT_EQ(human->makeObject(39, objpos(10.5f, 0, 10), 1, 0, 0, 0), nullptr);
}

TEST_F(makeObject, PlacingCountsAgainstTheAllowanceAndNotesTheCommandCentre) {
    const int32_t allowance = human->getAllowance(5);
    human->countPlacedObject(5);
    EXPECT_EQ(human->getAllowance(5), allowance - 1);
    EXPECT_EQ(human->getPendingObjects(), 1);

    commandObj* factory = place(*human, 33, objpos());
    commandObj* centre = place(*human, 36, objpos());
    commandObj* second = place(*human, 36, objpos());
    human->noteCommandCentre(factory); // not a command centre
    EXPECT_EQ(human->getCommandCentreHandle(), 0);
    human->noteCommandCentre(centre);
    EXPECT_EQ(human->getCommandCentreHandle(), centre->handleRecord.handle);
    human->noteCommandCentre(second); // the first is still live
    EXPECT_EQ(human->getCommandCentreHandle(), centre->handleRecord.handle);
    // A stale handle (another generation of the slot) gives way.
    human->setCommandCentreHandle(centre->handleRecord.handle + 4096);
    human->noteCommandCentre(second);
    EXPECT_EQ(human->getCommandCentreHandle(), second->handleRecord.handle);

    human->setResources(2500.0f, 0.0f);
    EXPECT_EQ(human->credits.amount, 2500.0f);
    EXPECT_EQ(human->secondAccount.amount, 0.0f);
    EXPECT_EQ(human->credits.max, 10000.0f); // the ceiling stays
}

TEST_F(makeObject, TheTeamLogoTakesTheTeamMaterialAndAnimationsFollowTheOwner) {
    oxCMaterial paint;
    auto objectNamed = [&](const char* name) {
        auto* o = static_cast<oxCObject*>(oxCNode::createNode(OX_NODE_TYPE_OBJECT));
        o->rename(oxCName(name));
        o->addPart(new oxCObjectPart(nullptr, &paint));
        return o;
    };
    std::unique_ptr<oxCNode> root(oxCNode::createNode(OX_NODE_TYPE_GROUP));
    oxCObject* logo = objectNamed("TeamLogo01");
    oxCObject* body = objectNamed("body");
    oxCObject* nestedLogo = objectNamed("teamlogo");
    oxCNode* spinner = oxCNode::createNode(OX_NODE_TYPE_SPINNER);
    root->addChild(logo);
    root->addChild(body);
    body->addChild(nestedLogo);
    root->addChild(spinner);
    ASSERT_TRUE(spinner->isAnimated());

    oxCMaterial* team = human->getTeamMaterial();
    ASSERT_NE(team, nullptr);
    team->setOpacity(0.5f);
    spinner->getAnimator()->pause();
    human->applyTeamLogo(root.get());
    EXPECT_EQ(logo->getPart(0)->getMaterial(), team);
    EXPECT_EQ(nestedLogo->getPart(0)->getMaterial(), team);
    EXPECT_EQ(body->getPart(0)->getMaterial(), &paint);
    EXPECT_EQ(team->getOpacity(), 1.0f);
    EXPECT_EQ(team->getTexturingMode(), OX_TEXTURING_PERSPECTIVE);
    EXPECT_FALSE(spinner->getAnimator()->isPaused());
    // The neutral player's models stand still.
    neutral->applyTeamLogo(root.get());
    EXPECT_TRUE(spinner->getAnimator()->isPaused());
    EXPECT_EQ(logo->getPart(0)->getMaterial(), neutral->getTeamMaterial());
    // No node: nothing happens.
    human->applyTeamLogo(nullptr);
}

TEST_F(makeObject, SelectingATypeTakesEveryStoredObjectButHiddenHeroes) {
    const int32_t hidden = heroInfo::add("NSx", 0, 0, 100, 0, 0);
    const int32_t named = heroInfo::add("Nox", 0, 0, 100, 0, 0);
    std::vector<commandObj*> lasers;
    for (int i = 0; i < 4; ++i)
        lasers.push_back(place(*human, 1, objpos(float(i), 0, 0)));
    static_cast<sob*>(lasers[1])->heroIndex = hidden;
    static_cast<sob*>(lasers[2])->heroIndex = named;
    place(*human, 2, objpos());
    human->removeObject(lasers[3]);
    human->changeTypeCount(1, -1);
    // Only the local player's objects are selected.
    cJxGamePlayers::setPlayer(human.get(), 1);
    cJxGamePlayers::setLocalPlayer(1);
    human->selectAllOfType(1);
    cJxGamePlayers::removePlayer(human.get());
    std::vector<uint32_t> selected(commandObj::selectionList.items,
                                   commandObj::selectionList.items +
                                       commandObj::selectionList.count);
    EXPECT_EQ(selected, (std::vector<uint32_t>{uint32_t(lasers[0]->handleRecord.handle),
                                               uint32_t(lasers[2]->handleRecord.handle)}));
}

TEST_F(makeObject, OnlyBridgesWaitingForItAreSetUpAgain) {
    // Bridges whose saved health was none wait to collapse quietly once the terrain has its
    // decks again; a whole one does not.
    auto* waiting = dynamic_cast<bridge*>(place(*neutral, 43, objpos(1, 0, 1)));
    auto* whole = dynamic_cast<bridge*>(place(*neutral, 43, objpos(5, 0, 5)));
    auto* alsoWaiting = dynamic_cast<bridge*>(place(*neutral, 43, objpos(9, 0, 9)));
    ASSERT_TRUE(waiting && whole && alsoWaiting);
    for (bridge* span : {waiting, whole, alsoWaiting})
        span->layout(8, true, false);
    waiting->health = alsoWaiting->health = 0.0f;
    neutral->rebuildBridges();
    EXPECT_TRUE(waiting->isBroken());
    EXPECT_TRUE(alsoWaiting->isBroken());
    EXPECT_FALSE(whole->isBroken());
    // Another player's store holds no bridge.
    human->rebuildBridges();
    EXPECT_FALSE(whole->isBroken());
}

} // namespace
