#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "host/common/EmbeddedEditor.h"
#include "host/vst3/sdk/Vst3View.h"

class Vst3Plugin;

// The plug-in's editor as a VST3 view: embedded in the host's X11 window and served by the host's
// run loop, which the frame provides. On attach the view registers one event handler per descriptor
// of the editor and one timer; on removal it unregisters them all and closes the editor. A host
// that offers no run loop gets no editor (attached answers false): the view never starts a thread.
//
// The editor's gestures reach the host through the plug-in's component handler (beginEdit,
// performEdit, endEdit); its resize requests through the frame's resizeView.
//
// Threads: every call, the run loop's included, is [ui] (the host's main thread). The view holds a
// reference on the plug-in object for as long as it lives.
class Vst3EditorView final : public vst3::IPlugView,
                             public vst3::IPlugViewContentScaleSupport,
                             private EmbeddedEditor::Listener {
public:
    // Starts with one reference, which the creator owns.
    explicit Vst3EditorView(Vst3Plugin& owner);

    // --- FUnknown: [any] --------------------------------------------------------------------------
    vst3::tresult queryInterface(const vst3::TUID iid, void** object) override;
    uint32_t addRef() override;
    uint32_t release() override;

    // --- IPlugView --------------------------------------------------------------------------------
    vst3::tresult isPlatformTypeSupported(vst3::FIDString type) override;
    vst3::tresult attached(void* parent, vst3::FIDString type) override;
    vst3::tresult removed() override;
    vst3::tresult onWheel(float) override { return vst3::kResultFalse; }
    vst3::tresult onKeyDown(vst3::char16, int16_t, int16_t) override { return vst3::kResultFalse; }
    vst3::tresult onKeyUp(vst3::char16, int16_t, int16_t) override { return vst3::kResultFalse; }
    vst3::tresult getSize(vst3::ViewRect* size) override;
    vst3::tresult onSize(vst3::ViewRect* newSize) override;
    vst3::tresult onFocus(vst3::TBool) override { return vst3::kResultOk; }
    vst3::tresult setFrame(vst3::IPlugFrame* frame) override;
    // The editor's sizes are its own (its layouts): the host does not resize it.
    vst3::tresult canResize() override { return vst3::kResultFalse; }
    vst3::tresult checkSizeConstraint(vst3::ViewRect* rect) override;

    // --- IPlugViewContentScaleSupport -------------------------------------------------------------
    // Kept for the editor; drawing at the factor is not done yet.
    vst3::tresult setContentScaleFactor(ScaleFactor factor) override;
    float contentScaleFactor() const { return scale_; }

private:
    class EventHandler;
    class TimerHandler;

    ~Vst3EditorView();
    // Serves the editor from a run-loop callback.
    void service();
    void unregisterAll();
    EmbeddedEditor::Size currentSize() const;

    // EmbeddedEditor::Listener
    void editBegan(int parameter) override;
    void editChanged(int parameter, float plain) override;
    void editEnded(int parameter) override;
    bool resizeRequested(int width, int height) override;

    std::atomic<uint32_t> references_{1};
    Vst3Plugin& owner_;
    vst3::IPlugFrame* frame_ = nullptr;
    vst3::IRunLoop* runLoop_ = nullptr;
    std::vector<EventHandler*> eventHandlers_;
    TimerHandler* timer_ = nullptr;
    std::unique_ptr<EmbeddedEditor> editor_;
    // A removal from inside a run-loop callback leaves the editor to the end of that callback.
    bool servicing_ = false;
    std::unique_ptr<EmbeddedEditor> closing_;
    float scale_ = 1.0f;
};
