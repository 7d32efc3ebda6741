/*
 * Makes writing all-or-nothing: bytes go to a uniquely named temporary beside the target, and a
 * rename puts them in place. The constructor fixes target_ once by following the path's symbolic
 * links, so the temporary sits beside the real file and the rename replaces that file while the
 * link stays. Calls go create, then writes through descriptor(), then commit; discard, also run by
 * the destructor, removes an uncommitted temporary.
 */
#include "tools/lorimane-render/OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

OutputFile::OutputFile(const std::string& path) : path_(path), target_(targetOf(path)) {}

OutputFile::~OutputFile() {
    discard();
}

std::string OutputFile::targetOf(const std::string& path) {
    fs::path at = path;
    std::error_code ec;
    // Links to links are followed as the system would, up to its own limit.
    for (int hop = 0; hop < 40 && fs::is_symlink(at, ec); ++hop) {
        fs::path next = fs::read_symlink(at, ec);
        // A link that cannot be read ends the chain at the last path reached.
        if (ec) break;
        at = next.is_absolute() ? next : at.parent_path() / next;
    }
    return at.string();
}

bool OutputFile::create(std::string& error) {
    // One counter for the whole process, atomic so threads creating files at once get different
    // names.
    static std::atomic<unsigned> sequence{0};
    discard();
    struct stat existing;
    // Only an existing target passes its permissions on; a new file gets 0666 as the process umask
    // leaves it.
    const bool replace = ::stat(target_.c_str(), &existing) == 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary_ =
            target_ + ".part-" + std::to_string(::getpid()) + "-" + std::to_string(sequence.fetch_add(1));
        // O_EXCL makes the open fail when the name exists; that case tries the next counter, up to
        // 100 attempts, and any other failure stops.
        fd_ = ::open(temporary_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ < 0 && errno == EEXIST) continue;
        if (fd_ < 0) break;
        // Copies the permission bits of the file being replaced; if that fails the temporary is
        // removed.
        if (replace && ::fchmod(fd_, existing.st_mode & 07777) != 0) break;
        return true;
    }
    // errno is the last failing call's, EEXIST when all 100 names were taken.
    error = "cannot write '" + path_ + "': " + std::strerror(errno);
    discard();
    return false;
}

bool OutputFile::commit(std::string& error) {
    if (fd_ < 0) {
        error = "cannot write '" + path_ + "'";
        return false;
    }
    // A failing close counts as a failed write, and the rename is then not attempted.
    bool ok = ::close(fd_) == 0;
    fd_ = -1;
    if (ok && ::rename(temporary_.c_str(), target_.c_str()) == 0) {
        // Clearing the name keeps discard and the destructor from unlinking the file now at the
        // target.
        temporary_.clear();
        return true;
    }
    error = "cannot write '" + path_ + "': " + std::strerror(errno);
    discard();
    return false;
}

void OutputFile::discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    // Removes only the temporary name, never the target.
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    temporary_.clear();
}
