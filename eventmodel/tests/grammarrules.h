// The nine entries of the grammar file with their formats, and a rule that takes its values
// out in format order and copies every string, as the grammar's rules do: for the parser's
// tests, benchmark and fuzz target.
#pragma once

#include "eaData.h"
#include "eaParse.h"

#include <string>

struct GrammarEntry {
    const char* keyword;
    const char* format;
};

inline constexpr GrammarEntry kGrammarEntries[] = {
    {"event", "(%k,%\"s,%d)"},
    {"owner", "(%k,%\"s,%\"s,%d)"},
    {"condition", "(%k,%\"s,%\"s,%d)"},
    {"action", "(%k,%\"s,%\"s,%d)"},
    {"type", "(%k,%\"s,%\"s,%d)"},
    {"arbitrary", "(%k)"},
    {"range", "(%k,%d,%d,%d,%d,%d,%\"s,%\"s,%d)"},
    {"string", "(%k,%\"s,%d)"},
    {"userlist", "(%k,%k,%d)"},
};

class CopyingRule : public eaCRule {
  public:
    // With cancels set the rule cancels the parse when its first integer is 1.
    CopyingRule(const char* keyword, const char* format, bool cancels = false)
        : eaCRule(keyword, format), cancels_(cancels) {}
    bool execute(const char* format, eaCData* values) override {
        bool cancel = false, firstInteger = true;
        for (const char* f = format; *f; ++f) {
            if (*f != '%')
                continue;
            if (f[1] == 'd') {
                const int v = values->getInteger();
                cancel = cancel || (firstInteger && v == 1);
                firstInteger = false;
                sum += unsigned(v);
            } else if (f[1] == 'k') {
                sum += values->getIdent();
            } else if (const char* s = values->getString()) {
                kept.assign(s);
            }
            ++f;
        }
        ++entries;
        return cancels_ && cancel;
    }

    // Every entry the rules of the grammar file received.
    static inline unsigned int sum = 0;
    static inline size_t entries = 0;
    std::string kept;

  private:
    bool cancels_;
};

// Registers a copying rule for each entry of the grammar file.
inline void addGrammarRules(eaCParse& parser) {
    for (const GrammarEntry& e : kGrammarEntries)
        parser.addRule(new CopyingRule(e.keyword, e.format));
}
