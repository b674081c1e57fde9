// The engine keyword table: the symbol id of every keyword of the engine's scripts, as the
// symbol header "oxc_symbols.h" (prefix "oxID_") gives them by line position. Binary scripts
// store these ids, so they never change; the text form spells them by the names that the
// loaded header gives.
#pragma once

// The enum oxKeyword of the ids (oxID_SCENE = 0 ...), oxNUM_KEYWORDS and oxKEYWORD_VERSION,
// generated at build time from the authored header data/Symbols/oxc_symbols.h, the one source
// of the keyword list.
#include "oxkeywordids.h"

// The symbol header and prefix of the engine keywords.
inline constexpr const char* oxKEYWORD_FILE = "oxc_symbols.h";
inline constexpr const char* oxKEYWORD_PREFIX = "oxID_";

// The name (lower case) the header gives an id, or null outside 0 .. oxNUM_KEYWORDS - 1. For
// diagnostics and for checking a header; scripts spell keywords through the loaded table.
const char* oxKeywordName(int id);
// Loads the engine keyword table (any version), as every engine reader and writer does first.
bool oxLoadKeywords();
