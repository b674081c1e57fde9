// The music: songs for the stream, and the stream itself; the speech queue. Declared here as far
// as the shell uses them; their code comes with the audio.
#pragma once

#include <cstdint>

class musicPlayer {
  public:
    static void playSong(const char* fileName);
    // The music engine's private window message.
    static void onEngineMessage();
    // The interactive music's intensity state, 1..3.
    static void setIntensity(int32_t level);
};

class streamOutput {
  public:
    static void stop();
    static void restart();
    // 0..1.
    static void setVolume(float volume);
};

// The speech queue plays its next sample when free; the announcer checks its channels; the
// level-start speech is queued.
void playNextSpeech();
void checkSpeechChannels();
void queueLevelStartSpeech();
