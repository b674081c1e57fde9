// Test-only leaf classes that stand in for the units, buildings and projectiles of later folders:
// a plain moving object (inserted at the back of the live list, as projectiles and effects are)
// and a command-like object with a handle (inserted at the front, as units and buildings are).
// Each writes its calls to the journal under its name, and can be told to die or to run a hook
// in its update.
#pragma once

#include "players/player.h"
#include "poArchive.h"
#include "poDynCreate.h"
#include "tests/support/journal.h"
#include "world/comandob.h"
#include "world/gameobject.h"
#include "world/objecthandler.h"

#include <functional>
#include <string>

namespace jxtest {

// A plain object that moves by step every update.
class testMover : public game_object {
  public:
    testMover() = default; // the archive's
    testMover(player* owner, int type, const char* label, objpos at = {}, objpos step = {})
        : game_object(owner, type), name(label), stepBy(step) {
        position = at;
        if (theObjectMap && mapEntry.cell)
            theObjectMap->move(this);
        if (theObjectHandler)
            theObjectHandler->addLast(this);
    }
    ~testMover() override {
        if (!dyn)
            note("destroyed " + name);
    }

    int executeOrder() override { return 0; }
    void preUpdate() override {
        note("preUpdate " + name);
        game_object::preUpdate();
    }
    int update() override {
        note("update " + name);
        position.x += stepBy.x;
        position.z += stepBy.z;
        if (onUpdate)
            onUpdate(*this);
        return game_object::update();
    }
    void serialize(poCArchive& archive, bool loading) override {
        if (!archive.serializeBase(*this, loading))
            return;
        game_object::serialize(archive, loading);
        archive.serialize(stepBy, loading);
    }

    std::string name;
    objpos stepBy;
    std::function<void(testMover&)> onUpdate;
};

// A command-like object: a handle of its owner's colour, filed as a command object.
class testCommand : public commandObj {
  public:
    testCommand() = default; // the archive's
    testCommand(player* owner, int type, const char* label, objpos at = {})
        : commandObj(owner, type), name(label) {
        position = at;
        if (theObjectMap && mapEntry.cell)
            theObjectMap->move(this);
        // As the owner's object factory does.
        if (this->owner)
            this->owner->storeObject(this);
        if (theObjectHandler)
            theObjectHandler->addFirst(this);
    }
    ~testCommand() override {
        if (!dyn)
            note("destroyed " + name);
    }

    int executeOrder() override { return 0; }
    void preUpdate() override {
        note("preUpdate " + name);
        game_object::preUpdate();
    }
    int update() override {
        note("update " + name);
        if (onUpdate)
            onUpdate(*this);
        return game_object::update();
    }
    void removeCargo(int handle) override {
        note("removeCargo " + name + " " + std::to_string(handle));
    }
    void die(int cause) override { note("die " + name + " " + std::to_string(cause)); }
    void setupTurret() override { note("setupTurret " + name); }
    void releaseTurret() override { note("releaseTurret " + name); }
    void serialize(poCArchive& archive, bool loading) override {
        if (!archive.serializeBase(*this, loading))
            return;
        commandObj::serialize(archive, loading);
    }

    int32_t handle() const { return handleRecord.handle; }

    std::string name;
    std::function<void(testCommand&)> onUpdate;
};

} // namespace jxtest
