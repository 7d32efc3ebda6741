#include "platform/LazyMemory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <new>

LazyMemory::LazyMemory(std::size_t bytes)
    : size_(bytes), page_(static_cast<std::size_t>(sysconf(_SC_PAGESIZE))) {
    if (bytes == 0) return;
    // An anonymous private mapping reads as zeros, and the system backs a page only once it is
    // written.
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    data_ = p;
    // Small pages, so that what is backed is what was written, not the huge page around it.
    madvise(p, bytes, MADV_NOHUGEPAGE);
}

LazyMemory::~LazyMemory() {
    if (data_) munmap(data_, size_);
}

void LazyMemory::back(std::size_t bytes) {
    if (!data_) return;
    bytes = bytes < size_ ? bytes : size_;
    auto* p = static_cast<volatile unsigned char*>(data_);
    for (std::size_t i = 0; i < bytes; i += page_) p[i] = p[i];
}
