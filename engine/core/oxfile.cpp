// oxCFile: search paths, open modes, memory images, CRC-32, file times and wildcard search,
// over the kernel stand-in's files.
#include "oxfile.h"

#include "oxcrypt.h"
#include "sysfile.h"
#include "sysfind.h"
#include "syspath.h"

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

// Gives the engine file access through a system handle or, in memory mode, through a heap copy of
// the whole file. The search paths and the single wildcard search are static state shared by all
// objects, with no locking here. open lowers the name, tries it alone and, for the reading modes,
// then under each path; read, getPos, setPos and getLength afterwards choose between image and
// handle by the mode. The CRC code keeps a running value that table lookup and folding can both
// continue, so a file can be summed block by block.
static_assert(sizeof(sys::FileHandle) == sizeof(int), "oxCFile keeps the handle as an int");

bool oxCFile::use_encryption = false;

namespace {

oxCList<char*> g_paths;

// Frees the path texts when the library is unloaded (the list frees its own array).
struct PathListOwner {
    // g_paths is declared earlier in the same file, so it is destroyed after this object and is
    // still usable here.
    ~PathListOwner() { oxCFile::resetPaths(); }
} g_pathListOwner;

// The one wildcard search; inactive before findFirst, after the last match and after findClose.
char g_findPattern[oxCFile::kMaxName + 1];
// Index in g_paths of the directory being searched; findNext carries on from it.
int g_findPath = 0;
bool g_findActive = false;
sys::FileSearch g_find;
char g_findName[oxCFile::kMaxName + 1];

// Changes only A to Z and cuts at kMaxName characters, so dst needs kMaxName + 1.
void lowerInto(char* dst, const char* src) {
    size_t i = 0;
    for (; src[i] && i < size_t(oxCFile::kMaxName); ++i) {
        const char c = src[i];
        dst[i] = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
    }
    dst[i] = 0;
}

// dir + "\" + name into out (kMaxName + 1 characters); false when it would be longer.
bool joinPath(const char* dir, const char* name, char* out) {
    // snprintf returns the length the full text would need: a 200-character dir and a 58-character
    // name make 259 and fit, one more does not. When it is too long, out still holds the cut text,
    // which getFullPathName reports.
    const int n = std::snprintf(out, size_t(oxCFile::kMaxName) + 1, "%s\\%s", dir, name);
    return n >= 0 && n <= oxCFile::kMaxName;
}

bool canOpenForReading(const char* path) {
    sys::FileHandle h = sys::openFile(path, sys::FileAccess::Read, sys::FileCreate::OpenExisting);
    if (h == sys::kInvalidFile)
        return false;
    sys::closeFile(h);
    return true;
}

// Slicing-by-8 tables of the reflected polynomial 0xEDB88320: the same CRC as the one-table
// form, eight bytes a step.
struct CrcTables {
    uint32_t t[8][256];
    CrcTables() {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            // One round per bit. For i = 128 seven shifts bring c to 1, and the eighth gives
            // 0xEDB88320.
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
            t[0][i] = c;
        }
        // t[s][i] is the effect of byte i followed by s zero bytes. Each table is built from the
        // one before it, so t[0] must be complete first.
        for (uint32_t i = 0; i < 256; ++i)
            for (int s = 1; s < 8; ++s)
                t[s][i] = (t[s - 1][i] >> 8) ^ t[0][t[s - 1][i] & 0xFF];
    }
};
const CrcTables g_crc;

// The running value (not complemented) over more bytes, eight at a step.
uint32_t crcTables(uint32_t c, const unsigned char* p, size_t n) {
    while (n >= 8) {
        // The words are put together byte by byte, low byte first, so the result does not depend
        // on the machine's byte order or on alignment. The running value goes into the first four
        // bytes.
        const uint32_t lo = c ^ (uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
                                 uint32_t(p[3]) << 24);
        const uint32_t hi =
            uint32_t(p[4]) | uint32_t(p[5]) << 8 | uint32_t(p[6]) << 16 | uint32_t(p[7]) << 24;
        // The first byte has seven more after it in this step and therefore uses t[7]; the last
        // has none and uses t[0].
        c = g_crc.t[7][lo & 0xFF] ^ g_crc.t[6][(lo >> 8) & 0xFF] ^ g_crc.t[5][(lo >> 16) & 0xFF] ^
            g_crc.t[4][lo >> 24] ^ g_crc.t[3][hi & 0xFF] ^ g_crc.t[2][(hi >> 8) & 0xFF] ^
            g_crc.t[1][(hi >> 16) & 0xFF] ^ g_crc.t[0][hi >> 24];
        p += 8;
        n -= 8;
    }
    while (n--)
        c = (c >> 8) ^ g_crc.t[0][(c ^ *p++) & 0xFF];
    return c;
}

#if defined(__x86_64__)

// Folding with carry-less multiplication (processors since 2010): four 128-bit lanes are
// carried forward by 512 bits at a step, folded into one, and reduced to the 32-bit remainder
// with Barrett's method. The constants are the powers of x modulo the reflected polynomial
// 0xEDB88320 that each fold distance needs. n is at least 64 and a multiple of 16.
__attribute__((target("pclmul"))) inline __m128i crcFold(__m128i lane, __m128i k, __m128i data) {
    // The lane's two halves times the constant pair, plus the data they land on.
    const __m128i a = _mm_clmulepi64_si128(lane, k, 0x00);
    const __m128i b = _mm_clmulepi64_si128(lane, k, 0x11);
    return _mm_xor_si128(_mm_xor_si128(a, b), data);
}

inline __m128i crcLoad(const unsigned char* at) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}

__attribute__((target("pclmul,sse4.1"))) uint32_t crcFolded(uint32_t c, const unsigned char* p,
                                                            size_t n) {
    const __m128i k1k2 = _mm_set_epi64x(0x01c6e41596, 0x0154442bd4);
    const __m128i k3k4 = _mm_set_epi64x(0x00ccaa009e, 0x01751997d0);
    const __m128i k5 = _mm_set_epi64x(0, 0x0163cd6124);
    const __m128i poly = _mm_set_epi64x(0x01f7011641, 0x01db710641);
    const __m128i low32 = _mm_setr_epi32(~0, 0, ~0, 0);
    // The running value is XORed into the first four bytes, just as crcTables does with lo.
    __m128i x1 = _mm_xor_si128(crcLoad(p), _mm_cvtsi32_si128(int(c)));
    __m128i x2 = crcLoad(p + 16), x3 = crcLoad(p + 32), x4 = crcLoad(p + 48);
    p += 64;
    n -= 64;
    // Each lane moves ahead 64 bytes a turn, so the four never depend on each other inside the
    // loop.
    while (n >= 64) {
        x1 = crcFold(x1, k1k2, crcLoad(p));
        x2 = crcFold(x2, k1k2, crcLoad(p + 16));
        x3 = crcFold(x3, k1k2, crcLoad(p + 32));
        x4 = crcFold(x4, k1k2, crcLoad(p + 48));
        p += 64;
        n -= 64;
    }
    // The lanes lie 16 bytes apart, not 64, hence the other constant pair. They must be folded in
    // file order, x2 to x4.
    x1 = crcFold(x1, k3k4, x2);
    x1 = crcFold(x1, k3k4, x3);
    x1 = crcFold(x1, k3k4, x4);
    // At most three 16-byte blocks are left here.
    while (n >= 16) {
        x1 = crcFold(x1, k3k4, crcLoad(p));
        p += 16;
        n -= 16;
    }
    // 128 bits to 64, then to 32 and the Barrett reduction.
    __m128i t = _mm_clmulepi64_si128(x1, k3k4, 0x10);
    // The low half times its constant is added to the high half, which the shift has moved down.
    x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), t);
    t = _mm_srli_si128(x1, 4);
    x1 = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(x1, low32), k5, 0x00), t);
    t = _mm_clmulepi64_si128(_mm_and_si128(x1, low32), poly, 0x10);
    t = _mm_clmulepi64_si128(_mm_and_si128(t, low32), poly, 0x00);
    // The remainder ends up in the second 32-bit word.
    return uint32_t(_mm_extract_epi32(_mm_xor_si128(x1, t), 1));
}

bool haveCarrylessMultiply() {
    // The processor is asked once; later calls reuse the stored answer.
    static const bool have = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
    return have;
}

#endif

// The running value (not complemented) over more bytes: long runs by folding where the
// processor can, the rest through the tables. Both give the same value.
uint32_t crcUpdate(uint32_t c, const unsigned char* p, size_t n) {
#if defined(__x86_64__)
    if (n >= 64 && haveCarrylessMultiply()) {
        // Rounds down to a multiple of 16, as crcFolded requires: of 100 bytes 96 are folded and 4
        // go through the tables.
        const size_t whole = n & ~size_t(15);
        c = crcFolded(c, p, whole);
        p += whole;
        n -= whole;
    }
#endif
    return crcTables(c, p, n);
}

const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

} // namespace

uint32_t oxCRC32(uint32_t crc, const void* data, size_t length) {
    if (!data)
        return crc;
    // The complement on entry undoes the one on exit, so the result for one buffer can be passed
    // as crc for the next, and 0 starts from all ones.
    return ~crcUpdate(~crc, static_cast<const unsigned char*>(data), length);
}

// ---- statics -------------------------------------------------------------------------------

void oxCFile::resetPaths() {
    for (int i = 0; i < g_paths.count; ++i)
        delete[] g_paths[i];
    g_paths.count = 0;
}

void oxCFile::addPath(const char* dir) {
    if (!dir)
        return;
    const size_t n = std::strlen(dir);
    char* copy = new char[n + 1];
    std::memcpy(copy, dir, n + 1);
    // A full list refuses the pointer, so the copy still belongs to this function and is freed.
    if (g_paths.add(copy) < 0)
        delete[] copy;
}

int oxCFile::getPathCount() {
    return g_paths.count;
}

// The text belongs to the list and is gone after resetPaths.
const char* oxCFile::getPath(int index) {
    return (index >= 0 && index < g_paths.count) ? g_paths[index] : nullptr;
}

// out is rewritten before each attempt, so name must not point into it. The full 260 bytes are
// copied whatever the length of the text.
bool oxCFile::getFullPathName(const char* name, char* out) {
    if (!name || !out)
        return false;
    char tried[kMaxName + 1];
    std::snprintf(tried, sizeof tried, "%s", name);
    std::memcpy(out, tried, sizeof tried);
    if (std::strlen(name) <= size_t(kMaxName) && canOpenForReading(name))
        return true;
    for (int i = 0; i < g_paths.count; ++i) {
        const bool fits = joinPath(g_paths[i], name, tried);
        std::memcpy(out, tried, sizeof tried);
        if (fits && canOpenForReading(tried))
            return true;
    }
    return false;
}

bool oxCFile::createDirectory(const char* dir) {
    return dir && sys::createDirectory(dir);
}

const char* oxCFile::findNext() {
    while (g_findActive) {
        // Further matches in the current directory come before the next directory is tried.
        if (g_find.isOpen() && g_find.next()) {
            std::snprintf(g_findName, sizeof g_findName, "%s", g_find.name());
            return g_findName;
        }
        // This path is used up: start on the next one.
        if (++g_findPath >= g_paths.count)
            break;
        char full[kMaxName + 1];
        if (joinPath(g_paths[g_findPath], g_findPattern, full) && g_find.first(full)) {
            std::snprintf(g_findName, sizeof g_findName, "%s", g_find.name());
            return g_findName;
        }
    }
    // Marks the search as over, so further calls return null at once.
    findClose();
    return nullptr;
}

// Only the search paths are looked through; unlike in open, the bare pattern is not tried, so with
// no paths the answer is null. The pattern is kept because findNext joins it to the later paths.
const char* oxCFile::findFirst(const char* pattern) {
    findClose();
    g_findPath = 0;
    g_findPattern[0] = 0;
    if (!pattern || std::strlen(pattern) > size_t(kMaxName))
        return nullptr;
    std::snprintf(g_findPattern, sizeof g_findPattern, "%s", pattern);
    for (; g_findPath < g_paths.count; ++g_findPath) {
        char full[kMaxName + 1];
        if (joinPath(g_paths[g_findPath], g_findPattern, full) && g_find.first(full)) {
            g_findActive = true;
            std::snprintf(g_findName, sizeof g_findName, "%s", g_find.name());
            return g_findName;
        }
    }
    return nullptr;
}

void oxCFile::findClose() {
    g_find.close();
    g_findActive = false;
}

// ---- objects -------------------------------------------------------------------------------

oxCFile::oxCFile() : handle(sys::kInvalidFile) {
    filename[0] = 0;
}

oxCFile::~oxCFile() {
    close();
}

bool oxCFile::isOpen() const {
    return handle != sys::kInvalidFile;
}

// Overwrites handle without closing it, so the caller must have closed the old one. A failure
// leaves kInvalidFile, which isOpen reports as closed.
bool oxCFile::openOne(const char* path, oxFileMode openMode) {
    sys::FileAccess access = sys::FileAccess::Read;
    sys::FileCreate create = sys::FileCreate::OpenExisting;
    switch (openMode) {
    case oxFILE_READ:
    case oxFILE_MEMORY:
        break;
    case oxFILE_WRITE:
        access = sys::FileAccess::Write;
        create = sys::FileCreate::CreateAlways;
        break;
    case oxFILE_READWRITE:
        access = sys::FileAccess::ReadWrite;
        create = sys::FileCreate::OpenAlways;
        break;
    case oxFILE_READWRITE_NEW:
        access = sys::FileAccess::ReadWrite;
        create = sys::FileCreate::CreateAlways;
        break;
    }
    handle = sys::openFile(path, access, create);
    return handle != sys::kInvalidFile;
}

bool oxCFile::open(const char* name, oxFileMode openMode) {
    close();
    filename[0] = 0;
    if (!name || std::strlen(name) > size_t(kMaxName))
        return false;
    // openOne's switch has no default, so values outside the enum are turned away here.
    if (openMode < oxFILE_READ || openMode > oxFILE_MEMORY)
        return false;
    // filename keeps the lowered name as given, not the joined path that finally opened.
    lowerInto(filename, name);

    // Only the two reading modes go through the search paths; the writing modes use the name
    // alone. A joined path that is too long is skipped.
    if (openMode == oxFILE_READ || openMode == oxFILE_MEMORY) {
        bool opened = openOne(filename, openMode);
        for (int i = 0; !opened && i < g_paths.count; ++i) {
            char full[kMaxName + 1];
            if (joinPath(g_paths[i], filename, full))
                opened = openOne(full, openMode);
        }
        if (!opened)
            return false;
    } else if (!openOne(filename, openMode)) {
        return false;
    }

    if (openMode == oxFILE_MEMORY) {
        const int64_t length = sys::fileLength(handle);
        // size and position are ints, so a longer file cannot be held as an image.
        if (length < 0 || length > INT_MAX) {
            close();
            return false;
        }
        // An empty file opens successfully with data null and size 0, and read then returns 0.
        if (length > 0) {
            data = new (std::nothrow) unsigned char[size_t(length)];
            if (!data || sys::seekFile(handle, 0, sys::SeekFrom::Start) != 0 ||
                sys::readFile(handle, data, length) != length) {
                // close also frees the image, whether or not the read filled it.
                close();
                return false;
            }
            size = int(length);
        }
        position = 0;
    }
    // Set last, so a failed open leaves the previous mode in place. In memory mode the handle
    // stays open too, which getTimeString needs.
    mode = openMode;
    return true;
}

// Can be called repeatedly. mode and filename keep their values, which is why the memory branches
// elsewhere test isOpen as well as mode.
void oxCFile::close() {
    delete[] data;
    data = nullptr;
    size = 0;
    position = 0;
    if (handle != sys::kInvalidFile)
        sys::closeFile(handle);
    handle = sys::kInvalidFile;
}

int oxCFile::read(void* dst, int n) {
    if (!dst || n <= 0)
        return 0;
    if (mode == oxFILE_MEMORY && isOpen()) {
        if (position > size)
            return -1;
        // Gives what is left when n asks for more: size 10, position 8 and n = 5 yield 2 bytes,
        // and the next call yields 0.
        const int k = n < size - position ? n : size - position;
        if (k > 0)
            std::memcpy(dst, data + position, size_t(k));
        position += k;
        return k;
    }
    const int64_t r = sys::readFile(handle, dst, n);
    return r < 0 ? -1 : int(r);
}

int oxCFile::write(const void* src, int n) {
    if (!src || n == 0)
        return 0;
    if (n < 0)
        return -1;
    const int64_t r = sys::writeFile(handle, src, n);
    // All or nothing: a partial write also returns -1.
    return r == n ? n : -1;
}

bool oxCFile::writeString(const char* format, ...) {
    if (!format)
        return false;
    char text[1024];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (n < 0)
        return false;
    // Measured from the buffer because vsnprintf returns the uncut length; at most 1023 characters
    // are written.
    const int len = int(std::strlen(text));
    if (len == 0)
        return true;
    return write(text, len) == len;
}

int oxCFile::getByte() {
    unsigned char b;
    // -1 means the end or an error and cannot be confused with the byte 255, which returns as 255.
    return read(&b, 1) == 1 ? int(b) : -1;
}

bool oxCFile::putByte(unsigned char b) {
    return write(&b, 1) == 1;
}

int oxCFile::getPos() {
    if (mode == oxFILE_MEMORY && isOpen())
        return position;
    // Seeking by 0 from the current position moves nothing and returns that position.
    const int64_t p = sys::seekFile(handle, 0, sys::SeekFrom::Current);
    return (p < 0 || p > INT_MAX) ? -1 : int(p);
}

bool oxCFile::setPos(int pos) {
    if (mode == oxFILE_MEMORY && isOpen()) {
        // In an image the position just past the last byte is refused, so an empty image accepts
        // none. The branch for the handle sets no upper limit of its own.
        if (pos < 0 || pos >= size)
            return false;
        position = pos;
        return true;
    }
    return pos >= 0 && sys::seekFile(handle, pos, sys::SeekFrom::Start) == pos;
}

int oxCFile::getLength() {
    if (mode == oxFILE_MEMORY && isOpen())
        return size;
    const int64_t n = sys::fileLength(handle);
    return (n < 0 || n > INT_MAX) ? -1 : int(n);
}

uint32_t oxCFile::getCRC() {
    // The position is put back at the end, so the sum can be taken in the middle of reading.
    const int saved = getPos();
    const bool memory = mode == oxFILE_MEMORY && isOpen();
    if (memory) {
        if (size > 0)
            position = 0;
    } else {
        sys::seekFile(handle, 0, sys::SeekFrom::Start);
    }
    uint32_t c = 0xFFFFFFFFu;
    unsigned char block[16384]; // the block size only changes how often the system is asked
    for (;;) {
        const int n = read(block, int(sizeof block));
        if (n <= 0)
            break;
        c = crcUpdate(c, block, size_t(n));
    }
    if (memory) {
        // If saved was equal to size, nothing needs restoring, since reading to the end has left
        // position there.
        if (saved >= 0 && saved < size)
            position = saved;
    } else if (saved >= 0) {
        sys::seekFile(handle, saved, sys::SeekFrom::Start);
    }
    return ~c;
}

bool oxCFile::getTimeString(oxFileTimeMode which, char* out) {
    if (!isOpen() || !out)
        return false;
    sys::FileTimeKind kind;
    switch (which) {
    case oxFILETIME_CREATION:
        kind = sys::FileTimeKind::Creation;
        break;
    case oxFILETIME_ACCESS:
        kind = sys::FileTimeKind::LastAccess;
        break;
    case oxFILETIME_WRITE:
        kind = sys::FileTimeKind::LastWrite;
        break;
    default:
        return false;
    }
    int64_t t;
    sys::DosDateTime d;
    if (!sys::fileTime(handle, kind, t) || !sys::toDosDateTime(t, d))
        return false;
    // Numbers are not padded with zeros. Months count from 1, hence the - 1 for the table.
    std::snprintf(out, 32, "%i:%i.%i  %i %s %i", d.hour, d.minute, d.second, d.day,
                  kMonths[d.month - 1], d.year);
    return true;
}

// Works in place on the whole image, with size as the scrambled length. open does not call it and
// it does not look at use_encryption, so the caller decides. A second call would alter the already
// descrambled bytes.
void oxCFile::decryptBuffer() {
    if (data && size > 0)
        oxDecrypt(data, size, -1);
}
