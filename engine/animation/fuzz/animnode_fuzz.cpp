// Fuzz target of the animated and effects node blocks (text form): the first byte sets the
// script's error level and a clock step, the rest is read as a scene script (a header with
// resources, then node blocks: sliders, spinners, scalers, sprites, flames, ripples, artists,
// triggers and the objects and dummies they work on). The nodes are then updated at three
// clock times, drawn through the recording render context open as the driver's context, and
// written back. Counts, frame numbers, sizes and settings from the input must never overrun
// anything or hang.
#include "activecontext.h"
#include "fuzzinput.h"
#include "oxanimator.h"
#include "oxartist.h"
#include "oxkeywords.h"
#include "oxscene.h"
#include "oxscript.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1 << 16))
        return 0;
    const std::string file = oxfuzz::memoryFile(data + 1, size - 1, "animnode");
    if (file.empty())
        return 0;
    // The driver's context stays open for the whole run, as the game's does.
    static oxtest::ActiveContext& active = *new oxtest::ActiveContext;
    if (!active.get())
        abort(); // the test driver module did not load
    static bool markers = (oxCArtist::createDummyMeshes(), true);
    (void)markers;
    active->log().clear();
    // The scripts live on, since destroying one unloads the symbol table.
    static oxCScript& in = *new oxCScript;
    static oxCScript& out = *new oxCScript;
    if (!oxCScript::loadSymbols((std::string(JX_SOURCE_DIR) + "/" + JX_FUZZ_SYMBOLS).c_str(),
                                oxKEYWORD_PREFIX, -1))
        return 0;
    if (!in.openRead(file.c_str(), true) || !out.openWrite("/dev/null", false))
        return 0;
    in.setErrorLevel(oxScriptErrorLevel(data[0] >> 6 < 3 ? data[0] >> 6 : 0));
    oxCScene scene;
    in.setUserPtr(&scene);
    scene.readScript(&in);

    oxtest::RecordingContext* ctx = active.get();
    const float step = float(data[0] & 63) / 16.0f;
    oxCAnimator::setTime(0.0f, true);
    for (int frame = 0; frame < 3; ++frame) {
        oxCAnimator::setTime(step * float(frame), false);
        for (oxCNode* n = scene.getFirstChild(); n; n = n->getNext())
            n->update();
        for (oxCNode* n = scene.getFirstChild(); n; n = n->getNext()) {
            ctx->pushState(3);
            n->render(ctx);
            ctx->popState();
        }
        ctx->log().clear();
    }
    out.setUserPtr(&scene);
    scene.writeScript(&out);
    scene.clear();
    return 0;
}
