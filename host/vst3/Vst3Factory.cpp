/*
 * Answers the host's questions about the module's one class and makes plug-in instances from it.
 * The factory is a single function-local static, and the vendor, name and version it reports are
 * read once, on the first call that needs them, from the plug-in factory registered with
 * Vst3Plugin. The three class descriptions share one template, which fills the short fields for
 * every form and the longer fields only for PClassInfo2 and PClassInfoW. createInstance builds a
 * Vst3Plugin, which starts with one reference, and passes that reference to the host through the
 * interface the host asked for.
 */
#include "host/vst3/Vst3Factory.h"

#include <cstring>
#include <type_traits>

#include "framework/ControlWordGuard.h"
#include "host/vst3/Vst3Plugin.h"
#include "host/vst3/Vst3Strings.h"

using namespace vst3;

Vst3Factory& Vst3Factory::instance() {
    static Vst3Factory factory;
    return factory;
}

const PluginIdentity& Vst3Factory::identity() {
    // Whatever the first call reads is kept for the rest of the process, including a read made
    // before setPluginFactory has been called.
    static const PluginIdentity id = PluginIdentity::read(Vst3Plugin::pluginFactory());
    return id;
}

tresult Vst3Factory::queryInterface(const TUID iid, void** object) {
    if (!object) return kInvalidArgument;
    // All four interfaces are this same object, so one pointer answers each of them, and the
    // reference handed out is counted.
    if (FUnknown::iid == iid || IPluginFactory::iid == iid || IPluginFactory2::iid == iid ||
        IPluginFactory3::iid == iid) {
        *object = this;
        addRef();
        return kResultOk;
    }
    *object = nullptr;
    return kNoInterface;
}

tresult Vst3Factory::getFactoryInfo(PFactoryInfo* info) {
    ControlWordGuard controlWord;
    if (!info) return kInvalidArgument;
    *info = {};
    vst3text::copy(identity().vendor, info->vendor);
    info->flags = PFactoryInfo::kUnicode;
    return kResultOk;
}

// The longer two descriptions add the same fields, as bytes or as UTF-16.
template <typename Info>
tresult Vst3Factory::describeClass(int32_t index, Info* info) {
    ControlWordGuard controlWord;
    // Only index 0 exists, matching countClasses. The struct is zeroed first so every field left
    // unfilled reads as empty.
    if (index != 0 || !info) return kInvalidArgument;
    *info = {};
    std::memcpy(info->cid, Vst3Plugin::kClassId.bytes, sizeof(TUID));
    info->cardinality = PClassInfo::kManyInstances;
    vst3text::copy(kCategory, info->category);
    vst3text::copy(identity().name, info->name);
    // PClassInfo has no subcategories, vendor, version or SDK fields, so this branch is compiled
    // only for the two longer forms.
    if constexpr (!std::is_same_v<Info, PClassInfo>) {
        vst3text::copy(kSubCategories, info->subCategories);
        vst3text::copy(identity().vendor, info->vendor);
        vst3text::copy(identity().version, info->version);
        vst3text::copy(kInterfaceVersion, info->sdkVersion);
    }
    return kResultOk;
}

tresult Vst3Factory::getClassInfo(int32_t index, PClassInfo* info) {
    return describeClass(index, info);
}

tresult Vst3Factory::getClassInfo2(int32_t index, PClassInfo2* info) {
    return describeClass(index, info);
}

tresult Vst3Factory::getClassInfoUnicode(int32_t index, PClassInfoW* info) {
    return describeClass(index, info);
}

tresult Vst3Factory::createInstance(FIDString cid, FIDString iid, void** object) {
    ControlWordGuard controlWord;
    if (!object) return kInvalidArgument;
    *object = nullptr;
    // An unknown class identifier is refused before anything is allocated.
    if (!(Vst3Plugin::kClassId == cid)) return kNoInterface;
    Vst3Plugin* plugin;
    try {
        plugin = new Vst3Plugin();
    } catch (...) {
        return kOutOfMemory;
    }
    // The creator's reference is handed over through the interface asked for.
    tresult result = plugin->queryInterface(iid, object);
    // Drops the creator's reference. On success the reference queryInterface took keeps the object
    // alive: the count goes 1 → 2 → 1. For an interface the plug-in lacks, the count reaches 0 and
    // the new instance is deleted here.
    plugin->release();
    return result;
}
