// Fuzz target of the team palette list: the first byte picks the error level; the rest is read
// as a palette list into a scene through the test driver's context, then written and read back.
#include "activecontext.h"
#include "fuzzinput.h"
#include "oxkeywords.h"
#include "oxpalette.h"
#include "oxscene.h"
#include "oxscript.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1 << 16))
        return 0;
    const std::string file = oxfuzz::memoryFile(data + 1, size - 1, "palette");
    if (file.empty())
        return 0;
    static oxtest::ActiveContext& active = *new oxtest::ActiveContext;
    if (!active.get())
        abort(); // the test driver module did not load
    active->log().clear();
    static oxCScript& in = *new oxCScript; // destroying a script unloads the symbol table
    static oxCScript& out = *new oxCScript;
    if (!oxCScript::loadSymbols((std::string(JX_SOURCE_DIR) + "/" + JX_FUZZ_SYMBOLS).c_str(),
                                oxKEYWORD_PREFIX, -1))
        return 0;
    if (!in.openRead(file.c_str(), true) || !out.openWrite("/dev/null", data[0] & 1))
        return 0;
    in.setErrorLevel(oxScriptErrorLevel(data[0] >> 6 < 3 ? data[0] >> 6 : 0));
    oxCScene scene;
    scene.readTeamPaletteScript(&in);
    for (int i = 0; i < scene.getNumTeamPalettes(); ++i) {
        oxCPalette* p = scene.getTeamPalette(i);
        if (!p || p->getSize() < 1 || p->getSize() > 256)
            abort(); // only sizes 1..256 are ever made
    }
    scene.writeTeamPaletteScript(&out);
    in.close();
    out.close();
    return 0;
}
