// CCrc32: the CRC-32 that network messages, routes and the world-state checksum share. The
// running value starts at 0xFFFFFFFF and is never complemented here: a finished checksum is
// ~getValue(), the usual CRC-32 (IEEE 802.3, reflected).
//
// The class is compiled into several deliverables. Where it is not the library's own
// (JX_CRC32_HIDDEN, set by the jx_add_crc32 CMake function) its symbols stay inside the
// deliverable, so that the copies never clash.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(JX_CRC32_HIDDEN)
#define JX_CRC32_VISIBILITY __attribute__((visibility("hidden")))
#else
#define JX_CRC32_VISIBILITY __attribute__((visibility("default")))
#endif

class JX_CRC32_VISIBILITY CCrc32 {
  public:
    // Standard table, value 0xFFFFFFFF, owns nothing.
    CCrc32();
    // An own table has one owner: copying is not offered.
    CCrc32(const CCrc32&) = delete;
    CCrc32& operator=(const CCrc32&) = delete;
    ~CCrc32();

    void addByte(uint8_t b) { value = table[(value ^ b) & 0xFFu] ^ (value >> 8); }
    // The four bytes of v, least significant first.
    void addLong(uint32_t v);
    void addBuffer(const void* bytes, size_t length);

    // How the standard polynomial takes a long buffer: eight bytes a table step, or folded by
    // carry-less multiplication 128 or 512 bits wide. Every path gives the same register.
    enum class Path { table, fold128, fold512 };
    // The widest the processor has; addBuffer takes it.
    static Path fastestPath();
    // addBuffer by the given path, or by the fastest one where the processor lacks it: the
    // tests keep each path covered whatever machine they run on.
    void addBufferBy(Path path, const void* bytes, size_t length);

    // Builds an own table for a reflected polynomial; true on failure (no memory), false on
    // success. The running value is kept.
    bool initFromPolynomial(uint32_t polynomial);
    // The reflected polynomial with bit 31 - (e mod 32) set for each exponent e; then as
    // initFromPolynomial. A null list with a positive count fails.
    bool initFromExponents(int count, const uint8_t* exponents);

    // Fills 256 entries for a reflected polynomial.
    static void buildTable(uint32_t polynomial, uint32_t* table);
    // The table of 0xEDB88320 that every instance starts with.
    static const uint32_t* standardTable();

    // The running register; callers complement it for the finished checksum.
    uint32_t getValue() const { return value; }
    const uint32_t* getTable() const { return table; }

  private:
    uint32_t value;
    bool ownsTable;
    const uint32_t* table;
};
