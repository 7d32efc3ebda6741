/*
 * Counts the heap allocations and mutex locks made on the current thread while an AudioThreadGuard
 * lives. The guard takes a snapshot of the thread-local counters when it is built and reports how
 * far they have grown since. The replaced malloc, calloc, realloc, operator new and
 * pthread_mutex_lock raise the counters, but only while the thread's active flag is set. Guards
 * nest, because each one saves the flag it found and puts it back. Sanitized builds compile none
 * of the replacements, so both counts stay at zero there.
 */
#include "AudioThreadGuard.h"
#include "SanitizedBuild.h"

#include <dlfcn.h>
#include <pthread.h>

#include <cstddef>
#include <cstdlib>
#include <new>

namespace {
// Kept per thread, so work done on other threads while a guard lives is not counted.
thread_local bool active = false;
thread_local long allocationCount = 0;
thread_local long lockCount = 0;

// With LORIMANE_TRAP_AUDIO_ALLOCATIONS set, a counted allocation or lock stops the program, so that a
// debugger shows where it came from.
[[maybe_unused]] void counted(long& counter) {
    ++counter;
    // The environment is read only once, on the first counted call.
    static const bool trap = std::getenv("LORIMANE_TRAP_AUDIO_ALLOCATIONS") != nullptr;
    if (trap) __builtin_trap();
}

}  // namespace

AudioThreadGuard::AudioThreadGuard()
    : allocationsAtStart_(allocationCount), locksAtStart_(lockCount), wasActive_(active) {
    active = true;
}
// Restores the flag found at construction, so an inner guard's end leaves an outer guard still
// counting.
AudioThreadGuard::~AudioThreadGuard() { active = wasActive_; }
// With 5 allocations at construction and 8 now, this answers 3.
long AudioThreadGuard::allocations() const { return allocationCount - allocationsAtStart_; }
long AudioThreadGuard::locks() const { return lockCount - locksAtStart_; }

#if LORIMANE_SANITIZED_BUILD
bool AudioThreadGuard::countsLocks() { return false; }
#define LORIMANE_REPLACE_ALLOCATION 0
#else
bool AudioThreadGuard::countsLocks() { return true; }
#define LORIMANE_REPLACE_ALLOCATION 1

// Interposes the lock call of the C library so that std::mutex and friends are counted too.
extern "C" int pthread_mutex_lock(pthread_mutex_t* mutex) {
    using LockFunction = int (*)(pthread_mutex_t*);
    static LockFunction real = reinterpret_cast<LockFunction>(dlsym(RTLD_NEXT, "pthread_mutex_lock"));
    // The lock is counted before it is taken, so a call that blocks is counted too.
    if (active) counted(lockCount);
    return real(mutex);
}
#endif

#if LORIMANE_REPLACE_ALLOCATION
// The C allocation functions are replaced too, so that calloc and malloc in any code are counted.
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);

void* malloc(std::size_t size) {
    if (active) counted(allocationCount);
    // Forwarding to the C library's own entry point keeps this function from calling itself.
    return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) {
    if (active) counted(allocationCount);
    return __libc_calloc(count, size);
}
void* realloc(void* p, std::size_t size) {
    if (active) counted(allocationCount);
    return __libc_realloc(p, size);
}
}

namespace {
void* allocate(std::size_t size, std::size_t alignment) {
    // A request for zero bytes becomes one byte, so that new can still answer a usable pointer.
    if (size == 0) size = 1;
    // Ordinary alignment, including the 0 that the unaligned forms pass, goes through the replaced
    // malloc, which does the counting; only the memalign path counts here.
    if (alignment <= alignof(std::max_align_t)) return std::malloc(size);
    if (active) counted(allocationCount);
    return __libc_memalign(alignment, size);
}
}  // namespace

void* operator new(std::size_t size) {
    if (void* p = allocate(size, 0)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size, 0); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size, 0); }
void* operator new(std::size_t size, std::align_val_t al) {
    if (void* p = allocate(size, static_cast<std::size_t>(al))) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t al) { return operator new(size, al); }
// Every form releases with free, which is not replaced here, so releases are not counted.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
#endif
