// Fuzz target of the event-list reader: any bytes read as a level script (text or binary form)
// over the fixture symbol header, after the tests' grammar; what was read is written back to a
// script. Ends with success or failure, freeing what a fault left half read.
#include "eaPlotwright.h"
#include "fuzzinput.h"
#include "oxscript.h"
#include "testgrammar.h"

#include <cstdint>
#include <string>

namespace {

char g_items[2][8] = {"Tank", "Robot"};
unsigned int userlistLength(unsigned int) {
    return 2;
}
char* userlistItem(unsigned int, unsigned int index) {
    return index < 2 ? g_items[index] : nullptr;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1 << 16))
        return 0;
    static const oxfuzz::MemoryFile input("plotwright_load_fuzz_in"),
        grammar("plotwright_load_fuzz.txt");
    static eaCPlotwright* front = [] {
        grammar.write(kTestGrammar, std::char_traits<char>::length(kTestGrammar));
        eaCPlotwright* f = new eaCPlotwright;
        f->init(grammar.path().c_str(), userlistLength, userlistItem);
        return f;
    }();
    if (!input.write(data, size))
        return 0;
    {
        oxCScript script;
        if (!oxCScript::loadSymbols((std::string(JX_SOURCE_DIR) + "/" + PLOTWRIGHT_SYMBOLS).c_str(),
                                    "qeID_", 21) ||
            !script.openRead(input.path().c_str(), true))
            return 0;
        if (script.readTokenType() != oxTOKEN_SYMBOL || script.readSymbol() != 17)
            return 0;
        front->load(&script);
    }
    {
        oxCScript script;
        if (oxCScript::loadSymbols((std::string(JX_SOURCE_DIR) + "/" + PLOTWRIGHT_SYMBOLS).c_str(),
                                   "qeID_", 21) &&
            script.openWrite("/dev/null", size > 0 && data[0] == 'O'))
            front->save(&script);
    }
    front->eventList.clear();
    return 0;
}
