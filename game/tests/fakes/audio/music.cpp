// Fake of the music and the speech queue (audio/music.h) until they land: calls go to the
// journal.
#include "audio/music.h"

#include "tests/fakes/audio/control.h"
#include "tests/support/journal.h"

#include <cstdio>
#include <string>

#include "oxlockstep.h"

void musicPlayer::playSong(const char* fileName) {
    jxtest::note(std::string("musicPlayer::playSong ") + fileName);
}

void musicPlayer::onEngineMessage() {
    jxtest::note("musicPlayer::onEngineMessage");
}

void musicPlayer::setIntensity(int32_t level) {
    jxtest::note("musicPlayer::setIntensity " + std::to_string(level));
}

void streamOutput::stop() {
    jxtest::note("streamOutput::stop");
}

void streamOutput::restart() {
    jxtest::note("streamOutput::restart");
}

void streamOutput::setVolume(float volume) {
    char text[64];
    std::snprintf(text, sizeof text, "streamOutput::setVolume %.3f", double(volume));
    jxtest::note(text);
}

void playNextSpeech() {
    jxtest::note("playNextSpeech");
}

void checkSpeechChannels() {
    jxtest::note("checkSpeechChannels");
}

void queueLevelStartSpeech() {
    jxtest::note("queueLevelStartSpeech");
}

namespace fakes::audio {
void reset() {}
} // namespace fakes::audio
