// Little-endian byte writing and bounds-checked reading, for the stand-in's frames and
// datagrams. A reader that runs past its end stays failed: callers check ok() once at the end.
#pragma once

#include "npguid.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class npByteWriter {
  public:
    explicit npByteWriter(std::vector<uint8_t>& out) : out_(out) {}
    void u8(uint8_t v) { out_.push_back(v); }
    void u16(uint16_t v);
    void u32(uint32_t v);
    void guid(const npGuid& g);
    void bytes(const void* data, size_t size);
    // A length byte and the text's bytes (at most 255 of them).
    void name(const char* text);
    size_t size() const { return out_.size(); }

  private:
    std::vector<uint8_t>& out_;
};

class npByteReader {
  public:
    npByteReader(const uint8_t* data, size_t size) : p_(data), left_(size) {}
    uint8_t u8();
    uint16_t u16();
    uint32_t u32();
    npGuid guid();
    // Copies `size` bytes; null or zero size just steps over them.
    void bytes(void* dst, size_t size);
    // A length byte and that many bytes into a zero-terminated field of `capacity` bytes. Fails
    // on a zero byte inside the name or one that does not fit.
    void name(char* dst, size_t capacity);
    const uint8_t* position() const { return p_; }
    size_t left() const { return left_; }
    bool ok() const { return ok_; }
    // True when everything was read and nothing is left over.
    bool done() const { return ok_ && left_ == 0; }

  private:
    bool take(size_t n);
    const uint8_t* p_;
    size_t left_;
    bool ok_ = true;
};
