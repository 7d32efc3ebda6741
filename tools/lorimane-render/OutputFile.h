#pragma once

#include <string>

// A file the renderer writes: the bytes go to a temporary file beside the target, which is renamed
// over the target once everything was written, so the target holds its old content or the whole new
// one, never a part. A symbolic link is written through: the file it points to is replaced and the
// link stays. An existing target keeps its permissions. Discarded (the temporary removed) unless
// committed. One thread at a time; different files from different threads. [any]
class OutputFile {
public:
    explicit OutputFile(const std::string& path);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Creates the temporary file, open for reading and writing; false with a message when it cannot.
    bool create(std::string& error);
    // The temporary file's descriptor while it is open; -1 before create and after commit.
    int descriptor() const { return fd_; }
    // Closes the temporary file and renames it over the target; false with a message (and the
    // temporary removed) when either fails.
    bool commit(std::string& error);
    // Removes the temporary file, leaving the target as it was.
    void discard();

    const std::string& path() const { return path_; }

    // The file writing to `path` changes: the end of its chain of symbolic links (a dangling link's
    // target too), else `path` itself.
    static std::string targetOf(const std::string& path);

private:
    std::string path_, target_, temporary_;
    int fd_ = -1;
};
