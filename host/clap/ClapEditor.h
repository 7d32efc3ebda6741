#pragma once

#include <memory>
#include <vector>

#include "host/clap/sdk/ClapExtensions.h"
#include "host/common/EmbeddedEditor.h"

class GenericPlugin;

// The plug-in's editor through the CLAP GUI extension: embedded under the host's X11 window and
// served from the host's run loop, through the host's file-descriptor and timer support. When the
// host gives the parent window (setParent), the editor opens under it and registers one descriptor
// per descriptor of the editor and one timer; destroy unregisters them all and closes the editor. A
// host without both kinds of support, or one that refuses what the editor needs, gets no editor:
// the plug-in never starts a thread of its own for it.
//
// The editor's gestures go to the Listener given (the plug-in reports them to the host); its resize
// requests to the host's GUI extension. Its sizes are its own layouts: hosts do not resize it. The
// scale the host gives is kept for the editor; drawing at it is not done yet, so setScale answers
// that it was not applied.
//
// Threads: every call is [main], the host's run-loop callbacks included.
class ClapEditor : private EmbeddedEditor::Listener {
public:
    ClapEditor(const clap::Host* host, GenericPlugin& plugin, EmbeddedEditor::Listener& edits);
    ~ClapEditor() override;
    ClapEditor(const ClapEditor&) = delete;
    ClapEditor& operator=(const ClapEditor&) = delete;

    static bool apiSupported(const char* api, bool floating);
    // --- clap::PluginGui ---------------------------------------------------------------------------
    bool create(const char* api, bool floating);
    void destroy();
    bool setScale(double scale);
    bool getSize(uint32_t& width, uint32_t& height) const;
    bool adjustSize(uint32_t& width, uint32_t& height) const;
    bool setSize(uint32_t width, uint32_t height);
    bool setParent(const clap::Window& window);
    bool show();
    bool hide();

    // --- the host's run loop -----------------------------------------------------------------------
    void onFd(int fd, uint32_t flags);
    void onTimer(clap::Id timer);

    // Whether the host created the GUI, and whether the editor is open under its window.
    bool created() const { return created_; }
    bool isOpen() const { return editor_ != nullptr; }
    double scale() const { return scale_; }
    // Null while closed. For tests.
    EmbeddedEditor* editor() const { return editor_.get(); }

private:
    void service();
    void unregisterAll();

    // EmbeddedEditor::Listener
    void editBegan(int parameter) override { edits_.editBegan(parameter); }
    void editChanged(int parameter, float plain) override { edits_.editChanged(parameter, plain); }
    void editEnded(int parameter) override { edits_.editEnded(parameter); }
    bool resizeRequested(int width, int height) override;

    const clap::Host* host_;
    GenericPlugin& plugin_;
    EmbeddedEditor::Listener& edits_;
    const clap::HostGui* hostGui_ = nullptr;
    const clap::HostTimerSupport* hostTimers_ = nullptr;
    const clap::HostPosixFdSupport* hostFds_ = nullptr;

    bool created_ = false;
    double scale_ = 1.0;
    std::unique_ptr<EmbeddedEditor> editor_;
    std::vector<int> fds_;  // registered with the host
    clap::Id timer_ = clap::kInvalidId;
    // A destroy from inside a run-loop callback leaves the editor to the end of that callback.
    bool servicing_ = false;
    std::unique_ptr<EmbeddedEditor> closing_;
};
