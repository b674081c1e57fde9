// Fuzz target of the saved games' information file (".snf"): any bytes end with an answer; a
// file that reads is written back and read again with the same values, so that what the reader
// takes the writer can hold.
#include "oxscript.h"
#include "shell/savegame.h"
#include "shell/textstrings.h"
#include "sysfile.h"
#include "syspath.h"
#include "tests/support/fuzzscript.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "oxlockstep.h"

namespace {

bool sameValues(const savegameInfoFile& a, const savegameInfoFile& b) {
    return a.title == b.title && a.name == b.name && a.description == b.description &&
           a.symbol3Value == b.symbol3Value && a.symbol4Value == b.symbol4Value &&
           a.symbol7Value == b.symbol7Value && a.symbol8Value == b.symbol8Value &&
           a.hasExtraText == b.hasExtraText && a.extraText == b.extraText;
}

// Texts the file form cannot hold are written cleaned: compare what the writer can write.
bool holdsAsIs(const std::string& text) {
    for (char c : text)
        if (c == '"' || c == '\n' || c == '\r' || c == '\xff')
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size) {
    static const bool ready = jxtest::FuzzScript::setUp("snf_fuzz", ".snf");
    (void)ready;
    if (size > (1 << 14))
        return 0;
    jxtest::FuzzScript::write(input, size);

    savegameInfoFile read;
    if (!read.load(jxtest::FuzzScript::name(), true))
        return 0;
    // Written where the game writes its saves (the tests' user folder).
    // (The folder may be there already: creating it answers false then.)
    static const bool writable = sys::registerWritable("..\\savegames\\");
    if (!writable)
        std::abort();
    oxCFile::createDirectory("..\\savegames");
    const std::string back = std::string("..\\savegames\\") + jxtest::FuzzScript::name() + ".back";
    bool written = false;
    {
        oxCScript script;
        written = loadSaveInfoSymbols() && script.openWrite(back.c_str(), false) &&
                  read.writeScript(&script);
        script.close();
    }
    loadEngineSymbols();
    if (!written) {
        std::fprintf(stderr, "snf_fuzz: a file that reads was not written back\n");
        std::abort();
    }
    savegameInfoFile again;
    const bool readAgain = again.load(back.c_str(), true);
    sys::deleteFile(back.c_str());
    if (!readAgain) {
        std::fprintf(stderr, "snf_fuzz: the file written back does not read\n");
        std::abort();
    }
    if (holdsAsIs(read.title) && holdsAsIs(read.name) && holdsAsIs(read.description) &&
        holdsAsIs(read.extraText) && !sameValues(read, again)) {
        std::fprintf(stderr, "snf_fuzz: the file written back reads other values\n");
        std::abort();
    }
    return 0;
}
