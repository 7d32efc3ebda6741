#pragma once

// Whether this build runs under AddressSanitizer or ThreadSanitizer, whose runtimes bring their own
// allocator and cannot be loaded into uninstrumented programs. GCC says so with its own macros,
// clang through __has_feature.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define LORIMANE_SANITIZED_BUILD 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define LORIMANE_SANITIZED_BUILD 1
#endif
#endif
#ifndef LORIMANE_SANITIZED_BUILD
#define LORIMANE_SANITIZED_BUILD 0
#endif
