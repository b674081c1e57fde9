// Helpers of the stand-in's value types.
#include "nptypes.h"

#include <cstring>

void npSetName(char (&field)[npMaxNameLength + 1], const char* text) {
    size_t n = text ? std::strlen(text) : 0;
    if (n > npMaxNameLength)
        n = npMaxNameLength;
    if (n)
        std::memcpy(field, text, n);
    field[n] = 0;
}
