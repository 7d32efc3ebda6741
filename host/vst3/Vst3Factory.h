#pragma once

#include <atomic>
#include <string>

#include "host/common/PluginIdentity.h"
#include "host/vst3/sdk/Vst3Base.h"

// The module's factory: one class, the plug-in as an audio effect, with the vendor, name and version
// the LV2 plug-in gives (read once from a plug-in instance's version record). A process-wide object
// that lives as long as the module; its reference count is kept for the host's sake only.
// [ui] All calls.
class Vst3Factory : public vst3::IPluginFactory3 {
public:
    static Vst3Factory& instance();

    vst3::tresult queryInterface(const vst3::TUID iid, void** object) override;
    uint32_t addRef() override { return ++references_; }
    uint32_t release() override { return --references_; }

    vst3::tresult getFactoryInfo(vst3::PFactoryInfo* info) override;
    int32_t countClasses() override { return 1; }
    vst3::tresult getClassInfo(int32_t index, vst3::PClassInfo* info) override;
    vst3::tresult createInstance(vst3::FIDString cid, vst3::FIDString iid, void** object) override;
    vst3::tresult getClassInfo2(int32_t index, vst3::PClassInfo2* info) override;
    vst3::tresult getClassInfoUnicode(int32_t index, vst3::PClassInfoW* info) override;
    vst3::tresult setHostContext(vst3::FUnknown*) override { return vst3::kResultOk; }

    static constexpr const char* kCategory = "Audio Module Class";
    static constexpr const char* kSubCategories = "Fx|Delay";
    static constexpr const char* kInterfaceVersion = "VST 3.7.14";

private:
    // The product's identity, from the first instance made for it.
    static const PluginIdentity& identity();
    // The one class, in any of the interface's three descriptions of it.
    template <typename Info>
    static vst3::tresult describeClass(int32_t index, Info* info);

    std::atomic<uint32_t> references_{1};
};
