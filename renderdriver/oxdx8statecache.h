// oxDX8StateCache: the driver's caches of the device's render states and texture-stage states,
// so that a value the device already holds is never sent again. Whether an entry is known is
// kept apart from its value: every 32-bit word is a value some state may legitimately take
// (an ambient or fog colour of 0xFFFFFFFF, a texture factor), so no value can stand for
// "unknown".
#pragma once

#include "gfxdevice.h"

#include <cstdint>

class oxDX8StateCache {
  public:
    static constexpr uint32_t kRenderStates = 255;
    static constexpr uint32_t kStages = 8;
    static constexpr uint32_t kStageTypes = 32;

    oxDX8StateCache() { forgetAll(); }

    // Sends the value unless the device is known to hold it already. A state number beyond the
    // table always goes to the device. Nothing happens without a device.
    void setRenderState(gfxDevice* device, uint32_t state, uint32_t value) {
        if (!device)
            return;
        if (state >= kRenderStates) {
            device->setRenderState(gfxRenderState(state), value);
            return;
        }
        Entry& e = renderStates[state];
        if (e.known && e.value == value)
            return;
        device->setRenderState(gfxRenderState(state), value);
        e.value = value;
        e.known = true;
    }

    // The entry is chosen by stage modulo 8 and type; the device is given the stage as it is.
    void setTextureStageState(gfxDevice* device, uint32_t stage, uint32_t type, uint32_t value) {
        if (!device)
            return;
        if (type >= kStageTypes) {
            device->setTextureStageState(stage, gfxTextureStageState(type), value);
            return;
        }
        Entry& e = stageStates[stage % kStages][type];
        if (e.known && e.value == value)
            return;
        device->setTextureStageState(stage, gfxTextureStageState(type), value);
        e.value = value;
        e.known = true;
    }

    // Every entry becomes unknown, so that the next set of each state reaches the device.
    void forgetAll() {
        for (Entry& e : renderStates)
            e = Entry{};
        for (auto& stage : stageStates)
            for (Entry& e : stage)
                e = Entry{};
    }

    // What the cache believes the device holds; false when the state is unknown.
    bool renderState(uint32_t state, uint32_t* value) const {
        if (state >= kRenderStates || !renderStates[state].known)
            return false;
        if (value)
            *value = renderStates[state].value;
        return true;
    }
    bool textureStageState(uint32_t stage, uint32_t type, uint32_t* value) const {
        if (type >= kStageTypes || !stageStates[stage % kStages][type].known)
            return false;
        if (value)
            *value = stageStates[stage % kStages][type].value;
        return true;
    }

  private:
    struct Entry {
        uint32_t value = 0;
        bool known = false;
    };

    Entry renderStates[kRenderStates];
    Entry stageStates[kStages][kStageTypes];
};
