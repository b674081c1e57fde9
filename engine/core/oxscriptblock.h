// Readers shared by every script block (nodes, lights, cameras, animators, textures, materials,
// meshes, keyframe lists): stepping through a block's entries, and reading one parenthesised
// value list. Each reader answers false on any token of the wrong kind, so the caller can end
// reading at once.
#pragma once

#include "oxkeywords.h"
#include "oxname.h"
#include "oxscript.h"
#include "oxvector.h"

#include <cstddef>
#include <cstdint>

namespace oxblock {

inline bool readOpen(oxCScript* s) {
    return s->readTokenType() == oxTOKEN_OPEN;
}
inline bool readClose(oxCScript* s) {
    return s->readTokenType() == oxTOKEN_CLOSE;
}

// Steps to the next entry of an open block: true with the entry's keyword. False at the end of
// the block, with `ok` telling how it ended: true at its closing parenthesis, or after a token
// that is neither a keyword nor ')' when the error level lets reading go on (the token error is
// recorded); false when that error stops reading.
inline bool nextKeyword(oxCScript* s, int& keyword, bool& ok) {
    const oxTokenType t = s->readTokenType();
    if (t == oxTOKEN_SYMBOL) {
        keyword = s->readSymbol();
        return true;
    }
    ok = t == oxTOKEN_CLOSE || !s->setError(oxSCRIPTERROR_TOKEN);
    return false;
}

// n numbers without the parentheses.
inline bool readFloatsBare(oxCScript* s, float* v, int n) {
    for (int i = 0; i < n; ++i) {
        if (s->readTokenType() != oxTOKEN_NUMBER)
            return false;
        v[i] = s->readFloat();
    }
    return true;
}

inline bool readIntsBare(oxCScript* s, int* v, int n) {
    for (int i = 0; i < n; ++i) {
        if (s->readTokenType() != oxTOKEN_NUMBER)
            return false;
        v[i] = s->readInt();
    }
    return true;
}

inline bool readFloats(oxCScript* s, float* v, int n) {
    return readOpen(s) && readFloatsBare(s, v, n) && readClose(s);
}

inline bool readInts(oxCScript* s, int* v, int n) {
    return readOpen(s) && readIntsBare(s, v, n) && readClose(s);
}

inline bool readFloat(oxCScript* s, float& v) {
    return readFloats(s, &v, 1);
}

inline bool readInt(oxCScript* s, int& v) {
    return readInts(s, &v, 1);
}

inline bool readVector(oxCScript* s, oxCVector3d& v) {
    float f[3];
    if (!readFloats(s, f, 3))
        return false;
    v = oxCVector3d(f[0], f[1], f[2]);
    return true;
}

// The string is valid until the next token is read.
inline bool readString(oxCScript* s, const char*& text) {
    if (!readOpen(s) || s->readTokenType() != oxTOKEN_STRING)
        return false;
    text = s->readString();
    return true; // the close parenthesis is the caller's, after it took the text
}

// A name as it stands in the script; translations made while reading are the scene's.
inline bool readName(oxCScript* s, oxCName& name) {
    const char* text = nullptr;
    if (!readString(s, text))
        return false;
    name = oxCName(text);
    return readClose(s);
}

inline bool readSymbolValue(oxCScript* s, int& id) {
    if (!readOpen(s) || s->readTokenType() != oxTOKEN_SYMBOL)
        return false;
    id = s->readSymbol();
    return readClose(s);
}

// Steps over the remaining numbers of a record that is being skipped; true when its list closes.
inline bool skipNumbers(oxCScript* s) {
    for (;;) {
        const oxTokenType t = s->readTokenType();
        if (t == oxTOKEN_CLOSE)
            return true;
        if (t != oxTOKEN_NUMBER)
            return false;
    }
}

// Records a value error for a record that does not fit what the block announced; answers
// whether reading must stop (otherwise the record is skipped).
inline bool badRecord(oxCScript* s, const char* what, const char* owner) {
    s->printMessage("%s: %s", owner, what);
    return s->setError(oxSCRIPTERROR_VALUE);
}

// A flag bit and the symbol that names it in a block's `option` entries.
struct FlagSymbol {
    uint32_t bit;
    int symbol;
};

// The bit an `option` symbol names in the table; 0 when it names none.
template <size_t N> uint32_t flagOf(const FlagSymbol (&table)[N], int symbol) {
    for (const FlagSymbol& f : table)
        if (f.symbol == symbol)
            return f.bit;
    return 0;
}

// An `option` entry for every bit of the table that is set, in the table's order.
template <size_t N> bool writeOptions(oxCScript* s, const FlagSymbol (&table)[N], uint32_t flags) {
    bool ok = true;
    for (const FlagSymbol& f : table)
        if (flags & f.bit)
            ok = ok && s->writeSymbolWithSymbol(oxID_OPTION, f.symbol);
    return ok;
}

} // namespace oxblock
