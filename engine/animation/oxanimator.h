// oxCAnimator: the time base of every animated thing in the engine. A class-wide clock that the
// host sets once per frame, and a per-object part that turns that clock into a position 0..1
// within an animation cycle (held, finished, looping, ping-pong, play once, delayed start),
// with a duration, a phase, a pause and a manual override. Animated node types derive from
// oxCNode first and from oxCAnimator second.
#pragma once

#include <cstdint>
#include <cstring>

class oxCFile;
class oxCScript;

enum oxAnimatorMode : int32_t {
    oxANIMATOR_OFF = 0,      // held at the phase, or waiting for a delayed play-once start
    oxANIMATOR_ORIGIN = 1,   // held at the phase
    oxANIMATOR_FINISHED = 2, // held at the end of the cycle
    oxANIMATOR_LOOPFORWARD = 3,
    oxANIMATOR_LOOPBACKWARD = 4,
    oxANIMATOR_PINGPONG = 5,
    oxANIMATOR_PLAYONCE = 6 // then FINISHED, with the "finished" message
};

enum oxAnimatorUpdateMode : int32_t {
    oxANIMATOR_EVERYFRAME = 0,
    oxANIMATOR_PERIODIC = 1, // every frame_step-th frame of the clock
    oxANIMATOR_CONTINUOUS = 2
};

enum oxAnimatorMessage : int32_t {
    oxANIMATOR_MSG_FINISHED = 0 // a play-once run has ended; the word is the animator's animData
};

typedef void (*oxAnimatorCallback)(oxAnimatorMessage message, uint32_t animData);

// The seed that effects flickering with the clock take: the low 16 bits of the time in whole
// milliseconds, so every effect of one frame draws the same numbers.
int oxClockSeed(float seconds);

class oxCAnimator {
  public:
    // ---- the class-wide clock --------------------------------------------------------------
    // With reset, time and previous time both become t and the frame counter 0; without, the
    // clock moves on to t and counts one frame.
    static void setTime(float t, bool reset);
    static float getTime() { return current_time; }
    static float getDeltaTime() { return current_time - prev_time; }
    static int32_t getFrameCount() { return frame_counter; }
    // Null removes the callback.
    static void setCallback(oxAnimatorCallback fn) { message_callback = fn; }
    static oxAnimatorCallback getCallback() { return message_callback; }

    // ---- the per-object part ---------------------------------------------------------------
    oxCAnimator();
    // A copy is a fresh run: no user word, no waiting delayed start, no running duration change.
    oxCAnimator(const oxCAnimator& other);
    oxCAnimator& operator=(const oxCAnimator& other);
    virtual ~oxCAnimator();

    // Reads the animator block; called after the owner has read the keyword "animator".
    // Animated nodes override this with their own reader, which calls this one qualified.
    virtual bool readScript(oxCScript* script);
    // Writes the keyword "animator" and the block.
    virtual bool writeScript(oxCScript* script);

    // Any mode but OFF starts a run at the current clock time.
    void setMode(oxAnimatorMode m);
    oxAnimatorMode getMode() const { return mode; }
    bool isFinished() const { return finished; }

    void setUpdateMode(oxAnimatorUpdateMode m) {
        if (changeBits(update_mode, m))
            onSettingsChanged();
    }
    oxAnimatorUpdateMode getUpdateMode() const { return update_mode; }
    void setFrameStep(int step) {
        if (changeBits(frame_step, step))
            onSettingsChanged();
    }
    int getFrameStep() const { return frame_step; }
    void setFrameRate(int rate) { frame_rate = rate; }
    int getFrameRate() const { return frame_rate; }

    void setDuration(float d) {
        if (changeBits(duration, d))
            onSettingsChanged();
    }
    float getDuration() const { return duration; }
    void setPhase(float p) {
        if (changeBits(phase, p))
            onSettingsChanged();
    }
    float getPhase() const { return phase; }
    void setDelay(float d) {
        if (changeBits(oneshot_delay, d))
            onSettingsChanged();
    }
    float getDelay() const { return oneshot_delay; }
    void setStartTime(float t) {
        if (changeBits(start_time, t))
            onSettingsChanged();
    }
    float getStartTime() const { return start_time; }
    void setAnimData(uint32_t d) { animData = d; }
    uint32_t getAnimData() const { return animData; }
    bool isDelayActive() const { return delay_active; }

    // A duration that moves from start to end over changeTime seconds from the start of each run.
    void setVariableDuration(bool active, float start, float end, float changeTime);
    void getVariableDuration(bool& active, float& start, float& end, float& changeTime) const;

    // Where a run stands beyond the settings above: its start on the clock (a waiting delayed
    // start's time), whether that delayed start still waits, the clock time a running duration
    // change ends (0 none), the pause and its clock time, and whether a play-once run has ended.
    // A saved animation goes on from it as it was; setting it starts no run.
    struct runState {
        float startTime = 0.0f;
        bool delayActive = false;
        float durationChangeEnd = 0.0f;
        bool paused = false;
        float pauseTime = 0.0f;
        bool finished = true;
    };
    runState getRunState() const;
    void setRunState(const runState& state);

    // While active the position is factor cycles of the duration, whatever the clock says.
    void setManualOverride(bool active, float factor);
    bool getManualOverrideActive() const { return override_active; }
    float getManualOverrideFactor() const { return override_factor; }

    void pause();
    void unpause();
    bool isPaused() const { return paused; }

    // Whether the owner should update this frame; starts a delayed run whose time has come.
    bool needToUpdate();
    // The position 0..1 at the current clock; may end a play-once run (mode FINISHED, message).
    float getInterpolatedTime();

    // Sends the "finished" message with animData, when a callback is installed; during an update
    // pass it is sent once the pass has ended (oxCCallbackQueue).
    void forceCallback();

    // Writes the state as text, one line a field.
    void dump(oxCFile* file);

    // Whether needToUpdate and getInterpolatedTime change nothing and answer the same on every
    // frame while the settings stay as they are: no delayed start waiting, no duration change
    // running, and a held mode (or no duration).
    bool holdsStill() const {
        return !delay_active && !(variableDuration && durationChangeEnd > 0.0f) &&
               (duration == 0.0f || mode == oxANIMATOR_OFF || mode == oxANIMATOR_ORIGIN ||
                mode == oxANIMATOR_FINISHED);
    }

  protected:
    // Called after every change of the settings or the run from outside the frame's own steps
    // (the setters, the script, an assignment); an owner that stops updating while its
    // animation holds still wakes up here.
    virtual void onSettingsChanged() {}
    // Writes value into field and answers whether its bits changed: a setter that writes the
    // bits a field holds changes nothing an owner reads, and -0 over +0 is a change.
    template <class T> static bool changeBits(T& field, T value) {
        if (std::memcmp(&field, &value, sizeof value) == 0)
            return false;
        field = value;
        return true;
    }

  private:
    void startRun(); // start time, delayed start and duration change of a new run

    static float current_time;
    static float prev_time;
    static int32_t frame_counter;
    static oxAnimatorCallback message_callback;

    // What needToUpdate and getInterpolatedTime read every frame first, side by side: an
    // animated node's animator lies a kilobyte behind the node's own first members, and a frame
    // of a large scene finds it out of the caches.
    bool delay_active = false;
    bool override_active = false;
    bool paused = false;
    bool variableDuration = false;
    oxAnimatorUpdateMode update_mode = oxANIMATOR_EVERYFRAME;
    oxAnimatorMode mode = oxANIMATOR_OFF;
    int32_t frame_step = 1;
    float start_time = 0.0f;
    float duration = 0.0f;
    float phase = 0.0f;
    float durationChangeEnd = 0.0f; // 0 while no change is running
    float pauseTime = 0.0f;
    float override_factor = 0.0f;
    bool finished = true;
    float oneshot_delay = 0.0f;
    uint32_t animData = 0;
    float durationStart = 0.0f;
    float durationEnd = 0.0f;
    float durationChangeTime = 0.0f;
    int32_t frame_rate = 60; // kept for the owner and the script; the animator does not use it
};
