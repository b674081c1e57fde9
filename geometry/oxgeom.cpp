// The library frame: error reporting, the stored precision setting, quadratic roots and the
// leading-target solution.
#include "oxgeom.h"

#include <atomic>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>

namespace {

std::atomic<oxErrorCallback> g_errorCallback{nullptr};

// The control word as the processor holds it at thread start; only read, never loaded, so
// that long double code elsewhere in the process keeps its precision.
uint16_t initialControlWord() {
#if defined(__x86_64__) || defined(__i386__)
    uint16_t word;
    __asm__ volatile("fnstcw %0" : "=m"(word));
    return word;
#else
    return 0x037F;
#endif
}

thread_local uint16_t t_controlWord = initialControlWord();
std::atomic<uint16_t> g_savedControlWord{0};

constexpr uint16_t kPrecisionMask = 0x0300;

} // namespace

void oxSetGeomErrorCallback(oxErrorCallback callback) {
    g_errorCallback.store(callback);
}

void oxGeomReport(const char* format, ...) {
    const oxErrorCallback callback = g_errorCallback.load();
    if (!callback)
        return;
    char message[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    callback(message);
}

oxFPUPrecision oxGetFPUPrecision() {
    switch (t_controlWord & kPrecisionMask) {
    case 0x0200:
        return OX_FPU_DOUBLE;
    case 0x0300:
        return OX_FPU_EXTENDED;
    default:
        return OX_FPU_SINGLE;
    }
}

void oxSetFPUPrecision(oxFPUPrecision precision) {
    g_savedControlWord.store(t_controlWord);
    uint16_t field;
    switch (precision) {
    case OX_FPU_SINGLE:
        field = 0x0000;
        break;
    case OX_FPU_DOUBLE:
        field = 0x0200;
        break;
    case OX_FPU_EXTENDED:
        field = 0x0300;
        break;
    default:
        return;
    }
    t_controlWord = uint16_t((t_controlWord & ~kPrecisionMask) | field);
}

void oxRestoreFPUPrecision() {
    t_controlWord = g_savedControlWord.load();
}

int oxQuadraticRoots(float a, float b, float c, float roots[2]) {
    if (a == 0.0f) {
        roots[0] = -c / b;
        return 1;
    }
    const float d = b * b - 4.0f * a * c;
    if (d < 0.0f)
        return 0;
    const float sign = b > 0.0f ? 1.0f : -1.0f;
    // This form avoids the cancellation of the textbook formula.
    const float q = -0.5f * (b + sign * float(std::sqrt(double(d))));
    roots[0] = q / a;
    if (q == 0.0f)
        return 1;
    roots[1] = c / q;
    return 2;
}

bool oxLeadingTarget(const oxCVector3d& targetPosition, const oxCVector3d& targetVelocity,
                     const oxCVector3d& shooterPosition, float speed, oxCVector3d& direction,
                     oxCVector3d& intercept) {
    const oxCVector3d d = targetPosition - shooterPosition;
    const oxCVector3d& v = targetVelocity;
    const float dv = d * v;
    // A target that does not approach and is at least as fast can never be met.
    if (dv >= 0.0f && v.length() >= speed)
        return false;
    float roots[2];
    const int n = oxQuadraticRoots(v * v - speed * speed, 2.0f * dv, d * d, roots);
    float t;
    if (n == 0)
        return false;
    if (n == 1)
        t = roots[0];
    else if (roots[0] < 0.0f)
        t = roots[1];
    else
        t = (roots[1] < 0.0f || roots[0] < roots[1]) ? roots[0] : roots[1];
    if (!(t > 0.0f))
        return false;
    direction = (d + t * v) / (t * speed);
    direction.normalize();
    intercept = targetPosition + t * v;
    return true;
}
