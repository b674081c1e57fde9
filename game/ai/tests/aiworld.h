// The computer players' tests' world: a 64 x 64 level of four territories, the neutral player
// and two computer players (red and blue, enemies), an object grid, the game clock in fixed steps,
// the
// gameplay generator seeded as a game starts it, and units that stand where they are put.
#pragma once

#include "ai/aimanagers.h"
#include "ai/battalion.h"
#include "ai/resourcetables.h"
#include "catalogue/objinfo.h"
#include "catalogue/options.h"
#include "neterror.h"
#include "oxbox.h"
#include "players/gameplayers.h"
#include "players/multorder.h"
#include "players/player.h"
#include "players/teams.h"
#include "players/territory.h"
#include "poArchive.h"
#include "shell/c3dengine.h"
#include "shell/gametime.h"
#include "shell/gateway.h"
#include "shell/jx.h"
#include "tests/support/frontend.h"
#include "tests/support/journal.h"
#include "tests/support/playertable.h"
#include "tests/support/sentorders.h"
#include "tests/support/testmanagers.h"
#include "tests/support/testsob.h"
#include "world/objectmap.h"
#include "world/tflag.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace aitest {

// The shipped tuning script read and applied, as the game plays on it (the caller deletes
// theTuning); false when the script was not read.
inline bool loadShippedTuning() {
    oxCFile::addPath("..\\Symbols");
    theTuning = new options();
    theTuning->loadAndApply();
    return theTuning->lastLoadReadScript();
}

constexpr int kSide = 64;
constexpr int kRobot = 1;
constexpr int kConstructionRobot = 9;
constexpr int kTank = 12;
constexpr int kCommandCentre = 36;

// An object written alone to an archive in memory.
template <class T> std::vector<unsigned char> archiveOut(T* object) {
    poCArchive out;
    out.openMemory();
    out.serialize(object, false);
    EXPECT_TRUE(out.close()) << out.getError();
    return out.getBytes();
}

// The object read back; null (the error in *error) when the read fails.
template <class T>
std::unique_ptr<T> archiveIn(const std::vector<unsigned char>& bytes,
                             std::string* error = nullptr) {
    poCArchive in;
    if (!in.openMemory(bytes.data(), bytes.size()))
        return nullptr;
    T* read = nullptr;
    in.serialize(read, true);
    const bool claimed = in.claim(read);
    const bool sound = in.close() && claimed;
    if (error)
        *error = in.getError();
    if (!sound) {
        if (claimed)
            delete read;
        return nullptr;
    }
    return std::unique_ptr<T>(read);
}

// A unit of the type that stands where it is put, filed in its owner's store and the grid.
class unit : public jxtest::testSob {
  public:
    unit(player* owner, int type, const objpos& at) : testSob(owner, type) {
        position = at;
        centre = at;
        if (theObjectMap)
            theObjectMap->move(this);
    }
};

// A request as a test reads it off a player's request manager: a construct request's builder is
// in unit, the target of any other request in target.
struct queuedRequest {
    int32_t owner = 0;
    int32_t kind = 0;
    int32_t context = 0;
    int32_t type = 0;
    uint32_t unit = 0;
    territory* where = nullptr;
    objpos position;
    uint32_t target = 0;
    int32_t persistent = 0;
};

inline queuedRequest readRequest(const aiRequestPacket& p, int32_t owner) {
    queuedRequest r;
    r.owner = owner;
    r.kind = p.kind;
    r.context = p.context;
    r.type = p.objectType;
    (p.objectType != 0 ? r.unit : r.target) = p.target;
    r.where = p.where;
    r.position = p.position;
    r.persistent = p.persistent;
    return r;
}

// An order message this machine queued, in the fields the computer players' orders fill: kind,
// order type, unit, add flags, value (a build's type or key), the positions, the target handle
// and the move's trailing words.
struct order {
    int kind = -1;
    int32_t type = 0;
    int32_t unit = 0;
    uint16_t flags = 0;
    int32_t value = 0;
    objpos a, b, c;
    int32_t target = 0;
    int32_t words[5] = {};
};

inline objpos positionIn(const jxtest::sentOrder& m, size_t at) {
    return objpos(jxtest::fieldAt<float>(m, at), jxtest::fieldAt<float>(m, at + 4),
                  jxtest::fieldAt<float>(m, at + 8));
}

inline order readOrder(const jxtest::sentOrder& m) {
    using jxtest::fieldAt;
    order o;
    if (m.size() < 33)
        return o;
    o.kind = m[32];
    switch (o.kind) {
    case OM_SENDMOVE:
        o.flags = fieldAt<uint16_t>(m, 33);
        o.value = fieldAt<int32_t>(m, 35);
        o.type = fieldAt<int32_t>(m, 39);
        o.unit = fieldAt<int32_t>(m, 43);
        o.a = positionIn(m, 47);
        o.b = positionIn(m, 59);
        o.c = positionIn(m, 71);
        for (int i = 0; i < 5; ++i)
            o.words[i] = fieldAt<int32_t>(m, size_t(83 + 4 * i));
        break;
    case OM_SENDATTACK_NME:
        o.flags = fieldAt<uint16_t>(m, 33);
        o.type = fieldAt<int32_t>(m, 39);
        o.unit = fieldAt<int32_t>(m, 43);
        o.a = positionIn(m, 47);
        o.b = positionIn(m, 59);
        o.target = fieldAt<int32_t>(m, 87);
        break;
    case OM_BUILD:
        o.value = fieldAt<int32_t>(m, 33);
        o.type = fieldAt<int32_t>(m, 37);
        o.unit = fieldAt<int32_t>(m, 41);
        break;
    case OM_ORDER_REPAIT_BUILDING:
        o.flags = fieldAt<uint16_t>(m, 33);
        o.type = fieldAt<int32_t>(m, 35);
        o.unit = fieldAt<int32_t>(m, 39);
        o.target = fieldAt<int32_t>(m, 43);
        o.a = positionIn(m, 47);
        break;
    default:
        // The target orders (grab, board, capture) and the unit orders (O).
        o.flags = fieldAt<uint16_t>(m, 33);
        o.type = fieldAt<int32_t>(m, 35);
        o.unit = fieldAt<int32_t>(m, 39);
        o.target = fieldAt<int32_t>(m, 43);
        break;
    }
    return o;
}

// Every order message queued so far, taken out and read.
inline std::vector<order> takeOrders() {
    std::vector<order> out;
    for (const jxtest::sentOrder& m : jxtest::takeSentOrders())
        out.push_back(readOrder(m));
    return out;
}

// Hostile archives are made from sound ones: the first little-endian word of the value at or
// after the place after a text (a class name the archive holds) is replaced. False when the text
// or the value is not found.
inline bool patchAfter(std::vector<unsigned char>& bytes, const char* text, int32_t value,
                       int32_t with) {
    const std::string all(bytes.begin(), bytes.end());
    const size_t at = all.find(text);
    if (at == std::string::npos)
        return false;
    unsigned char want[4], put[4];
    std::memcpy(want, &value, 4);
    std::memcpy(put, &with, 4);
    for (size_t i = at + std::strlen(text); i + 4 <= bytes.size(); ++i)
        if (std::memcmp(&bytes[i], want, 4) == 0) {
            std::memcpy(&bytes[i], put, 4);
            return true;
        }
    return false;
}

// On a plain test the world has an engine front object of its own without models; on the opened
// front end (frontWorld) it uses the front end's, whose model cache the test may fill.
template <class Base> class worldOn : public Base {
  protected:
    void SetUp() override {
        Base::SetUp();
        jxtest::useTestManagers();
        // The fixed step: every frame is 66 ms of game time (the resets put it back).
        GAME_STATE = GAME_RUNNING;
        netCError::setNetERRORS_BEFORE_FLUSH(1);
        gameClock.init();
        neutral = jxtest::playingPlayerAt(0, 0);
        red = jxtest::playingPlayerAt(1, 2);
        blue = jxtest::playingPlayerAt(2, 2);
        redTeam.addPlayer(red);
        blueTeam.addPlayer(blue);
        theObjectMap = new ObjectMap(16, float(kSide));
        ownEngine = the3dEngine == nullptr;
        if (ownEngine)
            the3dEngine = &engine;
        for (int i = 0; i < 3; ++i) {
            savedGrid[i] = the3dEngine->gridSize[i];
            the3dEngine->gridSize[i] = kSide;
        }
        territory::layoutGrid(oxCBox2d(0, 0, float(kSide), float(kSide)), 2, 2);
        gameRandom.setSeed(12345);
        jxtest::clearJournal();
        jxtest::takeSentOrders();
    }
    void TearDown() override {
        jxtest::takeSentOrders();
        units.clear();
        resetTerritories();
        jxtest::deleteTablePlayers();
        delete theObjectMap;
        theObjectMap = nullptr;
        for (int i = 0; i < 3; ++i)
            the3dEngine->gridSize[i] = savedGrid[i];
        if (ownEngine)
            the3dEngine = nullptr;
        Base::TearDown();
    }

    // Frames of 66 ms until the game time reaches the time.
    static void runTo(int64_t ms) {
        while (gameClock.getTime() < ms)
            gameClock.update(false);
    }
    unit* make(player* owner, int type, const objpos& at) {
        units.push_back(std::make_unique<unit>(owner, type, at));
        return units.back().get();
    }
    // The units go (their handles with them), the first of them first.
    void removeUnit(const commandObj* u) {
        for (auto it = units.begin(); it != units.end(); ++it)
            if (it->get() == u) {
                units.erase(it);
                return;
            }
    }
    // The player's pool and resource manager (and with it its request manager and action
    // engine), as the game start and the level start give a computer player.
    aiResourceManager* giveAi(player* p) {
        p->setNullBattalion(new nullBattalion(p));
        auto* manager = new aiResourceManager(p);
        p->setResourceManager(manager);
        return manager;
    }
    // The player's pool, resource manager, request manager and action engine made anew.
    aiResourceManager* renewAi(player* p) {
        delete p->getActionEngine();
        p->setActionEngine(nullptr);
        delete p->getRequestManager();
        p->setRequestManager(nullptr);
        delete p->getResourceManager();
        p->setResourceManager(nullptr);
        delete p->getNullBattalion();
        p->setNullBattalion(nullptr);
        return giveAi(p);
    }
    static terrFlag* flagOf(int territoryIndex) { return territories[territoryIndex]->homeFlag; }
    // The requests queued on the player's request manager since the last call (nobody serves
    // them unless the test runs the manager).
    std::vector<queuedRequest> takeRequests(player* p) {
        std::vector<queuedRequest> out;
        aiRequestManager* requests = p ? p->getRequestManager() : nullptr;
        if (!requests)
            return out;
        int32_t& seen = requestsSeen[p];
        if (seen > requests->queued())
            seen = 0;
        for (; seen < requests->queued(); ++seen)
            out.push_back(readRequest(*requests->queuedAt(seen), p->getPlayerNumber()));
        return out;
    }

    // The player's archive form (it keeps the player's AI, battalions and pool), written without
    // its team as a saved game's players are.
    std::vector<unsigned char> save(player* p) {
        CTeam* team = p->getTeam();
        if (team)
            team->removePlayer(p);
        poCArchive out;
        out.openMemory();
        out.serialize(p, false);
        EXPECT_TRUE(out.close()) << out.getError();
        if (team)
            team->addPlayer(p);
        return out.getBytes();
    }
    // A player read back; null (the error in *error) when the read fails.
    static std::unique_ptr<player> load(const std::vector<unsigned char>& bytes,
                                        std::string* error = nullptr) {
        return archiveIn<player>(bytes, error);
    }

    player* neutral = nullptr;
    player* red = nullptr;
    player* blue = nullptr;
    CTeam redTeam, blueTeam;
    C3dEngine engine;
    bool ownEngine = true;
    int savedGrid[3] = {};
    std::vector<std::unique_ptr<unit>> units;
    std::map<const player*, int32_t> requestsSeen;
};

using world = worldOn<::testing::Test>;
using frontWorld = worldOn<jxtest::FrontEndTest>;

} // namespace aitest
