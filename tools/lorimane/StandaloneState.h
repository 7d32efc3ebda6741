#pragma once

#include <string>

class LorimaneProductPlugin;

// The application's last state: a full preset file per client name in the application-data folder,
// "$XDG_DATA_HOME/Brixholde/Lorimane 2/Standalone/<client>.bxp", beside it "<client>.preset" with
// the current preset's name, path and modified mark (one per line), each written atomically when
// the application closes and read when it starts. [ui]
class StandaloneState {
public:
    // The plug-in's version names the folder: call once an instance exists.
    explicit StandaloneState(const std::string& clientName);

    const std::string& path() const { return path_; }
    bool exists() const;
    // Loads the stored state; false with a message (the reason in words, never the file's bytes),
    // and no parameter changed, when it cannot be read. An unreadable file is moved aside so that
    // the next save cannot destroy it: to "<client>.bxp.unreadable", or the first free of
    // ".unreadable.2", ".unreadable.3", ... so that each one kept before stays. Without a readable
    // preset record the values still load, under the name they had.
    bool restore(LorimaneProductPlugin& plugin, std::string& error);
    // True, with the reason, when something other than a file (a folder) stands where the state is
    // saved, so that saving it will fail.
    bool blocked(std::string& why) const;
    // Writes every parameter atomically; false with a message when the file could not be written.
    bool save(LorimaneProductPlugin& plugin, std::string& error);

private:
    std::string recordPath() const;

    std::string path_;
};
