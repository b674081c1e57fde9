// eaCPlotwright: the one object through which a host uses the event-script library. It owns
// the vocabulary read from the grammar file (event, owner, condition and action templates,
// parameter types) and the level's event list, loads and saves that list through engine
// scripts, asks the host for the items of user lists through two callbacks, and can pass the
// library's reports on to the host's error object.
//
// Order of use: construct, optionally registerErrorSink, init, then any number of load and
// save calls. A true result of init, load and save means failure.
#pragma once

#include "eaEventList.h"
#include "eaEventTemplate.h"
#include "eaParamList.h"
#include "eaTemplateKinds.h"

#include <cstdint>

class eCError;
class eCErrorSinkCallback;
class oxCScript;

// The host's answers for a user list, named by its four-character identifier (first character
// in the lowest byte): the number of items, and the item text at an index from 0.
using eaUserlistLengthCallback = unsigned int (*)(unsigned int listIdent);
using eaUserlistItemCallback = char* (*)(unsigned int listIdent, unsigned int index);

class eaCPlotwright : public poCPersistence {
  public:
    // The six lists empty; the event list's owner is this object (an archive sets it when it
    // makes the object).
    eaCPlotwright();
    // Removes a registered sink from the library's error object, then destroys the lists.
    ~eaCPlotwright() override;
    eaCPlotwright(const eaCPlotwright&) = delete;
    eaCPlotwright& operator=(const eaCPlotwright&) = delete;

    // Keeps the callbacks and reads the grammar file (searched also in "..\grammar"), adding its
    // declarations to the lists. True when the file was not found or not parsed to its end;
    // what came before the error stays.
    bool init(const char* grammarFileName, eaUserlistLengthCallback userlistLength,
              eaUserlistItemCallback userlistItem);
    void uninit() {}

    // Reads the event list's block, whose symbol the caller took, into the event list.
    bool load(oxCScript* script);
    // Writes the event list's block.
    bool save(oxCScript* script);

    // The host's answers; before init a user list is empty.
    unsigned int getUserlistLength(unsigned int listIdent);
    char* getUserlistItem(unsigned int listIdent, unsigned int index);

    // Passes every later report of the library on to the host's error object, until this
    // object is destroyed.
    void registerErrorSink(eCError* host);

    // The six lists in field order, each embedded (the event list's record is its owner).
    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }

    // The lists are read directly by the event-list reader, the grammars and the rules.
    eaCEventTemplateList eventTemplates;
    eaCOwnerTemplateList ownerTemplates;
    eaCConditionTemplateList conditionTemplates;
    eaCActionTemplateList actionTemplates;
    eaCEventList eventList;
    eaCParamListSearchable params;

  private:
    bool loadGrammarFile(const char* fileName);

    eCErrorSinkCallback* errorSink;
    eaUserlistLengthCallback userlistLength;
    eaUserlistItemCallback userlistItem;
};
