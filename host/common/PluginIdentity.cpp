/*
 * Returns the product's name, vendor and version, starting from VersionRecord's defaults and
 * replacing them with the live version record when an instance can be made.
 */
#include "host/common/PluginIdentity.h"

PluginIdentity PluginIdentity::read(std::unique_ptr<GenericPlugin> (*make)()) {
    PluginIdentity made{"Lorimane", VersionRecord{}.makerName,
                        std::to_string(VersionRecord{}.major) + "." + std::to_string(VersionRecord{}.minor) + "." +
                            std::to_string(VersionRecord{}.revision)};
    try {
        if (make) {
            // The instance is kept until the end of the block because the record is read while it
            // exists; any exception leaves the defaults in place.
            auto plugin = make();
            if (const VersionRecord* v = GenericPlugin::versionRecord()) {
                made.name = v->productName + v->suffix();
                made.vendor = v->makerName;
                made.version =
                    std::to_string(v->major) + "." + std::to_string(v->minor) + "." + std::to_string(v->revision);
            }
        }
    } catch (...) {
    }
    return made;
}
