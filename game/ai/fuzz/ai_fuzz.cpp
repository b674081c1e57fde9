// Fuzz target of the computer player's AI in a saved player: any bytes are read as a player's
// archive (its resource manager and tables, its request and action queues, its bolt-on
// managers, battalions and pool) into a level of four territories. What a read refuses leaves
// nothing behind; what it takes must keep its counts with its lists and must run a few frames
// of its AI (managers, battalions, tables, requests, actions) without harm.
#include "ai/actionengine.h"
#include "ai/aimanagers.h"
#include "ai/battalion.h"
#include "ai/recon.h"
#include "ai/requestmanager.h"
#include "ai/resourcetables.h"
#include "ai/transport.h"
#include "neterror.h"
#include "oxbox.h"
#include "players/player.h"
#include "players/territory.h"
#include "poArchive.h"
#include "shell/c3dengine.h"
#include "shell/gametime.h"
#include "shell/gateway.h"
#include "shell/jx.h"
#include "tests/support/journal.h"
#include "tests/support/playertable.h"
#include "tests/support/resets.h"
#include "tests/support/sentorders.h"

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "oxlockstep.h"

namespace {

// The level the inputs are read into: the neutral player and a computer player, four
// territories over 64 units, the game clock in fixed steps.
void setUpLevel() {
    jxtest::resetAll();
    jxtest::playingPlayerAt(0, 0);
    jxtest::playingPlayerAt(1, 2);
    static C3dEngine engine;
    engine.gridSize[0] = engine.gridSize[1] = engine.gridSize[2] = 64;
    the3dEngine = &engine;
    territory::layoutGrid(oxCBox2d(0, 0, 64, 64), 2, 2);
    GAME_STATE = GAME_RUNNING;
    netCError::setNetERRORS_BEFORE_FLUSH(1);
    gameClock.init();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size) {
    static const bool ready = [] {
        setUpLevel();
        return true;
    }();
    (void)ready;
    if (size > (1 << 16))
        return 0;
    poCArchive in;
    if (!in.openMemory(input, size))
        return 0;
    player* read = nullptr;
    in.serialize(read, true);
    const bool claimed = in.claim(read);
    const bool sound = in.close() && claimed;
    std::unique_ptr<player> owned(claimed ? read : nullptr);
    if (!sound || !owned)
        return 0;
    // What was taken holds together: every battalion's and the pool's counts are its lists', the
    // recon manager's sightings its grid's, the transport requests' their records', and a few
    // frames of its AI run.
    if (!checkBattalionCounts(owned.get()) || !checkReconCounts(owned.get()) ||
        !checkTransportCounts(owned.get()))
        std::abort();
    for (int frame = 0; frame < 3; ++frame) {
        gameClock.update(false);
        if (aiBoltOnManagerManager* managers = owned->getBoltOns())
            managers->process(owned.get());
        owned->processBattalions();
        if (aiResourceManager* resources = owned->getResourceManager())
            resources->process();
        if (aiRequestManager* requests = owned->getRequestManager())
            requests->process();
        if (aiActionEngine* actions = owned->getActionEngine())
            actions->process();
    }
    if (!checkReconCounts(owned.get()) || !checkTransportCounts(owned.get()))
        std::abort();
    // Whatever the frames ordered is carried out by nobody here.
    jxtest::takeSentOrders();
    for (int n = 1; n <= mainResourceTable::kTables; ++n)
        if (aiResourceManager* resources = owned->getResourceManager())
            if (!resources->table(n))
                std::abort();
    jxtest::clearJournal();
    return 0;
}
