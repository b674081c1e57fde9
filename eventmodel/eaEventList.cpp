// eaCEventList: the event-list block of a level script, written and read.
#include "eaEventList.h"

#include "eaEventScript.h"
#include "eaEventTemplate.h"
#include "eaLibrary.h"
#include "eaPlotwright.h"
#include "oxscript.h"
#include "poArchive.h"
#include "poDynCreate.h"

#include <memory>
#include <string>

namespace {
poNDynCreate::factory<eaCEventList> g_eventListFactory("eaCEventList");

// Answers true on success, whereas saveOwners, saveConditions and saveActions answer true on
// failure, hence the different tests below. The type has to be written first: loadEvent makes the
// event from it and refuses the other known declarations before it.
bool saveEvent(oxCScript* script, eaCEvent* event) {
    eaCEventTemplate* type = event->getType();
    if (!type || !script->writeSymbol(eaSYM_EVENT) || !script->writeBegin() ||
        !eaWriteTextEntry(script, eaSYM_EVENTTYPE, type->getIdent().getIdentString()))
        return false;
    // A null name or description is left out and stays null when the event is read back.
    if (event->getName() && !eaWriteTextEntry(script, eaSYM_EVENTNAME, event->getName()))
        return false;
    if (event->getDescription() &&
        !eaWriteTextEntry(script, eaSYM_DESCRIPTION, event->getDescription()))
        return false;
    if (!eaWriteNumberEntry(script, eaSYM_ORCONDITIONS, event->isLogicalOrConditions() ? 1 : 0) ||
        !eaWriteNumberEntry(script, eaSYM_ONESHOT, event->isOneShot() ? 1 : 0))
        return false;
    // An empty list needs no block, since the constructor already gives the event three empty
    // lists.
    if (event->getOwners()->getNumItems() > 0 && event->saveOwners(script))
        return false;
    if (event->getConditions()->getNumItems() > 0 && event->saveConditions(script))
        return false;
    if (event->getActions()->getNumItems() > 0 && event->saveActions(script))
        return false;
    return script->writeEnd();
}

// "(", one string, ")": true when the tokens are these, the string copied out.
bool readStringList(oxCScript* script, std::string& text) {
    if (script->readTokenType() != oxTOKEN_OPEN || script->readTokenType() != oxTOKEN_STRING)
        return false;
    // Copied before the closing token is read, while the string is still the current token.
    text = script->readString();
    return script->readTokenType() == oxTOKEN_CLOSE;
}

// "(", one number, ")": true when the tokens are these.
bool readNumberList(oxCScript* script, int& value) {
    if (script->readTokenType() != oxTOKEN_OPEN || script->readTokenType() != oxTOKEN_NUMBER)
        return false;
    value = script->readInt();
    return script->readTokenType() == oxTOKEN_CLOSE;
}

// Passes over a parameter list whose "(" was read, up to its matching ")".
bool skipParameterList(oxCScript* script) {
    // Starts at 1 for the "(" already read. For "1 ( 2 ) )" the depth goes 2, 1, 0 and the loop
    // stops after the second ")". The end of the script and an unknown token fail, so an unclosed
    // list cannot loop forever.
    for (int depth = 1; depth > 0;) {
        switch (script->readTokenType()) {
        case oxTOKEN_OPEN:
            ++depth;
            break;
        case oxTOKEN_CLOSE:
            --depth;
            break;
        case oxTOKEN_END:
        case oxTOKEN_UNKNOWN:
            return false;
        default:
            break;
        }
    }
    return true;
}

// The first match wins if two templates share an identifier. The walk moves the cursor of the
// front object's template list.
eaCEventTemplate* findEventTemplate(eaCPlotwright* front, const eaCIdent& ident) {
    for (eaCEventTemplate* t = front->eventTemplates.getFirstItem(); t;
         t = front->eventTemplates.getNextItem())
        if (t->getIdent() == ident)
            return t;
    return nullptr;
}

// One event block whose symbol (18) was read: false on a fault, else the event (complete).
bool loadEvent(oxCScript* script, eaCPlotwright* front, std::unique_ptr<eaCEvent>& event) {
    if (script->readTokenType() != oxTOKEN_OPEN)
        return false;
    oxTokenType token = script->readTokenType();
    // An event block needs declarations.
    if (token == oxTOKEN_CLOSE)
        return false;
    // Each round starts with its declaration's symbol already read in token.
    for (;;) {
        if (token != oxTOKEN_SYMBOL)
            return false;
        switch (script->readSymbol()) {
        case eaSYM_EVENTTYPE: {
            // A second type would replace the event and lose all that was read into it.
            if (event)
                return false;
            std::string text;
            if (!readStringList(script, text))
                return false;
            eaCEventTemplate* type = findEventTemplate(front, eaCIdent(text.c_str()));
            if (!type)
                return false;
            event = std::make_unique<eaCEvent>(type);
            break;
        }
        case eaSYM_EVENTNAME:
        case eaSYM_DESCRIPTION: {
            // The symbol is asked for again while it is still the current token; after
            // readStringList it would be too late.
            const bool isName = script->readSymbol() == eaSYM_EVENTNAME;
            if (!event)
                return false;
            std::string text;
            if (!readStringList(script, text))
                return false;
            // setDescription with a text marks it as not generated, so a generated description
            // comes back from a script as given text.
            if (isName)
                event->setName(text.c_str());
            else
                event->setDescription(text.c_str());
            break;
        }
        case eaSYM_ORCONDITIONS:
        case eaSYM_ONESHOT: {
            // Like isName above, this must be settled before readNumberList moves on.
            const bool isOred = script->readSymbol() == eaSYM_ORCONDITIONS;
            int value = 0;
            if (!event || !readNumberList(script, value))
                return false;
            // Any number but 0 counts as set, so 2 also selects "or". Zero is acted on too and
            // selects the opposite state.
            if (isOred && value)
                event->setLogicalOrConditions();
            else if (isOred)
                event->setLogicalAndConditions();
            else if (value)
                event->setOneShot();
            else
                event->setResettable();
            break;
        }
        case eaSYM_OWNERLIST:
            // The load methods answer true on a fault. They take the whole block up to its ")", so
            // the next token is read below as after any other declaration.
            if (!event || event->loadOwners(script, front))
                return false;
            break;
        case eaSYM_CONDITIONLIST:
            if (!event || event->loadConditions(script, front))
                return false;
            break;
        case eaSYM_ACTIONLIST:
            if (!event || event->loadActions(script, front))
                return false;
            break;
        default:
            // A declaration this reader does not know: skipped, with its parameter list if
            // one follows.
            token = script->readTokenType();
            // Without a "(" the token just read already belongs to what follows: the next
            // declaration or the end of the event.
            if (token == oxTOKEN_OPEN) {
                if (!skipParameterList(script))
                    return false;
                token = script->readTokenType();
            }
            // An event block made up only of unknown declarations has no type and therefore no
            // event, which is a fault.
            if (token == oxTOKEN_CLOSE)
                return event != nullptr;
            // The next token has been read already; going on to the read below would lose it.
            continue;
        }
        token = script->readTokenType();
        if (token == oxTOKEN_CLOSE)
            return event != nullptr;
    }
}

} // namespace

eaCEventList::eaCEventList(unsigned int slots, bool owns, eaAllocator alloc)
    : eaCWrappedList<eaCEvent>(slots, owns, alloc), owner(nullptr) {
    // The base may have made no inner list, as when an archive makes this object. The record does
    // not hold the events, so nothing would fill the list later and it is made here.
    if (!list)
        list = eaMakeWholeList<eaCEvent>(slots, owns, alloc);
}

eaCEventList::~eaCEventList() {
    // The inner list is always this list's own, also when an archive made it.
    delete list;
    // Set to null so that the base destructor, which runs next, finds no list to free again.
    list = nullptr;
}

// Answers true on failure, also for a missing script or list, and stops at the first event that
// cannot be written; the text before it stays in the script.
bool eaCEventList::saveScript(oxCScript* script) {
    if (!script || !list || !script->writeSymbol(eaSYM_EVENTLIST) || !script->writeBegin())
        return true;
    for (eaCEvent* event = list->getFirstItem(); event; event = list->getNextItem())
        if (!saveEvent(script, event))
            return true;
    return !script->writeEnd();
}

// The caller has read the list's symbol, so the "(" comes next. Events are added to the front
// object's list behind those it holds, and the ones read before a fault remain there.
bool eaCEventList::loadScript(oxCScript* script, eaCPlotwright* front) {
    if (!script || !front || script->readTokenType() != oxTOKEN_OPEN)
        return true;
    oxTokenType token = script->readTokenType();
    while (token == oxTOKEN_SYMBOL) {
        std::unique_ptr<eaCEvent> event;
        if (script->readSymbol() != eaSYM_EVENT || !loadEvent(script, front, event))
            return true;
        // An owning list destroys an event it refuses; otherwise it is freed here.
        eaCList<eaCEvent>* target = front->eventList.getList();
        const bool owning = !target || target->isOwning();
        // The unique_ptr lets go before the append, since an owning list may destroy the event and
        // a second delete must not follow.
        eaCEvent* complete = event.release();
        if (!front->eventList.append(complete)) {
            if (!owning)
                delete complete;
            return true;
        }
        token = script->readTokenType();
    }
    // Any token that is no symbol ends the loop, but only ")" closes the list properly; the end of
    // the script, for one, is a failure.
    return token != oxTOKEN_CLOSE;
}

// Only the owner goes into the record. The events themselves are kept by saveScript and
// loadScript.
void eaCEventList::serialize(poCArchive& archive, bool loading) {
    archive.serialize(owner, loading);
}
