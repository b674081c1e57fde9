// Fuzz target of the resource script blocks (text form): the first byte picks a texture,
// material, mesh or keyframe list block, the rest is read as that block into a scene's
// resources and written back. The recording render context is open as the driver's context,
// so meshes are read into device meshes, textures and materials get device objects and are
// selected. Counts and indices from the input must never overrun anything.
#include "activecontext.h"
#include "fuzzinput.h"
#include "oxdevicemesh.h"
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

namespace {

template <class T> void readAndWrite(oxCScript& in, oxCScript& out, T& resource) {
    resource.readScript(&in);
    resource.writeScript(&out);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1 << 16))
        return 0;
    const std::string file = oxfuzz::memoryFile(data + 1, size - 1, "resource");
    if (file.empty())
        return 0;
    // The driver's context stays open for the whole run, as the game's does.
    static oxtest::ActiveContext& active = *new oxtest::ActiveContext;
    if (!active.get())
        abort(); // the test driver module did not load
    active->log().clear();
    // The scripts live on, since destroying one unloads the symbol table.
    static oxCScript& in = *new oxCScript;
    static oxCScript& out = *new oxCScript;
    if (!oxCScript::loadSymbols((std::string(JX_SOURCE_DIR) + "/" + JX_FUZZ_SYMBOLS).c_str(),
                                oxKEYWORD_PREFIX, -1))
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
        t->select();
        break;
    }
    case 1: {
        auto* m = scene.createMaterial();
        scene.addMaterial(m);
        readAndWrite(in, out, *m);
        m->select();
        oxCMaterial copy(*m);
        copy.setOpacity(0.5f);
        copy.select();
        break;
    }
    case 2: {
        auto* m = scene.createMesh();
        scene.addMesh(m);
        readAndWrite(in, out, *m);
        oxCMesh part;
        part.subMesh(m, int(data[0] >> 2) - 8, 5);
        oxCMesh whole;
        m->copyTo(&whole);
        break;
    }
    default: {
        auto* k = scene.createKeyframeList();
        scene.addKeyframeList(k);
        readAndWrite(in, out, *k);
        // A mesh mapped onto the list's vertices, some of them beyond it.
        oxCMesh mesh;
        if (oxCDeviceMesh* dm = mesh.getDeviceMesh()) {
            const int n = k->getVertexCount() < 64 ? k->getVertexCount() + 2 : 64;
            dm->create(n, 0, 0);
            mesh.setVertexMapSize(n);
            for (int i = 0; i < n; ++i)
                mesh.setVertexMapEntry(i, uint16_t(i * 7 % (n + 3)));
        }
        k->init(&mesh);
        for (int s = -1; s <= k->getNumSequences(); ++s)
            for (float t : {0.0f, 0.37f, 1.0f}) {
                k->getBoundingBox(s, t);
                k->updateMesh(&mesh, s, t);
            }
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
