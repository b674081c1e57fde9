// Small readers shared by the resource script blocks (textures, materials, meshes, keyframe
// lists): each reads one parenthesised value list and answers false on any token of the wrong
// kind, so the caller can end reading at once.
#pragma once

#include "oxname.h"
#include "oxscript.h"

class oxCScene;

namespace oxres {

inline bool readOpen(oxCScript* s) {
    return s->readTokenType() == oxTOKEN_OPEN;
}
inline bool readClose(oxCScript* s) {
    return s->readTokenType() == oxTOKEN_CLOSE;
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

// The string is valid until the next token is read.
inline bool readString(oxCScript* s, const char*& text) {
    if (!readOpen(s) || s->readTokenType() != oxTOKEN_STRING)
        return false;
    text = s->readString();
    return true; // the close parenthesis is the caller's, after it took the text
}

inline bool readSymbolValue(oxCScript* s, int& id) {
    if (!readOpen(s) || s->readTokenType() != oxTOKEN_SYMBOL)
        return false;
    id = s->readSymbol();
    return readClose(s);
}

// Records a value error for a record that does not fit what the block announced; answers
// whether reading must stop (otherwise the record is skipped).
inline bool badRecord(oxCScript* s, const char* what, const char* owner) {
    s->printMessage("%s: %s", owner, what);
    return s->setError(oxSCRIPTERROR_VALUE);
}

// A resource's `name` record: the name passes through the scene's translation of that kind
// (which may rename it to keep names unique; no scene keeps it as read) and the reading is
// reported as "reading <kind> <name>", or "... renamed <new name>".
bool readName(oxCScript* s, oxCScene* scene, int translationType, const char* kind, oxCName& name);

} // namespace oxres
