// The message log panel (see inventory.h).
#include "ingame/inventory.h"

#include "audio/sfxtable.h"
#include "catalogue/objinfo.h"
#include "gui/camplayer.h"
#include "gui/frontendstyle.h"
#include "gui/jxcbutton.h"
#include "gui/jxcimage.h"
#include "gui/jxcprogress.h"
#include "gui/jxctext.h"
#include "gui/jxctextlist.h"
#include "gui/lobbysettings.h"
#include "gui/objectdialog.h"
#include "mission/countdowndisplay.h"
#include "mission/objectives.h"
#include "players/advpm.h"
#include "players/heroes.h"
#include "players/player.h"
#include "players/territory.h"
#include "shell/gametime.h"
#include "shell/jx.h"
#include "shell/sceneaids.h"
#include "shell/shellutil.h"
#include "shell/textstrings.h"
#include "shell/textwriter.h"
#include "shell/trace.h"
#include "world/comandob.h"
#include "world/objindex.h"
#include "world/sob.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "oxlockstep.h"

// Runs the in-game panel that shows one of three views, messages, objectives or statistics, beside
// the credits, clock and income bars, and writes large fading messages over the screen. The add
// methods queue entries; draw updates the counters, rebuilds the current view from the queue, the
// objectives or the local player, steps the large messages and then draws the menu. Clicks arrive
// through command, which switches views or takes the camera to the object behind a message.
// Messages keep object handles rather than pointers, so an object may vanish while its message
// stays.
tiCPeriodicTimer* inventory::lowCreditsBeat = nullptr;

namespace {

constexpr JXSTRING_TYPE kUnknownName = 61;
constexpr int32_t kListFont = 0;
constexpr int32_t kCounterFont = 1;
constexpr int32_t kScreenFont = 2;
// The list's width of 224 less 8, so appendLines wraps at 216.
constexpr float kWrapWidth = 224.0f - 8.0f;
constexpr int32_t kScreenWidth = 640;
constexpr int32_t kMaxScreenLines = 32;
constexpr int64_t kLimitWarningMs = 15000;
constexpr int64_t kLowCreditsBeatMs = 30000;
constexpr int32_t kLowCreditsSound = 210;
constexpr int32_t kGuiIcons = 5;
constexpr int32_t kGuiStatistics = 8;
constexpr int32_t kTimeLimitGame = 3;
constexpr int32_t kCampaign = 1;
constexpr int32_t kStealthBomber = 25, kFighter = 26, kAirHangar = 34;
constexpr int16_t kBigMessageLayer = 1015;

const oxCColour kWhite(255, 255, 255, 255);
const oxCColour kAmber(233, 180, 0, 255);
const oxCColour kRed(233, 0, 0, 255);
const oxCColour kWarningRed(255, 0, 0, 255);

// The row icons of GUI image 5 by kind (1 a completed objective, 2, 3 an open objective or a
// message), and the toggles' on and off pictures.
oxCBox2d iconBox(int32_t kind) {
    switch (kind) {
    case 1:
        return guiTexels(kGuiIcons, 80, 112, 96, 128);
    case 2:
        return guiTexels(kGuiIcons, 64, 112, 80, 128);
    default:
        return guiTexels(kGuiIcons, 96, 112, 112, 128);
    }
}

jxcMenu* makeMessageLog(int32_t) {
    return new inventory(inventory::layoutRecord());
}

// Only the side effect counts: initialising this constant registers the maker under the dialog's
// number, and the value itself goes unread.
[[maybe_unused]] const objectDialog::dialogMaker registered =
    objectDialog::registerDialog(inventory::kDialogId, makeMessageLog);

// A negative answer from add means the menu refused the widget, so it is deleted here and null is
// returned. The widget pointers the constructor stores can therefore be null and must be tested
// before use.
template <class T> T* addOrDrop(jxcMenu& menu, T* widget) {
    if (menu.add(widget) >= 0)
        return widget;
    delete widget;
    return nullptr;
}

// An object without an owner is not local, even when there is no local player and both sides would
// be null.
bool isLocal(const game_object* object) {
    return object && object->owner && object->owner == getLocalPlayer();
}

// The eight statistics: place, tool tip.
struct statPlace {
    float x, y;
    JXSTRING_TYPE tip;
};
// The index ties this table to the rows of values in updateStats and to its switch; a statistic
// added or moved must change in all three.
const statPlace kStatPlaces[inventory::kStatistics] = {
    {10, 20, 507}, {70, 20, 508},  {130, 20, 509}, {10, 52, 510},
    {70, 52, 511}, {130, 52, 512}, {190, 52, 513}, {190, 20, 515},
};

// Flashing between two colours: the counter runs down each update; at 0 in the flashing state
// the flag turns and the counter is reloaded.
void flashStep(int32_t& counter, bool& flag, bool flashing, int32_t reload) {
    if (counter > 0)
        --counter;
    if (!flashing)
        return;
    if (counter == 0) {
        flag = !flag;
        counter = reload;
    } else {
        // A flashing counter loses two a call, one above and one here. Reloaded with 6 it goes 4,
        // 2, 0 and the flag turns on the fourth call; reloaded with 1 it turns on every call.
        --counter;
    }
}

} // namespace

// ---- The formatter ---------------------------------------------------------------------------

void screenMessage::add(const char* format, std::string& out, const sob* unit) {
    // Cleared before the scan, so format must not point into out. %% gives one %, while %m, %v and
    // unknown letters write nothing.
    out.clear();
    if (!format)
        return;
    for (const char* p = format; *p; ++p) {
        if (*p != '%') {
            out += *p;
            continue;
        }
        const char escape = p[1];
        // Tested before the step forward, which would otherwise land on the terminator and let the
        // loop run past it. A lone % at the end is dropped.
        if (escape == '\0')
            break;
        ++p;
        switch (escape) {
        case '%':
            out += '%';
            break;
        case 'n': {
            if (!unit) {
                out += getString(kUnknownName);
                break;
            }
            // A hero's own name is taken when its flag is 0 and it has one; otherwise the name of
            // the unit's type stands in. A unit with neither adds nothing.
            const heroInfo* hero = unit->heroIndex >= 0 ? heroInfo::get(unit->heroIndex) : nullptr;
            if (hero && hero->flag == 0 && hero->getName())
                out += hero->getName();
            else if (unit->info)
                out += getString(unit->info->getTextString());
            break;
        }
        case 'm':
        case 'v':
            break;
        default:
            trace("screenMessage::add(): cannot parse %% character");
            break;
        }
    }
}

// ---- The panel -------------------------------------------------------------------------------

inventory::inventory(const dInfo& layout) : jxcMenu(layout) {
    buildDefaultFrame();
    panelTexture = 6;
    enableTitleButton(true);
    enableMinimise(true);
    setPanelValue(1);

    list = addOrDrop(*this, new jxcTextListColour(frontEnd::record(16, 18, 224, 64, kList), nullptr,
                                                  frontEnd::white(kListFont), true));
    if (list)
        list->setSelectionColour(oxCColour(17, 19, 26, 200));
    for (int row = 0; row < kRowIcons; ++row) {
        rowIcons[row] =
            addOrDrop(*this, new jxcTexImage(frontEnd::record(8, 16.0f + 8.0f * float(row), 8, 8,
                                                              uint16_t(kFirstRowIcon + row)),
                                             kGuiIcons));
        if (rowIcons[row])
            rowIcons[row]->shown = false;
    }
    // The rows stand in view order and the ids must run on from kMessagesToggle: setView compares
    // the index with the view, and command subtracts the first id to get the view.
    const struct {
        float x;
        uint16_t id;
        JXSTRING_TYPE tip;
    } toggleRows[] = {
        {202, kMessagesToggle, 504}, {214, kObjectivesToggle, 505}, {226, kStatisticsToggle, 486}};
    for (int i = 0; i < 3; ++i) {
        toggles[i] = addOrDrop(
            *this,
            new jxcToggleButtonUV(frontEnd::record(toggleRows[i].x, 4, 12, 12, toggleRows[i].id),
                                  kGuiIcons, guiTexels(kGuiIcons, 80, 112, 96, 128),
                                  guiTexels(kGuiIcons, 64, 112, 80, 128)));
        if (toggles[i])
            toggles[i]->toolTip = getString(toggleRows[i].tip);
    }
    credits =
        addOrDrop(*this, new jxcTextTest(frontEnd::record(8, 69, 0, 0, 1011), creditsText,
                                         frontEnd::white(kCounterFont), 1, jxcText::kNone, false));
    if (credits)
        credits->toolTip = getString(235);
    clockWidget =
        addOrDrop(*this, new jxcTextTest(frontEnd::record(194, 69, 0, 0, 1011), clockTextBuffer,
                                         frontEnd::white(kCounterFont), 1, jxcText::kNone, false));
    if (clockWidget) {
        clockWidget->toolTip = getString(530);
        clockWidget->shown = false;
    }
    // The bar is given the addresses of income and incomeMax, which updateIncomeBars rewrites at
    // each draw.
    if (auto* bar = addOrDrop(*this, new jxcProgressAuto(frontEnd::record(120, 69, 64, 5, 1011),
                                                         nullptr, &income, &incomeMax, 0))) {
        // Red in the low byte: green 160 filled, green 64 empty.
        bar->fillColour = 0x00A000;
        bar->emptyColour = 0x004000;
    }
    if (auto* bar = addOrDrop(*this, new jxcProgressAuto(frontEnd::record(120, 76, 64, 5, 1011),
                                                         nullptr, &spending, &spendingMax, 0))) {
        // With red in the low byte these are blues: 160 filled, 64 empty.
        bar->fillColour = 0xA00000;
        bar->emptyColour = 0x400000;
    }
    for (int i = 0; i < kStatistics; ++i) {
        const statPlace& s = kStatPlaces[i];
        statIcons[i] = addOrDrop(
            *this, new jxcTexImage(frontEnd::record(s.x, s.y, 16, 16, 1011), kGuiStatistics));
        if (!statIcons[i])
            continue;
        // Three a row in the image's free column, so that all eight lie inside it.
        const float x = 208.0f + 16.0f * float(i % 3), y = 96.0f + 16.0f * float(i / 3);
        // Icon 4 starts at 224, 112 and icon 7 at 224, 128; the third column ends at 256.
        statIcons[i]->setUV(guiTexels(kGuiStatistics, x, y, x + 16.0f, y + 16.0f));
        statIcons[i]->toolTip = getString(s.tip);
        statIcons[i]->shown = false;
    }
    // Comes after the toggles and row icons are made, since setView sets the state of both.
    setView(kMessagesView);
    // The timer belongs to the class, so one that already exists is left running.
    if (!lowCreditsBeat) {
        lowCreditsBeat = new tiCPeriodicTimer();
        lowCreditsBeat->start(kLowCreditsBeatMs);
    }
    limitWarning.clear();
}

// Resetting the pointer as well lets the next panel's constructor see that it must make a new
// timer.
inventory::~inventory() {
    delete lowCreditsBeat;
    lowCreditsBeat = nullptr;
}

// ---- Posting -----------------------------------------------------------------------------------

int inventory::addMessage(const char* text, const sob* unit, int32_t colourType, int32_t handle,
                          int32_t value, int16_t x, int16_t y) {
    // The text is formatted here, once, so the unit pointer is needed only during the call. When
    // the log is full the oldest entry goes, which keeps the messages in posting order.
    msgItem m;
    screenMessage::add(text, m.text, unit);
    m.colourType = colourType;
    m.handle = handle;
    m.value = value;
    m.x = x;
    m.y = y;
    if (int(messages.size()) >= kMaxMessages)
        messages.pop_front();
    messages.push_back(std::move(m));
    return 0;
}

// Answers -1 for a unit the local player does not own and for one whose handle is already in the
// log, so a unit cannot fill the log with repeats; it can post again once its entry has dropped
// out. Without a unit the text is logged with no object, and %n in it gives the unknown name.
int inventory::addUnitMessage(int textNumber, sob* unit, int value) {
    int32_t handle = 0;
    if (unit) {
        if (!isLocal(unit))
            return -1;
        handle = obj_index_list::handleOf(unit);
        for (const msgItem& m : messages)
            if (handle != 0 && m.handle == handle)
                return -1;
    }
    return addMessage(getString(textNumber), unit, 0, handle, value, 0, 0);
}

// The position is kept as int16, so coordinates must lie between -32768 and 32767 to be stored
// exactly.
int inventory::addPositionMessage(int textNumber, int x, int y) {
    trace("Pos Str");
    return addMessage(getString(textNumber), nullptr, 0, 0, 0, int16_t(x), int16_t(y));
}

int inventory::addTextMessage(int textNumber) {
    trace("Str");
    return addMessage(getString(textNumber), nullptr, 0, 0, 0, 0, 0);
}

int inventory::addObjectMessage(const char* text, game_object* object) {
    trace("Err (%s)", text ? text : "");
    // Other players' objects are refused in every view: the statistics view is no reason to
    // show the player what another player's object is doing.
    if (object && !isLocal(object))
        return -1;
    // Colour type 1 is the dimmed profile colour. No unit is passed on, so %n in the text gives
    // the unknown name even when there is an object.
    return addMessage(text, nullptr, 1, object ? obj_index_list::handleOf(object) : 0, 0, 0, 0);
}

bool inventory::addScreenMessage(const char* text, int durationMs) {
    char* wrapped[kMaxScreenLines] = {};
    // Each wrapped line is an array of its own, deleted below once addBig has copied it.
    const int32_t count =
        wrapText(kScreenWidth, kScreenFont, text ? text : "", wrapped, kMaxScreenLines);
    auto addBig = [this, durationMs](const char* line) {
        // At kMaxScreenMessages the oldest message gives way at once, without fading, and its line
        // becomes free for the new one.
        if (int(bigMessages.size()) > kMaxScreenMessages - 1)
            bigMessages.pop_front();
        bigMess m;
        m.text = line;
        m.duration = durationMs;
        // The lowest line no message uses.
        int32_t free = int32_t(bigMessages.size());
        for (int32_t candidate = 0; candidate < int32_t(bigMessages.size()); ++candidate) {
            const bool used =
                std::any_of(bigMessages.begin(), bigMessages.end(),
                            [candidate](const bigMess& b) { return b.line == candidate; });
            if (!used) {
                free = candidate;
                break;
            }
        }
        m.line = free;
        bigMessages.push_back(std::move(m));
    };
    // When wrapping yields no line the text is still queued, as a single message.
    if (count <= 0)
        addBig(text ? text : "");
    for (int32_t i = 0; i < count; ++i) {
        addBig(wrapped[i]);
        delete[] wrapped[i];
    }
    return true;
}

// ---- Views and commands ------------------------------------------------------------------------

void inventory::setView(view v) {
    shownView = v;
    // Sets all three toggles, so choosing the view already shown leaves its toggle on.
    for (int i = 0; i < 3; ++i)
        if (toggles[i])
            toggles[i]->on = i == int(v);
    updateRowIcons();
}

// Writes three values, a single 1 among them, so out must have room for three; setPanelState takes
// the same array back.
void inventory::getPanelState(int32_t* out) {
    for (int i = 0; i < 3; ++i)
        out[i] = shownView == view(i) ? 1 : 0;
}

void inventory::setPanelState(const int32_t* in) {
    // The first view set wins; none set keeps the messages view.
    view v = kMessagesView;
    // Counting down makes the lowest index the last one assigned: 0, 1, 1 selects view 1.
    for (int i = 2; i >= 0; --i)
        if (in[i])
            v = view(i);
    setView(v);
}

int32_t inventory::command(int32_t message, jxComponant* componant, int32_t key, int32_t buttons) {
    // No widget id equals -1, so a matching id below also proves that componant is not null.
    const int32_t id = componant && componant->layout ? componant->layout->componantId : -1;
    if (message == kRelease) {
        if (componant && componant == list) {
            // The list gets the release before jumpToMessage reads its value. Outside the messages
            // view no jump follows, as objectives carry no handle.
            list->lostFocus(kPointer, key);
            if (shownView == kMessagesView)
                jumpToMessage();
            return kNothing;
        }
        if (id == kMessagesToggle || id == kObjectivesToggle || id == kStatisticsToggle) {
            setView(view(id - kMessagesToggle));
            return kNothing;
        }
    }
    if (message == kPress) {
        if (id == kMessagesToggle || id == kObjectivesToggle) {
            componant->gainedFocus(kPointer, key);
            // A press alone changes no view.
            for (int i = 0; i < 2; ++i)
                if (toggles[i])
                    toggles[i]->on = shownView == view(i);
        } else if (componant && (buttons & frontEnd::kLeftButton)) {
            componant->gainedFocus(kPointer, key);
        }
        // Presses end here, handled or not; SecondaryCommandProc sees the other messages and the
        // releases not matched above.
        return kNothing;
    }
    return SecondaryCommandProc(message, componant, key, buttons);
}

// The selection counts wrapped lines, not messages. Since appendLines copies the whole record for
// each line, a click on any line of a long message finds the same handle.
void inventory::jumpToMessage() {
    const int32_t selected = list ? list->getValue() : -1;
    if (selected < 0 || selected >= int32_t(lines.size())) {
        trace("Error - Message Click selection out of range !");
        return;
    }
    const msgItem& line = lines[size_t(selected)];
    trace("Clicked on message:%s - Obj = 0x%08x", line.text.c_str(), unsigned(line.handle));
    // When no object answers to the handle the camera stays where it is, and the selection is
    // still cleared below.
    if (commandObj* target = obj_index_list::getObject(line.handle)) {
        if ((target->objType == kStealthBomber || target->objType == kFighter) && target->owner) {
            // An aircraft is looked for at its nearest working hangar.
            objpos at;
            target->getPosition(at);
            commandObj* nearest = nullptr;
            float best = 0.0f;
            for (int32_t slot = 0; slot < target->owner->getStoreSize(kAirHangar); ++slot) {
                commandObj* hangar = target->owner->getStored(kAirHangar, slot);
                if (!hangar || !hangar->isOperational())
                    continue;
                objpos h;
                hangar->getPosition(h);
                // The squared distance is enough for comparing: offsets of 3 and 4 give 25 and
                // beat 6 and 0, which give 36. The y coordinate is left out.
                const float d = (h.x - at.x) * (h.x - at.x) + (h.z - at.z) * (h.z - at.z);
                if (!nearest || d < best) {
                    nearest = hangar;
                    best = d;
                }
            }
            // Without a working hangar the camera goes to the aircraft itself.
            if (nearest)
                target = nearest;
        }
        centreCameraOn(target);
    }
    list->setValue(-1);
    list->selected = -1;
}

// ---- The frame ---------------------------------------------------------------------------------

void inventory::draw(int32_t layer) {
    // Runs first because it may post the unit-limit message, which the rebuild below then shows in
    // the same frame.
    updateCounters();
    const bool statistics = shownView == kStatisticsView;
    if (list)
        list->shown = !statistics;
    for (jxcTexImage* icon : statIcons)
        if (icon)
            icon->shown = statistics;
    if (statistics) {
        for (jxcTexImage* icon : rowIcons)
            if (icon)
                icon->shown = false;
        updateStats();
    } else {
        // Must come before the rebuild: it hides all row icons in the messages view, and fillList
        // then sets those of the rows that have a line. The other way round the message icons
        // would vanish.
        updateRowIcons();
        if (shownView == kMessagesView)
            rebuildMessages();
        else
            rebuildObjectives();
    }
    // Large messages advance one step per draw, whichever view is shown, so the speed of their
    // fades follows the frame rate.
    updateBigMessages();
    jxcMenu::draw(layer);
}

void inventory::updateCounters() {
    player* local = getLocalPlayer();
    // The warning repeats while the player stays at the limit, but not while the 15000 ms timer is
    // counting.
    if (local && !limitWarning.isCounting() && local->getUnitCount() >= local->getMaxUnits()) {
        addObjectMessage(getString(kUnitLimitText), nullptr);
        limitWarning.start(kLimitWarningMs);
    }
    updateClock();
    updateCredits();
    updateIncomeBars();
}

void inventory::updateClock() {
    if (!clockWidget)
        return;
    int32_t minutes = 0, seconds = 0;
    bool shown = false;
    // A countdown on display takes precedence over the time limit, which counts only outside the
    // campaign.
    if (theCountdownDisplay.isShown()) {
        minutes = theCountdownDisplay.getMinutes();
        seconds = theCountdownDisplay.getSeconds();
        shown = true;
    } else if (gameType != kCampaign && lobbyGameType == kTimeLimitGame) {
        // The limit is in minutes, the clock in milliseconds. A limit of 10 at 61500 ms leaves
        // 538500 ms, cut to 538 seconds and shown as 08:58; past the limit it stays at 0.
        const int64_t left =
            std::max<int64_t>((lobbyTimeLimit * 60000 - gameClock.getTime()) / 1000, 0);
        minutes = int32_t(left / 60);
        seconds = int32_t(left % 60);
        shown = true;
    }
    clockWidget->shown = shown;
    if (!shown)
        return;
    std::snprintf(clockTextBuffer, sizeof clockTextBuffer, "%02d:%02d", int(minutes), int(seconds));
    clockWidget->text = clockTextBuffer;
    clockWidget->layout();
    // The last minute flashes, except at 00:00, which is steady red. The reload shrinks with the
    // time left: 45 seconds give 5, and 9 seconds give 1, which turns the colour on every update.
    const bool flashing = minutes == 0 && seconds > 0;
    flashStep(clockFlash, clockFlashOn, flashing, seconds / 10 + 1);
    oxCColour colour = kWhite;
    if (minutes >= 5)
        colour = kWhite;
    else if (minutes >= 1)
        colour = kAmber;
    else if (flashing)
        colour = clockFlashOn ? kRed : kAmber;
    else
        colour = kRed;
    clockWidget->setColour(colour);
}

void inventory::updateCredits() {
    player* local = getLocalPlayer();
    if (!credits || !local)
        return;
    const float amount = local->credits.amount;
    const float maximum = local->credits.max;
    // Rounded to the nearest whole credit: 1234.6 shows as 001235.
    std::snprintf(creditsText, sizeof creditsText, "%06d", int(amount + 0.5f));
    credits->text = creditsText;
    std::snprintf(creditsLabel, sizeof creditsLabel, "/  %06d", int(maximum));
    const textWriter* writer = textWriter::forFont(kCounterFont);
    // Seven digits, one more than the six of the amount, set the label's offset; without a writer
    // it is 0.
    const float offset = writer ? writer->getTextWidth("8888888") : 0.0f;
    credits->setLabel(frontEnd::white(kCounterFont), creditsLabel, 0, int32_t(-offset), 0, false);
    // No maximum: nothing to warn about (and nothing to divide by).
    const float percent = maximum > 0.0f ? (amount + 0.5f) / (maximum * 0.01f) : 100.0f;
    // 1000 of 10000 is about 10 percent and flashes with a reload of 11; at 2 percent the reload
    // is 3, so the flashing quickens as credits run down. Below 1 percent the red is steady, and
    // exactly 25 is still amber.
    const bool flashing = percent >= 1.0f && percent < 15.0f;
    flashStep(creditsFlash, creditsFlashOn, flashing, int32_t(percent) + 1);
    oxCColour colour = kWhite;
    if (percent > 25.0f)
        colour = kWhite;
    else if (percent >= 15.0f)
        colour = kAmber;
    else if (flashing)
        colour = creditsFlashOn ? kRed : kAmber;
    else
        colour = kRed;
    credits->setColour(colour);
    // The timer is asked at each update, whatever the percentage. The sound needs a tick and less
    // than 15 percent, which takes in the steady red too.
    const bool beat = lowCreditsBeat && lowCreditsBeat->hasTicked();
    if (percent < 15.0f && beat)
        playInterfaceSound(kLowCreditsSound);
}

void inventory::updateIncomeBars() {
    player* local = getLocalPlayer();
    if (!local)
        return;
    const float in = float(advPM::getPerMinute(local->getIncomeRing(), 32));
    const float out = float(advPM::getPerMinute(local->getSpendingRing(), 32));
    // Both bars share this maximum, so their lengths can be compared. With 12 territories in all,
    // an input of 5 and a factor of 2 it is 120, and spending of 150 is cut to a full bar.
    const float maximum = float(numTerritories + numJoinedTerritories) *
                          float(territory::creditInput()) * float(territory::incomeFactor(local));
    income = std::min(in, maximum);
    spending = std::min(out, maximum);
    incomeMax = spendingMax = maximum;
}

oxCColour inventory::lineColour(int32_t type) const {
    const oxCColour text = profileTextColour();
    // Three quarters of each channel, divided before multiplying: 255 becomes 189. Alpha is passed
    // separately so that type 3 can halve it.
    auto dimmed = [&text](int alpha) {
        return oxCColour(text.getRed() / 4 * 3, text.getGreen() / 4 * 3, text.getBlue() / 4 * 3,
                         alpha);
    };
    // Types 2 and 3 are the ones fillList substitutes for the unit-limit warning and for a
    // vanished object. A number outside 0 to 3 comes out blue.
    switch (type) {
    case 0:
        return text;
    case 1:
        return dimmed(text.getAlpha());
    case 2:
        return oxCColour(255, 0, 0, 255);
    case 3:
        return dimmed(text.getAlpha() / 2);
    default:
        return oxCColour(0, 0, 255, 255);
    }
}

void inventory::appendLines(const msgItem& record, bool format) {
    std::string formatted = record.text;
    // The source is the record's own text and the target a copy, because add empties its target
    // first.
    if (format)
        screenMessage::add(record.text.c_str(), formatted, nullptr);
    char* wrapped[kMaxLines + 1] = {};
    const textWriter* writer = textWriter::forFont(kListFont);
    const int32_t count =
        writer ? wrapText(int32_t(kWrapWidth), kListFont, formatted.c_str(), wrapped, kMaxLines + 1)
               : 0;
    auto push = [this, &record](const char* text, bool first) {
        // Each line is a full copy of the record, so handle and colour go with it. The kind stays
        // on the first line alone, which keeps icons off the continuation lines.
        msgItem line = record;
        line.text = text;
        line.firstLine = first;
        line.kind = first ? record.kind : 0;
        lines.push_back(std::move(line));
        // Over the limit the earliest line goes, so the newest text survives; a long message can
        // lose its first line and its icon with it.
        if (int(lines.size()) > kMaxLines)
            lines.erase(lines.begin());
    };
    // With no writer for the font, or nothing wrapped, the text goes in whole as one line.
    if (count <= 0)
        push(formatted.c_str(), true);
    for (int32_t i = 0; i < count; ++i) {
        push(wrapped[i], i == 0);
        delete[] wrapped[i];
    }
}

// Built anew at each draw, oldest message first, so posting or dropping a message needs no change
// to the list itself.
void inventory::rebuildMessages() {
    lines.clear();
    for (msgItem& m : messages) {
        m.kind = 3;
        // Formatted when it was logged: a second pass would eat a '%' the first one produced.
        appendLines(m, false);
    }
    fillList();
}

void inventory::rebuildObjectives() {
    lines.clear();
    if (gameObjectives)
        for (int32_t i = 0; i < objectiveList::kObjectives; ++i) {
            if (!gameObjectives->isShown(i))
                continue;
            msgItem record;
            // State 1 gets the icon of a completed objective, any other state the open one.
            record.kind = gameObjectives->getState(i) == 1 ? 1 : 3;
            record.text = gameObjectives->getObjective(i);
            appendLines(record, true);
        }
    fillList();
}

void inventory::fillList() {
    if (!list)
        return;
    list->clear();
    // The colours are reset along with the lines, so that index i below means the same line in
    // both.
    list->lineColours.count = 0;
    const char* limitText = getString(kUnitLimitText);
    for (size_t i = 0; i < lines.size(); ++i) {
        const msgItem& line = lines[i];
        setRowIcon(int(i), line.kind);
        list->addLine(line.text.c_str());
        int32_t type = line.colourType;
        // The unit-limit warning is known by its text and turns red; a message whose object no
        // longer exists drops to half alpha. A handle of 0 means there was no object, so the line
        // keeps its colour.
        if (shownView == kMessagesView) {
            if (line.text == limitText)
                type = 2;
            else if (line.handle != 0 && !obj_index_list::getObject(line.handle))
                type = 3;
        }
        list->setLineColour(lineColour(type), int32_t(i));
    }
}

void inventory::setRowIcon(int row, int32_t kind) {
    // The list may hold more lines than there are icons; rows beyond the icons are ignored.
    if (row < 0 || row >= kRowIcons || !rowIcons[row])
        return;
    rowIcons[row]->shown = kind != 0;
    if (kind != 0)
        rowIcons[row]->setUV(iconBox(kind));
}

void inventory::updateRowIcons() {
    for (int row = 0; row < kRowIcons; ++row) {
        if (!rowIcons[row])
            continue;
        const bool shown =
            shownView != kMessagesView && gameObjectives && gameObjectives->isShown(row + 1);
        rowIcons[row]->shown = shown && shownView == kObjectivesView;
        if (shown)
            rowIcons[row]->setUV(iconBox(gameObjectives->getState(row + 1) == 1 ? 1 : 3));
    }
}

void inventory::updateStats() {
    player* local = getLocalPlayer();
    if (!local)
        return;
    // The second number is read for rows 0 and 2 alone, as the limit printed after the slash.
    const int32_t values[][2] = {
        {local->getUnitCount(), local->getMaxUnits()},
        {local->getTechLevel(), 0},
        {local->getTerritoryCount(), numTerritories + numJoinedTerritories},
        {local->getResearchLevel(1), 0},
        {local->getResearchLevel(0), 0},
        {local->getResearchLevel(2), 0},
        {local->getResearchLevel(3), 0},
        {local->getScore(), 0},
    };
    for (int i = 0; i < kStatistics; ++i) {
        jxcTexImage* icon = statIcons[i];
        if (!icon)
            continue;
        char* out = statValues[i];
        const size_t size = sizeof statValues[i];
        // 12 of 50 units prints as 12/50, 3 of 12 territories as 03 / 12, and a score of 450 as
        // 000450.
        switch (i) {
        case 0:
            std::snprintf(out, size, "%d/%d", int(values[i][0]), int(values[i][1]));
            break;
        case 1:
            std::snprintf(out, size, " %d", int(values[i][0]));
            break;
        case 2:
            std::snprintf(out, size, "%02d / %02d", int(values[i][0]), int(values[i][1]));
            break;
        case 7:
            std::snprintf(out, size, "%06d", int(values[i][0]));
            break;
        default:
            std::snprintf(out, size, "%1d", int(values[i][0]));
            break;
        }
        textStyleParams style = frontEnd::white(kListFont);
        // The same test that makes updateCounters post the unit-limit warning.
        if (i == 0 && values[0][0] >= values[0][1])
            style.colour = kWarningRed;
        icon->setLabel(style, out, 0, i == 7 ? 0 : -18, -4, false);
    }
}

void inventory::updateBigMessages() {
    textWriter* writer = textWriter::forFont(kScreenFont);
    textStyle style(frontEnd::white(kScreenFont));
    for (auto it = bigMessages.begin(); it != bigMessages.end();) {
        bigMess& m = *it;
        // A message rises, holds, then fades. The timer starts at full alpha, so the duration
        // covers the hold and not the fades.
        if (!m.holding && !m.fading) {
            m.alpha += 8.0f;
            // 248 steps to 256 and is set back to 255, the full alpha.
            if (m.alpha >= 249.0f) {
                m.alpha = 255.0f;
                m.timer.start(m.duration);
                m.holding = true;
            }
        } else if (!m.fading && m.timer.hasExpired()) {
            m.fading = true;
        } else if (m.fading) {
            m.alpha -= 8.0f;
            // From 255 the fade takes 31 steps, as 255 less 31 times 8 is 7.
            if (m.alpha <= 7.0f) {
                // Erasing yields the next message, so the increment at the end is skipped; m is no
                // longer valid here either.
                it = bigMessages.erase(it);
                continue;
            }
        }
        if (writer) {
            style.setAlpha(int(std::clamp(m.alpha, 0.0f, 255.0f)));
            const float width = writer->getTextWidth(m.text.c_str());
            writer->setPosition(
                objpos(320.0f - width / 2.0f, 0.0f, 128.0f + 20.0f * float(m.line)));
            writer->write(style.colours(), m.text.c_str(), 0, -1.0f, kBigMessageLayer);
        }
        ++it;
    }
}
