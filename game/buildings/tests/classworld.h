// The building classes' test world: the buildings' world (engine with a recording context, a
// human and a computer player on teams of their own, a 64 x 64 attribute map, the object map
// and the live-object list), the classes made as the owner's factory makes them, models a test
// writes for a class's own nodes, and the saved form's round trip.
#pragma once

#include "catalogue/options.h"
#include "tests/support/effectmodelfiles.h"
#include "tests/support/worldarchive.h"
#include "world/objecthandler.h"
#include "world/tests/buildingtestworld.h"

#include "oxnode.h"

#include <cctype>
#include <initializer_list>
#include <string>

namespace jxtest {

class classWorld : public buildingWorld {
  protected:
    // The game is played on the shipped tuning values (the catalogue comes back after the
    // test).
    void SetUp() override {
        buildingWorld::SetUp();
        theTuning = new options();
        theTuning->loadAndApply();
        ASSERT_TRUE(theTuning->lastLoadReadScript());
    }

    // A building of the class at the position for the owner, stored and filed as the owner's
    // factory does; the live-object list owns it.
    template <class T, class... Extra> T* build(player* owner, objpos at, Extra... extra) {
        auto* made = new T(at, owner, extra...);
        if (owner)
            owner->storeObject(made);
        if (theObjectMap)
            theObjectMap->move(made);
        return made;
    }
    // The object of the class in the live-object list; null when none (the last when several).
    template <class T> static T* findLive() {
        T* found = nullptr;
        for (auto* e = theObjectHandler->first(); e != theObjectHandler->end(); e = e->next)
            if (auto* t = dynamic_cast<T*>(e->object))
                found = t;
        return found;
    }
    // Whether the object is still in the live-object list.
    static bool isLive(const game_object* object) {
        for (auto* e = theObjectHandler->first(); e != theObjectHandler->end(); e = e->next)
            if (e->object == object)
                return true;
        return false;
    }
    // A save, a whole load and the loaded object of the class (stored with its owner again,
    // as a whole load files it); a second save gives the same bytes unless the class is laid
    // out again by a pass after the load (sameBytes false).
    template <class T> T* reload(bool sameBytes = true) {
        // The players are read anew: no team may point at the old ones.
        delete humanTeam;
        delete computerTeam;
        humanTeam = computerTeam = nullptr;
        const std::vector<unsigned char> bytes = saveWorld();
        std::string error;
        EXPECT_TRUE(reloadWorld(bytes, &error)) << error;
        const std::vector<unsigned char> again = sameBytes ? saveWorld() : bytes;
        size_t differs = 0;
        while (differs < bytes.size() && differs < again.size() && bytes[differs] == again[differs])
            ++differs;
        EXPECT_EQ(again.size(), bytes.size());
        EXPECT_EQ(differs, bytes.size()) << "the second save differs from byte " << differs;
        T* loaded = findLive<T>();
        if (loaded && loaded->owner)
            loaded->owner->storeObject(loaded);
        return loaded;
    }
    // A plain model of the hull alone for each type.
    void plainModels(std::initializer_list<int> types) {
        for (int type : types) {
            const std::string name = "plain" + std::to_string(type);
            writeModel(type, (name + ".oxs").c_str(), name.c_str(), "");
        }
    }
    // The node's name without the number the model's instance gave it.
    static std::string nameOf(const oxCNode* n) { return baseNameOf(n); }
    uint32_t cell(int x, int z) const { return cells[size_t(z) * kSide + size_t(x)]; }
    // Runs the object's update n times, the game clock a frame further each time.
    static void run(game_object* object, int n) {
        for (int i = 0; i < n; ++i)
            object->update();
    }
};

} // namespace jxtest
