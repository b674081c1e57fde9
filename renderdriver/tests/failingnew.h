// Allocation failure on request for the driver's tests: the next allocation this thread makes
// through new (std::nothrow) answers null, as when memory has run out. Every other allocation
// goes on as usual.
#pragma once

namespace dx8test {

void failNextNothrowAllocation();
// Whether the failure asked for is still waiting for an allocation.
bool nothrowFailurePending();

} // namespace dx8test
