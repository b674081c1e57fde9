// The front object: grammar files through init (every rule kind, the undefined-type cancel,
// duplicate types, capital keywords, missing and empty files, full lists), the host's user
// lists and error sink, and the archive record of the vocabulary.
#include "capturesink.h"
#include "eaLibrary.h"
#include "eaPlotwright.h"
#include "plotwrighttest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Lists a type's values over all its entries, copied as they come because the next value may
// overwrite the last. The pointer must not be null; the callers pass types that their grammar
// declares. The limit of 100 ends an enumeration that would not stop by itself.
std::vector<std::string> offered(eaCParam* p) {
    std::vector<std::string> out;
    for (char* v = p->getFirstEntry(); v && out.size() < 100; v = p->getNextEntry())
        out.push_back(v);
    return out;
}

// Serves the template lists, whose items give an identifier object. It moves the list's own
// current position, so the list cannot be const and must not be in the middle of another
// enumeration.
template <class L> std::vector<std::string> idents(L& list) {
    std::vector<std::string> out;
    for (auto* t = list.getFirstItem(); t; t = list.getNextItem())
        out.push_back(t->getIdent().getIdentString());
    return out;
}

// Parameter types give their key as a plain number, so it goes through eaCIdent to become four
// letters again. The result shows the order in which the list holds the types.
std::vector<std::string> keys(eaCParamList& list) {
    std::vector<std::string> out;
    for (eaCParam* p = list.getFirstItem(); p; p = list.getNextItem())
        out.push_back(eaCIdent(p->getIdent()).getIdentString());
    return out;
}

} // namespace

// Loads one grammar that uses each kind of rule and follows every declaration to the list it
// belongs in. The templates keep the order of the file, while the types are sorted by key for the
// search.
TEST(eaCPlotwright, AGrammarFileBuildsEveryDeclaration) {
    eaCPlotwright front;
    TestHost::lists = {{code("ULST"), {"Jeep", "Boat"}}};
    CaptureSink sink(eaErr);
    // False is success. Together with the empty sink it shows that the grammar was read to its end
    // without a complaint.
    ASSERT_FALSE(initFront(front, kTestGrammar));
    EXPECT_TRUE(sink.reports.empty());
    EXPECT_EQ(idents(front.eventTemplates), (std::vector<std::string>{"WINS", "LOSE"}));
    EXPECT_STREQ(front.eventTemplates.getItem(1)->getName(), "Lose the level");
    EXPECT_EQ(front.eventTemplates.getItem(1)->getFlags(), 2u);
    EXPECT_EQ(idents(front.ownerTemplates), (std::vector<std::string>{"ALLP", "PLYR", "PAIR"}));
    EXPECT_EQ(idents(front.conditionTemplates), (std::vector<std::string>{"TIME", "HASO", "ALWY"}));
    EXPECT_EQ(idents(front.actionTemplates), (std::vector<std::string>{"TEXT", "WINL"}));
    eaCLogicTemplate* has = front.conditionTemplates.getItem(1);
    EXPECT_STREQ(has->getName(), "Has objects");
    EXPECT_STREQ(has->getGrammar()->getGrammar(), "player $PNUM$ has $COUN$ $UNIT$");
    // Each grammar text points back to the front object that declared it; an archive has to
    // restore this link as well.
    EXPECT_EQ(has->getGrammar()->getOwner(), &front);
    EXPECT_EQ(has->getFlags(), 4u);
    const auto* owner = front.ownerTemplates.getItem(0);
    const auto* action = front.actionTemplates.getItem(0);
    // typeid of a dereferenced pointer to a polymorphic object gives the real class. The lists
    // hand out base pointers, so this checks that each rule made its own kind of template.
    EXPECT_EQ(typeid(*owner), typeid(eaCOwnerTemplate));
    EXPECT_EQ(typeid(*has), typeid(eaCConditionTemplate));
    EXPECT_EQ(typeid(*action), typeid(eaCActionTemplate));
    // Types sorted by key (the fourth character is the highest byte); entries in file order.
    EXPECT_EQ(keys(front.params),
              (std::vector<std::string>{"PNUM", "COUN", "SECS", "UNIT", "TEXT"}));
    eaCParam* unit = front.params.getParamByKey(code("UNIT"));
    ASSERT_NE(unit, nullptr);
    EXPECT_STREQ(unit->getName(), "Unit");
    EXPECT_STREQ(unit->getDefault(), "Tank");
    // Three entries give four values below, because the user list alone supplies Jeep and Boat.
    ASSERT_EQ(unit->getNumEntries(), 3u);
    EXPECT_EQ(unit->getEntry(0)->getType(), PARAM_ENTRY_USERLIST);
    EXPECT_EQ(unit->getEntry(2)->getFlags(), 6u);
    EXPECT_EQ(offered(unit), (std::vector<std::string>{"Jeep", "Boat", "Tank", "Robot"}));
    EXPECT_EQ(offered(front.params.getParamByKey(code("COUN"))),
              (std::vector<std::string>{"1", "4", "7", "10"}));
    EXPECT_EQ(offered(front.params.getParamByKey(code("SECS"))).front(), "10 s");
    EXPECT_TRUE(front.params.getParamByKey(code("TEXT"))->isArbitrary());
    // The arbitrary rule marks the type it names and leaves the others as they were.
    EXPECT_FALSE(unit->isArbitrary());
    TestHost::lists.clear();
}

// An entry is attached to its type while the file is being read, so the type has to be declared
// further up. Otherwise the rule reports the unknown key, dumps the types known so far and
// cancels, after which the parser adds its two closing reports.
TEST(eaCPlotwright, AnEntryBeforeItsTypeCancelsTheLoad) {
    struct Case {
        const char* name;
        const char* grammar;
        std::vector<std::string> reports; // %F: the file name
        size_t typesLeft;
    };
    // The second case declares SECS before PNUM, yet the dump lists PNUM first: the types are kept
    // sorted while the file is still being read. The columns point just past the cancelled entry:
    // "string(UNIT,\"Tank\",0)" has 21 characters, hence column 22.
    const Case cases[] = {
        {"no type declared yet",
         "event(WINS,\"Win\",0)\nstring(UNIT,\"Tank\",0)\nevent(LOSE,\"Lose\",0)",
         {"Undefined code (UNIT)", "Cancelled whilst parsing \"string\" rule.",
          "Parse Error: %F Row 2, Col 22, Error THE RULE CANCELLED PARSING"},
         0},
        {"other types declared",
         "type(SECS,\"Seconds\",\"1\",0)\ntype(PNUM,\"Player\",\"1\",0)\n"
         "range(UNIT,1,2,1,1,2,\"\",\"\",0)",
         {"Undefined code (UNIT)", "Entry 0: ident PNUM name Player",
          "Entry 1: ident SECS name Seconds", "Cancelled whilst parsing \"range\" rule.",
          "Parse Error: %F Row 3, Col 30, Error THE RULE CANCELLED PARSING"},
         2},
        {"arbitrary",
         "arbitrary(TEXT)",
         {"Undefined code (TEXT)", "Cancelled whilst parsing \"arbitrary\" rule.",
          "Parse Error: %F Row 1, Col 16, Error THE RULE CANCELLED PARSING"},
         0},
        {"userlist",
         "userlist(UNIT,ULST,0)",
         {"Undefined code (UNIT)", "Cancelled whilst parsing \"userlist\" rule.",
          "Parse Error: %F Row 1, Col 22, Error THE RULE CANCELLED PARSING"},
         0},
    };
    for (const Case& c : cases) {
        eaCPlotwright front;
        // The path is needed for the expected reports, so the file is written here and init() is
        // called directly instead of through initFront().
        const std::string file = writeUserFile("early.txt", c.grammar);
        CaptureSink sink(eaErr);
        EXPECT_TRUE(front.init(file.c_str(), TestHost::length, TestHost::item)) << c.name;
        std::vector<std::string> expected;
        for (std::string r : c.reports) {
            const size_t at = r.find("%F");
            if (at != std::string::npos)
                r.replace(at, 2, file);
            expected.push_back(r);
        }
        EXPECT_EQ(sink.messages(), expected) << c.name;
        // A failed load is not rolled back: types declared before the error remain, so a caller
        // that goes on after a failure works with part of a vocabulary.
        EXPECT_EQ(front.params.getNumItems(), c.typesLeft) << c.name;
        // What came before the error stays; nothing after it is read.
        EXPECT_EQ(front.eventTemplates.getNumItems(),
                  std::string(c.name) == "no type declared yet" ? 1u : 0u);
    }
}

// Nothing refuses a second type with a key already in use, and the search may return either one,
// since equal keys have no fixed order between them. Code must not count on the first or the last
// declaration winning.
TEST(eaCPlotwright, TwoTypesOfOneKeyBothStay) {
    eaCPlotwright front;
    ASSERT_FALSE(initFront(front, "type(UNIT,\"first\",\"\",0) type(UNIT,\"second\",\"\",0)"));
    EXPECT_EQ(front.params.getNumItems(), 2u);
    eaCParam* found = front.params.getParamByKey(code("UNIT"));
    ASSERT_NE(found, nullptr);
    EXPECT_TRUE(std::string(found->getName()) == "first" ||
                std::string(found->getName()) == "second");
}

// Case is ignored for each of the keywords used here, and the rules do their work as usual: the
// RANGE entry finds the type declared by Type. Entries may also share a line.
TEST(eaCPlotwright, KeywordsInCapitalsAreAccepted) {
    eaCPlotwright front;
    ASSERT_FALSE(initFront(front, "EVENT(WINS,\"Win\",0) Type(NUMB,\"n\",\"1\",0) "
                                  "RANGE(NUMB,1,3,1,1,3,\"\",\"\",0) Action(WINL,\"w\",\"x\",0)"));
    EXPECT_EQ(front.eventTemplates.getNumItems(), 1u);
    EXPECT_EQ(front.actionTemplates.getNumItems(), 1u);
    EXPECT_EQ(offered(front.params.getParamByKey(code("NUMB"))),
              (std::vector<std::string>{"1", "2", "3"}));
}

// An empty file is a valid grammar that declares nothing, so init() succeeds; a file that cannot
// be found makes it fail.
TEST(eaCPlotwright, AMissingFileIsReportedAndAnEmptyOneReadsNothing) {
    {
        // The block ends the first front object and its sink before the second part begins.
        eaCPlotwright front;
        CaptureSink sink(eaErr);
        EXPECT_TRUE(front.init("no-such-grammar.txt", TestHost::length, TestHost::item));
        EXPECT_EQ(sink.messages(),
                  (std::vector<std::string>{
                      "Grammar file \"no-such-grammar.txt\" not found.",
                      "Parse Error: no-such-grammar.txt Row 1, Col 1, Error FILE NOT FOUND"}));
    }
    eaCPlotwright front;
    EXPECT_FALSE(initFront(front, ""));
    EXPECT_EQ(front.eventTemplates.getNumItems(), 0u);
    EXPECT_EQ(front.ownerTemplates.getNumItems(), 0u);
    EXPECT_EQ(front.conditionTemplates.getNumItems(), 0u);
    EXPECT_EQ(front.actionTemplates.getNumItems(), 0u);
    EXPECT_EQ(front.params.getNumItems(), 0u);
    EXPECT_EQ(front.eventList.getNumItems(), 0u);
}

// init() does not empty the lists, so a vocabulary can be put together from several files, and the
// templates keep the order in which the files were loaded.
TEST(eaCPlotwright, ASecondInitAddsToTheLists) {
    eaCPlotwright front;
    ASSERT_FALSE(initFront(front, "event(WINS,\"Win\",0)", "one.txt"));
    ASSERT_FALSE(initFront(front, "event(LOSE,\"Lose\",0)", "two.txt"));
    EXPECT_EQ(idents(front.eventTemplates), (std::vector<std::string>{"WINS", "LOSE"}));
}

// Each list and each type's entries hold 255 items. One more makes the rule cancel the load,
// instead of leaving a vocabulary that silently lacks a declaration. A range with a step of 0 ends
// in the same way.
TEST(eaCPlotwright, WhatHasNoPlaceCancelsTheLoad) {
    // Repeats one line n times with a different identifier each time. The format must contain
    // exactly one %s, and a line has to fit the 128 characters, or snprintf would cut it.
    auto many = [](const char* format, int n) {
        std::string text;
        char line[128];
        for (int i = 0; i < n; ++i) {
            // Writes i in base 26 with the letters A to Z and a fixed X to make up four
            // characters: 0 gives AAAX, 27 gives ABBX and 255 gives AJVX. The identifiers differ,
            // so it is the number of items that fills the list and not a repeated key.
            const char id[5] = {char('A' + i / 26 / 26 % 26), char('A' + i / 26 % 26),
                                char('A' + i % 26), 'X', 0};
            std::snprintf(line, sizeof line, format, id);
            text += line;
        }
        return text;
    };
    struct Case {
        const char* name;
        std::string grammar;
        const char* keyword;
    };
    const Case cases[] = {
        {"a 256th event", many("event(%s,\"e\",0)\n", 256), "event"},
        {"a 256th owner", many("owner(%s,\"o\",\"\",0)\n", 256), "owner"},
        {"a 256th condition", many("condition(%s,\"c\",\"\",0)\n", 256), "condition"},
        {"a 256th action", many("action(%s,\"a\",\"\",0)\n", 256), "action"},
        {"a 256th type", many("type(%s,\"t\",\"\",0)\n", 256), "type"},
        {"a 256th entry", "type(UNIT,\"u\",\"\",0)\n" + many("string(UNIT,\"%s\",0)\n", 256),
         "string"},
        {"a step of 0", "type(NUMB,\"n\",\"\",0)\nrange(NUMB,1,10,0,1,10,\"\",\"\",0)", "range"},
    };
    for (const Case& c : cases) {
        eaCPlotwright front;
        CaptureSink sink(eaErr);
        EXPECT_TRUE(initFront(front, c.grammar)) << c.name;
        // The refusal itself, the rule's cancel and the parser's closing line. The first text
        // differs from case to case, so its level is checked instead.
        ASSERT_EQ(sink.reports.size(), 3u) << c.name;
        EXPECT_EQ(sink.reports[0].level, 5) << c.name;
        EXPECT_EQ(sink.reports[1].message,
                  "Cancelled whilst parsing \"" + std::string(c.keyword) + "\" rule.")
            << c.name;
    }
}

// Follows a user list from the host through the front object into a type. Before init() there are
// no callbacks, and the answers are a length of 0 and a null item.
TEST(eaCPlotwright, UserListsComeFromTheHostsCallbacks) {
    eaCPlotwright front;
    EXPECT_EQ(front.getUserlistLength(code("THRE")), 0u);
    EXPECT_EQ(front.getUserlistItem(code("THRE"), 0), nullptr);
    ASSERT_FALSE(initFront(front, "type(UNIT,\"u\",\"\",0) userlist(UNIT,THRE,0)"));
    // Set after the load on purpose: the grammar stores just the key, so a list filled later is
    // still seen.
    TestHost::lists = {{code("THRE"), {"a", "b", "c"}}};
    EXPECT_EQ(front.getUserlistLength(code("THRE")), 3u);
    EXPECT_STREQ(front.getUserlistItem(code("THRE"), 2), "c");
    EXPECT_EQ(front.getUserlistLength(code("NONE")), 0u);
    EXPECT_EQ(offered(front.params.getParamByKey(code("UNIT"))),
              (std::vector<std::string>{"a", "b", "c"}));
    // The key stays and its list becomes empty, so the type offers nothing and refuses "a", which
    // it would have accepted a moment before.
    TestHost::lists[code("THRE")].clear();
    EXPECT_TRUE(offered(front.params.getParamByKey(code("UNIT"))).empty());
    char text[] = "a";
    EXPECT_EQ(front.params.getParamByKey(code("UNIT"))->validateString(text), nullptr);
    TestHost::lists.clear();
}

// Reports go to eaErr, and registerErrorSink() has them passed on to an object of the host's. That
// link has to end with the front object, because eaErr outlives it and would otherwise keep
// pointing at a host object that may be gone.
TEST(eaCPlotwright, ARegisteredSinkReceivesReportsUntilTheFrontObjectIsDestroyed) {
    // Declared outside the block, so that it still exists when the front object takes itself off
    // eaErr.
    eCError host("host");
    CaptureSink hostSink(host);
    {
        eaCPlotwright front;
        front.registerErrorSink(&host);
        // Null callbacks do no harm here: the file is missing, so no user list is ever asked for.
        front.init("no-such-grammar.txt", nullptr, nullptr);
        ASSERT_EQ(hostSink.reports.size(), 2u);
        EXPECT_EQ(hostSink.reports[0].message, "Grammar file \"no-such-grammar.txt\" not found.");
        EXPECT_EQ(hostSink.reports[0].level, 5);
        EXPECT_EQ(hostSink.reports[0].source, "eaParse");
        // A second registration replaces the first: still one copy of each report.
        front.registerErrorSink(&host);
        // An identifier of three letters makes a report, which is all this object is created for.
        // The count goes from 2 to 3; with the host registered twice it would be 4.
        eaCIdent("abc");
        EXPECT_EQ(hostSink.reports.size(), 3u);
    }
    // The same report again, now without a front object: the count stays at 3 because nothing
    // passes it on any more.
    eaCIdent("abc");
    EXPECT_EQ(hostSink.reports.size(), 3u);
    EXPECT_EQ(eaErr.getNumSinks(), 0);
}

// Writes a front object and then a single event to archives, and checks what comes back. Links
// between objects have to be restored as links, so many checks compare pointers and not contents.
// Some things are left out of the records, and those are checked to be in the state of a new
// object.
TEST(eaCPlotwright, TheVocabularyReadsBackFromAnArchive) {
    eaCPlotwright* front = new eaCPlotwright;
    ASSERT_FALSE(initFront(*front, kTestGrammar));
    // The list hands out the base class, while a condition needs a condition template. The cast
    // checks the class at run time and gives null for another kind.
    eaCCondition* condition =
        new eaCCondition(dynamic_cast<eaCConditionTemplate*>(front->conditionTemplates.getItem(1)));
    eaCEvent* event = new eaCEvent(front->eventTemplates.getItem(0));
    // Both flags are moved away from a new event's values, so the checks at the end can tell a
    // restored flag from a default one.
    event->setLogicalOrConditions();
    event->setResettable();
    event->setName("named");
    event->getConditions()->append(condition);
    // Without a text the description is generated, which is why it comes after the condition has
    // been appended. The event read back still counts as having a generated description.
    event->setDescription();
    front->eventList.append(event);
    // An enumeration leaves a current entry behind.
    front->params.getParamByKey(code("COUN"))->getFirstEntry();

    // Receives the reason when reading fails, and is printed with the failed check.
    std::string error;
    eaCPlotwright* read = readArchive<eaCPlotwright>(writeArchive(front), &error);
    ASSERT_NE(read, nullptr) << error;
    EXPECT_EQ(idents(read->eventTemplates), idents(front->eventTemplates));
    EXPECT_EQ(idents(read->ownerTemplates), idents(front->ownerTemplates));
    EXPECT_EQ(idents(read->conditionTemplates), idents(front->conditionTemplates));
    EXPECT_EQ(idents(read->actionTemplates), idents(front->actionTemplates));
    EXPECT_STREQ(read->eventTemplates.getItem(1)->getName(), "Lose the level");
    EXPECT_EQ(read->eventTemplates.getItem(1)->getFlags(), 2u);
    // Compares each owner template written, w, with the one read, r: its class, its texts and
    // flags, and the parameters found in its grammar.
    for (unsigned int i = 0; i < front->ownerTemplates.getNumItems(); ++i) {
        eaCLogicTemplate* w = front->ownerTemplates.getItem(i);
        eaCLogicTemplate* r = read->ownerTemplates.getItem(i);
        EXPECT_EQ(typeid(*r), typeid(eaCOwnerTemplate));
        EXPECT_STREQ(r->getName(), w->getName());
        EXPECT_EQ(r->getFlags(), w->getFlags());
        EXPECT_STREQ(r->getGrammar()->getGrammar(), w->getGrammar()->getGrammar());
        EXPECT_EQ(r->getGrammar()->getNumParameterTokens(),
                  w->getGrammar()->getNumParameterTokens());
        // Shared: every grammar's front object is the one read.
        EXPECT_EQ(r->getGrammar()->getOwner(), read);
    }
    // The types come back in their sorted order, which the key search on the next line needs.
    EXPECT_EQ(keys(read->params), keys(*&front->params));
    eaCParam* unit = read->params.getParamByKey(code("UNIT"));
    ASSERT_NE(unit, nullptr);
    EXPECT_STREQ(unit->getName(), "Unit");
    EXPECT_STREQ(unit->getDefault(), "Tank");
    EXPECT_TRUE(read->params.getParamByKey(code("TEXT"))->isArbitrary());
    // Left out of the records: a type's entries, the list's events.
    EXPECT_EQ(unit->getNumEntries(), 0u);
    // The event appended above is in the written object's list, but not in this one. The list
    // still knows its front object, here the one read and not the one written.
    EXPECT_EQ(read->eventList.getNumItems(), 0u);
    EXPECT_EQ(read->eventList.getOwner(), read);
    // The read list has a list of its own to take events.
    EXPECT_TRUE(read->eventList.append(new eaCEvent(read->eventTemplates.getItem(0))));
    EXPECT_EQ(read->eventList.getNumItems(), 1u);
    // The vocabulary works: an instance made from a read template takes the read defaults.
    eaCCondition fresh(dynamic_cast<eaCConditionTemplate*>(read->conditionTemplates.getItem(1)));
    // The grammar "player $PNUM$ has $COUN$ $UNIT$" has three parameters, so there are three
    // values. The last belongs to UNIT and starts with that type's default, Tank, found among the
    // types that were read.
    ASSERT_EQ(fresh.getNumValues(), 3u);
    EXPECT_STREQ(fresh.getValue(2)->get(), "Tank");
    delete read;

    // An event read back on its own keeps its template, name, description and lists, while
    // its two flags, which the level script carries, come back as a new event's.
    eaCEvent* readEvent = readArchive<eaCEvent>(writeArchive(event), &error);
    ASSERT_NE(readEvent, nullptr) << error;
    EXPECT_STREQ(readEvent->getName(), "named");
    EXPECT_STREQ(readEvent->getDescription(), event->getDescription());
    EXPECT_TRUE(readEvent->isDescriptionAutoGenerated());
    // Written as true, and the one-shot flag below as false; what is read are a new event's
    // values.
    EXPECT_FALSE(readEvent->isLogicalOrConditions());
    EXPECT_TRUE(readEvent->isOneShot());
    ASSERT_EQ(readEvent->getConditions()->getNumItems(), 1u);
    eaCCondition* readCondition = readEvent->getConditions()->getItem(0);
    EXPECT_EQ(readCondition->getLogicType()->getIdent().getIdent(), code("HASO"));
    // The event's type and the condition's template come from one front object.
    eaCPlotwright* eventFront = readCondition->getLogicType()->getGrammar()->getOwner();
    ASSERT_NE(eventFront, nullptr);
    // Equal pointers, not just equal contents: the event and its condition share one front object
    // with its templates, and did not each bring a copy.
    EXPECT_EQ(eventFront->eventTemplates.getItem(0), readEvent->getType());
    EXPECT_EQ(eventFront->conditionTemplates.getItem(1), readCondition->getLogicType());
    // The event goes first because it refers to templates held by the front object. That object
    // came along with the event from the archive and has no other holder here, so it is deleted
    // separately.
    delete readEvent;
    delete eventFront;
    // Comes last because the event in its list is still compared with the one read back.
    delete front;
}
