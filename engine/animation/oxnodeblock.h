// The block of an animated or effects node type: the node entry, the animator entry (for the
// types that store one) and the type's own entries in any order up to the closing parenthesis,
// an unknown entry being error 3 and a symbol value the entry does not take error 2.
#pragma once

#include "oxanimator.h"
#include "oxkeywords.h"
#include "oxnode.h"
#include "oxscene.h"
#include "oxscript.h"
#include "oxscriptblock.h"

#include <cstddef>

namespace oxblock {

// What a node type made of one of its entries.
enum class Entry { read, unknown, failed };

inline Entry entryOf(bool ok) {
    return ok ? Entry::read : Entry::failed;
}

// Reads the block after the type's keyword. The node block, and the animator block when an
// animator is given, are read here; every other entry goes to readEntry(keyword), which reads
// its values. An entry that it does not know is error 3, and reading goes on as the script's
// error level lets it. False when reading stopped.
template <class ReadEntry>
bool readNodeBlock(oxCScript* s, oxCNode& node, oxCAnimator* animator, ReadEntry&& readEntry) {
    if (!readOpen(s))
        return false;
    int keyword = 0;
    bool ok = true;
    while (nextKeyword(s, keyword, ok)) {
        Entry e;
        if (keyword == oxID_NODE)
            e = entryOf(node.oxCNode::readScript(s));
        else if (keyword == oxID_ANIMATOR && animator)
            e = entryOf(animator->oxCAnimator::readScript(s));
        else
            e = readEntry(keyword);
        if (e == Entry::failed)
            return false;
        if (e == Entry::unknown && s->setError(oxSCRIPTERROR_KEYWORD))
            return false;
    }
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

// A texture entry: the name as the reading scene renamed it, looked up among that scene's
// textures (none when it is not there, or without a reading scene).
inline Entry readTexture(oxCScript* s, oxCTexture*& texture) {
    oxCName textureName;
    if (!oxCScene::readReference(s, OX_TRANSLATE_TEXTURE, textureName))
        return Entry::failed;
    oxCScene* scene = oxCScene::ofScript(s);
    texture = scene ? scene->findTexture(textureName) : nullptr;
    return Entry::read;
}

} // namespace oxblock
