// eaCEventTemplate: its name, record and factory, and the factory of its list.
#include "eaEventTemplate.h"

#include "eaLibrary.h"
#include "poArchive.h"
#include "poDynCreate.h"

namespace {
// Static initialization registers both factories under these names.
poNDynCreate::factory<eaCEventTemplate> g_eventTemplateFactory("eaCEventTemplate");
poNDynCreate::factory<eaCEventTemplateList> g_eventTemplateListFactory("eaCEventTemplateList");
} // namespace

eaCEventTemplate::eaCEventTemplate(const eaCIdent& templateIdent, const char* templateName,
                                   unsigned int templateFlags)
    : ident(templateIdent), name(eaCopyText(templateName)), flags(templateFlags) {}

// The null name is what the destructor and a loading serialize find if nothing has set it yet.
eaCEventTemplate::eaCEventTemplate() : ident(0u), name(nullptr), flags(0) {
    eaErr.ignoreIf(!dyn, "Default constructor only for use by serialization");
}

eaCEventTemplate::~eaCEventTemplate() {
    // With dyn set the name is not freed here.
    if (dyn)
        return;
    delete[] name;
    name = nullptr;
}

void eaCEventTemplate::setName(const char* text) {
    eaReplaceText(name, text);
}

// Saving and loading share this one sequence, so its order is the record's layout: moving a line
// would make existing archives load wrongly.
void eaCEventTemplate::serialize(poCArchive& archive, bool loading) {
    archive.serialize(ident, loading);
    eaSerializeText(archive, name, loading);
    archive.serialize(flags, loading);
}
