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

// Reads the block after the type's keyword. The node block, and the animator block when an
// animator is given, are read here; every other entry goes to readEntry(keyword), which reads
// its values. An entry that it does not know is error 3, and reading goes on as the script's
// error level lets it. False when reading stopped.
template <class ReadEntry>
bool readNodeBlock(oxCScript* s, oxCNode& node, oxCAnimator* animator, ReadEntry&& readEntry) {
    return readBlock(s, [&](int keyword) {
        if (keyword == oxID_NODE)
            return entryOf(node.oxCNode::readScript(s));
        if (keyword == oxID_ANIMATOR && animator)
            return entryOf(animator->oxCAnimator::readScript(s));
        return readEntry(keyword);
    });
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
