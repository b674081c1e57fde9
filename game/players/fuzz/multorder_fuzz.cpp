// Fuzz target of the order messages' receiving side: any bytes, queued as a message of a player
// that is due now, are carried out or dropped without harm to a small world (players in three
// slots; a unit, a factory, a tech centre and a wall under fixed handles). Every order a message
// queues is cleared again, so that runs do not pile up.
#include "netsystem.h"
#include "players/gameplayers.h"
#include "players/multorder.h"
#include "players/player.h"
#include "shell/jx.h"
#include "tests/fakes/players/control.h"
#include "tests/support/handles.h"
#include "tests/support/journal.h"
#include "tests/support/player3d.h"
#include "tests/support/playertable.h"
#include "tests/support/testsob.h"
#include "world/sob.h"

#include <cstdint>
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

struct world {
    std::vector<std::unique_ptr<fuzzObject>> objects;
    world() {
        fakes::players::reset();
        jxtest::playingPlayerAt(0, 0);
        player* human = jxtest::playingPlayerAt(1, 1);
        player* computer = jxtest::playingPlayerAt(2, 2);
        cJxGamePlayers::setLocalPlayer(human->getPlayerNumber());
        const struct {
            int type;
            player* owner;
            int32_t handle;
        } placed[] = {{12, human, 101}, {33, human, 102}, {37, computer, 103}, {41, human, 104}};
        for (const auto& p : placed) {
            objects.push_back(std::make_unique<fuzzObject>(p.type, p.owner));
            if (!jxtest::fileUnderHandle(*objects.back(), p.handle))
                std::abort();
        }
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
    networkSystem().getStore()->addCopyOfPacket(message, length, false);

    MultOrder orders;
    while (orders.dispatch(sender)) {
    }
    if (networkSystem().getStore()->getTotal() != 0)
        std::abort();
    for (const std::unique_ptr<fuzzObject>& o : w->objects) {
        if (o->orders.count > 1)
            std::abort();
        o->orders.clear();
    }
    // What the players made goes again, out of their stores first.
    for (game_object* made : jxtest::madeObjects())
        if (made->owner && made->objType >= 1 && made->objType <= 70)
            made->owner->removeStoredObject(static_cast<commandObj*>(made));
    jxtest::deleteMadeObjects();
    jxtest::clearJournal();
    return 0;
}
