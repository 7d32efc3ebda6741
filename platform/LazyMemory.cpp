#include "platform/LazyMemory.h"

#include <sys/mman.h>

#include <new>

LazyMemory::LazyMemory(std::size_t bytes) : size_(bytes) {
    if (bytes == 0) return;
    // An anonymous private mapping reads as zeros, and the system backs a page only once it is
    // written.
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    data_ = p;
    // Small pages: a first write then costs one small page of memory and of zeroing, not a huge one.
    madvise(p, bytes, MADV_NOHUGEPAGE);
}

LazyMemory::~LazyMemory() {
    if (data_) munmap(data_, size_);
}
