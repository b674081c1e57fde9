// oxCCallbackQueue: the calls to the host's callbacks that the engine raises while a frame's
// update runs (the animator's finished message, the movie's events, collisions, splashes). While
// an update pass is open they wait, and once the outermost pass has closed they are made in the
// order they were raised, still within the frame that raised them. A host may then delete any
// node (the one that raised the call, an ancestor, the next one to update) or clear the scene
// from any of them: nothing of the update is under way any more. Outside a pass a call is made
// at once.
#pragma once

#include <deque>
#include <functional>

class oxCCallbackQueue {
  public:
    // Opens an update pass for its lifetime; closing the outermost one makes the waiting calls.
    class Pass {
      public:
        Pass();
        ~Pass();
        Pass(const Pass&) = delete;
        Pass& operator=(const Pass&) = delete;
    };

    // Makes the call now outside a pass, else after the pass. A call that names objects (nodes
    // handed to the callback) gives them as subjects, so that it can be dropped when one of
    // them goes first (forget).
    static void raise(std::function<void()> call, const void* subject = nullptr,
                      const void* other = nullptr);
    // Drops every waiting call that names the object: it has left its scene, and a pointer to
    // it may be freed before the call would be made.
    static void forget(const void* subject);
    // Whether a pass is open: a call raised now waits, so nothing it would do happens yet.
    static bool inPass() { return depth > 0; }

  private:
    struct Call {
        std::function<void()> call; // empty once dropped
        const void* subject;
        const void* other;
    };

    static void dispatch();

    static int depth;
    static int with_subjects; // waiting calls that name an object
    static std::deque<Call> waiting;
};
