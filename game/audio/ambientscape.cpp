// ambientScape (see ambientscape.h).
#include "audio/ambientscape.h"

#include "audio/sfxtable.h"
#include "audio/soundsystem.h"
#include "oxrandom.h"

#include <algorithm>

#include "oxlockstep.h"

// Loads two lists of samples, then keeps one track looping while one-shots start at random
// intervals. setup fills the lists, and update, called once per frame, picks and starts sounds
// from them and passes volume changes on to the loop. The sample pointers hold for one session of
// the sound system, so update, stop and applyVolume compare sessions before they touch a sample.
ambientScape theAmbientScape;

namespace {

void loadAll(const char* const* names, uint32_t flags, std::vector<soundSample*>& into) {
    for (; names && *names; ++names)
        if (soundSample* sample = theSoundSystem.loadSample(*names, flags))
            into.push_back(sample);
}

} // namespace

void ambientScape::forgetStale() {
    if (session == theSoundSystem.getSession())
        return;
    // The pointers are dropped without releaseSample, because the samples went with their session.
    oneShots.clear();
    tracks.clear();
    currentOneShot = currentLoop = nullptr;
    appliedVolume = appliedMaster = -1.0f;
    session = theSoundSystem.getSession();
}

void ambientScape::setup(const char* const* oneShotNames, const char* const* trackNames) {
    if (!theSoundSystem.isInitialised())
        return;
    stop();
    uint32_t oneShotFlags = sndBufferCtrlVolume | sndBufferCtrlPositionNotify;
    if (!soundSoftwareOnly)
        oneShotFlags |= sndBufferLocDefer;
    loadAll(oneShotNames, oneShotFlags, oneShots);
    loadAll(trackNames, sndBufferCtrlVolume | sndBufferCtrlPositionNotify, tracks);
    nextTrack = 0;
    // setup overwrites both delays, so setDelays has to come after it.
    minimumDelay = 6000.0f;
    maximumDelay = 15000.0f;
}

void ambientScape::update(int64_t now, bool restart) {
    if (!theSoundSystem.isInitialised())
        return;
    forgetStale();
    if (restart || now > nextOneShotTime) {
        // With the delays from setup, a draw of 0.5 gives 6000 + 0.5 * 9000 = 10500 ms.
        const double pause =
            minimumDelay + double(sfxRandom.get(1.0f)) * double(maximumDelay - minimumDelay);
        nextOneShotTime = now + int64_t(pause);
        currentOneShot = nullptr;
    }
    if (!currentOneShot && !restart && !oneShots.empty()) {
        // Taking 0.001 off keeps a draw of 1 in range: with 4 samples it gives 3.999, so index 3.
        const auto pick = size_t(double(sfxRandom.get(1.0f)) * (double(oneShots.size()) - 0.001));
        currentOneShot = oneShots[std::min(pick, oneShots.size() - 1)];
        currentOneShot->play(volume, false);
    }
    if (!currentLoop && !tracks.empty()) {
        if (size_t(nextTrack) >= tracks.size())
            nextTrack = 0;
        currentLoop = tracks[size_t(nextTrack++)];
        currentLoop->play(volume, true);
    }
    applyVolume();
}

void ambientScape::stop() {
    // Has to come first, or releaseSample would get pointers to samples already deleted.
    forgetStale();
    appliedVolume = appliedMaster = -1.0f;
    for (soundSample* sample : oneShots)
        theSoundSystem.releaseSample(sample);
    for (soundSample* sample : tracks)
        theSoundSystem.releaseSample(sample);
    oneShots.clear();
    tracks.clear();
    currentOneShot = nullptr;
    currentLoop = nullptr;
}

void ambientScape::restartLoop() {
    currentLoop = nullptr;
    nextTrack = 0;
    appliedVolume = appliedMaster = -1.0f;
}

void ambientScape::setDelays(float minimum, float maximum) {
    minimumDelay = minimum;
    maximumDelay = maximum;
}

void ambientScape::applyVolume() {
    forgetStale();
    // One-shots keep the volume they started with; only the loop follows later changes.
    if ((volume == appliedVolume && soundMasterVolume == appliedMaster) || !currentLoop)
        return;
    currentLoop->setVolume(volume);
    appliedVolume = volume;
    appliedMaster = soundMasterVolume;
}

void ambientScape::setVolume(float volume_) {
    volume = std::min(volume_, 1.0f);
}
