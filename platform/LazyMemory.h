#pragma once

#include <cstddef>

// Zero-filled memory taken from the system page by page as it is first written: of a large block
// only the part ever written occupies memory. Allocated at construction (throws std::bad_alloc when
// the system refuses), returned at destruction; never on the audio thread.
class LazyMemory {
public:
    explicit LazyMemory(std::size_t bytes);
    ~LazyMemory();
    LazyMemory(const LazyMemory&) = delete;
    LazyMemory& operator=(const LazyMemory&) = delete;

    // Backs the first bytes now, keeping what they hold, so that later writes there never wait for
    // the system to provide memory; pages already backed cost one store each.
    void back(std::size_t bytes);

    // Page aligned.
    void* data() const { return data_; }
    std::size_t size() const { return size_; }

private:
    void* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t page_;
};
