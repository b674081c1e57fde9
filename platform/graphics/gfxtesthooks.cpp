// Test hooks of the graphics stand-in: made-up adapters, device statistics and call log, lost
// devices, failing resets and the back buffer as a TGA picture.
#include "gfxtesthooks.h"
#include "gfxgldevice.h"
#include "gfxglresource.h"

#include <cstdio>

namespace {
// Holds the list of made-up adapters and gives tests a way into the OpenGL device behind a
// gfxDevice. The list is shared by the whole program and is replaced as a whole. The device hooks
// first cast to gfxGLDevice and then read or set its counters, log and failure settings directly.
// When the cast fails, they do nothing or answer with empty values, so a test may pass null.
std::vector<gfxTestAdapter> adapters;

gfxGLDevice* glDevice(gfxDevice* device) {
    return dynamic_cast<gfxGLDevice*>(device);
}
} // namespace

// This is the list itself and not a copy, so a reference kept by the caller shows what a later
// gfxTestSetAdapters puts there.
const std::vector<gfxTestAdapter>& gfxTestAdapterList() {
    return adapters;
}

gfxTestAdapter gfxTestDefaultAdapter() {
    gfxTestAdapter a;
    // Gives six modes, ordered by size and then 16-bit before 32-bit: 640 x 480 in R5G6B5, 640 x
    // 480 in X8R8G8B8, then 800 x 600 and so on. Fields not set in this function keep the defaults
    // of gfxTestAdapter.
    for (auto [w, h] : {std::pair<uint32_t, uint32_t>{640, 480}, {800, 600}, {1024, 768}})
        for (gfxFormat f : {gfxFmtR5G6B5, gfxFmtX8R8G8B8})
            a.modes.push_back({w, h, 60, f});
    gfxCaps& c = a.caps;
    c.devCaps = gfxDevCapHardwareTransform;
    c.rasterCaps = gfxRasterFogTable | gfxRasterFogVertex | gfxRasterWFog | gfxRasterZBias |
                   gfxRasterMipMapLodBias;
    c.textureCaps = gfxTexCapMipMap | gfxTexCapAlpha;
    c.maxTextureWidth = c.maxTextureHeight = 2048;
    c.maxTextureBlendStages = c.maxSimultaneousTextures = 8;
    c.maxActiveLights = 8;
    c.maxUserClipPlanes = 6;
    c.maxPrimitiveCount = 1u << 20;
    c.maxVertexIndex = 0xFFFFFF;
    c.maxPointSize = 64.0f;
    return a;
}

void gfxTestSetAdapters(const std::vector<gfxTestAdapter>& list) {
    adapters = list;
}

// The counters are returned by value, so a test can keep one snapshot and compare it with a later
// one.
gfxDeviceStats gfxTestGetStats(gfxDevice* device) {
    gfxGLDevice* d = glDevice(device);
    return d ? d->stats : gfxDeviceStats{};
}

void gfxTestResetStats(gfxDevice* device) {
    if (gfxGLDevice* d = glDevice(device))
        d->stats = gfxDeviceStats{};
}

gfxTestBufferObjects gfxTestGetBufferObjects(gfxVertexBuffer* buffer) {
    const auto* b = dynamic_cast<gfxGLVertexBuffer*>(buffer);
    // For a null or different kind of buffer even the limit is 0, which tells that case from a
    // real buffer.
    return b ? gfxTestBufferObjects{b->store.id, b->store.glBuffers(),
                                    gfxGLBufferStore::kMaxGLBuffers}
             : gfxTestBufferObjects{};
}

// Switching the log on or off keeps the records already in it; gfxTestClearCallLog empties it.
void gfxTestEnableCallLog(gfxDevice* device, bool enable) {
    if (gfxGLDevice* d = glDevice(device))
        d->logCalls = enable;
}

std::vector<gfxCallRecord> gfxTestGetCallLog(gfxDevice* device) {
    gfxGLDevice* d = glDevice(device);
    return d ? d->callLog : std::vector<gfxCallRecord>{};
}

void gfxTestClearCallLog(gfxDevice* device) {
    if (gfxGLDevice* d = glDevice(device))
        d->callLog.clear();
}

void gfxTestLoseDevice(gfxDevice* device, uint32_t lostChecks) {
    if (gfxGLDevice* d = glDevice(device))
        d->loseDevice(lostChecks);
}

void gfxTestFailResets(gfxDevice* device, uint32_t count) {
    // The count replaces what was left of an earlier one, so 0 cancels the failures still to come.
    if (gfxGLDevice* d = glDevice(device))
        d->failResets = count;
}

gfxDevice* gfxTestDeviceOnWindow(winWindow* window) {
    return gfxDeviceOnWindow(window);
}

// Width and height may each be null. For a device that is not a gfxGLDevice both become 0 and the
// result is empty.
std::vector<uint32_t> gfxTestReadPresented(gfxDevice* device, int32_t* width, int32_t* height) {
    std::vector<uint32_t> pixels;
    int32_t w = 0, h = 0;
    if (gfxGLDevice* d = glDevice(device))
        d->readWindow(&pixels, &w, &h);
    if (width)
        *width = w;
    if (height)
        *height = h;
    return pixels;
}

bool gfxTestSaveBackBuffer(gfxDevice* device, const char* path) {
    gfxGLDevice* d = glDevice(device);
    if (!d || !path)
        return false;
    const uint32_t w = d->params().backBufferWidth, h = d->params().backBufferHeight;
    std::vector<uint8_t> pixels;
    d->readFrame(gfxFmtA8R8G8B8, &pixels);
    // The size check catches a read that did not deliver the whole frame, before a file is
    // created. For 640 x 480 it expects 640 * 480 * 4 = 1228800 bytes. The pixels can be written
    // as they are, because A8R8G8B8 lies in memory as B, G, R, A, the order TGA uses.
    if (pixels.size() != size_t(w) * h * 4)
        return false;
    FILE* f = std::fopen(path, "wb");
    if (!f)
        return false;
    // Uncompressed true-colour, 32 bits, origin at the top left.
    const uint8_t header[18] = {0,          0,
                                2,          0,
                                0,          0,
                                0,          0,
                                0,          0,
                                0,          0,
                                uint8_t(w), uint8_t(w >> 8),
                                uint8_t(h), uint8_t(h >> 8),
                                32,         0x28};
    // The header stores sizes low byte first, so a width of 800 (0x320) is written as 0x20, 0x03.
    bool ok = std::fwrite(header, 1, sizeof header, f) == sizeof header;
    ok = ok && std::fwrite(pixels.data(), 1, pixels.size(), f) == pixels.size();
    // fclose stands first so that the file is closed even after a failed write, and its own result
    // counts because buffered data may only reach the disk then.
    return std::fclose(f) == 0 && ok;
}
