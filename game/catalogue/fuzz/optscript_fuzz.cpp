// Fuzz target of the options script's reader: any bytes, read as an options script and then
// validated and applied as a game start does, end with an answer; no record or catalogue entry
// is written outside its place, and a display name always ends inside its record.
#include "catalogue/options.h"
#include "tests/support/fuzzscript.h"
#include "tests/support/resets.h"

#include "oxscript.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "oxlockstep.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size) {
    static const bool ready = jxtest::FuzzScript::setUp("optscript_fuzz", ".txt");
    (void)ready;
    if (size > (1 << 16))
        return 0;
    jxtest::FuzzScript::write(input, size);

    jxtest::resetAll();
    options tuning;
    {
        oxCScript script;
        if (script.openRead(jxtest::FuzzScript::name(), true) && options::loadOptionSymbols())
            tuning.readScript(&script);
    }
    for (int32_t i = 0; i < options::kEntries; ++i)
        if (!std::memchr(tuning.getObject(i)->name, 0, objectOptions::kNameSize))
            abort();
    tuning.validate();
    tuning.applyGlobals();
    tuning.applyAll();
    return 0;
}
