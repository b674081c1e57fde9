// eaCEvent: the generated description, the event's part of the level-script format (its
// owner, condition and action blocks) and its record.
#include "eaEvent.h"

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
poNDynCreate::factory<eaCEvent> g_eventFactory("eaCEvent");

// The symbols of one kind's list block, and whether its faults are reported (owners only; the
// report texts name the owner symbols).
struct LogicBlock {
    int list;
    int item;
    int type;
    int value;
    bool reports;
};
constexpr LogicBlock kOwnerBlock = {eaSYM_OWNERLIST, eaSYM_OWNER, eaSYM_OWNERTYPE,
                                    eaSYM_OWNERPARAMETER, true};
constexpr LogicBlock kConditionBlock = {eaSYM_CONDITIONLIST, eaSYM_CONDITION, eaSYM_CONDITIONTYPE,
                                        eaSYM_CONDITIONPARAMETER, false};
constexpr LogicBlock kActionBlock = {eaSYM_ACTIONLIST, eaSYM_ACTION, eaSYM_ACTIONTYPE,
                                     eaSYM_ACTIONPARAMETER, false};

// The sentence of a condition or action: its template's grammar with each parameter token
// replaced by the instance's value of the next index.
void appendSentence(std::string& out, eaCLogic* logic) {
    // An instance without a template or a grammar adds nothing to the sentence.
    eaCLogicTemplate* type = logic ? logic->getLogicType() : nullptr;
    eaCGrammar* grammar = type ? type->getGrammar() : nullptr;
    if (!grammar)
        return;
    // Counts parameter tokens only, and moves on even when a value is missing, so later values
    // stay with their own tokens. With the grammar "$NUMB$ of $NUMB$" and the values 5 and 9 the
    // result is "5 of 9".
    unsigned int index = 0;
    // The reading position lives in the grammar, which instances of one template share, so one
    // walk has to finish before another starts on the same grammar.
    for (auto t = grammar->getFirstTokenType(); t != eaCGrammar::TT_END;
         t = grammar->getNextTokenType()) {
        if (t == eaCGrammar::TT_TEXT) {
            if (const char* text = grammar->getTextToken()) {
                out += text;
                // getTextToken has already taken the token, so the skipToken below must be passed
                // over; it serves parameters and a text that came back null.
                continue;
            }
        } else if (const dCString* value = logic->getValue(index++)) {
            out += value->get();
        }
        grammar->skipToken();
    }
}

// Writes list ( item ( type ( "IDNT" ) value ( "5" ) ... ) ... ). The type goes before the values
// because loadLogicList refuses a value whose type it has not seen. Answers true on failure, the
// opposite of the script's write calls, and what was written before the failure stays in the
// script.
template <class Instance>
bool saveLogicList(oxCScript* script, eaCList<Instance>* list, const LogicBlock& block) {
    if (!script->writeSymbol(block.list) || !script->writeBegin())
        return true;
    // The walk uses the list's own cursor, so nothing called in the loop may walk the same list.
    for (Instance* item = list->getFirstItem(); item; item = list->getNextItem()) {
        eaCLogicTemplate* type = item->getLogicType();
        if (!type || !script->writeSymbol(block.item) || !script->writeBegin() ||
            !eaWriteTextEntry(script, block.type, type->getIdent().getIdentString()))
            return true;
        for (const dCString* v = item->getFirstValue(); v; v = item->getNextValue())
            if (!eaWriteTextEntry(script, block.value, v->get()))
                return true;
        if (!script->writeEnd())
            return true;
    }
    return !script->writeEnd();
}

// Reports a fault of an owner block (a fixed text) and answers true.
bool fault(const LogicBlock& block, const char* text) {
    // The texts speak of owners, so a fault in a condition or action block is passed up without a
    // report. Answering true lets the reader return the call directly.
    if (block.reports)
        eaErr.ignore("%s", text);
    return true;
}

// Appends to an owning list; an item it refuses is then destroyed by it (a list that does not
// own its items leaves that to the reader). True when appended.
template <class T> bool appendOwned(eaCList<T>* list, T* item) {
    // After a false answer the item is gone in either case, and the caller must not touch it.
    const bool owning = list->isOwning();
    if (list->append(item))
        return true;
    if (!owning)
        delete item;
    return false;
}

// One owner, condition or action list block whose symbol was taken; true on the first fault.
// What is being read when a fault occurs is freed.
template <class Instance, class Template>
bool loadLogicList(oxCScript* script, eaCLogicTemplateList* templates, eaCList<Instance>* target,
                   const LogicBlock& block) {
    if (script->readTokenType() != oxTOKEN_OPEN)
        return fault(block, "Missing '(' after token 'ownerlist'.");
    // From here on token holds the one token read ahead: each round starts with it already read
    // and ends by reading the next.
    oxTokenType token = script->readTokenType();
    // An empty list is valid, while an empty item further down is a fault, since an item needs its
    // type.
    if (token == oxTOKEN_CLOSE)
        return false;
    for (;;) {
        if (token != oxTOKEN_SYMBOL || script->readSymbol() != block.item)
            return fault(
                block, "Invalid declaration made within 'ownerlist' block. Only 'owner' allowed.");
        if (script->readTokenType() != oxTOKEN_OPEN)
            return fault(block, "Missing '(' after token 'owner'.");
        token = script->readTokenType();
        if (token == oxTOKEN_CLOSE)
            return fault(block, "Missing 'ownertype' declaration within 'owner' block.");
        // Every early return below frees the half-read instance through this pointer. Pointer and
        // counts are made anew for each item.
        std::unique_ptr<Instance> instance;
        unsigned int needed = 0, read = 0;
        for (;;) {
            // A token that is no symbol becomes -1, matches neither declaration and ends in the
            // last branch as an invalid one.
            const int symbol = token == oxTOKEN_SYMBOL ? script->readSymbol() : -1;
            if (symbol == block.type) {
                // A second type would throw away the values already stored and change how many are
                // needed.
                if (instance)
                    return fault(block, "More than one owner type defined for one owner.");
                if (script->readTokenType() != oxTOKEN_OPEN)
                    return fault(block, "Missing '(' after token 'ownertype' token.");
                if (script->readTokenType() != oxTOKEN_STRING)
                    return fault(block, "Missing or invalid string after 'ownertype (' tokens.");
                eaCIdent ident(script->readString());
                // The cast gives null for a template of another kind, which is then treated like
                // an unknown identifier. So is every identifier when there is no template list to
                // search.
                Template* type =
                    dynamic_cast<Template*>(templates ? templates->searchByIdent(ident) : nullptr);
                if (!type) {
                    if (block.reports)
                        eaErr.ignore("Invalid ownertype ident: '%s'.", ident.getIdentString());
                    return true;
                }
                instance = std::make_unique<Instance>(type);
                // The grammar decides how many values the item must have: "$NUMB$ and $NUMB$ of
                // $NUMB$" needs 3. Without a grammar none are allowed.
                needed = type->getGrammar() ? type->getGrammar()->getNumParameterTokens() : 0;
                if (script->readTokenType() != oxTOKEN_CLOSE)
                    return fault(block, "Missing ')' after 'ownertype' declaration.");
            } else if (symbol == block.value) {
                if (!instance)
                    return fault(block, "'ownerparameter' token found before 'ownertype' token.");
                // With 3 needed, the values met at read 0, 1 and 2 pass and a fourth is refused
                // before its text is read.
                if (read >= needed)
                    return fault(block, "Too many 'ownerparameter' declarations for this owner.");
                if (script->readTokenType() != oxTOKEN_OPEN)
                    return fault(block, "Missing '(' after token 'ownerparameter'.");
                if (script->readTokenType() != oxTOKEN_STRING)
                    return fault(block, "Missing string after 'ownerparameter (' tokens.");
                // read is both the slot and the count, so values are stored in script order, the
                // order in which appendSentence fills the parameter tokens.
                if (!instance->set(new dCString(script->readString()), read++))
                    return true;
                if (script->readTokenType() != oxTOKEN_CLOSE)
                    return fault(block, "Missing ')' after 'ownerparameter' declaration.");
            } else {
                return fault(block, "Invalid declaration made within 'owner' block. Only "
                                    "'ownertype' and 'ownerparameter' allowed.");
            }
            token = script->readTokenType();
            if (token == oxTOKEN_CLOSE)
                break;
        }
        if (!instance)
            return fault(block, "Missing 'ownertype' declaration within 'owner' block.");
        // Too many values were stopped above, so this catches too few, such as 2 where 3 are
        // needed.
        if (read != needed) {
            if (block.reports)
                eaErr.ignore("This 'owner' block must have %d 'ownerparameter' declarations.",
                             int(needed));
            return true;
        }
        // Ownership leaves the unique_ptr here, before the append, so that a refused item is not
        // destroyed twice.
        if (!appendOwned(target, instance.release()))
            return true;
        token = script->readTokenType();
        if (token == oxTOKEN_CLOSE)
            return false;
    }
}

} // namespace

// A new event joins its conditions with "and" and fires once until told otherwise. The template is
// only pointed to: the destructor does not delete it.
eaCEvent::eaCEvent(eaCEventTemplate* eventType)
    : type(eventType), name(nullptr), description(nullptr), descriptionGenerated(false),
      conditionsOred(false), oneShot(true), owners(new eaCList<eaCOwner>(256, true, eaRealloc)),
      conditions(new eaCList<eaCCondition>(256, true, eaRealloc)),
      actions(new eaCList<eaCAction>(256, true, eaRealloc)) {}

eaCEvent::eaCEvent()
    : type(nullptr), name(nullptr), description(nullptr), descriptionGenerated(false),
      conditionsOred(false), oneShot(true), owners(nullptr), conditions(nullptr), actions(nullptr) {
    eaReportDefaultConstruction();
    // While an archive makes the event the three lists stay null, for serialize to fill through
    // takeList. Otherwise they are made at once, because setDescription and the script methods use
    // them without a null check.
    if (dyn)
        return;
    owners = new eaCList<eaCOwner>(256, true, eaRealloc);
    conditions = new eaCList<eaCCondition>(256, true, eaRealloc);
    actions = new eaCList<eaCAction>(256, true, eaRealloc);
}

eaCEvent::~eaCEvent() {
    // As in eaCArray, nothing is released while dyn is set.
    if (dyn)
        return;
    delete[] name;
    delete[] description;
    delete conditions;
    delete actions;
    delete owners;
}

void eaCEvent::setName(const char* text) {
    eaReplaceText(name, text);
}

// Text given from outside clears the flag; the form without an argument sets it, so the flag tells
// which of the two wrote the description last.
void eaCEvent::setDescription(const char* text) {
    eaReplaceText(description, text);
    descriptionGenerated = false;
}

// Builds the text from the templates and the current values, so it does not follow later changes
// until called again. A one-shot event with conditions "a" and "b" and action "c" gives "The first
// time a and b then c"; without conditions it gives "At the start then c", whatever oneShot says.
void eaCEvent::setDescription() {
    std::string text;
    if (conditions->getNumItems() == 0)
        text = "At the start";
    else
        text = oneShot ? "The first time " : "Every time ";
    bool first = true;
    for (eaCCondition* c = conditions->getFirstItem(); c; c = conditions->getNextItem()) {
        if (!first)
            text += conditionsOred ? " or " : " and ";
        first = false;
        appendSentence(text, c);
    }
    text += " then ";
    first = true;
    for (eaCAction* a = actions->getFirstItem(); a; a = actions->getNextItem()) {
        if (!first)
            text += " and ";
        first = false;
        appendSentence(text, a);
    }
    eaReplaceText(description, text.c_str());
    descriptionGenerated = true;
}

// This and the two methods below answer true on failure. They write the block even for an empty
// list; saveEvent leaves such a list out before calling.
bool eaCEvent::saveOwners(oxCScript* script) {
    return saveLogicList(script, owners, kOwnerBlock);
}

bool eaCEvent::saveConditions(oxCScript* script) {
    return saveLogicList(script, conditions, kConditionBlock);
}

bool eaCEvent::saveActions(oxCScript* script) {
    return saveLogicList(script, actions, kActionBlock);
}

// The list's symbol must be the token just read, as reading goes on with its "(". Without a front
// object there are no templates, so only an empty list can load. Items read before a fault stay in
// the event.
bool eaCEvent::loadOwners(oxCScript* script, eaCPlotwright* front) {
    return loadLogicList<eaCOwner, eaCOwnerTemplate>(
        script, front ? &front->ownerTemplates : nullptr, owners, kOwnerBlock);
}

bool eaCEvent::loadConditions(oxCScript* script, eaCPlotwright* front) {
    return loadLogicList<eaCCondition, eaCConditionTemplate>(
        script, front ? &front->conditionTemplates : nullptr, conditions, kConditionBlock);
}

bool eaCEvent::loadActions(oxCScript* script, eaCPlotwright* front) {
    return loadLogicList<eaCAction, eaCActionTemplate>(
        script, front ? &front->actionTemplates : nullptr, actions, kActionBlock);
}

namespace {
// An owned list read by reference: kept when this event is its first owner, else an empty one
// takes its place, so that an event always has its three lists.
template <class T> void takeList(poCArchive& archive, eaCList<T>*& field, bool loading) {
    if (!loading) {
        archive.serialize(field, false);
        return;
    }
    // Read into a local pointer so that the list the event already holds can still be deleted.
    eaCList<T>* read = nullptr;
    archive.serialize(read, true);
    delete field;
    // A list claimed by another owner must not be kept, or two events would delete the same one.
    field = read && archive.claim(read) ? read : new eaCList<T>(256, true, eaRealloc);
}
} // namespace

// The order of these calls is the layout of the record, and one sequence serves reading and
// writing, so a change here changes both.
void eaCEvent::serialize(poCArchive& archive, bool loading) {
    archive.serialize(type, loading);
    eaSerializeText(archive, name, loading);
    eaSerializeText(archive, description, loading);
    archive.serialize(descriptionGenerated, loading);
    takeList(archive, owners, loading);
    takeList(archive, conditions, loading);
    takeList(archive, actions, loading);
}
