// The network system object: the log switch.
#include "netsystem.h"

#include <atomic>

namespace {

// Read by the receive thread's reports as well as the game thread's.
std::atomic<bool> m_log_enable{false};

} // namespace

void netCSystem::enableLog() {
    m_log_enable.store(true);
}

bool netCSystem::isLogEnabled() {
    return m_log_enable.load();
}
