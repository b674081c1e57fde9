// The tests' probing conditions and actions and the journalling sink.
#include "tests/support/missionprobes.h"

#include "mission/countdowndisplay.h"
#include "mission/gamelists.h"
#include "poArchive.h"
#include "poDynCreate.h"
#include "shell/jx.h"
#include "tests/support/journal.h"

#include <string>

#include "oxlockstep.h"

namespace jxtest {

namespace {
poNDynCreate::factory<probeCondition> probeConditionFactory("probeCondition");
poNDynCreate::factory<probeAction> probeActionFactory("probeAction");
} // namespace

// The count is taken at the moment of destruction, so a test that added actions can tell from a 0
// that they went before this condition.
probeCondition::~probeCondition() {
    note("probeCondition::~probeCondition actions " + std::to_string(gameActions().count));
}

bool probeCondition::test(unsigned player) {
    note("probeCondition::test " + std::to_string(player));
    return passes;
}

// One call serves both directions, so saving and loading cannot disagree about the order of the
// parts.
void probeCondition::serialize(poCArchive& archive, bool loading) {
    jxGameCondition::serialize(archive, loading);
    archive.serialize(passes, loading);
}

probeAction::~probeAction() {
    note(std::string("probeAction::~probeAction host ") + (eventHost ? "1" : "0") + " countdown " +
         (theCountdownDisplay.getCountdown() ? "1" : "0") + " conditions " +
         std::to_string(gameConditions().count));
}

// The queue is ignored, and the answer is false on every call; the note is the only effect.
bool probeAction::perform(eaCActionQueue*, unsigned player) {
    note("probeAction::perform " + std::to_string(player));
    return false;
}

void probeAction::serialize(poCArchive& archive, bool loading) {
    // The base's part is handled only when serializeBase answers true; the probe has no fields of
    // its own to add.
    if (archive.serializeBase(*this, loading))
        eaCGameAction::serialize(archive, loading);
}

// The sink registers itself here and unregisters in its destructor through the same reference, so
// the error object must outlive it.
JournalSink::JournalSink(eCError& e) : error(e) {
    error.addSink(this, false);
}

JournalSink::~JournalSink() {
    error.removeSink(this);
}

void JournalSink::outputReport(const eCErrorReport& report) {
    note(std::string("report ") + report.message);
}

} // namespace jxtest
