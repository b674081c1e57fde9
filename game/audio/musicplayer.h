// musicPlayer: plays one song at a time (".dsf") into the music stream and switches between its
// conditions (moods) while it plays. Playback runs through the patterns of the current condition
// and loops it; a requested condition starts at the next pattern boundary, where that condition
// was last left. Cycle patterns are held whole in memory, so a switch into one is immediate.
//
// The reader runs on the main thread (readNext, driven by the window message the mixer posts);
// the mixer on the stream thread (mix). They share a ring of eight nodes of four sectors: a
// filled node belongs to the mixer, an empty one to the reader.
//
// How a cycle cache is played: the reader puts a marker node for it into the ring where the
// pattern falls in the sequence, and the mixer plays the cache's nodes when it comes to the
// marker. When a requested condition begins with a complete cache, the mixer enters it at the end
// of the pattern it plays (the nodes read ahead are dropped: the reader takes the ring back from
// the splice point).
#pragma once

#include "audio/song/songfile.h"
#include "audio/song/xadecode.h"

#include <cstdint>

class musicPlayer {
  public:
    static constexpr int kNodesPerRing = 8;
    static constexpr int kSectorsPerNode = 4;
    static constexpr int kMaxCaches = 500;

    // Closes the song playing and opens this one; true on failure or without sound (then the
    // music is silent). The caller restarts the stream and sets its volume.
    static bool playSong(const char* fileName);
    // The next pattern boundary goes to condition c, where it was last left (its next cycle
    // pattern). A condition the song lacks is ignored.
    static void requestCondition(int32_t condition);
    static void setPosition(int32_t condition, int32_t part, int32_t pattern);
    // Adds n sound groups (224 words each) into the buffer; the end of what was written.
    static int32_t* mix(int32_t* buffer, int n);
    // Reads one ring node; true when a node was filled.
    static bool readNext();
    // The window's handler of the read request: one read for a request the mixer posted.
    static void onReadRequest(uintptr_t wParam);
    static void resetChannelGains();
    static void closeSong();
    static void pause();
    static void resume();

    // The request the mixer posts (the window message to the main window by default).
    using ReadRequestPoster = void (*)();
    static void setReadRequestPoster(ReadRequestPoster poster);

    // For tests and tools.
    static const songFile& getSong();
    static bool isSongOpen();
    static songPosition getRequested();
    static songPosition getResumePoint(int32_t condition);
    static int32_t cacheCount();
};
