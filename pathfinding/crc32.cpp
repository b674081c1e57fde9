// CCrc32: table-driven CRC-32 over a reflected polynomial.
#include "crc32.h"

#include <array>
#include <new>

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

} // namespace

CCrc32::CCrc32() : value(0xFFFFFFFFu), ownsTable(false), table(kStandardTable.data()) {}

CCrc32::~CCrc32() {
    if (ownsTable)
        delete[] table;
}

void CCrc32::addLong(uint32_t v) {
    for (int i = 0; i < 4; ++i)
        addByte(uint8_t(v >> (8 * i)));
}

void CCrc32::addBuffer(const void* bytes, size_t length) {
    if (!bytes)
        return;
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    if (table == kStandardTable.data()) {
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
