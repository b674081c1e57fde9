// Scripted input (jx's --input, the runner's --script): a file of timed pointer and keyboard
// events that a player would make, given to the game through the pointer and keyboard it reads. One
// event a line:
//
//   <frame> move <x> <y>   the pointer to x, y on the 640x480 base (x 0..639, y 0..479)
//   <frame> down <b>       button b goes down (0 left, 1 right, 2 middle)
//   <frame> up <b>         button b goes up
//   <frame> key <scan>     the key of a PC scan code (1..255, decimal or 0x hex; extended keys
//                          with 0x80 added, Print Screen 183) is down for that frame
//   <frame> char <c>       the character c is typed: one character stands for itself, a longer
//                          word is its byte value 1..255 (13 Enter, 27 Escape, 32 space, 163 £)
//   <frame> wait <what> <n> <seconds> [click <x> <y>]
//                          nothing more is played until what the screen shows is so: "screen
//                          <n>" the screen of dialog n is at the front (0 a running game),
//                          "humans <n>" the set-up lobby lists at least n human players,
//                          "ready <n>" it does and its OK answers, "sessions <n>" the session
//                          list lists at least n sessions; with click, the pointer clicks at x, y
//                          every kRetryFrames frames while it waits (a list's Refresh). When the
//                          seconds (1..3600, wall-clock time) pass first, the script fails.
//
// The frame is the menus' frame at which the event happens, counted from 0; frames may repeat
// but never go back. The frames after a wait count from the frame at which it ended: a wait at
// frame 100 that ends at frame 160 plays the next step of frame 110 at frame 170. Blank lines
// and lines starting with '#' are skipped.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace scriptedInput {

enum class Kind { Move, Down, Up, Key, Char, Wait };

// What a wait step waits for.
enum class Until { Screen, Humans, Ready, Sessions };

struct Event {
    int32_t frame = 0;
    Kind kind = Kind::Move;
    // move: x and y; down and up: the button; key: the scan code; char: the character; wait:
    // the Until and its number.
    int32_t a = 0;
    int32_t b = 0;
    // wait: the seconds it may last, and the point it clicks while it lasts (-1, -1 none).
    int32_t seconds = 0;
    int32_t x = -1;
    int32_t y = -1;
    bool operator==(const Event&) const = default;
};

// The frames between a wait's clicks; the largest number a wait names, and its longest time.
constexpr int32_t kRetryFrames = 20;
constexpr int32_t kMaxWaitNumber = 1000;
constexpr int32_t kMaxWaitSeconds = 3600;

// The word of a wait's Until in a script ("screen", "humans", "ready", "sessions").
const char* untilWord(Until until);

// The largest script read, and the last frame an event may name.
constexpr size_t kMaxScriptBytes = 1 << 20;
constexpr int32_t kMaxFrame = 1000000;

// Reads the events of a script's text; name prefixes the errors. False, with an error naming
// the line ("name:3: ..."), on the first bad line; out then holds nothing.
bool parse(const std::string& text, const std::string& name, std::vector<Event>& out,
           std::string& error);
// Reads the script file at path.
bool load(const std::string& path, std::vector<Event>& out, std::string& error);

// Plays the events in order, each once its frame has come: the mouse's through the window
// stand-in into the game's mouse device (collected by the next pump), the keys through the
// keyboard; a character goes to the typed-character sink; a wait asks the wait test whether
// what it waits for is so (without a test every wait fails).
class Player {
  public:
    using CharSink = bool (*)(int ch);
    using WaitTest = bool (*)(Until until, int32_t number);
    // Milliseconds of a steady clock.
    using MsClock = int64_t (*)();

    Player() = default;
    // msClock null: the system's steady clock.
    explicit Player(std::vector<Event> events, CharSink typed, WaitTest waitTest = nullptr,
                    MsClock msClock = nullptr);

    // Plays what is due by the frame. A key pressed at an earlier frame is let go first. Once a
    // wait has failed nothing more is played.
    void play(int32_t frame);
    // Every event was played (a key of the last frame may still be down).
    bool done() const { return next == events.size(); }
    bool empty() const { return events.empty(); }
    // The frame at which the last event is played, as far as the waits so far moved it (-1
    // without events).
    int32_t lastFrame() const { return events.empty() ? -1 : events.back().frame + shift; }
    // The frame at which the next event is due, as far as the waits so far moved it (-1 once
    // every event was played).
    int32_t nextFrame() const { return done() ? -1 : events[next].frame + shift; }
    // Why a wait failed; empty while none did.
    const std::string& failure() const { return failed; }

  private:
    void apply(const Event& e);
    void releaseKey();
    // Whether the wait ended (and the frames after it moved); false while it lasts or when it
    // failed.
    bool waitFor(const Event& e, int32_t frame);

    std::vector<Event> events;
    CharSink typed = nullptr;
    WaitTest waitTest = nullptr;
    MsClock msClock = nullptr;
    size_t next = 0;
    // The frames the waits so far added to every later event's.
    int32_t shift = 0;
    // The key pressed by the script and the frame it went down at (0 none).
    int32_t heldKey = 0;
    int32_t heldFrame = 0;
    // The wait under way: its first frame and time; whether its click's button is down.
    bool waiting = false;
    int32_t waitFrame = 0;
    int64_t waitStartMs = 0;
    bool clickDown = false;
    std::string failed;
};

} // namespace scriptedInput
