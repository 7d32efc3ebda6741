#pragma once

#include <xmmintrin.h>

#include <utility>

// The whole floating-point control and status register (MXCSR) after a call made with the host's:
// a plug-in's entry point must hand it back exactly, status flags included.
template <typename Call>
unsigned mxcsrAfter(unsigned host, Call&& call) {
    const unsigned own = _mm_getcsr();
    _mm_setcsr(host);
    std::forward<Call>(call)();
    const unsigned after = _mm_getcsr();
    _mm_setcsr(own);
    return after;
}
