// Fuzz target of the settings file's main block as the game reads it: any bytes, read as
// "options.qed", end with an answer and leave the settings within their limits (a language of
// 0..6, display records holding their names with their zero, a current record among them).
#include "gui/gameoptions.h"
#include "gui/settings/qopnsymbols.h"
#include "oxscript.h"
#include "tests/support/fuzzscript.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "oxlockstep.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size) {
    static const bool ready = jxtest::FuzzScript::setUp("options_fuzz", ".qed");
    (void)ready;
    if (size > (1 << 16))
        return 0;
    jxtest::FuzzScript::write(input, size);

    gameOptions options;
    {
        oxCScript script;
        if (!script.openRead(jxtest::FuzzScript::name(), true) ||
            !oxCScript::loadSymbols(QOPN_SYMBOL_FILE, QOPN_SYMBOL_PREFIX, QOPN_SYMBOL_VERSION))
            abort();
        options.readScript(&script);
    }
    if (options.getLanguage() < 0 || options.getLanguage() >= gameOptions::kLanguages)
        abort();
    bool currentListed = false;
    for (int i = 0; i < options.getNumDisplays(); ++i) {
        const videoOptions* d = options.getDisplay(i);
        if (!d || std::memchr(d->name, 0, sizeof d->name) == nullptr)
            abort();
        currentListed = currentListed || d == options.getCurrentDisplay();
    }
    if (!currentListed)
        abort();
    return 0;
}
