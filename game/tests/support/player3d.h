// The test implementation of the players' object factory (player3d.cpp).
#pragma once

namespace jxtest {

// Deletes every object the test factory made (before their owners go).
void deleteMadeObjects();

} // namespace jxtest
