// The sound-effect table's playing state: channel owners, mission speech and the ambient scape
// it starts (see sfxtable.h).
#include "audio/ambientscape.h"
#include "audio/sfxtable.h"
#include "audio/soundsystem.h"
#include "shell/gametime.h"

#include <cstdio>
#include <string>
#include <vector>

#include "oxlockstep.h"

uint8_t sfxPlayEnabled = 1;
uint8_t sfx3DEnabled = 1;
uint8_t omegaInfectActive = 0;
sfxEntry* sfxChannelOwners[17] = {};
int64_t sfxAnnouncementStamps[4] = {};

namespace {

struct SpeechState {
    std::vector<std::string> missionSpeech;
    bool missionSpeechPending = false;
    bool scapeRunning = false;
    std::vector<std::string> scapeOneShots;
    std::string scapeLoop;
};

SpeechState& speech() {
    static SpeechState state;
    return state;
}

bool isPlaying(const sfxEntry* entry) {
    return entry && entry->sample && !entry->sample->isFinished();
}

void startScape(bool generic) {
    SpeechState& s = speech();
    const char* folder = generic ? "..\\sfx\\Generic\\WAV\\" : "..\\WorldData\\demo\\scape\\";
    s.scapeOneShots.clear();
    if (!generic) {
        for (int i = 1; i <= 12; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, i < 10 ? "s0%d.wav" : "s%d.wav", i);
            s.scapeOneShots.push_back(std::string(folder) + name);
        }
    }
    s.scapeLoop = std::string(folder) + "l01a.wav";
    std::vector<const char*> oneShots;
    for (const std::string& name : s.scapeOneShots)
        oneShots.push_back(name.c_str());
    oneShots.push_back(nullptr);
    const char* tracks[] = {s.scapeLoop.c_str(), nullptr};
    theAmbientScape.setup(oneShots.data(), tracks);
    theAmbientScape.update(gameClock.getTime(), true);
    s.scapeRunning = true;
}

} // namespace

bool isSpeechChannelBusy() {
    return isPlaying(sfxChannelOwners[1]) || isPlaying(sfxChannelOwners[2]) ||
           isPlaying(sfxChannelOwners[9]);
}

int playSfxEntry(sfxEntry* entry) {
    if (!entry || !entry->sample || !sfxPlayEnabled)
        return 0;
    if (!entry->sample->play(entry->volume, false))
        return 0;
    if (entry->channel >= 0 && entry->channel <= 16)
        sfxChannelOwners[entry->channel] = entry;
    return int(entry->sample->getDuration() * 1000.0f);
}

void sayMissionSpeech(const char* name) {
    if (!name)
        return;
    if (!theSoundSystem.hasTransientSamples() && !isSpeechChannelBusy()) {
        theSoundSystem.playSpeech(name);
        return;
    }
    speech().missionSpeech.emplace_back(name);
    speech().missionSpeechPending = true;
}

bool isMissionSpeechPending() {
    return speech().missionSpeechPending;
}

void updateSpeech(bool generic) {
    SpeechState& s = speech();
    if (!s.scapeRunning) {
        freeMissionSpeech();
        startScape(generic);
        return;
    }
    theAmbientScape.update(gameClock.getTime(), false);
    if (!s.missionSpeech.empty() && !theSoundSystem.hasTransientSamples() &&
        !isSpeechChannelBusy()) {
        theSoundSystem.playSpeech(s.missionSpeech.front().c_str());
        s.missionSpeech.erase(s.missionSpeech.begin());
    }
    if (s.missionSpeech.empty())
        s.missionSpeechPending = false;
}

void freeMissionSpeech() {
    speech().missionSpeech.clear();
}

void clearScapeNames() {
    SpeechState& s = speech();
    s.scapeOneShots.clear();
    s.scapeLoop.clear();
    s.missionSpeechPending = false;
}

void resetSfxChannels() {
    for (int64_t& stamp : sfxAnnouncementStamps)
        stamp = 0;
    omegaInfectActive = 0;
    speech().scapeRunning = false;
    freeMissionSpeech();
    theAmbientScape.stop();
    for (sfxEntry*& owner : sfxChannelOwners)
        owner = nullptr;
}

void resetSpeechStamps() {
    for (sfxEntry& entry : sfxTable)
        entry.nextTime = 0;
    freeMissionSpeech();
    theAmbientScape.stop();
    speech().scapeRunning = false;
}

void freeSfxState() {
    clearScapeNames();
    freeMissionSpeech();
    sfxTableDiscardBackup();
}
