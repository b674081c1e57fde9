// Fuzz target of the token script reader (text form, or binary form when JX_FUZZ_BINARY is 1):
// every input is read token by token as a scene reader would, with parameter lists stepped
// over, and every token read is written back through the writer of the same form.
#include "fuzzinput.h"
#include "oxkeywords.h"
#include "oxscript.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char magic[4] = {'O', 'X', 'B', 0};
    const std::string file =
        oxfuzz::memoryFile(data, size, "script", magic, JX_FUZZ_BINARY ? sizeof magic : 0);
    if (file.empty())
        return 0;
    // The scripts live on, since destroying one unloads the symbol table; the header is then
    // read once, and every later load finds it in place.
    static oxCScript& in = *new oxCScript;
    static oxCScript& out = *new oxCScript;
    if (!oxCScript::loadSymbols((std::string(JX_SOURCE_DIR) + "/" + JX_FUZZ_SYMBOLS).c_str(),
                                oxKEYWORD_PREFIX, -1))
        return 0;
    if (!in.openRead(file.c_str(), true) || !out.openWrite("/dev/null", JX_FUZZ_BINARY))
        return 0;
    for (int n = 0; n < 1 << 20; ++n) {
        const oxTokenType t = in.readTokenType();
        if (t == oxTOKEN_END)
            break;
        switch (t) {
        case oxTOKEN_SYMBOL:
            // Keywords of nodes open blocks; others are stepped over now and then.
            if (in.readSymbol() % 7 == 3 && !in.stepOverParameterList())
                continue;
            out.writeSymbol(in.readSymbol());
            break;
        case oxTOKEN_NUMBER:
            out.writeInt(in.readInt());
            out.writeFloat(in.readFloat(), in.readInt() & 7);
            break;
        case oxTOKEN_STRING:
            out.writeString("%s", in.readString());
            break;
        case oxTOKEN_OPEN:
            out.writeBeginList();
            break;
        case oxTOKEN_CLOSE:
            out.writeEnd();
            break;
        default:
            break;
        }
    }
    return 0;
}
