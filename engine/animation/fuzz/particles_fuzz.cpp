// Fuzz target of the particle and debris node blocks. The first byte chooses: bit 1 the binary
// script form, bits 6 and 7 the error level; the rest is a scene script, read with the
// recording render context open as the driver's context, so that meshes have device meshes and
// exploders cut them into fragments. What it reads is run for ten frames of 1/30 s (every
// exploder detonated at the start), three of them drawn with their particles and debris, and
// written back. Counts, rates, lifetimes, masses and modes from the input must never overrun
// anything, divide by zero into a crash or run without end.
#include "activecontext.h"
#include "fuzzframes.h"
#include "fuzzinput.h"
#include "oxanimator.h"
#include "oxexploder.h"
#include "oxkeywords.h"
#include "oxnodeiterator.h"
#include "oxscene.h"
#include "oxscript.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1 << 16))
        return 0;
    const uint8_t mode = data[0];
    const bool binary = mode & 2;
    // The binary form begins with its magic.
    const char magic[4] = {'O', 'X', 'B', 0};
    const std::string file =
        oxfuzz::memoryFile(data + 1, size - 1, "particles", magic, binary ? sizeof magic : 0);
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
    oxCAnimator::setTime(0.0f, true);
    oxCScene scene;
    in.setUserPtr(&scene);
    scene.readScript(&in);
    oxCNodeIterator it;
    it.setRootNode(&scene);
    for (oxCNode* n = it.findFirst(OX_NODE_TYPE_EXPLODER); n; n = it.findNext())
        static_cast<oxCExploder*>(n)->detonate();
    // Every frame is simulated (the exploders cut their meshes into fragments as they go off);
    // three of them are drawn.
    for (int frame = 0; frame <= 10; ++frame) {
        oxCAnimator::setTime(float(frame) / 30.0f, frame == 0);
        scene.update();
        if (frame == 1 || frame == 5 || frame == 10) {
            oxfuzz::renderFrame(scene, active.get());
            active->log().clear();
        }
    }
    out.setUserPtr(&scene);
    scene.writeScript(&out);
    in.close();
    out.close();
    return 0;
}
