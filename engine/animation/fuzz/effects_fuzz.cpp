// Fuzz target of the effect nodes' blocks. The first byte chooses: bits 0 and 1 the sky box,
// trail generator or weather block (read after its keyword into a node under a scene), or 3 a
// whole scene (whose reader reaches every node type); bit 2 the binary script form; bits 6 and
// 7 the error level. What was read is updated for a few frames on a clock that jumps (back,
// far ahead), each frame drawn through the recording render context open as the driver's
// context, and written back. Counts, rates, sizes and names from the input must never overrun,
// loop without end or divide by zero.
#include "activecontext.h"
#include "fuzzframes.h"
#include "fuzzinput.h"
#include "oxanimator.h"
#include "oxkeywords.h"
#include "oxscene.h"
#include "oxscript.h"
#include "oxskybox.h"
#include "oxtexture.h"
#include "oxtrailgenerator.h"
#include "oxweather.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

oxCNode* makeNode(int kind) {
    switch (kind) {
    case 0:
        return new oxCSkyBox;
    case 1:
        return new oxCTrailGenerator;
    default:
        return new oxCWeatherSystem;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1 << 16))
        return 0;
    const uint8_t mode = data[0];
    const int kind = mode & 3;
    const bool binary = mode & 4;
    const char magic[4] = {'O', 'X', 'B', 0};
    const std::string file =
        oxfuzz::memoryFile(data + 1, size - 1, "effects", magic, binary ? sizeof magic : 0);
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
    if (!in.openRead(file.c_str(), true) || !out.openWrite("/dev/null", binary))
        return 0;
    in.setErrorLevel(oxScriptErrorLevel(mode >> 6 < 3 ? mode >> 6 : 0));
    in.setUserPtr(nullptr);

    oxCScene scene;
    for (const char* name : {"sky", "rain", "tracks"}) {
        oxCTexture* t = scene.createTexture();
        t->getName().setString(name);
        scene.addTexture(t);
    }
    if (kind == 3) {
        scene.readScript(&in);
    } else {
        oxCNode* node = makeNode(kind);
        scene.addChild(node);
        in.setUserPtr(&scene);
        node->readScript(&in);
    }
    // A clock that runs, stands, jumps back and leaps far ahead; the node moves between frames.
    const float times[] = {0.0f, 0.04f, 0.08f, 0.08f, -5.0f, 1.0e7f, 1.0e7f + 0.5f};
    oxCAnimator::setTime(0.0f, true);
    scene.setClock(float(size) * 997.0f - 43200.0f);
    for (float t : times) {
        oxCAnimator::setTime(t, false);
        if (oxCNode* first = scene.getFirstChild())
            first->setTranslation(oxCVector3d(t * 0.001f, 0.0f, 1.0f), OX_TRANSFORM_ADD);
        scene.update();
        oxfuzz::renderFrame(scene, active.get());
        active->log().clear();
    }
    scene.writeScript(&out);
    oxCAnimator::setTime(0.0f, true);
    return 0;
}
