// The name record shared by the resource script blocks.
#include "oxresourcescript.h"

#include "oxscene.h"

namespace oxres {

// Reads the parenthesised string, lets the scene replace it, and assigns name only after the close
// parenthesis, so a failed read leaves the caller's name unchanged.
bool readName(oxCScript* s, oxCScene* scene, int translationType, const char* kind, oxCName& name) {
    const char* text = nullptr;
    if (!readString(s, text))
        return false;
    // Taken before readClose, because text is valid only until the next token.
    const oxCName read(text);
    if (!readClose(s))
        return false;
    oxCName unique = read;
    if (scene)
        scene->addTranslation(oxSceneTranslationType(translationType), read, unique);
    name = unique;
    if (unique == read)
        s->printMessage("reading %s %s", kind, unique.getString());
    else
        s->printMessage("reading %s %s renamed %s", kind, read.getString(), unique.getString());
    return true;
}

} // namespace oxres
