// netCFileBuffer: chunks out of and into a file's bytes.
#include "netfilebuffer.h"

#include "neterror.h"
#include "syspath.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// Holds one file's bytes and moves them in chunks. The load methods fill data whole and
// getFirstChunk and getNextChunk read it out through cursor; putChunk fills it in order through
// cursor, putChunkAt in whatever order, marking indexes in received. size is the promised length,
// and data may be shorter until growTo extends it. No method here locks, so callers keep changes
// to one buffer apart.
netCFileBuffer::netCFileBuffer(int id, const char* fileName, int fileSize)
    : name(fileName ? fileName : ""), fileId(id), size(fileSize > 0 ? fileSize : 0) {
    data.assign(size_t(size), 0);
}

netCFileBuffer& netCFileBuffer::operator=(const netCFileBuffer& other) {
    if (this == &other)
        return *this;
    name = other.name;
    fileId = other.fileId;
    data = other.data;
    size = other.size;
    cursor = other.cursor;
    chunkSize = other.chunkSize;
    // An atomic cannot be copied, so the assignment is written out by hand; a new field has to be
    // added here too, or copies and destroy() will miss it.
    complete.store(other.complete.load());
    received = other.received;
    receivedCount = other.receivedCount;
    return *this;
}

netCFileBuffer* netCFileBuffer::announced(int id, const char* fileName, int fileSize) {
    netCFileBuffer* b = new netCFileBuffer(id, fileName, 0);
    // Set after construction with size 0, so data stays empty and an announcement alone takes no
    // room for bytes.
    b->size = fileSize > 0 ? fileSize : 0;
    return b;
}

void netCFileBuffer::growTo(int64_t end) {
    if (end <= int64_t(data.size()))
        return;
    // The whole file's room at its first chunk: address space only, whose pages are taken as
    // chunks are written (the caller bounds what all announced files may take). Growing in steps
    // copied the bytes and faulted fresh pages in at every step, most of a transfer's time.
    if (end > int64_t(data.capacity()))
        data.reserve(size_t(std::max<int64_t>(size, end)));
    // A chunk that lands past the old end leaves zeros before it, which earlier chunks overwrite
    // when they come.
    data.resize(size_t(end), 0);
}

void netCFileBuffer::destroy() {
    *this = netCFileBuffer();
}

bool netCFileBuffer::loadFile(int id, const char* fileName) {
    destroy();
    std::string native;
    if (!fileName || !sys::mapPath(fileName, sys::PathUse::Read, native))
        return false;
    FILE* f = std::fopen(native.c_str(), "rb");
    if (!f)
        return false;
    std::vector<uint8_t> bytes;
    bool ok = std::fseek(f, 0, SEEK_END) == 0;
    const long length = ok ? std::ftell(f) : -1;
    // size is an int, so a longer file is refused; a failed ftell gives -1 and is refused as well.
    ok = ok && length >= 0 && length <= 0x7FFFFFFF && std::fseek(f, 0, SEEK_SET) == 0;
    if (ok) {
        bytes.resize(size_t(length));
        ok = std::fread(bytes.data(), 1, bytes.size(), f) == bytes.size();
    }
    std::fclose(f);
    if (!ok)
        return false;
    // The fields are filled only after a full read, so a failure leaves the buffer as destroy()
    // left it.
    data = std::move(bytes);
    size = int(data.size());
    fileId = id;
    name = fileName;
    return true;
}

bool netCFileBuffer::loadMemory(int id, const char* fileName, const void* bytes, int n) {
    destroy();
    if (n <= 0 || !bytes)
        return false;
    data.assign(static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + n);
    fileId = id;
    name = fileName ? fileName : "";
    size = n;
    complete = true;
    return true;
}

bool netCFileBuffer::saveFile(const char*) {
    return false;
}

int netCFileBuffer::getFirstChunk(void* destination, int chunk) {
    cursor = 0;
    chunkSize = chunk > 0 ? chunk : 0;
    return getNextChunk(destination);
}

int netCFileBuffer::getNextChunk(void* destination) {
    // With size 250 and chunkSize 100 the calls give 100, 100, 50 and then 0.
    const int n = std::min(size - cursor, chunkSize);
    if (n <= 0 || !destination)
        return 0;
    std::memcpy(destination, data.data() + cursor, size_t(n));
    cursor += n;
    return n;
}

bool netCFileBuffer::putChunk(const void* bytes, int n) {
    // cursor never passes size, so the subtraction cannot overflow where cursor + n could.
    if (complete || !bytes || n < 0 || n > size - cursor) {
        netCError::report("netCFileBuffer::putNextChunk() buffer overflow");
        return false;
    }
    growTo(int64_t(cursor) + n);
    std::memcpy(data.data() + cursor, bytes, size_t(n));
    cursor += n;
    if (cursor == size)
        complete = true;
    return true;
}

bool netCFileBuffer::putChunkAt(uint32_t index, int chunk, const void* bytes, int n) {
    // Rounds up: 250 bytes in chunks of 100 make 3 chunks, and index 2 starts at 200 and must
    // bring exactly 50 bytes.
    const uint32_t chunks = chunk > 0 ? uint32_t((int64_t(size) + chunk - 1) / chunk) : 0;
    const int64_t offset = int64_t(index) * chunk;
    const int64_t expected = index < chunks ? std::min<int64_t>(chunk, size - offset) : -1;
    if (!bytes || index >= chunks || n != expected) {
        netCError::report("netCFileBuffer::putNextChunk() buffer overflow");
        return false;
    }
    if (received.size() != chunks)
        received.assign(chunks, false);
    // A repeat is not counted again, which would raise complete too early, nor are bytes rewritten
    // that a reader may already be using.
    if (received[index])
        return true;
    growTo(offset + n);
    std::memcpy(data.data() + offset, bytes, size_t(n));
    received[index] = true;
    // The release pairs with the acquire in isComplete(): a thread that sees true also sees the
    // bytes copied above.
    if (++receivedCount == chunks)
        complete.store(true, std::memory_order_release);
    return true;
}
