// The event system's error object and its report helper.
#include "eaCuewireLibrary.h"

#include <cstdarg>
#include <cstdio>

eCError cwErr("Cuewire");

void cwReport(const char* where, int line, const char* format, ...) {
    char text[eCError::kMaxMessage + 1];
    va_list args;
    va_start(args, format);
    if (std::vsnprintf(text, sizeof text, format, args) < 0)
        text[0] = 0;
    va_end(args);
    cwErr.setData(kCwErrorLevel, where, line);
    eCError::handle("%s", text);
}
