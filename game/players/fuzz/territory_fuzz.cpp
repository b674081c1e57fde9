// Fuzz target of the level's territory section: any bytes, read as a level script, end with an
// answer; the table that is left keeps its counts, shares and links in step, and the level
// load's later steps (joined lists, neighbours, adjacent groups, the census) run on it.
#include "oxscript.h"
#include "players/territory.h"
#include "shell/c3dengine.h"
#include "shell/gateway.h"
#include "shell/textstrings.h"
#include "tests/support/fuzzscript.h"
#include "tests/support/playertable.h"
#include "tests/support/resets.h"
#include "world/tflag.h"

#include <cstdint>
#include <cstdlib>

#include "oxlockstep.h"

namespace {

// Every stored entry is counted once, on its own flag or joined to another's, and every
// flag's share count is the number of entries using it.
void checkTable() {
    int own = 0, joined = 0;
    for (int i = 0; i < MAX_TERRITORIES; ++i) {
        const territory* t = territories[i];
        if (!t)
            continue;
        if (i >= numTerritories + numJoinedTerritories || !t->currentFlag || !t->homeFlag)
            abort();
        (t->keepsOwnFlag() ? own : joined) += 1;
        int uses = 0;
        for (const territory* u : territories)
            uses += u && u->currentFlag == t->currentFlag ? 1 : 0;
        if (uses != t->currentFlag->shareCount)
            abort();
    }
    if (own != numTerritories || joined != numJoinedTerritories)
        abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size) {
    static const bool ready = jxtest::FuzzScript::setUp("territory_fuzz", ".qlv");
    (void)ready;
    if (size > (1 << 14))
        return 0;
    jxtest::FuzzScript::write(input, size);

    // The players and a map of 128 a side, once: each input leaves an empty table.
    static const bool table = [] {
        jxtest::resetAll();
        for (int n = 0; n < 5; ++n)
            jxtest::playingPlayerAt(n, n == 0 ? 0 : 1);
        static C3dEngine engine;
        engine.gridSize[0] = 128;
        the3dEngine = &engine;
        return true;
    }();
    (void)table;
    {
        oxCScript script;
        if (script.openRead(jxtest::FuzzScript::name(), true) && loadEditorSymbols())
            territory::readSection(&script);
    }
    checkTable();
    territory::buildJoinedLists();
    territory::linkNeighbours();
    territory::linkAdjacentGroups();
    territory::scanAll();
    checkTable();
    resetTerritories();
    return 0;
}
