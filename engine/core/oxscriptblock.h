// The block reader layer shared by every script block (nodes, lights, cameras, animators,
// textures, materials, meshes, keyframe lists, maps): stepping through a block's entries,
// reading one parenthesised value list, a symbol from a table and an option flag. Each reader
// answers false on any token of the wrong kind, so the caller can end reading at once.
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

// What a block's reader made of one of its entries: read; unknown (error 3, reading goes on
// after the keyword as the error level lets it); skipped (unknown too, its parameter list is
// stepped over); failed (reading stops).
enum class Entry { read, unknown, skipped, failed };

inline Entry entryOf(bool ok) {
    return ok ? Entry::read : Entry::failed;
}

// Reads a block's entries up to its closing parenthesis (the opening one already read), every
// entry going to readEntry(keyword), which reads its values. False when reading stopped.
template <class ReadEntry> bool readEntries(oxCScript* s, ReadEntry&& readEntry) {
    int keyword = 0;
    bool ok = true;
    while (nextKeyword(s, keyword, ok)) {
        const Entry e = readEntry(keyword);
        if (e == Entry::failed)
            return false;
        if (e == Entry::unknown && s->setError(oxSCRIPTERROR_KEYWORD))
            return false;
        if (e == Entry::skipped &&
            (s->setError(oxSCRIPTERROR_KEYWORD) || !s->stepOverParameterList()))
            return false;
    }
    return ok;
}

// The same from the block's opening parenthesis.
template <class ReadEntry> bool readBlock(oxCScript* s, ReadEntry&& readEntry) {
    return readOpen(s) && readEntries(s, readEntry);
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

// An `option` entry (or the keyword given) for every bit of the table that is set, in the
// table's order.
template <size_t N, class Flags>
bool writeOptions(oxCScript* s, const FlagSymbol (&table)[N], Flags flags,
                  int keyword = oxID_OPTION) {
    bool ok = true;
    for (const FlagSymbol& f : table)
        if (uint32_t(flags) & f.bit)
            ok = ok && s->writeSymbolWithSymbol(keyword, f.symbol);
    return ok;
}

// A symbol value that must be one of the table's: index becomes its place there, or -1 for a
// symbol the table lacks (error 2, when the error level lets reading go on). Failed when
// reading must stop.
template <size_t N> Entry readSymbolOf(oxCScript* s, const int (&table)[N], int& index) {
    int symbol = 0;
    if (!readSymbolValue(s, symbol))
        return Entry::failed;
    for (size_t i = 0; i < N; ++i)
        if (table[i] == symbol) {
            index = int(i);
            return Entry::read;
        }
    index = -1;
    return s->setError(oxSCRIPTERROR_VALUE) ? Entry::failed : Entry::read;
}

// An `option` entry: the bit its symbol names in the table is set in flags. A symbol the table
// lacks goes to other(symbol), which answers whether it took it; one that nothing takes is
// error 2 (reading goes on as the error level lets it).
template <size_t N, class Flags, class Other>
Entry readOption(oxCScript* s, const FlagSymbol (&table)[N], Flags& flags, Other&& other) {
    int symbol = 0;
    if (!readSymbolValue(s, symbol))
        return Entry::failed;
    if (const uint32_t bit = flagOf(table, symbol))
        flags = Flags(uint32_t(flags) | bit);
    else if (!other(symbol) && s->setError(oxSCRIPTERROR_VALUE))
        return Entry::failed;
    return Entry::read;
}

template <size_t N, class Flags>
Entry readOption(oxCScript* s, const FlagSymbol (&table)[N], Flags& flags) {
    return readOption(s, table, flags, [](int) { return false; });
}

} // namespace oxblock
