#include "host/clap/ClapEditor.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "framework/ControlWordGuard.h"

namespace {

template <typename T>
const T* hostExtension(const clap::Host* host, const char* id) {
    return host && host->getExtension ? static_cast<const T*>(host->getExtension(host, id)) : nullptr;
}

}  // namespace

ClapEditor::ClapEditor(const clap::Host* host, GenericPlugin& plugin, EmbeddedEditor::Listener& edits)
    : host_(host), plugin_(plugin), edits_(edits) {
    hostGui_ = hostExtension<clap::HostGui>(host_, clap::kExtGui);
    hostTimers_ = hostExtension<clap::HostTimerSupport>(host_, clap::kExtTimerSupport);
    hostFds_ = hostExtension<clap::HostPosixFdSupport>(host_, clap::kExtPosixFdSupport);
}

ClapEditor::~ClapEditor() {
    destroy();
}

bool ClapEditor::apiSupported(const char* api, bool floating) {
    return api && !floating && std::strcmp(api, clap::kWindowApiX11) == 0;
}

bool ClapEditor::create(const char* api, bool floating) {
    if (!apiSupported(api, floating) || created_) return false;
    // The editor runs only in the host's loop; without one there is no editor.
    if (!hostTimers_ || !hostTimers_->registerTimer || !hostTimers_->unregisterTimer || !hostFds_ ||
        !hostFds_->registerFd || !hostFds_->unregisterFd)
        return false;
    created_ = true;
    return true;
}

void ClapEditor::destroy() {
    ControlWordGuard controlWord;
    unregisterAll();
    if (servicing_)
        closing_ = std::move(editor_);  // its code is still running below us
    else
        editor_.reset();
    created_ = false;
}

void ClapEditor::unregisterAll() {
    for (int fd : fds_) hostFds_->unregisterFd(host_, fd);
    fds_.clear();
    if (timer_ != clap::kInvalidId) hostTimers_->unregisterTimer(host_, timer_);
    timer_ = clap::kInvalidId;
}

bool ClapEditor::setParent(const clap::Window& window) {
    ControlWordGuard controlWord;
    if (!created_ || editor_ || closing_ || !window.api || std::strcmp(window.api, clap::kWindowApiX11) != 0 ||
        window.x11 == 0)
        return false;
    std::string error;
    // The plug-in's worker thread runs its deferred work.
    editor_ = EmbeddedEditor::open(plugin_, window.x11, *this, true, error);
    if (!editor_) return false;
    bool registered = true;
    for (int fd : editor_->descriptors()) {
        if (!hostFds_->registerFd(host_, fd, clap::kFdRead | clap::kFdError)) {
            registered = false;
            break;
        }
        fds_.push_back(fd);
    }
    if (registered && !hostTimers_->registerTimer(host_, EmbeddedEditor::kTimerPeriodMs, &timer_)) {
        timer_ = clap::kInvalidId;
        registered = false;
    }
    if (!registered) {
        // A loop that refuses what the editor needs would leave it frozen: no editor then.
        unregisterAll();
        editor_.reset();
        return false;
    }
    return true;
}

void ClapEditor::onFd(int fd, uint32_t) {
    if (std::find(fds_.begin(), fds_.end(), fd) != fds_.end()) service();
}

void ClapEditor::onTimer(clap::Id timer) {
    if (timer == timer_ && timer_ != clap::kInvalidId) service();
}

void ClapEditor::service() {
    ControlWordGuard controlWord;
    if (!editor_ || servicing_) return;
    servicing_ = true;
    const bool connected = editor_->service();
    servicing_ = false;
    closing_.reset();
    // A lost X server leaves the connection readable for ever; the host's loop would spin on it.
    if (!connected && editor_) {
        for (int fd : fds_) hostFds_->unregisterFd(host_, fd);
        fds_.clear();
    }
}

bool ClapEditor::setScale(double scale) {
    if (!std::isfinite(scale) || scale <= 0.0) return false;
    scale_ = scale;
    return false;  // kept, not applied: the editor draws at its own size
}

bool ClapEditor::getSize(uint32_t& width, uint32_t& height) const {
    const EmbeddedEditor::Size s = editor_ ? editor_->size() : EmbeddedEditor::preferredSize(plugin_);
    width = static_cast<uint32_t>(s.width);
    height = static_cast<uint32_t>(s.height);
    return true;
}

bool ClapEditor::adjustSize(uint32_t& width, uint32_t& height) const {
    // The editor's own size is the only one it takes.
    return getSize(width, height);
}

bool ClapEditor::setSize(uint32_t width, uint32_t height) {
    ControlWordGuard controlWord;
    if (width == 0 || height == 0 || width > 0x7FFFFFFFu || height > 0x7FFFFFFFu) return false;
    if (!editor_) {
        uint32_t w, h;
        getSize(w, h);
        return w == width && h == height;
    }
    return editor_->setSize(static_cast<int>(width), static_cast<int>(height));
}

bool ClapEditor::show() {
    // An embedded editor shows with its parent.
    return editor_ != nullptr;
}

bool ClapEditor::hide() {
    return editor_ != nullptr;
}

bool ClapEditor::resizeRequested(int width, int height) {
    if (!hostGui_ || !hostGui_->requestResize || width <= 0 || height <= 0) return false;
    // The host answers with setSize, at once or later.
    return hostGui_->requestResize(host_, static_cast<uint32_t>(width), static_cast<uint32_t>(height));
}
