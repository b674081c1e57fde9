// oxCMovieFrame and the movie's editing operations and script blocks: the changed flag, the
// trigger's length, ranges, delete, copy, cut, paste, swap and duplicate, and the movie block
// written and read back.
#include "animtestutil.h"
#include "nodescript.h"
#include "oxcamera.h"
#include "oxmovie.h"
#include "oxscene.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <string>

namespace {

using oxanimtest::AnimTest;

TEST(oxCMovieFrame, SettersRaiseTheChangedFlagOnlyForANewValue) {
    // One row per setter: "same" passes the value a newly built frame already holds (fov 45, both
    // eases 0.5, opacity 0) and "other" a different one. A row therefore also pins the default,
    // and has to follow if the constructor's value moves.
    const struct {
        const char* what;
        std::function<void(oxCMovieFrame&)> same, other;
    } cases[] = {
        {"camera", [](oxCMovieFrame& f) { f.setCamera(0); },
         [](oxCMovieFrame& f) { f.setCamera(2); }},
        {"translation", [](oxCMovieFrame& f) { f.setTranslation(oxCVector3d(0, 0, 0)); },
         [](oxCMovieFrame& f) { f.setTranslation(oxCVector3d(0, 0, 1)); }},
        {"rotation", [](oxCMovieFrame& f) { f.setRotation(oxCVector3d(0, 0, 0)); },
         [](oxCMovieFrame& f) { f.setRotation(oxCVector3d(0, 1, 0)); }},
        {"fov", [](oxCMovieFrame& f) { f.setFov(45.0f); },
         [](oxCMovieFrame& f) { f.setFov(46.0f); }},
        {"shake", [](oxCMovieFrame& f) { f.setShake(0.0f); },
         [](oxCMovieFrame& f) { f.setShake(0.5f); }},
        {"camera mode", [](oxCMovieFrame& f) { f.setCameraMode(OX_MOVIE_CAMERA_ROTATION); },
         [](oxCMovieFrame& f) { f.setCameraMode(OX_MOVIE_CAMERA_TARGET); }},
        {"frame mode", [](oxCMovieFrame& f) { f.setFrameMode(OX_MOVIE_FRAME_SPLINE); },
         [](oxCMovieFrame& f) { f.setFrameMode(OX_MOVIE_FRAME_HOLD); }},
        {"fade mode", [](oxCMovieFrame& f) { f.setFadeMode(OX_MOVIE_FADE_NONE); },
         [](oxCMovieFrame& f) { f.setFadeMode(OX_MOVIE_FADE_OUT); }},
        {"fade colour", [](oxCMovieFrame& f) { f.setFadeColour(oxCColour(0, 0, 0, 255)); },
         [](oxCMovieFrame& f) { f.setFadeColour(oxCColour(0, 0, 1, 255)); }},
        {"target", [](oxCMovieFrame& f) { f.setTargetName(oxCName("")); },
         [](oxCMovieFrame& f) { f.setTargetName(oxCName("tower")); }},
        {"opacity", [](oxCMovieFrame& f) { f.setOpacity(0.0f); },
         [](oxCMovieFrame& f) { f.setOpacity(0.5f); }},
        {"keyframe", [](oxCMovieFrame& f) { f.setKeyframe(false); },
         [](oxCMovieFrame& f) { f.setKeyframe(true); }},
        {"trigger", [](oxCMovieFrame& f) { f.setAnimTrigger(nullptr); },
         [](oxCMovieFrame& f) { f.setAnimTrigger("door"); }},
        {"ease in", [](oxCMovieFrame& f) { f.setEaseIn(0.5f); },
         [](oxCMovieFrame& f) { f.setEaseIn(0.25f); }},
        {"ease out", [](oxCMovieFrame& f) { f.setEaseOut(0.5f); },
         [](oxCMovieFrame& f) { f.setEaseOut(0.75f); }},
    };
    for (const auto& c : cases) {
        // A fresh frame for each row keeps a value or a raised flag from the previous row out of
        // this one.
        oxCMovieFrame f;
        c.same(f);
        EXPECT_FALSE(f.hasChanged()) << c.what;
        c.other(f);
        EXPECT_TRUE(f.hasChanged()) << c.what;
        // hasChanged() clears the flag as it reports it, so two reads in a row give true, then
        // false. A caller that asks once has used the answer up.
        EXPECT_FALSE(f.hasChanged()) << c.what << ": asking clears it";
        // The second call passes a value that is now the stored one, so the flag stays down. The
        // comparison is with the current value, not with the default.
        c.other(f);
        EXPECT_FALSE(f.hasChanged()) << c.what;
    }
}

TEST(oxCMovieFrame, TheTriggerKeepsSixteenCharacters) {
    oxCMovieFrame f;
    EXPECT_EQ(f.getAnimTrigger(), nullptr);
    // Twenty letters go in, a to t, and the first sixteen, a to p, remain. The rest is dropped
    // without an error.
    f.setAnimTrigger("abcdefghijklmnopqrst");
    EXPECT_STREQ(f.getAnimTrigger(), "abcdefghijklmnop");
    // An empty string and a null pointer both remove the trigger, and the getter then gives null
    // rather than "". Callers have to test for null before using the text.
    f.setAnimTrigger("");
    EXPECT_EQ(f.getAnimTrigger(), nullptr);
    f.setAnimTrigger("gate");
    f.setAnimTrigger(nullptr);
    EXPECT_EQ(f.getAnimTrigger(), nullptr);
}

TEST(oxCMovieFrame, CopiesTakeEveryFieldAndStartUnchanged) {
    oxCMovieFrame f;
    f.setCamera(3);
    f.setTranslation(oxCVector3d(1, 2, 3));
    f.setFadeColour(oxCColour(9, 8, 7, 255));
    f.setTargetName(oxCName("tower"));
    f.setAnimTrigger("door");
    f.setEaseIn(0.1f);
    f.setKeyframe(true);
    oxCMovieFrame copy(f);
    // The setters above raised the flag on f and nothing has read it since, so this shows that the
    // copy does not inherit a pending change.
    EXPECT_FALSE(copy.hasChanged());
    EXPECT_EQ(copy.getCamera(), 3);
    EXPECT_EQ(copy.getTranslation(), oxCVector3d(1, 2, 3));
    EXPECT_EQ(copy.getFadeColour(), oxCColour(9, 8, 7, 255));
    EXPECT_EQ(copy.getTargetName(), oxCName("tower"));
    EXPECT_STREQ(copy.getAnimTrigger(), "door");
    EXPECT_EQ(copy.getEaseIn(), 0.1f);
    EXPECT_TRUE(copy.isKeyframe());
    oxCMovieFrame assigned;
    // Gives the target a raised flag and a fov of its own before the assignment. Afterwards the
    // fov must be 45, the default f never changed, and the flag must be down.
    assigned.setFov(10.0f);
    assigned = f;
    EXPECT_FALSE(assigned.hasChanged());
    EXPECT_EQ(assigned.getFov(), 45.0f);
    EXPECT_STREQ(assigned.getAnimTrigger(), "door");
}

// ---- editing ------------------------------------------------------------------------------------

// A movie of n frames whose frame i has fov 10 + i, so that the order can be read back.
void numberedMovie(oxCMovie& movie, int n) {
    // Inserting at the count appends, and a null frame makes the movie build a default one. The
    // loop only tops up, so frames the movie already has are kept and counted in n.
    while (movie.getNumFrames() < n)
        movie.insertFrame(movie.getNumFrames(), nullptr);
    // Numbers the frames from the start, including any that were there before the loop above.
    for (int i = 0; i < n; ++i)
        movie.getFrame(i)->setFov(10.0f + float(i));
}

std::string order(const oxCMovie& movie) {
    // Turns fov back into the number given by numberedMovie(): 12 becomes "2 ". The string ends in
    // a space, and a default frame, with fov 45, would show as 35.
    std::string s;
    for (int i = 0; i < movie.getNumFrames(); ++i)
        s += std::to_string(int(movie.getFrame(i)->getFov()) - 10) + " ";
    return s;
}

TEST(oxCMovieEditing, InsertAndDeleteCheckTheirIndexes) {
    oxCMovie movie;
    numberedMovie(movie, 3);
    auto* mine = new oxCMovieFrame;
    mine->setFov(19.0f);
    // With three frames the valid insert positions are 0 to 3. A refused insert leaves the frame
    // with the caller, which is why the same pointer can be offered again until one call succeeds.
    EXPECT_FALSE(movie.insertFrame(4, mine));
    EXPECT_FALSE(movie.insertFrame(-1, mine));
    EXPECT_TRUE(movie.insertFrame(3, mine)); // appends, and the movie owns it
    EXPECT_EQ(order(movie), "0 1 2 9 ");
    EXPECT_TRUE(movie.insertFrame(0, nullptr));
    EXPECT_EQ(movie.getFrame(0)->getFov(), 45.0f);
    movie.deleteFrame(0);
    // Four frames are left after the first delete, so 4 is one past the last. Unlike inserting,
    // deleting does not accept the count as an index.
    movie.deleteFrame(4);
    movie.deleteFrame(-1);
    EXPECT_EQ(order(movie), "0 1 2 9 ");
}

TEST(oxCMovieEditing, EachRangeSetterValidates) {
    oxCMovie movie;
    numberedMovie(movie, 5);
    EXPECT_EQ(movie.getRangeStart(), 0);
    EXPECT_EQ(movie.getRangeEnd(), 0);
    // A start beyond the last frame is not clamped to 4: the range becomes the whole movie, 0 to
    // 4.
    movie.setRangeStart(7);
    EXPECT_EQ(movie.getRangeStart(), 0);
    EXPECT_EQ(movie.getRangeEnd(), 4);
    movie.setRangeEnd(2);
    EXPECT_EQ(movie.getRangeStart(), 0);
    EXPECT_EQ(movie.getRangeEnd(), 2);
    // The end belongs to the range, so 0 to 2 covers three frames.
    EXPECT_TRUE(movie.isInRange(2));
    EXPECT_FALSE(movie.isInRange(3));
    EXPECT_FALSE(movie.isRangeSingleFrame());
    // Here an index outside the movie is clamped, unlike in setRangeStart(): 9 gives the last
    // frame, 4, and -3 below gives frame 0.
    movie.setRangeSingleFrame(9);
    EXPECT_EQ(movie.getRangeStart(), 4);
    EXPECT_TRUE(movie.isRangeSingleFrame());
    movie.setRangeSingleFrame(-3);
    EXPECT_EQ(movie.getRangeEnd(), 0);
    movie.setRangeAll();
    EXPECT_EQ(movie.getRangeEnd(), 4);
    EXPECT_TRUE(movie.isValidFrame(4));
    EXPECT_FALSE(movie.isValidFrame(5));
}

TEST(oxCMovieEditing, DeleteRangeKeepsOneFrame) {
    oxCMovie movie;
    numberedMovie(movie, 5);
    // The end is set first. The range of a new movie is 0 to 0, so a start of 1 would lie past the
    // end at the moment its setter validates it.
    movie.setRangeEnd(3);
    movie.setRangeStart(1);
    movie.deleteRange();
    EXPECT_EQ(order(movie), "0 4 ");
    movie.setRangeAll();
    // The range covers both remaining frames, yet frame 0 survives, so deleting a range cannot
    // leave the movie empty.
    movie.deleteRange();
    EXPECT_EQ(order(movie), "0 ");
}

TEST(oxCMovieEditing, CopyCutAndPasteMoveDeepCopies) {
    oxCMovie movie;
    numberedMovie(movie, 5);
    movie.setRangeEnd(2);
    movie.setRangeStart(1);
    movie.copy();
    EXPECT_EQ(movie.getCopyBufferSize(), 2);
    movie.paste(5); // at the count: appended
    EXPECT_EQ(order(movie), "0 1 2 3 4 1 2 ");
    // The pasted frame has the same fov as its source but is another object. Sharing one would let
    // an edit or a delete in one place reach the other.
    EXPECT_NE(movie.getFrame(5), movie.getFrame(1));
    movie.paste(8); // count + 1: nothing
    movie.paste(-1);
    EXPECT_EQ(movie.getNumFrames(), 7);
    movie.paste(0);
    EXPECT_EQ(order(movie), "1 2 0 1 2 3 4 1 2 ");
    EXPECT_EQ(movie.getCopyBufferSize(), 2) << "the buffer keeps its frames";

    // Positions 2 to 4 of "1 2 0 1 2 3 4 1 2" hold 0 1 2. Cutting takes those out and replaces the
    // two buffered frames with these three.
    movie.setRangeEnd(4);
    movie.setRangeStart(2);
    movie.cut();
    EXPECT_EQ(order(movie), "1 2 3 4 1 2 ");
    EXPECT_EQ(movie.getCopyBufferSize(), 3);
    // The frames go in before position 1: the leading 1 stays, then come 0 1 2, then the old
    // remainder from 2 on.
    movie.paste(1);
    EXPECT_EQ(order(movie), "1 0 1 2 2 3 4 1 2 ");
}

TEST(oxCMovieEditing, SwapAndDuplicateRecomputeTheTweening) {
    oxCMovie movie;
    numberedMovie(movie, 5);
    // Only frame 2 is marked here, but the first and last frames also count as keyframes, which
    // gives the spline its three points: frames 0, 2 and 4.
    movie.getFrame(2)->setKeyframe(true);
    movie.getFrame(2)->setTranslation(oxCVector3d(2, 0, 0));
    movie.getFrame(4)->setTranslation(oxCVector3d(4, 0, 0));
    movie.updateTweening();
    // Swapping a frame with itself, or with index 5 in a movie of five, leaves the order alone.
    movie.swapFrames(2, 2);
    movie.swapFrames(2, 5);
    EXPECT_EQ(order(movie), "0 1 2 3 4 ");
    // Frame 3 lies between keyframes, so this position is derived data. The swap below has to
    // overwrite it, which shows that swapping recomputes the tweening.
    movie.getFrame(3)->setTranslation(oxCVector3d(7, 7, 7));
    movie.swapFrames(4, 2);
    EXPECT_EQ(movie.getFrame(4)->getTranslation(), oxCVector3d(2, 0, 0));
    ASSERT_EQ(movie.getKeyframeSpline().getNumPoints(), 3);
    EXPECT_EQ(movie.getKeyframeSpline().getPos(1), oxCVector3d(4, 0, 0));
    // Frame 3 of 0 to 4 sits at 3/4 of the spline, halfway between its second and third points.
    EXPECT_EQ(movie.getFrame(3)->getTranslation(),
              movie.getKeyframeSpline().getInterpolatedPos(0.75f))
        << "the in-between frame was recomputed";

    // Neither a frame copied onto itself nor a target past the end adds a frame. The valid call
    // below overwrites frame 0 with a separate copy of frame 2, so the count stays at five.
    movie.duplicateFrame(1, 1);
    movie.duplicateFrame(1, 9);
    movie.duplicateFrame(2, 0);
    EXPECT_NE(movie.getFrame(0), movie.getFrame(2));
    EXPECT_EQ(movie.getFrame(0)->getTranslation(), movie.getFrame(2)->getTranslation());
    EXPECT_EQ(movie.getNumFrames(), 5);
}

TEST(oxCMovieEditing, FlagsSetClearAndToggle) {
    oxCMovie movie;
    movie.setFlag(OX_MOVIE_DRAW_PATH | OX_MOVIE_NO_FADES);
    movie.clearFlag(OX_MOVIE_NO_FADES);
    // Toggling flips each bit of the mask by itself: MANUAL was off and comes on, DRAW_PATH was on
    // and goes off.
    movie.toggleFlag(OX_MOVIE_MANUAL | OX_MOVIE_DRAW_PATH);
    EXPECT_TRUE(movie.getFlag(OX_MOVIE_MANUAL));
    EXPECT_FALSE(movie.getFlag(OX_MOVIE_DRAW_PATH | OX_MOVIE_NO_FADES | OX_MOVIE_DRAW_FRAMES));
}

// ---- script -------------------------------------------------------------------------------------

// The keywords of a text script in the order they stand, blocks marked with '('.
std::string outline(const std::string& text) {
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        // The cast matters because isalpha() is undefined for negative char values. Only letters
        // form a word, so digits and punctuation end it.
        if (std::isalpha(static_cast<unsigned char>(text[i]))) {
            size_t j = i;
            while (j < text.size() && std::isalpha(static_cast<unsigned char>(text[j])))
                ++j;
            // A block has a space before its bracket and a plain value does not: "frame (" gives
            // "frame{ " while "spacing(4)" gives "spacing ". At the end of the text j equals the
            // size, which compare() accepts.
            const bool block = text.compare(j, 2, " (") == 0;
            out += text.substr(i, j - i) + (block ? "{ " : " ");
            i = j;
        } else if (text[i] == '"') {
            // Jumps past the closing quote, so that names and file names are not taken for
            // keywords.
            i = text.find('"', i + 1) + 1;
        } else {
            ++i;
        }
    }
    return out;
}

TEST_F(AnimTest, AMovieIsWrittenAsKeyframesAndRunsOfInBetweenFrames) {
    // The layout is checked for the text form only, while the checks after reading back run for
    // both forms.
    for (bool binary : {false, true}) {
        SCOPED_TRACE(binary);
        oxCScene scene;
        auto* movie = new oxCMovie;
        scene.addChild(movie);
        movie->rename(oxCName("intro"));
        numberedMovie(*movie, 6);
        movie->getFrame(0)->setFrameMode(OX_MOVIE_FRAME_LINEAR);
        movie->getFrame(5)->setTranslation(oxCVector3d(10, 0, 0));
        movie->getFrame(5)->setAnimTrigger("door");
        movie->getFrame(5)->setTargetName(oxCName("tower"));
        movie->getFrame(5)->setCameraMode(OX_MOVIE_CAMERA_TARGET);
        movie->getFrame(5)->setEaseIn(0.25f);
        movie->setStepRate(12.0f);
        // Fills frames 1 to 4 from the two ends before writing. Those four are stored only as a
        // count, spacing(4), not as frame blocks.
        movie->updateTweening();
        movie->addSound("wind.wav");
        movie->addSound("horn.wav");
        auto* camera = new oxCCamera;
        camera->rename(oxCName("eye"));
        movie->addChild(camera);
        ASSERT_TRUE(oxanimtest::writeNode(movie, "movie.oxs", binary, &scene));
        if (!binary) {
            const std::string text = oxtest::readBytes("movie.oxs");
            const std::string o = outline(text);
            EXPECT_EQ(o.substr(0, o.find("node{") + 6), "movie{ node{ ") << o;
            const size_t animator = o.find("animator{");
            const size_t first = o.find("frame{");
            const size_t run = o.find("spacing");
            const size_t second = o.find("frame{", first + 1);
            const size_t sounds = o.find("layerinta layerinta");
            EXPECT_LT(animator, first);
            EXPECT_LT(first, run);
            EXPECT_LT(run, second);
            EXPECT_LT(second, o.rfind("layerinta"));
            EXPECT_NE(sounds, std::string::npos) << o;
            EXPECT_NE(text.find("spacing(4)"), std::string::npos) << text;
            // The word is absent although frame 5 has a trigger, and "door" still reads back
            // below, so the value travels under another keyword.
            EXPECT_EQ(o.find("trigger"), std::string::npos) << "never written";
            EXPECT_NE(o.find("camera{"), std::string::npos) << "the child follows";
        }

        oxCScene into;
        const auto r = oxanimtest::readNodes("movie.oxs", into);
        ASSERT_TRUE(r.ok);
        // The movie comes first and its camera second, and the casts and indexes below rely on
        // that order.
        ASSERT_EQ(r.nodes.size(), 2u);
        auto* read = static_cast<oxCMovie*>(r.nodes[0]);
        ASSERT_EQ(read->getNumFrames(), 6);
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(read->getFrame(i)->isKeyframe(), i == 0 || i == 5) << i;
        EXPECT_EQ(read->getFrame(5)->getTranslation(), oxCVector3d(10, 0, 0));
        EXPECT_STREQ(read->getFrame(5)->getAnimTrigger(), "door");
        EXPECT_EQ(read->getFrame(5)->getTargetName(), oxCName("tower"));
        EXPECT_EQ(read->getFrame(5)->getCameraMode(), OX_MOVIE_CAMERA_TARGET);
        EXPECT_EQ(read->getFrame(5)->getEaseIn(), 0.25f);
        EXPECT_EQ(read->getFrame(0)->getFrameMode(), OX_MOVIE_FRAME_LINEAR);
        EXPECT_EQ(read->getFrame(0)->getFov(), 10.0f);
        // Frame 0 is linear, so frame 2 lies 2/5 of the way from 0 to 10, at 4. By the same share
        // its fov is 10 + 5 * 2/5 = 12.
        EXPECT_NEAR(read->getFrame(2)->getTranslation().x, 4.0f, 1e-4f) << "recomputed";
        EXPECT_FLOAT_EQ(read->getFrame(2)->getFov(), 12.0f) << "recomputed, not the default";
        EXPECT_FLOAT_EQ(read->getStepRate(), 12.0f);
        // Six frames at 12 a second last half a second.
        EXPECT_FLOAT_EQ(read->getDuration(), 0.5f);
        ASSERT_EQ(read->getSoundtrackSize(), 2);
        EXPECT_EQ(read->getSound(1)->name, "horn.wav");
        EXPECT_EQ(read->getChildCamera(0), r.nodes[1]);
    }
}

TEST_F(AnimTest, NeighbouringFramesCloserThanHalfAUnitBecomeOnePoint) {
    oxtest::writeBytes("near.oxs", "movie (\n"
                                   "\tframe (\n\t\ttranslation(1.0, 0.0, 0.0)\n\t)\n"
                                   "\tframe (\n\t\ttranslation(1.3, 0.0, 0.0)\n\t)\n"
                                   "\tframe (\n\t\ttranslation(9.0, 0.0, 0.0)\n\t)\n"
                                   "\tspacing(1)\n"
                                   "\tframe (\n\t\ttranslation(0.3, 0.0, 0.0)\n\t)\n"
                                   ")\n");
    oxCScene scene;
    const auto r = oxanimtest::readNodes("near.oxs", scene);
    ASSERT_TRUE(r.ok);
    auto* movie = static_cast<oxCMovie*>(r.nodes[0]);
    // Four frame blocks and one frame from spacing(1) make five.
    ASSERT_EQ(movie->getNumFrames(), 5);
    // 1.3 is only 0.3 from the frame before, so it takes that position exactly. 9.0 is far enough
    // away to stay as written.
    EXPECT_EQ(movie->getFrame(1)->getTranslation(), oxCVector3d(1, 0, 0));
    EXPECT_EQ(movie->getFrame(2)->getTranslation(), oxCVector3d(9, 0, 0));
    // The comparison is with the frame directly before, not with the last keyframe at 9. The
    // in-between frame has no tweened position yet, so 0.3 is measured against 0 and becomes 0.
    EXPECT_EQ(movie->getFrame(4)->getTranslation(), oxCVector3d(0, 0, 0))
        << "the in-between frame before it stood at the origin";
}

TEST_F(AnimTest, BadMovieBlocksAreErrors) {
    const struct {
        const char* text;
        oxScriptErrorLevel level;
        bool ok;
        oxScriptError error;
        // Frames left in the movie after reading. Frames finished before an error stay, a frame
        // whose own block fails is not added, and spacing(-4) adds none. In the second case the
        // oversized spacing is skipped and 1 + 3 gives 4.
        int frames;
    } cases[] = {
        {"movie (\n\tspacing(100001)\n)\n", oxSCRIPTLEVEL_ALL, false, oxSCRIPTERROR_VALUE, 0},
        {"movie (\n\tframe ( )\n\tspacing(100001)\n\tspacing(3)\n)\n", oxSCRIPTLEVEL_NONE, true,
         oxSCRIPTERROR_VALUE, 4},
        {"movie (\n\tframe ( )\n\tspacing(-4)\n\temissionrate(3.0)\n\ttrigger(\"x\")\n)\n",
         oxSCRIPTLEVEL_ALL, false, oxSCRIPTERROR_KEYWORD, 1},
        {"movie (\n\tframe (\n\t\tfov(\"wide\")\n\t)\n)\n", oxSCRIPTLEVEL_ALL, false,
         oxSCRIPTERROR_NONE, 0},
        {"movie (\n\tframe (\n\t\ttrigger(\"note\")\n\t\tbank(1.0)\n\t)\n)\n", oxSCRIPTLEVEL_ALL,
         false, oxSCRIPTERROR_KEYWORD, 0},
        {"movie (\n\tframe (\n\t\ttrigger(\"note\")\n\t)\n\temissionrate(2.0)\n)\n",
         oxSCRIPTLEVEL_ALL, true, oxSCRIPTERROR_NONE, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        oxtest::writeBytes("bad.oxs", c.text);
        oxCScene scene;
        const auto r = oxanimtest::readNodes("bad.oxs", scene, c.level);
        EXPECT_EQ(r.ok, c.ok);
        // The error is compared even when the read succeeds: at level NONE a bad value is still
        // recorded although reading goes on.
        EXPECT_EQ(r.error, c.error);
        // Even a failed read hands back the movie node, and its frame count is part of what is
        // checked.
        ASSERT_FALSE(r.nodes.empty());
        EXPECT_EQ(static_cast<oxCMovie*>(r.nodes[0])->getNumFrames(), c.frames);
    }
}

} // namespace
