// A recorded game's file: written from a recording and read back with every field checked.
#include "shell/gamerecording.h"

#include "players/multorder.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <limits>

#include "oxlockstep.h"

namespace gameRecording {

namespace {

// After the set-up the file is a run of records, each opening with one of these two tags. read can
// succeed only through the end record, so a file cut exactly between two frames is still refused.
constexpr uint8_t kFrameTag = 'F';
constexpr uint8_t kEndTag = 'E';
// The only flag bit in use; read refuses a frame with any other bit set.
constexpr uint8_t kHasChecksum = 1;
// The players' numbers an order may come from.
constexpr int32_t kSenders = 9;
// The fields of an order message's header.
constexpr size_t kLengthAt = 12;
// Eight bytes, read as an int64, so the field runs from byte 16 to 23 and ends where the sender's
// begins.
constexpr size_t kDueAt = 16;
constexpr size_t kSenderAt = 24;
// The kind is the single byte right after the 32-byte header, so the shortest order that has one
// is 33 bytes long.
constexpr size_t kKindAt = 32;
// The table's slots (0 the neutral player's), the lobby's player counts, the longest name.
constexpr int kPlayerSlots = 9;
// Not a range: 5 and 7 are refused, which is why playersFault searches this list instead of
// comparing bounds.
constexpr int32_t kPlayerCounts[] = {2, 3, 4, 6, 8};
constexpr size_t kMaxText = 255;

// Collects the file in memory. It checks nothing itself, so write must refuse a bad value before
// handing it over.
class Writer {
  public:
    // The argument's type alone decides how many bytes go out, so callers cast counts and flags to
    // the exact width of the layout. Passing a plain size_t would shift every field after it.
    template <class T> void put(T value) {
        uint8_t b[sizeof(T)];
        std::memcpy(b, &value, sizeof b);
        bytes.insert(bytes.end(), b, b + sizeof b);
    }
    void putBytes(const void* data, size_t n) {
        const uint8_t* p = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), p, p + n);
    }
    // A uint8 length, then the bytes (the set-up's check keeps it within 255).
    void putText(const std::string& text) {
        // The cast keeps only the low byte: a text of 300 bytes would get the length 44 and still
        // be followed by all 300. setUpFault must therefore have run before this is called.
        put(uint8_t(text.size()));
        putBytes(text.data(), text.size());
    }
    std::vector<uint8_t> bytes;
};

// Walks over bytes it does not own; they must outlive it. The position never passes the size, and
// a refused get or getBytes moves nothing, so offset() then still points at the start of the field
// that did not fit.
class Reader {
  public:
    Reader(const uint8_t* data, size_t n) : data(data), size(n) {}
    template <class T> bool get(T& value) {
        // Compares with what is left instead of adding to the position, so no length can overflow
        // the sum; the subtraction cannot wrap because the position stays within the size.
        if (size - at < sizeof(T))
            return false;
        std::memcpy(&value, data + at, sizeof(T));
        at += sizeof(T);
        return true;
    }
    bool getBytes(void* out, size_t n) {
        if (size - at < n)
            return false;
        std::memcpy(out, data + at, n);
        at += n;
        return true;
    }
    bool getText(std::string& out) {
        uint8_t length = 0;
        if (!get(length))
            return false;
        // The length is one byte, so a false one costs at most 255 bytes of memory before getBytes
        // refuses it. On that failure the text is already resized and the length consumed; callers
        // give up the whole read.
        out.resize(length);
        return getBytes(out.data(), length);
    }
    size_t offset() const { return at; }
    bool atEnd() const { return at == size; }

  private:
    const uint8_t* data;
    size_t size;
    size_t at = 0;
};

std::string at(size_t offset, const std::string& what) {
    return "at byte " + std::to_string(offset) + ": " + what;
}

std::string cut(size_t offset, const std::string& where) {
    return at(offset, "the file is cut short in " + where);
}

// Why a name of the header cannot be one; empty when it can (empty names only where allowed).
std::string textFault(const std::string& text, const char* what, bool mayBeEmpty) {
    // The upper bound is what lets putText store the length in a single byte.
    if ((text.empty() && !mayBeEmpty) || text.size() > kMaxText)
        return std::string(what) + " of " + std::to_string(text.size()) + " bytes";
    // The casts matter where char is signed: a byte of 0x80 or more would be negative there and
    // count as a control byte. As unsigned it passes, so names may hold non-ASCII text.
    for (char c : text)
        if (uint8_t(c) < 0x20 || c == 0x7f)
            return std::string(what) + " with the byte " + std::to_string(uint8_t(c));
    return "";
}

// Why the players, the origin and the lobby's player count cannot be a game's; empty when they
// can.
std::string playersFault(const SetUp& s) {
    // The reader casts any byte to Origin, so the value may be neither of the two names.
    if (s.origin != Origin::Level && s.origin != Origin::Save)
        return "an origin of " + std::to_string(int(s.origin)) + " (0 or 1)";
    if (std::find(std::begin(kPlayerCounts), std::end(kPlayerCounts), s.lobbyPlayerCount) ==
        std::end(kPlayerCounts))
        return "a lobby player count of " + std::to_string(s.lobbyPlayerCount);
    if (s.localPlayer >= kPlayerSlots)
        return "local player " + std::to_string(s.localPlayer) + " (0 to 8)";
    // Slots run from 1 to 8 without repeats, so more than eight players cannot be right.
    if (s.players.size() >= size_t(kPlayerSlots))
        return std::to_string(s.players.size()) + " players (0 to 8)";
    // Starting at 0 and asking for a strict rise refuses the neutral slot 0, wrong order and
    // duplicates in one test: slots 1, 3, 3 fail at the third with "player 3 after player 3".
    int previous = 0;
    // Local player 0 means none, so there is nobody to look for in the list.
    bool localFound = s.localPlayer == 0;
    for (const Player& p : s.players) {
        const std::string who = "player " + std::to_string(p.slot);
        if (p.slot <= previous || p.slot >= kPlayerSlots)
            return who + " after player " + std::to_string(previous);
        previous = p.slot;
        if (p.kind != 1 && p.kind != 2)
            return who + " of kind " + std::to_string(p.kind) + " (1 or 2)";
        if (p.colour >= kPlayerSlots)
            return who + " of colour " + std::to_string(p.colour) + " (0 to 8)";
        if (std::string why = textFault(p.team, "a team name", true); !why.empty())
            return who + " with " + why;
        if (std::string why = textFault(p.name, "a name", true); !why.empty())
            return who + " with " + why;
        localFound = localFound || p.slot == s.localPlayer;
    }
    if (!localFound)
        return "local player " + std::to_string(s.localPlayer) + ", who is not among the players";
    // The file has no place for these two fields when a level started the game, so a value here
    // would be lost on writing; refusing it keeps what is written equal to what is read back.
    if (s.origin == Origin::Level) {
        if (!s.saveName.empty() || s.saveDigest != 0)
            return "a save's name or digest in a game started from a level";
        return "";
    }
    if (std::string why = textFault(s.saveName, "a save name", false); !why.empty())
        return why;
    return "";
}

// Why the set-up cannot start a game; empty when it can.
std::string setUpFault(const SetUp& s) {
    // Both write and read call this check, so the two accept the same set-ups. Each reason is
    // worded to follow "the set-up has".
    if (s.stepMs < 1 || s.stepMs > 1000)
        return "a step of " + std::to_string(s.stepMs) + " ms (1 to 1000)";
    if (s.gameType > 2)
        return "game type " + std::to_string(s.gameType) + " (0 to 2)";
    for (uint8_t kind : s.slotKinds)
        if (kind > 2)
            return "a slot of kind " + std::to_string(kind) + " (0 to 2)";
    if (s.techLevel < 1 || s.techLevel > 7)
        return "tech level " + std::to_string(s.techLevel) + " (1 to 7)";
    if (s.startCredits < 0 || s.maxUnits < 0)
        return "negative start credits or unit limit";
    if (s.difficulty < 0 || s.difficulty > 2)
        return "difficulty " + std::to_string(s.difficulty) + " (0 to 2)";
    if (s.lobbyGameType < 0 || s.lobbyGameType > 4)
        return "lobby game type " + std::to_string(s.lobbyGameType) + " (0 to 4)";
    if (s.timeLimit < 0)
        return "a negative time limit";
    // The generators' whole state is 16 bits.
    if (s.gameSeed < 0 || s.gameSeed > 0xffff || s.effectSeed < 0 || s.effectSeed > 0xffff)
        return "a generator of state " + std::to_string(s.gameSeed) + " or " +
               std::to_string(s.effectSeed) + " (0 to 65535)";
    if (s.level.empty() || s.level.size() > size_t(kMaxLevelName))
        return "a level name of " + std::to_string(s.level.size()) + " bytes (1 to " +
               std::to_string(kMaxLevelName) + ")";
    // Stricter than the other names: only printable ASCII passes. A byte of 0x80 or more fails
    // either way, as a negative number where char is signed and as one above 0x7e where it is not.
    for (char c : s.level)
        if (c < 0x20 || c > 0x7e)
            return "a level name with the byte " + std::to_string(uint8_t(c));
    return playersFault(s);
}

// Why the order cannot be one carried out in the frame; empty when it can.
std::string frameOrderFault(const std::vector<uint8_t>& order, int32_t frame) {
    // Must come first: it proves the order has at least 33 bytes, which makes the eight bytes
    // copied from offset 16 below lie inside it.
    if (std::string why = orderFault(order.data(), order.size()); !why.empty())
        return why;
    int64_t due = 0;
    std::memcpy(&due, order.data() + kDueAt, sizeof due);
    // Compared in 64 bits. Narrowing the due frame first would let 4294967301 pass for frame 5.
    if (due != frame)
        return "an order due at frame " + std::to_string(due);
    return "";
}

// The native file's bytes, at most kMaxFileSize of them; false and why.
bool readWhole(const std::string& nativePath, std::vector<uint8_t>& bytes, std::string& error) {
    // Counts the bytes as they arrive instead of asking for the file's size beforehand, so the
    // limit holds even for a file that grows while it is read.
    std::FILE* file = std::fopen(nativePath.c_str(), "rb");
    if (!file) {
        error = "cannot open " + nativePath + ": " + std::strerror(errno);
        return false;
    }
    bytes.clear();
    uint8_t chunk[65536];
    bool tooLarge = false;
    size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        // Tested before the chunk is added, so the buffer never exceeds the limit; a file of
        // exactly 268435456 bytes still passes.
        if (int64_t(bytes.size() + n) > kMaxFileSize) {
            tooLarge = true;
            break;
        }
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    // fread returns 0 both at the end and on an error; only ferror tells them apart, and it has to
    // be asked before the file is closed.
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed || tooLarge) {
        error =
            nativePath + (tooLarge ? " is larger than " + std::to_string(kMaxFileSize) + " bytes"
                                   : " could not be read");
        return false;
    }
    return true;
}

} // namespace

std::string orderFault(const uint8_t* bytes, size_t length) {
    // The length comes first because the reads below reach as far as byte 32.
    if (!bytes || length <= kKindAt || length > size_t(MultOrder::kBufferSize))
        return "an order of " + std::to_string(length) + " bytes (" + std::to_string(kKindAt + 1) +
               " to " + std::to_string(MultOrder::kBufferSize) + ")";
    // Copied out because the bytes come from a plain buffer that need not be aligned for wider
    // types.
    int16_t field = 0;
    std::memcpy(&field, bytes + kLengthAt, sizeof field);
    if (field != int16_t(length))
        return "an order of " + std::to_string(length) + " bytes whose header says " +
               std::to_string(field);
    const int kind = bytes[kKindAt];
    // The kind fixes the length, so an order with a known kind but a byte too many or too few is
    // refused as well.
    if (MultOrder::getKindLength(kind) != int(length))
        return "an order of kind " + std::to_string(kind) + " and " + std::to_string(length) +
               " bytes, which no order of the game has";
    int32_t sender = 0;
    std::memcpy(&sender, bytes + kSenderAt, sizeof sender);
    if (sender < 0 || sender >= kSenders)
        return "an order from player " + std::to_string(sender) + " (0 to 8)";
    return "";
}

// Checks while it writes and gives back an empty vector at the first fault, never a partial file.
// The error text is set only on failure.
std::vector<uint8_t> write(const Recording& recording, std::string& error) {
    const SetUp& s = recording.setUp;
    if (std::string why = setUpFault(s); !why.empty()) {
        error = "the set-up has " + why;
        return {};
    }
    // The puts from here to the engine seed must keep the order and widths of the gets in read. A
    // change to either side needs the same change in the other, and a new kVersion so that older
    // files are refused instead of misread.
    Writer w;
    w.putBytes(kMagic, sizeof kMagic);
    w.put(kVersion);
    w.put(s.stepMs);
    w.put(s.gameType);
    w.putBytes(s.slotKinds, sizeof s.slotKinds);
    w.put(s.techLevel);
    w.put(s.startCredits);
    w.put(s.maxUnits);
    w.put(s.difficulty);
    w.put(s.lobbyGameType);
    w.put(s.timeLimit);
    w.put(s.gameSeed);
    w.put(s.effectSeed);
    // Two bytes, unlike the other names, because a level name may be 259 bytes long.
    w.put(uint16_t(s.level.size()));
    w.putBytes(s.level.data(), s.level.size());
    w.put(uint8_t(s.origin));
    w.put(uint8_t(s.network ? 1 : 0));
    w.put(s.lobbyPlayerCount);
    w.put(s.localPlayer);
    w.put(uint8_t(s.players.size()));
    for (const Player& p : s.players) {
        w.put(p.slot);
        w.put(p.kind);
        w.put(p.colour);
        w.putText(p.team);
        w.putText(p.name);
    }
    if (s.origin == Origin::Save) {
        w.putText(s.saveName);
        w.put(s.saveDigest);
    }
    w.put(s.engineSeed);
    // Starting below zero lets frame 0 come first and refuses negative frames; the strict rise
    // also refuses a frame recorded twice.
    int64_t last = -1;
    for (const Frame& f : recording.frames) {
        if (f.frame <= last) {
            error = "frame " + std::to_string(f.frame) + " follows frame " + std::to_string(last);
            return {};
        }
        last = f.frame;
        if (f.orders.size() > std::numeric_limits<uint16_t>::max()) {
            error = "frame " + std::to_string(f.frame) + " has more orders than a file holds";
            return {};
        }
        w.put(kFrameTag);
        w.put(f.frame);
        w.put(uint8_t(f.hasChecksum ? kHasChecksum : 0));
        // The field is there even without a checksum, and is then zero whatever the frame holds,
        // so every frame record has the same fixed part and one recording has one spelling.
        w.put(f.hasChecksum ? f.checksum : 0u);
        w.put(uint16_t(f.orders.size()));
        for (const std::vector<uint8_t>& order : f.orders) {
            if (std::string why = frameOrderFault(order, f.frame); !why.empty()) {
                error = "frame " + std::to_string(f.frame) + " has " + why;
                return {};
            }
            w.put(uint8_t(order.size()));
            w.putBytes(order.data(), order.size());
        }
    }
    if (recording.frames.size() > std::numeric_limits<uint32_t>::max()) {
        error = "more frames than a file holds";
        return {};
    }
    w.put(kEndTag);
    w.put(uint32_t(recording.frames.size()));
    // A member of a local object is not moved by a plain return; without the move the whole file
    // would be copied.
    return std::move(w.bytes);
}

// Reads the header and set-up, checks the set-up as a whole, then takes records until the end
// record. The result is reset first and filled on the way, so after a refusal it may hold part of
// a recording and must not be used.
bool read(const uint8_t* bytes, size_t size, Recording& out, std::string& error) {
    out = Recording();
    // Null bytes count as an empty file, which the magic test then refuses.
    Reader r(bytes, bytes ? size : 0);
    char magic[sizeof kMagic];
    if (!r.getBytes(magic, sizeof magic) || std::memcmp(magic, kMagic, sizeof magic) != 0) {
        error = "not a recorded game (it does not begin with \"JXGR\")";
        return false;
    }
    uint16_t version = 0;
    if (!r.get(version)) {
        error = cut(r.offset(), "the header");
        return false;
    }
    // Decided before any other field is read, since the layout of what follows depends on the
    // version.
    if (version != kVersion) {
        error = "a recorded game of version " + std::to_string(version) + " (" +
                (version < kVersion ? "an older" : "a newer") +
                " program's); this program reads version " + std::to_string(kVersion) +
                " only: record the game again with it";
        return false;
    }
    SetUp& s = out.setUp;
    uint16_t nameLength = 0;
    // The chain stops at the first field that does not fit, so the offset in the message is where
    // that field should have begun.
    const bool header = r.get(s.stepMs) && r.get(s.gameType) &&
                        r.getBytes(s.slotKinds, sizeof s.slotKinds) && r.get(s.techLevel) &&
                        r.get(s.startCredits) && r.get(s.maxUnits) && r.get(s.difficulty) &&
                        r.get(s.lobbyGameType) && r.get(s.timeLimit) && r.get(s.gameSeed) &&
                        r.get(s.effectSeed) && r.get(nameLength);
    if (!header) {
        error = cut(r.offset(), "the header");
        return false;
    }
    // Tested here, before the resize, although setUpFault tests the name's length again later.
    if (nameLength == 0 || nameLength > kMaxLevelName) {
        error = at(r.offset(), "a level name of " + std::to_string(nameLength) + " bytes");
        return false;
    }
    s.level.resize(nameLength);
    if (!r.getBytes(s.level.data(), nameLength)) {
        error = cut(r.offset(), "the level name");
        return false;
    }
    uint8_t origin = 0;
    uint8_t network = 0;
    uint8_t players = 0;
    if (!r.get(origin) || !r.get(network) || !r.get(s.lobbyPlayerCount) || !r.get(s.localPlayer) ||
        !r.get(players)) {
        error = cut(r.offset(), "the players");
        return false;
    }
    // The count must be bounded before the list is resized. A network flag of 2 is refused because
    // the bool would keep it only as true, and writing the recording back would give 1.
    if (network > 1 || players >= kPlayerSlots) {
        error = at(r.offset(), "a network flag of " + std::to_string(network) + " and " +
                                   std::to_string(players) + " players");
        return false;
    }
    // An unknown origin is kept for now: a value of 5 reads no save fields, and setUpFault then
    // refuses it by its number.
    s.origin = Origin(origin);
    s.network = network == 1;
    s.players.resize(players);
    for (Player& p : s.players)
        if (!r.get(p.slot) || !r.get(p.kind) || !r.get(p.colour) || !r.getText(p.team) ||
            !r.getText(p.name)) {
            error = cut(r.offset(), "the players");
            return false;
        }
    if (s.origin == Origin::Save && (!r.getText(s.saveName) || !r.get(s.saveDigest))) {
        error = cut(r.offset(), "the save's name and digest");
        return false;
    }
    if (!r.get(s.engineSeed)) {
        error = cut(r.offset(), "the players");
        return false;
    }
    // The offset reported is the end of the set-up, not the place of the faulty field; the reason
    // names the field.
    if (std::string why = setUpFault(s); !why.empty()) {
        error = at(r.offset(), "the set-up has " + why);
        return false;
    }
    int64_t last = -1;
    for (;;) {
        // Kept so that a fault anywhere in the record's fixed part is reported at its tag.
        const size_t recordAt = r.offset();
        uint8_t tag = 0;
        if (!r.get(tag)) {
            error = cut(recordAt, "its frames (no end record)");
            return false;
        }
        if (tag == kEndTag) {
            uint32_t count = 0;
            if (!r.get(count)) {
                error = cut(recordAt, "the end record");
                return false;
            }
            // A cross-check on the frames actually read; the count is never used to reserve
            // memory.
            if (count != out.frames.size()) {
                error = at(recordAt, "the end record counts " + std::to_string(count) +
                                         " frames; the file holds " +
                                         std::to_string(out.frames.size()));
                return false;
            }
            if (!r.atEnd()) {
                error = at(r.offset(), "bytes after the end record");
                return false;
            }
            return true;
        }
        if (tag != kFrameTag) {
            error =
                at(recordAt, "a record of tag " + std::to_string(tag) + ", neither 'F' nor 'E'");
            return false;
        }
        Frame f;
        uint8_t flags = 0;
        uint16_t count = 0;
        if (!r.get(f.frame) || !r.get(flags) || !r.get(f.checksum) || !r.get(count)) {
            error = cut(recordAt, "a frame record");
            return false;
        }
        if (f.frame <= last) {
            error = at(recordAt, "frame " + std::to_string(f.frame) + " follows frame " +
                                     std::to_string(last));
            return false;
        }
        // Refuses spellings the writer never makes: flags 3 leave bit 2 after masking, and flags 0
        // with a checksum of 7 hold a value that would be dropped. Without this, a file could read
        // well and be written back differently.
        if ((flags & ~kHasChecksum) != 0 || (!(flags & kHasChecksum) && f.checksum != 0)) {
            error = at(recordAt, "frame " + std::to_string(f.frame) + " has flags " +
                                     std::to_string(flags) + " and checksum " +
                                     std::to_string(f.checksum));
            return false;
        }
        last = f.frame;
        f.hasChecksum = (flags & kHasChecksum) != 0;
        // The count is only a loop limit: a record claiming 65535 orders takes no memory for those
        // that are not there, and fails at the first one cut short.
        for (uint16_t i = 0; i < count; ++i) {
            const size_t orderAt = r.offset();
            uint8_t length = 0;
            // Room for the longest length one byte can give, 255, so getBytes cannot write past
            // it. A length of 0 gets through here and is refused by the order's check.
            uint8_t order[256];
            if (!r.get(length) || !r.getBytes(order, length)) {
                error = cut(orderAt, "an order of frame " + std::to_string(f.frame));
                return false;
            }
            f.orders.emplace_back(order, order + length);
            if (std::string why = frameOrderFault(f.orders.back(), f.frame); !why.empty()) {
                error = at(orderAt, "frame " + std::to_string(f.frame) + " has " + why);
                return false;
            }
        }
        out.frames.push_back(std::move(f));
    }
}

// Each byte is mixed in before the multiplication, which wraps modulo 2^64 as unsigned arithmetic
// does. Recordings store the result, so another order or constant would make their digests stop
// matching. No bytes at all give the starting value.
uint64_t digest(const uint8_t* bytes, size_t size) {
    uint64_t hash = 0xcbf29ce484222325ull;
    for (size_t i = 0; i < size; ++i) {
        hash ^= bytes[i];
        hash *= 0x100000001b3ull;
    }
    return hash;
}

// Goes through readWhole, so a save above kMaxFileSize has no digest; on failure the output keeps
// its old value.
bool fileDigest(const std::string& nativePath, uint64_t& out, std::string& error) {
    std::vector<uint8_t> bytes;
    if (!readWhole(nativePath, bytes, error))
        return false;
    out = digest(bytes.data(), bytes.size());
    return true;
}

bool readFile(const std::string& nativePath, Recording& out, std::string& error) {
    std::vector<uint8_t> bytes;
    if (!readWhole(nativePath, bytes, error))
        return false;
    if (!read(bytes.data(), bytes.size(), out, error)) {
        // Only the reader's faults need the path put in front; the messages of readWhole already
        // carry it.
        error = nativePath + ": " + error;
        return false;
    }
    return true;
}

} // namespace gameRecording
