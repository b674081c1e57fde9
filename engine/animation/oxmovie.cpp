// oxCMovie: frame interpolation with easing, tweening of the in-between frames, playback onto
// the child camera and the scene's overlay, triggers and soundtrack cues, and the debug display.
#include "oxmovie.h"

#include "oxcallbackqueue.h"
#include "oxcamera.h"
#include "oxmaterial.h"
#include "oxrandom.h"
#include "oxrendercontext.h"
#include "oxscene.h"
#include "oxvertex.h"
#include "oxviewport.h"

#include <cmath>

#include "oxlockstep.h"

// Turns a time from 0 to 1 into one blended frame and applies it to a child camera and the scene's
// overlay. updateTweening prepares the data: duration, keyframe opacities, the spline, then the
// stored in-between frames, so it has to run after frames change. During playback update passes
// the animator's time to updateManual, which blends afresh from the surrounding keyframes and then
// handles triggers and sound cues for the frames passed since last_frame. Calls to the host go
// through the callback queue instead of being made in place.
oxMovieCallback oxCMovie::callback = nullptr;

namespace {

const oxCColour kInBetweenColour(128, 0, 192, 255);
const oxCColour kKeyframeColour(192, 0, 255, 255);

// The shaping curve of one half of a transition: 0 at x = 0 and 1 at x = 1 for every k, 0.5
// giving a straight line. The ends are fixed explicitly, since k = 0 or 1 makes the formula 0/0
// there; a k far outside 0..1 whose denominator vanishes inside is taken as straight.
float shape(float k, float x) {
    if (x <= 0.0f)
        return 0.0f;
    if (x >= 1.0f)
        return 1.0f;
    // At x = 0.5 the denominator is 0.5 whatever k is, so k is the curve's value at the midpoint:
    // k = 0.25 gives 0.25 (slow start), k = 0.75 gives 0.75 (fast start).
    const float d = k + (1.0f - 2.0f * k) * (1.0f - x);
    const float y = x * k / d;
    return std::isfinite(y) ? y : x;
}

// The negated comparison also sends NaN to 0, which matters because results are turned into frame
// indices.
float clamp01(float t) {
    if (!(t >= 0.0f))
        return 0.0f;
    return t > 1.0f ? 1.0f : t;
}

float blend(float a, float b, float s) {
    return a + s * (b - a);
}

oxCVector3d directionOf(float pitch, float heading) {
    oxCVector3d v;
    v.fromAngles(pitch, heading);
    return v;
}

// (pitch, heading, roll) of a viewing direction.
oxCVector3d anglesOf(const oxCVector3d& direction, float roll) {
    float pitch = 0.0f, heading = 0.0f;
    direction.toAngles(pitch, heading);
    return oxCVector3d(pitch, heading, roll);
}

oxCVertex coloured(const oxCVector3d& p, const oxCColour& c) {
    oxCVertex v;
    v.setCoords(p);
    v.setColour(c, true);
    return v;
}

// A random unit vector for the camera shake; only what is shown depends on it.
oxCVector3d shakeDirection() {
    oxCVector3d w;
    for (int i = 0; i < 3; ++i)
        w[unsigned(i)] = float(oxRand()) * 0.3051851f - 5000.0f;
    // Normalizing drops the scale of the random numbers, so the frame's shake value alone sets how
    // far the camera is moved.
    w.normalize();
    return w;
}

} // namespace

oxCMovie::oxCMovie() {
    setOption(OX_NODE_LOCK_TRANSLATION | OX_NODE_LOCK_ROTATION);
    // The one keyframe gives interpolation and playback something to show from the start. The
    // spline gets its points only in updateTweening.
    auto first = std::make_unique<oxCMovieFrame>();
    first->setKeyframe(true);
    frames.push_back(std::move(first));
}

// last_frame is not taken over: the copy starts at -1 and fires its triggers from frame 0 even if
// the source was halfway through.
oxCMovie::oxCMovie(const oxCMovie& other)
    : oxCNode(other), oxCAnimator(other), flags(other.flags), range_start(other.range_start),
      range_end(other.range_end), spline(other.spline), step_rate(other.step_rate) {
    for (const auto& f : other.frames)
        frames.push_back(std::make_unique<oxCMovieFrame>(*f));
}

oxCMovie::~oxCMovie() {
    frames.clear();
    soundtrack.clear();
    copy_buffer.clear();
    spline.clear();
    deleteChildren();
}

// ---- interpolation ------------------------------------------------------------------------------

oxCVector3d oxCMovie::keyframeDirection(const oxCMovieFrame& frame) {
    // A target keyframe looks from its own position, not from the blended one; its stored pitch
    // and heading are not used.
    if (frame.getCameraMode() == OX_MOVIE_CAMERA_TARGET)
        return getTargetDirection(&frame, frame.getTranslation());
    return directionOf(frame.getRotation().x, frame.getRotation().y);
}

void oxCMovie::interpolateFrame(float t, oxCMovieFrame& out) {
    const int n = getNumFrames();
    if (n == 0)
        return;
    t = clamp01(t);

    // The keyframes i and d around t, and the position e between them.
    int i = 0, d = 0;
    float e = 0.0f;
    if (n > 1) {
        const float last = float(n - 1);
        // With 11 frames, keyframes at 0, 4 and 10 and t = 0.55, k is 5, the searches give i = 4
        // and d = 10, and e = (0.55 - 0.4) / 0.6 = 0.25. The searches stop at the first and last
        // frame even if these are not marked as keyframes.
        const int k = int(t * last);
        i = k;
        while (i > 0 && !frames[size_t(i)]->isKeyframe())
            --i;
        d = k + 1 < n - 1 ? k + 1 : n - 1;
        while (d < n - 1 && !frames[size_t(d)]->isKeyframe())
            ++d;
        // At t = 1 both searches end on the last frame; e stays 0 rather than becoming 0/0.
        if (i != d)
            e = (t - float(i) / last) / (float(d - i) / last);
    }
    const oxCMovieFrame& a = *frames[size_t(i)];
    const oxCMovieFrame& b = *frames[size_t(d)];
    // The first keyframe's ease-out shapes the first half and the second one's ease-in the other
    // half; they meet at s = 0.5. With an ease-out of 0.25 and e = 0.25, shape(0.25, 0.5) is 0.25
    // and s is 0.125.
    const float s = e < 0.5f ? shape(a.getEaseOut(), 2.0f * e) / 2.0f
                             : 0.5f + shape(b.getEaseIn(), 2.0f * e - 1.0f) / 2.0f;

    // The earlier keyframe decides the mode for the whole span. In a mode other than linear,
    // spline or hold only the target name and opacity are written to out.
    const oxMovieFrameMode mode = a.getFrameMode();
    if (mode == OX_MOVIE_FRAME_LINEAR || mode == OX_MOVIE_FRAME_SPLINE) {
        out.setCamera(a.getCamera());
        out.setCameraMode(a.getCameraMode());
        out.setFrameMode(a.getFrameMode());
        out.setFadeMode(a.getFadeMode());
        out.setFov(blend(a.getFov(), b.getFov(), s));
        out.setShake(blend(a.getShake(), b.getShake(), s));
        out.setFadeColour(a.getFadeColour());
        if (mode == OX_MOVIE_FRAME_LINEAR) {
            out.setTranslation(lerp(a.getTranslation(), b.getTranslation(), s));
        } else {
            // The spline's points stand at frame index / (n - 1), so the eased position has to be
            // put on that same scale: i = 4, d = 10, s = 0.125 and 11 frames give (4 + 0.75) / 10
            // = 0.475.
            const float u = n > 1 ? (float(i) + float(d - i) * s) / float(n - 1) : 0.0f;
            out.setTranslation(spline.getInterpolatedPos(u));
        }
        // When both keyframes look at the same target, the direction is taken from the blended
        // position, which keeps the target centred along the way. This reads out's translation, so
        // that must be set first.
        oxCVector3d direction;
        if (a.getCameraMode() == OX_MOVIE_CAMERA_TARGET &&
            b.getCameraMode() == OX_MOVIE_CAMERA_TARGET && a.getTargetName() == b.getTargetName())
            direction = getTargetDirection(&a, out.getTranslation());
        else
            direction = lerp(keyframeDirection(a), keyframeDirection(b), s);
        out.setRotation(anglesOf(direction, blend(a.getRotation().z, b.getRotation().z, s)));
    } else if (mode == OX_MOVIE_FRAME_HOLD) {
        out.setCamera(a.getCamera());
        out.setCameraMode(a.getCameraMode());
        out.setFrameMode(a.getFrameMode());
        out.setFadeMode(a.getFadeMode());
        out.setFov(a.getFov());
        out.setShake(a.getShake());
        out.setFadeColour(a.getFadeColour());
        out.setTranslation(a.getTranslation());
        out.setRotation(anglesOf(keyframeDirection(a), a.getRotation().z));
    }
    out.setTargetName(a.getTargetName());
    // Blended outside the mode branches, so a fade runs on while the camera is held.
    out.setOpacity(blend(a.getOpacity(), b.getOpacity(), s));
}

void oxCMovie::updateOpacity(int index) {
    oxCMovieFrame* frame = getFrame(index);
    if (!frame)
        return;
    // A fade-in starts with the overlay at 1 and a fade-out at 0. A keyframe without a fade takes
    // the value where the previous keyframe's fade ends: the modes out, none, none give 0, 1, 1.
    switch (frame->getFadeMode()) {
    case OX_MOVIE_FADE_IN:
        frame->setOpacity(1.0f);
        break;
    case OX_MOVIE_FADE_OUT:
        frame->setOpacity(0.0f);
        break;
    case OX_MOVIE_FADE_NONE: {
        if (index == 0) {
            frame->setOpacity(0.0f);
            break;
        }
        int k = index - 1;
        while (k >= 0 && !frames[size_t(k)]->isKeyframe())
            --k;
        if (k < 0)
            break;
        // This reads the earlier keyframe's opacity, so keyframes have to be updated in ascending
        // order, as updateTweening does.
        const oxCMovieFrame& before = *frames[size_t(k)];
        if (before.getFadeMode() == OX_MOVIE_FADE_NONE)
            frame->setOpacity(before.getOpacity());
        else if (before.getFadeMode() == OX_MOVIE_FADE_IN)
            frame->setOpacity(0.0f);
        else if (before.getFadeMode() == OX_MOVIE_FADE_OUT)
            frame->setOpacity(1.0f);
        break;
    }
    default:
        break;
    }
}

void oxCMovie::updateTweening() {
    const int n = getNumFrames();
    if (n == 0)
        return;
    setDuration(float(n) / step_rate);
    // Both ends must be keyframes before the loops below, so that each in-between frame has one on
    // either side and the spline spans times 0 to 1.
    frames.front()->setKeyframe(true);
    frames.back()->setKeyframe(true);
    // A single frame is the whole flight: its point stands at time 0.
    const float last = n > 1 ? float(n - 1) : 1.0f;
    spline.clear();
    for (int i = 0; i < n; ++i) {
        if (!frames[size_t(i)]->isKeyframe())
            continue;
        updateOpacity(i);
        const int p = spline.getNumPoints();
        spline.insertPoint(p, frames[size_t(i)]->getTranslation());
        spline.setRelativeTime(p, float(i) / last);
    }
    // Only in-between frames are written and only keyframes are blended, so no result feeds
    // another. If rounding makes interpolateFrame start from i - 1, it still finds the same two
    // keyframes, since frame i is not one.
    for (int i = 1; i + 1 < n; ++i)
        if (!frames[size_t(i)]->isKeyframe())
            interpolateFrame(float(i) / last, *frames[size_t(i)]);
}

// ---- playback -----------------------------------------------------------------------------------

void oxCMovie::play() {
    // -1 puts frame 0 among the frames still to be passed, so its trigger fires too.
    last_frame = -1;
    setMode(oxANIMATOR_OFF);
    setMode(oxANIMATOR_PLAYONCE);
}

// The rate is a divisor here, in updateTweening and in the cue times, so it needs to be above 0.
void oxCMovie::setStepRate(float rate) {
    step_rate = rate;
    setDuration(float(getNumFrames()) / rate);
}

void oxCMovie::update() {
    if (!(flags & OX_MOVIE_MANUAL) && needToUpdate() && !frames.empty()) {
        const float t = getInterpolatedTime();
        updateManual(t);
        // The pointer is copied into the queued call, so a later setCallback does not change what
        // that call runs. The event is raised on each automatic update, so the same index can be
        // reported several times in a row.
        if (oxMovieCallback fn = callback) {
            const int frame = int(clamp01(t) * float(getNumFrames() - 1));
            oxCCallbackQueue::raise([fn, frame] { fn(OX_MOVIE_EVENT_FRAME, nullptr, frame); });
        }
    }
    updateChildren();
}

void oxCMovie::updateManual(float t) {
    const int n = getNumFrames();
    if (n == 0)
        return;
    t = clamp01(t);
    oxCMovieFrame shown;
    interpolateFrame(t, shown);

    const int c = shown.getCamera();
    if (c >= 0 && c < getNumChildren()) {
        if (oxCCamera* camera = getChildCamera(c)) {
            camera->setTranslation(shown.getTranslation() + shakeDirection() * shown.getShake(),
                                   OX_TRANSFORM_SET);
            camera->setRotation(shown.getRotation(), OX_TRANSFORM_SET);
            camera->setFieldOfView(shown.getFov());
        }
    }

    oxCScene* s = getScene();
    if (s) {
        // The overlay is written as 0 rather than left alone, which also clears a fade shown
        // before the flag was set.
        if (flags & OX_MOVIE_NO_FADES) {
            s->setVPostOpacity(0.0f);
        } else {
            s->setVPostOpacity(shown.getOpacity());
            s->setVPostColour(shown.getFadeColour());
        }
    }

    // Staying on a frame or stepping back leaves last_frame as it is, so triggers and cues already
    // passed stay silent until play resets it.
    const int end = int(t * float(n - 1));
    if (end <= last_frame)
        return;
    // Covers skipped frames as well: going from frame 3 to 7 checks 4, 5, 6 and 7, so a slow
    // update misses no trigger.
    for (int k = last_frame + 1; k <= end; ++k) {
        const oxCMovieFrame& f = *frames[size_t(k)];
        if (!f.isKeyframe() || !f.getAnimTrigger() || !s)
            continue;
        oxCNode* node = s->findNode(oxCName(f.getAnimTrigger()));
        if (node && node->isAnimated())
            node->getAnimator()->setMode(oxANIMATOR_PLAYONCE);
    }
    // A cue is sent when the entry playing at the new frame differs from the one at the old frame.
    // At rate 10, an entry starting at 1.0 s is raised on going from frame 8 (0.8 s) to 11 (1.1
    // s). After play the old time is negative, so an entry starting at 0 counts as new.
    const int before = soundAtTime(soundtrack, float(last_frame) / step_rate);
    const int now = soundAtTime(soundtrack, float(end) / step_rate);
    if (now >= 0 && now != before && callback) {
        const oxMovieCallback fn = callback;
        // The cue's name is kept with the call: the soundtrack may be gone when it is made.
        oxCCallbackQueue::raise([fn, name = soundtrack[size_t(now)].name, end] {
            fn(OX_MOVIE_EVENT_SOUND, name.c_str(), end);
        });
    }
    // Set last, since the trigger loop and the cue comparison both need the old value.
    last_frame = end;
}

void oxCMovie::resetAnimTriggers() {
    oxCScene* s = getScene();
    if (!s)
        return;
    // last_frame is untouched, so this holds the animations without making their triggers fire
    // again.
    for (const auto& f : frames) {
        if (!f->isKeyframe() || !f->getAnimTrigger())
            continue;
        oxCNode* node = s->findNode(oxCName(f->getAnimTrigger()));
        if (node && node->isAnimated())
            node->getAnimator()->setMode(oxANIMATOR_ORIGIN);
    }
}

// ---- soundtrack ---------------------------------------------------------------------------------

oxCMovieSound* oxCMovie::getSound(int i) {
    // The pointer leads into the vector, so it is good only until the soundtrack is next added to
    // or cleared.
    return i >= 0 && i < getSoundtrackSize() ? &soundtrack[size_t(i)] : nullptr;
}

void oxCMovie::addSound(const char* name) {
    oxCMovieSound entry;
    entry.name = name ? name : "";
    soundtrack.push_back(entry);
}

int oxCMovie::soundAtTime(const std::vector<oxCMovieSound>& list, float seconds) {
    // The end is exclusive: entries covering 0 to 2 s and 2 to 5 s give the second at 2.0 s. Where
    // entries overlap, the earlier one in the list wins.
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].start <= seconds && seconds < list[i].start + list[i].length)
            return int(i);
    return -1;
}

int oxCMovie::getSoundAtFrame(int frame) const {
    return soundAtTime(soundtrack, float(frame) / step_rate);
}

// ---- cameras and targets ------------------------------------------------------------------------

oxCCamera* oxCMovie::getChildCamera(int n) const {
    // There cannot be more cameras than children, so a larger number is refused without walking
    // the list.
    if (n < 0 || n >= getNumChildren())
        return nullptr;
    int seen = 0;
    for (oxCNode* c = first_child; c; c = c->getNext()) {
        if (c->getNodeType() != OX_NODE_TYPE_CAMERA)
            continue;
        if (seen == n)
            return static_cast<oxCCamera*>(c);
        ++seen;
    }
    return nullptr;
}

oxCVector3d oxCMovie::getTargetDirection(const oxCMovieFrame* frame, const oxCVector3d& from) {
    oxCScene* s = getScene();
    // An empty name names no node (as a search pattern it could match any).
    if (!frame || !s || !getChildCamera(frame->getCamera()) ||
        !frame->getTargetName().getString() || !*frame->getTargetName().getString())
        return oxCVector3d(0.0f, 0.0f, 0.0f);
    oxCNode* target = s->findNode(frame->getTargetName());
    if (!target)
        return oxCVector3d(0.0f, 0.0f, 0.0f);
    // Uses the target's position at the time of the call: playback follows a moving target, while
    // stored in-between frames keep the direction found when updateTweening ran.
    oxCVector3d v = target->getPosition() - from;
    v.normalize();
    return v;
}

float oxCMovie::convertFrameToTime(int frame) const {
    const int n = getNumFrames();
    return n > 1 ? float(frame) / float(n - 1) : 0.0f;
}

// Truncates, so a time just short of a frame's own gives the frame before it.
int oxCMovie::convertTimeToFrame(float t) const {
    const int n = getNumFrames();
    return n > 0 ? int(clamp01(t) * float(n - 1)) : 0;
}

// ---- render -------------------------------------------------------------------------------------

void oxCMovie::drawDebugDisplay(oxCRenderContext* ctx) {
    ctx->pushState(OX_STATE_WORLD_MATRIX | OX_STATE_CLIPPING);
    // render has already applied the movie's world matrix; the reset draws the frame positions
    // without it, and popState brings it back.
    if (oxCViewport* viewport = ctx->getViewport(-1))
        viewport->resetWorldMatrix();
    ctx->setClipping(true, 255);
    oxCMaterial material(true);
    material.setGeometryMode(OX_GEOMETRY_WIREFRAME);
    material.select();
    const int n = getNumFrames();
    if (flags & OX_MOVIE_DRAW_PATH)
        for (int i = 0; i + 1 < n; ++i)
            ctx->drawLine3d(coloured(frames[size_t(i)]->getTranslation(), kInBetweenColour),
                            coloured(frames[size_t(i) + 1]->getTranslation(), kInBetweenColour));
    if (flags & OX_MOVIE_DRAW_FRAMES)
        for (const auto& f : frames) {
            const oxCVector3d& p = f->getTranslation();
            const oxCColour& c = f->isKeyframe() ? kKeyframeColour : kInBetweenColour;
            ctx->drawLine3d(coloured(p, c), coloured(oxCVector3d(p.x, 0.0f, p.z), c));
        }
    ctx->popState();
}

void oxCMovie::render(oxCRenderContext* ctx) {
    if (!ctx || getOption(OX_NODE_HIDDEN))
        return;
    applyWorldMatrix(ctx);
    // Drawn before the clip test, so the path shows even when the movie itself is out of view.
    if (flags & (OX_MOVIE_DRAW_PATH | OX_MOVIE_DRAW_FRAMES))
        drawDebugDisplay(ctx);
    if (!clipToView(ctx))
        return;
    renderChildren(ctx);
}
