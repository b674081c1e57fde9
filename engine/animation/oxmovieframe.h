// oxCMovieFrame: one frame of a cut-scene movie's camera flight (camera number, position,
// rotation, field of view, shake, look-at target, fade, trigger and easing), with a changed flag
// that every setter raises when it changes a value; and oxCMovieSound, one soundtrack entry.
#pragma once

#include "oxcolour.h"
#include "oxname.h"
#include "oxvector.h"

#include <cstdint>
#include <string>

class oxCScript;

enum oxMovieCameraMode : int32_t {
    OX_MOVIE_CAMERA_ROTATION = 0, // the rotation gives the viewing direction
    OX_MOVIE_CAMERA_TARGET = 1    // look at the target node
};

enum oxMovieFrameMode : int32_t {
    OX_MOVIE_FRAME_LINEAR = 0,
    OX_MOVIE_FRAME_HOLD = 1,
    OX_MOVIE_FRAME_SPLINE = 2
};

enum oxMovieFadeMode : int32_t {
    OX_MOVIE_FADE_NONE = 0,
    OX_MOVIE_FADE_IN = 1, // from the fade colour
    OX_MOVIE_FADE_OUT = 2 // to the fade colour
};

class oxCMovieFrame {
  public:
    // The longest animation trigger kept.
    static constexpr int kMaxTrigger = 16;

    oxCMovieFrame();
    // Every field; the copy starts unchanged.
    oxCMovieFrame(const oxCMovieFrame& other);
    void operator=(const oxCMovieFrame& other);
    virtual ~oxCMovieFrame();

    int32_t getCamera() const { return camera; }
    const oxCVector3d& getTranslation() const { return translation; }
    const oxCVector3d& getRotation() const { return rotation; }
    float getFov() const { return fov; }
    float getShake() const { return shake; }
    oxMovieCameraMode getCameraMode() const { return camera_mode; }
    oxMovieFrameMode getFrameMode() const { return frame_mode; }
    oxMovieFadeMode getFadeMode() const { return fade_mode; }
    const oxCColour& getFadeColour() const { return fade_colour; }
    const oxCName& getTargetName() const { return target_name; }
    float getOpacity() const { return opacity; }
    // Null while there is none.
    const char* getAnimTrigger() const { return trigger.empty() ? nullptr : trigger.c_str(); }
    float getEaseIn() const { return ease_in; }
    float getEaseOut() const { return ease_out; }
    bool isKeyframe() const { return keyframe; }

    // Each raises the changed flag only when the value differs from the stored one.
    void setCamera(int32_t value);
    void setTranslation(const oxCVector3d& value);
    void setRotation(const oxCVector3d& value);
    void setFov(float value);
    void setShake(float value);
    void setCameraMode(oxMovieCameraMode value);
    void setFrameMode(oxMovieFrameMode value);
    void setFadeMode(oxMovieFadeMode value);
    void setFadeColour(const oxCColour& value);
    void setTargetName(const oxCName& value);
    void setOpacity(float value);
    void setKeyframe(bool value);
    // Null empties it; a longer text keeps its first kMaxTrigger characters.
    void setAnimTrigger(const char* text);
    void setEaseIn(float value);
    void setEaseOut(float value);

    // The changed flag, which is cleared by asking.
    bool hasChanged();

    // The frame block after its keyword; the target name passes through the reading scene's
    // node translation.
    bool readScript(oxCScript* script);
    // "frame" and its block.
    bool writeScript(oxCScript* script) const;

  private:
    template <class T> void store(T& field, const T& value) {
        if (!(field == value)) {
            field = value;
            changed = true;
        }
    }

    int32_t camera = 0;
    oxCVector3d translation{0.0f, 0.0f, 0.0f};
    oxCVector3d rotation{0.0f, 0.0f, 0.0f};
    float fov = 45.0f;
    float shake = 0.0f;
    oxMovieCameraMode camera_mode = OX_MOVIE_CAMERA_ROTATION;
    oxMovieFrameMode frame_mode = OX_MOVIE_FRAME_SPLINE;
    oxMovieFadeMode fade_mode = OX_MOVIE_FADE_NONE;
    oxCColour fade_colour{0, 0, 0, 255};
    bool keyframe = false;
    oxCName target_name{""};
    float opacity = 0.0f;
    std::string trigger;
    float ease_in = 0.5f;
    float ease_out = 0.5f;
    bool changed = false;
};

// A soundtrack entry: the name of a sound the host plays, from start for length seconds.
struct oxCMovieSound {
    std::string name;
    float start = 0.0f;
    float length = 0.0f;
};
