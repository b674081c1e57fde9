// A module with its own copy of CCrc32 compiled in hidden, as the networking library and the
// game carry theirs; the tests load it to see that the copy stays private and agrees.
#include "crc32.h"

extern "C" __attribute__((visibility("default"))) uint32_t probeCrc32(const void* bytes,
                                                                      size_t length) {
    CCrc32 crc;
    crc.addBuffer(bytes, length);
    return ~crc.getValue();
}
