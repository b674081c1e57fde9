// Templates: event templates and their list, logic templates with their grammars, the three
// kinds and their lists, the search by identifier, and the kinds' archive records.
#include "capturesink.h"
#include "eaEventTemplate.h"
#include "eaLibrary.h"
#include "eaLogicTemplate.h"
#include "eaPlotwright.h"
#include "eaTemplateKinds.h"
#include "plotwrighttest.h"
#include "poDynCreate.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A grammar that counts the living instances, to see who deletes it.
class CountedGrammar : public eaCGrammar {
  public:
    // Counts one more living instance; the destructor counts one less, so alive returns to zero
    // only when every grammar made since the last reset has been deleted.
    explicit CountedGrammar(const char* text) : eaCGrammar(text, nullptr) { ++alive; }
    ~CountedGrammar() override { --alive; }
    // One counter serves every instance, so a test sets it to zero before it makes its first
    // grammar.
    static inline int alive = 0;
};

} // namespace

// The caller's buffers are overwritten after the constructor and after setName. A template that
// kept the pointer would then answer "Xin the level" or "Xecond".
TEST(eaCEventTemplate, KeepsItsIdentifierACopyOfItsNameAndItsFlags) {
    std::string name = "Win the level";
    eaCEventTemplate t(eaCIdent("WINS"), name.c_str(), 9);
    name[0] = 'X';
    EXPECT_STREQ(t.getName(), "Win the level");
    t.setName("first");
    std::string second = "second";
    t.setName(second.c_str());
    second[0] = 'X';
    EXPECT_STREQ(t.getName(), "second");
    EXPECT_EQ(t.getFlags(), 9u);
    // The identifier is the template's own, compared with one read from a script.
    EXPECT_TRUE(t.getIdent() == eaCIdent("WINS"));
    // getIdent gives a reference into the template, so assigning to it changes the template's own
    // identifier.
    t.getIdent() = eaCIdent("LOSE");
    EXPECT_TRUE(t.getIdent() == eaCIdent("LOSE"));
}

// The 255 templates carry the codes 0 to 254. The 256th append must return false, leave the count
// at 255 and give one report to eaErr.
TEST(eaCEventTemplateList, HoldsUpTo255Templates) {
    CaptureSink sink(eaErr);
    eaCEventTemplateList list;
    for (int i = 0; i < 255; ++i)
        ASSERT_TRUE(list.append(new eaCEventTemplate(eaCIdent(unsigned(i)), "t", 0)));
    EXPECT_FALSE(list.append(new eaCEventTemplate(eaCIdent("LAST"), "t", 0)));
    EXPECT_EQ(list.getNumItems(), 255u);
    EXPECT_EQ(sink.reports.size(), 1u);
}

// Follows the number of living grammars through a template's life: one after construction, two
// after the exchange, one once the old grammar is deleted by hand, none when the template leaves
// its scope.
TEST(eaCLogicTemplate, OwnsItsGrammar) {
    CountedGrammar::alive = 0;
    {
        eaCConditionTemplate t(eaCIdent("TIME"), "Timer", new CountedGrammar("$SECS$"), 1);
        EXPECT_EQ(CountedGrammar::alive, 1);
        // A new grammar is the template's; the old one stays the caller's.
        CountedGrammar* old = static_cast<CountedGrammar*>(t.getGrammar());
        // If setGrammar deleted the old grammar, the count would stay at one here and the delete
        // below would free it a second time.
        t.setGrammar(new CountedGrammar("later"));
        EXPECT_EQ(CountedGrammar::alive, 2);
        delete old;
    }
    EXPECT_EQ(CountedGrammar::alive, 0);
    {
        // Nothing is deleted by hand in this block: the list's destructor has to delete both
        // templates, and they their grammars, to bring the count from two to zero.
        eaCActionTemplateList list;
        list.append(new eaCActionTemplate(eaCIdent("TEXT"), "a", new CountedGrammar("x"), 0));
        list.append(new eaCActionTemplate(eaCIdent("WINL"), "b", new CountedGrammar("y"), 0));
        EXPECT_EQ(CountedGrammar::alive, 2);
    }
    EXPECT_EQ(CountedGrammar::alive, 0);
}

TEST(eaCLogicTemplateList, SearchByIdentFindsTheFirstTemplateOfTheCode) {
    eaCOwnerTemplateList list;
    // An empty list answers null, as does a code that no template carries.
    EXPECT_EQ(list.searchByIdent(eaCIdent("PLYR")), nullptr);
    list.append(new eaCOwnerTemplate(eaCIdent("ALLP"), "all", new eaCGrammar("", nullptr), 0));
    list.append(new eaCOwnerTemplate(eaCIdent("PLYR"), "first", new eaCGrammar("", nullptr), 0));
    list.append(new eaCOwnerTemplate(eaCIdent("PLYR"), "second", new eaCGrammar("", nullptr), 0));
    // This identifier is made from a number, the list's from texts. With the first character in
    // the lowest byte, "PLYR" is 0x52594C50, and both ways must compare equal.
    eaCLogicTemplate* found = list.searchByIdent(eaCIdent(code("PLYR")));
    ASSERT_NE(found, nullptr);
    EXPECT_STREQ(found->getName(), "first");
    EXPECT_EQ(list.searchByIdent(eaCIdent("NONE")), nullptr);
}

TEST(eaCLogicTemplateList, HoldsUpTo255Templates) {
    CaptureSink sink(eaErr);
    eaCConditionTemplateList list;
    // Each template gets a grammar of its own, because it deletes that grammar when it goes.
    for (int i = 0; i < 255; ++i)
        ASSERT_TRUE(list.append(
            new eaCConditionTemplate(eaCIdent(unsigned(i)), "c", new eaCGrammar("", nullptr), 0)));
    EXPECT_FALSE(list.append(
        new eaCConditionTemplate(eaCIdent("LAST"), "c", new eaCGrammar("", nullptr), 0)));
    EXPECT_EQ(list.getNumItems(), 255u);
    EXPECT_EQ(sink.reports.size(), 1u);
}

// Objects are written and read through the base class pointer, so the archive itself has to bring
// back the derived kind.
TEST(eaCLogicTemplate, EachKindReadsBackAsItselfWithItsFields) {
    eaCPlotwright front;
    // The flags 3, 4 and 5 differ, so a value taken from the wrong template would show.
    eaCLogicTemplate* written[] = {
        new eaCOwnerTemplate(eaCIdent("PLYR"), "Player", new eaCGrammar("player $PNUM$", &front),
                             3),
        new eaCConditionTemplate(eaCIdent("TIME"), "Timer", new eaCGrammar("$SECS$ pass", &front),
                                 4),
        new eaCActionTemplate(eaCIdent("TEXT"), "Show text", new eaCGrammar("show $TEXT$", &front),
                              5),
    };
    // Sets one grammar's flags apart from the template's own, which are 5, so that a mix-up of the
    // two fields would be seen.
    written[2]->getGrammar()->setFlags(77);
    for (eaCLogicTemplate* t : written) {
        std::string error;
        eaCLogicTemplate* read = readArchive<eaCLogicTemplate>(writeArchive(t), &error);
        ASSERT_NE(read, nullptr) << error;
        EXPECT_EQ(typeid(*read), typeid(*t));
        EXPECT_TRUE(read->getIdent() == t->getIdent());
        EXPECT_STREQ(read->getName(), t->getName());
        EXPECT_EQ(read->getFlags(), t->getFlags());
        ASSERT_NE(read->getGrammar(), nullptr);
        EXPECT_STREQ(read->getGrammar()->getGrammar(), t->getGrammar()->getGrammar());
        EXPECT_EQ(read->getGrammar()->getFlags(), t->getGrammar()->getFlags());
        // Each of the three texts holds one parameter between dollar signs, such as $PNUM$, so the
        // grammar read back has to count one.
        EXPECT_EQ(read->getGrammar()->getNumParameterTokens(), 1u);
        // The grammar's front object came along; nobody else owns it.
        delete read->getGrammar()->getOwner();
        // Comes after the front object's delete, because that object is reached through the
        // grammar that goes with this template.
        delete read;
        delete t;
    }
}

// The first two templates are made directly and must report; the last is made through its factory
// by class name and must not.
TEST(eaCLogicTemplate, DefaultConstructorsReportOnceOutsideAFactory) {
    CaptureSink sink(poCArchive::poErr);
    CaptureSink libSink(eaErr);
    delete new eaCActionTemplate();
    delete new eaCLogicTemplate();
    // Two messages for two objects: the action template reports once although its base class is
    // constructed with it.
    EXPECT_EQ(sink.messages(),
              (std::vector<std::string>(2, "Default constructor only for use by serialization")));
    EXPECT_TRUE(libSink.reports.empty());
    sink.clear();
    delete poNDynCreate::poCAbstractFactory::createObject("eaCOwnerTemplate");
    EXPECT_TRUE(sink.reports.empty());
}
