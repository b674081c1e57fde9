// The process's network settings, their environment overrides, and the diagnostics sink.
#include "npconfig.h"

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

// Guards g_config and g_configLoaded. It is held while the environment is read, which may call
// npReport, so a sink must not get or set the configuration from within its call: the mutex is not
// recursive.
std::mutex g_configLock;
bool g_configLoaded = false;
npConfig g_config;
std::atomic<npMessageSink> g_sink{nullptr};

// Takes plain digits only, since strtoull alone would accept signs and leading spaces. Ten digits
// are enough for 4294967295 and cannot overflow 64 bits. On false, out is unchanged.
bool parseUnsigned(const char* text, uint32_t max, uint32_t& out) {
    if (!text || !*text || std::strlen(text) > 10)
        return false;
    for (const char* p = text; *p; ++p)
        if (*p < '0' || *p > '9')
            return false;
    errno = 0;
    const unsigned long long v = std::strtoull(text, nullptr, 10);
    if (errno || v > max)
        return false;
    out = uint32_t(v);
    return true;
}

void envNumber(const char* name, uint32_t max, uint32_t& field) {
    const char* text = std::getenv(name);
    if (!text)
        return;
    uint32_t v = 0;
    if (parseUnsigned(text, max, v))
        field = v;
    else
        npReport("netplay: %s=\"%.40s\" is not a number up to %u; ignored", name, text,
                 unsigned(max));
}

// Goes through a 32-bit copy because envNumber writes that type; the limit of 65535 makes the cast
// back lossless.
void envPort(const char* name, uint16_t& field) {
    uint32_t v = field;
    envNumber(name, 65535, v);
    field = uint16_t(v);
}

void envText(const char* name, std::string& field) {
    const char* text = std::getenv(name);
    if (!text)
        return;
    if (std::strlen(text) > 63) {
        npReport("netplay: %s is longer than 63 characters; ignored", name);
        return;
    }
    // A variable set to nothing empties the field, while an unset one leaves the default.
    field = text;
}

void loadEnvironment(npConfig& c) {
    envText("JX_NET_LISTEN", c.listenAddress);
    envPort("JX_NET_GAME_PORT", c.gamePort);
    envPort("JX_NET_ENUM_PORT", c.enumPort);
    envText("JX_NET_BROADCAST", c.broadcastAddress);
    envNumber("JX_NET_ENUM_MS", 600000, c.enumTimeoutMs);
    envNumber("JX_NET_CONNECT_MS", 600000, c.connectTimeoutMs);
    envNumber("JX_NET_HEARTBEAT_MS", 600000, c.heartbeatMs);
    envNumber("JX_NET_SILENCE_MS", 3600000, c.silenceTimeoutMs);
    // Converted to megabytes and back by shifts of 20 bits. The limit of 4095 gives 4293918720
    // bytes, which still fits; 4096 would wrap to 0.
    uint32_t fileMegabytes = c.fileLimitBytes >> 20;
    envNumber("JX_NET_FILES_MB", 4095, fileMegabytes);
    c.fileLimitBytes = fileMegabytes << 20;
    if (const char* faults = std::getenv("JX_NET_FAULTS")) {
        if (!npParseFaults(faults, c.faults))
            npReport("netplay: JX_NET_FAULTS=\"%.80s\" is malformed; ignored", faults);
    }
    if (c.heartbeatMs == 0)
        c.heartbeatMs = 1;
    // The silence limit must exceed the heartbeat interval, or an idle but healthy connection
    // would be dropped between two heartbeats. A heartbeat of 20000 with a silence of 10000 raises
    // the silence to 40000.
    if (c.silenceTimeoutMs <= c.heartbeatMs)
        c.silenceTimeoutMs = c.heartbeatMs * 2;
}

} // namespace

// Parses into a copy that is stored only once the whole text is accepted. Keys not named keep
// their values, a repeated key takes its last value, and an empty text changes nothing and
// succeeds.
bool npParseFaults(const char* text, npFaults& faults) {
    if (!text || std::strlen(text) > 200)
        return false;
    npFaults f = faults;
    const char* p = text;
    while (*p) {
        const char* eq = std::strchr(p, '=');
        if (!eq)
            return false;
        // The comma is sought after the equals sign, so "loss,dup=1" yields the key "loss,dup" and
        // is refused.
        const char* end = std::strchr(eq, ',');
        if (!end)
            end = eq + std::strlen(eq);
        const std::string key(p, eq);
        const std::string value(eq + 1, end);
        uint32_t v = 0;
        const bool rate = key == "loss" || key == "dup" || key == "reorder" || key == "corrupt";
        // The limit depends on the key: 1000 per mille for rates, 60000 ms for the delay, the full
        // 32-bit range otherwise. An unknown key can pass here but is refused below.
        if (!parseUnsigned(value.c_str(), rate ? 1000 : (key == "delay" ? 60000 : 0xFFFFFFFFu), v))
            return false;
        if (key == "loss")
            f.lossPerMille = v;
        else if (key == "dup")
            f.duplicatePerMille = v;
        else if (key == "reorder")
            f.reorderPerMille = v;
        else if (key == "corrupt")
            f.corruptPerMille = v;
        else if (key == "delay")
            f.delayMs = v;
        else if (key == "seed")
            f.seed = v;
        else
            return false;
        // Steps over the comma, or stays on the final zero to end the loop. A trailing comma is
        // therefore accepted.
        p = *end ? end + 1 : end;
    }
    faults = f;
    return true;
}

npConfig npGetConfig() {
    std::lock_guard<std::mutex> lock(g_configLock);
    if (!g_configLoaded) {
        loadEnvironment(g_config);
        g_configLoaded = true;
    }
    return g_config;
}

void npSetConfig(const npConfig& config) {
    std::lock_guard<std::mutex> lock(g_configLock);
    g_config = config;
    if (g_config.heartbeatMs == 0)
        g_config.heartbeatMs = 1;
    if (g_config.silenceTimeoutMs <= g_config.heartbeatMs)
        g_config.silenceTimeoutMs = g_config.heartbeatMs * 2;
    // Stops a later npGetConfig from laying the environment over these settings. A caller that
    // wants the overrides kept must start from npGetConfig and change its copy.
    g_configLoaded = true;
}

void npSetMessageSink(npMessageSink sink) {
    g_sink.store(sink);
}

void npReport(const char* format, ...) {
    // Loaded once, so the null test and the call use the same pointer even if another thread
    // changes the sink in between.
    const npMessageSink sink = g_sink.load();
    if (!sink)
        return;
    // Longer lines are cut to 511 characters by vsnprintf.
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    sink(text);
}
