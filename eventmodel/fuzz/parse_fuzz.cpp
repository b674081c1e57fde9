// Fuzz target of the grammar text parser: any text, parsed with the nine rules of the grammar
// file's formats, one rule that cancels and one with format-delimited strings, ends with
// success or a report, never past its buffer.
#include "eaParse.h"
#include "fuzzinput.h"
#include "grammarrules.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1 << 16))
        return 0;
    static const oxfuzz::MemoryFile file("plotwright_parse_fuzz");
    if (!file.write(data, size))
        return 0;
    eaCParse parser(true);
    addGrammarRules(parser);
    parser.addRule(new CopyingRule("cancel", "(%d)", true));
    parser.addRule(new CopyingRule("quote", "<%s'%'s>"));
    parser.parse(file.path().c_str());
    return 0;
}
