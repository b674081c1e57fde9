// Fuzz target of the options script's reader: any bytes, read as an options script and then
// validated and applied as a game start does, end with an answer; no record or catalogue entry
// is written outside its place, and a display name always ends inside its record.
#include "catalogue/builtin.h"
#include "catalogue/options.h"
#include "tests/support/fuzzscript.h"

#include "oxscript.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "oxlockstep.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size) {
    static const bool ready = jxtest::FuzzScript::setUp("optscript_fuzz", ".txt");
    (void)ready;
    // Kept for the process: the tuning object deletes the catalogue with it.
    static options* const tuning = new options();
    if (size > (1 << 16))
        return 0;
    jxtest::FuzzScript::write(input, size);

    // Every input starts from the built-in catalogue and fresh records.
    for (objectInfo*& record : objectInfoTable) {
        delete record;
        record = nullptr;
    }
    installBuiltInCatalogue();
    objectInfo::resetDerivedTables();
    for (int32_t i = 0; i < options::kEntries; ++i)
        *tuning->getObject(i) = objectOptions();
    *tuning->getGlobals() = globalOptions();
    *tuning->getResearchBlock() = researchCentreOptionVariable{};

    {
        oxCScript script;
        if (script.openRead(jxtest::FuzzScript::name(), true) && options::loadOptionSymbols())
            tuning->readScript(&script);
    }
    for (int32_t i = 0; i < options::kEntries; ++i)
        if (!std::memchr(tuning->getObject(i)->name, 0, objectOptions::kNameSize))
            abort();
    tuning->validate();
    tuning->applyGlobals();
    tuning->applyAll();
    return 0;
}
