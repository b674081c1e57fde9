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
