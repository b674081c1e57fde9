// The recording context's device materials: they note their updates and selections; the
// engine material's settings are not copied (nothing here applies them).
#pragma once

#include "oxdevicematerial.h"

#include <string>

namespace oxtest {

class RecordingContext;

class RecordingMaterial final : public oxCDeviceMaterial {
public:
    RecordingMaterial(RecordingContext* context, const oxCName& name);
    ~RecordingMaterial();

    const std::string& label() const { return label_; }
    int updateCount() const { return updates_; }
    int selectCount() const { return selects_; }
    oxCMaterial* lastUpdate() const { return lastUpdate_; }

    void update(oxCMaterial* material) override;
    bool takeChanged() override;
    void select() override;
    bool supportsMultiTexture() override;

private:
    RecordingContext& rc() const;

    std::string label_;
    bool changed_ = false;
    int updates_ = 0;
    int selects_ = 0;
    oxCMaterial* lastUpdate_ = nullptr;
};

} // namespace oxtest
