// CCrc32: table-driven CRC-32 over a reflected polynomial.
#include "crc32.h"

#include <algorithm>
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

// Carry-less folding constants of the standard polynomial, in the reflected order the register
// keeps: the register of x^n mod P is 0x80000000 (x^0) multiplied by x n times, a right shift
// each. The multiplier takes them one bit up, 33 bits wide.
constexpr uint64_t reflectedPowerOfX(unsigned n) {
    uint32_t r = 0x80000000u;
    for (unsigned i = 0; i < n; ++i)
        r = (r & 1u) ? (r >> 1) ^ kStandardPolynomial : r >> 1;
    return uint64_t(r) << 1;
}

// P in the plain order, x^32 included.
constexpr uint64_t kPlainP = 0x104C11DB7u;

// The same power the plain way (x^32 is 0x04C11DB7, each step a left shift), then reflected: an
// independent derivation the constants are checked against when this file is compiled.
constexpr uint64_t plainPowerOfX(unsigned n) {
    uint64_t r = 1;
    for (unsigned i = 0; i < n; ++i) {
        r <<= 1;
        if (r >> 32)
            r ^= kPlainP;
    }
    uint64_t reflected = 0;
    for (int bit = 0; bit < 32; ++bit)
        reflected |= ((r >> bit) & 1u) << (31 - bit);
    return reflected << 1;
}

// Barrett's constant: the quotient of x^64 by P (33 bits), reflected.
constexpr uint64_t plainQuotientOfX64() {
    unsigned __int128 remainder = static_cast<unsigned __int128>(1) << 64;
    uint64_t quotient = 0;
    for (int bit = 64; bit >= 32; --bit) {
        if ((remainder >> bit) & 1u) {
            remainder ^= static_cast<unsigned __int128>(kPlainP) << (bit - 32);
            quotient |= uint64_t(1) << (bit - 32);
        }
    }
    return quotient;
}

constexpr unsigned __int128 carrylessProduct(uint64_t a, uint64_t b) {
    unsigned __int128 product = 0;
    for (int bit = 0; bit < 64; ++bit)
        if ((b >> bit) & 1u)
            product ^= static_cast<unsigned __int128>(a) << bit;
    return product;
}

// q * P leaves a remainder of degree below 32 of x^64.
static_assert(carrylessProduct(plainQuotientOfX64(), kPlainP) >> 32 == uint64_t(1) << 32);

constexpr uint64_t reflectedQuotientOfX64() {
    const uint64_t quotient = plainQuotientOfX64();
    uint64_t reflected = 0;
    for (int bit = 0; bit < 33; ++bit)
        reflected |= ((quotient >> bit) & 1u) << (32 - bit);
    return reflected;
}

// A fold over d bits: the low half of a 128-bit block times x^(d+32), the high half x^(d-32).
struct foldConstants {
    uint64_t low, high;
};

constexpr foldConstants foldOver(unsigned bits) {
    return {reflectedPowerOfX(bits + 32), reflectedPowerOfX(bits - 32)};
}

constexpr foldConstants kFold128 = foldOver(128);
constexpr foldConstants kFold512 = foldOver(512);
constexpr foldConstants kFold2048 = foldOver(2048);
constexpr uint64_t kToThirtyTwo = reflectedPowerOfX(64);
constexpr uint64_t kBarrett = reflectedQuotientOfX64();
constexpr uint64_t kReflectedP = (uint64_t(kStandardPolynomial) << 1) | 1u;

constexpr bool agreesWithPlainDerivation(foldConstants k, unsigned bits) {
    return k.low == plainPowerOfX(bits + 32) && k.high == plainPowerOfX(bits - 32);
}
static_assert(agreesWithPlainDerivation(kFold128, 128));
static_assert(agreesWithPlainDerivation(kFold512, 512));
static_assert(agreesWithPlainDerivation(kFold2048, 2048));
static_assert(kToThirtyTwo == plainPowerOfX(64));

#if defined(__x86_64__)
#define JX_CLMUL __attribute__((target("pclmul,sse4.1")))
#define JX_CLMUL512 __attribute__((target("pclmul,sse4.1,avx512f,vpclmulqdq")))

JX_CLMUL inline __m128i load(const uint8_t* at) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}

JX_CLMUL inline __m128i constants(foldConstants k) {
    return _mm_set_epi64x(int64_t(k.high), int64_t(k.low));
}

// a times k (its low and its high halves) folded onto b.
JX_CLMUL inline __m128i fold(__m128i a, __m128i k, __m128i b) {
    const __m128i low = _mm_clmulepi64_si128(a, k, 0x00);
    const __m128i high = _mm_clmulepi64_si128(a, k, 0x11);
    return _mm_xor_si128(_mm_xor_si128(high, low), b);
}

// The last 16-byte blocks folded in, then 128 bits to 64 and Barrett's reduction to 32: the
// register.
JX_CLMUL uint32_t finishFold(__m128i x1, const uint8_t* p, size_t length) {
    const __m128i k128 = constants(kFold128);
    for (; length >= 16; p += 16, length -= 16)
        x1 = fold(x1, k128, load(p));
    const __m128i low32 = _mm_setr_epi32(~0, 0, ~0, 0);
    const __m128i to32 = _mm_set_epi64x(0, int64_t(kToThirtyTwo));
    const __m128i barrett = _mm_set_epi64x(int64_t(kBarrett), int64_t(kReflectedP));
    __m128i x = _mm_xor_si128(_mm_srli_si128(x1, 8), _mm_clmulepi64_si128(x1, k128, 0x10));
    x = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(x, low32), to32, 0x00),
                      _mm_srli_si128(x, 4));
    __m128i r = _mm_clmulepi64_si128(_mm_and_si128(x, low32), barrett, 0x10);
    r = _mm_clmulepi64_si128(_mm_and_si128(r, low32), barrett, 0x00);
    return uint32_t(_mm_extract_epi32(_mm_xor_si128(x, r), 1));
}

// Long buffers (the world checksum gathers kilobytes of positions) are folded with carry-less
// multiplication, 64 bytes a step. Takes and returns the running register; length is a
// multiple of 16, at least 64.
JX_CLMUL uint32_t foldBy128(const uint8_t* p, size_t length, uint32_t value) {
    const __m128i k512 = constants(kFold512);
    const __m128i k128 = constants(kFold128);
    __m128i x1 = _mm_xor_si128(load(p), _mm_cvtsi32_si128(int(value)));
    __m128i x2 = load(p + 16);
    __m128i x3 = load(p + 32);
    __m128i x4 = load(p + 48);
    p += 64;
    length -= 64;
    for (; length >= 64; p += 64, length -= 64) {
        x1 = fold(x1, k512, load(p));
        x2 = fold(x2, k512, load(p + 16));
        x3 = fold(x3, k512, load(p + 32));
        x4 = fold(x4, k512, load(p + 48));
    }
    x1 = fold(x1, k128, x2);
    x1 = fold(x1, k128, x3);
    x1 = fold(x1, k128, x4);
    return finishFold(x1, p, length);
}

JX_CLMUL512 inline __m512i load512(const uint8_t* at) {
    return _mm512_loadu_si512(at);
}

// Each 128-bit lane of a times k folded onto b (a three-way XOR).
JX_CLMUL512 inline __m512i fold512(__m512i a, __m512i k, __m512i b) {
    const __m512i low = _mm512_clmulepi64_epi128(a, k, 0x00);
    const __m512i high = _mm512_clmulepi64_epi128(a, k, 0x11);
    return _mm512_ternarylogic_epi64(low, high, b, 0x96);
}

JX_CLMUL512 inline __m512i constants512(foldConstants k) {
    // The zero-masked forms: g++ 12 warns on the plain ones' deliberately undefined fill.
    return _mm512_maskz_broadcast_i32x4(0xFFFF, constants(k));
}

// As foldBy128, four times as wide: 256 bytes a step in four registers of four lanes. Length is
// a multiple of 16, at least 256.
JX_CLMUL512 uint32_t foldBy512(const uint8_t* p, size_t length, uint32_t value) {
    const __m512i k2048 = constants512(kFold2048);
    const __m512i k512 = constants512(kFold512);
    __m512i z1 =
        _mm512_xor_si512(load512(p), _mm512_zextsi128_si512(_mm_cvtsi32_si128(int(value))));
    __m512i z2 = load512(p + 64);
    __m512i z3 = load512(p + 128);
    __m512i z4 = load512(p + 192);
    p += 256;
    length -= 256;
    for (; length >= 256; p += 256, length -= 256) {
        z1 = fold512(z1, k2048, load512(p));
        z2 = fold512(z2, k2048, load512(p + 64));
        z3 = fold512(z3, k2048, load512(p + 128));
        z4 = fold512(z4, k2048, load512(p + 192));
    }
    z1 = fold512(z1, k512, z2);
    z1 = fold512(z1, k512, z3);
    z1 = fold512(z1, k512, z4);
    for (; length >= 64; p += 64, length -= 64)
        z1 = fold512(z1, k512, load512(p));
    const __m128i k128 = constants(kFold128);
    __m128i x1 = _mm512_maskz_extracti32x4_epi32(0xF, z1, 0);
    x1 = fold(x1, k128, _mm512_maskz_extracti32x4_epi32(0xF, z1, 1));
    x1 = fold(x1, k128, _mm512_maskz_extracti32x4_epi32(0xF, z1, 2));
    x1 = fold(x1, k128, _mm512_maskz_extracti32x4_epi32(0xF, z1, 3));
    return finishFold(x1, p, length);
}

CCrc32::Path detectedPath() {
    static const CCrc32::Path path = [] {
        __builtin_cpu_init();
        if (!__builtin_cpu_supports("pclmul") || !__builtin_cpu_supports("sse4.1"))
            return CCrc32::Path::table;
        if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("vpclmulqdq"))
            return CCrc32::Path::fold512;
        return CCrc32::Path::fold128;
    }();
    return path;
}
#else
CCrc32::Path detectedPath() {
    return CCrc32::Path::table;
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
    addBufferBy(Path::fold512, bytes, length);
}

void CCrc32::addBufferBy(Path path, const void* bytes, size_t length) {
    if (!bytes)
        return;
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    if (table == kStandardTable.data()) {
#if defined(__x86_64__)
        // Short buffers, most of a network message's, do not ask the processor.
        const Path usable = length >= 64 ? std::min(path, detectedPath()) : Path::table;
        if (usable != Path::table) {
            const size_t whole = length & ~size_t(15);
            value = usable == Path::fold512 && whole >= 256 ? foldBy512(p, whole, value)
                                                            : foldBy128(p, whole, value);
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

CCrc32::Path CCrc32::fastestPath() {
    return detectedPath();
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
