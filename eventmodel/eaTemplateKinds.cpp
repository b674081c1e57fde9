// The kinds of logic template and their lists: default construction, the base-class step of
// their records, and their factories.
#include "eaTemplateKinds.h"

#include "eaLibrary.h"
#include "poArchive.h"
#include "poDynCreate.h"

namespace {
// Each kind and each list is registered with a factory under its class name, and each adds one
// step of its own to the archive record before passing on to its base class. The classes hold no
// data here, so that step is all that sets their records apart.
poNDynCreate::factory<eaCOwnerTemplate> g_ownerTemplateFactory("eaCOwnerTemplate");
poNDynCreate::factory<eaCConditionTemplate> g_conditionTemplateFactory("eaCConditionTemplate");
poNDynCreate::factory<eaCActionTemplate> g_actionTemplateFactory("eaCActionTemplate");
poNDynCreate::factory<eaCOwnerTemplateList> g_ownerListFactory("eaCOwnerTemplateList");
poNDynCreate::factory<eaCConditionTemplateList> g_conditionListFactory("eaCConditionTemplateList");
poNDynCreate::factory<eaCActionTemplateList> g_actionListFactory("eaCActionTemplateList");
} // namespace

eaCOwnerTemplate::eaCOwnerTemplate() : eaCLogicTemplate(Quiet{}) {
    // Called from each kind's own constructor, since the base part is built with the Quiet tag.
    eaReportDefaultConstruction();
}

eaCConditionTemplate::eaCConditionTemplate() : eaCLogicTemplate(Quiet{}) {
    eaReportDefaultConstruction();
}

eaCActionTemplate::eaCActionTemplate() : eaCLogicTemplate(Quiet{}) {
    eaReportDefaultConstruction();
}

void eaCOwnerTemplate::serialize(poCArchive& archive, bool loading) {
    // When serializeBase returns false, the base class's serialize is skipped.
    if (archive.serializeBase(*this, loading))
        eaCLogicTemplate::serialize(archive, loading);
}

void eaCConditionTemplate::serialize(poCArchive& archive, bool loading) {
    // The qualified call matters: a plain serialize would dispatch back to this override and
    // recurse without end.
    if (archive.serializeBase(*this, loading))
        eaCLogicTemplate::serialize(archive, loading);
}

void eaCActionTemplate::serialize(poCArchive& archive, bool loading) {
    if (archive.serializeBase(*this, loading))
        eaCLogicTemplate::serialize(archive, loading);
}

void eaCOwnerTemplateList::serialize(poCArchive& archive, bool loading) {
    // The list's own step comes before the base list's in both directions, so a change to the
    // order affects saving and loading alike.
    if (archive.serializeBase(*this, loading))
        eaCLogicTemplateList::serialize(archive, loading);
}

void eaCConditionTemplateList::serialize(poCArchive& archive, bool loading) {
    if (archive.serializeBase(*this, loading))
        eaCLogicTemplateList::serialize(archive, loading);
}

void eaCActionTemplateList::serialize(poCArchive& archive, bool loading) {
    if (archive.serializeBase(*this, loading))
        eaCLogicTemplateList::serialize(archive, loading);
}
