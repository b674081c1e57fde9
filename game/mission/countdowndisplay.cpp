// countdownDisplay: the list of displays, showing and hiding, the per-update time and the
// archive form.
#include "mission/countdowndisplay.h"

#include "dString.h"
#include "mission/variables.h"
#include "poArchive.h"
#include "poDynCreate.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "oxlockstep.h"

namespace {

// Keeps a doubly linked list of displays, each holding the minutes and seconds of the countdown it
// points at. Showing a display attaches a countdown, updateAll refreshes the copied time, and
// hiding leaves the countdown attached until an update drops it. While `dyn` is set, the default
// constructor and the destructor leave the list alone, because loading an archive sets the links
// itself.
poNDynCreate::factory<countdownDisplay> displayFactory("countdownDisplay");

// The head of the list of every display; null when empty.
countdownDisplay* countdownDisplayList = nullptr;

} // namespace

// The list head above is constant-initialized to null, so this constructor can link the display
// during static initialization.
countdownDisplay theCountdownDisplay(256, 3);

// Links whatever `dyn` says, unlike the default constructor.
countdownDisplay::countdownDisplay(int32_t a, int32_t b) : layoutA(a), layoutB(b) {
    link();
}

countdownDisplay::countdownDisplay() {
    if (!dyn)
        link();
}

countdownDisplay::~countdownDisplay() {
    if (!dyn)
        unlink();
}

// Appends by walking to the tail, so updateAll and the archive see displays in the order they were
// linked. The first display becomes the head.
void countdownDisplay::link() {
    previous = next = nullptr;
    if (!countdownDisplayList) {
        countdownDisplayList = this;
        return;
    }
    countdownDisplay* last = countdownDisplayList;
    while (last->next)
        last = last->next;
    last->next = this;
    previous = last;
}

// Each neighbour is changed only if it points back here. A display that resetList dropped has null
// links and is not the head, so destroying it later leaves the new list untouched.
void countdownDisplay::unlink() {
    if (previous && previous->next == this)
        previous->next = next;
    else if (countdownDisplayList == this)
        countdownDisplayList = next;
    if (next && next->previous == this)
        next->previous = previous;
    previous = next = nullptr;
}

countdownDisplay* countdownDisplay::getListHead() {
    return countdownDisplayList;
}

// Needs a non-null countdown; callers check. Both divisions drop the remainder: 125999 ms gives
// 125 s, hence 2 minutes and 5 seconds.
void countdownDisplay::takeTime() {
    // The low 32 bits of the remaining milliseconds, as the clock has always read them.
    const int32_t ms = int32_t(uint32_t(uint64_t(countdown->getRemainingMs())));
    const int32_t s = ms / 1000;
    minutes = s / 60;
    seconds = s - minutes * 60;
}

// With a null countdown the display still counts as shown and keeps its previous minutes and
// seconds.
void countdownDisplay::show(eaCCountdown* shownCountdown, int32_t shownStyle) {
    style = shownStyle;
    countdown = shownCountdown;
    hideTimer.clear();
    shown = true;
    if (countdown)
        takeTime();
}

void countdownDisplay::hide(eaCCountdown* hidden) {
    if (hidden && hidden != countdown)
        return;
    // The countdown stays attached here; update decides when to let go of it, using this timer.
    hideTimer.resume();
    shown = false;
}

void countdownDisplay::update() {
    // A hidden display whose countdown has reached 0 whole seconds keeps it until hideTimer
    // expires; one with seconds left is dropped at the next update. The last minutes and seconds
    // remain after that.
    if (!shown && (hideTimer.hasExpired() || (countdown && countdown->getRemainingSeconds() != 0)))
        countdown = nullptr;
    if (countdown)
        takeTime();
}

void countdownDisplay::updateAll() {
    for (countdownDisplay* d = countdownDisplayList; d; d = d->next)
        d->update();
}

void countdownDisplay::resetList() {
    // Every other display leaves the list with links of its own cleared, so that none points
    // into the new list.
    for (countdownDisplay* d = countdownDisplayList; d;) {
        // The successor is saved first because the next line clears the link the loop walks on.
        countdownDisplay* following = d->next;
        d->previous = d->next = nullptr;
        d = following;
    }
    countdownDisplay& the = theCountdownDisplay;
    countdownDisplayList = &the;
    the.previous = the.next = nullptr;
    the.hideTimer.setDuration(0);
    the.hideTimer.clear();
    the.countdown = nullptr;
    the.shown = false;
}

void countdownDisplay::serialize(poCArchive& archive, bool loading) {
    // The list goes in once per archive, with whichever display comes first; later displays add
    // just their own fields.
    if (archive._isFirstSerialize("countdownDisplay")) {
        countdownDisplay* head = countdownDisplayList;
        archive.serialize(head, loading);
        int32_t count = 0;
        if (!loading) {
            for (countdownDisplay* d = countdownDisplayList; d; d = d->next)
                ++count;
            archive.serialize(count, false);
            for (countdownDisplay* d = countdownDisplayList; d; d = d->next) {
                countdownDisplay* entry = d;
                archive.serialize(entry, false);
            }
        } else {
            archive.serialize(count, true);
            if (archive.isFailed())
                return;
            if (count < 0 || !archive.checkCount(uint64_t(count), 4, "countdownDisplay list")) {
                archive.fail("countdownDisplay: a list of %d", count);
                return;
            }
            std::vector<countdownDisplay*> read;
            for (int32_t i = 0; i < count && !archive.isFailed(); ++i) {
                countdownDisplay* entry = nullptr;
                archive.serialize(entry, true);
                // A repeated entry would have its links written twice. Reading A, B, A would leave
                // A with a null next, so a walk from the head would miss B.
                if (!entry || std::find(read.begin(), read.end(), entry) != read.end()) {
                    archive.fail("countdownDisplay: list entry %d is null or listed twice", i);
                    return;
                }
                read.push_back(entry);
            }
            // No link has changed yet, so a failure up to and including the head check below
            // leaves the present list intact.
            if (archive.isFailed())
                return;
            // The head is stored separately from the entries, so the two must agree; an empty list
            // requires a null head.
            if (head != (read.empty() ? nullptr : read.front())) {
                archive.fail("countdownDisplay: the head is not the list's first display");
                return;
            }
            // The list is the one read: the displays listed before leave it.
            for (countdownDisplay* d = countdownDisplayList; d;) {
                countdownDisplay* following = d->next;
                d->previous = d->next = nullptr;
                d = following;
            }
            countdownDisplayList = head;
            for (size_t i = 0; i < read.size(); ++i) {
                // Links are rebuilt from positions: in A, B, C, B gets A as previous and C as
                // next.
                read[i]->previous = i > 0 ? read[i - 1] : nullptr;
                read[i]->next = i + 1 < read.size() ? read[i + 1] : nullptr;
            }
        }
    }
    // Saving and loading share these lines, so their order is the record's layout and cannot
    // change without breaking existing archives.
    archive.serialize(layoutA, loading);
    archive.serialize(layoutB, loading);
    archive.serialize(minutes, loading);
    archive.serialize(seconds, loading);
    archive.serialize(hideTimer, loading);
    archive.serialize(shown, loading);
    archive.serialize(countdown, loading);
    archive.serialize(periodicTimer, loading);
    archive.serialize(spare, loading);
}

void countdownDisplay::serializeStyle(poCArchive& archive, bool loading) {
    // Reading into a local keeps the current style when the archive fails or the value is out of
    // range.
    int32_t kept = style;
    archive.serialize(kept, loading);
    if (!loading || archive.isFailed())
        return;
    if (kept < 0 || kept > 2) {
        archive.fail("countdownDisplay: style %d", int(kept));
        return;
    }
    style = kept;
}

// The match is exact and case-sensitive: "style C" gives 2, "Style C" gives 0. Results stay within
// the range serializeStyle accepts.
int32_t parseCountdownStyle(const dCString* text) {
    static const char* const kStyles[] = {"style A", "style B", "style C"};
    for (int32_t i = 0; i < 3; ++i)
        if (text && std::strcmp(text->get(), kStyles[i]) == 0)
            return i;
    return 0;
}
