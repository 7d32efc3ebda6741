#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "framework/GenericPlugin.h"
#include "framework/VersionRecord.h"

// The objects that every plug-in instance of the process shares: the instance count, the version
// record and the shared settings. The first instance makes them and the last one releases them,
// both while holding the lock that counts the instances, so no instance sees them half made.
// GenericPlugin::initialize and releaseInstance drive it; the frame's static accessors read it.
class PluginGlobals {
public:
    // The one set of the process.
    static PluginGlobals& get();

    // [ui] Counting and making or releasing the objects happen while this lock is held.
    std::mutex& mutex() { return mutex_; }
    // [ui] Under the lock: counts an instance in; true for the first one.
    bool countIn() { return instances_++ == 0; }
    // [ui] Under the lock: counts an instance out; true for the last one.
    bool countOut() { return --instances_ == 0; }
    // [any] Takes the lock.
    int instanceCount();

    // [ui] Under the lock, for the first instance: the version record of the product.
    void createVersion(const std::string& productName);
    // [ui] Under the lock, for the first instance, once the version record exists.
    void setSharedSettings(std::unique_ptr<GenericPlugin::SharedSettings> shared) {
        shared_ = std::move(shared);
    }
    // [ui] Under the lock, for the last instance: saves the shared settings, then drops them and the
    // version record.
    void release();

    // [any] Null outside the lifetime of the instances.
    GenericPlugin::SharedSettings* sharedSettings() const { return shared_.get(); }
    const VersionRecord* version() const { return version_.get(); }

private:
    std::mutex mutex_;
    int instances_ = 0;
    std::unique_ptr<VersionRecord> version_;
    std::unique_ptr<GenericPlugin::SharedSettings> shared_;
};
