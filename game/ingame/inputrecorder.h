// inputRecorder: records what the game reads of its keyboard and mouse, and the game clock's
// steps, to "c:\input.rec", and plays them back in place of the devices, so that a game plays
// again as it was played. One recorder for the program: its operations are class-wide.
//
// The file is a sequence of records, each a uint32 length (little-endian) and that many bytes of
// one value read, in the order the game reads them; nothing else. Every record is written by
// opening, appending and closing the file, so that a crash loses nothing recorded. A recording
// played back is outside data: each record is checked against what remains of the image, and the
// first that does not fit the read ends the playback; from then on every read is live.
#pragma once

#include <cstdint>

class tiCRecorder;

class inputRecorder {
  public:
    // The recording file of the game.
    static constexpr const char* kFileName = "c:\\input.rec";

    // Refused (false) while a name is set: a recording or a playback is being set up or runs.
    // The file is created (emptied) and closed again; each record reopens it.
    static bool startRecording(const char* name);
    // Reads the whole file into memory; refused when it cannot be opened or read whole, is
    // empty, or is larger than an int32 can count.
    static bool startPlayback(const char* name);
    // Forgets the name, the file and the image and clears every field.
    static void stop();
    static bool isRecording();
    static bool isPlaying();

    // While paused every device read is live and nothing is written.
    static void setPaused(bool paused);
    static bool isPaused();
    // Set by the game update every frame: frame stamps are written before stamped reads while
    // the sync is on.
    static void setFrameSync(bool on, int32_t frame);
    static bool isFrameSync();
    static int32_t getFrame();

    // When recording: the length and the bytes appended (the file opened and closed again);
    // true when written.
    static bool appendRecord(const void* bytes, uint32_t length);
    // When playing and the next record has exactly that length and lies whole in the image: its
    // bytes copied, the offset moved past it, the length answered. Otherwise the playback ends
    // and 0 is answered.
    static uint32_t readRecord(void* destination, uint32_t expected);
    // When playing: a stamp record (length 4) not below the frame is taken (true); another
    // length or a smaller stamp is left (false); no record, a length-0 record or one that does
    // not fit ends the playback (false).
    static bool waitFrame(int32_t frame);
    // The length of the record at the read offset; 0 when none or not playing.
    static uint32_t peekLength();
    // The game clock's frame time outside the frame sync: playing, the next 8-byte record (0
    // when none); recording, the value appended and 0. 0 otherwise.
    static int64_t recordTime(int64_t value);

    // The pattern of a stamped read of the devices. Playing: the stamp (in frame sync) and the
    // record of that size replace the read (true); false when either is missing, and the device
    // is read live. Recording: the stamp (in frame sync) and the value are appended.
    static bool playStamped(void* value, uint32_t length);
    static void recordStamped(const void* value, uint32_t length);
    // The same without a stamp.
    static bool playValue(void* value, uint32_t length);
    static void recordValue(const void* value, uint32_t length);

    // The game clock's frame-time source that asks recordTime.
    static tiCRecorder* clockSource();

    // Where the playback stands: the read offset and the image's size.
    static int32_t getReadOffset();
    static int32_t getImageSize();
};
