// The owner, condition and action instances: construction from their templates, the
// base-class step of their records, and their factories.
#include "eaLogicKinds.h"

#include "eaLibrary.h"
#include "eaTemplateKinds.h"
#include "poArchive.h"
#include "poDynCreate.h"

namespace {
poNDynCreate::factory<eaCOwner> g_ownerFactory("eaCOwner");
poNDynCreate::factory<eaCCondition> g_conditionFactory("eaCCondition");
poNDynCreate::factory<eaCAction> g_actionFactory("eaCAction");
} // namespace

// The conversion to eaCLogicTemplate* needs the full definition of the template class, which is
// why eaTemplateKinds.h is included here while the header only declares the names.
eaCOwner::eaCOwner(eaCOwnerTemplate* type) : eaCLogic(type) {}
eaCCondition::eaCCondition(eaCConditionTemplate* type) : eaCLogic(type) {}
eaCAction::eaCAction(eaCActionTemplate* type) : eaCLogic(type) {}

// Goes through Quiet because the default constructor of eaCLogic would make the same report a
// second time.
eaCOwner::eaCOwner() : eaCLogic(Quiet{}) {
    eaReportDefaultConstruction();
}

eaCCondition::eaCCondition() : eaCLogic(Quiet{}) {
    eaReportDefaultConstruction();
}

eaCAction::eaCAction() : eaCLogic(Quiet{}) {
    eaReportDefaultConstruction();
}

void eaCOwner::serialize(poCArchive& archive, bool loading) {
    // The base step comes first in both directions, and the fields follow only when it answers
    // true. The qualified call matters: a plain serialize would dispatch back to this override and
    // recurse without end.
    if (archive.serializeBase(*this, loading))
        eaCLogic::serialize(archive, loading);
}

void eaCCondition::serialize(poCArchive& archive, bool loading) {
    if (archive.serializeBase(*this, loading))
        eaCLogic::serialize(archive, loading);
}

void eaCAction::serialize(poCArchive& archive, bool loading) {
    if (archive.serializeBase(*this, loading))
        eaCLogic::serialize(archive, loading);
}
