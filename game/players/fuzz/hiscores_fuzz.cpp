// Fuzz target of the high-score file's reader: any bytes, read as "hiscores.qed", end with an
// answer and leave a table within its limits (a hundred entries, names and texts cut to their
// fields, statistics at most 100).
#include "oxfile.h"
#include "oxscript.h"
#include "players/hiscores.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "oxlockstep.h"

namespace {

// A plain buffer: it outlives the handler that removes the file at exit.
const char* scriptName() {
    static char name[64];
    if (!name[0])
        std::snprintf(name, sizeof name, "hiscores_fuzz_%d.qed", int(getpid()));
    return name;
}

void removeScript() {
    std::remove(scriptName());
}

bool setUp() {
    std::atexit(removeScript);
    oxCFile::resetPaths();
    oxCFile::addPath(JX_STAGE_DIR "/Symbols");
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size) {
    static const bool ready = setUp();
    (void)ready;
    if (size > (1 << 16))
        return 0;
    FILE* f = std::fopen(scriptName(), "wb");
    if (!f)
        abort();
    std::fwrite(input, 1, size, f);
    std::fclose(f);

    hiscoreTable table;
    {
        oxCScript script;
        if (!script.openRead(scriptName(), true) ||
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
