/*
 * Turns a text script of timed mouse, key, character and wait events into input for the game's
 * window. load reads the file and hands its text to parse, which checks it line by line and yields
 * a list of events in frame order. A Player takes such a list, and play is to be called with the
 * current frame number, rising from call to call: it sends every event that has come due. A wait
 * holds back all events after it until its condition is met, and the frames lost are added to the
 * later events' times. A wait that fails stops the player for good.
 */
#include "ingame/scriptedinput.h"

#include "shell/jx.h"
#include "winevent.h"

#include <charconv>
#include <chrono>
#include <fstream>

#include "oxlockstep.h"

namespace scriptedInput {

namespace {

// Script coordinates run from 0 to one less than these sizes. The error texts spell out 639 and
// 479, so they must change together with the constants.
constexpr int32_t kBaseWidth = 640;
constexpr int32_t kBaseHeight = 480;
constexpr int32_t kButtons = 3;
// Lines are quoted in errors up to this length.
constexpr size_t kQuoted = 60;

// Runs of spaces and tabs count as one gap, so no word is ever empty and a blank line gives an
// empty list. parse relies on this when it looks at w[0][0].
std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        const size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t')
            ++i;
        if (i > start)
            out.push_back(line.substr(start, i - start));
    }
    return out;
}

// A whole word as a number from low to high: decimal, or hex after "0x" when hex is allowed.
bool number(const std::string& word, int32_t low, int32_t high, bool hex, int32_t& out) {
    const char* first = word.data();
    const char* last = first + word.size();
    int base = 10;
    // A bare "0x" is too short to count as hex and is then refused as decimal, because reading
    // stops at the x. "0x1C" gives 28.
    if (hex && word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) {
        first += 2;
        base = 16;
    }
    // from_chars takes a leading minus; the script's numbers have none.
    if (first == last || *first == '-')
        return false;
    int64_t value = 0;
    const auto [end, ec] = std::from_chars(first, last, value, base);
    // The whole word must be used up, so "12a" fails. The 64-bit value lets a number too big for
    // int32_t reach the range check instead of being cut short, and out is written only on
    // success.
    if (ec != std::errc() || end != last || value < low || value > high)
        return false;
    out = int32_t(value);
    return true;
}

std::string quoted(const std::string& line) {
    std::string shown;
    for (char c : line.substr(0, kQuoted))
        shown += (unsigned char)c < 32 || c == 127 ? '?' : c;
    return "\"" + shown + (line.size() > kQuoted ? "...\"" : "\"");
}

// The words readWait accepts come from this list by way of untilWord. A new condition needs an
// entry here and a case in both untilWord and waitedFor.
constexpr Until kUntils[] = {Until::Screen, Until::Humans, Until::Ready, Until::Sessions};

// A wait's words after the frame and "wait"; empty when good, else why not.
std::string readWait(const std::vector<std::string>& w, Event& e) {
    e.kind = Kind::Wait;
    // Counted with the frame and the verb: "120 wait humans 2 30" has five words, and "click 320
    // 240" after it makes eight.
    if (w.size() != 5 && w.size() != 8)
        return "wait takes what, a number and seconds, and may end in click x y";
    bool known = false;
    for (Until until : kUntils)
        if (w[2] == untilWord(until)) {
            e.a = int32_t(until);
            known = true;
        }
    if (!known)
        return "wait for \"" + w[2].substr(0, kQuoted) + "\"? (screen, humans, ready or sessions)";
    // A screen's number may be 0 (a running game); a count is at least 1.
    const int32_t low = Until(e.a) == Until::Screen ? 0 : 1;
    if (!number(w[3], low, kMaxWaitNumber, false, e.b))
        return "wait " + w[2] + " takes a number from " + std::to_string(low) + " to " +
               std::to_string(kMaxWaitNumber);
    if (!number(w[4], 1, kMaxWaitSeconds, false, e.seconds))
        return "a wait's seconds must be from 1 to " + std::to_string(kMaxWaitSeconds);
    // x and y are written just for the eight-word form. waitFor takes an x of 0 or more as the
    // sign that the wait clicks.
    if (w.size() == 8 && (w[5] != "click" || !number(w[6], 0, kBaseWidth - 1, false, e.x) ||
                          !number(w[7], 0, kBaseHeight - 1, false, e.y)))
        return "a wait ends in click x y, x from 0 to 639 and y from 0 to 479";
    return "";
}

// The event of one line that is not blank nor a comment; empty when good, else why not.
std::string readLine(const std::vector<std::string>& w, Event& e) {
    // w must hold at least one word; parse skips blank lines before calling.
    if (!number(w[0], 0, kMaxFrame, false, e.frame))
        return "the frame must be a number from 0 to " + std::to_string(kMaxFrame);
    if (w.size() < 2)
        return "an event (move, down, up, key, char or wait) must follow the frame";
    const std::string& verb = w[1];
    size_t wanted = 3;
    if (verb == "move") {
        e.kind = Kind::Move;
        wanted = 4;
        if (w.size() != wanted)
            return "move takes x and y";
        if (!number(w[2], 0, kBaseWidth - 1, false, e.a) ||
            !number(w[3], 0, kBaseHeight - 1, false, e.b))
            return "move takes x from 0 to 639 and y from 0 to 479";
        return "";
    }
    if (verb == "down" || verb == "up") {
        e.kind = verb == "down" ? Kind::Down : Kind::Up;
        if (w.size() != wanted || !number(w[2], 0, kButtons - 1, false, e.a))
            return verb + " takes a button: 0 left, 1 right or 2 middle";
        return "";
    }
    if (verb == "key") {
        e.kind = Kind::Key;
        // Scan codes start at 1, which leaves 0 free to mean "no key held" in Player.
        if (w.size() != wanted || !number(w[2], 1, 255, true, e.a))
            return "key takes a scan code from 1 to 255";
        return "";
    }
    if (verb == "char") {
        e.kind = Kind::Char;
        // A single character stands for itself, even a digit: "char 5" types byte 53, while "char
        // 05" gives byte 5. A space has to be written as 32, since blanks separate words.
        if (w.size() == wanted && w[2].size() == 1 && w[2][0] != '\0') {
            e.a = (unsigned char)w[2][0];
            return "";
        }
        if (w.size() != wanted || !number(w[2], 1, 255, false, e.a))
            return "char takes one character or its byte value from 1 to 255";
        return "";
    }
    if (verb == "wait")
        return readWait(w, e);
    return "unknown event \"" + verb.substr(0, kQuoted) + "\" (move, down, up, key, char or wait)";
}

// A key going down or up as the keyboard sends it: the window takes USB usages, so the usage whose
// scan code this is.
void pressKey(int32_t scan, bool down) {
    // The lowest usage that maps to the scan code wins, so press and release pick the same one. A
    // code without a usage sends nothing.
    for (uint32_t hid = 1; hid < 256; ++hid)
        if (winScanCodeOfHid(hid) == uint32_t(scan)) {
            winPushKey(mainWindow, hid, down);
            return;
        }
}

// A steady clock does not jump when the system time is changed, so a wait's time limit holds.
int64_t steadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// What a wait waits for, in words.
std::string waitedFor(const Event& e) {
    const std::string n = std::to_string(e.b);
    switch (Until(e.a)) {
    case Until::Screen:
        return "screen " + n + " at the front";
    case Until::Humans:
        return "the lobby to list " + n + " human players";
    case Until::Ready:
        return "the lobby to list " + n + " human players and answer its OK";
    case Until::Sessions:
        return "the session list to list " + n + " sessions";
    }
    return "";
}

} // namespace

const char* untilWord(Until until) {
    switch (until) {
    case Until::Screen:
        return "screen";
    case Until::Humans:
        return "humans";
    case Until::Ready:
        return "ready";
    case Until::Sessions:
        return "sessions";
    }
    return "";
}

bool parse(const std::string& text, const std::string& name, std::vector<Event>& out,
           std::string& error) {
    out.clear();
    if (text.size() > kMaxScriptBytes) {
        error = name + ": the script is larger than " + std::to_string(kMaxScriptBytes) + " bytes";
        return false;
    }
    // Events gather here and reach out only when every line is good; after an error out stays
    // empty.
    std::vector<Event> events;
    size_t lineNumber = 0;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(at, end - at);
        at = end + 1;
        ++lineNumber;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::vector<std::string> w = words(line);
        if (w.empty() || w[0][0] == '#')
            continue;
        Event e;
        std::string why = readLine(w, e);
        // Equal frames are allowed and play in script order. The order matters because play stops
        // at the first event that is not yet due.
        if (why.empty() && !events.empty() && e.frame < events.back().frame)
            why = "frame " + std::to_string(e.frame) + " comes after frame " +
                  std::to_string(events.back().frame);
        if (!why.empty()) {
            error = name + ":" + std::to_string(lineNumber) + ": " + why + ": " + quoted(line);
            return false;
        }
        events.push_back(e);
    }
    out = std::move(events);
    return true;
}

bool load(const std::string& path, std::vector<Event>& out, std::string& error) {
    out.clear();
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot be read";
        return false;
    }
    std::string text;
    char buffer[4096];
    // The last block is usually short, which makes read fail although bytes arrived; gcount keeps
    // them.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        text.append(buffer, size_t(in.gcount()));
        // One byte past the limit is enough for parse to refuse it.
        if (text.size() > kMaxScriptBytes)
            break;
    }
    if (in.bad()) {
        error = path + ": cannot be read";
        return false;
    }
    return parse(text, path, out, error);
}

// Without a msClock the steady clock is used. Without typed, characters are dropped, and without
// waitTest the first wait fails at once.
Player::Player(std::vector<Event> events, CharSink typed, WaitTest waitTest, MsClock msClock)
    : events(std::move(events)), typed(typed), waitTest(waitTest),
      msClock(msClock ? msClock : steadyMs) {}

void Player::play(int32_t frame) {
    if (!failed.empty())
        return;
    // Done before the loop, so a held key is let go even while a wait blocks the events.
    if (heldKey != 0 && frame > heldFrame)
        releaseKey();
    while (next < events.size() && events[next].frame + shift <= frame) {
        const Event& e = events[next];
        // next stays on an unmet wait, so the following call tries it again. Once it is met,
        // events due on that same frame follow at once.
        if (e.kind == Kind::Wait && !waitFor(e, frame))
            return;
        if (e.kind != Kind::Wait)
            apply(e);
        ++next;
    }
}

bool Player::waitFor(const Event& e, int32_t frame) {
    // The click's button goes up the frame after it went down, before anything is judged.
    if (clickDown) {
        winPushMouseButton(mainWindow, 0, false);
        clickDown = false;
        return false;
    }
    if (!waiting) {
        waiting = true;
        waitFrame = frame;
        waitStartMs = msClock();
    }
    if (waitTest && waitTest(Until(e.a), e.b)) {
        waiting = false;
        // Makes the wait's own frame plus shift equal the current frame. A wait at 100 met on
        // frame 160 gives a shift of 60, so an event written for 110 plays on 170.
        shift += frame - (e.frame + shift);
        return true;
    }
    const int64_t waitedMs = msClock() - waitStartMs;
    // The limit is in real time, not frames: 30 seconds is 30000 ms. The test above comes first,
    // so a condition met at the last moment still counts.
    if (!waitTest || waitedMs >= int64_t(e.seconds) * 1000) {
        failed = "the wait of frame " + std::to_string(e.frame) + " for " + waitedFor(e) +
                 (waitTest ? " was not over within " + std::to_string(e.seconds) + " s"
                           : ": nothing here can tell");
        return false;
    }
    // The first click comes kRetryFrames after the wait began, then again at each multiple. The
    // next call releases the button.
    if (e.x >= 0 && frame > waitFrame && (frame - waitFrame) % kRetryFrames == 0) {
        winPushMouseMove(mainWindow, e.x, e.y);
        winPushMouseButton(mainWindow, 0, true);
        clickDown = true;
    }
    return false;
}

void Player::releaseKey() {
    pressKey(heldKey, false);
    heldKey = 0;
}

void Player::apply(const Event& e) {
    // The mouse's events go through the window stand-in, as a player's mouse makes them, into the
    // game's mouse device (the pointer's base is the window's 640 x 480 frame).
    switch (e.kind) {
    case Kind::Move:
        winPushMouseMove(mainWindow, e.a, e.b);
        break;
    case Kind::Down:
        winPushMouseButton(mainWindow, e.a, true);
        break;
    case Kind::Up:
        winPushMouseButton(mainWindow, e.a, false);
        break;
    case Kind::Key:
        // One key at a time: a second key of the same frame lets the first go.
        if (heldKey != 0)
            releaseKey();
        pressKey(e.a, true);
        heldKey = e.a;
        // Counted from the frame the event was due, shift included, so play can compare it with
        // its own frame.
        heldFrame = e.frame + shift;
        break;
    case Kind::Char:
        if (typed)
            typed(e.a);
        break;
    case Kind::Wait:
        break;
    }
}

} // namespace scriptedInput
