// The cursor sprite animator (see animator.h).
#include "ingame/animator.h"

#include "poArchive.h"
#include "poDynCreate.h"

#include "oxlockstep.h"

namespace {
// Moves a frame number through 0..lastFrame at a pace set by delay, in one of five modes. The
// owner calls init(), sets up the sequence, then calls update() once a tick and reads frame. The
// factory object ties the class to the name "animator".
poNDynCreate::factory<animator> animatorFactory("animator");
} // namespace

animator::animator() {
    init();
}

void animator::init() {
    forward = true;
    frame = 0;
    reserved2 = 0;
    lastFrame = 0;
    delay = 1;
    delayCount = 0;
    mode = kLoop;
    ownerCountdown = 0;
    ownerValue = 0;
    finished = false;
}

void animator::update() {
    // With delay 3, two calls only count and the third clears the count and moves the frame. A
    // delay of 1 moves it on every call, as 0 does.
    if (delay != 0) {
        if (++delayCount < delay)
            return;
        delayCount = 0;
    }
    switch (mode) {
    case kLoop:
        if (++frame > lastFrame)
            frame = 0;
        break;
    case kOnce:
        if (!finished && ++frame >= lastFrame)
            finished = true;
        break;
    case kPingPong:
        // The end frames are not repeated: with lastFrame 2 the frames run 0, 1, 2, 1, 0, 1.
        if (forward) {
            if (++frame == lastFrame)
                forward = false;
        } else if (--frame == 0) {
            forward = true;
        }
        break;
    case kLoopBackwards:
        if (frame == 0)
            frame = lastFrame;
        else
            --frame;
        break;
    case kOnceBackwards:
        if (!finished && --frame <= 0)
            finished = true;
        break;
    default:
        break;
    }
}

// The same calls save and load, so their order is the stored layout; moving one would misread
// existing saves.
void animator::serialize(poCArchive& archive, bool loading) {
    archive.serialize(forward, loading);
    archive.serialize(frame, loading);
    archive.serialize(reserved1, loading);
    archive.serialize(reserved2, loading);
    archive.serialize(lastFrame, loading);
    archive.serialize(delay, loading);
    archive.serialize(delayCount, loading);
    archive.serialize(mode, loading);
    archive.serialize(ownerCountdown, loading);
    archive.serialize(ownerValue, loading);
    archive.serialize(finished, loading);
    // A saved animator is outside data: a frame outside its sequence would step without end.
    if (loading && !archive.isFailed() &&
        (lastFrame < 0 || frame < 0 || frame > lastFrame || delay < 0 || delayCount < 0 ||
         delayCount > delay))
        archive.fail("animator: frame %d of %d, delay count %d of %d", int(frame), int(lastFrame),
                     int(delayCount), int(delay));
}
