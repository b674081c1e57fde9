// The lobby: a program launched by a lobby finds what it is to do (host or join, under which
// player name, which session, where, on which map) in a settings file named by the environment
// variable JX_LOBBY_SETTINGS, written by whoever launched it. Without the variable the program
// was not lobbied. The file is read as outside input: every line is checked, and a bad file is
// refused with a reason sent to the message sink (npconfig.h).
//
// The file is text, one "key = value" per line, '#' starting a comment line:
//   role = host                 host or join
//   player = Alice              the player name
//   address = 192.168.1.7       join: where to ask ("" searches the local network);
//                               host: not used
//   map = level03               the map
//   session.name = Friday game
//   session.instance = {...}    host: the instance to open (null: a new one);
//                               join: the instance to join (null: the first one found)
//   session.application = {...}
//   session.flags = 0x00002044
//   session.maxplayers = 4
//   session.currentplayers = 0
//   session.user1 = 5
//   session.user2 = 0
// role, player and session.application are required; the others default to empty or 0. Texts
// are at most 255 bytes without control characters; spaces around keys and values are trimmed.
#pragma once

#include "npinterface.h"
#include "nptypes.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

enum npLobbyRole : uint32_t {
    npLobbyHost = 1,
    npLobbyJoin = 2,
};

struct npConnectionSettings {
    npLobbyRole role = npLobbyHost;
    char playerName[npMaxNameLength + 1] = {};
    char address[npMaxNameLength + 1] = {};
    char map[npMaxNameLength + 1] = {};
    npSessionDesc desc;
};

// The text form of the settings file, and its reading (false with a reason on the first fault).
std::string npWriteLobbySettings(const npConnectionSettings& settings);
bool npReadLobbySettings(const char* text, size_t size, npConnectionSettings& settings,
                         std::string& error);

class npLobby {
  public:
    // The settings the program was launched with. `size` gives the room at `settings` in bytes
    // and receives sizeof(npConnectionSettings): npErrBufferTooSmall when settings is null or
    // the room short, npErrNotLobbied without JX_LOBBY_SETTINGS, npErrGeneric when the file
    // cannot be read or is malformed.
    npResult getConnectionSettings(npConnectionSettings* settings, uint32_t& size) const;
    // Writes the settings back to the file (replacing it whole, never leaving half a file).
    npResult setConnectionSettings(const npConnectionSettings& settings);
    // An interface for internet TCP/IP at the settings' address, with the settings' session open:
    // hosted, or joined (found by enumeration) as the role says.
    npResult connect(std::unique_ptr<npInterface>& out);
};
