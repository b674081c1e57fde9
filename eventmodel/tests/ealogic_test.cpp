// Instances: values made from the defaults of the template's parameter types in slot order,
// the value slots, the template seen through the instance, and a condition's archive record.
#include "capturesink.h"
#include "eaLibrary.h"
#include "eaLogicKinds.h"
#include "eaPlotwright.h"
#include "plotwrighttest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Slots without a value are passed over, so a position in the result need not be the slot's index:
// with slot 1 of three empty, the result has two entries and slot 2 comes second.
std::vector<std::string> values(eaCLogic& logic) {
    std::vector<std::string> out;
    for (dCString* v = logic.getFirstValue(); v; v = logic.getNextValue())
        out.push_back(v->get());
    return out;
}

class Instances : public testing::Test {
  protected:
    // The grammar is loaded anew for each test, as the framework makes a new fixture object every
    // time. A failed assertion here keeps the test body from running on a half-filled front
    // object.
    void SetUp() override { ASSERT_FALSE(initFront(front, kTestGrammar)); }
    // The search gives a template of the base type, hence the cast; if the search gives null, the
    // cast does too.
    eaCConditionTemplate* condition(const char* ident) {
        return dynamic_cast<eaCConditionTemplate*>(
            front.conditionTemplates.searchByIdent(eaCIdent(ident)));
    }
    eaCPlotwright front;
};

} // namespace

TEST_F(Instances, NewInstancesHoldTheirTypesDefaultsInSlotOrder) {
    struct Case {
        const char* grammar;
        std::vector<std::string> defaults;
    };
    // Each parameter in the grammar text gets a slot of its own, even when its type repeats:
    // "$UNIT$ near $UNIT$ and $PNUM$" gives three slots, two of them "Tank".
    const Case cases[] = {
        {"always", {}},
        {"$SECS$ have passed", {"10 s"}},
        {"player $PNUM$ has $COUN$ $UNIT$", {"1", "1", "Tank"}},
        {"$UNIT$ near $UNIT$ and $PNUM$", {"Tank", "Tank", "1"}},
        // An undeclared type gives an empty text, so that the later values keep their slots.
        {"$NONE$ then $TEXT$", {"", "hello"}},
    };
    for (const Case& c : cases) {
        // The grammar needs the front object to find the types and their defaults. The template is
        // declared before the instance that points to it, so it is also destroyed after it.
        eaCConditionTemplate t(eaCIdent("TEST"), "test", new eaCGrammar(c.grammar, &front), 0);
        eaCCondition instance(&t);
        EXPECT_EQ(instance.getNumValues(), c.defaults.size()) << c.grammar;
        // Values count the filled slots and slots count the places. They agree for a new instance
        // because even an undeclared type fills its slot with an empty text.
        EXPECT_EQ(instance.getNumSlots(), c.defaults.size()) << c.grammar;
        EXPECT_EQ(values(instance), c.defaults) << c.grammar;
        if (c.defaults.empty()) {
            EXPECT_EQ(instance.getFirstValue(), nullptr);
        }
    }
}

TEST_F(Instances, SlotsAreSetRemovedAndEnumeratedInIndexOrder) {
    eaCCondition c(condition("HASO"));
    ASSERT_EQ(values(c), (std::vector<std::string>{"1", "1", "Tank"}));
    // The slot is already filled, so this replaces its value and the count stays at 3.
    c.set(new dCString("5"), 1);
    EXPECT_EQ(c.getNumValues(), 3u);
    EXPECT_STREQ(c.getValue(1)->get(), "5");
    // Removal leaves a hole: "Tank" stays in slot 2, and setting slot 1 again puts "7" back
    // between its neighbours.
    c.remove(1);
    EXPECT_EQ(c.getNumValues(), 2u);
    EXPECT_EQ(c.getValue(1), nullptr);
    EXPECT_EQ(values(c), (std::vector<std::string>{"1", "Tank"}));
    c.set(new dCString("7"), 1);
    EXPECT_EQ(values(c), (std::vector<std::string>{"1", "7", "Tank"}));
    // A slot the grammar does not have takes nothing (the value is freed, the fault reported).
    CaptureSink sink(eaErr);
    // "HASO" has three parameters, so its slots are 0 to 2 and index 3 is the first one outside.
    EXPECT_FALSE(c.set(new dCString("x"), 3));
    EXPECT_EQ(sink.reports.size(), 1u);
    c.clear();
    EXPECT_EQ(c.getNumValues(), 0u);
    EXPECT_EQ(c.getFirstValue(), nullptr);
}

TEST_F(Instances, AnInstanceShowsItsTemplateAndItsCode) {
    eaCOwner owner(
        dynamic_cast<eaCOwnerTemplate*>(front.ownerTemplates.searchByIdent(eaCIdent("PLYR"))));
    ASSERT_NE(owner.getLogicType(), nullptr);
    EXPECT_STREQ(owner.getLogicType()->getName(), "Player");
    EXPECT_EQ(owner.getLogicType()->getIdent().getIdent(), code("PLYR"));
    eaCAction action(
        dynamic_cast<eaCActionTemplate*>(front.actionTemplates.searchByIdent(eaCIdent("WINL"))));
    EXPECT_EQ(action.getLogicType()->getIdent().getIdent(), code("WINL"));
    EXPECT_EQ(action.getNumValues(), 0u);
}

TEST_F(Instances, AConditionReadsBackWithItsTemplateAndValues) {
    eaCCondition* c = new eaCCondition(condition("HASO"));
    c->set(new dCString("3"), 0);
    // The record written now has the slots "3", empty, "Tank", so it shows whether a hole survives
    // the archive as well as a changed value.
    c->remove(1);
    std::string error;
    eaCLogic* read = readArchive<eaCLogic>(writeArchive(c), &error);
    ASSERT_NE(read, nullptr) << error;
    // The archive was read through the base class; typeid on the object itself shows that the
    // reader made the derived class.
    EXPECT_EQ(typeid(*read), typeid(eaCCondition));
    eaCLogicTemplate* type = read->getLogicType();
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(typeid(*type), typeid(eaCConditionTemplate));
    EXPECT_TRUE(type->getIdent() == eaCIdent("HASO"));
    EXPECT_EQ(read->getNumSlots(), 3u);
    EXPECT_EQ(values(*read), (std::vector<std::string>{"3", "Tank"}));
    EXPECT_EQ(read->getValue(1), nullptr);
    // The template came with its front object, which holds it in its condition list.
    eaCPlotwright* readFront = type->getGrammar()->getOwner();
    ASSERT_NE(readFront, nullptr);
    // The pointers are compared: the instance's template and the one in the front object's list
    // must be a single object, not two equal copies.
    EXPECT_EQ(readFront->conditionTemplates.searchByIdent(eaCIdent("HASO")), type);
    // The instance goes first, while the template it points to still exists in the front object
    // that was read. The template of c belongs to the fixture's front object and is not deleted
    // here.
    delete read;
    delete readFront;
    delete c;
}
