// poCArchive: the byte format, object identity and the checks that make a cut or forged archive
// fail cleanly.
#include "poArchive.h"

#include "oxpath.h"
#include "oxvector.h"
#include "poDynCreate.h"
#include "sysatomic.h"
#include "sysfile.h"

#include <bit>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <string_view>

// Stores values and graphs of objects in one byte buffer and reads them back. A value is a kind
// tag followed by its raw bytes; objects are numbered as they first appear, in the same order on
// both sides, so a shared or circular reference is just a number. Writing and reading must
// therefore make the same serialize calls in the same order. The first failure is reported and
// remembered, and the calls after it store and read nothing, so a caller can leave the test to
// close. A file is written only there, but read whole by open.
static_assert(std::endian::native == std::endian::little,
              "the archive stores values as they are in memory: little-endian");

eCError poCArchive::poErr("poArchive");

namespace {

// The kind tag in front of every value.
enum Tag : uint8_t {
    // These numbers are part of the stored format and also index the list in tagName. A new kind
    // takes the next free number and needs its name at the same position there.
    kTagBool = 1,
    kTagU8 = 2,
    kTagI8 = 3,
    kTagI16 = 4,
    kTagU16 = 5,
    kTagI32 = 6,
    kTagU32 = 7,
    kTagI64 = 8,
    kTagFloat = 9,
    kTagString = 10,
    kTagRaw = 11,
    kTagEmbedded = 12,
    kTagReference = 13,
    kTagArray = 14,
    kTagFunction = 15,
    kTagVector3 = 16,
    kTagPath = 17,
    kTagKnown = 18,
};

const char* tagName(uint8_t tag) {
    static const char* const names[] = {"nothing",      "bool",
                                        "byte",         "signed byte",
                                        "int16",        "uint16",
                                        "int32",        "uint32",
                                        "int64",        "float",
                                        "string",       "raw block",
                                        "object",       "object reference",
                                        "object array", "function pointer",
                                        "vector",       "path",
                                        "known object"};
    // The tag may come straight from a damaged archive and have any value up to 255, so it is
    // checked against the list before it is used as an index.
    return tag < sizeof names / sizeof names[0] ? names[tag] : "unknown value";
}

const unsigned char kMagic[4] = {'J', 'X', 'A', 'R'};
// Four bytes of kMagic and a four-byte format version.
constexpr size_t kHeaderSize = 8;
// Longest file read whole.
constexpr int64_t kMaxFileSize = int64_t(1) << 30;

// Reference words: 0 is null, 1..N name an object already written or read.
constexpr uint32_t kNewObjectNewClass = 0xFFFFFFFFu;   // class name follows
// Class numbers count from 0 in the order the classes first appear, unlike object numbers, which
// count from 1 because 0 means null.
constexpr uint32_t kNewObjectKnownClass = 0xFFFFFFFEu; // class number follows
// Stands in the length field for a null pointer, which keeps null apart from the empty text, whose
// length is 0.
constexpr uint32_t kNullName = 0xFFFFFFFFu;

} // namespace

poCArchive::poCArchive() = default;

// A writing archive that was never closed is still finished here, but the result of close is lost
// to the caller; only the error report tells of a failure. A reading archive is not closed, so
// unread bytes raise no error on this path.
poCArchive::~poCArchive() {
    if (open_ && !loading_)
        close();
    freeUnclaimed();
}

// After a failed read, deletes the objects that readReference made and that nobody claimed. After
// a successful read they belong to the caller and are left alone. A pointer handed out by a read
// that later fails must therefore not be used once close has returned, unless its object was
// claimed.
void poCArchive::freeUnclaimed() {
    if (!loading_ || !failed_ || made_.empty())
        return;
    std::vector<poCPersistence*> doomed;
    for (poCPersistence* p : made_)
        if (!claimed_.count(p))
            doomed.push_back(p);
    // Emptied before the deletes, so that a second call, from the destructor or reset after close,
    // finds nothing more to free.
    made_.clear();
    // The table would name freed objects: after a failed read it names none.
    objects_.clear();
    for (poCPersistence* p : doomed)
        delete p;
}

void poCArchive::reset() {
    // Has to come first: it decides by loading_, failed_, made_ and claimed_, which the lines
    // below clear. Objects of a successful read are merely forgotten by the clear that follows,
    // not deleted.
    freeUnclaimed();
    made_.clear();
    open_ = false;
    loading_ = false;
    failed_ = false;
    toFile_ = false;
    fileName_.clear();
    error_.clear();
    bytes_.clear();
    pos_ = 0;
    depth_ = 0;
    objects_.clear();
    numbers_.clear();
    classes_.clear();
    classNumbers_.clear();
    typeFactories_.clear();
    firstSeen_.clear();
    claimed_.clear();
    functions_.clear();
}

// Keeps the first error only, since later ones are mostly its consequences. When reading, the
// message gets the current position, which is why several callers step pos_ back to the offending
// byte before they call this. The formatted part is cut at 511 characters.
void poCArchive::fail(const char* format, ...) {
    if (failed_)
        return;
    failed_ = true;
    char text[512];
    va_list args;
    va_start(args, format);
    if (std::vsnprintf(text, sizeof text, format, args) < 0)
        text[0] = 0;
    va_end(args);
    char where[64] = "";
    if (loading_)
        std::snprintf(where, sizeof where, " (at byte %zu)", pos_);
    error_ = "Archive \"" + fileName_ + "\": " + text + where;
    poErr.setData(eCError::kDefaultLevel, "poArchive", __LINE__);
    // The finished text is passed as an argument, not as the format, because a file or class name
    // in it may contain a percent sign.
    eCError::handle("%s", error_.c_str());
}

// For writing, this only puts the header into the buffer and returns true; a path that cannot be
// written shows up in close. For reading, the whole file is loaded and its handle closed again
// before the header is checked, so the later calls work on memory alone.
bool poCArchive::open(const char* fileName, bool loading) {
    reset();
    fileName_ = fileName ? fileName : "";
    loading_ = loading;
    open_ = true;
    if (!loading) {
        toFile_ = true;
        put(kMagic, sizeof kMagic);
        putU32(kFormatVersion);
        return true;
    }
    const sys::FileHandle file =
        sys::openFile(fileName, sys::FileAccess::Read, sys::FileCreate::OpenExisting);
    if (file == sys::kInvalidFile) {
        fail("cannot open the file");
        return false;
    }
    const int64_t length = sys::fileLength(file);
    if (length < 0 || length > kMaxFileSize) {
        sys::closeFile(file);
        fail("the file cannot be read whole");
        return false;
    }
    bytes_.resize(size_t(length));
    // An empty file skips the read and then fails in checkHeader as "not an archive".
    const int64_t got = length > 0 ? sys::readFile(file, bytes_.data(), length) : 0;
    sys::closeFile(file);
    if (got != length) {
        bytes_.clear();
        fail("the file cannot be read whole");
        return false;
    }
    return checkHeader();
}

// The bytes are copied, so the caller's memory may go away after the call. Null data or a size of
// 0 leaves the buffer empty, and checkHeader then fails.
bool poCArchive::openMemory(const void* data, size_t size) {
    reset();
    fileName_ = "memory";
    loading_ = true;
    open_ = true;
    if (size > 0 && data)
        bytes_.assign(static_cast<const unsigned char*>(data),
                      static_cast<const unsigned char*>(data) + size);
    return checkHeader();
}

// Starts a writing archive: reset has left loading_ false. toFile_ stays false too, so close
// writes no file and the result is fetched with getBytes.
void poCArchive::openMemory() {
    reset();
    fileName_ = "memory";
    open_ = true;
    put(kMagic, sizeof kMagic);
    putU32(kFormatVersion);
}

bool poCArchive::checkHeader() {
    // The size is tested first so that the comparison and the version copy below stay inside the
    // buffer.
    if (bytes_.size() < kHeaderSize || std::memcmp(bytes_.data(), kMagic, sizeof kMagic) != 0) {
        fail("not an archive");
        return false;
    }
    uint32_t version;
    std::memcpy(&version, bytes_.data() + 4, 4);
    if (version != kFormatVersion) {
        fail("format version %u, %u expected", version, kFormatVersion);
        return false;
    }
    pos_ = kHeaderSize;
    return true;
}

// Ends the archive and gives the verdict on all calls since it was opened; calling it again
// returns the same verdict. A reader that leaves bytes over has asked for less than was written,
// which counts as a failure. A writing archive that failed earlier is not written to its file at
// all.
bool poCArchive::close() {
    if (!open_)
        return !failed_;
    if (loading_ && !failed_ && pos_ != bytes_.size())
        fail("%zu bytes left unread", bytes_.size() - pos_);
    if (!loading_ && toFile_ && !failed_ &&
        !sys::writeFileAtomically(fileName_.c_str(), bytes_.data(), int64_t(bytes_.size())))
        fail("cannot write the file");
    open_ = false;
    freeUnclaimed();
    return !failed_;
}

// The gate in front of the serialize calls. Once the archive has failed it returns false without
// another report, so a long serialize method may simply run on to its end. Use before opening or
// in the wrong direction is itself a failure.
bool poCArchive::canSerialize(bool loading, const char* what) {
    if (failed_)
        return false;
    if (!open_) {
        fail("%s on an archive that is not open", what);
        return false;
    }
    if (loading != loading_) {
        fail("%s %s an archive opened for %s", loading ? "reading" : "writing", what,
             loading_ ? "reading" : "writing");
        return false;
    }
    return true;
}

// ---- bytes ------------------------------------------------------------------------------------

void poCArchive::put(const void* data, size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    bytes_.insert(bytes_.end(), p, p + n);
}

void poCArchive::putTag(uint8_t tag) {
    bytes_.push_back(tag);
}

void poCArchive::putU32(uint32_t v) {
    put(&v, 4);
}

// Stores a four-byte length and the characters without a closing zero: "ab" becomes 02 00 00 00 61
// 62, and null is the length word kNullName alone.
void poCArchive::putName(const char* name) {
    if (!name) {
        putU32(kNullName);
        return;
    }
    const size_t n = std::strlen(name);
    putU32(uint32_t(n));
    put(name, n);
}

// Takes all n bytes or none: on failure neither data nor pos_ changes. The size is compared with
// what remains instead of being added to pos_, where a huge n could overflow.
bool poCArchive::take(void* data, size_t n, const char* what) {
    if (failed_)
        return false;
    if (remaining() < n) {
        fail("archive cut short in %s", what);
        return false;
    }
    // An empty block may come with no buffer (an empty vector's data).
    if (n != 0)
        std::memcpy(data, bytes_.data() + pos_, n);
    pos_ += n;
    return true;
}

bool poCArchive::expectTag(uint8_t tag, const char* what) {
    uint8_t found = 0;
    if (!take(&found, 1, what))
        return false;
    if (found != tag) {
        // Steps back so that the error names the position of the tag itself and not the byte after
        // it.
        --pos_;
        fail("%s expected, %s found", what, tagName(found));
        return false;
    }
    return true;
}

bool poCArchive::takeU32(uint32_t& v, const char* what) {
    v = 0;
    return take(&v, 4, what);
}

bool poCArchive::takeName(std::string& name, const char* what) {
    uint32_t n;
    if (!takeU32(n, what))
        return false;
    // Both limits are tested before the string is built, so a damaged length can neither cause a
    // large allocation nor read past the buffer.
    if (n > kMaxNameLength || n > remaining()) {
        fail("%s of %u characters", what, n);
        return false;
    }
    name.assign(reinterpret_cast<const char*>(bytes_.data() + pos_), n);
    pos_ += n;
    return true;
}

// Refuses a count that the remaining bytes cannot hold, before a caller allocates or loops by it.
// Writing has no such limit and passes. A minimum of 0 is raised to 1, which also keeps the
// division below defined.
bool poCArchive::checkCount(uint64_t count, uint64_t minBytesEach, const char* what) {
    if (failed_)
        return false;
    if (!loading_)
        return true;
    if (minBytesEach == 0)
        minBytesEach = 1;
    // Divides instead of multiplying, so that no product can overflow. With 40 bytes left and 16
    // per entry, 40 / 16 gives 2, and a count of 3 is refused.
    if (count > remaining() / minBytesEach) {
        fail("%s of %llu entries is more than the archive holds", what, (unsigned long long)count);
        return false;
    }
    return true;
}

// ---- plain values -------------------------------------------------------------------------------

template <class V> bool poCArchive::plain(V& value, bool loading, uint8_t tag, const char* what) {
    if (!canSerialize(loading, what)) {
        if (loading)
            value = V();
        return false;
    }
    if (!loading) {
        putTag(tag);
        put(&value, sizeof value);
        return true;
    }
    // Read into a local first: the caller's value becomes either the complete stored one or zero,
    // never a mixture or what it held before.
    V read{};
    const bool ok = expectTag(tag, what) && take(&read, sizeof read, what);
    value = ok ? read : V();
    return ok;
}

bool poCArchive::serialize(bool& value, bool loading) {
    // Goes through a byte because copying a stored 2 straight into a bool would be undefined. Only
    // 0 and 1 are accepted on reading, so an archive that reads well writes the same byte again.
    unsigned char byte = value ? 1 : 0;
    if (!plain(byte, loading, kTagBool, "bool")) {
        if (loading)
            value = false;
        return false;
    }
    if (loading) {
        if (byte > 1) {
            pos_ -= 1;
            fail("bool of value %u", byte);
            value = false;
            return false;
        }
        value = byte != 0;
    }
    return true;
}

bool poCArchive::serialize(unsigned char& value, bool loading) {
    return plain(value, loading, kTagU8, "byte");
}

bool poCArchive::serialize(signed char& value, bool loading) {
    return plain(value, loading, kTagI8, "signed byte");
}

bool poCArchive::serialize(int16_t& value, bool loading) {
    return plain(value, loading, kTagI16, "int16");
}

bool poCArchive::serialize(uint16_t& value, bool loading) {
    return plain(value, loading, kTagU16, "uint16");
}

bool poCArchive::serialize(int32_t& value, bool loading) {
    return plain(value, loading, kTagI32, "int32");
}

bool poCArchive::serialize(uint32_t& value, bool loading) {
    return plain(value, loading, kTagU32, "uint32");
}

bool poCArchive::serialize(int64_t& value, bool loading) {
    return plain(value, loading, kTagI64, "int64");
}

bool poCArchive::serialize(float& value, bool loading) {
    return plain(value, loading, kTagFloat, "float");
}

bool poCArchive::serialize(oxCVector3d& vector, bool loading) {
    // Copied to an array so that the stored form does not depend on how the vector class lays out
    // its members. One tag covers all three floats: 13 bytes instead of 15.
    float xyz[3] = {vector.x, vector.y, vector.z};
    if (!canSerialize(loading, "vector")) {
        if (loading)
            vector = oxCVector3d(0.0f, 0.0f, 0.0f);
        return false;
    }
    if (!loading) {
        putTag(kTagVector3);
        put(xyz, sizeof xyz);
        return true;
    }
    const bool ok = expectTag(kTagVector3, "vector") && take(xyz, sizeof xyz, "vector");
    vector = ok ? oxCVector3d(xyz[0], xyz[1], xyz[2]) : oxCVector3d(0.0f, 0.0f, 0.0f);
    return ok;
}

namespace {

// The fixed part of a path record after its waypoints.
struct PathSettings {
    // Written and read as one block of memory, so the order and width of these fields are the file
    // format. With four-byte members throughout there is no padding whose content could vary; the
    // size check below catches a field added without thought for old archives.
    float bank;
    uint32_t flags;
    int32_t mode;
    int32_t updateMode;
    int32_t frameStep;
    int32_t frameRate;
    float duration;
    float phase;
    float delay;
    uint32_t variableDuration;
    float durationStart;
    float durationEnd;
    float durationChangeTime;
};

static_assert(sizeof(PathSettings) == 52, "the path settings are thirteen words");

// Where the path's run stands, after the settings: the clock time it started (a waiting delayed
// start's time), the clock times a running duration change ends (0 none) and a pause began, and
// the run's flags.
struct PathRun {
    float start;
    float durationChangeEnd;
    float pauseTime;
    uint32_t flags;
};

static_assert(sizeof(PathRun) == 16, "the path's run is four words");
constexpr uint32_t kRunDelayWaits = 1u;
constexpr uint32_t kRunPaused = 2u;
constexpr uint32_t kRunFinished = 4u;
// The bits a run may have set, together 7. The reader refuses a record with another bit, such as
// 8.
constexpr uint32_t kRunFlags = kRunDelayWaits | kRunPaused | kRunFinished;
constexpr size_t kWaypointBytes = 16; // x, y, z, relative time

} // namespace

// The record is a tag, the waypoint count, 16 bytes per waypoint, the settings and the run; a path
// of two waypoints takes 1 + 4 + 32 + 52 + 16 = 105 bytes. Reading takes and checks the complete
// record before it touches the path, so a failed read leaves the path as it was, unlike the plain
// values, which become zero.
bool poCArchive::serialize(oxCPath& path, bool loading) {
    if (!canSerialize(loading, "path"))
        return false;
    PathSettings s{};
    if (!loading) {
        const uint32_t n = uint32_t(path.getNumWaypoints());
        putTag(kTagPath);
        putU32(n);
        for (uint32_t i = 0; i < n; ++i) {
            const oxCVector3d p = path.getWaypointPosition(int(i));
            const float w[4] = {p.x, p.y, p.z, path.getWaypointRelativeTime(int(i))};
            put(w, sizeof w);
        }
        bool active = false;
        s.bank = path.getBankAmount();
        s.flags = path.getFlags();
        s.mode = path.getMode();
        s.updateMode = path.getUpdateMode();
        s.frameStep = path.getFrameStep();
        s.frameRate = path.getFrameRate();
        s.duration = path.getDuration();
        s.phase = path.getPhase();
        s.delay = path.getDelay();
        path.getVariableDuration(active, s.durationStart, s.durationEnd, s.durationChangeTime);
        s.variableDuration = active ? 1u : 0u;
        put(&s, sizeof s);
        // Where a running path is: a loaded game's clock reads the saved time again, so the
        // unit goes on from the same point of its route, with the same pause, waiting start and
        // changing duration.
        const oxCAnimator::runState state = path.getRunState();
        const PathRun run{state.startTime, state.durationChangeEnd, state.pauseTime,
                          (state.delayActive ? kRunDelayWaits : 0u) |
                              (state.paused ? kRunPaused : 0u) |
                              (state.finished ? kRunFinished : 0u)};
        put(&run, sizeof run);
        return true;
    }

    uint32_t n = 0;
    if (!expectTag(kTagPath, "path") || !takeU32(n, "path") ||
        !checkCount(n, kWaypointBytes, "path waypoints"))
        return false;
    // The allocation is bounded because checkCount has already compared n with the bytes left.
    std::vector<float> waypoints(size_t(n) * 4);
    if ((n > 0 && !take(waypoints.data(), waypoints.size() * sizeof(float), "path waypoints")) ||
        !take(&s, sizeof s, "path"))
        return false;
    PathRun run{};
    if (!take(&run, sizeof run, "path"))
        return false;
    // The modes name enumerators: another value is a forged record, not a setting.
    if (s.mode < oxANIMATOR_OFF || s.mode > oxANIMATOR_PLAYONCE ||
        s.updateMode < oxANIMATOR_EVERYFRAME || s.updateMode > oxANIMATOR_CONTINUOUS ||
        s.variableDuration > 1u || n > uint32_t(INT32_MAX) || (run.flags & ~kRunFlags) != 0) {
        // The count is limited as well because the waypoint calls below take their index as an
        // int.
        fail("path record with an animator mode, update mode, count or run flags out of range");
        return false;
    }
    path.clearAllWaypoints();
    for (uint32_t i = 0; i < n; ++i) {
        const float* w = &waypoints[size_t(i) * 4];
        path.insertWaypoint(int(i));
        path.setWaypointPosition(int(i), oxCVector3d(w[0], w[1], w[2]));
        path.setWaypointRelativeTime(int(i), w[3]);
    }
    path.setBankAmount(s.bank);
    path.clearFlag(0xFFFFFFFFu);
    path.setFlag(s.flags);
    path.setUpdateMode(oxAnimatorUpdateMode(s.updateMode));
    path.setFrameStep(s.frameStep);
    path.setFrameRate(s.frameRate);
    path.setDuration(s.duration);
    path.setPhase(s.phase);
    path.setDelay(s.delay);
    path.setVariableDuration(s.variableDuration != 0, s.durationStart, s.durationEnd,
                             s.durationChangeTime);
    path.setMode(oxAnimatorMode(s.mode));
    // Setting the mode starts a run at the clock of the moment of reading, with the duration a
    // change starts from: the saved run and duration go in after it.
    path.setDuration(s.duration);
    oxCAnimator::runState state;
    state.startTime = run.start;
    state.delayActive = (run.flags & kRunDelayWaits) != 0;
    state.durationChangeEnd = run.durationChangeEnd;
    state.paused = (run.flags & kRunPaused) != 0;
    state.pauseTime = run.pauseTime;
    state.finished = (run.flags & kRunFinished) != 0;
    path.setRunState(state);
    return true;
}

// On reading, the pointer is overwritten without freeing what it held, so the caller has to
// delete[] an old text first. The new text comes from new[] and belongs to the caller. It is null
// when null was stored and also when the read failed; only the return value tells the two apart.
bool poCArchive::serialize(char*& text, bool loading) {
    if (!canSerialize(loading, "string")) {
        if (loading)
            text = nullptr;
        return false;
    }
    if (!loading) {
        putTag(kTagString);
        putName(text);
        return true;
    }
    text = nullptr;
    uint32_t n;
    if (!expectTag(kTagString, "string") || !takeU32(n, "string"))
        return false;
    if (n == kNullName)
        return true;
    if (n > remaining()) {
        fail("string of %u characters is longer than the archive", n);
        return false;
    }
    // An allocation that fails becomes an archive failure instead of an exception. The sum is made
    // in size_t, because in 32 bits the largest length plus one would wrap to 0.
    char* copy = new (std::nothrow) char[size_t(n) + 1];
    if (!copy) {
        fail("no memory for a string of %u characters", n);
        return false;
    }
    std::memcpy(copy, bytes_.data() + pos_, n);
    copy[n] = 0;
    pos_ += n;
    text = copy;
    return true;
}

bool poCArchive::serialize(void* data, uint32_t elementSize, uint32_t count, bool loading) {
    // Multiplied in 64 bits: 65536 elements of 65536 bytes would give 0 in 32 bits.
    const uint64_t total = uint64_t(elementSize) * count;
    if (!canSerialize(loading, "raw block")) {
        if (loading && data)
            std::memset(data, 0, size_t(total));
        return false;
    }
    if (!data && total > 0) {
        fail("raw block of %u x %u bytes without memory", count, elementSize);
        return false;
    }
    if (!loading) {
        putTag(kTagRaw);
        putU32(elementSize);
        putU32(count);
        put(data, size_t(total));
        return true;
    }
    uint32_t size = 0, n = 0;
    bool ok =
        expectTag(kTagRaw, "raw block") && takeU32(size, "raw block") && takeU32(n, "raw block");
    // Both numbers must match, not just their product: 3 elements of 4 bytes and 4 elements of 3
    // bytes are both 12 bytes long, but mean different data.
    if (ok && (size != elementSize || n != count)) {
        fail("raw block of %u x %u bytes where %u x %u are expected", n, size, count, elementSize);
        ok = false;
    }
    ok = ok && take(data, size_t(total), "raw block");
    if (!ok && data)
        std::memset(data, 0, size_t(total));
    return ok;
}

// ---- objects ----------------------------------------------------------------------------------

poNDynCreate::poCAbstractFactory* poCArchive::factoryOf(const poCPersistence& object) {
    // Keyed by the object's actual class, not the static type of the reference. A failed lookup is
    // cached as null too, so the factory list is searched once per class and archive.
    const std::type_index type(typeid(object));
    const auto cached = typeFactories_.find(type);
    if (cached != typeFactories_.end())
        return cached->second;
    poNDynCreate::poCAbstractFactory* f =
        poNDynCreate::poCAbstractFactory::findType(typeid(object));
    typeFactories_[type] = f;
    return f;
}

const char* poCArchive::expectedName(const std::type_info& type) const {
    const poNDynCreate::poCAbstractFactory* f = poNDynCreate::poCAbstractFactory::findType(type);
    return f ? f->getName() : type.name();
}

// Stores or checks the class version and then runs the object's own serialize. The versions must
// be equal, as there is no conversion of older data: a class whose serialize changes has to return
// another version. Without a className, the registered name is looked up for the messages.
void poCArchive::serializeBody(poCPersistence& object, bool loading, const char* className) {
    if (!className)
        className = expectedName(typeid(object));
    // Each reference to a new object nests another call of this method, so a long chain of objects
    // would otherwise use up the stack. The limit holds for writing too: a chain too deep to read
    // already fails when it is saved.
    if (depth_ >= kMaxDepth) {
        fail("objects nested deeper than %d", kMaxDepth);
        return;
    }
    int16_t version = object.version();
    if (!loading) {
        putTag(kTagI16);
        put(&version, sizeof version);
    } else {
        int16_t stored = 0;
        if (!expectTag(kTagI16, "object version") ||
            !take(&stored, sizeof stored, "object version"))
            return;
        if (stored != version) {
            fail("%s of version %d, version %d expected", className, stored, version);
            return;
        }
    }
    ++depth_;
    object.serialize(*this, loading);
    --depth_;
}

bool poCArchive::serialize(poCPersistence& object, bool loading) {
    if (!canSerialize(loading, "object"))
        return false;
    if (!loading) {
        // Registered so that later references to the object name it; a member already
        // written through a reference is written again in place.
        const bool registered = numbers_.find(&object) == numbers_.end();
        putTag(kTagEmbedded);
        // The reader cannot know whether the writer numbered this member, so a byte says it: 1 for
        // numbered here, 0 for already numbered through an earlier reference. Without it the
        // object numbers of the two sides could drift apart.
        putTag(registered ? 1 : 0);
        if (registered) {
            objects_.push_back(&object);
            numbers_[&object] = uint32_t(objects_.size());
        }
        serializeBody(object, false, nullptr);
        return !failed_;
    }
    uint8_t registered = 0;
    if (!expectTag(kTagEmbedded, "object") || !take(&registered, 1, "object"))
        return false;
    if (registered > 1) {
        fail("object with a registration of %u", registered);
        return false;
    }
    if (registered) {
        // Entered before the body is read, so that references inside the body back to this object
        // find it. It is claimed because it is part of its holder: a pointer that later tries to
        // own it fails in claim.
        objects_.push_back(&object);
        claimed_.insert(&object);
    }
    serializeBody(object, true, nullptr);
    return !failed_;
}

// Gives a number to an object that exists outside the archive, so that references to it can be
// stored without its contents. Writer and reader must make these calls at the same points. The
// reader also marks the object as claimed, so no pointer in the archive can become its owner.
void poCArchive::addKnownObject(poCPersistence* object) {
    if (!object || !canSerialize(loading_, "known object"))
        return;
    if (!loading_ && numbers_.count(object))
        return;
    objects_.push_back(object);
    // The number is written too: a reader that knows other objects than the writer fails here
    // instead of resolving the writer's numbers to the wrong objects.
    const uint32_t number = uint32_t(objects_.size());
    if (!loading_) {
        numbers_[object] = number;
        putTag(kTagKnown);
        putU32(number);
        return;
    }
    claimed_.insert(object);
    uint32_t written = 0;
    if (!expectTag(kTagKnown, "known object") || !takeU32(written, "known object"))
        return;
    if (written != number)
        fail("known object %u where the reader knows it as %u", written, number);
}

// Puts the reference tag in front of the words of writeReference, which carry no tag themselves.
// On reading, check must accept the object's class, and expected serves only to name the wanted
// class in messages.
bool poCArchive::serializeObject(poCPersistence*& object, bool loading, TypeCheck check,
                                 const std::type_info& expected) {
    if (!canSerialize(loading, "object reference")) {
        if (loading)
            object = nullptr;
        return false;
    }
    if (!loading) {
        putTag(kTagReference);
    } else if (!expectTag(kTagReference, "object reference")) {
        object = nullptr;
        return false;
    }
    serializeReference(object, loading, check, expected);
    return !failed_;
}

bool poCArchive::beginPointerArray(uint32_t count, bool loading) {
    if (!canSerialize(loading, "object array"))
        return false;
    if (!loading) {
        putTag(kTagArray);
        putU32(count);
        return true;
    }
    uint32_t n;
    if (!expectTag(kTagArray, "object array") || !takeU32(n, "object array"))
        return false;
    // The caller's array already has its size, so a different stored count is a failure and is not
    // adapted to.
    if (n != count) {
        fail("object array of %u where %u are expected", n, count);
        return false;
    }
    // An entry takes at least four bytes, so a count larger than a quarter of the bytes left is
    // refused before the first one is read.
    return checkCount(count, 4, "object array");
}

void poCArchive::serializeReference(poCPersistence*& object, bool loading, TypeCheck check,
                                    const std::type_info& expected) {
    if (loading)
        object = readReference(check, expected);
    else
        writeReference(object);
}

// Writes 0 for null, the number of an object already stored, or a marker with the class and the
// body. For A, B, A of one class: A gives kNewObjectNewClass, the class name and its body; B gives
// kNewObjectKnownClass, class number 0 and its body; the second A is just the word 1.
void poCArchive::writeReference(poCPersistence* object) {
    if (failed_)
        return;
    if (!object) {
        putU32(0);
        return;
    }
    const auto known = numbers_.find(object);
    if (known != numbers_.end()) {
        putU32(known->second);
        return;
    }
    poNDynCreate::poCAbstractFactory* factory = factoryOf(*object);
    if (!factory) {
        // Without a factory the reader could not make the object again, so this already fails on
        // writing.
        fail("no class factory for objects of type %s", typeid(*object).name());
        return;
    }
    const auto cls = classNumbers_.find(factory);
    if (cls != classNumbers_.end()) {
        putU32(kNewObjectKnownClass);
        putU32(cls->second);
    } else {
        putU32(kNewObjectNewClass);
        putName(factory->getName());
        classNumbers_[factory] = uint32_t(classes_.size());
        classes_.push_back(factory);
    }
    // Numbered before its body is written. An object that leads back to itself then finds its own
    // number and stores that, where it would otherwise recurse until the depth limit. The reader
    // numbers in the same order.
    objects_.push_back(object);
    numbers_[object] = uint32_t(objects_.size());
    serializeBody(*object, false, factory->getName());
}

poCPersistence* poCArchive::readReference(TypeCheck check, const std::type_info& expected) {
    uint32_t word;
    if (!takeU32(word, "object reference"))
        return nullptr;
    if (word == 0)
        return nullptr;
    if (word <= objects_.size()) {
        poCPersistence* known = objects_[word - 1];
        // The stored number may name an object of any class, so the type is tested here, before
        // the caller uses the pointer as the class it expects.
        if (!check(known)) {
            fail("object %u is a %s where a %s is expected", word, expectedName(typeid(*known)),
                 expectedName(expected));
            return nullptr;
        }
        return known;
    }
    poNDynCreate::poCAbstractFactory* factory = nullptr;
    if (word == kNewObjectNewClass) {
        std::string name;
        if (!takeName(name, "class name"))
            return nullptr;
        factory = poNDynCreate::poCAbstractFactory::find(name.c_str());
        if (!factory) {
            fail("unknown class name \"%s\"", name.c_str());
            return nullptr;
        }
        // Appended in the order of first appearance, as in writeReference, so that later class
        // numbers mean the same class on both sides.
        classes_.push_back(factory);
    } else if (word == kNewObjectKnownClass) {
        uint32_t number;
        if (!takeU32(number, "class number"))
            return nullptr;
        if (number >= classes_.size()) {
            fail("class number %u of %zu", number, classes_.size());
            return nullptr;
        }
        factory = classes_[number];
    } else {
        fail("reference to object %u of %zu", word, objects_.size());
        return nullptr;
    }
    // The object is made with default contents and only filled by serializeBody below.
    poCPersistence* object = factory->create(factory->getName());
    if (!object) {
        fail("the factory of \"%s\" made no object", factory->getName());
        return nullptr;
    }
    // Tested before the object is recorded or its serialize runs. As it is in no list yet, it has
    // to be destroyed here.
    if (!check(object)) {
        factory->destroy(object);
        fail("a %s where a %s is expected", factory->getName(), expectedName(expected));
        return nullptr;
    }
    // Recorded before the body is read, so that circular references resolve to this object while
    // it is still incomplete; a serialize method should therefore keep such a pointer but not rely
    // on the contents behind it.
    objects_.push_back(object);
    made_.push_back(object);
    // If the body fails, the object is still returned, partly filled. It stays in made_, and close
    // frees it unless it was claimed.
    serializeBody(*object, true, factory->getName());
    return object;
}

// ---- function pointers ------------------------------------------------------------------------

void poCArchive::addFunctionEntry(const char* name, Function function, const std::type_info& type) {
    // An overlong name is refused here because takeName would not accept it on reading.
    if (!name || !*name || std::strlen(name) > kMaxNameLength || !function) {
        fail("a function made known without a usable name");
        return;
    }
    for (const KnownFunction& f : functions_) {
        if (f.name == name) {
            // Making the same function known again is harmless, so a serialize method can do it
            // for each object. One name for two functions, or for two types, is a failure, since
            // the reader could not tell them apart.
            if (f.function != function || *f.type != type)
                fail("another function made known as \"%s\"", name);
            return;
        }
    }
    // Keeping the address of the type is enough, because type_info objects live until the program
    // ends.
    functions_.push_back({name, function, &type});
}

bool poCArchive::serializeFunction(Function& function, const std::type_info& type, bool loading) {
    if (!canSerialize(loading, "function pointer")) {
        if (loading)
            function = nullptr;
        return false;
    }
    if (!loading) {
        // A function is stored by name, since its address can differ from run to run. Null stays
        // null and is written as kNullName; a function known under two names is written under the
        // one made known first.
        const char* name = nullptr;
        if (function) {
            for (const KnownFunction& f : functions_)
                if (f.function == function && *f.type == type) {
                    name = f.name.c_str();
                    break;
                }
            if (!name) {
                fail("a function pointer that was not made known to the archive");
                return false;
            }
        }
        putTag(kTagFunction);
        putName(name);
        return true;
    }
    function = nullptr;
    uint32_t n;
    if (!expectTag(kTagFunction, "function pointer") || !takeU32(n, "function pointer"))
        return false;
    if (n == kNullName)
        return true;
    // The length was read only to recognise null; stepping back its four bytes lets takeName read
    // it again and apply its limits.
    pos_ -= 4;
    std::string name;
    if (!takeName(name, "function name"))
        return false;
    for (const KnownFunction& f : functions_) {
        if (f.name == name) {
            // A function of another signature must not be called through the caller's pointer
            // type, so a matching name alone is not enough.
            if (*f.type != type) {
                fail("function \"%s\" is of another type", name.c_str());
                return false;
            }
            function = f.function;
            return true;
        }
    }
    fail("unknown function \"%s\"", name.c_str());
    return false;
}

// ---- ownership ----------------------------------------------------------------------------------

bool poCArchive::claim(poCPersistence* object) {
    // Ownership matters only for reading; a null pointer owns nothing and may be claimed any
    // number of times.
    if (!loading_ || !object)
        return true;
    // The insertion is also the test: it succeeds for the first owner only. A second owner fails
    // the archive, since both would later delete the same object.
    if (claimed_.insert(object).second)
        return true;
    // Needed for the message alone, so a linear search will do. It stays 0 if the object is not in
    // the table.
    uint32_t number = 0;
    for (size_t i = 0; i < objects_.size(); ++i)
        if (objects_[i] == object)
            number = uint32_t(i + 1);
    fail("object %u has two owners", number);
    return false;
}

bool poCArchive::isClaimed(const poCPersistence* object) const {
    return claimed_.count(object) != 0;
}

// ---- gates ------------------------------------------------------------------------------------

bool poCArchive::serializeBase(poCPersistence&, bool loading) {
    // Stores nothing itself; it only tells a derived class whether to go on to its base's
    // serialize, which is pointless once the archive has failed.
    return canSerialize(loading, "base class");
}

// True on the first call with a name since the archive was opened, false after that. The call
// itself uses up the answer, so a serialize method should ask once and keep the result. It writes
// nothing: reader and writer agree because they ask in the same order.
bool poCArchive::_isFirstSerialize(const char* className) {
    const std::string_view name(className ? className : "");
    // Asked once per object: look the name up without making a string first.
    if (firstSeen_.find(name) != firstSeen_.end())
        return false;
    firstSeen_.emplace(name);
    return true;
}
