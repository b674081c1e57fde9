// What the runner's scripted scenes share: a list of steps, each waiting for what it needs and
// then acting, and the pointer and keyboard input they give the game one change per read of the
// mouse (so that a press and its release always reach the dialogs in two passes).
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

class jxComponant;

namespace sceneSteps {

struct Step {
    const char* what;
    std::function<bool()> ready;
    std::function<void()> act;
};

class Driver {
  public:
    void add(Step step) { steps.push_back(std::move(step)); }
    void click(int32_t x, int32_t y);
    // A click a little inside the componant's top left corner.
    void clickOn(const jxComponant* c, int32_t dx = 3, int32_t dy = 3);
    void type(const std::string& text);
    bool inputPending() const { return !input.empty(); }

    // One pass of the loop: after an input pass of the dialogs, the next input change, or the
    // next step's look at the game. False when the step waited longer than `passes` input
    // passes.
    bool play(int passes);
    bool done() const { return next >= steps.size(); }
    const char* waitingFor() const { return done() ? "" : steps[next].what; }

  private:
    struct Input {
        enum Kind { Move, Down, Up, Char } kind;
        int32_t a = 0, b = 0;
    };
    static void apply(const Input& in);

    std::vector<Step> steps;
    size_t next = 0;
    std::deque<Input> input;
    int64_t lastReads = -1;
    // The last input was applied; one more read before the steps look.
    bool settling = false;
    int passesInStep = 0;
};

// The dialog is open, active, and its frame has slid open.
bool standsOpen(int32_t id);

} // namespace sceneSteps
