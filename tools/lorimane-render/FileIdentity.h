#pragma once

#include <sys/types.h>

#include <string>

// Which file a path names, however it is spelled: through relative parts, symbolic links or hard
// links. An existing file is its device and inode; a path with nothing there yet is the absolute
// path it would be created at (its links and dot parts resolved), so two spellings of one new file
// are the same too. [any]
class FileIdentity {
public:
    static FileIdentity of(const std::string& path);

    bool exists() const { return exists_; }
    bool operator==(const FileIdentity& other) const;

private:
    bool exists_ = false;
    dev_t device_ = 0;
    ino_t inode_ = 0;
    std::string where_;
};
