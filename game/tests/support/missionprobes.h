// Scripted conditions and actions of the tests' own: what the game asks of them and when they
// go is noted in the journal together with what the mission's globals say at that moment, so
// that tests see the order in which a game's end takes the mission down. Also a sink that notes
// each report of an error object, so that tests see where in a frame a report was made.
#pragma once

#include "eErrorSink.h"
#include "eaGameAction.h"
#include "mission/jxgamecondition.h"

namespace jxtest {

// Notes "probeCondition::test <player>" and answers `passes`; its destruction notes
// "probeCondition::~probeCondition actions <count of the game's actions>".
class probeCondition : public jxGameCondition {
  public:
    explicit probeCondition(bool passes = false) : passes(passes) {}
    ~probeCondition() override;
    bool test(unsigned player) override;
    // The base part, then the answer.
    void serialize(poCArchive& archive, bool loading) override;
    bool passes;
};

// Notes "probeAction::perform <player>"; its destruction notes "probeAction::~probeAction host
// <0|1> countdown <0|1> conditions <count of the game's conditions>": whether a host and a
// shown countdown were still there.
class probeAction : public eaCGameAction {
  public:
    ~probeAction() override;
    bool perform(eaCActionQueue* queue, unsigned player) override;
    void serialize(poCArchive& archive, bool loading) override;
};

// Notes "report <message>" for each report of the error object while it lives.
class JournalSink : public eCErrorSink {
  public:
    explicit JournalSink(eCError& error);
    ~JournalSink() override;
    JournalSink(const JournalSink&) = delete;
    JournalSink& operator=(const JournalSink&) = delete;
    void outputString(int, const char*) override {}
    void outputReport(const eCErrorReport& report) override;

  private:
    eCError& error;
};

} // namespace jxtest
