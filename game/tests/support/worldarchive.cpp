// The players and the live-object list through one memory archive.
#include "tests/support/worldarchive.h"

#include "players/gameplayers.h"
#include "players/player.h"
#include "poArchive.h"
#include "tests/support/playertable.h"
#include "world/apath.h"
#include "world/objecthandler.h"
#include "world/objindex.h"

#include <gtest/gtest.h>

namespace jxtest {

std::vector<unsigned char> saveWorld() {
    poCArchive out;
    out.openMemory();
    // The number of players is not written, so whoever reads the bytes must know it. Players come
    // first and the live objects after them, and readWorld must keep that order.
    for (int32_t i = 0; i < cJxGamePlayers::getNumPlayers(); ++i) {
        player* p = cJxGamePlayers::getPlayer(i);
        out.serialize(p, false);
    }
    out.serialize(*theObjectHandler, false);
    // A failed close marks the test as failed but does not stop it; the bytes are returned all the
    // same.
    EXPECT_TRUE(out.close()) << out.getError();
    return out.getBytes();
}

void endWorldObjects() {
    theObjectHandler->deleteAll();
    apath::discard();
    obj_index_list::resetAll();
}

bool readWorld(const std::vector<unsigned char>& bytes, int32_t players, std::string* error) {
    poCArchive in;
    if (!in.openMemory(bytes.data(), bytes.size()))
        return false;
    for (int32_t i = 0; i < players; ++i) {
        player* p = nullptr;
        in.serialize(p, true);
        in.claim(p);
        // A player that reads back as null leaves its slot in the table untouched.
        if (p)
            cJxGamePlayers::setPlayer(p, i);
    }
    in.serialize(*theObjectHandler, true);
    const bool ok = in.close();
    // The error text is taken after the close and is written on success too. It stays untouched
    // when the archive could not be opened.
    if (error)
        *error = in.getError();
    return ok;
}

bool reloadWorld(const std::vector<unsigned char>& bytes, std::string* error) {
    // The count must be taken before the table is cleared, since the archive does not hold it.
    const int32_t players = cJxGamePlayers::getNumPlayers();
    endWorldObjects();
    jxtest::clearPlayersTable();
    return readWorld(bytes, players, error);
}

} // namespace jxtest
