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
//
// The frame is the menus' frame at which the event happens, counted from 0; frames may repeat
// but never go back. Blank lines and lines starting with '#' are skipped.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace scriptedInput {

enum class Kind { Move, Down, Up, Key, Char };

struct Event {
    int32_t frame = 0;
    Kind kind = Kind::Move;
    // move: x and y; down and up: the button; key: the scan code; char: the character.
    int32_t a = 0;
    int32_t b = 0;
    bool operator==(const Event&) const = default;
};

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
// keyboard; a character goes to the typed-character sink.
class Player {
  public:
    using CharSink = bool (*)(int ch);

    Player() = default;
    explicit Player(std::vector<Event> events, CharSink typed);

    // Plays what is due by the frame. A key pressed at an earlier frame is let go first.
    void play(int32_t frame);
    // Every event was played (a key of the last frame may still be down).
    bool done() const { return next == events.size(); }
    bool empty() const { return events.empty(); }
    // The frame of the last event (-1 without events).
    int32_t lastFrame() const { return events.empty() ? -1 : events.back().frame; }

  private:
    void apply(const Event& e);
    void releaseKey();

    std::vector<Event> events;
    CharSink typed = nullptr;
    size_t next = 0;
    // The key pressed by the script and the frame it went down at (0 none).
    int32_t heldKey = 0;
    int32_t heldFrame = 0;
};

} // namespace scriptedInput
