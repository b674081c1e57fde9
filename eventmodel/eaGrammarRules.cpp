// The grammar file's rules: each takes its values out in the order of its format and builds
// into the front object's lists. A rule cancels the load (true) when what it builds has no
// place: an undeclared parameter type, a full list, a range that cannot be enumerated.
#include "eaGrammarRules.h"

#include "eaData.h"
#include "eaLibrary.h"
#include "eaPlotwright.h"

namespace {

// Takes the next value out as a text, with null turned into an empty string, so the rules below
// can pass the result on without a null test.
const char* textOf(eaCData* values) {
    const char* text = values->getString();
    return text ? text : "";
}

// The parameter type of the code; an undeclared one is reported with the list of the
// declared types.
eaCParam* declaredType(eaCPlotwright* front, unsigned int code) {
    // The key packs four characters with the first in the lowest byte, as
    // eaCGrammar::getParameterToken packs a parameter's name.
    eaCParam* param = front->params.getParamByKey(code);
    if (!param) {
        // Printed from the lowest byte up, so the code 0x54494E55 reads as UNIT.
        eaErr.ignore("Undefined code (%c%c%c%c)", char(code & 0xFF), char(code >> 8 & 0xFF),
                     char(code >> 16 & 0xFF), char(code >> 24 & 0xFF));
        front->params.dumpList();
    }
    return param;
}

// A logic template of one kind from identifier, name, grammar text and flags.
template <class Template>
bool addLogicTemplate(eaCPlotwright* front, eaCLogicTemplateList& list, eaCData* values) {
    // Every getter call takes out the next value, so the calls must follow the format's order.
    // They stand in separate statements because C++ leaves the evaluation order of function
    // arguments unspecified.
    const eaCIdent ident(values->getIdent());
    const char* name = textOf(values);
    const char* grammarText = textOf(values);
    const unsigned int flags = unsigned(values->getInteger());
    // The grammar counts its tokens on construction: "move $UNIT$ to $ZONE$" gives two of each
    // kind. It looks no type up until getParameterToken walks it, so the grammar itself can be
    // built before its types are declared. The negation turns append's success into the parser's
    // "go on".
    return !list.append(new Template(ident, name, new eaCGrammar(grammarText, front), flags));
}

} // namespace

// In each format below, the fields stand in the order in which the rule's execute takes them out;
// a change to one needs the same change in the other.
eaCEventRule::eaCEventRule(eaCPlotwright* f) : eaCGrammarRule("event", "(%k,%\"s,%d)", f) {}
eaCOwnerRule::eaCOwnerRule(eaCPlotwright* f) : eaCGrammarRule("owner", "(%k,%\"s,%\"s,%d)", f) {}
eaCConditionRule::eaCConditionRule(eaCPlotwright* f)
    : eaCGrammarRule("condition", "(%k,%\"s,%\"s,%d)", f) {}
eaCActionRule::eaCActionRule(eaCPlotwright* f) : eaCGrammarRule("action", "(%k,%\"s,%\"s,%d)", f) {}
eaCTypeRule::eaCTypeRule(eaCPlotwright* f) : eaCGrammarRule("type", "(%k,%\"s,%\"s,%d)", f) {}
eaCArbitraryRule::eaCArbitraryRule(eaCPlotwright* f) : eaCGrammarRule("arbitrary", "(%k)", f) {}
eaCRangeRule::eaCRangeRule(eaCPlotwright* f)
    : eaCGrammarRule("range", "(%k,%d,%d,%d,%d,%d,%\"s,%\"s,%d)", f) {}
eaCStringRule::eaCStringRule(eaCPlotwright* f) : eaCGrammarRule("string", "(%k,%\"s,%d)", f) {}
eaCUserlistRule::eaCUserlistRule(eaCPlotwright* f) : eaCGrammarRule("userlist", "(%k,%k,%d)", f) {}

// Returns true to cancel the load, the reverse of append, which gives false when the event type
// finds no place.
bool eaCEventRule::execute(const char*, eaCData* values) {
    const eaCIdent ident(values->getIdent());
    const char* name = textOf(values);
    const unsigned int flags = unsigned(values->getInteger());
    return !front->eventTemplates.append(new eaCEventTemplate(ident, name, flags));
}

// The three template rules differ only in the class they build and the list they fill;
// addLogicTemplate does the reading for all of them.
bool eaCOwnerRule::execute(const char*, eaCData* values) {
    return addLogicTemplate<eaCOwnerTemplate>(front, front->ownerTemplates, values);
}

bool eaCConditionRule::execute(const char*, eaCData* values) {
    return addLogicTemplate<eaCConditionTemplate>(front, front->conditionTemplates, values);
}

bool eaCActionRule::execute(const char*, eaCData* values) {
    return addLogicTemplate<eaCActionTemplate>(front, front->actionTemplates, values);
}

// The list stays sorted by key after every type, so that the rules after it find it.
bool eaCTypeRule::execute(const char*, eaCData* values) {
    const unsigned int key = values->getIdent();
    const char* name = textOf(values);
    const char* defaultValue = textOf(values);
    const unsigned int flags = unsigned(values->getInteger());
    // A failed append leaves before the sort, with the list's order untouched.
    if (!front->params.append(new eaCParam(key, name, defaultValue, flags)))
        return true;
    front->params.sortByKey();
    return false;
}

// Changes the declared type in place and adds no entry to a list of the front object.
bool eaCArbitraryRule::execute(const char*, eaCData* values) {
    eaCParam* param = declaredType(front, values->getIdent());
    if (!param)
        return true;
    param->setArbitrary();
    return false;
}

// The type is looked up before the other values are taken, so an undeclared code cancels at once
// with those values unread.
bool eaCRangeRule::execute(const char*, eaCData* values) {
    eaCParam* param = declaredType(front, values->getIdent());
    if (!param)
        return true;
    // Five numbers in a row have the same type, so a swapped pair would compile and silently
    // change the range.
    const int first = values->getInteger();
    const int last = values->getInteger();
    const int step = values->getInteger();
    const int lowest = values->getInteger();
    const int highest = values->getInteger();
    const char* prefix = textOf(values);
    const char* suffix = textOf(values);
    const unsigned int flags = unsigned(values->getInteger());
    // addRangeEntry gives false for a range it cannot take, which becomes true here and cancels
    // the load.
    return !param->addRangeEntry(first, last, step, lowest, highest, prefix, suffix, flags);
}

bool eaCStringRule::execute(const char*, eaCData* values) {
    eaCParam* param = declaredType(front, values->getIdent());
    if (!param)
        return true;
    // An empty text is passed on like any other value.
    const char* text = textOf(values);
    const unsigned int flags = unsigned(values->getInteger());
    return !param->addStringEntry(text, flags);
}

// Takes two identifiers in turn: the first finds the declared type, the second names the host's
// list and is not checked here.
bool eaCUserlistRule::execute(const char*, eaCData* values) {
    eaCParam* param = declaredType(front, values->getIdent());
    if (!param)
        return true;
    const unsigned int listIdent = values->getIdent();
    const unsigned int flags = unsigned(values->getInteger());
    return !param->addUserlistEntry(listIdent, front, flags);
}

// Registration order does not decide which types exist: a type entry must come earlier in the
// grammar file than the arbitrary, range, string and userlist entries that extend it, because
// those look it up as they execute.
void eaAddGrammarRules(eaCParse& parser, eaCPlotwright* front) {
    parser.addRule(new eaCEventRule(front));
    parser.addRule(new eaCOwnerRule(front));
    parser.addRule(new eaCConditionRule(front));
    parser.addRule(new eaCActionRule(front));
    parser.addRule(new eaCTypeRule(front));
    parser.addRule(new eaCArbitraryRule(front));
    parser.addRule(new eaCRangeRule(front));
    parser.addRule(new eaCStringRule(front));
    parser.addRule(new eaCUserlistRule(front));
}
