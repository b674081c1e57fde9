// The input recorder (see inputrecorder.h).
#include "ingame/inputrecorder.h"

#include "oxfile.h"
#include "shell/gametime.h"

#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "oxlockstep.h"

namespace {

// Holds one recording or one playback for the whole program and moves values between the game and
// a file. Recording appends each value behind its length; playback loads the file whole into
// memory and walks it with the read offset. The stamped and plain methods both go through
// appendRecord and readRecord, and isRecording and isPlaying decide which side, if either, is
// active. Values must be asked for in the order and sizes in which they were written, because a
// mismatch ends the playback.
struct recorderState {
    // Set while recording, and while a playback is being opened.
    std::unique_ptr<std::string> name;
    std::vector<uint8_t> image;
    int32_t imageSize = 0;
    int32_t readOffset = 0;
    uint8_t recording = 0;
    uint8_t loaded = 0;
    uint8_t open = 0;
    std::unique_ptr<oxCFile> file;
    uint8_t paused = 0;
};

recorderState state;

// The clock's source: each real-time step's frame time goes through recordTime.
class recorderClock : public tiCRecorder {
  public:
    int64_t recordTime(int64_t frameTime) override { return inputRecorder::recordTime(frameTime); }
};

// Static storage, so the pointer clockSource hands out stays valid while the program runs.
recorderClock clockSourceObject;
// The game update's module state.
uint8_t frameSync = 0;
// An int32, so the stamp recordStamped writes has the four-byte length waitFrame looks for.
int32_t currentFrame = 0;

// Clearing loaded makes isPlaying false, so later reads fall back to the live values; the pause
// and the frame sync are left as they are.
void endPlayback() {
    state.loaded = 0;
    state.image.clear();
    state.image.shrink_to_fit();
    state.imageSize = 0;
    state.readOffset = 0;
}

// The caller must know that four bytes remain at this offset. Assembling them one by one gives the
// same length on any host: 08 00 00 00 is 8.
uint32_t readLength(int32_t at) {
    uint8_t b[4];
    std::memcpy(b, state.image.data() + at, 4);
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

// What remains of the image from the read offset.
int64_t remaining() {
    // In 64 bits, so comparisons with a length near the uint32 limit cannot overflow.
    return int64_t(state.imageSize) - int64_t(state.readOffset);
}

} // namespace

bool inputRecorder::startRecording(const char* name) {
    if (state.name || !name)
        return false;
    state.name = std::make_unique<std::string>(name);
    state.file = std::make_unique<oxCFile>();
    if (!state.file->open(name, oxFILE_WRITE)) {
        state.file.reset();
        state.name.reset();
        return false;
    }
    // The closed file object is kept: isRecording requires it, and appendRecord reopens it by
    // name.
    state.file->close();
    state.recording = 1;
    return true;
}

bool inputRecorder::startPlayback(const char* name) {
    if (state.name || !name)
        return false;
    state.name = std::make_unique<std::string>(name);
    state.file = std::make_unique<oxCFile>();
    bool ok = state.file->open(name, oxFILE_READ);
    const int length = ok ? state.file->getLength() : -1;
    // Empty, unreadable, or beyond what an int32 counts: refused.
    ok = ok && length > 0 && length < INT_MAX;
    // Read into a local first, so a failed read leaves the image and offset already in the state
    // unchanged.
    std::vector<uint8_t> image;
    if (ok) {
        image.resize(size_t(length));
        ok = state.file->read(image.data(), length) == length;
    }
    if (state.file->isOpen())
        state.file->close();
    state.file.reset();
    state.name.reset();
    if (!ok)
        return false;
    state.image = std::move(image);
    state.imageSize = length;
    state.readOffset = 0;
    state.recording = 0;
    state.loaded = 1;
    return true;
}

void inputRecorder::stop() {
    state.file.reset();
    state.name.reset();
    state.image.clear();
    state.image.shrink_to_fit();
    state.imageSize = 0;
    state.readOffset = 0;
    state.recording = state.loaded = state.open = state.paused = 0;
    frameSync = 0;
    currentFrame = 0;
}

bool inputRecorder::isRecording() {
    return !state.open && state.recording == 1 && state.file && state.name && !state.paused;
}

bool inputRecorder::isPlaying() {
    return state.recording == 0 && state.loaded && !state.paused;
}

void inputRecorder::setPaused(bool paused) {
    state.paused = paused ? 1 : 0;
}

bool inputRecorder::isPaused() {
    return state.paused != 0;
}

void inputRecorder::setFrameSync(bool on, int32_t frame) {
    frameSync = on ? 1 : 0;
    currentFrame = frame;
}

bool inputRecorder::isFrameSync() {
    return frameSync != 0;
}

int32_t inputRecorder::getFrame() {
    return currentFrame;
}

bool inputRecorder::appendRecord(const void* bytes, uint32_t length) {
    // Room is left for the prefix, so length plus 4 still fits an int.
    if (!isRecording() || (!bytes && length != 0) || length > uint32_t(INT_MAX - 4))
        return false;
    oxCFile& f = *state.file;
    if (!f.open(state.name->c_str(), oxFILE_READWRITE))
        return false;
    // Positioned at the end so that earlier records survive. A failed step skips the later ones,
    // and the file is closed either way.
    const int end = f.getLength();
    bool ok = end >= 0 && f.setPos(end);
    const uint8_t prefix[4] = {uint8_t(length), uint8_t(length >> 8), uint8_t(length >> 16),
                               uint8_t(length >> 24)};
    ok = ok && f.write(prefix, 4) == 4;
    ok = ok && (length == 0 || f.write(bytes, int(length)) == int(length));
    f.close();
    return ok;
}

uint32_t inputRecorder::readRecord(void* destination, uint32_t expected) {
    if (!isPlaying())
        return 0;
    // The order matters: the bytes left are checked before readLength touches the prefix. With 8
    // expected, 12 bytes must be left, and the offset then moves by 12.
    if (remaining() < 4 + int64_t(expected) || readLength(state.readOffset) != expected ||
        (!destination && expected != 0)) {
        endPlayback();
        return 0;
    }
    if (expected != 0)
        std::memcpy(destination, state.image.data() + state.readOffset + 4, expected);
    state.readOffset += 4 + int32_t(expected);
    return expected;
}

bool inputRecorder::waitFrame(int32_t frame) {
    if (!isPlaying())
        return false;
    if (remaining() < 4) {
        endPlayback();
        return false;
    }
    const uint32_t length = readLength(state.readOffset);
    if (length == 0 || int64_t(length) > remaining() - 4) {
        endPlayback();
        return false;
    }
    if (length != 4)
        return false;
    int32_t stamp = 0;
    std::memcpy(&stamp, state.image.data() + state.readOffset + 4, 4);
    if (stamp < frame)
        return false;
    state.readOffset += 8;
    return true;
}

uint32_t inputRecorder::peekLength() {
    if (!isPlaying() || remaining() < 4)
        return 0;
    return readLength(state.readOffset);
}

// The frame sync is tested first: while it is on, clock steps are neither recorded nor consumed,
// so the stream holds none for those frames.
int64_t inputRecorder::recordTime(int64_t value) {
    if (frameSync)
        return 0;
    if (isPlaying()) {
        int64_t recorded = 0;
        return readRecord(&recorded, sizeof recorded) == sizeof recorded ? recorded : 0;
    }
    if (isRecording())
        appendRecord(&value, sizeof value);
    return 0;
}

bool inputRecorder::playStamped(void* value, uint32_t length) {
    if (!isPlaying())
        return false;
    // The stamp is taken before the value, in the order recordStamped writes them; a refused stamp
    // leaves the value unread.
    if (frameSync && !waitFrame(currentFrame))
        return false;
    return readRecord(value, length) == length;
}

void inputRecorder::recordStamped(const void* value, uint32_t length) {
    if (!isRecording())
        return;
    if (frameSync)
        appendRecord(&currentFrame, sizeof currentFrame);
    appendRecord(value, length);
}

bool inputRecorder::playValue(void* value, uint32_t length) {
    return isPlaying() && readRecord(value, length) == length;
}

void inputRecorder::recordValue(const void* value, uint32_t length) {
    if (isRecording())
        appendRecord(value, length);
}

int32_t inputRecorder::getReadOffset() {
    return state.readOffset;
}

int32_t inputRecorder::getImageSize() {
    return state.imageSize;
}

tiCRecorder* inputRecorder::clockSource() {
    return &clockSourceObject;
}
