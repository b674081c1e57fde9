// A scripted action written alone to an archive and read back, as a saved game's action list
// holds it; the objects the game saves elsewhere (players, teams, paths) are known to both
// sides.
#pragma once

#include "eaGameAction.h"
#include "poArchive.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace missiontest {

inline std::vector<unsigned char> saveAction(eaCGameAction* action,
                                             std::initializer_list<poCPersistence*> known = {}) {
    poCArchive out;
    out.openMemory();
    for (poCPersistence* k : known)
        out.addKnownObject(k);
    out.serialize(action, false);
    EXPECT_TRUE(out.close()) << out.getError();
    return out.getBytes();
}

// The action read back; null (the error in *error) when the read fails.
inline std::unique_ptr<eaCGameAction> loadAction(const std::vector<unsigned char>& bytes,
                                                 std::initializer_list<poCPersistence*> known = {},
                                                 std::string* error = nullptr) {
    poCArchive in;
    if (!in.openMemory(bytes.data(), bytes.size()))
        return nullptr;
    for (poCPersistence* k : known)
        in.addKnownObject(k);
    eaCGameAction* read = nullptr;
    in.serialize(read, true);
    const bool claimed = read && in.claim(read);
    const bool sound = in.close() && claimed;
    if (error)
        *error = in.getError();
    if (!sound) {
        if (claimed)
            delete read;
        return nullptr;
    }
    return std::unique_ptr<eaCGameAction>(read);
}

// Saved, loaded and saved again, the action writes the same bytes; the loaded one.
template <class T>
std::unique_ptr<T> roundTrip(eaCGameAction* action,
                             std::initializer_list<poCPersistence*> known = {}) {
    const std::vector<unsigned char> bytes = saveAction(action, known);
    std::string error;
    std::unique_ptr<eaCGameAction> back = loadAction(bytes, known, &error);
    EXPECT_NE(back, nullptr) << error;
    if (!back)
        return nullptr;
    EXPECT_EQ(saveAction(back.get(), known), bytes);
    T* typed = dynamic_cast<T*>(back.get());
    EXPECT_NE(typed, nullptr);
    if (typed)
        back.release();
    return std::unique_ptr<T>(typed);
}

} // namespace missiontest
