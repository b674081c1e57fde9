// Fuzz target of the high-score file's reader: any bytes, read as "hiscores.qed", end with an
// answer and leave a table within its limits (a hundred entries, names and texts cut to their
// fields, statistics at most 100).
#include "oxscript.h"
#include "players/hiscores.h"
#include "tests/support/fuzzscript.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "oxlockstep.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size) {
    static const bool ready = jxtest::FuzzScript::setUp("hiscores_fuzz", ".qed");
    (void)ready;
    if (size > (1 << 16))
        return 0;
    jxtest::FuzzScript::write(input, size);

    hiscoreTable table;
    {
        oxCScript script;
        if (!script.openRead(jxtest::FuzzScript::name(), true) ||
            !oxCScript::loadSymbols(QHSC_SYMBOL_FILE, QHSC_SYMBOL_PREFIX, QHSC_SYMBOL_VERSION))
            abort();
        table.readScript(&script);
    }
    if (table.getCount() > hiscoreTable::kMaxEntries)
        abort();
    for (int32_t i = 0; i < table.getCount(); ++i) {
        const hiscoreEntry* e = table.entryAt(i);
        if (!e || std::strlen(e->getName()) >= size_t(hiscoreEntry::kNameSize) ||
            std::strlen(e->getText()) >= size_t(hiscoreEntry::kTextSize))
            abort();
        for (int k = 1; k <= 3; ++k)
            if (e->getStat(k) > hiscoreEntry::kMaxStat)
                abort();
    }
    return 0;
}
