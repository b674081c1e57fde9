// CCrc32: table-driven CRC-32 over a reflected polynomial.
#include "crc32.h"

#include <array>
#include <new>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

constexpr uint32_t kStandardPolynomial = 0xEDB88320u;

constexpr uint32_t tableEntry(uint32_t polynomial, uint32_t i) {
    uint32_t c = i;
    for (int k = 0; k < 8; ++k)
        c = (c & 1u) ? (c >> 1) ^ polynomial : c >> 1;
    return c;
}

constexpr std::array<uint32_t, 256> makeStandardTable() {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i)
        t[i] = tableEntry(kStandardPolynomial, i);
    return t;
}

constexpr std::array<uint32_t, 256> kStandardTable = makeStandardTable();

// The standard polynomial eight bytes a step: entry [k][b] is the register change of byte b
// followed by k zero bytes. Network messages of a kilobyte are checked twice on their way, and
// byte by byte that was a good part of a file transfer's time.
using WideTables = std::array<std::array<uint32_t, 256>, 8>;

constexpr WideTables makeWideTables() {
    WideTables t{};
    t[0] = kStandardTable;
    for (size_t k = 1; k < 8; ++k)
        for (uint32_t b = 0; b < 256; ++b)
            t[k][b] = (t[k - 1][b] >> 8) ^ kStandardTable[t[k - 1][b] & 0xFFu];
    return t;
}

constexpr WideTables kWideTables = makeWideTables();

uint32_t loadLittle(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Four bytes already XORed into the register, a table look-up each.
uint32_t fourBytes(uint32_t x) {
    const WideTables& t = kWideTables;
    return t[3][x & 0xFFu] ^ t[2][(x >> 8) & 0xFFu] ^ t[1][(x >> 16) & 0xFFu] ^ t[0][x >> 24];
}

#if defined(__x86_64__)
#define JX_CLMUL __attribute__((target("pclmul,sse4.1")))

JX_CLMUL inline __m128i load(const uint8_t* at) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}

// a times k (its low and its high halves) folded onto b.
JX_CLMUL inline __m128i fold(__m128i a, __m128i k, __m128i b) {
    const __m128i low = _mm_clmulepi64_si128(a, k, 0x00);
    const __m128i high = _mm_clmulepi64_si128(a, k, 0x11);
    return _mm_xor_si128(_mm_xor_si128(high, low), b);
}

// Long buffers (the world checksum gathers kilobytes of positions) are folded with carry-less
// multiplication, 64 bytes a step, where the processor has it: the constants are the standard
// polynomial's x^(4*128+32), x^(4*128-32), x^(128+32), x^(128-32) and x^64 mod P, bit-reflected,
// then P itself and the Barrett constant. Takes and returns the running register; length is a
// multiple of 16, at least 64.
JX_CLMUL uint32_t foldWithCarrylessMultiply(const uint8_t* p, size_t length, uint32_t value) {
    const __m128i k1k2 = _mm_set_epi64x(0x01c6e41596, 0x0154442bd4);
    const __m128i k3k4 = _mm_set_epi64x(0x00ccaa009e, 0x01751997d0);
    const __m128i k5k0 = _mm_set_epi64x(0, 0x0163cd6124);
    const __m128i poly = _mm_set_epi64x(0x01f7011641, 0x01db710641);
    __m128i x1 = _mm_xor_si128(load(p), _mm_cvtsi32_si128(int(value)));
    __m128i x2 = load(p + 16);
    __m128i x3 = load(p + 32);
    __m128i x4 = load(p + 48);
    p += 64;
    length -= 64;
    for (; length >= 64; p += 64, length -= 64) {
        x1 = fold(x1, k1k2, load(p));
        x2 = fold(x2, k1k2, load(p + 16));
        x3 = fold(x3, k1k2, load(p + 32));
        x4 = fold(x4, k1k2, load(p + 48));
    }
    x1 = fold(x1, k3k4, x2);
    x1 = fold(x1, k3k4, x3);
    x1 = fold(x1, k3k4, x4);
    for (; length >= 16; p += 16, length -= 16)
        x1 = fold(x1, k3k4, load(p));

    // 128 bits to 64, then the Barrett reduction to 32.
    const __m128i low32 = _mm_setr_epi32(~0, 0, ~0, 0);
    __m128i x = _mm_xor_si128(_mm_srli_si128(x1, 8), _mm_clmulepi64_si128(x1, k3k4, 0x10));
    x = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(x, low32), k5k0, 0x00),
                      _mm_srli_si128(x, 4));
    __m128i r = _mm_clmulepi64_si128(_mm_and_si128(x, low32), poly, 0x10);
    r = _mm_clmulepi64_si128(_mm_and_si128(r, low32), poly, 0x00);
    return uint32_t(_mm_extract_epi32(_mm_xor_si128(x, r), 1));
}

bool hasCarrylessMultiply() {
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
    }();
    return has;
}
#endif

} // namespace

CCrc32::CCrc32() : value(0xFFFFFFFFu), ownsTable(false), table(kStandardTable.data()) {}

CCrc32::~CCrc32() {
    if (ownsTable)
        delete[] table;
}

void CCrc32::addLong(uint32_t v) {
    if (table == kStandardTable.data()) {
        value = fourBytes(value ^ v);
        return;
    }
    for (int i = 0; i < 4; ++i)
        addByte(uint8_t(v >> (8 * i)));
}

void CCrc32::addBuffer(const void* bytes, size_t length) {
    if (!bytes)
        return;
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    if (table == kStandardTable.data()) {
#if defined(__x86_64__)
        if (length >= 64 && hasCarrylessMultiply()) {
            const size_t whole = length & ~size_t(15);
            value = foldWithCarrylessMultiply(p, whole, value);
            p += whole;
            length -= whole;
        }
#endif
        const WideTables& t = kWideTables;
        for (; length >= 8; p += 8, length -= 8) {
            const uint32_t low = value ^ loadLittle(p);
            const uint32_t high = loadLittle(p + 4);
            value = t[7][low & 0xFFu] ^ t[6][(low >> 8) & 0xFFu] ^ t[5][(low >> 16) & 0xFFu] ^
                    t[4][low >> 24] ^ t[3][high & 0xFFu] ^ t[2][(high >> 8) & 0xFFu] ^
                    t[1][(high >> 16) & 0xFFu] ^ t[0][high >> 24];
        }
    }
    for (size_t i = 0; i < length; ++i)
        addByte(p[i]);
}

void CCrc32::buildTable(uint32_t polynomial, uint32_t* out) {
    for (uint32_t i = 0; i < 256; ++i)
        out[i] = tableEntry(polynomial, i);
}

const uint32_t* CCrc32::standardTable() {
    return kStandardTable.data();
}

bool CCrc32::initFromPolynomial(uint32_t polynomial) {
    uint32_t* own = new (std::nothrow) uint32_t[256];
    if (!own)
        return true;
    buildTable(polynomial, own);
    if (ownsTable)
        delete[] table;
    table = own;
    ownsTable = true;
    return false;
}

bool CCrc32::initFromExponents(int count, const uint8_t* exponents) {
    if (count > 0 && !exponents)
        return true;
    uint32_t polynomial = 0;
    for (int i = 0; i < count; ++i)
        polynomial |= 1u << (31 - exponents[i] % 32);
    return initFromPolynomial(polynomial);
}
