/*
 * Holds the process-wide instance state: one static set, a locked instance count, and a release
 * that saves the shared settings before dropping them and the version record.
 */
#include "framework/PluginGlobals.h"

PluginGlobals& PluginGlobals::get() {
    static PluginGlobals globals;
    return globals;
}

int PluginGlobals::instanceCount() {
    std::lock_guard<std::mutex> lock(mutex_);
    return instances_;
}

void PluginGlobals::createVersion(const std::string& productName) {
    version_ = std::make_unique<VersionRecord>();
    version_->productName = productName;
}

void PluginGlobals::release() {
    if (shared_) shared_->save();
    shared_.reset();
    version_.reset();
}
