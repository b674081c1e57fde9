// The spy's virus: its countdown, the mark on the infected building's model, and the cure.
#include "units/spyvirus.h"

#include "buildings/nodeutil.h"
#include "poArchive.h"
#include "poDynCreate.h"
#include "world/building.h"
#include "world/objindex.h"

#include "oxlockstep.h"

namespace {
poNDynCreate::factory<SpyVirus> factory("SpyVirus");
} // namespace

SpyVirus::SpyVirus() = default;

SpyVirus::SpyVirus(int seconds, int32_t infected) : handle(infected) {
    countdown.start(int64_t(seconds) * 1000);
}

SpyVirus::~SpyVirus() = default;

void SpyVirus::serialize(poCArchive& archive, bool loading) {
    if (!archive.serializeBase(*this, loading))
        return;
    archive.serialize(handle, loading);
    archive.serialize(countdown, loading);
}

void SpyVirus::update() {
    commandObj* object = handle > 0 ? obj_index_list::getObject(handle) : nullptr;
    if (!object)
        return;
    oxCNode* node = object->getNode();
    if (countdown.hasExpired()) {
        // The cure deletes this record: nothing of it is used after.
        if (auto* infected = dynamic_cast<building*>(object))
            infected->cure();
        nodeUtil::clearTreeOption80000(node);
        return;
    }
    nodeUtil::setTreeOption80000(node);
}

void updateSpyVirus(commandObj* object) {
    auto* infected = dynamic_cast<building*>(object);
    if (infected && infected->spyVirus)
        infected->spyVirus->update();
}
