// Fuzz target of the resource script blocks (text form): the first byte picks a texture,
// material, mesh or keyframe list block, the rest is read as that block into a scene's
// resources and written back. No render context is open, so meshes are parsed and checked
// without a device mesh. Counts and indices from the input must never overrun anything.
#include "oxkeyframelist.h"
#include "oxkeywords.h"
#include "oxmaterial.h"
#include "oxmesh.h"
#include "oxscene.h"
#include "oxscript.h"
#include "oxtexture.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// The input as a file the reader can open, without touching the disk.
std::string memoryFile(const uint8_t* data, size_t size) {
    static int fd = -1;
    if (fd < 0)
        fd = memfd_create("resource", 0);
    if (ftruncate(fd, 0) != 0 || lseek(fd, 0, SEEK_SET) != 0)
        return {};
    if (size && write(fd, data, size) != ssize_t(size))
        return {};
    return "/proc/self/fd/" + std::to_string(fd);
}

template <class T> void readAndWrite(oxCScript& in, oxCScript& out, T& resource) {
    resource.readScript(&in);
    resource.writeScript(&out);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1 << 16))
        return 0;
    const std::string file = memoryFile(data + 1, size - 1);
    if (file.empty())
        return 0;
    // The scripts live on, since destroying one unloads the symbol table.
    static oxCScript& in = *new oxCScript;
    static oxCScript& out = *new oxCScript;
    if (!oxCScript::loadSymbols(JX_FUZZ_SYMBOLS, oxKEYWORD_PREFIX, -1))
        return 0;
    if (!in.openRead(file.c_str(), true) || !out.openWrite("/dev/null", false))
        return 0;
    oxCScene scene;
    scene.setFlag(OX_SCENE_UNIQUE_TEXTURES | OX_SCENE_UNIQUE_KEYFRAME_LISTS);
    in.setUserPtr(&scene);
    in.setErrorLevel(oxScriptErrorLevel(data[0] >> 6 < 3 ? data[0] >> 6 : 0));
    switch (data[0] & 3) {
    case 0: {
        auto* t = scene.createTexture();
        scene.addTexture(t);
        readAndWrite(in, out, *t);
        break;
    }
    case 1: {
        auto* m = scene.createMaterial();
        scene.addMaterial(m);
        readAndWrite(in, out, *m);
        break;
    }
    case 2: {
        auto* m = scene.createMesh();
        scene.addMesh(m);
        readAndWrite(in, out, *m);
        oxCMesh part;
        part.subMesh(m, int(data[0] >> 2) - 8, 5);
        break;
    }
    default: {
        auto* k = scene.createKeyframeList();
        scene.addKeyframeList(k);
        readAndWrite(in, out, *k);
        for (int s = -1; s <= k->getNumSequences(); ++s)
            for (float t : {0.0f, 0.37f, 1.0f})
                k->getBoundingBox(s, t);
        oxCKeyframeList copy(*k);
        if (copy.getFrameCount() != k->getFrameCount())
            abort();
        break;
    }
    }
    in.close();
    out.close();
    return 0;
}
