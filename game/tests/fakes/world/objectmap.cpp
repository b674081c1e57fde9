// Fake of the object map (world/objectmap.h) until it lands.
#include "world/objectmap.h"

#include "tests/support/journal.h"

#include "oxlockstep.h"

ObjectMap* theObjectMap = nullptr;

ObjectMap::ObjectMap(int) {}

ObjectMap::~ObjectMap() {
    jxtest::note("ObjectMap::~ObjectMap");
}
