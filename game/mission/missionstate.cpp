/*
 * Builds a one-line text by walking the mission's lists one after another and adding to a single
 * string. Section titles are added unconditionally once a host exists, so an empty section still
 * shows its title and the sections keep their places. Entries appear in the order their lists hold
 * them, so two runs compare equal only if those lists are in the same order as well. The small
 * append helper formats the variable parts.
 */
#include "mission/missionstate.h"

#include "ai/battalion.h"
#include "eaCuewire.h"
#include "mission/countdowndisplay.h"
#include "mission/eventaction.h"
#include "mission/variables.h"
#include "shell/jx.h"

#include <cstdarg>
#include <cstdio>

#include "oxlockstep.h"

namespace {

// The attribute has the compiler check the values against the format: the format is the second
// parameter and the values start at the third.
void append(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));

void append(std::string& out, const char* format, ...) {
    // One call adds at most 255 characters. vsnprintf cuts longer text and still terminates it, so
    // a very long name shortens its entry but cannot overrun the buffer.
    char buffer[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    out += buffer;
}

} // namespace

std::string describeMissionState() {
    if (!eventHost)
        return "";
    std::string out;
    out += "flags";
    for (int32_t i = 0; i < eaCFlag::list().count; ++i)
        append(out, " %s=%d", eaCFlag::list()[i]->getName(), eaCFlag::list()[i]->get() ? 1 : 0);
    out += "; counters";
    for (int32_t i = 0; i < eaCCounter::list().count; ++i)
        append(out, " %s=%d", eaCCounter::list()[i]->getName(), int(eaCCounter::list()[i]->get()));
    out += "; countdowns";
    for (int32_t i = 0; i < eaCCountdown::list().count; ++i) {
        eaCCountdown* c = eaCCountdown::list()[i];
        append(out, " %s=%lldms%s", c->getName(), static_cast<long long>(c->getRemainingMs()),
               c->isRunning() ? "" : " stopped");
    }
    out += "; shown";
    for (const countdownDisplay* d = countdownDisplay::getListHead(); d; d = d->getNext())
        if (d->isShown())
            append(out, " %s %02d:%02d style %c",
                   d->getCountdown() ? d->getCountdown()->getName() : "-", int(d->getMinutes()),
                   int(d->getSeconds()), char('A' + d->getStyle()));
    out += "; events";
    if (const eaCCuewire* system = eventHost->getSystem()) {
        // Slots run from 1 to kMaxPlayers inclusive, so slot 0 is not reported. Pairs that have
        // neither fired nor started running are left out.
        for (int event = 0; event < system->getNumEvents(); ++event)
            for (unsigned slot = 1; slot <= unsigned(eaCCuewire::kMaxPlayers); ++slot) {
                const eaCCuewire::RunState run = system->getRunState(event, slot);
                if (!run.fired && !run.running)
                    continue;
                append(out, " %s@%u", system->getEventName(event), slot);
                // Running takes precedence over fired: an event with both set shows its position
                // and blocks, not "done".
                if (run.running)
                    append(out, " at %u blocked %u", unsigned(run.action), unsigned(run.blocks));
                else
                    out += " done";
            }
    }
    out += "; battalions";
    // Numbers without a battalion are skipped, and each entry prints its own number so that a gap
    // stays visible.
    for (int32_t number = 0; number < eventaction::kBattalions; ++number)
        if (const battalion* b = eventaction::getBattalion(number))
            append(out, " %d: %d of %d, %d arrived, rally %.2f %.2f", int(number),
                   int(b->memberCount), int(b->wantedCount), int(b->arrivedCount),
                   double(b->reccePoint.x), double(b->reccePoint.z));
    // The level's movie holds the events while it plays.
    out += isTrackingCamRunning() ? "; movie playing" : "; movie still";
    return out;
}
