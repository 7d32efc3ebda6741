/*
 * Stands in for a host: builds a plug-in instance with its editor and drives both on the calling
 * thread. open() starts the plug-in, applies the preset, the settings and any session-only layout
 * choices, then builds the window stack (headless, or X11 wrapped by ScriptedWindowSystem) and
 * finally the editor, whose size depends on that layout. advance() moves the clock in steps of one
 * block, letting window work and runAudio() take turns; runAudio() processes the silent blocks
 * that have fallen due since start_ and then does the host's idle work. The input methods become
 * headless window calls or native window events, and each ends with settle().
 */
#include "tools/lorimane-editor/EditorSession.h"

#include <algorithm>
#include <cmath>

#include "engine/LorimaneSettings.h"
#include "gui/Control.h"
#include "gui/native/WindowControl.h"
#include "gui/native/WindowInterface.h"
#include "gui/native/headless/HeadlessWindowSystem.h"
#include "gui/native/x11/X11Window.h"
#include "gui/native/x11/X11WindowSystem.h"
#include "interface/LorimaneEditor.h"
#include "platform/AsyncEventQueue.h"
#include "product/LorimaneProductPlugin.h"
#include "product/ProductPlugin.h"
#include "tools/lorimane-preset/PresetFile.h"
#include "tools/lorimane-render/RenderCommand.h"
#include "tools/png-writer/PngWriter.h"

using namespace gui::native;

namespace {

// Fixed tempo for the transport given to every block; at 120 there are two quarter notes per
// second.
constexpr double kTempo = 120.0;

}  // namespace

EditorSession::EditorSession(std::unique_ptr<GenericPlugin> plugin, bool refusesResize)
    : plugin_(std::move(plugin)), refusesResize_(refusesResize) {}

std::unique_ptr<EditorSession> EditorSession::open(const Options& o, std::ostream& out, std::string& error) {
    std::unique_ptr<GenericPlugin> plugin;
    try {
        plugin = makeProductPlugin();
    } catch (const std::exception& e) {
        error = std::string("the plug-in cannot start: ") + e.what();
        return nullptr;
    }
    plugin->setSampleRate(static_cast<float>(o.sampleRate));

    // The editor's size follows the instance's layout settings, so they come before the window.
    auto* layout = dynamic_cast<LorimaneSettings*>(&plugin->settings());
    // Only a wide or modulation option needs the layout settings, so a null layout is used below
    // only when one of them is set.
    if (!layout && (o.wide || o.modulation)) {
        error = "this plug-in has no editor layout settings";
        return nullptr;
    }
    if (!o.preset.empty()) {
        auto* product = dynamic_cast<LorimaneProductPlugin*>(plugin.get());
        std::string file;
        int kind = -1;
        if (!product) {
            error = "--preset: this plug-in does not read preset files";
            return nullptr;
        }
        // Both calls write their own message into error, which then gets the option's prefix.
        if (!findPresetFile(o.preset, file, error) || !loadAnyPreset(*product, file, kind, error)) {
            error = "--preset: " + error;
            return nullptr;
        }
    }
    // Applied in order and after the preset, so a setting overrides the preset's value for the
    // same name.
    for (const std::string& s : o.settings)
        if (!applySetting(*plugin, s, error)) {
            error = "--set: " + error;
            return nullptr;
        }

    // The constructor is private, so make_unique cannot be used here.
    std::unique_ptr<EditorSession> session(new EditorSession(std::move(plugin), o.hostRefusesResize));
    EditorSession& s = *session;
    if (o.wide) {
        // The previous value is kept so the destructor can restore it; true becomes layout 1 and
        // false layout 0.
        s.storedLayout_ = layout->interfaceLayout.get();
        layout->interfaceLayout = *o.wide ? 1 : 0;
    }
    if (o.modulation) {
        s.storedModulation_ = layout->showModulation.get();
        layout->showModulation = *o.modulation;
    }
    s.sampleRate_ = o.sampleRate;
    s.blockLength_ = o.blockLength;
    // One block of zeros serves as all four inputs; output_ holds the two output channels back to
    // back, so a block of 480 needs 960 floats.
    s.silence_.assign(static_cast<size_t>(o.blockLength), 0.0f);
    s.output_.assign(2 * static_cast<size_t>(o.blockLength), 0.0f);
    {
        // The plug-in's audio-side calls in this file are made inside an AudioThreadScope.
        GenericPlugin::AudioThreadScope audio(*s.plugin_);
        s.plugin_->reset();
    }

    WindowSystem* inner = nullptr;
    if (o.headless) {
        s.headless_ = std::make_unique<HeadlessWindowSystem>();
        inner = s.headless_.get();
    } else {
        // An empty display option passes null to X11WindowSystem::open.
        s.display_ = X11WindowSystem::open(o.display.empty() ? nullptr : o.display.c_str());
        if (!s.display_) {
            error = "cannot open the display " + (o.display.empty() ? std::string("$DISPLAY") : o.display);
            return nullptr;
        }
        // Work posted to this thread's queues wakes the loop.
        s.queue_ = AsyncEventQueue::create();
        // Watching the queue's descriptor lets processEvents wake up and dispatch posted work.
        s.display_->watch(s.queue_->eventFd(), [] { AsyncEventQueue::dispatchForCurrentThread(); });
        inner = s.display_.get();
    }
    // On a display, a separate headless system serves the scripted edit fields.
    if (!s.headless_) s.fields_ = std::make_unique<HeadlessWindowSystem>();
    s.scripted_ = std::make_unique<ScriptedWindowSystem>(*inner, s.headless_ ? *s.headless_ : *s.fields_, out);
    const int width = s.plugin_->getEditorWidth(), height = s.plugin_->getEditorHeight();
    // On a display the window is placed 40 pixels in from the screen corner; headless windows
    // start at 0.
    const int origin = o.headless ? 0 : 40;
    s.ui_ = std::make_unique<gui::WindowInterface>(*s.scripted_, nullptr,
                                                   gui::Rect{origin, origin, origin + width, origin + height});
    // With this session as the hook, adjustModifiers is called for native messages and can add the
    // host modifier.
    s.ui_->setMessageHook(&s);
    if (s.display_) {
        auto& window = static_cast<X11Window&>(s.ui_->window());
        // The flag ends runUntilClosed; the lambda captures the session by reference, and the
        // destructor destroys the window before the session's members.
        window.closeRequested = [&s] { s.closed_ = true; };
        // Named like the standalone application's window, so that window managers and tools tell it apart.
        window.setTitle("Lorimane Editor", "lorimane-editor", "Lorimane");
    }
    // The session is passed as the editor's host, so resizeRequested answers by refusesResize_.
    s.editor_ = createLorimaneEditor(*s.plugin_, *s.ui_, s);
    // runAudio measures due samples from this instant, so blocks start counting when the editor
    // exists.
    s.start_ = s.now();
    s.settle();
    return session;
}

// The editor goes before its window, and the hook is cleared before the window, so no message
// reaches a half-destroyed session.
EditorSession::~EditorSession() {
    editor_.reset();
    if (ui_) ui_->setMessageHook(nullptr);
    ui_.reset();
    // The options' layout was for this session; the user's stored choice stays.
    if (auto* layout = dynamic_cast<LorimaneSettings*>(&plugin_->settings())) {
        if (storedLayout_) layout->interfaceLayout = *storedLayout_;
        if (storedModulation_) layout->showModulation = *storedModulation_;
    }
    if (display_ && queue_) display_->unwatch(queue_->eventFd());
}

uint32_t EditorSession::now() const { return scripted_->clock().nowMs(); }

void EditorSession::advance(uint32_t ms) {
    // Steps of at most one block, so the plug-in and the editor's timers take turns as they
    // would on their own threads.
    const uint32_t step = std::max<uint32_t>(1, static_cast<uint32_t>(blockLength_ * 1000.0 / sampleRate_));
    const uint32_t until = now() + ms;
    for (;;) {
        const uint32_t remaining = until - now();
        // The subtraction is unsigned: once the clock passes until, remaining wraps to a huge
        // value above ms (10 ms asked, clock 3 ms past gives 2^32-3), which ends the loop.
        if (remaining == 0 || remaining > ms) break;  // reached (the clock may pass it on a display)
        if (headless_) {
            headless_->advance(std::min(step, remaining));
            AsyncEventQueue::dispatchForCurrentThread();
        } else {
            // Waits up to the step for display events; a false return means the connection is
            // gone.
            if (!display_->processEvents(static_cast<int>(std::min(step, remaining)))) {
                closed_ = true;  // the display went away
                break;
            }
        }
        // After each step the plug-in catches up with the clock.
        runAudio();
    }
    settle();
}

void EditorSession::runUntilClosed() {
    // Menus and boxes are left to the user; headless there is no display_, so this returns at
    // once.
    scripted_->letUserAnswer();
    while (display_ && !closed_) advance(10);
}

void EditorSession::settle() {
    if (headless_) {
        AsyncEventQueue::dispatchForCurrentThread();
        headless_->pump();
    } else {
        if (!display_->processEvents(0)) closed_ = true;
    }
}

void EditorSession::runAudio() {
    // Due samples are elapsed ms times rate over 1000: 25 ms at 48000 is 1200, so with 480-sample
    // blocks two blocks run (960) and the third waits for 1440. The unsigned difference stays
    // correct across a clock wrap.
    const uint64_t due = static_cast<uint64_t>(static_cast<uint32_t>(now() - start_) * sampleRate_ / 1000.0);
    bool processed = false;
    while (samples_ + static_cast<uint64_t>(blockLength_) <= due) {
        const float* ins[4] = {silence_.data(), silence_.data(), silence_.data(), silence_.data()};
        float* outs[2] = {output_.data(), output_.data() + blockLength_};
        // Song position from samples already processed: 96000 at 48000 is 2 s, which is 4
        // quarters; it is passed modulo 256 quarters.
        const double quarters = samples_ / sampleRate_ * kTempo / 60.0;
        {
            GenericPlugin::AudioThreadScope audio(*plugin_);
            plugin_->setTransport(kTempo, static_cast<float>(std::fmod(quarters, 256.0)));
        }
        plugin_->process(ins, 4, outs, 2, blockLength_);
        samples_ += static_cast<uint64_t>(blockLength_);
        ++blocks_;
        processed = true;
    }
    // Idle work runs only after at least one block, as a host's idle follows its audio.
    if (processed) hostIdle();
}

// What a host's idle or worker call does after the blocks: the reports of changes made on the
// audio thread, and the work it handed off (a program change's preset load).
void EditorSession::hostIdle() {
    // Parameter reports are delivered before deferred work such as a program change's preset load
    // is performed.
    plugin_->deliverParameterReports();
    if (plugin_->deferredWorkPending()) plugin_->performDeferredWork();
}

void EditorSession::sendMidi(uint8_t status, uint8_t data1, uint8_t data2) {
    GenericPlugin::AudioThreadScope audio(*plugin_);
    plugin_->receiveMidi(MidiMessage{status, data1, data2, 0, 0});
}

void EditorSession::adjustModifiers(int& flags) {
    // Adds the host modifier to every native message's flags while holdHostModifier(true) is in
    // effect.
    if (hostModifier_) flags |= gui::Control::HostModifier;
}

void EditorSession::movePointer(gui::Point point, int keyState) {
    if (headless_) {
        static_cast<HeadlessWindow&>(ui_->window()).moveMouse(point.x, point.y, keyState);
    } else if (WindowEvents* events = scripted_->editorEvents()) {
        // buttons_ is ORed in so that a move during a drag carries the held left button; with no
        // editor event target nothing is sent.
        events->pointerMoved(PointerMessage{point, keyState | buttons_, now()});
    }
    settle();
}

void EditorSession::pressButton(gui::Point point, int keyState) {
    if (headless_) {
        static_cast<HeadlessWindow&>(ui_->window()).pressButton(LeftButton, point.x, point.y, keyState);
    } else if (WindowEvents* events = scripted_->editorEvents()) {
        // The left button is set before sending, so the press message already carries it; a
        // release clears it before sending.
        buttons_ |= ButtonLeft;
        events->buttonPressed(ButtonMessage{LeftButton, point, keyState | buttons_, now(), false});
    }
    settle();
}

void EditorSession::releaseButton(gui::Point point, int keyState) {
    if (headless_) {
        static_cast<HeadlessWindow&>(ui_->window()).releaseButton(LeftButton, point.x, point.y, keyState);
    } else if (WindowEvents* events = scripted_->editorEvents()) {
        buttons_ &= ~ButtonLeft;
        events->buttonReleased(ButtonMessage{LeftButton, point, keyState | buttons_, now(), false});
    }
    settle();
}

void EditorSession::turnWheel(int notches, gui::Point point, int keyState, bool horizontal) {
    if (headless_) {
        static_cast<HeadlessWindow&>(ui_->window()).turnWheel(static_cast<float>(notches), point.x, point.y, keyState,
                                                              horizontal);
    } else if (WindowEvents* events = scripted_->editorEvents()) {
        WheelMessage m;
        // 120 units per notch, so 2 notches is a delta of 240; the wheel message carries screen
        // coordinates, hence the window's screen origin is added.
        m.delta = notches * 120;
        m.horizontal = horizontal;
        m.screenPoint = ui_->window().screenOrigin() + point;
        m.keyState = keyState | buttons_;
        m.timeMs = now();
        events->wheelTurned(m);
    }
    settle();
}

bool EditorSession::writeShot(const std::string& path) {
    // Pending repaints are delivered first so the back buffer holds the current frame; no window
    // control, an empty frame or a failed write returns false.
    settle();
    const gui::Bitmap* frame = ui_->windowControl() ? ui_->windowControl()->backBuffer() : nullptr;
    return frame && !frame->isEmpty() && writePng(*frame, path);
}
