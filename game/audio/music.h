// The music: songs for the stream, and the stream itself; the speech queue. Declared here as far
// as the shell uses them; their code comes with the audio.
#pragma once

class musicPlayer {
  public:
    static void playSong(const char* fileName);
    // The music engine's private window message.
    static void onEngineMessage();
};

class streamOutput {
  public:
    static void stop();
    static void restart();
    // 0..1.
    static void setVolume(float volume);
};

// The announcer checks its channels; the level-start speech is queued.
void checkSpeechChannels();
void queueLevelStartSpeech();
