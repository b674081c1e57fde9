// soundSystem and soundSample (see soundsystem.h).
#include "audio/soundsystem.h"

#include "audio/streamoutput.h"

#include "oxcrypt.h"
#include "oxfile.h"
#include "oxnode.h"
#include "sysdebug.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <string>

#include "oxlockstep.h"

// A factor in every soundVolumeToAttenuation result. Changing it does not touch buffers already
// set; they follow when their volume is next applied.
float soundMasterVolume = 1.0f;
// Chosen by init from the device's capabilities and cleared by shutdown. It affects cuttable and
// the placement flags in requireSample.
bool soundSoftwareOnly = false;
bool soundSystemReady = false;

// soundSample's methods use this one instance directly, including its lists, so samples depend on
// it for their whole life.
soundSystem theSoundSystem;

namespace {

constexpr uint32_t kPlayingCuttable = sndPlayTerminateByTime;

uint32_t read32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint16_t read16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}

void reportLoadFailure(const char* name) {
    const std::string line = std::string("failed to load ") + (name ? name : "") + " \n";
    sys::debugOutput(line.c_str());
}

// Duplicates may be cut by the device when it runs out of voices, unless it mixes in software.
uint32_t cuttable() {
    return soundSoftwareOnly ? 0 : kPlayingCuttable;
}

float distance(const sndVector& a, const sndVector& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Sets the buffer's volume unless it already has that attenuation.
void applyVolume(sndBuffer* buffer, float volume) {
    const int32_t wanted = soundVolumeToAttenuation(volume);
    int32_t current = 0;
    // A volume that cannot be read counts as different, so it is set rather than left unknown.
    if (!buffer->getVolume(current) || current != wanted)
        buffer->setVolume(wanted);
}

// Removes each copy of the value and does nothing when it is absent. The objects pointed to are
// not deleted.
template <typename T> void eraseAll(std::vector<T>& list, const T& value) {
    list.erase(std::remove(list.begin(), list.end(), value), list.end());
}

// A buffer whose status cannot be read counts as stopped, so the cleanup in update releases it
// instead of keeping it for good.
bool isPlaying(sndBuffer* buffer) {
    uint32_t status = 0;
    return buffer->getStatus(status) && (status & sndStatusPlaying);
}

} // namespace

// Maps a linear volume, times the master volume, to the device's logarithmic scale. The factor is
// close to 1000 / log10(2), so each halving costs about 1000 units: 0.5 gives -999.99996, which
// the cast cuts to -999. Results are kept between kQuietestAttenuation and 0.
int32_t soundVolumeToAttenuation(float volume) {
    const float v = soundMasterVolume * volume;
    if (v >= 1.0f)
        return 0;
    // Written as a negation so that a NaN also ends here, along with zero and negative volumes,
    // and never reaches the logarithm.
    if (!(v > 0.0f))
        return kQuietestAttenuation;
    const long double attenuation =
        std::log10(static_cast<long double>(v)) * static_cast<long double>(3321.927978515625f);
    if (attenuation <= kQuietestAttenuation)
        return kQuietestAttenuation;
    return int32_t(attenuation);
}

// ---- soundSample ---------------------------------------------------------------------------

bool soundSample::parseWave(const uint8_t* image, uint32_t bytes, sndFormat* format,
                            const uint8_t** data, uint32_t* dataBytes) {
    // Twelve bytes are the RIFF tag, the size and the WAVE tag; nothing may be read before that
    // length is known to be present.
    if (!image || bytes < 12 || std::memcmp(image, "RIFF", 4) != 0 ||
        std::memcmp(image + 8, "WAVE", 4) != 0)
        return false;
    // The walk ends at the RIFF size or the bytes at hand, whichever comes first.
    const uint64_t riffEnd = uint64_t(read32(image + 4)) + 8;
    const uint64_t end = std::min<uint64_t>(riffEnd, bytes);
    // The walk looks only for what the caller asked for and stops once it has it, so the first
    // matching chunk of a kind is the one used.
    bool needFormat = format != nullptr;
    bool needData = data != nullptr || dataBytes != nullptr;
    uint64_t at = 12;
    while ((needFormat || needData) && at + 8 <= end) {
        const uint8_t* chunk = image + at;
        const uint32_t size = read32(chunk + 4);
        const uint64_t body = at + 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0 && needFormat) {
            // Fourteen bytes hold the fields up to blockAlign. A chunk without the bit depth is
            // accepted here with 0 bits, which decodeWave then turns down.
            if (size < 14 || body + std::min<uint32_t>(size, 16) > end)
                return false;
            const uint8_t* f = image + body;
            format->formatTag = read16(f);
            format->channels = read16(f + 2);
            format->samplesPerSecond = read32(f + 4);
            format->avgBytesPerSecond = read32(f + 8);
            format->blockAlign = read16(f + 12);
            format->bitsPerSample = size >= 16 ? read16(f + 14) : 0;
            needFormat = false;
        } else if (std::memcmp(chunk, "data", 4) == 0 && needData) {
            // The bounds check applies only when the caller wants the samples. Someone asking for
            // the size alone can pass just the head of a file.
            if (data) {
                // The sound itself must lie wholly inside what was read.
                if (body + size > end)
                    return false;
                *data = image + body;
            }
            if (dataBytes)
                *dataBytes = size;
            needData = false;
        }
        // Chunks are padded to an even length: a body of 5 bytes is followed by one pad byte, so
        // the next header is 6 bytes after the body's start. The 64-bit position cannot wrap on a
        // huge size.
        at = body + size + (size & 1);
    }
    return !needFormat && !needData;
}

// Lowers the rate of 16-bit sound by averaging groups of whole frames, in place, and returns the
// new byte count. Other sound comes back unchanged. Writing in place works because group g is
// written to frame g, while later groups read from frame (g + 1) * factor on.
uint32_t soundSample::reduceRate(sndFormat& format, uint8_t* data, uint32_t dataBytes) {
    if (format.bitsPerSample != 16 || format.samplesPerSecond <= uint32_t(kOutputRate) ||
        format.blockAlign == 0 || format.channels == 0)
        return dataBytes;
    // The division drops the remainder, so a sound at 2.5 times kOutputRate gets factor 2 and ends
    // at 1.25 times that rate.
    const uint32_t factor = format.samplesPerSecond / uint32_t(kOutputRate);
    // The weight is slightly below 1 / factor. With the truncation below, two samples of 100
    // average to 99, and the result cannot leave the 16-bit range.
    const double weight = 0.9999999 / double(factor);
    const uint32_t channels = format.channels;
    const uint32_t frames = dataBytes / format.blockAlign;
    const uint32_t groups = frames / factor;
    for (uint32_t g = 0; g < groups; ++g) {
        for (uint32_t c = 0; c < channels; ++c) {
            double sum = 0.0;
            for (uint32_t k = 0; k < factor; ++k) {
                const uint8_t* in = data + (size_t(g) * factor + k) * format.blockAlign + c * 2;
                sum += double(int16_t(read16(in))) * weight;
            }
            const auto value = int16_t(std::trunc(sum));
            uint8_t* out = data + size_t(g) * format.blockAlign + c * 2;
            out[0] = uint8_t(uint16_t(value) & 0xFF);
            out[1] = uint8_t(uint16_t(value) >> 8);
        }
    }
    format.samplesPerSecond /= factor;
    format.avgBytesPerSecond /= factor;
    // Only whole frames that were written stay: the tail past them holds unreduced input.
    return groups * format.blockAlign;
}

// Finds, checks and reduces the sound inside image, rewriting it there if the rate is too high.
// The data pointer returned points into image, so the image must outlive its use.
bool soundSample::decodeWave(uint8_t* image, uint32_t bytes, sndFormat& format, uint8_t*& data,
                             uint32_t& dataBytes) {
    const uint8_t* wave = nullptr;
    if (!parseWave(image, bytes, &format, &wave, &dataBytes))
        return false;
    // Only plain PCM of one or two channels at 8 or 16 bits can be played.
    if (format.formatTag != 1 || (format.channels != 1 && format.channels != 2) ||
        (format.bitsPerSample != 8 && format.bitsPerSample != 16) || format.samplesPerSecond == 0 ||
        format.blockAlign != format.channels * format.bitsPerSample / 8)
        return false;
    // parseWave returns a const pointer; its offset gives the same place through the writable
    // image.
    data = image + (wave - image);
    // A partial frame at the end is dropped, so the buffer holds whole frames only.
    dataBytes -= dataBytes % format.blockAlign;
    dataBytes = reduceRate(format, data, dataBytes);
    // A sound with fewer frames than the reduction factor ends up empty and is refused as well.
    return dataBytes > 0;
}

// A failing step returns early and leaves the sample without a buffer, so whoever constructs one
// has to test isLoaded before using it, as makeSample does.
soundSample::soundSample(oxCFile& file, uint32_t flags, bool positionalSample, float volume_)
    : positional(positionalSample), volume(volume_) {
    name = file.getFilename() ? file.getFilename() : "";
    sndDevice* device = theSoundSystem.getDevice();
    if (!device || !file.isOpen())
        return;
    const int length = file.getLength();
    if (length < 12 || !file.setPos(0))
        return;
    std::vector<uint8_t> image(size_t(length), 0);
    if (file.read(image.data(), length) != length)
        return;
    // Decryption has to come before parsing, which needs the plain RIFF header, and it covers the
    // whole image.
    if (oxCFile::useEncryption())
        oxDecrypt(image.data(), length, -1);

    sndFormat format;
    uint8_t* samples = nullptr;
    uint32_t waveBytes = 0;
    if (!decodeWave(image.data(), uint32_t(length), format, samples, waveBytes))
        return;

    // Flags of 0 ask for the defaults. A caller that passes its own flags for a positional sample
    // has to include the 3D control flag, as requireSample does.
    if (flags == 0) {
        flags = sndBufferCtrlVolume | sndBufferLocDefer;
        if (positional)
            flags |= sndBufferCtrl3D | sndBufferMute3DAtMaxDistance;
    }
    bufferFlags = flags;
    bufferBytes = waveBytes;
    buffer = device->createBuffer(flags, waveBytes, &format);
    if (!buffer)
        return;
    void* first = nullptr;
    void* second = nullptr;
    uint32_t firstBytes = 0, secondBytes = 0;
    if (!buffer->lock(0, 0, &first, &firstBytes, &second, &secondBytes, sndLockEntireBuffer)) {
        buffer->release();
        buffer = nullptr;
        return;
    }
    // The smaller of the two sizes limits the copy, so it neither overruns the locked region nor
    // reads past the sound.
    std::memcpy(first, samples, std::min(firstBytes, waveBytes));
    buffer->unlock(first, firstBytes, second, secondBytes);
    // A positional sample is heard through its duplicates, which get their volume in startOneShot,
    // playInstance and moveInstance.
    if (!positional)
        buffer->setVolume(soundVolumeToAttenuation(volume));
    // Length in seconds, from the reduced format: 88200 bytes at 22050 frames a second and 4 bytes
    // a frame last 1 second.
    duration = float(waveBytes) / float(format.samplesPerSecond) / float(format.blockAlign);
}

soundSample::~soundSample() {
    for (sndBuffer* instance : instances) {
        // An instance must leave the paused list before its release, or resumeAll would play a
        // buffer that no longer exists.
        eraseAll(theSoundSystem.pausedInstances, instance);
        instance->release();
    }
    if (buffer)
        buffer->release();
    // Clears the owner's pointer, so requireSample can load the sound again later. The slot is
    // read and written here, so its storage has to last as long as the registration.
    if (registered) {
        auto& slots = theSoundSystem.registeredSlots;
        for (auto it = slots.begin(); it != slots.end(); ++it) {
            if (**it == this) {
                **it = nullptr;
                slots.erase(it);
                break;
            }
        }
    }
}

// Stores the volume for later duplicates and, for a sample that is not positional, applies it to
// the main buffer. When it returns false nothing has changed.
bool soundSample::setVolume(float volume_) {
    if (!theSoundSystem.isInitialised() || !buffer)
        return false;
    if (!positional)
        applyVolume(buffer, volume_);
    volume = volume_;
    return true;
}

// Plays the main buffer from its start, so a second call restarts the sound; overlapping copies
// need playOneShot.
bool soundSample::play(float volume_, bool loop) {
    if (!setVolume(volume_))
        return false;
    buffer->setCurrentPosition(0);
    return buffer->play(loop ? uint32_t(sndPlayLooping) : 0u);
}

void soundSample::stop() {
    if (!theSoundSystem.isInitialised() || !buffer)
        return;
    buffer->stop();
    buffer->setCurrentPosition(0);
}

// A sample without a buffer counts as finished, so the cleanup loops can delete it instead of
// waiting.
bool soundSample::isFinished() {
    return !theSoundSystem.isInitialised() || !buffer || !isPlaying(buffer);
}

// Takes ownership of the copy: on success update releases it once it has ended, on failure it is
// released here. The two one-shot lists run in parallel, so a null 3D entry is still pushed to
// keep the indices matched.
bool soundSample::startOneShot(sndBuffer* copy, snd3DBuffer* positional3D) {
    theSoundSystem.oneShots.push_back(copy);
    theSoundSystem.oneShots3D.push_back(positional3D);
    copy->stop();
    copy->setCurrentPosition(0);
    applyVolume(copy, volume);
    if (copy->play(cuttable()))
        return true;
    theSoundSystem.oneShots.pop_back();
    theSoundSystem.oneShots3D.pop_back();
    copy->release();
    return false;
}

bool soundSample::playOneShot() {
    if (!theSoundSystem.isInitialised() || !buffer)
        return false;
    sndBuffer* copy = theSoundSystem.device->duplicateBuffer(buffer);
    return copy && startOneShot(copy, nullptr);
}

bool soundSample::setVolumeAndPlayOneShot(float volume_) {
    return setVolume(volume_) && playOneShot();
}

bool soundSample::playOneShotAt(float x, float y, float z) {
    if (!theSoundSystem.isInitialised() || !buffer)
        return false;
    const sndVector at = theSoundSystem.scale(x, y, z);
    // Out of earshot is not a failure: nothing is created and the caller is told true.
    if (distance(at, theSoundSystem.listenerParams.position) > maxDistance)
        return true;
    sndBuffer* copy = theSoundSystem.device->duplicateBuffer(buffer);
    if (!copy)
        return false;
    snd3DBuffer* copy3D = copy->get3D();
    if (!copy3D) {
        // The copy is not in a list yet, so it has to be released on this path.
        copy->release();
        return false;
    }
    const float h = theSoundSystem.horizontalScale;
    copy3D->setPosition(at.x, at.y, at.z, sndApplyImmediate);
    copy3D->setMinDistance(minDistance * h, sndApplyImmediate);
    copy3D->setMaxDistance(maxDistance * h, sndApplyImmediate);
    return startOneShot(copy, copy3D);
}

// The distances are stored for duplicates made from now on. Instances that already exist keep the
// ones they were created with.
bool soundSample::setDistances(float minimum, float maximum) {
    if (!positional || !buffer)
        return false;
    if (!buffer3D)
        buffer3D = buffer->get3D();
    minDistance = minimum;
    maxDistance = maximum;
    return true;
}

void soundSample::setMinSpacing(float spacing) {
    minSpacing = spacing;
}

// A handle is kFirstInstanceHandle plus the position in instances. The lower bound is tested first
// because the unsigned subtraction would otherwise wrap. Handles stay valid because entries are
// not removed while the sample lives.
int soundSample::instanceIndex(uint32_t handle) const {
    if (handle < kFirstInstanceHandle || handle - kFirstInstanceHandle >= instances.size())
        return -1;
    return int(handle - kFirstInstanceHandle);
}

bool soundSample::isFreeHandle(uint32_t handle) const {
    return std::find(freeHandles.begin(), freeHandles.end(), handle) != freeHandles.end();
}

sndBuffer* soundSample::getInstance(uint32_t handle) const {
    const int index = instanceIndex(handle);
    return index < 0 ? nullptr : instances[size_t(index)];
}

// Hands out a handle for a looping 3D copy, or 0 when the place is too far away, too close to an
// instance in use, or no copy can be had. A reused handle still has its old position and
// distances, so the caller should place it with moveInstance.
uint32_t soundSample::acquireInstance(float x, float y, float z) {
    if (!theSoundSystem.isInitialised() || !buffer)
        return 0;
    const sndVector at = theSoundSystem.scale(x, y, z);
    if (distance(at, theSoundSystem.listenerParams.position) > maxDistance)
        return 0;
    // Free handles are skipped, since their buffers still sit where they were last used. Spacing
    // is strict: an instance at exactly minSpacing does not block.
    for (size_t i = 0; i < instances.size(); ++i) {
        if (isFreeHandle(kFirstInstanceHandle + uint32_t(i)))
            continue;
        sndVector other;
        if (instances3D[i]->getPosition(other) && distance(other, at) < minSpacing)
            return 0;
    }
    // The handle freed longest ago is reused first, and kMaxInstances limits only the creation of
    // new copies.
    if (!freeHandles.empty()) {
        const uint32_t handle = freeHandles.front();
        freeHandles.erase(freeHandles.begin());
        return handle;
    }
    if (instances.size() >= size_t(kMaxInstances))
        return 0;
    sndBuffer* copy = theSoundSystem.device->duplicateBuffer(buffer);
    if (!copy)
        return 0;
    snd3DBuffer* copy3D = copy->get3D();
    const float h = theSoundSystem.horizontalScale;
    if (!copy3D || !copy3D->setPosition(at.x, at.y, at.z, sndApplyImmediate) ||
        !copy3D->setMinDistance(minDistance * h, sndApplyImmediate) ||
        !copy3D->setMaxDistance(maxDistance * h, sndApplyImmediate)) {
        copy->release();
        return 0;
    }
    instances.push_back(copy);
    instances3D.push_back(copy3D);
    return kFirstInstanceHandle + uint32_t(instances.size() - 1);
}

// Restarts the instance as a loop that runs until it is stopped. It takes the sample's current
// volume, which other calls on the same sample may have changed.
bool soundSample::playInstance(uint32_t handle) {
    if (!theSoundSystem.isInitialised())
        return false;
    sndBuffer* instance = getInstance(handle);
    if (!instance)
        return false;
    instance->stop();
    instance->setCurrentPosition(0);
    if (!instance->play(sndPlayLooping | cuttable()))
        return false;
    instance->setVolume(soundVolumeToAttenuation(volume));
    return true;
}

// The handle is passed by reference because it is zeroed when an instance that is both out of
// range and silent is given back. One that still plays is moved instead, even beyond the range.
bool soundSample::moveInstance(uint32_t& handle, float x, float y, float z, float volume_) {
    if (!theSoundSystem.isInitialised())
        return false;
    const int index = instanceIndex(handle);
    if (index < 0)
        return false;
    sndBuffer* instance = instances[size_t(index)];
    const sndVector at = theSoundSystem.scale(x, y, z);
    if (distance(at, theSoundSystem.listenerParams.position) > maxDistance &&
        !isPlaying(instance)) {
        stopInstance(handle);
        handle = 0;
        return false;
    }
    const int32_t wanted = soundVolumeToAttenuation(volume_);
    int32_t current = 0;
    if (!instance->getVolume(current) || current != wanted) {
        if (!positional)
            applyVolume(buffer, volume_);
        // The new volume becomes the sample's own too, so later one-shots and playInstance calls
        // start with it.
        volume = volume_;
        instance->setVolume(wanted);
    }
    return instances3D[size_t(index)]->setPosition(at.x, at.y, at.z, sndApplyImmediate);
}

// Stops and rewinds the copy but keeps its buffer, so acquireInstance can hand it out again
// without a new duplicate.
void soundSample::stopInstance(uint32_t handle) {
    if (!theSoundSystem.isInitialised())
        return;
    sndBuffer* instance = getInstance(handle);
    if (!instance)
        return;
    instance->stop();
    instance->setCurrentPosition(0);
    // A handle stopped twice is still free once: it must not go to two owners.
    if (!isFreeHandle(handle))
        freeHandles.push_back(handle);
}

// ---- soundSystem ---------------------------------------------------------------------------

soundSystem::soundSystem() = default;

soundSystem::~soundSystem() {
    shutdown();
}

// Calling this again while a device exists succeeds and changes nothing, not even the window.
bool soundSystem::init(winHandle window_) {
    if (device)
        return true;
    device = sndDevice::create();
    if (!device)
        return false;
    deviceCaps = sndCaps();
    device->getCaps(deviceCaps);
    // A device reporting one hardware mixing buffer is treated as software only.
    soundSoftwareOnly = deviceCaps.hardwareMixingBuffers == 1;
    window = window_;
    device->setCooperativeLevel(window, sndCoopExclusive);
    // Sound still works when the primary buffer or its listener is not available; updateListener
    // then returns false.
    primary = device->createBuffer(sndBufferPrimary | sndBufferCtrl3D, 0, nullptr);
    if (primary) {
        sndFormat format;
        format.channels = 2;
        format.samplesPerSecond = uint32_t(kOutputRate);
        format.bitsPerSample = 16;
        format.blockAlign = 4;
        format.avgBytesPerSecond = uint32_t(kOutputRate) * 4;
        primary->setFormat(format);
        listener = primary->getListener();
        if (listener) {
            listener->getAllParameters(listenerParams);
        } else {
            primary->release();
            primary = nullptr;
        }
    }
    soundSystemReady = true;
    // The count moves on at init and at shutdown, so a remembered value shows whether the device
    // has been replaced since.
    ++session;
    // Must be set before the thread starts, or loaderLoop could see false and end at once.
    running = true;
    loader = std::thread([this] { loaderLoop(); });
    // The music's stream, once the output exists.
    streamOutput::init();
    return true;
}

bool soundSystem::setWindow(winHandle window_) {
    if (!device)
        return false;
    window = window_;
    return device->setCooperativeLevel(window, sndCoopExclusive);
}

void soundSystem::stopLoader() {
    {
        // The flag changes under the lock so that the loader cannot miss it between its test and
        // its wait. The lock is released before the join, because the loader needs it to finish.
        std::lock_guard<std::recursive_mutex> guard(lock);
        running = false;
    }
    wake.notify_all();
    if (loader.joinable())
        loader.join();
}

// Runs on the loader thread and owns the queued speech from loading to deletion. It holds the lock
// through a whole pass, file reading included, so update and the queue calls can block meanwhile.
// A pass either starts one queued name or frees one finished sample.
void soundSystem::loaderLoop() {
    std::unique_lock<std::recursive_mutex> guard(lock);
    while (running) {
        if (!speechQueueNames.empty()) {
            const std::string name = speechQueueNames.front();
            const float queuedVolume = speechQueueVolumes.front();
            speechQueueNames.erase(speechQueueNames.begin());
            speechQueueVolumes.erase(speechQueueVolumes.begin());
            oxCFile file;
            soundSample* sample = nullptr;
            if (file.open(name.c_str(), oxFILE_READ))
                sample = makeSample(file, name.c_str(), sndBufferCtrlVolume, false, 1.0f);
            else
                reportLoadFailure(name.c_str());
            if (sample) {
                // Being in loadedSamples lets stopAll reach the sample; speechInFlight marks it
                // for deletion by this thread. If play fails, the sample counts as finished and a
                // later pass removes it.
                loadedSamples.push_back(sample);
                speechInFlight.push_back(sample);
                sample->play(queuedVolume, false);
            }
        } else if (!speechInFlight.empty() && speechInFlight.front()->isFinished()) {
            soundSample* done = speechInFlight.front();
            speechInFlight.erase(speechInFlight.begin());
            // Deleted samples must be gone from the shared list first, since other threads walk it
            // under the same lock.
            eraseAll(loadedSamples, done);
            delete done;
        }
        // The wait gives up the lock, so it may be held only once at this point. queueSpeech does
        // not notify; a new name is picked up when the 50 ms run out, while stopLoader ends the
        // wait early.
        wake.wait_for(guard, std::chrono::milliseconds(50), [this] { return !running; });
    }
    speechQueueNames.clear();
    speechQueueVolumes.clear();
    for (soundSample* sample : speechInFlight) {
        eraseAll(loadedSamples, sample);
        delete sample;
    }
    speechInFlight.clear();
}

// Tears everything down in dependency order: the stream, the loader thread, the samples, the
// one-shots, the primary buffer and last the device. Once the loader is joined it can no longer
// touch the lists. A second call returns at once because the device is null.
void soundSystem::shutdown() {
    if (!device)
        return;
    streamOutput::shutdown();
    stopLoader();
    // Owners' pointers are cleared and the slot list emptied first, so the destructors that follow
    // find no registration to undo.
    for (soundSample** slot : registeredSlots)
        *slot = nullptr;
    registeredSlots.clear();
    // A sample may sit in more than one list; each is deleted once.
    std::vector<soundSample*> owned;
    // playSpeech, for one, puts its sample in both loadedSamples and transientSamples.
    for (const auto* list : {&residentSamples, &transientSamples, &loadedSamples})
        for (soundSample* sample : *list)
            if (std::find(owned.begin(), owned.end(), sample) == owned.end())
                owned.push_back(sample);
    residentSamples.clear();
    transientSamples.clear();
    loadedSamples.clear();
    for (soundSample* sample : owned)
        delete sample;
    for (sndBuffer* shot : oneShots)
        shot->release();
    oneShots.clear();
    oneShots3D.clear();
    pausedInstances.clear();
    if (primary)
        primary->release();
    primary = nullptr;
    listener = nullptr;
    listenerParams = sndListenerParams();
    device->release();
    device = nullptr;
    ++session;
    // The globals and scales are reset so that settings from this session do not carry over into a
    // later init.
    soundSystemReady = false;
    soundSoftwareOnly = false;
    soundMasterVolume = 1.0f;
    speechVolume = 80.0f / 127.0f;
    horizontalScale = 0.09f;
    verticalScale = 1.0f;
}

// Returns a loaded sample or null, deleting and reporting one that failed. The result is in no
// list yet, so the caller must add it to one or it will never be freed.
soundSample* soundSystem::makeSample(oxCFile& file, const char* name, uint32_t flags,
                                     bool positional, float volume) {
    auto* sample = new soundSample(file, flags, positional, volume);
    if (sample->isLoaded())
        return sample;
    delete sample;
    reportLoadFailure(name);
    return nullptr;
}

// The sample stays in loadedSamples until releaseSample or shutdown. A file that cannot be opened
// gives null without a report, while one that opens but does not decode is reported.
soundSample* soundSystem::loadSample(const char* name, uint32_t flags) {
    if (!device || !name)
        return nullptr;
    oxCFile file;
    if (!file.open(name, oxFILE_READ))
        return nullptr;
    soundSample* sample =
        makeSample(file, name, flags ? flags : uint32_t(sndBufferCtrlVolume), false, 1.0f);
    if (sample) {
        // Only the insertion is locked, because the loader thread changes the same list; reading
        // the file does not hold that thread up.
        std::lock_guard<std::recursive_mutex> guard(lock);
        loadedSamples.push_back(sample);
    }
    return sample;
}

// The pointer leaves all three owning lists before the delete, and the destructor clears the slot
// of a registered sample.
void soundSystem::releaseSample(soundSample* sample) {
    if (!sample)
        return;
    std::lock_guard<std::recursive_mutex> guard(lock);
    eraseAll(loadedSamples, sample);
    eraseAll(residentSamples, sample);
    eraseAll(transientSamples, sample);
    delete sample;
}

// Makes sure the slot holds a sample; a filled slot succeeds without loading, so repeated calls
// are cheap. Kind 1 goes to the transient list, where update deletes it as soon as it is not
// playing, so it has to be started before the next update. Other kinds stay until released.
bool soundSystem::requireSample(soundSample** slot, const char* name, int32_t kind, bool positional,
                                float volume) {
    if (!slot)
        return false;
    if (*slot)
        return true;
    if (!device || !name)
        return false;
    oxCFile file;
    if (!file.open(name, oxFILE_READ)) {
        reportLoadFailure(name);
        return false;
    }
    if (kind == 1)
        positional = false;
    uint32_t flags = sndBufferCtrlVolume;
    if (!soundSoftwareOnly)
        flags |= sndBufferLocDefer;
    if (positional)
        flags |= sndBufferCtrl3D | sndBufferMute3DAtMaxDistance;
    soundSample* sample = makeSample(file, name, flags, positional, volume);
    if (!sample)
        return false;
    *slot = sample;
    (kind == 1 ? transientSamples : residentSamples).push_back(sample);
    registeredSlots.push_back(slot);
    sample->registered = true;
    return true;
}

// Deletes the resident samples but clears the slots of transient ones too; those samples stay in
// their list until update finds them finished.
void soundSystem::releaseAll() {
    for (soundSample** slot : registeredSlots)
        *slot = nullptr;
    registeredSlots.clear();
    std::vector<soundSample*> resident;
    // The swap empties the member list before the destructors run.
    resident.swap(residentSamples);
    for (soundSample* sample : resident)
        delete sample;
}

bool soundSystem::playSpeech(const char* name) {
    soundSample* sample = loadSample(name, sndBufferCtrlVolume | sndBufferLocSoftware);
    if (!sample)
        return false;
    // Being in the transient list makes update delete the sample when it ends, or when play has
    // failed.
    transientSamples.push_back(sample);
    return sample->play(speechVolume, false);
}

bool soundSystem::queueSpeech(const char* name, float volume) {
    if (!device || !name)
        return false;
    std::lock_guard<std::recursive_mutex> guard(lock);
    // New speech is refused while a queued sample is loaded. Several names can still be accepted
    // before the loader takes the first one.
    if (!speechInFlight.empty())
        return false;
    speechQueueNames.emplace_back(name);
    speechQueueVolumes.push_back(volume);
    return true;
}

// Frees transient samples and one-shots that have ended, so it has to be called regularly or
// finished one-shots pile up. Both loops run backwards, so erasing an entry does not shift those
// still to be visited.
void soundSystem::update() {
    if (!device)
        return;
    std::lock_guard<std::recursive_mutex> guard(lock);
    for (size_t i = transientSamples.size(); i-- > 0;) {
        soundSample* sample = transientSamples[i];
        if (!sample->isFinished())
            continue;
        transientSamples.erase(transientSamples.begin() + std::ptrdiff_t(i));
        eraseAll(loadedSamples, sample);
        delete sample;
    }
    for (size_t i = oneShots.size(); i-- > 0;) {
        if (isPlaying(oneShots[i]))
            continue;
        oneShots[i]->release();
        oneShots.erase(oneShots.begin() + std::ptrdiff_t(i));
        oneShots3D.erase(oneShots3D.begin() + std::ptrdiff_t(i));
    }
}

// Height takes both factors: with 0.09 and 2, an x of 100 becomes 9 and a y of 100 becomes 18.
sndVector soundSystem::scale(float x, float y, float z) const {
    return sndVector{x * horizontalScale, y * horizontalScale * verticalScale, z * horizontalScale};
}

bool soundSystem::updateListener(oxCNode* node, float distanceFactor, float dopplerFactor,
                                 float rolloffFactor, float horizontal, float vertical) {
    if (!node || !device || !listener)
        return false;
    // The factors are stored before scale is called, since it reads them; sounds placed later use
    // the same ones.
    horizontalScale = horizontal;
    verticalScale = vertical;
    const oxCVector3d& at = node->getPosition();
    const sndVector position = scale(at.x, at.y, at.z);
    const sndVector previous = listenerParams.position;
    listenerParams.position = position;
    // The velocity is the distance moved since the previous call, not divided by time, so it
    // depends on how often this runs.
    listenerParams.velocity =
        sndVector{position.x - previous.x, position.y - previous.y, position.z - previous.z};
    const oxCVector3d& front = node->getDirection();
    const oxCVector3d& top = node->getUpVector();
    listenerParams.front = sndVector{front.x, front.y, front.z};
    listenerParams.top = sndVector{top.x, top.y, top.z};
    listenerParams.distanceFactor = distanceFactor;
    listenerParams.dopplerFactor = dopplerFactor;
    listenerParams.rolloffFactor = rolloffFactor;
    device->getCaps(deviceCaps);
    // The parameters are set as deferred and then committed, so they take effect together.
    listener->setAllParameters(listenerParams, sndApplyDeferred);
    return listener->commitDeferredSettings();
}

void soundSystem::setMasterVolume(float volume) {
    if (device)
        soundMasterVolume = volume;
}

// Used by the next playSpeech; queued speech brings its own volume.
void soundSystem::setSpeechVolume(float volume) {
    speechVolume = volume;
}

// Stops and rewinds the samples' main buffers. Instances and one-shots are separate copies and go
// on playing.
void soundSystem::stopAll() {
    if (!device)
        return;
    std::lock_guard<std::recursive_mutex> guard(lock);
    for (const auto* list : {&residentSamples, &loadedSamples, &transientSamples})
        for (soundSample* sample : *list)
            sample->stop();
}

// The handles are not freed, so their owners can restart them with playInstance.
void soundSystem::stopInstances() {
    if (!device)
        return;
    for (soundSample* sample : residentSamples)
        for (sndBuffer* instance : sample->instances)
            if (isPlaying(instance))
                instance->stop();
}

void soundSystem::pauseAll() {
    if (!device)
        return;
    // The list starts afresh, so a pause should be followed by resumeAll before the next one;
    // instances already stopped would not be recorded again.
    pausedInstances.clear();
    // Stopped one-shots are not remembered, so the next update releases them as ended. The same
    // holds for transient samples below.
    for (sndBuffer* shot : oneShots)
        if (isPlaying(shot))
            shot->stop();
    for (soundSample* sample : residentSamples) {
        if (sample->buffer && isPlaying(sample->buffer))
            sample->buffer->stop();
        for (sndBuffer* instance : sample->instances) {
            if (isPlaying(instance)) {
                instance->stop();
                pausedInstances.push_back(instance);
            }
        }
    }
    for (soundSample* sample : transientSamples)
        if (sample->buffer && isPlaying(sample->buffer))
            sample->buffer->stop();
}

// Restarts the looping instances that pauseAll recorded, and nothing else. They were not rewound,
// so no position is set here.
void soundSystem::resumeAll() {
    if (!device)
        return;
    for (sndBuffer* instance : pausedInstances)
        instance->play(sndPlayLooping | cuttable());
    pausedInstances.clear();
}

// The index is a position in loadedSamples and shifts when an earlier sample is removed.
bool soundSystem::playLoadedSample(int index) {
    if (!device)
        return false;
    std::lock_guard<std::recursive_mutex> guard(lock);
    if (index < 0 || size_t(index) >= loadedSamples.size())
        return false;
    return loadedSamples[size_t(index)]->playOneShot();
}

// True as soon as the loader has taken the last name, even if that speech is still playing;
// isQueuedSpeechInFlight covers that stage.
bool soundSystem::isSpeechQueueEmpty() {
    std::lock_guard<std::recursive_mutex> guard(lock);
    return speechQueueNames.empty();
}

bool soundSystem::isQueuedSpeechInFlight() {
    std::lock_guard<std::recursive_mutex> guard(lock);
    return !speechInFlight.empty();
}
