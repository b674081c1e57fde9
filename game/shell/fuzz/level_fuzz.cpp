// Fuzz target of the level script's readers: any bytes, read as a level script by the header
// reader, the game reader (with its objects, bridges and walls) and as a briefing by both
// briefing readers, end with an answer; nothing is read or written outside its place. The
// neighbours the game reader calls are the game tests' stand-ins, reset after every input.
#include "buildings/alife.h"
#include "mission/objectives.h"
#include "oxscript.h"
#include "players/heroes.h"
#include "shell/levellist.h"
#include "shell/levelloader.h"
#include "shell/textstrings.h"
#include "tests/support/fuzzscript.h"
#include "tests/support/playertable.h"
#include "tests/support/resets.h"
#include "world/objecthandler.h"

#include <cstdint>
#include <cstdlib>
#include <string>

#include "oxlockstep.h"

namespace {

bool openScript(oxCScript& script) {
    return script.openRead(jxtest::FuzzScript::name(), true) && loadEditorSymbols();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size) {
    static const bool ready = jxtest::FuzzScript::setUp("level_fuzz", ".qlv");
    (void)ready;
    if (size > (1 << 16))
        return 0;
    jxtest::FuzzScript::write(input, size);

    jxtest::resetAll();
    jxtest::fileBarePlayers(5);
    // The live-object list owns the scenery and special features a script makes; it goes while
    // their owners are still there.
    theObjectHandler = new jxCObjectHandler();
    heroInfo::add("Kestrel", 1, 2, 300, 0, 0);
    {
        levelData record;
        record.prepare("fuzz.qlv");
        oxCScript script;
        if (openScript(script))
            levelLoader::readHeader(&script, record);
        if (std::string(record.title).size() > 63 || std::string(record.dateText).size() > 64)
            abort();
    }
    {
        levelData record;
        record.prepare("fuzz.qlv");
        oxCScript script;
        if (openScript(script))
            levelLoader::readBriefingInfo(&script, record);
    }
    {
        oxCScript script;
        if (openScript(script))
            levelLoader::readBriefing(&script);
    }
    {
        oxCScript script;
        if (script.openRead(jxtest::FuzzScript::name(), true))
            levelLoader::readLevel(&script);
    }
    // The creatures a level spawns live until the game ends.
    qALife::deleteAll();
    delete theObjectHandler;
    theObjectHandler = nullptr;
    return 0;
}
