#pragma once

#include <string>

// The product's identity and version (release 2.23): the names and numbers from which the stored
// settings' keys, the application-data folder and the version texts are made. The product name is
// the one the plug-in passes to GenericPlugin::initialize.
struct VersionRecord {
    std::string productName;
    std::string makerName = "Brixholde";
    int major = 2;
    int minor = 2;
    int revision = 3;
    // " 2" from the second major version on, empty for the first.
    std::string suffix() const { return major > 1 ? " " + std::to_string(major) : std::string(); }
    std::string versionText() const {
        return std::to_string(major) + "." + std::to_string(minor) + std::to_string(revision);
    }
};
