// What the effect table holds for an object: its effects of a kind (0: of every kind).
#pragma once

#include "buildings/explosion.h"
#include "world/objecthandler.h"
#include "world/objindex.h"

#include <memory>

namespace jxtest {

inline int effectsOf(const commandObj* object, int kind) {
    int n = 0;
    for (int i = 0; i < kEffectSlots; ++i) {
        const effectSlot& s = effectTable()[i];
        if (s.effect && obj_index_list::getObject(int32_t(s.effect->ownerHandle)) == object &&
            (kind == 0 || int(s.word & 0xFF) == kind))
            ++n;
    }
    return n;
}

// For a test without a live-object list: a list of its own while it lives, which then deletes
// the effects made meanwhile (objects made before stay out of it). Nothing when there is one.
class effectsList {
  public:
    effectsList() {
        if (!theObjectHandler) {
            list = std::make_unique<jxCObjectHandler>();
            theObjectHandler = list.get();
        }
    }
    ~effectsList() {
        if (list)
            theObjectHandler = nullptr;
    }
    effectsList(const effectsList&) = delete;
    effectsList& operator=(const effectsList&) = delete;

  private:
    std::unique_ptr<jxCObjectHandler> list;
};

} // namespace jxtest
