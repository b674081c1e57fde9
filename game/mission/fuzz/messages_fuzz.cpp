// Fuzz target of the briefing's message block reader: any bytes, read as the block after its
// symbol, end with an answer and messages of whole texts; what was read goes through an archive
// and comes back the same.
#include "mission/eventmessages.h"
#include "oxscript.h"
#include "poArchive.h"
#include "shell/textstrings.h"
#include "tests/support/fuzzscript.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "oxlockstep.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size) {
    static const bool ready = jxtest::FuzzScript::setUp("messages_fuzz", ".brf");
    (void)ready;
    if (size > (1 << 16))
        return 0;
    jxtest::FuzzScript::write(input, size);
    eventMessageList list;
    {
        oxCScript script;
        if (!script.openRead(jxtest::FuzzScript::name(), true) || !loadEditorSymbols())
            return 0;
        list.readScript(&script);
    }
    for (int32_t i = 0; i < list.getCount(); ++i) {
        const message* m = list.getMessage(i);
        if (!m || !m->getId() || !m->getText() || list.findById(m->getId()) > i)
            std::abort();
    }
    poCArchive out;
    out.openMemory();
    eventMessageList* root = &list;
    out.serialize(root, false);
    if (!out.close())
        std::abort();
    poCArchive in;
    eventMessageList* read = nullptr;
    if (!in.openMemory(out.getBytes().data(), out.getBytes().size()))
        std::abort();
    in.serialize(read, true);
    if (!in.claim(read) || !in.close() || !read || read->getCount() != list.getCount())
        std::abort();
    for (int32_t i = 0; i < list.getCount(); ++i)
        if (std::strcmp(read->getMessage(i)->getId(), list.getMessage(i)->getId()) != 0 ||
            std::strcmp(read->getMessage(i)->getText(), list.getMessage(i)->getText()) != 0)
            std::abort();
    delete read;
    return 0;
}
