// The library's error object, its default allocator, and the factories of the library's
// container instances that archives make again by name.
#include "eaLibrary.h"

#include "dString.h"
#include "eaArray.h"
#include "poDynCreate.h"

#include <cstdlib>

eCError eaErr("Plotwright");

void* eaRealloc(void* block, unsigned int bytes) {
    if (bytes == 0) {
        std::free(block);
        return nullptr;
    }
    return std::realloc(block, bytes);
}

namespace {
poNDynCreate::factory<eaCArray<dCString>> g_stringArrayFactory("eaCArray<dCString>");
} // namespace
