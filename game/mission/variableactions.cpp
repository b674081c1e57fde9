// The variable and timing actions: decoding, performing and the archive forms.
#include "mission/variableactions.h"

#include "mission/countdowndisplay.h"
#include "mission/errorsinks.h"
#include "mission/eventaction.h"
#include "poArchive.h"
#include "poDynCreate.h"
#include "shell/gametime.h"

#include <cinttypes>
#include <cstdio>
#include <limits>

#include "oxlockstep.h"

namespace {
// Carries out the scripted changes to counters, flags and countdowns, and the two waits. An action
// takes its variable by name from its parameters through findOrCreate, so actions that name the
// same variable change one shared object through their pointers. The waits hand the queue an
// eaCWaitBlock instead, whose isFinished tells when the time is up. In the archive forms the
// base's part comes before a class's own fields.
poNDynCreate::factory<eaCIncCounter> f1("eaCIncCounter");
poNDynCreate::factory<eaCDecCounter> f2("eaCDecCounter");
poNDynCreate::factory<eaCIncreaseCounter> f3("eaCIncreaseCounter");
poNDynCreate::factory<eaCDecreaseCounter> f4("eaCDecreaseCounter");
poNDynCreate::factory<eaCSetCounter> f5("eaCSetCounter");
poNDynCreate::factory<eaCSetFlag> f6("eaCSetFlag");
poNDynCreate::factory<eaCClearFlag> f7("eaCClearFlag");
poNDynCreate::factory<eaCToggleFlag> f8("eaCToggleFlag");
poNDynCreate::factory<eaCStartCountdown> f9("eaCStartCountdown");
poNDynCreate::factory<eaCStopCountdown> f10("eaCStopCountdown");
poNDynCreate::factory<eaCPauseCountdown> f11("eaCPauseCountdown");
poNDynCreate::factory<eaCResumeCountdown> f12("eaCResumeCountdown");
poNDynCreate::factory<eaCShowCountdown> f13("eaCShowCountdown");
poNDynCreate::factory<eaCHideCountdown> f14("eaCHideCountdown");
poNDynCreate::factory<eaCWait> f15("eaCWait");
poNDynCreate::factory<eaCWaitMill> f16("eaCWaitMill");
poNDynCreate::factory<eaCWaitBlock> f17("eaCWaitBlock");

// A signed 64-bit number of the text ("%I64d" of the original format); 0 when the text holds
// none, which is reported.
int64_t scanDuration(const dCString* text, const char* ident) {
    long long value = 0;
    // Null is tested before get() is called. The scan skips leading blanks and stops at the first
    // character that cannot continue the number, so "2.5" gives 2 and "12 s" gives 12 without a
    // report.
    if (!text || std::sscanf(text->get(), "%lld", &value) != 1) {
        gameError.setData(eCError::kDefaultLevel, __FILE__, __LINE__);
        eCError::handle("%s: the duration \"%s\" holds no number; the wait is 0", ident,
                        text ? text->get() : "");
        return 0;
    }
    return int64_t(value);
}

// Seconds in milliseconds, clamped to the 64-bit range.
int64_t secondsToMs(int64_t seconds) {
    // The largest number of seconds that can be multiplied: 9223372036854775, giving
    // 9223372036854775000 ms. One second more would pass the 64-bit limit and becomes the maximum;
    // the negative side mirrors this.
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max() / 1000;
    if (seconds > kMax)
        return std::numeric_limits<int64_t>::max();
    if (seconds < -kMax)
        return std::numeric_limits<int64_t>::min();
    return seconds * 1000;
}

// The queue gets the block first and the timer starts afterwards, so the block must still be alive
// when blockActions returns. Without a queue there is nothing to hold up, and the new block is
// deleted at once.
void startWait(eaCActionQueue* queue, int64_t duration) {
    auto* block = new eaCWaitBlock();
    block->timer.clear();
    if (queue)
        queue->blockActions(block);
    else
        delete block;
    // Tested again because without a queue the block no longer exists here.
    if (queue)
        block->timer.start(duration);
}

} // namespace

// ---- the variable actions ----------------------------------------------------------------------

template <class V> eaCVariableAction<V>::eaCVariableAction(bool inGame) {
    if (inGame)
        reportDefaultConstructionInGame();
    else
        reportDefaultConstruction();
}

template <class V> eaCVariableAction<V>::eaCVariableAction(missionParams& params) {
    variable = V::findOrCreate(params.next(), created);
}

template <class V> void eaCVariableAction<V>::serialize(poCArchive& archive, bool loading) {
    if (!archive.serializeBase(*this, loading))
        return;
    eaCGameAction::serialize(archive, loading);
    serializeVariable(archive, loading, variable, created);
}

template <class V>
eaCVariableValueAction<V>::eaCVariableValueAction(missionParams& params)
    : eaCVariableAction<V>(params) {
    // The base constructor has run by now and taken the variable's name, so this next() yields the
    // parameter after it.
    value = eventaction::parseInt(params.next());
}

template <class V> void eaCVariableValueAction<V>::serialize(poCArchive& archive, bool loading) {
    eaCVariableAction<V>::serialize(archive, loading);
    archive.serialize(value, loading);
}

// The template bodies are in this file, so each pairing the header's actions use is instantiated
// here; a new pairing needs its own line.
template class eaCVariableAction<eaCCounter>;
template class eaCVariableAction<eaCFlag>;
template class eaCVariableAction<eaCCountdown>;
template class eaCVariableValueAction<eaCCounter>;
template class eaCVariableValueAction<eaCCountdown>;

bool eaCIncCounter::perform(eaCActionQueue*, unsigned) {
    if (variable)
        variable->add(1);
    return false;
}

bool eaCDecCounter::perform(eaCActionQueue*, unsigned) {
    if (variable)
        variable->subtract(1);
    return false;
}

bool eaCIncreaseCounter::perform(eaCActionQueue*, unsigned) {
    if (variable)
        variable->add(value);
    return false;
}

// A negative value raises the counter: 10 with a value of -5 becomes 15.
bool eaCDecreaseCounter::perform(eaCActionQueue*, unsigned) {
    if (variable)
        variable->subtract(value);
    return false;
}

bool eaCSetCounter::perform(eaCActionQueue*, unsigned) {
    if (variable)
        variable->set(value);
    return false;
}

bool eaCSetFlag::perform(eaCActionQueue*, unsigned) {
    if (variable)
        variable->set(true);
    return false;
}

bool eaCClearFlag::perform(eaCActionQueue*, unsigned) {
    if (variable)
        variable->set(false);
    return false;
}

// Works on the shared flag, so two toggles that name the same flag undo each other.
bool eaCToggleFlag::perform(eaCActionQueue*, unsigned) {
    if (variable)
        variable->set(!variable->get());
    return false;
}

// A second start begins the count anew from the current game time. A value of 0 or less still
// marks the countdown as running, with no time left.
bool eaCStartCountdown::perform(eaCActionQueue*, unsigned) {
    if (variable)
        variable->start(value);
    return false;
}

bool eaCStopCountdown::perform(eaCActionQueue*, unsigned) {
    if (variable)
        variable->stop();
    return false;
}

bool eaCPauseCountdown::perform(eaCActionQueue*, unsigned) {
    if (variable && variable->isRunning())
        variable->pause();
    return false;
}

// The running test matters because stop() only pauses the timer: resuming it would let a stopped
// countdown fall again while isRunning() is false. One that runs without being paused gets its
// whole duration back, so with 29 of 90 seconds left it returns to 90.
bool eaCResumeCountdown::perform(eaCActionQueue*, unsigned) {
    if (variable && variable->isRunning())
        variable->resume();
    return false;
}

bool eaCHideCountdown::perform(eaCActionQueue*, unsigned) {
    theCountdownDisplay.hide(variable);
    return false;
}

eaCShowCountdown::eaCShowCountdown() : eaCVariableAction(true) {}

eaCShowCountdown::eaCShowCountdown(missionParams& params)
    : eaCVariableAction<eaCCountdown>(params) {
    style = parseCountdownStyle(params.next());
}

void eaCShowCountdown::serialize(poCArchive& archive, bool loading) {
    eaCVariableAction<eaCCountdown>::serialize(archive, loading);
    int32_t stored = style;
    archive.serialize(stored, loading);
    if (loading)
        style = stored;
}

bool eaCShowCountdown::perform(eaCActionQueue*, unsigned) {
    theCountdownDisplay.show(variable, style);
    return false;
}

// ---- the waits ---------------------------------------------------------------------------------

void eaCWaitBlock::serialize(poCArchive& archive, bool loading) {
    if (!archive.serializeBase(*this, loading))
        return;
    eaCActionBlock::serialize(archive, loading);
    archive.serialize(timer, loading);
}

bool eaCWaitBlock::isFinished() {
    // Must come before the expiry test, which alone would leave the queue blocked after a wait of
    // 0.
    if (timer.getDuration() <= 0)
        return true;
    return timer.hasExpired();
}

eaCWait::eaCWait() {
    reportDefaultConstruction();
}

eaCWait::eaCWait(missionParams& params) {
    // The text "90" becomes 90000, so both waits keep milliseconds from here on.
    duration = secondsToMs(scanDuration(params.next(), "WAIT"));
}

void eaCWait::serialize(poCArchive& archive, bool loading) {
    if (!archive.serializeBase(*this, loading))
        return;
    eaCGameAction::serialize(archive, loading);
    archive.serialize(&duration, 8, 1, loading);
}

bool eaCWait::perform(eaCActionQueue* queue, unsigned) {
    startWait(queue, duration);
    return false;
}

eaCWaitMill::eaCWaitMill() {
    reportDefaultConstruction();
}

eaCWaitMill::eaCWaitMill(missionParams& params) {
    duration = scanDuration(params.next(), "WMIL");
}

void eaCWaitMill::serialize(poCArchive& archive, bool loading) {
    if (!archive.serializeBase(*this, loading))
        return;
    eaCGameAction::serialize(archive, loading);
    archive.serialize(duration, loading);
}

bool eaCWaitMill::perform(eaCActionQueue* queue, unsigned) {
    startWait(queue, duration);
    return false;
}
