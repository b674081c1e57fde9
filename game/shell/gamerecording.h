// A recorded game: the set-up that starts it, then, frame by frame, the order messages carried
// out in that frame and the world checksum the frame ended with, in a small binary file of our
// own. Replaying it starts the same game, carries out the same orders at the same frames and
// compares the checksums. The file is outside data: reading checks every length, count, range
// and order before anything is used.
//
// Layout (little-endian): the magic "JXGR", the version (uint16, 2), the fixed step in ms
// (uint16), the game type (uint8), the eight set-up slots' kinds (uint8 each), the lobby's tech
// level, start credits, unit limit, difficulty and game type (int32 each) and time limit (int64),
// the game's and the effects' generators as the game started (int32 each), the level's file
// name (uint16 length, then its bytes). Then how the game started (uint8: 0 a level, 1 a loaded
// save), whether it was a network game (uint8, 0 or 1), the lobby's player count (int32), this
// machine's player (uint8, 0 none to 8), the number of players (uint8) and each player as its
// slot (uint8, 1 to 8, rising), kind (uint8: 1 human, 2 computer), colour (uint8, 0 to 8), team
// name and name (each a uint8 length and its bytes, no control byte); a loaded save's name (a
// uint8 length and its bytes) and the digest of its archive (uint64) follow for a save; then the
// seed the process-wide generator (oxRand) was given as the level started (uint32). Then
// one record per frame in rising frame order: 'F'
// (uint8), the frame (int32), flags (uint8: 1 = a world checksum follows), the world checksum
// (uint32), the number of orders (uint16), then each order as its length (uint8) and its bytes
// (the order message as carried out, its 32-byte header included, its due frame the frame it
// was carried out in). Last 'E' (uint8) and the
// number of frame records (uint32); nothing may follow. A file of another version is refused.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gameRecording {

inline constexpr char kMagic[4] = {'J', 'X', 'G', 'R'};
inline constexpr uint16_t kVersion = 2;
inline constexpr int kSlots = 8;
// The longest level name a file may hold (the path limit).
inline constexpr int kMaxLevelName = 259;
// A larger file (a recording, or a save whose digest is taken) is refused.
inline constexpr int64_t kMaxFileSize = int64_t(256) << 20;

// The game's players as they started (the neutral player not among them).
struct Player {
    uint8_t slot = 0;
    uint8_t kind = 0;
    uint8_t colour = 0;
    // The team's name ("" for none) and the player's.
    std::string team;
    std::string name;
};

// How the recorded game started.
enum class Origin : uint8_t { Level = 0, Save = 1 };

struct SetUp {
    uint16_t stepMs = 0;
    // 0 a skirmish, 1 a single-player mission, 2 a network game's lobby.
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
    Origin origin = Origin::Level;
    // The game was played over the network: its orders are every machine's.
    bool network = false;
    int32_t lobbyPlayerCount = 2;
    // This machine's player (0 none).
    uint8_t localPlayer = 0;
    std::vector<Player> players;
    // A loaded save: its name and the digest of its archive.
    std::string saveName;
    uint64_t saveDigest = 0;
    // The process-wide generator's seed as the level started (the front end draws from it, and
    // the level's start does too).
    uint32_t engineSeed = 0;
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

// The digest a recording keeps of a save's archive (64-bit FNV-1a).
uint64_t digest(const uint8_t* bytes, size_t size);
// The digest of a native file's bytes; false and why when it cannot be read.
bool fileDigest(const std::string& nativePath, uint64_t& out, std::string& error);

// Reads a native file whole and then its recording; false and why.
bool readFile(const std::string& nativePath, Recording& out, std::string& error);

} // namespace gameRecording
