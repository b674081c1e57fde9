// eaCLogicTemplate and its list: ownership of name and grammar, the record, the search.
#include "eaLogicTemplate.h"

#include "eaLibrary.h"
#include "poArchive.h"
#include "poDynCreate.h"

namespace {
poNDynCreate::factory<eaCLogicTemplate> g_logicTemplateFactory("eaCLogicTemplate");
poNDynCreate::factory<eaCLogicTemplateList> g_logicTemplateListFactory("eaCLogicTemplateList");
} // namespace

eaCLogicTemplate::eaCLogicTemplate(const eaCIdent& templateIdent, const char* templateName,
                                   eaCGrammar* templateGrammar, unsigned int templateFlags)
    : ident(templateIdent), name(eaCopyText(templateName)), grammar(templateGrammar),
      flags(templateFlags) {}

// The suffix in 0u selects the constructor from a code; a plain 0 would be ambiguous, since it
// converts equally well to a null const char*.
eaCLogicTemplate::eaCLogicTemplate(Quiet) : ident(0u), name(nullptr), grammar(nullptr), flags(0) {}

eaCLogicTemplate::eaCLogicTemplate() : eaCLogicTemplate(Quiet{}) {
    eaReportDefaultConstruction();
}

eaCLogicTemplate::~eaCLogicTemplate() {
    // While dyn is set the name and the grammar are left alone; only the embedded members are
    // still destroyed.
    if (dyn)
        return;
    delete[] name;
    delete grammar;
}

void eaCLogicTemplate::setName(const char* text) {
    eaReplaceText(name, text);
}

void eaCLogicTemplate::serialize(poCArchive& archive, bool loading) {
    archive.serialize(ident, loading);
    eaSerializeText(archive, name, loading);
    // Reading into a local keeps the old grammar at hand, so that it can be deleted once the new
    // one is known. If both are the same object nothing is deleted, since that would destroy the
    // grammar just read.
    eaCGrammar* read = grammar;
    archive.serialize(read, loading);
    if (loading && read != grammar) {
        // The template owns its grammar: one that another owner claimed first is not kept.
        delete grammar;
        grammar = archive.claim(read) ? read : nullptr;
    }
    archive.serialize(flags, loading);
}

eaCLogicTemplate* eaCLogicTemplateList::searchByIdent(const eaCIdent& wanted) {
    const unsigned int code = wanted.getIdent();
    // The search moves the list's cursor, so a caller in the middle of its own walk over this list
    // loses its place.
    for (eaCLogicTemplate* t = getFirstItem(); t; t = getNextItem())
        if (t->getIdent().getIdent() == code)
            return t;
    return nullptr;
}
