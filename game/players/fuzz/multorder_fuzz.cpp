// Fuzz target of the order messages' receiving side: any bytes, queued as a message of a player
// that is due now, are carried out or dropped without harm to a small world (players in four
// slots; a unit, two factories, a tech centre and a wall under fixed handles). Every order a
// message queues is cleared again, so that runs do not pile up.
//
// Built a second time with JX_NETWORKED_FUZZ, the machine is a client of a loopback session
// that another system hosts, so that messages claiming to come from any machine meet the
// ownership rules: a message may only change the books and orders of the players its sender
// acts for (its own; the computer and neutral players when it is the host's), else the run
// aborts.
#include "netplayer.h"
#include "netsystem.h"
#include "players/gameplayers.h"
#include "players/multorder.h"
#include "players/player.h"
#include "shell/jx.h"
#include "tests/support/handles.h"
#include "tests/support/journal.h"
#include "tests/support/loopbacksession.h"
#include "tests/support/playerstores.h"
#include "tests/support/playertable.h"
#include "tests/support/testsob.h"
#include "world/objecthandler.h"
#include "world/sob.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "oxlockstep.h"

namespace {

class fuzzObject : public jxtest::testSob {
  public:
    explicit fuzzObject(int objectType, player* objectOwner) {
        type = objectType;
        objType = objectType;
        owner = objectOwner;
    }
    int executeOrder() override { return 0; }
    int32_t getResearchType() override { return 179; }
};

// What an order message may change of a player.
struct books {
    std::vector<int32_t> values;
    explicit books(const player* p) {
        for (int32_t type = 1; type < player::kTypes; ++type)
            values.push_back(p->getAllowance(type));
        values.push_back(p->getPendingObjects());
        for (int32_t key = 178; key <= 181; ++key)
            values.push_back(p->getQueuedResearch(key));
        values.push_back(p->hasResigned() ? 1 : 0);
    }
    bool operator==(const books&) const = default;
};

struct world {
    std::vector<std::unique_ptr<fuzzObject>> objects;
    std::vector<player*> players;
    // The network game: the loopback's settings and the host's machine.
    std::unique_ptr<jxtest::loopbackNetwork> loopback;
    netCSystem host;
    int32_t hostNumber = -1;

    world() {
        jxtest::clearPlayersTable();
        player* neutral = jxtest::playingPlayerAt(0, 0);
        player* human = jxtest::playingPlayerAt(1, 1);
        player* computer = jxtest::playingPlayerAt(2, 2);
        player* remote = jxtest::playingPlayerAt(5, 1);
        players = {neutral, human, computer, remote};
        cJxGamePlayers::setLocalPlayer(human->getPlayerNumber());
        // The live-object list owns what the players make (the pickups too) until the run's end.
        theObjectHandler = new jxCObjectHandler();
        const struct {
            int type;
            player* owner;
            int32_t handle;
        } placed[] = {{12, human, 101},
                      {33, human, 102},
                      {37, computer, 103},
                      {41, human, 104},
                      {33, remote, 105}};
        for (const auto& p : placed) {
            objects.push_back(std::make_unique<fuzzObject>(p.type, p.owner));
            if (!jxtest::fileUnderHandle(*objects.back(), p.handle))
                std::abort();
        }
#ifdef JX_NETWORKED_FUZZ
        loopback = std::make_unique<jxtest::loopbackNetwork>();
        if (!jxtest::hostLoopbackSession(host, "orders") ||
            !jxtest::joinLoopbackSession(networkSystem(), "Client") || networkSystem().amIHost()) {
            std::fprintf(stderr, "multorder fuzz: no loopback session\n");
            std::abort();
        }
        // The host's machine as the client sees it: the player with the server flag.
        netCSystem& client = networkSystem();
        for (int i = 0; i < client.getNumPlayers(); ++i) {
            const netCPlayer* p = client.getPlayer(i);
            uint32_t flags = 0;
            if (p && client.getInterface() &&
                client.getInterface()->getPlayerFlags(p->getId(), flags) == npOk &&
                (flags & npPlayerServer))
                hostNumber = p->getNumber();
        }
#endif
    }

    // Whether a message of the sender may act for the player.
    bool actsFor(int32_t sender, const player* p) const {
        if (!networkSystem().isInitialized())
            return true;
        return p->getPlayerNumber() == sender || (p->getKind() != 1 && sender == hostNumber);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size) {
    static world* w = new world();
    if (size > size_t(MultOrder::kBufferSize))
        return 0;
    uint8_t message[MultOrder::kBufferSize] = {};
    std::memcpy(message, input, size);
    const int length = size < 33 ? 33 : int(size);
    // Due now, from a sender 0..8 the input names.
    const int64_t frame = 0;
    std::memcpy(message + 16, &frame, sizeof frame);
    const int32_t sender = message[24] % 9;
    std::memcpy(message + 24, &sender, sizeof sender);
    std::vector<books> before;
    for (const player* p : w->players)
        before.emplace_back(p);
    networkSystem().getStore()->addCopyOfPacket(message, length, false);

    MultOrder orders;
    while (orders.dispatch(sender)) {
    }
    if (networkSystem().getStore()->getTotal() != 0)
        std::abort();
    for (size_t i = 0; i < w->players.size(); ++i)
        if (!w->actsFor(sender, w->players[i]) && !(books(w->players[i]) == before[i])) {
            std::fprintf(stderr, "player %d's books changed by a message of player %d\n",
                         int(w->players[i]->getPlayerNumber()), int(sender));
            std::abort();
        }
    for (const std::unique_ptr<fuzzObject>& o : w->objects) {
        if (o->orders.count > 1 || (o->orders.count > 0 && !w->actsFor(sender, o->owner)))
            std::abort();
        o->orders.clear();
    }
    // What the players made goes again (each leaves its owner's store as it is deleted).
    for (const game_object* made : jxtest::playersObjects())
        if (made->owner && !w->actsFor(sender, made->owner))
            std::abort();
    jxtest::deletePlayersObjects();
    // Books go back to the start, so that a later run sees every change.
    for (size_t i = 0; i < w->players.size(); ++i) {
        player* p = w->players[i];
        const books now(p);
        for (int32_t type = 1; type < player::kTypes; ++type) {
            const size_t at = size_t(type - 1);
            p->changeAllowance(type, before[i].values[at] - now.values[at]);
        }
        const size_t pending = size_t(player::kTypes - 1);
        p->changePendingObjects(before[i].values[pending] - now.values[pending]);
        for (int32_t key = 178; key <= 181; ++key) {
            const size_t at = pending + 1 + size_t(key - 178);
            p->changeQueuedResearch(key, before[i].values[at] - now.values[at]);
        }
        p->setResigned(false);
    }
    jxtest::clearJournal();
    return 0;
}
