// A level's scene header of textures and its map block, read for the tests.
#include "levelscene.h"

#include "oxkeywords.h"
#include "oxmap.h"
#include "oxscene.h"
#include "oxscript.h"
#include "oxtexture.h"

namespace oxtest {

bool readLevelScene(oxCScene& scene, const char* file, oxCMap*& map, std::string& error) {
    map = nullptr;
    if (!oxLoadKeywords()) {
        error = "no keyword table";
        return false;
    }
    oxCScript s;
    if (!s.openRead(file, false)) {
        error = std::string("cannot open ") + file;
        return false;
    }
    s.setUserPtr(&scene);
    if (s.readTokenType() != oxTOKEN_SYMBOL || s.readSymbol() != oxID_SCENE ||
        s.readTokenType() != oxTOKEN_OPEN) {
        error = "no scene header";
        return false;
    }
    for (oxTokenType t = s.readTokenType(); t != oxTOKEN_CLOSE; t = s.readTokenType()) {
        if (t != oxTOKEN_SYMBOL || s.readSymbol() != oxID_TEXTURE) {
            error = "the header holds something other than textures";
            return false;
        }
        oxCTexture* texture = scene.createTexture();
        if (!texture || !texture->readScript(&s)) {
            delete texture;
            error = "a texture block does not read";
            return false;
        }
        scene.addTexture(texture);
        texture->select();
    }
    if (s.readTokenType() != oxTOKEN_SYMBOL || s.readSymbol() != oxID_MAP) {
        error = "no map block after the header";
        return false;
    }
    map = new oxCMap;
    scene.addChild(map);
    if (!map->readScript(&s)) {
        error = "the map block does not read";
        return false;
    }
    return true;
}

} // namespace oxtest
