// Fuzz target of the grammar text parser: any text, parsed with the nine rules of the grammar
// file's formats and one rule that cancels, ends with success or a report, never past its
// buffer. The rules copy every string they receive, as real rules do.
#include "eaData.h"
#include "eaParse.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

class CopyingRule : public eaCRule {
  public:
    CopyingRule(const char* keyword, const char* format, bool cancels = false)
        : eaCRule(keyword, format), cancels_(cancels) {}
    bool execute(const char* format, eaCData* values) override {
        std::string copy;
        for (const char* f = format; *f; ++f) {
            if (*f != '%')
                continue;
            if (f[1] == 'd')
                copy += std::to_string(values->getInteger());
            else if (f[1] == 'k')
                copy += std::to_string(values->getIdent());
            else if (const char* s = values->getString())
                copy += s;
            ++f;
        }
        // One value too many: the record reports and reads on.
        values->getWord();
        return cancels_ && !copy.empty() && copy[0] == '1';
    }

  private:
    bool cancels_;
};

} // namespace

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
    parser.addRule(new CopyingRule("event", "(%k,%\"s,%d)"));
    parser.addRule(new CopyingRule("owner", "(%k,%\"s,%\"s,%d)"));
    parser.addRule(new CopyingRule("condition", "(%k,%\"s,%\"s,%d)"));
    parser.addRule(new CopyingRule("action", "(%k,%\"s,%\"s,%d)"));
    parser.addRule(new CopyingRule("type", "(%k,%\"s,%\"s,%d)"));
    parser.addRule(new CopyingRule("arbitrary", "(%k)"));
    parser.addRule(new CopyingRule("range", "(%k,%d,%d,%d,%d,%d,%\"s,%\"s,%d)"));
    parser.addRule(new CopyingRule("string", "(%k,%\"s,%d)"));
    parser.addRule(new CopyingRule("userlist", "(%k,%k,%d)"));
    parser.addRule(new CopyingRule("cancel", "(%d)", true));
    parser.addRule(new CopyingRule("quote", "<%s'%'s>"));
    parser.parse(file.c_str());
    return 0;
}
