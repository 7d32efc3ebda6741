#pragma once

#include <filesystem>

// The process's open descriptors: what something leaves behind after it closed.
inline int openDescriptors() {
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
    return count;
}
