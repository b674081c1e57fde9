// oxCMovieFrame: the setters with their changed flag and the frame block of the movie scripts.
#include "oxmovieframe.h"

#include "oxkeywords.h"
#include "oxscene.h"
#include "oxscript.h"
#include "oxscriptblock.h"

#include "oxlockstep.h"

// Holds the values of one frame and notes whether a setter has altered them. The setters go
// through store, which writes a value and raises changed only on a difference; hasChanged hands
// that flag over and lowers it. readScript feeds its entries through the same setters, so loading
// a value that differs from the stored one counts as a change, while copying or assigning from
// another frame leaves the flag down. writeScript emits the keywords readScript expects, so the
// two have to be altered together.
oxCMovieFrame::oxCMovieFrame() = default;

oxCMovieFrame::oxCMovieFrame(const oxCMovieFrame& other)
    : camera(other.camera), translation(other.translation), rotation(other.rotation),
      fov(other.fov), shake(other.shake), camera_mode(other.camera_mode),
      frame_mode(other.frame_mode), fade_mode(other.fade_mode), fade_colour(other.fade_colour),
      keyframe(other.keyframe), target_name(other.target_name), opacity(other.opacity),
      trigger(other.trigger), ease_in(other.ease_in), ease_out(other.ease_out), changed(false) {}

// The fields are listed by hand here and in the copy constructor, so a field added to the class
// has to be added to both.
void oxCMovieFrame::operator=(const oxCMovieFrame& other) {
    // Without this return, assigning a frame to itself would reach the last line and lose a change
    // that nobody has asked about yet.
    if (this == &other)
        return;
    camera = other.camera;
    translation = other.translation;
    rotation = other.rotation;
    fov = other.fov;
    shake = other.shake;
    camera_mode = other.camera_mode;
    frame_mode = other.frame_mode;
    fade_mode = other.fade_mode;
    fade_colour = other.fade_colour;
    keyframe = other.keyframe;
    target_name = other.target_name;
    opacity = other.opacity;
    trigger = other.trigger;
    ease_in = other.ease_in;
    ease_out = other.ease_out;
    // Lowered even when the values just taken differ from the old ones, so hasChanged does not
    // report an assignment.
    changed = false;
}

oxCMovieFrame::~oxCMovieFrame() = default;

void oxCMovieFrame::setCamera(int32_t value) {
    store(camera, value);
}
void oxCMovieFrame::setTranslation(const oxCVector3d& value) {
    store(translation, value);
}
void oxCMovieFrame::setRotation(const oxCVector3d& value) {
    store(rotation, value);
}
// The comparison in store is exact, with no tolerance: going from 45 to 45.001 is a change. A NaN
// equals nothing, itself included, so storing one raises the flag on each call.
void oxCMovieFrame::setFov(float value) {
    store(fov, value);
}
void oxCMovieFrame::setShake(float value) {
    store(shake, value);
}
void oxCMovieFrame::setCameraMode(oxMovieCameraMode value) {
    store(camera_mode, value);
}
void oxCMovieFrame::setFrameMode(oxMovieFrameMode value) {
    store(frame_mode, value);
}
void oxCMovieFrame::setFadeMode(oxMovieFadeMode value) {
    store(fade_mode, value);
}
void oxCMovieFrame::setFadeColour(const oxCColour& value) {
    store(fade_colour, value);
}
void oxCMovieFrame::setTargetName(const oxCName& value) {
    store(target_name, value);
}
void oxCMovieFrame::setOpacity(float value) {
    store(opacity, value);
}
void oxCMovieFrame::setKeyframe(bool value) {
    store(keyframe, value);
}
// The text is copied before the stored trigger is touched, so the pointer from getAnimTrigger may
// be passed back in.
void oxCMovieFrame::setAnimTrigger(const char* text) {
    std::string value = text ? std::string(text) : std::string();
    // Cut before the comparison, not after it: a 20 character text is stored as 16, and setting
    // the same text again compares 16 with 16 and raises nothing.
    if (value.size() > size_t(kMaxTrigger))
        value.resize(size_t(kMaxTrigger));
    store(trigger, value);
}
void oxCMovieFrame::setEaseIn(float value) {
    store(ease_in, value);
}
void oxCMovieFrame::setEaseOut(float value) {
    store(ease_out, value);
}

// Asking twice in a row gives true at most once, so only one caller can follow a frame's changes
// this way.
bool oxCMovieFrame::hasChanged() {
    const bool was = changed;
    changed = false;
    return was;
}

// ---- script -------------------------------------------------------------------------------------

bool oxCMovieFrame::readScript(oxCScript* s) {
    // Called for each entry of the block, with fresh locals each time. A field whose entry is
    // absent keeps the value it had, so a frame that is read into twice mixes both blocks.
    return oxblock::readBlock(s, [&](int keyword) {
        int i = 0;
        float f = 0.0f;
        oxCVector3d v;
        oxCName text;
        switch (keyword) {
        case oxID_CAMERA:
            if (!oxblock::readInt(s, i))
                return oxblock::Entry::failed;
            setCamera(i);
            break;
        case oxID_MODE:
            if (!oxblock::readInt(s, i))
                return oxblock::Entry::failed;
            setCameraMode(oxMovieCameraMode(i));
            break;
        // Within the block this keyword carries the frame mode. writeScript also opens the block
        // with it, but that first one has been consumed before readScript runs, so the two do not
        // clash.
        case oxID_FRAME:
            if (!oxblock::readInt(s, i))
                return oxblock::Entry::failed;
            setFrameMode(oxMovieFrameMode(i));
            break;
        // This keyword carries the fade mode, not a length of time.
        case oxID_DURATION:
            if (!oxblock::readInt(s, i))
                return oxblock::Entry::failed;
            setFadeMode(oxMovieFadeMode(i));
            break;
        case oxID_TRANSLATION:
            if (!oxblock::readVector(s, v))
                return oxblock::Entry::failed;
            setTranslation(v);
            break;
        case oxID_ROTATION:
            if (!oxblock::readVector(s, v))
                return oxblock::Entry::failed;
            setRotation(v);
            break;
        case oxID_FOV:
            if (!oxblock::readFloat(s, f))
                return oxblock::Entry::failed;
            setFov(f);
            break;
        // The shake is stored under this keyword; writeScript uses the same one.
        case oxID_LAYERINTA:
            if (!oxblock::readFloat(s, f))
                return oxblock::Entry::failed;
            setShake(f);
            break;
        case oxID_TARGET:
            if (!oxCScene::readReference(s, OX_TRANSLATE_NODE, text))
                return oxblock::Entry::failed;
            setTargetName(text);
            break;
        case oxID_OPACITY:
            if (!oxblock::readFloat(s, f))
                return oxblock::Entry::failed;
            setOpacity(f);
            break;
        // Goes through setAnimTrigger, so a longer name in a script is cut to kMaxTrigger
        // characters as well.
        case oxID_PLAYONCE:
            if (!oxblock::readName(s, text))
                return oxblock::Entry::failed;
            setAnimTrigger(text.getString());
            break;
        case oxID_FADEIN:
            if (!oxblock::readFloat(s, f))
                return oxblock::Entry::failed;
            setEaseIn(f);
            break;
        case oxID_FADEOUT:
            if (!oxblock::readFloat(s, f))
                return oxblock::Entry::failed;
            setEaseOut(f);
            break;
        case oxID_TRIGGER:
            if (!oxblock::readName(s, text))
                return oxblock::Entry::failed;
            break;
        default:
            return oxblock::Entry::unknown;
        }
        return oxblock::Entry::read;
    });
}

bool oxCMovieFrame::writeScript(oxCScript* s) const {
    // After a failed write, ok stays false and short-circuits the writes that follow.
    bool ok = s->writeSymbol(oxID_FRAME) && s->writeBegin();
    ok = ok && s->writeSymbolWithInt(oxID_CAMERA, camera);
    ok = ok && s->writeSymbolWithInt(oxID_MODE, camera_mode);
    ok = ok && s->writeSymbolWithInt(oxID_FRAME, frame_mode);
    ok = ok && s->writeSymbolWithInt(oxID_DURATION, fade_mode);
    ok = ok && s->writeSymbolWithVector3d(oxID_TRANSLATION, translation, 10);
    ok = ok && s->writeSymbolWithVector3d(oxID_ROTATION, rotation, 10);
    ok = ok && s->writeSymbolWithFloat(oxID_FOV, fov, 10);
    ok = ok && s->writeSymbolWithFloat(oxID_LAYERINTA, shake, 10);
    ok = ok && s->writeSymbolWithString(oxID_TARGET, target_name.getString());
    ok = ok && s->writeSymbolWithFloat(oxID_OPACITY, opacity, 10);
    // With no trigger the entry is left out, and a new frame reading the block keeps its empty
    // default.
    if (!trigger.empty())
        ok = ok && s->writeSymbolWithString(oxID_PLAYONCE, trigger.c_str());
    ok = ok && s->writeSymbolWithFloat(oxID_FADEIN, ease_in, 10);
    ok = ok && s->writeSymbolWithFloat(oxID_FADEOUT, ease_out, 10);
    // writeEnd stands first so that it runs even after a failure; with the operands swapped, a
    // failed entry would leave the block unclosed.
    return s->writeEnd() && ok;
}
