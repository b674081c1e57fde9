// netCSystem: sending a file to everybody as FILESTART, numbered chunks and FILEEND, and
// assembling received ones.
#include "neterror.h"
#include "netsystem.h"

#include <cstring>
#include <optional>

bool netCSystem::sendFile(netCFileBuffer* buffer) {
    if (!buffer)
        return true;
    netFileStartMessage start;
    uint32_t length = netBuildFileStart(start, int16_t(fileCounter++), buffer->getFilename(),
                                        uint32_t(buffer->getSize()), uint32_t(buffer->getFileId()));
    sendGuaranteedDelivery(nullptr, &start, int(length), false);
    uint8_t chunk[netFileChunkSize];
    uint32_t index = 0;
    // A run of chunks is sent under one hold of the system's section and written together:
    // chunk by chunk, the section went back and forth with the receive thread (which each
    // chunk's completion woke), and every chunk cost a write and a wake-up on the other side.
    constexpr int kChunksPerRun = 64;
    for (int n = buffer->getFirstChunk(chunk, int(netFileChunkSize)); n > 0;) {
        Hold hold(*this);
        std::optional<npInterface::WriteBatch> batch;
        if (directPlay)
            batch.emplace(*directPlay);
        for (int i = 0; i < kChunksPerRun && n > 0; ++i, n = buffer->getNextChunk(chunk)) {
            netFileMessage m;
            length = netBuildFile(m, int16_t(fileCounter++), uint32_t(buffer->getFileId()), chunk,
                                  uint32_t(n), index++);
            sendGuaranteedDelivery(nullptr, &m, int(length), false);
        }
    }
    netFileEndMessage end;
    length = netBuildFileEnd(end, int16_t(fileCounter++), uint32_t(buffer->getFileId()));
    sendGuaranteedDelivery(nullptr, &end, int(length), false);
    return true;
}

netCFileBuffer* netCSystem::getFile(int index, bool remove) {
    std::lock_guard<std::mutex> lock(filesLock);
    if (index < 0 || index >= files.getSize())
        return nullptr;
    netCFileBuffer* f = files[index];
    if (remove)
        files.removeAt(index);
    return f;
}

int netCSystem::findFile(int id) {
    std::lock_guard<std::mutex> lock(filesLock);
    return indexOfFile(id);
}

int netCSystem::indexOfFile(int id) const {
    for (int i = 0; i < files.getSize(); ++i)
        if (files[i]->getFileId() == id)
            return i;
    return -1;
}

uint64_t netCSystem::pendingFileBytes() const {
    uint64_t bytes = 0;
    for (int i = 0; i < files.getSize(); ++i)
        if (!files[i]->isComplete())
            bytes += uint64_t(files[i]->getSize());
    return bytes;
}

void netCSystem::onFileStart(const uint8_t* message) {
    netFileStartMessage m;
    std::memcpy(&m, message, sizeof m);
    m.name[sizeof m.name - 1] = 0;
    const int id = int(m.id);
    std::lock_guard<std::mutex> lock(filesLock);
    if (indexOfFile(id) >= 0) {
        netCError::report("Duplicate file id in FileDataStart message for file %d", id);
        return;
    }
    if (m.size > netCFileBuffer::kMaxReceivedSize) {
        netCError::error("Refused file %d of %u bytes", id, m.size);
        return;
    }
    // Announced sizes cost nothing yet, but every file on its way may fill up: together they
    // stay within the limit.
    const uint64_t pending = pendingFileBytes();
    if (pending + m.size > fileLimit) {
        netCError::error("Refused file %d of %u bytes: %llu bytes of files are on their way", id,
                         m.size, (unsigned long long)pending);
        return;
    }
    files.add(netCFileBuffer::announced(id, m.name, int(m.size)));
}

void netCSystem::onFile(const uint8_t* message) {
    netFileMessage m;
    std::memcpy(&m, message, sizeof m);
    const int id = int(m.id);
    std::lock_guard<std::mutex> lock(filesLock);
    const int at = indexOfFile(id);
    if (at < 0) {
        netCError::report("Missing header for FileData message for file %d", id);
        return;
    }
    if (m.dataLength > netFileChunkSize ||
        !files[at]->putChunkAt(m.chunk, int(netFileChunkSize), m.data, int(m.dataLength)))
        netCError::report("FileBuffer overflow for file %d", id);
}

void netCSystem::onFileEnd(const uint8_t* message) {
    netFileEndMessage m;
    std::memcpy(&m, message, sizeof m);
    const int id = int(m.id);
    std::lock_guard<std::mutex> lock(filesLock);
    const int at = indexOfFile(id);
    if (at >= 0 && files[at]->isComplete())
        return;
    netCError::report("Unexpected FileDataEnd message for file %d", id);
}
