// Fuzz target of the terrain's map block readers. The first byte chooses: bit 0 the older block
// (convertScript) or the map block (readScript), bit 1 the binary script form, bit 2 a scene
// that keeps maps without images, bits 6 and 7 the error level; the rest is the block after its
// keyword. The map read is written back and, when small, preprocessed. Sizes, rows, strings and
// indices from the input must never overrun anything.
#include "fuzzinput.h"
#include "oxkeywords.h"
#include "oxmap.h"
#include "oxscene.h"
#include "oxscript.h"
#include "oxtexture.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1 << 16))
        return 0;
    const uint8_t mode = data[0];
    const bool older = mode & 1;
    const bool binary = mode & 2;
    // The binary form begins with its magic.
    const char magic[4] = {'O', 'X', 'B', 0};
    const std::string file =
        oxfuzz::memoryFile(data + 1, size - 1, "map", magic, binary ? sizeof magic : 0);
    if (file.empty())
        return 0;
    // The scripts live on, since destroying one unloads the symbol table.
    static oxCScript& in = *new oxCScript;
    static oxCScript& out = *new oxCScript;
    if (!oxCScript::loadSymbols((std::string(JX_SOURCE_DIR) + "/" + JX_FUZZ_SYMBOLS).c_str(),
                                oxKEYWORD_PREFIX, -1))
        return 0;
    if (!in.openRead(file.c_str(), true) || !out.openWrite("/dev/null", binary))
        return 0;
    oxCScene scene;
    if (mode & 4)
        scene.setFlag(OX_SCENE_MAP_NO_IMAGES);
    for (const char* name : {"grass", "rock", "water"}) {
        oxCTexture* t = scene.createTexture();
        t->getName().setString(name);
        t->setFilename((std::string(name) + ".tga").c_str());
        scene.addTexture(t);
    }
    in.setUserPtr(&scene);
    out.setUserPtr(&scene);
    in.setErrorLevel(oxScriptErrorLevel(mode >> 6 < 3 ? mode >> 6 : 0));
    oxCMap* map = new oxCMap;
    scene.addChild(map);
    if (older ? map->convertScript(&in) : map->readScript(&in)) {
        map->writeScript(&out);
        if (map->getGridDim() <= 64)
            map->update();
    }
    in.close();
    out.close();
    return 0;
}
