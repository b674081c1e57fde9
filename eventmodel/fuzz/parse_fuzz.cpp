// Fuzz target of the grammar text parser: any text, parsed with the nine rules of the grammar
// file's formats, one rule that cancels and one with format-delimited strings, ends with
// success or a report, never past its buffer.
#include "eaParse.h"
#include "grammarrules.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1 << 16))
        return 0;
    static const std::string file = "plotwright_parse_fuzz_" + std::to_string(getpid()) + ".txt";
    static struct RemoveAtExit {
        ~RemoveAtExit() { std::remove(file.c_str()); }
    } removeAtExit;
    FILE* f = std::fopen(file.c_str(), "wb");
    if (!f)
        return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    eaCParse parser(true);
    addGrammarRules(parser);
    parser.addRule(new CopyingRule("cancel", "(%d)", true));
    parser.addRule(new CopyingRule("quote", "<%s'%'s>"));
    parser.parse(file.c_str());
    return 0;
}
