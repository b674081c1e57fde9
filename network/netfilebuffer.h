// netCFileBuffer: a file (or a block of memory) on its way between machines: read whole and
// cut into chunks on the sending side, assembled from chunks on the receiving side.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

class netCFileBuffer {
  public:
    // A received file may be at most this large.
    static constexpr uint32_t kMaxReceivedSize = 64u << 20;

    netCFileBuffer() : netCFileBuffer(0, nullptr, 0) {}
    // Room for size bytes, cursor at the start, not complete.
    netCFileBuffer(int id, const char* name, int size);
    // A file announced by another machine: size bytes to come, room made as they arrive.
    static netCFileBuffer* announced(int id, const char* name, int size);
    netCFileBuffer(const netCFileBuffer& other) { *this = other; }
    netCFileBuffer& operator=(const netCFileBuffer& other);
    ~netCFileBuffer() = default;

    // Frees the data and clears every field.
    void destroy();
    // Reads the whole file (a game path); false, and empty, when it cannot be read whole.
    bool loadFile(int id, const char* name);
    // A copy of size bytes, complete; false for size 0 (or no bytes).
    bool loadMemory(int id, const char* name, const void* bytes, int size);
    // Writes nothing.
    bool saveFile(const char* name);

    int getSize() const { return size; }
    const char* getFilename() const { return name.c_str(); }
    int getFileId() const { return fileId; }
    // A received file's bytes may be read once this answers true (the receive thread fills it).
    bool isComplete() const { return complete.load(std::memory_order_acquire); }
    const uint8_t* getData() const { return data.empty() ? nullptr : data.data(); }
    // The bytes it has room for now (a received file: none until its first chunk, then all).
    size_t getHeldBytes() const { return data.capacity(); }

    // From the start: up to chunkSize bytes; the count.
    int getFirstChunk(void* destination, int chunkSize);
    // The next up to chunkSize bytes; 0 at the end.
    int getNextChunk(void* destination);
    // n bytes at the cursor; complete when the cursor reaches the end. False (and logged) when
    // complete already or they do not fit.
    bool putChunk(const void* bytes, int n);
    // n bytes of chunk `index` of chunkSize-byte chunks, at index x chunkSize, in whatever order
    // they come; complete when every chunk came. A chunk already here changes nothing. False
    // (and logged) when it lies outside the file or is not a whole chunk (the last may be
    // shorter).
    bool putChunkAt(uint32_t index, int chunkSize, const void* bytes, int n);

  private:
    // Makes the data reach `end` bytes (within size), room for the whole file made at once.
    void growTo(int64_t end);

    std::string name;
    int fileId = 0;
    std::vector<uint8_t> data;
    int size = 0;
    int cursor = 0;
    int chunkSize = 0;
    std::atomic<bool> complete{false};
    // Chunks received by index, for putChunkAt.
    std::vector<bool> received;
    uint32_t receivedCount = 0;
};
