// eaCPlotwright: loading the grammar file through the nine rules, the event list's script
// entry points, the host's user lists and error sink, and the record.
#include "eaPlotwright.h"

#include "eErrorSink.h"
#include "eaGrammarRules.h"
#include "eaLibrary.h"
#include "eaParse.h"
#include "poArchive.h"
#include "poDynCreate.h"

namespace {
// Grammar text runs through a temporary parser whose rules fill this object's lists; loading a
// script then hands the event list this object, so that its reader can reach them. The host's
// callbacks are only stored here and are asked on demand. At most one error sink is held at a
// time.
poNDynCreate::factory<eaCPlotwright> g_plotwrightFactory("eaCPlotwright");
} // namespace

eaCPlotwright::eaCPlotwright()
    : errorSink(nullptr), userlistLength(nullptr), userlistItem(nullptr) {
    if (!dyn)
        eventList.setOwner(this);
}

eaCPlotwright::~eaCPlotwright() {
    if (errorSink)
        eaErr.removeSink(errorSink);
    errorSink = nullptr;
}

bool eaCPlotwright::init(const char* grammarFileName, eaUserlistLengthCallback lengthCallback,
                         eaUserlistItemCallback itemCallback) {
    // Stored before parsing starts, and kept even when the grammar file fails to load.
    userlistLength = lengthCallback;
    userlistItem = itemCallback;
    return loadGrammarFile(grammarFileName);
}

bool eaCPlotwright::loadGrammarFile(const char* fileName) {
    // The parser owns its rules, so they are deleted on return, while the declarations they added
    // stay in the lists.
    eaCParse parser(true);
    eaAddGrammarRules(parser, this);
    return parser.parse(fileName);
}

bool eaCPlotwright::load(oxCScript* script) {
    return eventList.loadScript(script, this);
}

bool eaCPlotwright::save(oxCScript* script) {
    return eventList.saveScript(script);
}

unsigned int eaCPlotwright::getUserlistLength(unsigned int listIdent) {
    return userlistLength ? userlistLength(listIdent) : 0;
}

char* eaCPlotwright::getUserlistItem(unsigned int listIdent, unsigned int index) {
    return userlistItem ? userlistItem(listIdent, index) : nullptr;
}

void eaCPlotwright::registerErrorSink(eCError* host) {
    // A second registration replaces the first, so that no sink outlives this object.
    if (errorSink)
        eaErr.removeSink(errorSink);
    // Cleared before the early returns: after a null host or a refused sink, the destructor has
    // nothing to remove.
    errorSink = nullptr;
    if (!host)
        return;
    eCErrorSinkCallback* sink = new eCErrorSinkCallback(host);
    // Only a refused sink is deleted here; an accepted one is given up through removeSink.
    if (!eaErr.addSink(sink, true)) {
        delete sink;
        return;
    }
    errorSink = sink;
}

void eaCPlotwright::serialize(poCArchive& archive, bool loading) {
    // Saving and loading share these calls, so reordering them makes existing archives unreadable.
    // The sink and callbacks are not archived.
    archive.serialize(eventTemplates, loading);
    archive.serialize(ownerTemplates, loading);
    archive.serialize(conditionTemplates, loading);
    archive.serialize(actionTemplates, loading);
    archive.serialize(eventList, loading);
    archive.serialize(params, loading);
}
