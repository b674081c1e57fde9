// Class factories: creation by name with `dyn` set, sizes, unknown names, and the report of a
// default constructor used outside a factory.
#include "capturesink.h"
#include "poArchive.h"
#include "poDynCreate.h"

#include <gtest/gtest.h>

namespace {

// Records what `dyn` was while it was built and destroyed; its default constructor reports
// when used outside a factory, as every persistent class's does.
class Probe : public poCPersistence {
  public:
    // Copies `dyn` in the initializer, so the object still tells how it was built after the
    // factory has restored the flag.
    Probe() : builtWithDyn(dyn) {
        // The report is made when the condition is true, that is when `dyn` is false.
        poCArchive::poErr.ignoreIf(!dyn, "Default constructor only for use by serialization");
    }
    // The result goes to a static member because the tests read it after the object is gone.
    ~Probe() override { destroyedWithDyn = dyn; }
    void serialize(poCArchive&, bool) override {}
    bool builtWithDyn;
    double payload[4] = {};
    static bool destroyedWithDyn;
};
bool Probe::destroyedWithDyn = false;

// Registered during static initialization, before the tests run, so lookups by name or type must
// return this very object.
poNDynCreate::factory<Probe> g_probeFactory("Probe");

} // namespace

TEST(poNDynCreate, CreatesByNameWithDynSet) {
    CaptureSink sink(poCArchive::poErr);
    poCPersistence* p = poNDynCreate::poCAbstractFactory::createObject("Probe");
    ASSERT_NE(p, nullptr);
    auto* probe = dynamic_cast<Probe*>(p);
    ASSERT_NE(probe, nullptr);
    EXPECT_TRUE(probe->builtWithDyn);
    EXPECT_FALSE(dyn);
    EXPECT_TRUE(sink.reports.empty());
    // Destroyed through the factory rather than by a plain delete, so that `dyn` is set while the
    // destructor runs.
    g_probeFactory.destroy(p);
    EXPECT_TRUE(Probe::destroyedWithDyn);
    EXPECT_FALSE(dyn);
}

TEST(poNDynCreate, AnUnknownNameGivesNullAndSizeZero) {
    // Names are matched by case: "probe" does not find "Probe".
    EXPECT_EQ(poNDynCreate::poCAbstractFactory::createObject("probe"), nullptr);
    EXPECT_EQ(poNDynCreate::poCAbstractFactory::createObject(nullptr), nullptr);
    // Asked directly, a factory answers only for names it knows, here with null and then size 0.
    EXPECT_EQ(g_probeFactory.create("Other"), nullptr);
    EXPECT_EQ(g_probeFactory.size("Other"), 0u);
    EXPECT_EQ(g_probeFactory.size("Probe"), sizeof(Probe));
    EXPECT_EQ(poNDynCreate::poCAbstractFactory::find("Probe"), &g_probeFactory);
    EXPECT_EQ(poNDynCreate::poCAbstractFactory::findType(typeid(Probe)), &g_probeFactory);
}

TEST(poNDynCreate, DefaultConstructorOutsideAFactoryReportsOnce) {
    CaptureSink sink(poCArchive::poErr);
    {
        Probe direct;
        EXPECT_FALSE(direct.builtWithDyn);
    }
    // An assertion rather than an expectation: the lines below index the first report.
    ASSERT_EQ(sink.reports.size(), 1u);
    EXPECT_EQ(sink.reports[0].message, "Default constructor only for use by serialization");
    EXPECT_EQ(sink.reports[0].errorName, "poArchive");
}

TEST(poNDynCreate, DynIsRestoredWhenFactoriesNest) {
    {
        poNDynCreate::dynScope outer;
        EXPECT_TRUE(dyn);
        // Creation must put back the value it found, true here, rather than simply clear the flag.
        poCPersistence* p = poNDynCreate::poCAbstractFactory::createObject("Probe");
        EXPECT_TRUE(dyn); // still inside the outer scope
        g_probeFactory.destroy(p);
        EXPECT_TRUE(dyn);
    }
    EXPECT_FALSE(dyn);
}

TEST(poNDynCreate, AFactoryLeavesTheListWhenDestroyed) {
    {
        // A second factory for the same class under another name; its removal must leave the first
        // one findable.
        poNDynCreate::factory<Probe> temporary("ProbeTemporary");
        EXPECT_EQ(poNDynCreate::poCAbstractFactory::find("ProbeTemporary"), &temporary);
    }
    EXPECT_EQ(poNDynCreate::poCAbstractFactory::find("ProbeTemporary"), nullptr);
    EXPECT_EQ(poNDynCreate::poCAbstractFactory::find("Probe"), &g_probeFactory);
}
