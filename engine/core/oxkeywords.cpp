// Names of the engine keyword ids, and loading of the engine keyword table.
#include "oxkeywords.h"

#include "oxscript.h"

namespace {
const char* const kNames[oxNUM_KEYWORDS] = {
#include "oxkeywordnames.inc"
};
} // namespace

const char* oxKeywordName(int id) {
    return (id >= 0 && id < oxNUM_KEYWORDS) ? kNames[id] : nullptr;
}

bool oxLoadKeywords() {
    return oxCScript::loadSymbols(oxKEYWORD_FILE, oxKEYWORD_PREFIX, -1);
}
