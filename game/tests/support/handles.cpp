// Objects filed under chosen handles.
#include "tests/support/handles.h"

#include "world/comandob.h"
#include "world/objindex.h"

#include "oxlockstep.h"

namespace jxtest {

bool fileUnderHandle(commandObj& object, int32_t handle) {
    const int index = handle & obj_index_list::kIndexMask;
    if (index == 0 || obj_index_list::isValidHandle(handle))
        return false;
    // From the index before, one step at a time: the first entry tried is the index itself.
    const int32_t given = obj_index_list::allocate(&object, handle - 1, 1, index);
    if (given != handle) {
        obj_index_list::release(given);
        return false;
    }
    ++obj_index_list::liveCount;
    object.handleRecord.handle = handle;
    return true;
}

} // namespace jxtest
