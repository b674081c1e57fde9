// Fuzz target of the scripted-input reader: any bytes end with the events or with an
// error naming the script; the events read keep to their ranges and order, and written out
// again (waits with their words) they read back the same.
#include "ingame/scriptedinput.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "oxlockstep.h"

namespace {

// Runs the input through the parser twice. The first pass turns the bytes into events, inRange
// checks each of them, and the loop spells each out again as a line of frame, word and numbers,
// with verbOf giving the word. The second pass must accept that text and yield equal events. A
// broken expectation aborts, which the fuzzer takes as a failing input, while a refused script is
// a normal end.
const char* verbOf(scriptedInput::Kind kind) {
    switch (kind) {
    case scriptedInput::Kind::Move:
        return "move";
    case scriptedInput::Kind::Down:
        return "down";
    case scriptedInput::Kind::Up:
        return "up";
    case scriptedInput::Kind::Key:
        return "key";
    case scriptedInput::Kind::Char:
        return "char";
    case scriptedInput::Kind::Wait:
        return "wait";
    }
    return "";
}

// A wait is the one kind that uses seconds, x and y, so it is checked first. The other kinds must
// leave them at 0, -1 and -1, and the operator they are compared with later sees those fields too.
bool inRange(const scriptedInput::Event& e) {
    if (e.kind == scriptedInput::Kind::Wait) {
        // The click position is optional, but only as a pair: both numbers inside 640 by 480, or
        // both -1. A wait with x 10 and y -1 fails.
        const bool clicks = e.x >= 0 && e.x < 640 && e.y >= 0 && e.y < 480;
        return e.a >= 0 && e.a <= int32_t(scriptedInput::Until::Sessions) &&
               e.b >= (e.a == int32_t(scriptedInput::Until::Screen) ? 0 : 1) &&
               e.b <= scriptedInput::kMaxWaitNumber && e.seconds >= 1 &&
               e.seconds <= scriptedInput::kMaxWaitSeconds && (clicks || (e.x == -1 && e.y == -1));
    }
    if (e.seconds != 0 || e.x != -1 || e.y != -1)
        return false;
    switch (e.kind) {
    case scriptedInput::Kind::Move:
        return e.a >= 0 && e.a < 640 && e.b >= 0 && e.b < 480;
    case scriptedInput::Kind::Down:
    case scriptedInput::Kind::Up:
        return e.a >= 0 && e.a < 3 && e.b == 0;
    case scriptedInput::Kind::Key:
    case scriptedInput::Kind::Char:
        return e.a >= 1 && e.a <= 255 && e.b == 0;
    // Waits have returned above, so this case is not reached with one. An unknown kind also ends
    // at the false below.
    case scriptedInput::Kind::Wait:
        break;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size) {
    const std::string text(reinterpret_cast<const char*>(input), size);
    std::vector<scriptedInput::Event> events;
    std::string error;
    if (!scriptedInput::parse(text, "f", events, error)) {
        // rfind with position 0 looks at the very start only, so the message must begin with the
        // name given to parse. A failed parse must also leave no events behind.
        if (error.rfind("f:", 0) != 0 || !events.empty())
            std::abort();
        return 0;
    }
    std::string again;
    int32_t frame = 0;
    for (const scriptedInput::Event& e : events) {
        // Several events may share a frame, but the frame number may not fall from one event to
        // the next.
        if (!inRange(e) || e.frame < frame || e.frame > scriptedInput::kMaxFrame)
            std::abort();
        frame = e.frame;
        if (e.kind == scriptedInput::Kind::Wait) {
            again += std::to_string(e.frame) + " wait " +
                     scriptedInput::untilWord(scriptedInput::Until(e.a)) + " " +
                     std::to_string(e.b) + " " + std::to_string(e.seconds);
            if (e.x >= 0)
                again += " click " + std::to_string(e.x) + " " + std::to_string(e.y);
            again += "\n";
            continue;
        }
        // A Char event of value 7 at frame 3 first becomes "3 char 7"; the zero then goes in
        // before the last character, giving "3 char 07".
        again += std::to_string(e.frame) + " " + verbOf(e.kind) + " " + std::to_string(e.a);
        if (e.kind == scriptedInput::Kind::Move)
            again += " " + std::to_string(e.b);
        // Characters are written as their byte values (two digits at least).
        if (e.kind == scriptedInput::Kind::Char && e.a < 10)
            again.insert(again.size() - 1, "0");
        again += "\n";
    }
    std::vector<scriptedInput::Event> back;
    if (!scriptedInput::parse(again, "again", back, error) || back != events)
        std::abort();
    return 0;
}
