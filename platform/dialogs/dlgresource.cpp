// The icons programs offer by resource id.
#include "dlgresource.h"

#include <map>

namespace {

std::map<int32_t, dlgIcon>& icons() {
    static std::map<int32_t, dlgIcon> registry;
    return registry;
}

} // namespace

void dlgRegisterIcon(int32_t id, const dlgIcon& icon) {
    icons()[id] = icon;
}

const dlgIcon* dlgLoadIcon(int32_t id) {
    const auto found = icons().find(id);
    return found == icons().end() ? nullptr : &found->second;
}
