// Fake of the level loader's readers (shell/levelloader.h) until they land: the header a test
// gave for the file, and the briefing reads in the journal.
#include "shell/levelloader.h"

#include "shell/levellist.h"
#include "shell/textstrings.h"
#include "tests/fakes/shell/control.h"
#include "tests/support/journal.h"
#include "tests/support/resets.h"

#include <string>

#include "oxlockstep.h"

bool levelLoader::load() {
    jxtest::note("levelLoader::load");
    return false;
}

bool levelLoader::readHeader(oxCScript*, levelData& record) {
    const std::string name = record.fileName ? record.fileName : "";
    jxtest::note("levelLoader::readHeader " + name);
    fakes::shell::LevelHeader header;
    const auto found = fakes::shell::state().headers.find(name);
    if (found != fakes::shell::state().headers.end())
        header = found->second;
    record.levelNumber = header.levelNumber;
    record.maxPlayers = header.maxPlayers;
    record.startCredits = header.startCredits;
    copyText(record.dateText, header.date.c_str(), kLevelTextSize);
    return header.valid;
}

bool levelLoader::readBriefingInfo(oxCScript*, levelData& record) {
    jxtest::note(std::string("levelLoader::readBriefingInfo ") +
                 (record.fileName ? record.fileName : ""));
    return true;
}

namespace fakes::shell {

State& state() {
    static State s;
    return s;
}

void reset() {
    state() = State();
}

namespace {
jxtest::Reset registered("fakes::shell", reset);
} // namespace

} // namespace fakes::shell
