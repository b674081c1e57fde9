// objective and objectiveList: texts, states, the briefing text and their archive forms; the
// running game's lists made and deleted.
#include "mission/objectives.h"

#include "mission/eventmessages.h"
#include "mission/texts.h"
#include "poArchive.h"
#include "poDynCreate.h"

#include <cstring>

#include "oxlockstep.h"

namespace {

// These are namespace-scope objects, so both classes are tied to their names during start-up,
// before any game list exists.
poNDynCreate::factory<objective> objectiveFactory("objective");
poNDynCreate::factory<objectiveList> objectiveListFactory("objectiveList");

} // namespace

objectiveList* gameObjectives = nullptr;

objective::objective(const char* t) : text(copyMissionText(t)) {}

objective::objective() {
    poCArchive::poErr.ignoreIf(!dyn, "Default constructor only for use by serialization");
}

objective::~objective() {
    delete[] text;
}

void objective::serialize(poCArchive& archive, bool loading) {
    // An objective always has a text, if an empty one.
    serializeMissionText(archive, text, loading, true);
    archive.serialize(state, loading);
}

objectiveList::objectiveList() = default;

objectiveList::~objectiveList() {
    for (objective*& o : objectives) {
        delete o;
        o = nullptr;
    }
    delete[] text;
}

objective* objectiveList::setObjective(int32_t i, const char* t) {
    if (i < 0 || i >= kObjectives)
        return nullptr;
    // The state is read before the delete because only the old objective holds it. Rewording a
    // slot whose state is 1 leaves it at 1. Pointers that getEntry() or getObjective() gave for
    // this slot earlier are dead afterwards.
    const uint8_t state = objectives[i] ? objectives[i]->getState() : 0;
    delete objectives[i];
    objectives[i] = new objective(t);
    objectives[i]->setState(state);
    return objectives[i];
}

objective* objectiveList::getEntry(int32_t i) const {
    return i >= 0 && i < kObjectives ? objectives[i] : nullptr;
}

const char* objectiveList::getObjective(int32_t i) const {
    const objective* o = getEntry(i);
    return o ? o->getText() : nullptr;
}

int32_t objectiveList::getState(int32_t i) const {
    const objective* o = getEntry(i);
    return o ? o->getState() : 0;
}

void objectiveList::setState(int32_t i, int32_t state) {
    // The cast keeps the low eight bits only: 1 stays 1, 256 becomes 0.
    if (objective* o = getEntry(i))
        o->setState(uint8_t(state));
}

bool objectiveList::isShown(int32_t i) const {
    const char* t = getObjective(i);
    return t && t[0];
}

void objectiveList::setText(const char* t) {
    delete[] text;
    text = t ? copyMissionText(t) : nullptr;
}

void objectiveList::appendText(const char* piece) {
    if (!text) {
        setText(piece);
        return;
    }
    // A null piece adds nothing to an existing text; with no text yet, setText() above leaves it
    // null.
    const char* add = piece ? piece : "";
    const size_t had = std::strlen(text);
    const size_t more = std::strlen(add);
    // The old buffer is freed only after both copies, so the piece may even point into the current
    // text. Copying more + 1 bytes brings the terminator along: "ab" and "cd" need 2 + 2 + 1 = 5
    // bytes.
    char* joined = new char[had + more + 1];
    std::memcpy(joined, text, had);
    std::memcpy(joined + had, add, more + 1);
    delete[] text;
    text = joined;
}

void objectiveList::serialize(poCArchive& archive, bool loading) {
    for (objective*& o : objectives) {
        if (!loading) {
            archive.serialize(o, false);
            continue;
        }
        // The reference is read into a local so that the slot's old objective can still be
        // deleted. If claim() refuses, the pointer is dropped without a delete and the slot ends
        // up empty. The destructor deletes whatever the slots hold, so a slot may only take an
        // object that belongs to this list.
        objective* read = nullptr;
        archive.serialize(read, true);
        if (read && !archive.claim(read))
            read = nullptr;
        delete o;
        o = read;
    }
    serializeMissionText(archive, text, loading, false);
}

void newGameObjectives() {
    // Deleting first means a second start without an end in between leaks nothing.
    deleteGameObjectives();
    gameObjectives = new objectiveList();
    gameEventMessages = new eventMessageList();
}

void deleteGameObjectives() {
    delete gameObjectives;
    gameObjectives = nullptr;
    delete gameEventMessages;
    gameEventMessages = nullptr;
}
