// The nine rules of the grammar file, each a parser rule that builds what its entry declares
// into the front object's lists:
//   event(%k,%"s,%d)                         event type: identifier, name, flags
//   owner / condition / action(%k,%"s,%"s,%d) template: identifier, name, grammar text, flags
//   type(%k,%"s,%"s,%d)                      parameter type: identifier, name, default, flags
//   arbitrary(%k)                            the type accepts any text
//   range(%k,%d,%d,%d,%d,%d,%"s,%"s,%d)       first, last, step, lowest, highest, prefix,
//                                            suffix, flags
//   string(%k,%"s,%d)                        one value text, flags
//   userlist(%k,%k,%d)                       a user list of the host, flags
// The last four extend a type declared before them; an undeclared one cancels the load, as
// does a list that is full or a range whose step is not positive.
#pragma once

#include "eaParse.h"

class eaCPlotwright;

class eaCGrammarRule : public eaCRule {
  public:
    eaCGrammarRule(const char* keyword, const char* format, eaCPlotwright* front)
        : eaCRule(keyword, format), front(front) {}

  protected:
    eaCPlotwright* front;
};

class eaCEventRule : public eaCGrammarRule {
  public:
    explicit eaCEventRule(eaCPlotwright* front);
    bool execute(const char* format, eaCData* values) override;
};

class eaCOwnerRule : public eaCGrammarRule {
  public:
    explicit eaCOwnerRule(eaCPlotwright* front);
    bool execute(const char* format, eaCData* values) override;
};

class eaCConditionRule : public eaCGrammarRule {
  public:
    explicit eaCConditionRule(eaCPlotwright* front);
    bool execute(const char* format, eaCData* values) override;
};

class eaCActionRule : public eaCGrammarRule {
  public:
    explicit eaCActionRule(eaCPlotwright* front);
    bool execute(const char* format, eaCData* values) override;
};

class eaCTypeRule : public eaCGrammarRule {
  public:
    explicit eaCTypeRule(eaCPlotwright* front);
    bool execute(const char* format, eaCData* values) override;
};

class eaCArbitraryRule : public eaCGrammarRule {
  public:
    explicit eaCArbitraryRule(eaCPlotwright* front);
    bool execute(const char* format, eaCData* values) override;
};

class eaCRangeRule : public eaCGrammarRule {
  public:
    explicit eaCRangeRule(eaCPlotwright* front);
    bool execute(const char* format, eaCData* values) override;
};

class eaCStringRule : public eaCGrammarRule {
  public:
    explicit eaCStringRule(eaCPlotwright* front);
    bool execute(const char* format, eaCData* values) override;
};

class eaCUserlistRule : public eaCGrammarRule {
  public:
    explicit eaCUserlistRule(eaCPlotwright* front);
    bool execute(const char* format, eaCData* values) override;
};

// Registers the nine rules, owned by the parser, in the order the parser tries them: event,
// owner, condition, action, type, arbitrary, range, string, userlist.
void eaAddGrammarRules(eaCParse& parser, eaCPlotwright* front);
