#pragma once

#include <memory>
#include <string>
#include <vector>

#include "interface/EditorHost.h"
#include "interface/LorimaneEditor.h"

class AsyncEventQueue;
class GenericPlugin;

namespace gui {
class WindowInterface;
namespace native {
class X11WindowSystem;
}
}  // namespace gui

// The editor of a running plug-in, embedded under a host's X11 window and driven by the host's
// run loop, for every format whose host owns the loop (VST3, CLAP).
//
// The editor has an X connection of its own. The host watches the descriptors it reports and calls
// service() when one is readable, and also calls service() every kTimerPeriodMs; service() handles
// whatever is ready (X events, the window's timers and paints, posted work) without waiting. The
// timer alone keeps the editor working: events Xlib has already read leave no descriptor readable,
// and a descriptor the window system starts to watch later is served by it too.
//
// Parameter edits made in the editor reach the format through the Listener as a gesture: began,
// every new value, ended. A change made outside a gesture (a preset loaded, an undo) is reported by
// the plug-in to its adapter as usual and is not the Listener's business. Gestures still open when
// the editor closes are ended first.
//
// Threads: everything, the Listener's calls included, happens on the host's UI thread, the thread
// that opened the editor. No thread is started.
class EmbeddedEditor : private EditorHost {
public:
    // What the format does with the editor's edits and requests. [ui]
    class Listener {
    public:
        virtual ~Listener() = default;
        // A parameter's edit began; the value changed to plain within it; it ended. A gesture's
        // changes always lie between its began and ended.
        virtual void editBegan(int parameter) = 0;
        virtual void editChanged(int parameter, float plain) = 0;
        virtual void editEnded(int parameter) = 0;
        // The editor asks for a new size. True when the host accepted it; the editor's window then
        // takes that size (the host's later setSize to it changes nothing).
        virtual bool resizeRequested(int width, int height) = 0;
    };

    // The host's run loop calls service() at least this often.
    static constexpr int kTimerPeriodMs = 16;

    struct Size {
        int width, height;
    };
    // The size the editor opens at: the plug-in's editor size, or its default. [ui]
    static Size preferredSize(GenericPlugin& plugin);

    // Opens the editor under the X window parent on the display named (null: $DISPLAY). With
    // hostRunsDeferredWork the plug-in's deferred work is left to the format's own thread. Null with
    // the reason when the editor cannot open. [ui]
    static std::unique_ptr<EmbeddedEditor> open(GenericPlugin& plugin, unsigned long parent, Listener& listener,
                                                bool hostRunsDeferredWork, std::string& error,
                                                const char* display = nullptr);
    ~EmbeddedEditor() override;
    EmbeddedEditor(const EmbeddedEditor&) = delete;
    EmbeddedEditor& operator=(const EmbeddedEditor&) = delete;

    // The descriptors the host watches for readability: the X connection's first, then those the
    // window system watches (posted work). Fixed while the editor is open. [ui]
    std::vector<int> descriptors() const;
    // Handles everything that is ready without waiting. False once the X server has gone; the
    // editor then does nothing more and the format should close it. [ui]
    bool service();

    // The editor's window (a child of the host's parent) and its size. [ui]
    unsigned long windowId() const;
    Size size() const;
    // The host gives the editor a new size; sizes below one pixel are refused. [ui]
    bool setSize(int width, int height);

private:
    EmbeddedEditor(GenericPlugin& plugin, Listener& listener, bool hostRunsDeferredWork);
    bool openUnder(unsigned long parent, const char* display, std::string& error);
    // Reports the new values of the parameters in a gesture.
    void reportGestureChanges();
    void endOpenGestures();

    // EditorHost
    void editBegan(int parameter) override;
    void editEnded(int parameter) override;
    bool resizeRequested(int width, int height) override;
    bool performsDeferredWork() const override { return hostRunsDeferredWork_; }

    struct Gesture {
        int parameter;
        int depth;         // nested began/ended pairs on one parameter count as one gesture
        float lastReport;  // the value the format last heard of
    };

    GenericPlugin& plugin_;
    Listener& listener_;
    bool hostRunsDeferredWork_;
    bool connected_ = true;
    std::vector<Gesture> gestures_;

    std::unique_ptr<gui::native::X11WindowSystem> system_;
    std::unique_ptr<AsyncEventQueue> queue_;
    std::unique_ptr<gui::WindowInterface> ui_;
    EditorPointer editor_;
};
