#include "tools/lorimane/StandaloneState.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <sstream>

#include "persistence/AtomicFile.h"
#include "persistence/GlobalSettings.h"
#include "product/LorimaneProductPlugin.h"
#include "tools/lorimane-preset/PresetFile.h"

namespace fs = std::filesystem;

StandaloneState::StandaloneState(const std::string& clientName) {
    const GenericPlugin::VersionRecord* version = GenericPlugin::versionRecord();
    std::string file;
    for (char c : clientName) file += (c == '/' || c == '\\' || c == '\0') ? '_' : c;
    if (file.empty() || file == "." || file == "..") file = "lorimane";
    path_ = (fs::path(applicationDataFolder(version ? *version : GenericPlugin::VersionRecord{})) /
             "Standalone" / (file + ".bxp"))
                .string();
}

bool StandaloneState::exists() const {
    std::error_code ec;
    return fs::is_regular_file(path_, ec);
}

std::string StandaloneState::recordPath() const {
    return (fs::path(path_).replace_extension(".preset")).string();
}

namespace {

// Why a file that did not load is no state, in words: never the file's own bytes, which may hold
// anything.
std::string unreadableReason(LorimaneProductPlugin& plugin, const std::string& path, int kind) {
    PresetFileHeader header;
    std::string ignored;
    if (!readPresetHeader(path, header, ignored)) {
        std::error_code ec;
        return fs::exists(path, ec) ? "it is too short to be a state" : "it cannot be opened";
    }
    if (kind >= 0) return "it holds a component preset, not a state";
    // The plug-in's own files begin with its tag.
    if (header.tag != presetBytes(plugin, -1).substr(0, header.tag.size())) return "it is not a preset file";
    return "it holds a preset this version does not read (version " + std::to_string(header.version) + ")";
}

// Moves the file to the first free name of NAME.unreadable, NAME.unreadable.2, ... without ever
// replacing one kept before; the name used, or empty when it could not be moved.
std::string keepAside(const std::string& path) {
    for (int n = 1; n < 1000; ++n) {
        std::string aside = path + ".unreadable" + (n > 1 ? "." + std::to_string(n) : std::string());
        if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0) return aside;
        if (errno == EEXIST) continue;
        // Where the file system cannot rename without replacing, a link that fails on an existing
        // name does the same.
        if (errno != EINVAL && errno != ENOSYS) return {};
        if (::link(path.c_str(), aside.c_str()) == 0)
            return ::unlink(path.c_str()) == 0 ? aside : std::string();
        if (errno != EEXIST) return {};
    }
    return {};
}

}  // namespace

bool StandaloneState::restore(LorimaneProductPlugin& plugin, std::string& error) {
    int kind = -1;
    std::string ignored;
    if (loadAnyPreset(plugin, path_, kind, ignored) && kind < 0) {
        std::string text, name, path, modified;
        if (readWholeFile(recordPath(), text, 64 * 1024)) {
            std::istringstream lines(text);
            if (std::getline(lines, name) && std::getline(lines, path) && std::getline(lines, modified))
                plugin.writePresetState(name, path, modified == "1");
        }
        return true;
    }
    error = "'" + path_ + "' cannot be read: " + unreadableReason(plugin, path_, kind);
    std::string aside = keepAside(path_);
    if (!aside.empty()) error += "; kept as '" + aside + "'";
    return false;
}

bool StandaloneState::blocked(std::string& why) const {
    std::error_code ec;
    fs::file_status status = fs::status(path_, ec);
    if (!fs::exists(status) || fs::is_regular_file(status)) return false;
    why = "'" + path_ + "' is " + (fs::is_directory(status) ? "a folder" : "not a file") +
          ": the state of this run cannot be saved";
    return true;
}

bool StandaloneState::save(LorimaneProductPlugin& plugin, std::string& error) {
    std::error_code ec;
    fs::create_directories(fs::path(path_).parent_path(), ec);
    if (!saveAnyPreset(plugin, path_, -1, error)) return false;
    std::string name, path;
    bool modified = false;
    plugin.readPresetState(name, path, modified);
    // Names are one line; a line break would shift the record's fields.
    for (std::string* field : {&name, &path})
        for (char& c : *field)
            if (c == '\n' || c == '\r') c = ' ';
    if (writeFileAtomically(recordPath(), name + "\n" + path + "\n" + (modified ? "1" : "0") + "\n"))
        return true;
    error = "cannot write '" + recordPath() + "'";
    return false;
}
