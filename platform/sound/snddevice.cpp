// The sound output device and its buffers (see sndsound.h): one shared state per device, held
// by the device and by each of its buffers, guarded by one lock that SDL's audio callback takes
// too.
#include "sndmix.h"
#include "sndsound.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

// Guards options. A device copies them once in create(), so a later sndSetOptions changes devices
// created afterwards and leaves existing ones alone.
std::mutex optionsMutex;
sndOptions options;

// Separate from a device's lock because createBuffer and duplicateBuffer call setError while
// holding that lock. The order is device lock first, then this one; taking a device lock while
// holding this one could deadlock.
std::mutex errorMutex;
std::string lastError;

void setError(const std::string& text) {
    std::lock_guard<std::mutex> guard(errorMutex);
    lastError = text;
}

struct BufferImpl;

// What a device and its buffers share.
struct Core {
    // Not recursive: a function that holds it must not call another that takes it, which is why
    // render() and commit() leave the locking to their callers.
    std::mutex mutex;
    // Set in create() before the state is shared and not changed afterwards, so isManual() and
    // sndDevice::render read it without the lock.
    bool manual = false;
    // Cleared when the device is released. A primary buffer can outlive its device, and setFormat
    // checks this so that it does not open a new output for a device that is gone.
    bool open = true;
    // 0 means no output is open: a manual device, a released one, or one whose output setFormat
    // has closed and not yet reopened.
    SDL_AudioDeviceID output = 0;
    uint32_t outputRate = 22050;
    sndCaps caps;
    void* window = nullptr;
    int32_t cooperativeLevel = sndCoopNormal;
    // The buffer pointers here do not own. Each buffer takes itself out in its release(), under
    // the lock, before it is deleted.
    BufferImpl* primary = nullptr;
    std::vector<BufferImpl*> buffers; // secondary, in creation order
    sndListenerParams listener;
    // A deferred listener change replaces the whole set at commit. Of two deferred changes before
    // one commit, the later wins in every field.
    sndListenerParams pendingListener;
    bool listenerPending = false;
    // Scratch space for render(), kept between calls so that the audio callback seldom has to
    // allocate.
    std::vector<float> mix;

    // Mixes frames of output into out (interleaved stereo); the lock is held.
    void render(int16_t* out, int frames);
    // Applies every deferred 3-D setting; the lock is held.
    void commit();
};

// The positional side of a buffer, stored inside the BufferImpl that owner points to and gone with
// it. The plain values are what render() hears; the pending ones wait for Core::commit, each with
// its own flag, so a deferred position does not disturb the distances.
struct Buffer3D : snd3DBuffer {
    BufferImpl* owner = nullptr;
    sndVector position;
    float minDistance = 1.0f;
    float maxDistance = 1e9f;
    sndVector pendingPosition;
    float pendingMin = 1.0f;
    float pendingMax = 1e9f;
    bool positionPending = false;
    bool minPending = false;
    bool maxPending = false;
};

// A view of the core's listener, reached through the buffer it is embedded in. It holds no
// settings itself, so they survive the release of the primary buffer.
struct ListenerImpl : sndListener {
    BufferImpl* owner = nullptr;
};

// One buffer, primary or secondary. It holds a reference to the core, so its calls still find the
// lock and the lists after the device is released. A primary buffer has no sample data and is not
// in Core::buffers, so render() does not visit it.
struct BufferImpl : sndBuffer {
    std::shared_ptr<Core> core;
    uint32_t flags = 0;
    uint32_t bytes = 0;
    sndFormat format;
    // Shared by a buffer and its duplicates, and freed with the last of them. Null in a primary
    // buffer, so code that reads samples must rule that one out first.
    std::shared_ptr<std::vector<uint8_t>> data;
    int32_t volume = 0;
    bool playing = false;
    uint32_t playFlags = 0;
    // A double because the mixing step is often not whole: an 11025 Hz sound on a 22050 Hz output
    // moves half a frame for each output frame.
    double position = 0.0; // in frames
    Buffer3D positional;
    ListenerImpl listener;

    bool isPrimary() const { return (flags & sndBufferPrimary) != 0; }
    bool is3D() const { return (flags & sndBufferCtrl3D) != 0; }
};

struct DeviceImpl : sndDevice {
    std::shared_ptr<Core> core;
};

BufferImpl* impl(sndBuffer* b) {
    return static_cast<BufferImpl*>(b);
}

// Accepts PCM (tag 1), mono or stereo, 8 or 16 bits. blockAlign must match the other fields, so
// 16-bit stereo needs 2 * (16 / 8) = 4. A format that passes thus has a nonzero blockAlign, which
// createBuffer and setCurrentPosition rely on when they divide by it.
bool validFormat(const sndFormat& f) {
    return f.formatTag == 1 && (f.channels == 1 || f.channels == 2) &&
           (f.bitsPerSample == 8 || f.bitsPerSample == 16) && f.samplesPerSecond > 0 &&
           f.blockAlign == f.channels * (f.bitsPerSample / 8);
}

// SDL runs this on its own audio thread. The length is in bytes, and a frame is two 16-bit
// samples, 4 bytes, so 2048 bytes ask for 512 frames. Whatever holds the lock for long delays the
// sound.
void audioCallback(void* user, Uint8* stream, int length) {
    auto* core = static_cast<Core*>(user);
    std::lock_guard<std::mutex> guard(core->mutex);
    core->render(reinterpret_cast<int16_t*>(stream), length / 4);
}

// Opens SDL's output at the rate; false with the error set. The lock must not be held.
bool openOutput(Core& core, uint32_t rate) {
    SDL_AudioSpec want;
    SDL_zero(want);
    want.freq = int(rate);
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 512;
    want.callback = audioCallback;
    // SDL keeps this bare pointer and no reference to the core, so the output must be closed
    // before the last reference to the core goes.
    want.userdata = &core;
    SDL_AudioSpec have;
    SDL_zero(have);
    // SDL may choose another rate, but converts the sample type and channel count itself if the
    // hardware differs. That is why the rate is read back from have while the callback can count
    // on 16-bit stereo.
    const SDL_AudioDeviceID id =
        SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (id == 0) {
        setError(std::string("no audio device: ") + SDL_GetError());
        return false;
    }
    {
        std::lock_guard<std::mutex> guard(core.mutex);
        core.output = id;
        core.outputRate = uint32_t(have.freq);
    }
    // SDL opens a device paused. Starting it only here means that the first callback already finds
    // the actual outputRate, from which render() works out its steps.
    SDL_PauseAudioDevice(id, 0);
    return true;
}

// Closes SDL's output; the lock must not be held (closing waits for the callback).
void closeOutput(SDL_AudioDeviceID id) {
    if (id != 0)
        SDL_CloseAudioDevice(id);
}

// Whole frames in the buffer. A primary buffer has 0 bytes and so 0 frames; the test also keeps a
// zero blockAlign from dividing.
uint32_t frameCount(const BufferImpl& b) {
    return b.format.blockAlign ? b.bytes / b.format.blockAlign : 0;
}

// Sums the playing voices as floats and converts to 16 bits once at the end. The intermediate sum
// may therefore go beyond the 16-bit range without wrapping, and a later voice can still bring it
// back.
void Core::render(int16_t* out, int frames) {
    if (frames <= 0)
        return;
    // Two floats per frame, cleared each time because voices are added on top. With no voice
    // playing the result is silence.
    mix.assign(size_t(frames) * 2, 0.0f);
    for (BufferImpl* b : buffers) {
        if (!b->playing)
            continue;
        sndmix::Voice v;
        v.data = b->data->data();
        v.bytes = b->bytes;
        v.format = b->format;
        v.looping = (b->playFlags & sndPlayLooping) != 0;
        const float gain = sndmix::volumeGain(b->volume);
        float pitch = 1.0f;
        v.gainLeft = v.gainRight = gain;
        // Positional voices scale the volume by distance and pan. All three distance terms are
        // measured from the applied listener, so pending settings stay inaudible until they are
        // committed.
        if (b->is3D()) {
            const Buffer3D& p = b->positional;
            const float dx = p.position.x - listener.position.x;
            const float dy = p.position.y - listener.position.y;
            const float dz = p.position.z - listener.position.z;
            const float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
            const float g =
                gain * sndmix::distanceGain(distance, p.minDistance, p.maxDistance,
                                            listener.rolloffFactor,
                                            (b->flags & sndBufferMute3DAtMaxDistance) != 0);
            float left = 1, right = 1;
            sndmix::panGains(listener, p.position, left, right);
            v.gainLeft = g * left;
            v.gainRight = g * right;
            v.monoDownmix = true;
            pitch = sndmix::dopplerPitch(listener, p.position);
        }
        // Source frames per output frame. 44100 Hz data on a 22050 Hz output gives 2.0 at pitch 1;
        // a doppler pitch of 1.1 makes it 2.2. It uses the current outputRate, so a rate change
        // takes effect at the next render without touching the buffers.
        v.step = double(b->format.samplesPerSecond) * pitch / double(outputRate);
        // A voice that reports its end is marked stopped here, which is how getStatus comes to
        // show that a one-shot sound has finished.
        if (!sndmix::mixVoice(v, b->position, mix.data(), frames))
            b->playing = false;
    }
    sndmix::saturate(mix.data(), out, frames * 2);
}

// Applies the listener and all buffers under one hold of the lock, so no rendered block hears half
// of a group of deferred changes. Values without a pending flag keep what they have.
void Core::commit() {
    if (listenerPending)
        listener = pendingListener;
    listenerPending = false;
    for (BufferImpl* b : buffers) {
        Buffer3D& p = b->positional;
        if (p.positionPending)
            p.position = p.pendingPosition;
        if (p.minPending)
            p.minDistance = p.pendingMin;
        if (p.maxPending)
            p.maxDistance = p.pendingMax;
        p.positionPending = p.minPending = p.maxPending = false;
    }
}

} // namespace

void sndSetOptions(const sndOptions& o) {
    std::lock_guard<std::mutex> guard(optionsMutex);
    options = o;
}

sndOptions sndGetOptions() {
    std::lock_guard<std::mutex> guard(optionsMutex);
    return options;
}

// The pointer refers to a copy belonging to the calling thread, so another thread's setError
// cannot change the text under the caller. It stays valid until the same thread calls this again.
const char* sndLastError() {
    static thread_local std::string copy;
    std::lock_guard<std::mutex> guard(errorMutex);
    copy = lastError;
    return copy.c_str();
}

// ---- device ------------------------------------------------------------------------------------

sndDevice* sndDevice::create() {
    const sndOptions o = sndGetOptions();
    auto core = std::make_shared<Core>();
    core->manual = o.manual;
    if (!o.manual) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            setError(std::string("no audio driver: ") + SDL_GetError());
            return nullptr;
        }
        if (!openOutput(*core, core->outputRate)) {
            // SDL counts subsystem inits, so the successful one above must be undone on this path;
            // otherwise it is undone in release().
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return nullptr;
        }
    }
    core->caps.hardwareMixingBuffers = o.hardwareMixingBuffers;
    auto* device = new DeviceImpl;
    device->core = core;
    return device;
}

// Marks the core closed and takes the output id under the lock, then closes outside it: SDL waits
// for a running callback, and that callback may be waiting for this lock. Buffers not yet released
// keep the core alive and can still be used, but are no longer heard.
void sndDevice::release() {
    auto* self = static_cast<DeviceImpl*>(this);
    SDL_AudioDeviceID id = 0;
    bool manual = true;
    {
        std::lock_guard<std::mutex> guard(self->core->mutex);
        id = self->core->output;
        manual = self->core->manual;
        self->core->output = 0;
        self->core->open = false;
    }
    if (!manual) {
        closeOutput(id);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    delete self;
}

bool sndDevice::getCaps(sndCaps& out) {
    Core& core = *static_cast<DeviceImpl*>(this)->core;
    std::lock_guard<std::mutex> guard(core.mutex);
    out = core.caps;
    out.outputRate = core.outputRate;
    out.outputChannels = 2;
    return true;
}

bool sndDevice::setCooperativeLevel(void* window, int32_t level) {
    Core& core = *static_cast<DeviceImpl*>(this)->core;
    if (level < sndCoopNormal || level > sndCoopExclusive)
        return false;
    std::lock_guard<std::mutex> guard(core.mutex);
    core.window = window;
    core.cooperativeLevel = level;
    return true;
}

// Creates the single primary buffer, which takes its format from the output, or a secondary one
// with its own silent data. Returns null with the error set for unsuitable arguments.
sndBuffer* sndDevice::createBuffer(uint32_t flags, uint32_t bytes, const sndFormat* format) {
    auto& core = static_cast<DeviceImpl*>(this)->core;
    std::lock_guard<std::mutex> guard(core->mutex);
    if (flags & sndBufferPrimary) {
        if (core->primary || bytes != 0 || format) {
            setError("a primary buffer takes no size or format, and there is only one");
            return nullptr;
        }
    } else if (!format || !validFormat(*format) || bytes == 0 || bytes % format->blockAlign) {
        setError("a secondary buffer needs a PCM format and a whole number of frames");
        return nullptr;
    }
    auto* b = new BufferImpl;
    b->core = core;
    b->flags = flags;
    b->positional.owner = b;
    b->listener.owner = b;
    if (flags & sndBufferPrimary) {
        b->format.samplesPerSecond = core->outputRate;
        // Four bytes per frame of 16-bit stereo: 22050 frames a second make 88200 bytes.
        b->format.avgBytesPerSecond = core->outputRate * 4;
        core->primary = b;
    } else {
        b->bytes = bytes;
        b->format = *format;
        // Silence is 128 in 8-bit PCM, which is unsigned, and 0 in 16-bit PCM. Zeros in an 8-bit
        // buffer would play as a full negative offset.
        b->data =
            std::make_shared<std::vector<uint8_t>>(bytes, format->bitsPerSample == 8 ? 128 : 0);
        core->buffers.push_back(b);
    }
    return b;
}

// The copy shares the original's samples, so bytes written through either are heard in both.
// Volume, play position and positional settings are its own and start at their defaults, and it
// starts stopped.
sndBuffer* sndDevice::duplicateBuffer(sndBuffer* original) {
    auto& core = static_cast<DeviceImpl*>(this)->core;
    std::lock_guard<std::mutex> guard(core->mutex);
    BufferImpl* o = impl(original);
    if (!o || o->isPrimary() || o->core != core) {
        setError("only a secondary buffer of this device can be duplicated");
        return nullptr;
    }
    auto* b = new BufferImpl;
    b->core = core;
    b->flags = o->flags;
    b->bytes = o->bytes;
    b->format = o->format;
    b->data = o->data;
    b->positional.owner = b;
    b->listener.owner = b;
    core->buffers.push_back(b);
    return b;
}

bool sndDevice::commitDeferredSettings() {
    Core& core = *static_cast<DeviceImpl*>(this)->core;
    std::lock_guard<std::mutex> guard(core.mutex);
    core.commit();
    return true;
}

bool sndDevice::isManual() {
    return static_cast<DeviceImpl*>(this)->core->manual;
}

// Mixes on demand for a manual device. Returns 0 and leaves out untouched if the device has a live
// output, since two readers would both move the play positions.
int sndDevice::render(int16_t* out, int frames) {
    Core& core = *static_cast<DeviceImpl*>(this)->core;
    if (!core.manual || !out || frames <= 0)
        return 0;
    std::lock_guard<std::mutex> guard(core.mutex);
    core.render(out, frames);
    return frames;
}

// ---- buffers -----------------------------------------------------------------------------------

void sndBuffer::release() {
    BufferImpl* b = impl(this);
    // Without this copy, deleting the buffer could drop the last reference to the core when the
    // device is already gone.
    const std::shared_ptr<Core> core = b->core; // outlives the buffer's own reference
    {
        std::lock_guard<std::mutex> guard(core->mutex);
        if (core->primary == b)
            core->primary = nullptr;
        auto& list = core->buffers;
        list.erase(std::remove(list.begin(), list.end(), b), list.end());
    }
    // No render can still be using the buffer: rendering holds the lock throughout, and the buffer
    // left the list under that same lock.
    delete b;
}

bool sndBuffer::getCaps(uint32_t& flags, uint32_t& bytes) {
    BufferImpl* b = impl(this);
    std::lock_guard<std::mutex> guard(b->core->mutex);
    flags = b->flags | sndBufferLocSoftware;
    bytes = b->bytes;
    return true;
}

bool sndBuffer::getFormat(sndFormat& out) {
    BufferImpl* b = impl(this);
    std::lock_guard<std::mutex> guard(b->core->mutex);
    out = b->format;
    return true;
}

// Changes the output rate through the primary buffer. A manual device just takes the new rate; a
// live one reopens SDL's output if the rate differs. Secondary buffers keep their own formats, and
// the next render resamples them to the new rate.
bool sndBuffer::setFormat(const sndFormat& format) {
    BufferImpl* b = impl(this);
    if (!b->isPrimary() || !validFormat(format))
        return false;
    Core& core = *b->core;
    SDL_AudioDeviceID old = 0;
    {
        std::lock_guard<std::mutex> guard(core.mutex);
        b->format = format;
        if (core.manual || !core.open || format.samplesPerSecond == core.outputRate) {
            if (core.manual)
                core.outputRate = format.samplesPerSecond;
            return true;
        }
        old = core.output;
        // Cleared before closing so that release() does not close the same id again, and so that
        // it stays 0 if the reopening fails.
        core.output = 0;
    }
    // A new rate reopens the output (outside the lock: closing waits for the callback).
    closeOutput(old);
    return openOutput(core, format.samplesPerSecond);
}

// Hands out pointers straight into the sample data, split in two where the range runs past the
// end. In a 1000-byte buffer, offset 800 with 300 bytes gives 200 bytes at 800, then 100 bytes at
// the start.
bool sndBuffer::lock(uint32_t offset, uint32_t bytes, void** first, uint32_t* firstBytes,
                     void** second, uint32_t* secondBytes, uint32_t flags) {
    BufferImpl* b = impl(this);
    std::lock_guard<std::mutex> guard(b->core->mutex);
    if (b->isPrimary() || !first || !firstBytes)
        return false;
    if (flags & sndLockEntireBuffer) {
        offset = 0;
        bytes = b->bytes;
    }
    if (offset >= b->bytes || bytes == 0 || bytes > b->bytes)
        return false;
    uint8_t* base = b->data->data();
    const uint32_t head = std::min(bytes, b->bytes - offset);
    *first = base + offset;
    *firstBytes = head;
    const uint32_t rest = bytes - head;
    if (rest > 0 && (!second || !secondBytes))
        return false;
    // Without a wrap, second becomes null and secondBytes 0, so a caller can pass both parts on to
    // its copying code unconditionally.
    if (second)
        *second = rest > 0 ? base : nullptr;
    if (secondBytes)
        *secondBytes = rest;
    return true;
}

// Nothing to write back, as lock() gave out the live bytes and did not keep the mutex.
bool sndBuffer::unlock(void*, uint32_t, void*, uint32_t) {
    return !impl(this)->isPrimary();
}

bool sndBuffer::setVolume(int32_t volume) {
    BufferImpl* b = impl(this);
    if (!(b->flags & sndBufferCtrlVolume) || volume < sndVolumeMin || volume > sndVolumeMax)
        return false;
    std::lock_guard<std::mutex> guard(b->core->mutex);
    b->volume = volume;
    return true;
}

bool sndBuffer::getVolume(int32_t& volume) {
    BufferImpl* b = impl(this);
    if (!(b->flags & sndBufferCtrlVolume))
        return false;
    std::lock_guard<std::mutex> guard(b->core->mutex);
    volume = b->volume;
    return true;
}

// Leaves the position alone, so play after stop resumes where it was. On a buffer already playing
// it just replaces the flags, which can turn looping on or off.
bool sndBuffer::play(uint32_t flags) {
    BufferImpl* b = impl(this);
    if (b->isPrimary())
        return true; // the output always plays
    std::lock_guard<std::mutex> guard(b->core->mutex);
    b->playFlags = flags;
    b->playing = true;
    return true;
}

bool sndBuffer::stop() {
    BufferImpl* b = impl(this);
    std::lock_guard<std::mutex> guard(b->core->mutex);
    b->playing = false;
    return true;
}

bool sndBuffer::setCurrentPosition(uint32_t bytes) {
    BufferImpl* b = impl(this);
    if (b->isPrimary())
        return false;
    std::lock_guard<std::mutex> guard(b->core->mutex);
    if (bytes >= b->bytes)
        return false;
    // The integer division rounds down to a whole frame: with blockAlign 4, byte 10 becomes frame
    // 2. A position inside a frame would mix up channels or sample halves.
    b->position = double(bytes / b->format.blockAlign);
    return true;
}

bool sndBuffer::getCurrentPosition(uint32_t* play, uint32_t* write) {
    BufferImpl* b = impl(this);
    if (b->isPrimary())
        return false;
    std::lock_guard<std::mutex> guard(b->core->mutex);
    const uint32_t frames = frameCount(*b);
    // Held to the last frame, so the play cursor is a valid offset even if the position has
    // reached the end.
    const uint32_t frame = std::min(uint32_t(b->position), frames ? frames - 1 : 0);
    const uint32_t playByte = frame * b->format.blockAlign;
    if (play)
        *play = playByte;
    if (write) {
        // While playing, writing is safe a hundredth of a second ahead of the play cursor.
        const uint32_t lead = b->playing ? (b->format.samplesPerSecond / 100) : 0;
        *write = uint32_t((uint64_t(frame) + lead) % std::max(frames, 1u)) * b->format.blockAlign;
    }
    return true;
}

bool sndBuffer::getStatus(uint32_t& status) {
    BufferImpl* b = impl(this);
    std::lock_guard<std::mutex> guard(b->core->mutex);
    status = 0;
    if (b->isPrimary()) {
        status = sndStatusPlaying | sndStatusLooping;
    } else if (b->playing) {
        status = sndStatusPlaying;
        if (b->playFlags & sndPlayLooping)
            status |= sndStatusLooping;
    }
    return true;
}

// The flags of the latest play(), kept after the sound stops; ask getStatus whether it is still
// playing.
uint32_t sndBuffer::getPlayFlags() {
    BufferImpl* b = impl(this);
    std::lock_guard<std::mutex> guard(b->core->mutex);
    return b->playFlags;
}

// The result is part of the buffer: it must not be used after the buffer is released.
snd3DBuffer* sndBuffer::get3D() {
    BufferImpl* b = impl(this);
    if (b->isPrimary() || !b->is3D()) {
        setError("the buffer is not positional");
        return nullptr;
    }
    return &b->positional;
}

sndListener* sndBuffer::getListener() {
    BufferImpl* b = impl(this);
    if (!b->isPrimary() || !b->is3D()) {
        setError("only a positional primary buffer has the listener");
        return nullptr;
    }
    return &b->listener;
}

// ---- positional side ---------------------------------------------------------------------------

namespace {

Buffer3D* impl3D(snd3DBuffer* p) {
    return static_cast<Buffer3D*>(p);
}

// Rejects NaN and infinity. A NaN position would make the gain NaN, and in the shared mix that
// would spoil the other voices too. The distance setters need it as well, since NaN <= 0 is false.
bool finite(float v) {
    return std::isfinite(v);
}

} // namespace

// An immediate change cancels a pending one. Deferring x = 5 and then setting x = 2 at once leaves
// 2, even after a commit.
bool snd3DBuffer::setPosition(float x, float y, float z, sndApply apply) {
    Buffer3D* p = impl3D(this);
    if (!finite(x) || !finite(y) || !finite(z))
        return false;
    std::lock_guard<std::mutex> guard(p->owner->core->mutex);
    if (apply == sndApplyDeferred) {
        p->pendingPosition = {x, y, z};
        p->positionPending = true;
    } else {
        p->position = {x, y, z};
        p->positionPending = false;
    }
    return true;
}

// Returns the applied position; a deferred one shows up after the commit.
bool snd3DBuffer::getPosition(sndVector& out) {
    Buffer3D* p = impl3D(this);
    std::lock_guard<std::mutex> guard(p->owner->core->mutex);
    out = p->position;
    return true;
}

bool snd3DBuffer::setMinDistance(float distance, sndApply apply) {
    Buffer3D* p = impl3D(this);
    if (!finite(distance) || distance <= 0.0f)
        return false;
    std::lock_guard<std::mutex> guard(p->owner->core->mutex);
    if (apply == sndApplyDeferred) {
        p->pendingMin = distance;
        p->minPending = true;
    } else {
        p->minDistance = distance;
        p->minPending = false;
    }
    return true;
}

bool snd3DBuffer::setMaxDistance(float distance, sndApply apply) {
    Buffer3D* p = impl3D(this);
    if (!finite(distance) || distance <= 0.0f)
        return false;
    std::lock_guard<std::mutex> guard(p->owner->core->mutex);
    if (apply == sndApplyDeferred) {
        p->pendingMax = distance;
        p->maxPending = true;
    } else {
        p->maxDistance = distance;
        p->maxPending = false;
    }
    return true;
}

bool snd3DBuffer::getMinDistance(float& out) {
    Buffer3D* p = impl3D(this);
    std::lock_guard<std::mutex> guard(p->owner->core->mutex);
    out = p->minDistance;
    return true;
}

bool snd3DBuffer::getMaxDistance(float& out) {
    Buffer3D* p = impl3D(this);
    std::lock_guard<std::mutex> guard(p->owner->core->mutex);
    out = p->maxDistance;
    return true;
}

// ---- listener ----------------------------------------------------------------------------------

bool sndListener::getAllParameters(sndListenerParams& out) {
    Core& core = *static_cast<ListenerImpl*>(this)->owner->core;
    std::lock_guard<std::mutex> guard(core.mutex);
    out = core.listener;
    return true;
}

// Takes the whole set or nothing: one value that is not finite refuses the call before anything is
// stored. As with the buffers, an immediate change drops a pending one.
bool sndListener::setAllParameters(const sndListenerParams& params, sndApply apply) {
    Core& core = *static_cast<ListenerImpl*>(this)->owner->core;
    const float values[] = {params.position.x,     params.position.y,    params.position.z,
                            params.velocity.x,     params.velocity.y,    params.velocity.z,
                            params.front.x,        params.front.y,       params.front.z,
                            params.top.x,          params.top.y,         params.top.z,
                            params.distanceFactor, params.rolloffFactor, params.dopplerFactor};
    for (float v : values)
        if (!finite(v))
            return false;
    std::lock_guard<std::mutex> guard(core.mutex);
    if (apply == sndApplyDeferred) {
        core.pendingListener = params;
        core.listenerPending = true;
    } else {
        core.listener = params;
        core.listenerPending = false;
    }
    return true;
}

// Commits the deferred settings of the buffers too, exactly as the device's function of the same
// name does.
bool sndListener::commitDeferredSettings() {
    Core& core = *static_cast<ListenerImpl*>(this)->owner->core;
    std::lock_guard<std::mutex> guard(core.mutex);
    core.commit();
    return true;
}
