// eaCLogic: the default values taken from the template's grammar, the value slots and the
// record.
#include "eaLogic.h"

#include "eaGrammar.h"
#include "eaLibrary.h"
#include "eaLogicTemplate.h"
#include "eaParam.h"
#include "poArchive.h"
#include "poDynCreate.h"

namespace {
poNDynCreate::factory<eaCLogic> g_logicFactory("eaCLogic");

// Runs before the body of the constructor, to size the array; a null type or one without a grammar
// gives 0 slots.
unsigned int slotsOf(eaCLogicTemplate* type) {
    const eaCGrammar* grammar = type ? type->getGrammar() : nullptr;
    return grammar ? grammar->getNumParameterTokens() : 0;
}
} // namespace

eaCLogic::eaCLogic(eaCLogicTemplate* type)
    : logicType(type), values(slotsOf(type), true, eaRealloc) {
    eaCGrammar* grammar = type ? type->getGrammar() : nullptr;
    if (!grammar)
        return;
    unsigned int slot = 0;
    // The grammar itself holds the position of this walk, so nothing inside the loop may start
    // another walk of it. Each pass consumes its token exactly once, by skipToken or
    // getParameterToken, before the next type is asked for.
    for (auto t = grammar->getFirstTokenType(); t != eaCGrammar::TT_END;
         t = grammar->getNextTokenType()) {
        if (t != eaCGrammar::TT_PARAMETER) {
            grammar->skipToken();
            continue;
        }
        // An undeclared type gives an empty text, so that later values keep their slots.
        const eaCParam* param = grammar->getParameterToken();
        const char* value = param && param->getDefault() ? param->getDefault() : "";
        // The slot number advances for parameter tokens alone: text, parameter, text, parameter
        // fills slots 0 and 1. The array owns the new string.
        values.set(new dCString(value), slot++);
    }
}

eaCLogic::eaCLogic(Quiet) : logicType(nullptr), values(256, true, eaRealloc) {}

// Delegates to the silent constructor and then reports, so that derived classes can use the former
// and report once themselves.
eaCLogic::eaCLogic() : eaCLogic(Quiet{}) {
    eaReportDefaultConstruction();
}

bool eaCLogic::set(dCString* value, unsigned int index) {
    return values.set(value, index);
}

void eaCLogic::remove(unsigned int index) {
    values.remove(index);
}

void eaCLogic::clear() {
    values.clear();
}

dCString* eaCLogic::getValue(unsigned int index) {
    return values.getItem(index);
}

unsigned int eaCLogic::getNumValues() {
    return values.getNumItems();
}

// The position is kept in the array, so two walks over one instance cannot be nested.
dCString* eaCLogic::getFirstValue() {
    return values.getFirstItem();
}

dCString* eaCLogic::getNextValue() {
    return values.getNextItem();
}

void eaCLogic::serialize(poCArchive& archive, bool loading) {
    // The template is only referred to: it is neither claimed here nor deleted with the instance,
    // as many instances may share one.
    archive.serialize(logicType, loading);
    archive.serialize(values, loading);
}
