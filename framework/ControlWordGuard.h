#pragma once

#include <xmmintrin.h>

// The floating-point control and status register (MXCSR) for the lifetime of one call from a host.
// While the call runs the plug-in has its own word: flush-to-zero and denormals-are-zero on, round to
// nearest, every exception masked, whatever bits the host set (an unmasked exception or another
// rounding mode would change or trap the plug-in's arithmetic). On return the host gets its whole
// register back, status flags included, so the flags our arithmetic raised never reach the host.
// Every entry point a host calls opens one; guards nest. [any]
class ControlWordGuard {
public:
    static constexpr unsigned kPluginWord = 0x9FC0;

    ControlWordGuard() : saved_(_mm_getcsr()) { _mm_setcsr(kPluginWord); }
    ~ControlWordGuard() { _mm_setcsr(saved_); }
    ControlWordGuard(const ControlWordGuard&) = delete;
    ControlWordGuard& operator=(const ControlWordGuard&) = delete;

private:
    unsigned saved_;
};
