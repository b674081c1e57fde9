// The sound-effect table's playing state: channel owners, mission speech and the ambient scape
// it starts (see sfxtable.h).
#include "audio/ambientscape.h"
#include "audio/sfxrows.h"
#include "audio/sfxtable.h"
#include "audio/soundsystem.h"
#include "catalogue/objinfo.h"
#include "gui/gameoptions.h"
#include "players/gameplayers.h"
#include "players/player.h"
#include "shell/gametime.h"
#include "shell/jx.h"
#include "world/gameobject.h"

#include <string>
#include <vector>

#include "neterror.h"
#include "oxlockstep.h"

// Turns a row number or group id into a playing sound, or into a line for the speech queue. On the
// main path a request is resolved to a row, passes the advisor and channel checks, is loaded by
// loadSfxEntry and, once its sample has started, owns its channel until the sample finishes.
// Speech rows leave that path inside loadSfxEntry, which queues them instead of loading a sample.
// Mission speech waits in a list of its own, which updateSpeech hands over one name at a time; the
// same call starts and drives the ambient scape.
uint8_t sfxPlayEnabled = 1;
uint8_t sfx3DEnabled = 1;
uint8_t omegaInfectActive = 0;
// Indexed by channel. takeChannel also writes slot 0, but isChannelBusy starts at 1, so rows on
// channel 0 may overlap freely.
sfxEntry* sfxChannelOwners[17] = {};
int64_t sfxAnnouncementStamps[4] = {};

namespace {

struct SpeechState {
    std::vector<std::string> missionSpeech;
    // Stays set when freeMissionSpeech empties the list; updateSpeech lowers it once it finds the
    // list empty, and until then mayQueueSpeech refuses ordinary lines.
    bool missionSpeechPending = false;
    bool scapeRunning = false;
    // Kept here so that the pointers startScape takes from these strings stay valid after it
    // returns.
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

// The com files fill rows 346 to 584 of the built-in table, so this range runs from com002 to
// com239 and leaves com001 outside.
constexpr int32_t kFirstAdvisorLine = 347;
constexpr int32_t kLastAdvisorLine = 584;
constexpr int kFirstInterfaceChannel = 11;
constexpr int kLastInterfaceChannel = 16;
// A speech row is queued at most once in this many game frames.
constexpr int64_t kSpeechSpacingFrames = 5;

// The settings keep volumes as 0..127.
float settingsVolume(float (baseOptions::*getter)() const) {
    const gameOptions* settings = cJx::getSettings();
    return settings ? (settings->*getter)() / 127.0f : 1.0f;
}

// A row that can play: neither row 0, nor a group id, nor beyond the table.
sfxEntry* playableRow(int32_t row) {
    if (row <= 0 || row >= kSfxRows)
        return nullptr;
    return &sfxTable[row];
}

bool isChannelBusy(const sfxEntry& entry) {
    return entry.channel >= 1 && entry.channel <= 16 && isPlaying(sfxChannelOwners[entry.channel]);
}

// Needs a loaded sample, so it is called after a successful start. The result is the length in
// milliseconds (1.5 seconds give 1500), which playUnitResponse adds to the clock; the callers
// return 0 when nothing started.
int takeChannel(sfxEntry& entry) {
    if (entry.channel >= 0 && entry.channel <= 16)
        sfxChannelOwners[entry.channel] = &entry;
    return int(entry.sample->getDuration() * 1000.0f);
}

// A line refused here is dropped, not kept for later. The queue takes one ordinary line at a time,
// and waiting mission speech goes before it.
bool mayQueueSpeech(const sfxEntry& entry) {
    return theSoundSystem.isSpeechQueueEmpty() && !theSoundSystem.isQueuedSpeechInFlight() &&
           !theSoundSystem.hasTransientSamples() && !isMissionSpeechPending() &&
           !(entry.channel == 1 && omegaInfectActive) && isTrackingCamDone();
}

// The row without position at its volume, once the advisor, the channel and the loading allow.
int playPlain(int32_t row) {
    if (!isAdvisorFree(row))
        return 0;
    sfxEntry* entry = playableRow(row);
    if (!entry || isChannelBusy(*entry))
        return 0;
    // For a speech row a successful load means that the line was queued, and that path sets no
    // sample. The null check then returns 0, so a result of 0 does not prove silence.
    if (!loadSfxEntry(entry, false, false) || !entry->sample || !sfxPlayEnabled)
        return 0;
    if (!entry->sample->play(sfxRowVolume(*entry), false))
        return 0;
    return takeChannel(*entry);
}

void startScape(bool generic) {
    SpeechState& s = speech();
    const char* folder = generic ? kGenericScapeFolder : kGameScapeFolder;
    s.scapeOneShots.clear();
    if (!generic)
        for (int i = 1; i <= kScapeOneShots; ++i)
            s.scapeOneShots.push_back(folder + scapeOneShotFile(i));
    s.scapeLoop = std::string(folder) + kScapeLoopFile;
    // The pointers are gathered after the last name is stored, since growth of the string vector
    // can move short strings together with their characters. Twelve names give thirteen entries
    // with the closing null; the generic scape passes the null alone.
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

float sfxRowVolume(const sfxEntry& entry) {
    return settingsVolume(entry.speech ? &baseOptions::getSpeechVolume
                                       : &baseOptions::getSfxVolume) *
           entry.volume;
}

bool isSpeechChannelBusy() {
    // Channel 1 carries the com files, 2 the generic and unit voices, 9 the hero banks. Channel
    // 10, given to the scape's own rows, does not count.
    return isPlaying(sfxChannelOwners[1]) || isPlaying(sfxChannelOwners[2]) ||
           isPlaying(sfxChannelOwners[9]);
}

bool isAdvisorFree(int32_t row) {
    if (row < kFirstAdvisorLine || row > kLastAdvisorLine)
        return true;
    const player* local = getLocalPlayer();
    return !local || !local->isAdvisorInfected();
}

bool loadSfxEntry(sfxEntry* entry, bool positional, bool force) {
    if (!entry)
        return false;
    // Interface rows still load while a level loads or the tracking camera runs; other rows need
    // force for that.
    const bool interfaceRow =
        entry->channel >= kFirstInterfaceChannel && entry->channel <= kLastInterfaceChannel;
    if (!force && !interfaceRow && (cJxGamePlayers::isLoadingLevel() || isTrackingCamRunning()))
        return false;
    char path[260];
    if (!sfxEntryPath(*entry, path, sizeof path))
        return false;
    if (entry->speech) {
        if (!mayQueueSpeech(*entry))
            return false;
        const int64_t frame = gameClock.getFrameCount();
        if (entry->nextTime > frame)
            return false;
        const bool queued = theSoundSystem.queueSpeech(path, sfxRowVolume(*entry));
        // Stamped even when the queue refused the line: asked for at frame 100, the row is tried
        // again from frame 105 on.
        entry->nextTime = frame + kSpeechSpacingFrames;
        return queued;
    }
    if (theSoundSystem.requireSample(&entry->sample, path, entry->loadKind, positional,
                                     sfxRowVolume(*entry)))
        return true;
    // Without a sound device nothing loads, and that is no fault of the file.
    if (theSoundSystem.isInitialised())
        netCError::report("failed to load %s", path);
    return false;
}

int playSfxEntry(sfxEntry* entry) {
    if (!entry || !entry->sample || !sfxPlayEnabled)
        return 0;
    if (!entry->sample->play(entry->volume, false))
        return 0;
    return takeChannel(*entry);
}

int playInterfaceSound(int32_t row) {
    return playPlain(row);
}

int playSoundAt(int32_t row, float x, float y, float z) {
    if (!sfx3DEnabled)
        return playPlain(row);
    if (!isAdvisorFree(row))
        return 0;
    sfxEntry* entry = playableRow(row);
    if (!entry || isChannelBusy(*entry))
        return 0;
    if (!loadSfxEntry(entry, true, false) || !entry->sample)
        return 0;
    // Set again before the start, because the tuning file may have changed the row since its
    // sample was loaded. This happens even with playing switched off.
    entry->sample->setDistances(entry->minDistance, entry->maxDistance);
    if (!sfxPlayEnabled)
        return 0;
    entry->sample->setVolume(sfxRowVolume(*entry));
    if (!entry->sample->playOneShotAt(x, y, z))
        return 0;
    return takeChannel(*entry);
}

void playSplashAt(float x, float y, float z) {
    // Group 0x8002 holds rows 322 and 324 to 326, which are splash01 and splash03 to splash05.
    playSoundAt(resolveSfxId(0x8002), x, y, z);
}

namespace {

int playRowFor(int32_t row, game_object* object, bool positional) {
    if (!positional || !object)
        return playPlain(row);
    objpos at;
    object->getPosition(at);
    return playSoundAt(row, at.x, at.y, at.z);
}

// Firing of any object keeps its row quiet this long.
constexpr int64_t kFiringRowSpacingMs = 200;
constexpr int kFiringResponse = 4;
constexpr int kUnderAttackResponse = 5;
constexpr int kResponseKinds = 7;

} // namespace

int playSfxForObject(int32_t id, game_object* object, bool positional) {
    return playRowFor(resolveSfxId(id), object, positional);
}

// Firing and under attack are the limited kinds. With the clock at 10000 and a sound of 1500 ms,
// firing keeps this object from firing sounds until 11500 and its row from limited responses of
// other objects until 10200; under attack holds the row until 11500.
void playUnitResponse(int kind, game_object* object, bool positional) {
    if (!object || !object->info || !object->info->sounds || kind < 0 || kind >= kResponseKinds)
        return;
    const int64_t now = gameClock.getTime();
    if (kind == kFiringResponse && now < object->nextResponseTime)
        return;
    const auto id = int32_t(object->info->sounds->ids[kind]);
    const bool limited = kind == kFiringResponse || kind == kUnderAttackResponse;
    sfxEntry* row = nullptr;
    int length = 0;
    // A group's member is drawn inside resolveSfxId and is not known here, so row stays null and
    // gets no stamp; firing is then limited by the object's own stamp alone.
    if (id & kSfxGroupBit) {
        length = playSfxForObject(id, object, positional);
    } else {
        row = playableRow(id);
        if (!row || (limited && now < row->nextTime))
            return;
        length = playRowFor(id, object, positional);
    }
    if (kind == kFiringResponse) {
        // A length of 0, when nothing started, leaves the object's own stamp at the present time,
        // so that stamp does not delay the next try.
        object->nextResponseTime = now + length;
        if (row)
            row->nextTime = now + kFiringRowSpacingMs;
    } else if (kind == kUnderAttackResponse && row) {
        row->nextTime = now + length;
    }
}

void playQuickKeySound(int slot) {
    if (slot < 0 || slot >= 4)
        return;
    // An unassigned key holds -1, which playableRow turns into null.
    sfxEntry* entry = playableRow(sfxQuickKeys[slot]);
    if (entry && loadSfxEntry(entry, false, false))
        playSfxEntry(entry);
}

void sayMissionSpeech(const char* name) {
    if (!name)
        return;
    if (!theSoundSystem.hasTransientSamples() && !isSpeechChannelBusy()) {
        theSoundSystem.playSpeech(name);
        return;
    }
    // The list copies the name, so the caller's text need not outlive the call.
    speech().missionSpeech.emplace_back(name);
    speech().missionSpeechPending = true;
}

bool isMissionSpeechPending() {
    return speech().missionSpeechPending;
}

void updateSpeech(bool generic) {
    SpeechState& s = speech();
    if (!s.scapeRunning) {
        // The call that starts the scape also drops the names still waiting and returns, so
        // mission speech is served from the next call on.
        freeMissionSpeech();
        startScape(generic);
        return;
    }
    theAmbientScape.update(gameClock.getTime(), false);
    if (!s.missionSpeech.empty() && !theSoundSystem.hasTransientSamples() &&
        !isSpeechChannelBusy()) {
        theSoundSystem.playSpeech(s.missionSpeech.front().c_str());
        // Erased after the call, because the pointer given to playSpeech belongs to this string.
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

// Forgets the owners without touching their samples, so the channels count as free at once. With
// scapeRunning lowered, the next updateSpeech sets the scape up anew.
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

// A stamp from a clock that has since started over would lie ahead of it and keep the row quiet,
// hence the zeros. Channel owners and omegaInfectActive stay as they are.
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
