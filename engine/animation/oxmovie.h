// oxCMovie: the scene node that plays a cut-scene camera flight. Its frames (keyframes set by an
// author and in-between frames computed from them) move one of its child cameras, drive the
// scene's full-screen fade overlay, start the animations of named nodes and tell the host,
// through one process-wide callback, when a frame is reached and a soundtrack entry begins.
// The editing operations serve an editing tool; the game only plays and inserts.
#pragma once

#include "oxanimator.h"
#include "oxmovieframe.h"
#include "oxnode.h"
#include "oxspline.h"

#include <cstdint>
#include <memory>
#include <vector>

class oxCCamera;

enum oxMovieFlag : uint32_t {
    OX_MOVIE_MANUAL = 0x1,      // no automatic playback in update
    OX_MOVIE_DRAW_PATH = 0x2,   // lines between consecutive frames
    OX_MOVIE_DRAW_FRAMES = 0x4, // a vertical marker under every frame
    OX_MOVIE_NO_FADES = 0x8     // the overlay stays clear
};

enum oxMovieEvent : int32_t {
    OX_MOVIE_EVENT_SOUND = 1, // a soundtrack entry begins: its name and the frame reached
    OX_MOVIE_EVENT_FRAME = 3  // automatic playback reached a frame: its index
};

typedef void (*oxMovieCallback)(oxMovieEvent event, const char* text, int number);

class oxCMovie : public oxCNode, public oxCAnimator {
  public:
    // The most in-between frames one entry of a movie block may ask for.
    static constexpr int kMaxInBetweenRun = 100000;

    // Translation and rotation locked; one keyframe with the frame defaults.
    oxCMovie();
    // Node and animator parts, flags, step rate, range, deep copies of the frames and the
    // keyframe spline; no soundtrack, an empty copy buffer, no tree links.
    oxCMovie(const oxCMovie& other);
    oxCMovie& operator=(const oxCMovie&) = delete;
    // Frees the frames, soundtrack and copy buffer, then deletes the children.
    ~oxCMovie() override;

    // The movie block after its keyword; ends with updateTweening.
    bool readScript(oxCScript* script) override;
    // "movie", its block, then the children (its cameras).
    bool writeScript(oxCScript* script) override;
    oxNodeType getNodeType() override { return OX_NODE_TYPE_MOVIE; }
    bool isAnimated() override { return true; }
    const char* getTypeString() override { return "movie"; }
    void render(oxCRenderContext* ctx) override;
    // Automatic playback unless OX_MOVIE_MANUAL is set; the children are updated in any case.
    void update() override;

    // ---- playback
    // --------------------------------------------------------------------------------- Null
    // removes the callback; nothing is sent while there is none.
    static void setCallback(oxMovieCallback fn) { callback = fn; }
    static oxMovieCallback getCallback() { return callback; }
    // Restarts from the beginning in play-once mode; triggers and cues fire again.
    void play();
    // Shows the movie at t (clamped to 0..1) and handles the triggers and cues up to it.
    void updateManual(float t);
    // Duration, keyframe spline, keyframe opacities and every in-between frame.
    void updateTweening();
    // Holds the animation of every node a keyframe triggers.
    void resetAnimTriggers();
    float getStepRate() const { return step_rate; }
    // Also sets the duration to frame count / rate.
    void setStepRate(float rate);
    // The frame at t (clamped), filled through the frame's setters; no frames leave it alone.
    void interpolateFrame(float t, oxCMovieFrame& out);

    // ---- soundtrack -----------------------------------------------------------------------------
    int getSoundtrackSize() const { return int(soundtrack.size()); }
    // Null outside the soundtrack; the host fills in the times through it.
    oxCMovieSound* getSound(int i);
    void addSound(const char* name);
    void clearSoundtrack() { soundtrack.clear(); }
    // The first entry playing at the frame's time, else -1.
    int getSoundAtFrame(int frame) const;

    // ---- cameras and targets
    // ---------------------------------------------------------------------- The n-th child camera,
    // counting camera children only; null when there is none.
    oxCCamera* getChildCamera(int n) const;
    // The unit direction from `from` to the frame's target node; zero without a camera of the
    // frame's number or a node of the target name.
    oxCVector3d getTargetDirection(const oxCMovieFrame* frame, const oxCVector3d& from);
    float convertFrameToTime(int frame) const;
    int convertTimeToFrame(float t) const;
    const oxCSpline3d& getKeyframeSpline() const { return spline; }
    int getLastFrame() const { return last_frame; }

    // ---- frames and editing ---------------------------------------------------------------------
    int getNumFrames() const { return int(frames.size()); }
    // Null outside 0..count-1.
    oxCMovieFrame* getFrame(int i) const;
    // Before index 0..count: the frame (a new default one when null), which the movie then owns.
    // False for any other index; the caller keeps a frame that was not inserted.
    bool insertFrame(int index, oxCMovieFrame* frame);
    void deleteFrame(int index);
    void setRangeStart(int frame);
    void setRangeEnd(int frame);
    void setRangeSingleFrame(int frame);
    // 0..count-1, not validated.
    void setRangeAll();
    int getRangeStart() const { return range_start; }
    int getRangeEnd() const { return range_end; }
    void validateRange();
    bool isRangeSingleFrame();
    bool isInRange(int i) const { return i >= range_start && i <= range_end; }
    bool isValidFrame(int i) const { return i >= 0 && i < getNumFrames(); }
    // Deletes the range, keeping at least one frame.
    void deleteRange();
    void copy();
    void cut();
    // Copies of the buffer's frames before start 0..count; other values do nothing.
    void paste(int start);
    int getCopyBufferSize() const { return int(copy_buffer.size()); }
    void swapFrames(int a, int b);
    void duplicateFrame(int source, int destination);

    bool getFlag(uint32_t bits) const { return (flags & bits) != 0; }
    void setFlag(uint32_t bits);
    void clearFlag(uint32_t bits);
    void toggleFlag(uint32_t bits);

  private:
    typedef std::vector<std::unique_ptr<oxCMovieFrame>> FrameList;

    // The keyframe's opacity at which its fade starts.
    void updateOpacity(int index);
    // The viewing direction a keyframe asks for on its own.
    oxCVector3d keyframeDirection(const oxCMovieFrame& frame);
    void drawDebugDisplay(oxCRenderContext* ctx);
    static int soundAtTime(const std::vector<oxCMovieSound>& list, float seconds);

    static oxMovieCallback callback;

    uint32_t flags = 0;
    FrameList frames;
    FrameList copy_buffer;
    std::vector<oxCMovieSound> soundtrack;
    int32_t range_start = 0;
    int32_t range_end = 0;
    oxCSpline3d spline;
    float step_rate = 10.0f;
    int32_t last_frame = -1;
};
