// CCrc32 against the check value and zlib's crc32, tables built from polynomials and exponents,
// and the hidden copy that other deliverables compile in.
#include "crc32.h"

#include <gtest/gtest.h>

#include <cstring>
#include <dlfcn.h>
#include <random>
#include <string>
#include <vector>
#include <zlib.h>

namespace {

uint32_t finished(const CCrc32& crc) {
    return ~crc.getValue();
}

uint32_t zlibCrc(const std::vector<uint8_t>& bytes) {
    return uint32_t(crc32(0L, bytes.data(), uInt(bytes.size())));
}

} // namespace

TEST(Crc32, CheckValueOfTheNineDigits) {
    CCrc32 crc;
    EXPECT_EQ(crc.getValue(), 0xFFFFFFFFu);
    crc.addBuffer("123456789", 9);
    EXPECT_EQ(finished(crc), 0xCBF43926u);
}

TEST(Crc32, RandomBuffersEqualZlibAlsoWhenFedInPieces) {
    std::mt19937 gen(20240611u);
    for (size_t length :
         {size_t(0), size_t(1), size_t(3), size_t(4), size_t(255), size_t(4096), size_t(100003)}) {
        std::vector<uint8_t> bytes(length);
        for (uint8_t& b : bytes)
            b = uint8_t(gen());
        CCrc32 whole;
        whole.addBuffer(bytes.data(), bytes.size());
        EXPECT_EQ(finished(whole), zlibCrc(bytes)) << length;

        CCrc32 pieces;
        size_t at = 0;
        while (at < length) {
            const size_t n = std::min<size_t>(length - at, gen() % 97);
            pieces.addBuffer(bytes.data() + at, n);
            at += n;
        }
        EXPECT_EQ(pieces.getValue(), whole.getValue()) << length;
    }
}

// Long buffers take the folding path (64 bytes a step, then 16, then the table for the rest):
// every length around those steps and every alignment of the start.
TEST(Crc32, LongBuffersAtEveryAlignmentEqualZlib) {
    std::mt19937 gen(7u);
    std::vector<uint8_t> bytes(1100);
    for (uint8_t& b : bytes)
        b = uint8_t(gen());
    for (size_t length : {63, 64, 65, 79, 80, 127, 128, 143, 1000, 1024}) {
        for (size_t offset = 0; offset < 16; ++offset) {
            const std::vector<uint8_t> part(bytes.begin() + std::ptrdiff_t(offset),
                                            bytes.begin() + std::ptrdiff_t(offset + length));
            CCrc32 crc;
            crc.addBuffer(bytes.data() + offset, length);
            EXPECT_EQ(finished(crc), zlibCrc(part)) << length << " at " << offset;
        }
    }
    // A register that is not the starting value is carried into the fold.
    CCrc32 prefixed;
    prefixed.addBuffer(bytes.data(), 5);
    prefixed.addBuffer(bytes.data() + 5, 1000);
    EXPECT_EQ(finished(prefixed),
              zlibCrc(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 1005)));
}

namespace {

// The paths this processor has (the table always).
std::vector<CCrc32::Path> availablePaths() {
    std::vector<CCrc32::Path> paths;
    for (CCrc32::Path p : {CCrc32::Path::table, CCrc32::Path::fold128, CCrc32::Path::fold512})
        if (p <= CCrc32::fastestPath())
            paths.push_back(p);
    return paths;
}

// A bit at a time, nothing shared with the class.
uint32_t bitwiseCrc(const uint8_t* bytes, size_t length) {
    uint32_t r = 0xFFFFFFFFu;
    for (size_t i = 0; i < length; ++i) {
        r ^= bytes[i];
        for (int k = 0; k < 8; ++k)
            r = (r & 1u) ? (r >> 1) ^ 0xEDB88320u : r >> 1;
    }
    return ~r;
}

uint32_t crcBy(CCrc32::Path path, const uint8_t* bytes, size_t length) {
    CCrc32 crc;
    crc.addBufferBy(path, bytes, length);
    return finished(crc);
}

std::vector<uint8_t> randomBytes(size_t length, uint32_t seed) {
    std::mt19937 gen(seed);
    std::vector<uint8_t> bytes(length);
    for (uint8_t& b : bytes)
        b = uint8_t(gen());
    return bytes;
}

} // namespace

// Each path over every length up to 300 (the table's tail after 16-byte blocks, the 64-byte and
// 256-byte steps and their edges) at every alignment of the start, against a bitwise CRC and
// zlib; then a few long ones.
TEST(Crc32, EveryPathAtEveryLengthAndAlignmentEqualsTheBitwiseCrc) {
    const std::vector<uint8_t> bytes = randomBytes(100003 + 16, 11u);
    for (CCrc32::Path path : availablePaths()) {
        for (size_t offset = 0; offset < 16; ++offset) {
            const uint8_t* at = bytes.data() + offset;
            for (size_t length = 0; length <= 300; ++length) {
                const uint32_t expected = bitwiseCrc(at, length);
                ASSERT_EQ(crcBy(path, at, length), expected)
                    << int(path) << ": " << length << " at " << offset;
                ASSERT_EQ(uint32_t(crc32(0L, at, uInt(length))), expected) << length;
            }
            for (size_t length : {511, 512, 1024 + 48, 1536, 4096 + 13, 24000, 100003})
                ASSERT_EQ(crcBy(path, at, length), uint32_t(crc32(0L, at, uInt(length))))
                    << int(path) << ": " << length << " at " << offset;
        }
    }
}

// A running register carried into a fold: every split of a buffer into two calls, and into
// three at uneven points.
TEST(Crc32, EveryPathCarriesTheRegisterAcrossCalls) {
    const std::vector<uint8_t> bytes = randomBytes(700, 12u);
    const uint32_t expected = zlibCrc(bytes);
    for (CCrc32::Path path : availablePaths()) {
        for (size_t split = 0; split <= bytes.size(); ++split) {
            CCrc32 crc;
            crc.addBufferBy(path, bytes.data(), split);
            crc.addBufferBy(path, bytes.data() + split, bytes.size() - split);
            ASSERT_EQ(finished(crc), expected) << int(path) << " split at " << split;
        }
        for (size_t first : {1, 3, 63, 65, 255, 257}) {
            CCrc32 crc;
            crc.addBufferBy(path, bytes.data(), first);
            crc.addBufferBy(path, bytes.data() + first, 300);
            crc.addBufferBy(path, bytes.data() + first + 300, bytes.size() - first - 300);
            EXPECT_EQ(finished(crc), expected) << int(path) << " from " << first;
        }
    }
}

// Uniform data: all-zero blocks leave the starting register alone to fold through, all-one
// blocks set every bit of every lane.
TEST(Crc32, EveryPathOverAllZeroAndAllOneBytes) {
    for (uint8_t fill : {uint8_t(0x00), uint8_t(0xFF)}) {
        for (size_t length : {64, 80, 256, 272, 1000, 4096}) {
            const std::vector<uint8_t> bytes(length, fill);
            for (CCrc32::Path path : availablePaths())
                EXPECT_EQ(crcBy(path, bytes.data(), length), zlibCrc(bytes))
                    << int(path) << ": " << length << " of " << int(fill);
        }
    }
}

TEST(Crc32, EmptyBufferChangesNothing) {
    CCrc32 crc;
    crc.addBuffer("", 0);
    crc.addBuffer(nullptr, 0);
    EXPECT_EQ(crc.getValue(), 0xFFFFFFFFu);
}

TEST(Crc32, AddLongFeedsTheLowByteFirst) {
    for (uint32_t v : {0u, 1u, 0x12345678u, 0x80000000u, 0xFFFFFFFFu, 0xDEADBEEFu}) {
        const uint8_t bytes[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
        CCrc32 a;
        a.addLong(v);
        CCrc32 b;
        b.addBuffer(bytes, 4);
        EXPECT_EQ(a.getValue(), b.getValue()) << std::hex << v;
        // The same through an own table of the standard polynomial (a byte at a time).
        CCrc32 c;
        ASSERT_FALSE(c.initFromPolynomial(0xEDB88320u));
        c.addLong(v);
        EXPECT_EQ(c.getValue(), a.getValue()) << std::hex << v;
    }
    // Following other bytes, on a running register.
    CCrc32 a;
    a.addBuffer("12345", 5);
    a.addLong(0x39383736u);
    EXPECT_EQ(finished(a), 0xCBF43926u);
}

TEST(Crc32, TheFourteenExponentsGiveTheStandardTable) {
    const uint8_t exponents[] = {0, 1, 2, 4, 5, 7, 8, 10, 11, 12, 16, 22, 23, 26};
    CCrc32 crc;
    ASSERT_FALSE(crc.initFromExponents(14, exponents));
    EXPECT_NE(crc.getTable(), CCrc32::standardTable());
    EXPECT_EQ(std::memcmp(crc.getTable(), CCrc32::standardTable(), 256 * sizeof(uint32_t)), 0);
    crc.addBuffer("123456789", 9);
    EXPECT_EQ(finished(crc), 0xCBF43926u);
    // Spot checks of the well-known table.
    EXPECT_EQ(CCrc32::standardTable()[0], 0u);
    EXPECT_EQ(CCrc32::standardTable()[1], 0x77073096u);
    EXPECT_EQ(CCrc32::standardTable()[128], 0xEDB88320u);
    EXPECT_EQ(CCrc32::standardTable()[255], 0x2D02EF8Du);
}

TEST(Crc32, ExponentsAreTakenModulo32) {
    const uint8_t plain[] = {0, 1, 2, 4, 5, 7, 8, 10, 11, 12, 16, 22, 23, 26};
    const uint8_t wrapped[] = {32, 33, 2, 36, 5, 7, 8, 10, 11, 12, 16, 22, 23, 250};
    CCrc32 a;
    CCrc32 b;
    ASSERT_FALSE(a.initFromExponents(14, plain));
    ASSERT_FALSE(b.initFromExponents(14, wrapped));
    EXPECT_EQ(std::memcmp(a.getTable(), b.getTable(), 256 * sizeof(uint32_t)), 0);
}

TEST(Crc32, OtherPolynomialAndTheRunningValueIsKept) {
    // CRC-32C (Castagnoli), reflected: its check value is 0xE3069283.
    CCrc32 c;
    ASSERT_FALSE(c.initFromPolynomial(0x82F63B78u));
    c.addBuffer("123456789", 9);
    EXPECT_EQ(finished(c), 0xE3069283u);

    // A table change in the middle does not restart the register.
    CCrc32 mixed;
    mixed.addBuffer("1234", 4);
    const uint32_t before = mixed.getValue();
    ASSERT_FALSE(mixed.initFromPolynomial(0xEDB88320u));
    EXPECT_EQ(mixed.getValue(), before);
    mixed.addBuffer("56789", 5);
    EXPECT_EQ(finished(mixed), 0xCBF43926u);
    // A second own table replaces the first (the sanitizer sees any leak).
    ASSERT_FALSE(mixed.initFromPolynomial(0x82F63B78u));
}

TEST(Crc32, NullExponentListFails) {
    CCrc32 crc;
    EXPECT_TRUE(crc.initFromExponents(3, nullptr));
    EXPECT_EQ(crc.getTable(), CCrc32::standardTable());
}

TEST(Crc32, CompiledInCopyIsHiddenAndAgrees) {
    const std::string probePath = std::string(JX_STAGE_DIR) + "/" + WAYSMITH_CRC32_PROBE;
    void* module = dlopen(probePath.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    using Probe = uint32_t (*)(const void*, size_t);
    auto probe = reinterpret_cast<Probe>(dlsym(module, "probeCrc32"));
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe("123456789", 9), 0xCBF43926u);
    // The module's own copy exports nothing of the class, while the library exports it.
    for (const char* symbol : {"_ZN6CCrc32C1Ev", "_ZN6CCrc32D1Ev", "_ZN6CCrc327addLongEj",
                               "_ZN6CCrc329addBufferEPKvm"}) {
        EXPECT_EQ(dlsym(module, symbol), nullptr) << symbol;
        EXPECT_NE(dlsym(RTLD_DEFAULT, symbol), nullptr) << symbol;
    }
    dlclose(module);
}
