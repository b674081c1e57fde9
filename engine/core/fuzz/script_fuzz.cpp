// Fuzz target of the token script reader (text form, or binary form when JX_FUZZ_BINARY is 1):
// every input is read token by token as a scene reader would, with parameter lists stepped
// over, and every token read is written back through the writer of the same form.
#include "oxkeywords.h"
#include "oxscript.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// The input as a file the reader can open, without touching the disk.
std::string memoryFile(const uint8_t* data, size_t size, const char* name) {
    static int fd = -1;
    if (fd < 0)
        fd = memfd_create(name, 0);
    if (ftruncate(fd, 0) != 0 || lseek(fd, 0, SEEK_SET) != 0)
        return {};
    const char magic[4] = {'O', 'X', 'B', 0};
    if (JX_FUZZ_BINARY && write(fd, magic, 4) != 4)
        return {};
    if (size && write(fd, data, size) != ssize_t(size))
        return {};
    return "/proc/self/fd/" + std::to_string(fd);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string file = memoryFile(data, size, "script");
    if (file.empty())
        return 0;
    // The scripts live on, since destroying one unloads the symbol table; the header is then
    // read once, and every later load finds it in place.
    static oxCScript& in = *new oxCScript;
    static oxCScript& out = *new oxCScript;
    if (!oxCScript::loadSymbols(JX_FUZZ_SYMBOLS, oxKEYWORD_PREFIX, -1))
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
