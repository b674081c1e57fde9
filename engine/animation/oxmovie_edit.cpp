// oxCMovie: the frame editing operations (insert, delete, ranges, copy, cut, paste, swap,
// duplicate), the flags, and the movie block of the scripts.
#include "oxkeywords.h"
#include "oxmovie.h"
#include "oxnodeblock.h"
#include "oxscriptblock.h"

#include <utility>

#include "oxlockstep.h"

// ---- frames -------------------------------------------------------------------------------------

oxCMovieFrame* oxCMovie::getFrame(int i) const {
    return isValidFrame(i) ? frames[size_t(i)].get() : nullptr;
}

// The frame's keyframe mark is kept as it is, and duration, spline and in-between frames stay
// unchanged until updateTweening is run.
bool oxCMovie::insertFrame(int index, oxCMovieFrame* frame) {
    if (index < 0 || index > getNumFrames())
        return false;
    std::unique_ptr<oxCMovieFrame> owned(frame ? frame : new oxCMovieFrame);
    frames.insert(frames.begin() + index, std::move(owned));
    return true;
}

void oxCMovie::deleteFrame(int index) {
    if (isValidFrame(index))
        frames.erase(frames.begin() + index);
}

// ---- ranges -------------------------------------------------------------------------------------

void oxCMovie::setRangeStart(int frame) {
    range_start = frame;
    validateRange();
}

void oxCMovie::setRangeEnd(int frame) {
    range_end = frame;
    validateRange();
}

void oxCMovie::setRangeSingleFrame(int frame) {
    range_start = range_end = frame;
    validateRange();
}

// With no frames this gives 0..-1; validateRange sorts out such values later.
void oxCMovie::setRangeAll() {
    range_start = 0;
    range_end = getNumFrames() - 1;
}

void oxCMovie::validateRange() {
    const int last = getNumFrames() - 1;
    // Swapping comes first, so the clamps below can treat the two ends as ordered: with 10 frames,
    // start 12 and end 3 become 3..12 and then 3..9.
    if (range_end < range_start)
        std::swap(range_start, range_end);
    if (range_start < 0)
        range_start = 0;
    if (range_end > last)
        range_end = last;
    if (range_end < 0)
        range_end = 0;
    // Without frames last is -1 and the range ends up as -1..0, which is why copy and cut still
    // check their indices.
    if (range_start > last)
        range_start = last;
}

bool oxCMovie::isRangeSingleFrame() {
    validateRange();
    return range_start == range_end;
}

void oxCMovie::deleteRange() {
    validateRange();
    // Runs backwards so that the indices still to be deleted do not shift. If the range covers all
    // of 5 frames, 4, 3, 2 and 1 go and frame 0 stays.
    for (int i = range_end; i >= range_start && getNumFrames() > 1; --i)
        deleteFrame(i);
}

void oxCMovie::copy() {
    copy_buffer.clear();
    validateRange();
    for (int i = range_start; i <= range_end; ++i)
        if (const oxCMovieFrame* f = getFrame(i))
            copy_buffer.push_back(std::make_unique<oxCMovieFrame>(*f));
}

void oxCMovie::cut() {
    copy_buffer.clear();
    validateRange();
    // Catches the empty movie, whose validated range starts at -1.
    if (!isValidFrame(range_start) || !isValidFrame(range_end))
        return;
    // The frames move into the buffer without being copied, leaving null entries that the erase
    // below must remove before anything reads the list. Unlike deleteRange, this can take the last
    // frame.
    for (int i = range_start; i <= range_end; ++i)
        copy_buffer.push_back(std::move(frames[size_t(i)]));
    frames.erase(frames.begin() + range_start, frames.begin() + range_end + 1);
}

void oxCMovie::paste(int start) {
    if (start < 0 || start > getNumFrames())
        return;
    // Adding k keeps the buffer's order: A and B pasted at 3 land at 3 and 4. The buffer keeps its
    // own frames, so it can be pasted again.
    for (size_t k = 0; k < copy_buffer.size(); ++k)
        frames.insert(frames.begin() + start + int(k),
                      std::make_unique<oxCMovieFrame>(*copy_buffer[k]));
}

void oxCMovie::swapFrames(int a, int b) {
    if (a == b || !isValidFrame(a) || !isValidFrame(b))
        return;
    // The keyframe marks travel with the frames; updateTweening then marks whatever stands first
    // and last and recomputes the in-between frames.
    std::swap(frames[size_t(a)], frames[size_t(b)]);
    updateTweening();
}

void oxCMovie::duplicateFrame(int source, int destination) {
    if (source == destination || !isValidFrame(source) || !isValidFrame(destination))
        return;
    // The replaced frame is destroyed, so a pointer to it from getFrame is no longer valid.
    frames[size_t(destination)] = std::make_unique<oxCMovieFrame>(*frames[size_t(source)]);
    updateTweening();
}

// ---- flags --------------------------------------------------------------------------------------

void oxCMovie::setFlag(uint32_t bits) {
    flags |= bits;
    invalidateBoundingBox(true);
}

void oxCMovie::clearFlag(uint32_t bits) {
    flags &= ~bits;
    invalidateBoundingBox(true);
}

void oxCMovie::toggleFlag(uint32_t bits) {
    flags ^= bits;
    invalidateBoundingBox(true);
}

// ---- script -------------------------------------------------------------------------------------

bool oxCMovie::readScript(oxCScript* s) {
    // Drops the constructor's keyframe, so the movie holds just the frames of the block. A failed
    // read returns with the frames read so far and without tweening.
    frames.clear();
    const bool ok = oxblock::readNodeBlock(s, *this, this, [&](int keyword) {
        int count = 0;
        float ignored = 0.0f;
        oxCName name;
        switch (keyword) {
        // The rate is worked out again at each keyframe from the frames so far, and the last one
        // settles it: a keyframe, a run of 18 and a keyframe over 2 s give 20 / 2 = 10 frames per
        // second.
        case oxID_FRAME: {
            auto frame = std::make_unique<oxCMovieFrame>();
            if (!frame->readScript(s))
                return oxblock::Entry::failed;
            frame->setKeyframe(true);
            frames.push_back(std::move(frame));
            // A movie without a length keeps its rate rather than take an infinite one.
            if (getDuration() > 0.0f)
                step_rate = float(getNumFrames()) / getDuration();
            break;
        }
        case oxID_SPACING:
            if (!oxblock::readInt(s, count))
                return oxblock::Entry::failed;
            // The count sizes an allocation: a forged one must not exhaust memory.
            if (count > kMaxInBetweenRun) {
                // badRecord decides whether reading stops here; if not, the run is passed over and
                // adds no frames.
                if (oxblock::badRecord(s, "too many in-between frames", "movie"))
                    return oxblock::Entry::failed;
                break;
            }
            // These are placeholders that hold the spacing; updateTweening fills in their content.
            // A count of 0 or less adds none.
            for (int i = 0; i < count; ++i)
                frames.push_back(std::make_unique<oxCMovieFrame>());
            break;
        case oxID_LAYERINTA:
            if (!oxblock::readName(s, name))
                return oxblock::Entry::failed;
            addSound(name.getString());
            break;
        // The value is read to get past it and then dropped, as the rate comes from frame count
        // and duration.
        case oxID_EMISSIONRATE:
            if (!oxblock::readFloat(s, ignored))
                return oxblock::Entry::failed;
            break;
        default:
            return oxblock::Entry::unknown;
        }
        return oxblock::Entry::read;
    });
    if (!ok)
        return false;
    // Nearly equal neighbours become one point of the keyframe spline.
    for (int i = 1; i < getNumFrames(); ++i) {
        // Each frame is compared with its neighbour after that one was adjusted, so small steps do
        // not chain: x = 0, 0.4, 0.8 becomes 0, 0, 0.8.
        const oxCVector3d& before = frames[size_t(i) - 1]->getTranslation();
        if ((frames[size_t(i)]->getTranslation() - before).length() < 0.5f)
            frames[size_t(i)]->setTranslation(before);
    }
    // Has to follow the adjustment above, because the spline is built from the final positions.
    updateTweening();
    return true;
}

bool oxCMovie::writeScript(oxCScript* s) {
    bool ok = s->writeSymbol(oxID_MOVIE) && s->writeBegin();
    ok = ok && oxCNode::writeScript(s);
    ok = ok && oxCAnimator::writeScript(s);
    const int n = getNumFrames();
    // The loop has no step of its own, as both branches advance i. In-between frames are stored as
    // a count only: a keyframe, 9 in-between frames and a keyframe become a frame block, the
    // number 9 and a frame block.
    for (int i = 0; ok && i < n;) {
        if (frames[size_t(i)]->isKeyframe()) {
            ok = frames[size_t(i)]->writeScript(s);
            ++i;
            continue;
        }
        int run = 0;
        while (i < n && !frames[size_t(i)]->isKeyframe()) {
            ++run;
            ++i;
        }
        ok = s->writeSymbolWithInt(oxID_SPACING, run);
    }
    // Only the name is written; an entry's start and length are not part of the script.
    for (const auto& sound : soundtrack)
        ok = ok && s->writeSymbolWithString(oxID_LAYERINTA, sound.name.c_str());
    // writeEnd comes first in the expression so that the block is closed even after an earlier
    // failure; the children follow outside it.
    ok = s->writeEnd() && ok;
    return writeChildren(s) && ok;
}
