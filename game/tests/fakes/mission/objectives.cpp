// Fake of the objective and event message lists (mission/objectives.h): an objective list keeps its
// eight texts and its briefing text; the game's lists exist from every reset on. It goes when
// "Mission scripting I: the event-system host and our Cuewire, variables and comparisons, decoding,
// registration, object search, condition base, countdown display, objectives, event messages"
// lands.
#include "mission/objectives.h"

#include "oxscript.h"
#include "tests/fakes/mission/control.h"
#include "tests/support/journal.h"
#include "tests/support/resets.h"

#include <map>
#include <memory>
#include <string>

#include "oxlockstep.h"

namespace {

struct Texts {
    bool hasText = false;
    std::string text;
    bool has[objectiveList::kObjectives] = {};
    std::string objectives[objectiveList::kObjectives];
    int32_t states[objectiveList::kObjectives] = {};
};

// Never destroyed: the game's list outlives every function-local static at exit.
std::map<const objectiveList*, Texts>& texts() {
    static auto* all = new std::map<const objectiveList*, Texts>;
    return *all;
}

std::unique_ptr<objectiveList> gameList;
eventMessageList gameMessages;

} // namespace

objectiveList* gameObjectives = nullptr;
eventMessageList* gameEventMessages = nullptr;

objectiveList::objectiveList() {
    texts()[this] = Texts();
    ++fakes::mission::state().liveObjectiveLists;
}

objectiveList::~objectiveList() {
    texts().erase(this);
    --fakes::mission::state().liveObjectiveLists;
}

void objectiveList::setObjective(int32_t i, const char* text) {
    if (i < 0 || i >= kObjectives)
        return;
    Texts& t = texts()[this];
    t.has[i] = true;
    t.objectives[i] = text;
}

int32_t objectiveList::getState(int32_t i) const {
    return i >= 0 && i < kObjectives ? texts()[this].states[i] : 0;
}

void objectiveList::setState(int32_t i, int32_t state) {
    if (i >= 0 && i < kObjectives)
        texts()[this].states[i] = state;
}

const char* objectiveList::getObjective(int32_t i) const {
    const Texts& t = texts()[this];
    return i >= 0 && i < kObjectives && t.has[i] ? t.objectives[i].c_str() : nullptr;
}

const char* objectiveList::getText() const {
    const Texts& t = texts()[this];
    return t.hasText ? t.text.c_str() : nullptr;
}

void objectiveList::setText(const char* text) {
    Texts& t = texts()[this];
    t.hasText = true;
    t.text = text;
}

bool eventMessageList::readScript(oxCScript* script) {
    jxtest::note("eventMessageList::readScript");
    return script->stepOverParameterList() && fakes::mission::state().eventMessagesRead;
}

namespace fakes::mission {

State& state() {
    static State s;
    return s;
}

void reset() {
    gameList = std::make_unique<objectiveList>();
    gameObjectives = gameList.get();
    gameEventMessages = &gameMessages;
    // The count is of the lists made after the reset, the game's own left out.
    state() = State();
}

namespace {
jxtest::Reset registered("fakes::mission", reset);
} // namespace

} // namespace fakes::mission
