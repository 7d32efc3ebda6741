/*
 * Hosts the plug-in's editor inside an AAX view container. CreateViewContents takes the
 * GenericPlugin pointer from the parameters object's custom data. CreateViewContainer then opens a
 * toolkit window under the container's native window, on the shared window system or on an X11
 * connection of its own that TimerWakeup pumps. DeleteViewContainer takes it down again. While the
 * view is open, presses on parameter controls are offered to the host first, the editor's edit
 * begin and end become touch and release counted per parameter in openEdits_, and resize requests
 * go to the container. create, the destructor and the AAX_CEffectGUI overrides each run under a
 * ControlWordGuard.
 */
#include "host/aax/AaxWindowsEditor.h"

#include <cstring>
#include <string>

#include "framework/ControlWordGuard.h"
#include "framework/GenericPlugin.h"
#include "gui/Control.h"
#include "gui/RootControl.h"
#include "gui/native/WindowInterface.h"
#include "gui/native/x11/GlxContext.h"
#include "gui/native/x11/X11WindowSystem.h"
#include "host/aax/AaxWindowsMessageHook.h"
#include "host/aax/sdk/AAX_CEffectParameters.h"
#include "interface/GenericPluginInterface.h"
#include "interface/LorimaneEditor.h"

namespace {

// One pointer shared by every editor in the module, returned by reference so setWindowSystem can
// assign it; null makes each editor open its own X11 connection.
gui::native::WindowSystem*& sharedWindowSystem() {
    static gui::native::WindowSystem* system = nullptr;
    return system;
}

}  // namespace

AAX_CEffectGUI* AaxWindowsEditor::create() {
    ControlWordGuard controlWord;
    return new AaxWindowsEditor();
}

// Only views opened after this call use the new system; a window already open keeps the system it
// was opened on.
void AaxWindowsEditor::setWindowSystem(gui::native::WindowSystem* system) {
    sharedWindowSystem() = system;
}

AaxWindowsEditor::AaxWindowsEditor() = default;

// Closing the view first releases open touches and destroys the window while ownSystem_, the
// connection it may be on, still exists; the connection goes last.
AaxWindowsEditor::~AaxWindowsEditor() {
    ControlWordGuard controlWord;
    DeleteViewContainer();
    ownSystem_.reset();
}

void AaxWindowsEditor::CreateViewContents() {
    ControlWordGuard controlWord;
    // Cleared first so a failed lookup leaves no stale pointer: with plugin_ null, GetViewSize
    // answers unimplemented and CreateViewContainer opens nothing.
    plugin_ = nullptr;
    AAX_CEffectParameters* parameters = GetEffectParameters();
    GenericPlugin* plugin = nullptr;
    uint32_t written = 0;
    if (parameters && parameters->GetCustomData(0, sizeof plugin, &plugin, written) == AAX_SUCCESS &&
        written == sizeof plugin)
        plugin_ = plugin;
}

AAX_Result AaxWindowsEditor::GetViewSize(AAX_Point& size) const {
    ControlWordGuard controlWord;
    if (!plugin_) return AAX_ERROR_UNIMPLEMENTED;
    size.vert = static_cast<float>(plugin_->getEditorHeight());
    size.horz = static_cast<float>(plugin_->getEditorWidth());
    return AAX_SUCCESS;
}

void AaxWindowsEditor::CreateViewContainer() {
    ControlWordGuard controlWord;
    AAX_IViewContainer* container = GetViewContainer();
    // Needs the plug-in, an HWND container and no window yet, so a second call while open does not
    // open another window.
    if (!plugin_ || !container || container->GetType() != AAX_eViewContainer_Type_HWND || window_) return;

    gui::native::WindowSystem* system = sharedWindowSystem();
    if (!system) {
        // The private connection is opened once and kept across later close and reopen of the
        // view, until the editor is destroyed.
        if (!ownSystem_) ownSystem_ = gui::native::X11WindowSystem::open();
        system = ownSystem_.get();
    }
    if (!system) return;  // no display to show the editor on

    AAX_Point size;
    GetViewSize(size);
    // The float size is truncated to whole pixels, e.g. 640.0 by 480.0 gives a 640 by 480 window
    // at the container's origin.
    const gui::Rect bounds{0, 0, static_cast<int>(size.horz), static_cast<int>(size.vert)};
    window_ = std::make_unique<gui::WindowInterface>(*system, container->GetPtr(), bounds);
    if (auto* x11 = dynamic_cast<gui::native::X11WindowSystem*>(system)) {
        const int mode = editorGraphicsMode();
        if (mode != 0) gui::native::enableGlxAcceleration(*window_, *x11, mode);
    }
    // Both hooks are set before the editor is made, so its first press already passes through
    // mousePressed.
    window_->setMouseHook(this);

    messageHook_ = std::make_unique<AaxWindowsMessageHook>(*this);
    window_->setMessageHook(messageHook_.get());

    interface_ = createLorimaneEditor(*plugin_, *window_, *this);
}

void AaxWindowsEditor::cancelHeldPress() {
    // Called only from DeleteViewContainer after window_ was checked, so window_ is non-null here.
    gui::RootControl* root = window_->getRootControl();
    if (!root || !root->isButtonHeld()) return;
    const bool lock = window_->accelerated;
    // On an accelerated window, cancelMode runs between enterMessage and leaveMessage, as a
    // message handler on that window would.
    if (lock) root->enterMessage();
    root->cancelMode();
    if (lock) root->leaveMessage();
}

// The order matters: cancelling a held press may end an edit, and any touches still counted after
// that are released once per count. For example, parameter 7 touched twice gives two
// ReleaseParameter("7"). Hooks are detached before they and the window are destroyed.
void AaxWindowsEditor::DeleteViewContainer() {
    ControlWordGuard controlWord;
    if (!window_) return;
    // A drag the user still holds ends here, so that its edit closes as any other.
    cancelHeldPress();
    window_->closePopupMenus();
    interface_.reset();
    // Whatever the editor left touched is released: no edit stays open in the host.
    if (AAX_CEffectParameters* parameters = GetEffectParameters())
        for (const auto& [parameter, count] : openEdits_)
            for (int i = 0; i < count; ++i) parameters->ReleaseParameter(std::to_string(parameter));
    openEdits_.clear();
    window_->setMessageHook(nullptr);
    messageHook_.reset();
    window_->setMouseHook(nullptr);
    window_.reset();
}

AAX_Result AaxWindowsEditor::TimerWakeup() {
    ControlWordGuard controlWord;
    // A shared window system is pumped by its owner; only the editor's own connection is pumped
    // here.
    if (ownSystem_) ownSystem_->processEvents(0);
    return AAX_SUCCESS;
}

// Ctrl maps to Command and HostModifier to Control; e.g. Shift with Ctrl gives Shift and Command.
uint32_t AaxWindowsEditor::hostModifiers(int flags) {
    uint32_t modifiers = 0;
    if (flags & gui::Control::Shift) modifiers |= AAX_eModifiers_Shift;
    if (flags & gui::Control::HostModifier) modifiers |= AAX_eModifiers_Control;
    if (flags & gui::Control::Alt) modifiers |= AAX_eModifiers_Option;
    if (flags & gui::Control::Ctrl) modifiers |= AAX_eModifiers_Command;
    return modifiers;
}

bool AaxWindowsEditor::mousePressed(int, gui::Point windowPoint, int flags) {
    AAX_IViewContainer* container = GetViewContainer();
    const int parameter = interface_ ? interface_->parameterAt(windowPoint) : -1;
    // A press off every parameter, or with no container, stays with the toolkit; otherwise the
    // toolkit handles it only when the host does not accept it.
    if (parameter < 0 || !container) return true;
    return container->HandleParameterMouseDown(std::to_string(parameter), hostModifiers(flags)) !=
           AAX_SUCCESS;
}

void AaxWindowsEditor::editBegan(int parameter) {
    AAX_CEffectParameters* parameters = GetEffectParameters();
    // Only touches the host accepted are counted; a nested begin on the same parameter raises its
    // count.
    if (!parameters || parameters->TouchParameter(std::to_string(parameter)) != AAX_SUCCESS) return;
    ++openEdits_[parameter];
}

void AaxWindowsEditor::editEnded(int parameter) {
    auto open = openEdits_.find(parameter);
    if (open == openEdits_.end()) return;  // never touched: nothing to release
    // An entry is erased at zero so DeleteViewContainer does not release it again; an end without
    // a counted begin is ignored.
    if (--open->second == 0) openEdits_.erase(open);
    if (AAX_CEffectParameters* parameters = GetEffectParameters())
        parameters->ReleaseParameter(std::to_string(parameter));
}

bool AaxWindowsEditor::resizeRequested(int width, int height) {
    AAX_IViewContainer* container = GetViewContainer();
    if (!container) return false;
    AAX_Point size;
    size.vert = static_cast<float>(height);
    size.horz = static_cast<float>(width);
    // Width goes to horz and height to vert; the result is whether the host accepted the size.
    return container->SetViewSize(size) == AAX_SUCCESS;
}
