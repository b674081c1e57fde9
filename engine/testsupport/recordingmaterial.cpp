// Device materials of the recording context.
#include "recordingmaterial.h"

#include "recordingcontext.h"

namespace oxtest {

RecordingMaterial::RecordingMaterial(RecordingContext* context, const oxCName& name)
    : oxCDeviceMaterial(context, name), label_(std::string("material:") + name.getString()) {}

RecordingMaterial::~RecordingMaterial() = default;

RecordingContext& RecordingMaterial::rc() const {
    return *static_cast<RecordingContext*>(context);
}

void RecordingMaterial::update(oxCMaterial* material) {
    CallLog::Scope scope(rc().log());
    if (Call* c = rc().log().record(this, label_, "update"))
        c->pointers.push_back(material);
    ++updates_;
    lastUpdate_ = material;
    changed_ = true;
}

bool RecordingMaterial::takeChanged() {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, label_, "takeChanged");
    const bool was = changed_;
    changed_ = false;
    return was;
}

void RecordingMaterial::select() {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, label_, "select");
    ++selects_;
}

bool RecordingMaterial::supportsMultiTexture() {
    CallLog::Scope scope(rc().log());
    rc().log().record(this, label_, "supportsMultiTexture");
    return false;
}

} // namespace oxtest
