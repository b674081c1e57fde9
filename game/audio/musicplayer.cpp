/*
 * Streams a song's patterns through a ring of nodes to the mixer and plays Cycle patterns from
 * memory caches. readNext fills the node at writeNode; mix decodes from playNode, frees it and
 * posts a request, which onReadRequest answers with another readNext. A cached pattern is
 * represented in the ring by a marker node, at which mix turns to the cache. A condition change is
 * taken by the reader at its next pattern, or by the mixer at a pattern's end when the target is
 * cached. Reader and mixer share one Player under its lock.
 */
#include "audio/musicplayer.h"

#include "audio/cdsp.h"
#include "audio/loader.h"
#include "audio/soundsystem.h"
#include "audio/streamoutput.h"
#include "shell/jx.h"
#include "shell/wininit.h"
#include "syspath.h"
#include "winevent.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "oxlockstep.h"

namespace {

constexpr uint8_t kNodeMainRing = 1;
constexpr uint8_t kNodeLastOfPattern = 2;
constexpr uint8_t kNodeCacheMarker = 4;
constexpr int kNodeBytes = musicPlayer::kSectorsPerNode * kSongSectorBytes;

struct musicCache;

// In the ring, filled hands the node over: while it is 0 the mixer leaves the data alone, and mix
// clears it again once the groups are used up. Nodes of a cache leave filled at 0 and keep their
// group count.
struct musicNode {
    std::atomic<uint8_t> filled{0};
    musicNode* next = nullptr;
    int32_t groups = 0;
    int32_t entry = -1;
    uint8_t flags = 0;
    musicCache* cache = nullptr; // a marker's cache
    uint8_t data[kNodeBytes] = {};
};

// Holds one Cycle pattern at a time. owner is the song entry it was read from, -1 for none. It may
// be entered only when complete is set and owner is the wanted entry, since another pattern of the
// condition may have been read over it.
struct musicCache {
    std::vector<std::unique_ptr<musicNode>> nodes;
    int32_t filledNodes = 0;
    bool complete = false;
    int32_t owner = -1;
};

void postToWindow() {
    winPostMessage(mainWindow, kMusicEngineMessage, 0, 0);
}

struct Player {
    // Recursive because playSong holds it across readNext, and readNext holds it while calling
    // requestCondition and itself.
    std::recursive_mutex lock;
    bool stopped = true;
    sys::FileHandle file = sys::kInvalidFile;
    int64_t audioBase = 0;
    songFile song{"untitled.dsf"};
    songPosition current{-1, 0, 0};
    songPosition previousRequest;
    songPosition requested;
    // The pattern last entered in each condition, part -1 for none; requestCondition searches
    // onward from it.
    songPosition resume[kSongMaxConditions];
    // A request whose pattern is a complete cache: entered at the end of the pattern playing.
    bool jumpPending = false;
    bool preloading = false;

    std::vector<std::unique_ptr<musicNode>> ring;
    musicNode* writeNode = nullptr;
    musicNode* playNode = nullptr;
    // Set by the mixer when it leaves the ring for a requested cache, cleared by the reader once
    // it has dropped the stale nodes. Until then this node must not be played, though it may still
    // be filled.
    musicNode* splicePoint = nullptr;
    std::vector<std::unique_ptr<musicCache>> caches;

    // The pattern being read.
    int32_t readEntry = -1;
    uint32_t readOffset = 0;
    int32_t sectorsLeft = 0;
    int32_t groupsLeft = 0;
    musicCache* readingInto = nullptr;
    // A cache read whole that still needs its marker in the ring.
    musicCache* markerPending = nullptr;

    cdxaChannel left, right;
    // The mixer's place: in the play node, or in a cache.
    int32_t groupIndex = 0;
    int32_t sectorIndex = 0;
    musicCache* playingCache = nullptr;
    int32_t cacheNode = 0;
    int32_t cacheGroup = 0; // within the cache node
    int32_t cacheGroupsLeft = 0;

    musicPlayer::ReadRequestPoster poster = postToWindow;

    Player() { resetXaGains(left, right); }
};

Player& player() {
    static Player p;
    return p;
}

void post(Player& p) {
    if (p.poster)
        p.poster();
}

// The pattern after this one: the next of its part, the first of the next part, and after the
// condition's last the condition's first.
songPosition nextPosition(const songFile& song, const songPosition& at) {
    const int32_t i = song.indexAt(at);
    if (i < 0)
        return {at.condition, 0, 0};
    const uint8_t flags = song.entry(i).flags;
    // Tested before the part's end, so an entry with both flags wraps to the condition's start.
    // With the part flag alone, (1, 0, 2) leads to (1, 1, 0).
    if (flags & kSongConditionEnd)
        return {at.condition, 0, 0};
    if (flags & kSongPartEnd)
        return {at.condition, at.part + 1, 0};
    return {at.condition, at.part, at.pattern + 1};
}

void freeSong(Player& p) {
    std::lock_guard<std::recursive_mutex> guard(p.lock);
    if (p.file != sys::kInvalidFile)
        theLoader.closeFile(p.file);
    p.file = sys::kInvalidFile;
    p.audioBase = 0;
    // The entries point to caches they do not own, so these pointers are cleared before the caches
    // are freed.
    for (songEntry& e : p.song.getEntries())
        e.cache = nullptr;
    p.caches.clear();
    p.ring.clear();
    p.writeNode = p.playNode = p.splicePoint = nullptr;
    p.readingInto = p.markerPending = nullptr;
    p.playingCache = nullptr;
    p.readEntry = -1;
    p.sectorsLeft = p.groupsLeft = 0;
    p.current = {-1, 0, 0};
    p.previousRequest = p.requested = {};
    p.jumpPending = false;
    p.groupIndex = p.sectorIndex = 0;
}

// A cache must not be read over while it is sounding, waits for its marker, or has a marker in the
// ring still to be played.
bool cacheInUse(Player& p, const musicCache* cache) {
    if (p.playingCache == cache || p.markerPending == cache)
        return true;
    for (const auto& node : p.ring)
        if (node->filled && node->cache == cache)
            return true;
    return false;
}

// Under the lock: the pattern ends in playback; enters the cache of a pending request.
void patternEnded(Player& p) {
    if (!p.jumpPending)
        return;
    const int32_t i = p.song.indexAt(p.requested);
    musicCache* cache = i >= 0 ? static_cast<musicCache*>(p.song.entry(i).cache) : nullptr;
    // Without the wanted pattern whole in memory, jumpPending stays set and the ring plays on,
    // until a later pattern end or the reader's next pattern takes the request.
    if (!cache || !cache->complete || cache->owner != i || p.playingCache)
        return;
    p.jumpPending = false;
    // What was read ahead is dropped; the reader takes the ring back from here.
    p.splicePoint = p.playNode;
    p.playingCache = cache;
    p.cacheNode = 0;
    p.cacheGroup = 0;
    p.cacheGroupsLeft = p.song.entry(i).groupCount;
    p.current = p.requested;
    if (p.current.condition >= 0 && p.current.condition < kSongMaxConditions)
        p.resume[p.current.condition] = p.current;
    p.previousRequest = p.requested;
    // After the splice the reader starts here, so the ring continues with the pattern that follows
    // the cached one.
    p.requested = nextPosition(p.song, p.requested);
}

} // namespace

bool musicPlayer::playSong(const char* fileName) {
    Player& p = player();
    if (!soundSystemReady || !fileName)
        return true;
    streamOutput::stop();
    freeSong(p);
    p.requested = {};
    // The song's header is read straight from the file the game path names.
    std::string native;
    const bool loaded =
        sys::mapPath(fileName, sys::PathUse::Read, native) && !p.song.load(native.c_str());
    p.song.setName(fileName);
    if (!loaded)
        return true;
    std::lock_guard<std::recursive_mutex> guard(p.lock);
    const loaderEntry* entry = nullptr;
    // No seek is needed: each read request carries its own offset, to which audioBase adds the
    // song's start in a pack.
    p.file = theLoader.openFile(fileName, entry, false);
    if (p.file == sys::kInvalidFile)
        return true;
    p.audioBase = entry ? entry->offset : 0;
    for (int32_t c = 0; c < kSongMaxConditions; ++c)
        p.resume[c] = {c, -1, -1};
    p.ring.clear();
    for (int i = 0; i < kNodesPerRing; ++i)
        p.ring.push_back(std::make_unique<musicNode>());
    for (int i = 0; i < kNodesPerRing; ++i) {
        p.ring[size_t(i)]->next = p.ring[size_t((i + 1) % kNodesPerRing)].get();
        p.ring[size_t(i)]->flags = kNodeMainRing;
    }
    p.writeNode = p.playNode = p.ring[0].get();
    // Every condition's Cycle patterns share one cache, as large as the longest of them; the
    // first is read into it now.
    p.preloading = true;
    for (int32_t c = 0; c < p.song.conditionCount(); ++c) {
        uint32_t largest = 0;
        int32_t first = -1;
        for (int32_t i = 0; i < p.song.entryCount(); ++i)
            if (p.song.positionOf(i).condition == c && (p.song.entry(i).flags & kSongCycle)) {
                largest = std::max(largest, p.song.entry(i).sectorCount);
                if (first < 0)
                    first = i;
            }
        // Past kMaxCaches, a condition's Cycle patterns get no cache and are streamed through the
        // ring.
        if (first < 0 || int32_t(p.caches.size()) >= kMaxCaches)
            continue;
        auto cache = std::make_unique<musicCache>();
        // Rounded up: one sector more than a node holds takes two nodes. Sizing by the longest
        // pattern keeps readNext's index filledNodes inside the vector for each pattern sharing
        // the cache.
        const uint32_t nodes =
            std::max<uint32_t>(1, (largest + kSectorsPerNode - 1) / kSectorsPerNode);
        for (uint32_t n = 0; n < nodes; ++n)
            cache->nodes.push_back(std::make_unique<musicNode>());
        for (uint32_t n = 0; n + 1 < nodes; ++n)
            cache->nodes[n]->next = cache->nodes[n + 1].get();
        for (int32_t i = 0; i < p.song.entryCount(); ++i)
            if (p.song.positionOf(i).condition == c && (p.song.entry(i).flags & kSongCycle))
                p.song.entry(i).cache = cache.get();
        p.caches.push_back(std::move(cache));
        p.requested = p.song.positionOf(first);
        // The pattern alone, read whole into its cache.
        if (readNext())
            while (p.sectorsLeft > 0 && readNext()) {
            }
    }
    p.preloading = false;
    p.markerPending = nullptr;
    p.current = {-1, 0, 0};
    p.previousRequest = {};
    p.requested = {};
    p.jumpPending = false;
    while (readNext()) {
    }
    // Drops the decoder state of the last song. The assignment replaces the whole channel, so the
    // gains must be set afterwards.
    p.left = p.right = cdxaChannel();
    resetChannelGains();
    p.groupIndex = p.sectorIndex = 0;
    // Reading ahead may have entered later conditions here before any of them was heard;
    // forgetting them makes a request start at the condition's first pattern.
    for (int32_t c = 1; c < kSongMaxConditions; ++c)
        p.resume[c] = {c, -1, -1};
    return false;
}

// Picks the next Cycle pattern after the one last entered in the condition, or the condition's
// first pattern when it was never entered or no other Cycle pattern is found. With Cycle patterns
// 1 and 3 in a single part of four, resuming from 1 passes 2 and picks 3; from 3 it wraps through
// 0 and picks 1.
void musicPlayer::requestCondition(int32_t condition) {
    Player& p = player();
    std::lock_guard<std::recursive_mutex> guard(p.lock);
    // A condition the song lacks: the current one plays on.
    if (condition < 0 || condition >= p.song.conditionCount())
        return;
    songPosition target{condition, 0, 0};
    const songPosition from = p.resume[condition];
    if (from.part >= 0 && p.song.indexAt(from) >= 0) {
        songPosition at = from;
        for (;;) {
            at = nextPosition(p.song, at);
            if (at == from)
                break;
            const int32_t i = p.song.indexAt(at);
            if (i >= 0 && (p.song.entry(i).flags & kSongCycle)) {
                target = at;
                break;
            }
        }
    }
    p.requested = target;
    p.jumpPending = true;
}

// Leaves jumpPending as it is: with no jump pending, the position is taken when the reader starts
// its next pattern, after what is already read ahead.
void musicPlayer::setPosition(int32_t condition, int32_t part, int32_t pattern) {
    Player& p = player();
    std::lock_guard<std::recursive_mutex> guard(p.lock);
    p.requested = {condition, part, pattern};
}

// Takes one step: places a marker, or reads at most one node of the current pattern, first
// choosing the next pattern when the last one is finished. False means that nothing was read, for
// instance because the ring is full, and the call can be repeated later. Calls must not overlap,
// since two at once would pick the same node.
bool musicPlayer::readNext() {
    Player& p = player();
    musicNode* node = nullptr;
    int32_t sectors = 0;
    uint32_t offset = 0;
    {
        std::lock_guard<std::recursive_mutex> guard(p.lock);
        if (p.file == sys::kInvalidFile || !p.writeNode)
            return false;
        if (p.splicePoint) {
            // Playback went into a cache: the nodes read ahead of it are dropped, the ring is
            // read again from the splice point.
            // From the splice point round to the write node: the whole ring when it was full.
            musicNode* n = p.splicePoint;
            do {
                n->filled = 0;
                n->cache = nullptr;
                n = n->next;
            } while (n != p.writeNode);
            p.writeNode = p.splicePoint;
            p.splicePoint = nullptr;
            // Keeps the handover from condition 0 below from replacing the position that
            // patternEnded left in requested.
            p.current.condition = -1;
            p.sectorsLeft = 0;
            p.groupsLeft = 0;
            // A half-read cache is disowned, so that it is not taken for a finished one.
            if (p.readingInto) {
                p.readingInto->owner = -1;
                p.readingInto = nullptr;
            }
        }
        if (p.markerPending) {
            if (p.writeNode->filled)
                return false;
            musicNode* marker = p.writeNode;
            marker->groups = 0;
            marker->entry = p.markerPending->owner;
            marker->cache = p.markerPending;
            marker->flags = kNodeMainRing | kNodeCacheMarker;
            p.markerPending = nullptr;
            marker->filled = 1;
            p.writeNode = marker->next;
            return true;
        }
        if (p.sectorsLeft == 0) {
            // The opening condition plays one pattern, then hands over to condition 1.
            if (!p.preloading && p.current.condition == 0)
                requestCondition(1);
            const songPosition at = p.requested;
            const int32_t i = p.song.indexAt(at);
            if (i < 0)
                return false;
            const songEntry& e = p.song.entry(i);
            musicCache* cache = static_cast<musicCache*>(e.cache);
            if (cache && cache->owner == i && cache->complete) {
                // Leaves before current and requested move on, so the pattern is chosen afresh
                // once a node is free.
                if (p.preloading || p.writeNode->filled)
                    return false;
                // Played from memory: a marker in its place.
                p.markerPending = cache;
            } else {
                // A cache still in use keeps its pattern, and this one is streamed through the
                // ring instead.
                p.readingInto = cache && !cacheInUse(p, cache) ? cache : nullptr;
                if (p.readingInto) {
                    p.readingInto->owner = i;
                    p.readingInto->complete = false;
                    p.readingInto->filledNodes = 0;
                }
                p.readEntry = i;
                p.readOffset = uint32_t(e.firstSector) * kSongSectorBytes;
                p.sectorsLeft = int32_t(e.sectorCount);
                p.groupsLeft = e.groupCount;
            }
            p.current = at;
            if (!p.preloading && at.condition >= 0 && at.condition < kSongMaxConditions)
                p.resume[at.condition] = at;
            p.previousRequest = p.requested;
            p.requested = nextPosition(p.song, at);
            p.jumpPending = false;
            if (p.markerPending)
                return readNext();
        }
        node = p.readingInto ? p.readingInto->nodes[size_t(p.readingInto->filledNodes)].get()
                             : p.writeNode;
        // A cache's nodes are never marked filled, so only a full ring stops the read here.
        if (node->filled)
            return false;
        sectors = std::min(kSectorsPerNode, p.sectorsLeft);
        offset = p.readOffset;
    }
    // The read waits outside the lock.
    cdspRequest request;
    // The mixer keeps away meanwhile, as the node is unfilled or its cache incomplete. The request
    // lives in this stack frame and the worker writes to it, so the wait must come before the
    // return.
    request.file = p.file;
    request.buffer = node->data;
    request.offset = uint32_t(p.audioBase) + offset;
    request.length = uint32_t(sectors) * kSongSectorBytes;
    theCdsp.request(&request);
    theCdsp.wait(&request);
    std::lock_guard<std::recursive_mutex> guard(p.lock);
    // The last sector may hold more groups than the pattern has left. If a sector held 8 groups
    // and 5 were left, 5 would be planned; a read that brought three and a half would keep 3.
    const int32_t planned = std::min(p.groupsLeft, sectors * kSongGroupsPerSector);
    // A short read keeps only the groups it brought.
    const int32_t groups = std::min<int32_t>(planned, int32_t(request.doneBytes / kSongGroupBytes));
    p.readOffset += uint32_t(sectors) * kSongSectorBytes;
    p.sectorsLeft -= sectors;
    // Counts the planned groups, not those that arrived, so a failed read still moves the pattern
    // on to its end.
    p.groupsLeft -= planned;
    node->groups = groups;
    node->entry = p.readEntry;
    node->cache = nullptr;
    node->flags = uint8_t((p.readingInto ? 0 : kNodeMainRing) |
                          (p.sectorsLeft == 0 ? kNodeLastOfPattern : 0));
    if (p.readingInto) {
        // Cache nodes are never cleared by the mixer: they play again and again.
        ++p.readingInto->filledNodes;
        if (p.sectorsLeft == 0) {
            // Only now may the cache be entered. The next call puts its marker into the ring; a
            // preloaded pattern gets none, as its turn to be heard has not come.
            p.readingInto->complete = true;
            if (!p.preloading)
                p.markerPending = p.readingInto;
            p.readingInto = nullptr;
        }
        return true;
    }
    node->filled = 1;
    p.writeNode = node->next;
    return true;
}

// Each pass of the loop either moves the buffer on by one group or, where it yields no sound (a
// marker, an empty node, the end of a cache), undoes its count with --g, so the caller still gets
// n groups.
int32_t* musicPlayer::mix(int32_t* buffer, int n) {
    Player& p = player();
    std::lock_guard<std::recursive_mutex> guard(p.lock);
    if (!p.playNode)
        return buffer;
    // With nothing to play, no node is emptied and no request is posted below; asking here keeps
    // the reader going.
    if (!p.playNode->filled)
        post(p);
    for (int g = 0; g < n; ++g) {
        if (p.playingCache) {
            musicCache* cache = p.playingCache;
            if (p.cacheNode >= cache->filledNodes || p.cacheGroupsLeft <= 0) {
                // Cleared first, because patternEnded refuses to jump while a cache is playing.
                // Without a jump the ring goes on at playNode.
                p.playingCache = nullptr;
                patternEnded(p);
                --g;
                continue;
            }
            const musicNode* node = cache->nodes[size_t(p.cacheNode)].get();
            buffer = decodeSoundGroup(node->data + size_t(p.cacheGroup) * kSongGroupBytes, buffer,
                                      p.left, p.right);
            --p.cacheGroupsLeft;
            if (++p.cacheGroup >= node->groups) {
                p.cacheGroup = 0;
                ++p.cacheNode;
            }
            continue;
        }
        musicNode* node = p.playNode;
        // Not read yet (or dropped for a splice still to be taken back): silence.
        if (!node->filled || node == p.splicePoint) {
            // These words are skipped, not written, so what the caller put there stays.
            buffer += kXaWordsPerGroup;
            continue;
        }
        if (node->flags & kNodeCacheMarker) {
            p.playingCache = node->cache;
            p.cacheNode = 0;
            p.cacheGroup = 0;
            p.cacheGroupsLeft = node->entry >= 0 ? p.song.entry(node->entry).groupCount : 0;
            // playingCache now holds the cache, so the node is freed at once and the reader can
            // refill it while the cache sounds.
            node->cache = nullptr;
            node->filled = 0;
            p.playNode = node->next;
            post(p);
            --g;
            continue;
        }
        // A node a failed read left empty gives nothing and is passed over.
        const bool empty = node->groups <= 0;
        if (!empty) {
            buffer = decodeSoundGroup(node->data + size_t(p.sectorIndex) * kSongSectorBytes +
                                          size_t(p.groupIndex) * kSongGroupBytes,
                                      buffer, p.left, p.right);
            --node->groups;
            if (++p.groupIndex == kSongGroupsPerSector) {
                p.groupIndex = 0;
                ++p.sectorIndex;
                // A message reads at most one node, so asking after each sector as well lets a
                // ring that has run low catch up.
                post(p);
            }
        }
        if (node->groups <= 0 || p.sectorIndex >= kSectorsPerNode) {
            const bool last = (node->flags & kNodeLastOfPattern) != 0;
            p.groupIndex = p.sectorIndex = 0;
            node->filled = 0;
            p.playNode = node->next;
            post(p);
            if (last)
                patternEnded(p);
        }
        if (empty)
            --g;
    }
    return buffer;
}

void musicPlayer::onReadRequest(uintptr_t wParam) {
    if (wParam == 0 && player().file != sys::kInvalidFile)
        readNext();
}

void musicPlayer::resetChannelGains() {
    Player& p = player();
    resetXaGains(p.left, p.right);
}

void musicPlayer::closeSong() {
    streamOutput::stop();
    freeSong(player());
}

// Keeps the song open with its ring and place, so that resume goes on from there; closeSong gives
// them up.
void musicPlayer::pause() {
    streamOutput::stop();
    player().stopped = true;
}

void musicPlayer::resume() {
    Player& p = player();
    // stopped starts out true, so the first call starts the stream; a second in a row does
    // nothing.
    if (p.stopped) {
        streamOutput::restart();
        p.stopped = false;
    }
}

void musicPlayer::setReadRequestPoster(ReadRequestPoster poster) {
    // With a null poster no reads are asked for, and the ring is refilled only by direct calls of
    // readNext.
    player().poster = poster;
}

const songFile& musicPlayer::getSong() {
    return player().song;
}

bool musicPlayer::isSongOpen() {
    return player().file != sys::kInvalidFile;
}

songPosition musicPlayer::getRequested() {
    Player& p = player();
    std::lock_guard<std::recursive_mutex> guard(p.lock);
    return p.requested;
}

songPosition musicPlayer::getResumePoint(int32_t condition) {
    Player& p = player();
    std::lock_guard<std::recursive_mutex> guard(p.lock);
    // A part of -1 means that the condition has not been entered; a condition outside the table
    // gives -1 throughout.
    return condition >= 0 && condition < kSongMaxConditions ? p.resume[condition]
                                                            : songPosition{-1, -1, -1};
}

int32_t musicPlayer::cacheCount() {
    return int32_t(player().caches.size());
}
