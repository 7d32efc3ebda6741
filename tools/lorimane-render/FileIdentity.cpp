/*
 * Tells whether two paths name one file. An existing file, found by stat through any links, is its
 * device and inode. A path with nothing there is the absolute, normalized path of the end of its
 * link chain. Only two identities of the same kind can compare equal.
 */
#include "tools/lorimane-render/FileIdentity.h"

#include <sys/stat.h>

#include <filesystem>

#include "tools/lorimane-render/OutputFile.h"

namespace fs = std::filesystem;

FileIdentity FileIdentity::of(const std::string& path) {
    FileIdentity identity;
    struct stat s;
    if (::stat(path.c_str(), &s) == 0) {
        identity.exists_ = true;
        identity.device_ = s.st_dev;
        identity.inode_ = s.st_ino;
        return identity;
    }
    std::error_code ec;
    fs::path target = fs::absolute(OutputFile::targetOf(path), ec);
    fs::path resolved = fs::weakly_canonical(target, ec);
    // When weakly_canonical fails, the lexically normalized absolute path stands in:
    // "out/../a.wav" becomes "a.wav" under the working folder.
    identity.where_ = (ec ? target.lexically_normal() : resolved).string();
    return identity;
}

bool FileIdentity::operator==(const FileIdentity& other) const {
    if (exists_ != other.exists_) return false;
    // An existing file never equals a path with nothing there.
    return exists_ ? device_ == other.device_ && inode_ == other.inode_ : where_ == other.where_;
}
