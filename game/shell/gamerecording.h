// A recorded game: the set-up that starts it, then, frame by frame, the order messages carried
// out in that frame and the world checksum the frame ended with, in a small binary file of our
// own. Replaying it starts the same game, carries out the same orders at the same frames and
// compares the checksums. The file is outside data: reading checks every length, count, range
// and order before anything is used.
//
// Layout (little-endian): the magic "JXGR", the version (uint16, 1), the fixed step in ms
// (uint16), the game type (uint8), the eight set-up slots' kinds (uint8 each), the lobby's tech
// level, start credits, unit limit, difficulty and game type (int32 each) and time limit (int64),
// the game's and the effects' generators as the level started (int32 each), the level's file
// name (uint16 length, then its bytes). Then one record per frame in rising frame order: 'F'
// (uint8), the frame (int32), flags (uint8: 1 = a world checksum follows), the world checksum
// (uint32), the number of orders (uint16), then each order as its length (uint8) and its bytes
// (the order message as carried out, its 32-byte header included, its due frame the frame it
// was carried out in). Last 'E' (uint8) and the
// number of frame records (uint32); nothing may follow.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gameRecording {

inline constexpr char kMagic[4] = {'J', 'X', 'G', 'R'};
inline constexpr uint16_t kVersion = 1;
inline constexpr int kSlots = 8;
// The longest level name a file may hold (the path limit).
inline constexpr int kMaxLevelName = 259;
// A larger file is refused before it is read.
inline constexpr int64_t kMaxFileSize = int64_t(256) << 20;

struct SetUp {
    uint16_t stepMs = 0;
    // 0 a skirmish, 1 a single-player mission.
    uint8_t gameType = 0;
    // 0 closed, 1 human, 2 computer.
    uint8_t slotKinds[kSlots] = {};
    int32_t techLevel = 1;
    int32_t startCredits = 0;
    int32_t maxUnits = 0;
    int32_t difficulty = 0;
    int32_t lobbyGameType = 0;
    int64_t timeLimit = 0;
    // The generators' states (0 to 65535).
    int32_t gameSeed = 0;
    int32_t effectSeed = 0;
    std::string level;
};

struct Frame {
    int32_t frame = 0;
    bool hasChecksum = false;
    uint32_t checksum = 0;
    // Each order message whole, in the order carried out, due at this frame.
    std::vector<std::vector<uint8_t>> orders;
};

struct Recording {
    SetUp setUp;
    std::vector<Frame> frames;
};

// Why an order message cannot be one the game carried out (its length, its length field, its
// kind and that kind's length, its sender); empty when it can. (A recording's orders are also
// due at their frame.)
std::string orderFault(const uint8_t* bytes, size_t length);

// The file's bytes; empty and why in error when the recording breaks a rule the reader checks.
std::vector<uint8_t> write(const Recording& recording, std::string& error);
// The recording the bytes hold; false and why (the offset where it went wrong) otherwise.
bool read(const uint8_t* bytes, size_t size, Recording& out, std::string& error);

// Reads a native file whole and then its recording; false and why.
bool readFile(const std::string& nativePath, Recording& out, std::string& error);

} // namespace gameRecording
