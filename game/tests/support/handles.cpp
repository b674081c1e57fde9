// Objects filed under chosen handles.
#include "tests/support/handles.h"

#include "world/comandob.h"
#include "world/objindex.h"

#include "oxlockstep.h"

namespace jxtest {

bool fileUnderHandle(commandObj& object, int32_t handle) {
    // The handle the object was made with goes back first.
    obj_index_list::release(object.handleRecord.handle);
    object.handleRecord.handle = 0;
    const int index = handle & obj_index_list::kIndexMask;
    obj_index_list_struct& entry = obj_index_list::table[index];
    if (index == 0 || entry.object)
        return false;
    // A test may file the same handle again after its object went: the free entry takes the
    // handle's generation.
    entry.generation = int32_t(uint32_t(handle) & ~uint32_t(obj_index_list::kIndexMask));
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
