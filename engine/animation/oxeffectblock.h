// Entries that the effect nodes' script blocks share: a texture named in a block is the reading
// scene's registered texture of that name, after the script's renames; and the float entries,
// written with the ten decimals of every node block.
#pragma once

#include "oxname.h"
#include "oxscene.h"
#include "oxscript.h"
#include "oxtexture.h"

namespace oxeffect {

// Reads ("name") and answers the scene's texture (null when the scene has none of that name,
// or there is no reading scene). False when the record is malformed.
inline bool readTexture(oxCScript* s, oxCTexture*& texture) {
    oxCName translated;
    if (!oxCScene::readReference(s, OX_TRANSLATE_TEXTURE, translated))
        return false;
    oxCScene* scene = oxCScene::ofScript(s);
    texture = scene ? scene->findTexture(translated) : nullptr;
    return true;
}

inline bool writeTexture(oxCScript* s, int keyword, const oxCTexture* texture) {
    return s->writeSymbolWithString(keyword, texture->getName().getString());
}

inline bool writeFloat(oxCScript* s, int keyword, float value) {
    return s->writeSymbolWithFloat(keyword, value, 10);
}

} // namespace oxeffect
