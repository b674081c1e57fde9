// The lobby settings file and the connection into the lobby's session.
#include "nplobby.h"

#include "npaddress.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <unistd.h>

namespace {

// The file reader and the parser share this limit: the reader stops after the block that passes
// it, and the parser then refuses the text, so an endless file is never taken in whole.
constexpr size_t kMaxFile = 64 * 1024;
constexpr size_t kMaxLine = 1024;

// A variable that is set but empty counts as not set. The string belongs to the environment, so
// callers use it within their own call and do not free it.
const char* settingsPath() {
    const char* path = std::getenv("JX_LOBBY_SETTINGS");
    return path && *path ? path : nullptr;
}

// Strips spaces and tabs only, and keeps those inside: "  ab " has its first kept character at 2
// and its last at 3, so 3 - 2 + 1 = 2 characters remain. A blank string gives an empty one.
std::string trim(const std::string& s) {
    const size_t a = s.find_first_not_of(" \t");
    if (a == std::string::npos)
        return {};
    const size_t b = s.find_last_not_of(" \t");
    return s.substr(a, b - a + 1);
}

// Refuses rather than truncates, and leaves the field as it was on failure. Bytes are compared as
// unsigned, since a signed char would make those from 0x80 up negative and so refuse non-ASCII
// text. The copy takes the closing zero along, which the size check leaves room for.
bool readText(const std::string& value, char (&field)[npMaxNameLength + 1]) {
    if (value.size() > npMaxNameLength)
        return false;
    for (unsigned char c : value)
        if (c < 0x20 || c == 0x7F)
            return false;
    std::memcpy(field, value.c_str(), value.size() + 1);
    return true;
}

// Decimal, or hexadecimal after "0x". The character check comes before strtoull because that would
// take a sign or leading blanks. A leading zero does not mean octal: "010" is 10.
bool readNumber(const std::string& value, uint32_t& out) {
    const bool hex = value.size() > 2 && value[0] == '0' && (value[1] == 'x' || value[1] == 'X');
    const std::string digits = hex ? value.substr(2) : value;
    // Eight hex digits cannot pass 32 bits, but ten decimal ones can: 4294967295 is accepted and
    // 4294967296 fails the range check below. The limit also keeps strtoull from overflowing.
    if (digits.empty() || digits.size() > (hex ? 8u : 10u) ||
        digits.find_first_not_of(hex ? "0123456789abcdefABCDEF" : "0123456789") !=
            std::string::npos)
        return false;
    const unsigned long long v = std::strtoull(digits.c_str(), nullptr, hex ? 16 : 10);
    if (v > 0xFFFFFFFFull)
        return false;
    out = uint32_t(v);
    return true;
}

} // namespace

// Texts go out as they are, without escaping, so the result may not be readable again;
// setConnectionSettings parses it before it writes the file. The keys must match kKeys in
// npReadLobbySettings.
std::string npWriteLobbySettings(const npConnectionSettings& s) {
    char instance[npGuidTextLength + 1];
    char application[npGuidTextLength + 1];
    npGuidToText(s.desc.instance, instance);
    npGuidToText(s.desc.application, application);
    char numbers[200];
    // With each number at its longest this is 149 characters and the closing zero, so 200 is
    // enough; a further line needs the sum done again.
    std::snprintf(numbers, sizeof numbers,
                  "session.flags = 0x%08X\nsession.maxplayers = %u\nsession.currentplayers = %u\n"
                  "session.user1 = %u\nsession.user2 = %u\n",
                  unsigned(s.desc.flags), unsigned(s.desc.maxPlayers),
                  unsigned(s.desc.currentPlayers), unsigned(s.desc.user1), unsigned(s.desc.user2));
    std::string text = "# Lobby settings\n";
    text += std::string("role = ") + (s.role == npLobbyJoin ? "join" : "host") + "\n";
    text += std::string("player = ") + s.playerName + "\n";
    text += std::string("address = ") + s.address + "\n";
    text += std::string("map = ") + s.map + "\n";
    text += std::string("session.name = ") + s.desc.name + "\n";
    text += std::string("session.instance = ") + instance + "\n";
    text += std::string("session.application = ") + application + "\n";
    text += numbers;
    return text;
}

bool npReadLobbySettings(const char* text, size_t size, npConnectionSettings& out,
                         std::string& error) {
    if (!text || size > kMaxFile) {
        error = "the file is larger than 64 KB";
        return false;
    }
    // Parsed into a local and copied out only at the end, so a refused text leaves the caller's
    // settings untouched.
    npConnectionSettings s;
    // The position in this table is the case number in the switch below and the index in the list
    // of required keys, so a new key goes at the end or all three change together.
    static const char* const kKeys[] = {"role",
                                        "player",
                                        "address",
                                        "map",
                                        "session.name",
                                        "session.instance",
                                        "session.application",
                                        "session.flags",
                                        "session.maxplayers",
                                        "session.currentplayers",
                                        "session.user1",
                                        "session.user2"};
    constexpr size_t kKeyCount = sizeof kKeys / sizeof kKeys[0];
    bool seen[kKeyCount] = {};
    size_t pos = 0;
    int lineNumber = 0;
    while (pos < size) {
        size_t end = pos;
        while (end < size && text[end] != '\n')
            ++end;
        std::string line(text + pos, end - pos);
        // Steps over the newline. A last line without one ends at size, and pos then lies past it,
        // which ends the loop.
        pos = end + 1;
        ++lineNumber;
        const std::string where = "line " + std::to_string(lineNumber) + ": ";
        if (line.size() > kMaxLine) {
            error = where + "longer than 1024 characters";
            return false;
        }
        // Takes files with CRLF line ends. The carriage return has already counted towards the
        // line length.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // The GUID values are passed on as C strings, which would end at a zero byte and hide
        // whatever follows it.
        if (line.find('\0') != std::string::npos) {
            error = where + "holds a zero byte";
            return false;
        }
        const std::string bare = trim(line);
        if (bare.empty() || bare[0] == '#')
            continue;
        // The first '=' divides, so a value may hold more of them: "map = a=b" gives the value
        // "a=b".
        const size_t eq = bare.find('=');
        if (eq == std::string::npos) {
            error = where + "is not \"key = value\"";
            return false;
        }
        const std::string key = trim(bare.substr(0, eq));
        const std::string value = trim(bare.substr(eq + 1));
        size_t k = 0;
        while (k < kKeyCount && key != kKeys[k])
            ++k;
        if (k == kKeyCount) {
            error = where + "unknown key \"" + key.substr(0, 40) + "\"";
            return false;
        }
        if (seen[k]) {
            error = where + "\"" + key + "\" given twice";
            return false;
        }
        seen[k] = true;
        bool ok = true;
        switch (k) {
        case 0:
            ok = value == "host" || value == "join";
            s.role = value == "join" ? npLobbyJoin : npLobbyHost;
            break;
        case 1:
            ok = readText(value, s.playerName);
            break;
        case 2:
            ok = readText(value, s.address);
            break;
        case 3:
            ok = readText(value, s.map);
            break;
        case 4:
            ok = readText(value, s.desc.name);
            break;
        case 5:
            ok = npGuidFromText(value.c_str(), s.desc.instance);
            break;
        case 6:
            ok = npGuidFromText(value.c_str(), s.desc.application);
            break;
        case 7:
            ok = readNumber(value, s.desc.flags);
            break;
        case 8:
            ok = readNumber(value, s.desc.maxPlayers);
            break;
        case 9:
            ok = readNumber(value, s.desc.currentPlayers);
            break;
        case 10:
            ok = readNumber(value, s.desc.user1);
            break;
        case 11:
            ok = readNumber(value, s.desc.user2);
            break;
        }
        if (!ok) {
            error = where + "bad value for \"" + key + "\"";
            return false;
        }
    }
    // The indices of role, player and session.application.
    for (size_t k : {size_t(0), size_t(1), size_t(6)})
        if (!seen[k]) {
            error = std::string("\"") + kKeys[k] + "\" is missing";
            return false;
        }
    out = s;
    return true;
}

npResult npLobby::getConnectionSettings(npConnectionSettings* settings, uint32_t& size) const {
    const char* path = settingsPath();
    if (!path)
        return npErrNotLobbied;
    // size carries the room in and the needed size out, so the room is saved before it is
    // overwritten. A caller may pass null settings just to learn the size.
    const uint32_t room = size;
    size = sizeof(npConnectionSettings);
    if (!settings || room < sizeof(npConnectionSettings))
        return npErrBufferTooSmall;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        npReport("netplay: lobby settings \"%.200s\" cannot be read", path);
        return npErrGeneric;
    }
    std::string text;
    char buf[4096];
    // The last block is usually short, which makes read fail although it delivered bytes; gcount
    // keeps them. A file of 5000 bytes comes as 4096 and then 904.
    while (in.read(buf, sizeof buf) || in.gcount() > 0) {
        text.append(buf, size_t(in.gcount()));
        if (text.size() > kMaxFile)
            break;
    }
    std::string error;
    if (!npReadLobbySettings(text.data(), text.size(), *settings, error)) {
        npReport("netplay: lobby settings \"%.200s\": %s", path, error.c_str());
        return npErrGeneric;
    }
    return npOk;
}

npResult npLobby::setConnectionSettings(const npConnectionSettings& settings) {
    const char* path = settingsPath();
    if (!path)
        return npErrNotLobbied;
    const std::string text = npWriteLobbySettings(settings);
    // Reading the text back catches what the file cannot carry, such as a player name with a
    // newline in it, which would start a line of its own. The old file is still in place at this
    // point.
    npConnectionSettings check;
    std::string error;
    if (!npReadLobbySettings(text.data(), text.size(), check, error)) {
        npReport("netplay: lobby settings not written: %s", error.c_str());
        return npErrInvalidParams;
    }
    // The temporary file lies beside the real one, so that rename stays within one file system and
    // replaces it in a single step. The process id keeps two writing programs apart.
    const std::string temporary = std::string(path) + ".tmp" + std::to_string(::getpid());
    FILE* f = std::fopen(temporary.c_str(), "wb");
    if (!f) {
        npReport("netplay: cannot write \"%.200s\"", temporary.c_str());
        return npErrGeneric;
    }
    // Closing is tried even after a short write, and its result counts, because buffered data may
    // reach the disk only then.
    const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    const bool closed = std::fclose(f) == 0;
    if (!written || !closed || std::rename(temporary.c_str(), path) != 0) {
        std::remove(temporary.c_str());
        npReport("netplay: cannot replace \"%.200s\"", path);
        return npErrGeneric;
    }
    return npOk;
}

namespace {

// Passed through the enumeration's context pointer: connect fills in wanted, and pickSession sets
// found, which means something only once any is true.
struct FirstSession {
    npGuid wanted;
    npSessionDesc found;
    bool any = false;
};

// Returns true only for a session that is not the wanted one, to go on looking. A null wanted id
// takes the first session offered.
bool pickSession(const npSessionDesc* desc, bool timedOut, void* context) {
    FirstSession& pick = *static_cast<FirstSession*>(context);
    if (timedOut || !desc)
        return false;
    if (npIsNullGuid(pick.wanted) || desc->instance == pick.wanted) {
        pick.found = *desc;
        pick.any = true;
        return false;
    }
    return true;
}

} // namespace

npResult npLobby::connect(std::unique_ptr<npInterface>& out) {
    npConnectionSettings s;
    uint32_t size = sizeof s;
    npResult r = getConnectionSettings(&s, size);
    if (r != npOk)
        return r;
    uint8_t provider[16];
    npGuidToBytes(npProviderTcpIp, provider);
    const npAddressElement elements[2] = {
        {npAddrServiceProvider, provider, 16},
        {npAddrInet, s.address, uint32_t(std::strlen(s.address) + 1)}};
    uint8_t address[512];
    uint32_t addressSize = sizeof address;
    r = npCreateCompoundAddress(elements, 2, address, addressSize);
    if (r != npOk)
        return r;
    // Kept local until the session is open, so that a failure on the way leaves out as it was.
    auto iface = std::make_unique<npInterface>();
    r = iface->initializeConnection(address, addressSize);
    if (r != npOk)
        return r;
    if (s.role == npLobbyHost) {
        r = iface->open(s.desc, npOpenCreate);
    } else {
        FirstSession pick;
        pick.wanted = s.desc.instance;
        r = iface->enumSessions(s.desc.application, 0, pickSession, &pick);
        // An enumeration that ran well but met no matching session is still a failure here,
        // because pick.found was never filled in.
        if (r == npOk && !pick.any)
            r = npErrNoSessions;
        if (r == npOk)
            r = iface->open(pick.found, npOpenJoin);
    }
    if (r != npOk)
        return r;
    out = std::move(iface);
    return npOk;
}
