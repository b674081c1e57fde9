// Fuzz target of the credits file's reader: any bytes, read as "credits.dat", end with an answer
// and give entries within their limits (a style of 0..4, a picture of 1..640 by 1..480 with a
// name, texts shorter than a script string).
#include "gui/credits.h"
#include "oxscript.h"
#include "shell/jx.h"
#include "tests/support/fuzzscript.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "oxlockstep.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size) {
    static const bool ready = jxtest::FuzzScript::setUp("credits_fuzz", ".dat");
    (void)ready;
    if (size > (1 << 16))
        return 0;
    jxtest::FuzzScript::write(input, size);
    std::vector<creditEntry> entries;
    readCreditsFile(jxtest::FuzzScript::name(), entries);
    for (const creditEntry& e : entries) {
        if (e.text.size() >= size_t(oxCScript::kStringSize))
            abort();
        if (e.picture) {
            if (e.width < 1 || e.width > 640 || e.height < 1 || e.height > 480)
                abort();
        } else if (e.style < 0 || e.style > 4) {
            abort();
        }
    }
    return 0;
}
