// The editor through the GUI extension, in the in-tree host under an Xvfb of the test's own: the
// host offers timer and file-descriptor support and a main loop that waits on the descriptors the
// plug-in registered and fires its timers, as a host's loop does. The editor opens under the host's
// window and paints, a click reaches the host as a gesture, a resize request reaches the host, and
// destroy leaves nothing registered.
#include <gtest/gtest.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "ClapTestHost.h"
#include "EditorPlaces.h"
#include "OpenDescriptors.h"
#include "XWindowTree.h"
#include "XvfbServer.h"
#include "gui/Bitmap.h"
#include "interface/LorimaneInterface.h"
#include "tools/png-writer/PngWriter.h"

// After the rest: X11's macros (None, Status) would break gtest's headers.
// clang-format off
#include <X11/Xlib.h>
#include <X11/Xutil.h>
// clang-format on

using namespace claptest;
namespace fs = std::filesystem;

namespace {

Module& module() {
    static Module m(LORIMANE_CLAP_FILE);
    return m;
}

using Clock = std::chrono::steady_clock;

// A host with a main loop: the GUI, timer and descriptor support extensions (each can be left
// out), registrations kept as a host keeps them, and the plug-in's resize requests granted.
class LoopHost : public Host {
public:
    explicit LoopHost(bool offersLoop = true) : offersLoop_(offersLoop) {
        gui_.resizeHintsChanged = [](const clap::Host*) {};
        gui_.requestResize = [](const clap::Host* h, uint32_t width, uint32_t height) {
            auto* self = static_cast<LoopHost*>(h->hostData);
            self->resizes.push_back({width, height});
            return self->gui->setSize(self->plugin, width, height);
        };
        gui_.requestShow = gui_.requestHide = [](const clap::Host*) { return false; };
        gui_.closed = [](const clap::Host*, bool) {};
        timers_.registerTimer = [](const clap::Host* h, uint32_t ms, clap::Id* id) {
            auto* self = static_cast<LoopHost*>(h->hostData);
            if (ms == 0 || !id) return false;
            *id = self->nextTimer++;
            self->timers.push_back({*id, ms, Clock::now()});
            return true;
        };
        timers_.unregisterTimer = [](const clap::Host* h, clap::Id id) {
            auto& list = static_cast<LoopHost*>(h->hostData)->timers;
            auto gone = std::find_if(list.begin(), list.end(), [&](const Timer& t) { return t.id == id; });
            if (gone == list.end()) return false;
            list.erase(gone);
            return true;
        };
        fds_.registerFd = [](const clap::Host* h, int fd, uint32_t flags) {
            auto& list = static_cast<LoopHost*>(h->hostData)->descriptors;
            if (fd < 0 || std::find(list.begin(), list.end(), fd) != list.end() || !(flags & clap::kFdRead))
                return false;
            list.push_back(fd);
            return true;
        };
        fds_.modifyFd = [](const clap::Host*, int, uint32_t) { return true; };
        fds_.unregisterFd = [](const clap::Host* h, int fd) {
            auto& list = static_cast<LoopHost*>(h->hostData)->descriptors;
            auto gone = std::find(list.begin(), list.end(), fd);
            if (gone == list.end()) return false;
            list.erase(gone);
            return true;
        };
    }

    // One round of the loop: waits up to 5 ms on the descriptors, tells the plug-in of the readable
    // ones, then fires the timers that are due. The plug-in may unregister during the round.
    void round() {
        std::vector<pollfd> fds;
        for (int fd : descriptors) fds.push_back({fd, POLLIN, 0});
        poll(fds.data(), fds.size(), 5);
        for (const pollfd& p : fds)
            if ((p.revents & (POLLIN | POLLHUP | POLLERR)) &&
                std::find(descriptors.begin(), descriptors.end(), p.fd) != descriptors.end())
                fdSupport->onFd(plugin, p.fd, clap::kFdRead);
        const auto now = Clock::now();
        for (std::size_t i = 0; i < timers.size(); ++i) {
            if (now - timers[i].last < std::chrono::milliseconds(timers[i].ms)) continue;
            timers[i].last = now;
            timerSupport->onTimer(plugin, timers[i].id);
        }
    }
    bool runUntil(const std::function<bool()>& done, double seconds) {
        const auto end = Clock::now() + std::chrono::duration<double>(seconds);
        while (Clock::now() < end) {
            round();
            if (done && done()) return true;
        }
        return done && done();
    }

    struct Timer {
        clap::Id id;
        uint32_t ms;
        Clock::time_point last;
    };
    std::vector<int> descriptors;
    std::vector<Timer> timers;
    std::vector<std::pair<uint32_t, uint32_t>> resizes;
    clap::Id nextTimer = 7;

    // The plug-in and its extensions, once made.
    const clap::Plugin* plugin = nullptr;
    const clap::PluginGui* gui = nullptr;
    const clap::PluginTimerSupport* timerSupport = nullptr;
    const clap::PluginPosixFdSupport* fdSupport = nullptr;

protected:
    const void* extension(const char* id) override {
        if (!std::strcmp(id, clap::kExtGui)) return &gui_;
        if (offersLoop_ && !std::strcmp(id, clap::kExtTimerSupport)) return &timers_;
        if (offersLoop_ && !std::strcmp(id, clap::kExtPosixFdSupport)) return &fds_;
        return Host::extension(id);
    }

private:
    bool offersLoop_;
    clap::HostGui gui_{};
    clap::HostTimerSupport timers_{};
    clap::HostPosixFdSupport fds_{};
};


class ClapEditor : public ::testing::Test {
protected:
    void SetUp() override {
        if (!gui::test::XvfbServer::haveProgram("xdotool")) GTEST_SKIP() << "xdotool is not installed";
        ASSERT_TRUE(module().factory()) << module().error();
        std::string whyNot;
        if (!x_.start(whyNot, 1280, 800)) GTEST_SKIP() << whyNot;
        setenv("DISPLAY", x_.display().c_str(), 1);  // where the editor opens its connection
        display_ = XOpenDisplay(x_.display().c_str());
        ASSERT_TRUE(display_);
        parent_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1200, 600, 0, 0, 0);
        XMapWindow(display_, parent_);
        XSync(display_, False);
    }
    void TearDown() override {
        instance_.reset();
        if (display_) XCloseDisplay(display_);
        unsetenv("DISPLAY");
    }

    // An initialised instance for the host, with the host told of its extensions.
    bool makeInstance(LoopHost& host) {
        instance_ = std::make_unique<Instance>();
        const clap::PluginFactory* factory = module().factory();
        const clap::Plugin* p = factory->createPlugin(factory, host.host(), "com.brixholde.lorimane");
        instance_->plugin = p;
        if (!p || !p->init(p)) return false;
        instance_->params = static_cast<const clap::PluginParams*>(p->getExtension(p, clap::kExtParams));
        host.plugin = p;
        host.gui = static_cast<const clap::PluginGui*>(p->getExtension(p, clap::kExtGui));
        host.timerSupport = static_cast<const clap::PluginTimerSupport*>(p->getExtension(p, clap::kExtTimerSupport));
        host.fdSupport = static_cast<const clap::PluginPosixFdSupport*>(p->getExtension(p, clap::kExtPosixFdSupport));
        return instance_->params && host.gui && host.timerSupport && host.fdSupport;
    }
    clap::Window parentWindow() const {
        clap::Window w{};
        w.api = clap::kWindowApiX11;
        w.x11 = parent_;
        return w;
    }
    bool open(LoopHost& host) {
        clap::Window w = parentWindow();
        return host.gui->create(host.plugin, clap::kWindowApiX11, false) && host.gui->setParent(host.plugin, &w);
    }

    // Whether the editor is in its Wide layout (a setting, which a run of tests may have left so).
    bool wideNow(LoopHost& host) {
        uint32_t width = 0, height = 0;
        host.gui->getSize(host.plugin, &width, &height);
        return width == uint32_t(LorimaneInterface::kWideWidth);
    }

    Window editorWindow() {
        Window root, parent, *children = nullptr;
        unsigned count = 0;
        Window child = 0;
        if (XQueryTree(display_, parent_, &root, &parent, &children, &count) && count == 1) child = children[0];
        if (children) XFree(children);
        return child;
    }
    std::pair<int, int> sizeOf(Window window) {
        XWindowAttributes a{};
        if (!XGetWindowAttributes(display_, window, &a)) return {0, 0};
        return {a.width, a.height};
    }
    clap::Id idOf(const std::string& name) {
        for (uint32_t i = 0; i < instance_->params->count(instance_->plugin); ++i) {
            clap::ParamInfo info{};
            instance_->params->getInfo(instance_->plugin, i, &info);
            if (name == info.name) return info.id;
        }
        ADD_FAILURE() << "no parameter " << name;
        return 0;
    }
    bool click(int x, int y, Window window) {
        return x_.xdotool({"mousemove", "--window", std::to_string(window), std::to_string(x), std::to_string(y),
                           "click", "1"});
    }
    std::size_t coloursShown(gui::Bitmap& picture) {
        if (!grabWindow(x_.display(), editorWindow(), picture)) return 0;
        std::set<uint32_t> colours(picture.pixels().begin(), picture.pixels().end());
        return colours.size();
    }

    gui::test::XvfbServer x_;
    Display* display_ = nullptr;
    Window parent_ = 0;
    std::unique_ptr<Instance> instance_;
};

}  // namespace

// The editor opens under the host's window at the size it reported, registers the X connection and
// its other descriptors and one timer with the host, and paints from the host's loop alone.
TEST_F(ClapEditor, OpensUnderTheHostWindowAndPaintsFromTheHostsLoop) {
    LoopHost host;
    ASSERT_TRUE(makeInstance(host));
    const clap::PluginGui& gui = *host.gui;
    const clap::Plugin* p = host.plugin;
    struct Case {
        const char* api;
        bool floating, supported;
    };
    for (Case k : {Case{"x11", false, true}, Case{"x11", true, false}, Case{"wayland", false, false},
                   Case{"win32", false, false}, Case{nullptr, false, false}})
        EXPECT_EQ(gui.isApiSupported(p, k.api, k.floating), k.supported) << (k.api ? k.api : "null") << k.floating;
    const char* api = nullptr;
    bool floating = true;
    ASSERT_TRUE(gui.getPreferredApi(p, &api, &floating));
    EXPECT_STREQ(api, "x11");
    EXPECT_FALSE(floating);
    uint32_t width = 0, height = 0;
    ASSERT_TRUE(gui.getSize(p, &width, &height));
    EXPECT_TRUE(width == uint32_t(LorimaneInterface::kNormalWidth) || width == uint32_t(LorimaneInterface::kWideWidth))
        << width;
    EXPECT_FALSE(gui.canResize(p));
    // The scale is kept for the editor, which does not draw at it yet: the host hears it was not
    // applied. Nonsense is refused.
    EXPECT_FALSE(gui.setScale(p, 2.0));
    EXPECT_FALSE(gui.setScale(p, std::nan("")));
    EXPECT_FALSE(gui.create(p, "x11", true)) << "no floating window";

    ASSERT_TRUE(open(host));
    EXPECT_GE(host.descriptors.size(), 2u) << "the X connection and the editor's posted work";
    ASSERT_EQ(host.timers.size(), 1u);
    EXPECT_LE(host.timers[0].ms, 50u);
    const Window editor = editorWindow();
    ASSERT_NE(editor, 0u) << "the editor is a child of the host's window";
    EXPECT_EQ(sizeOf(editor), std::make_pair(int(width), int(height)));
    EXPECT_TRUE(gui.show(p));
    clap::Window again = parentWindow();
    EXPECT_FALSE(gui.setParent(p, &again)) << "opened twice";

    gui::Bitmap picture;
    EXPECT_TRUE(host.runUntil([&] { return coloursShown(picture) > 50; }, 10)) << "the editor painted";
    if (const char* dir = std::getenv("LORIMANE_SHOT_DIR")) {
        fs::create_directories(dir);
        EXPECT_TRUE(writePng(picture, std::string(dir) + "/clap-test-host.png"));
    }
    gui.destroy(p);
    EXPECT_TRUE(host.descriptors.empty());
    EXPECT_TRUE(host.timers.empty());
    EXPECT_EQ(editorWindow(), 0u);
}

// A click on a switch reaches the host as one gesture on the switch's parameter with its new value,
// in the next flush (the plug-in asked for one), and not again after.
TEST_F(ClapEditor, AClickReachesTheHostAsAGesture) {
    LoopHost host;
    ASSERT_TRUE(makeInstance(host));
    ASSERT_TRUE(open(host));
    gui::Bitmap picture;
    ASSERT_TRUE(host.runUntil([&] { return coloursShown(picture) > 50; }, 10));

    const clap::Id id = idOf("Auto Mute Self-Osc");
    const EditorPlace place = placeOfParameter("Auto Mute Self-Osc", wideNow(host));
    ASSERT_TRUE(place.found);
    const int flushesBefore = host.flushRequests;
    ASSERT_TRUE(click(place.x, place.y, editorWindow()));
    OutputEvents out;
    InputEvents none;
    ASSERT_TRUE(host.runUntil(
        [&] {
            instance_->params->flush(instance_->plugin, none.list(), out.list());
            return out.count > 0 && out.records[out.count - 1].type == clap::kEventParamGestureEnd;
        },
        10));
    EXPECT_GT(host.flushRequests, flushesBefore);
    // The edit was made on the host's main thread: the host heard there and then that its saved
    // state is out of date, without waiting for a main-thread callback.
    EXPECT_GT(host.dirtyMarks, 0);
    ASSERT_EQ(out.count, 3u);
    EXPECT_EQ(out.records[0].type, clap::kEventParamGestureBegin);
    EXPECT_EQ(out.records[1].type, clap::kEventParamValue);
    EXPECT_EQ(out.records[1].value, 1.0);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(out.records[i].id, id);
    double value = 0.0;
    ASSERT_TRUE(instance_->params->getValue(instance_->plugin, id, &value));
    EXPECT_EQ(value, 1.0);
    out.clear();
    instance_->params->flush(instance_->plugin, none.list(), out.list());
    EXPECT_EQ(out.count, 0u) << "reported twice";
    host.gui->destroy(host.plugin);
}

// A knob dragged while the host destroys the editor: the host hears the gesture's end, so it never
// keeps a parameter touched for ever.
TEST_F(ClapEditor, DestroyInTheMiddleOfADragEndsTheGesture) {
    LoopHost host;
    ASSERT_TRUE(makeInstance(host));
    ASSERT_TRUE(open(host));
    gui::Bitmap picture;
    ASSERT_TRUE(host.runUntil([&] { return coloursShown(picture) > 50; }, 10));
    const std::string knob = "Delay L Feedback";
    const EditorPlace place = placeOfParameter(knob, wideNow(host));
    ASSERT_TRUE(place.found);
    const std::string window = std::to_string(editorWindow());
    ASSERT_TRUE(x_.xdotool({"mousemove", "--window", window, std::to_string(place.x), std::to_string(place.y),
                            "mousedown", "1"}));
    for (int step = 1; step <= 4; ++step)
        ASSERT_TRUE(x_.xdotool(
            {"mousemove", "--window", window, std::to_string(place.x), std::to_string(place.y - 8 * step)}));
    const clap::Id id = idOf(knob);
    OutputEvents out;
    InputEvents none;
    ASSERT_TRUE(host.runUntil(
        [&] {
            instance_->params->flush(instance_->plugin, none.list(), out.list());
            return out.count >= 2;
        },
        10));
    EXPECT_EQ(out.records[0].type, clap::kEventParamGestureBegin);
    EXPECT_EQ(out.records[1].type, clap::kEventParamValue);

    host.gui->destroy(host.plugin);
    instance_->params->flush(instance_->plugin, none.list(), out.list());
    ASSERT_GT(out.count, 2u);
    EXPECT_EQ(out.records[out.count - 1].type, clap::kEventParamGestureEnd);
    for (std::size_t i = 0; i < out.count; ++i) EXPECT_EQ(out.records[i].id, id);
    x_.xdotool({"mouseup", "1"});
}

// A layout change asks the host for room, and the host's setSize gives the editor's window the new
// size: to the other layout and back (the layout is a setting that outlives the editor, so the test
// leaves it as it found it).
TEST_F(ClapEditor, ALayoutChangeAsksTheHostForItsSize) {
    LoopHost host;
    ASSERT_TRUE(makeInstance(host));
    ASSERT_TRUE(open(host));
    gui::Bitmap picture;
    ASSERT_TRUE(host.runUntil([&] { return coloursShown(picture) > 50; }, 10));
    const Window editor = editorWindow();
    const bool startsWide = wideNow(host);

    // The select's menu runs a loop of its own inside the plug-in's callback: its entry is clicked
    // from beside the host's loop.
    auto chooseLayout = [&](bool wide) {
        const EditorPlace select = placeOfLayoutSelect(!wide), entry = placeOfMenuEntry(wide ? 1 : 0);
        ASSERT_TRUE(select.found);
        const std::size_t resizes = host.resizes.size();
        std::thread chooser([&] {
            Display* d = XOpenDisplay(x_.display().c_str());
            Window menu = 0;
            for (int i = 0; i < 100 && !(menu = gui::test::findByTitle(d, DefaultRootWindow(d), "menu")); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (menu) click(entry.x, entry.y, menu);
            XCloseDisplay(d);
        });
        EXPECT_TRUE(click(select.x, select.y, editor));
        host.runUntil([&] { return host.resizes.size() > resizes; }, 10);
        chooser.join();
        const uint32_t width = wide ? LorimaneInterface::kWideWidth : LorimaneInterface::kNormalWidth;
        ASSERT_EQ(host.resizes.size(), resizes + 1);
        EXPECT_EQ(host.resizes.back().first, width);
        EXPECT_TRUE(host.runUntil([&] { return sizeOf(editor).first == int(width); }, 5));
        uint32_t now = 0, height = 0;
        host.gui->getSize(host.plugin, &now, &height);
        EXPECT_EQ(now, width);
        uint32_t askedWidth = 500, askedHeight = 300;
        EXPECT_TRUE(host.gui->adjustSize(host.plugin, &askedWidth, &askedHeight));
        EXPECT_EQ(askedWidth, width) << "the editor's size is its own";
    };
    chooseLayout(!startsWide);
    chooseLayout(startsWide);
    host.gui->destroy(host.plugin);
}

// Opening and destroying again and again leaves nothing registered with the host and no descriptor
// open, and so does a parent window that does not exist; a plug-in destroyed under an open editor
// closes it first.
TEST_F(ClapEditor, DestroyUnregistersEverythingEveryTime) {
    LoopHost host;
    ASSERT_TRUE(makeInstance(host));
    int descriptorsBefore = 0;
    for (int round = 0; round < 4; ++round) {
        ASSERT_TRUE(open(host)) << round;
        host.runUntil([] { return false; }, 0.2);
        host.gui->destroy(host.plugin);
        EXPECT_TRUE(host.descriptors.empty()) << round;
        EXPECT_TRUE(host.timers.empty()) << round;
        EXPECT_EQ(editorWindow(), 0u);
        // The first round opens what lives for the process (the fonts, the settings).
        if (round == 0) descriptorsBefore = openDescriptors();
    }
    EXPECT_EQ(openDescriptors(), descriptorsBefore);

    // A parent window that does not exist opens nothing and leaves nothing registered.
    clap::Window bogus = parentWindow();
    bogus.x11 = 0x7FFFFFF;
    ASSERT_TRUE(host.gui->create(host.plugin, clap::kWindowApiX11, false));
    EXPECT_FALSE(host.gui->setParent(host.plugin, &bogus));
    EXPECT_TRUE(host.descriptors.empty());
    EXPECT_TRUE(host.timers.empty());
    host.gui->destroy(host.plugin);

    ASSERT_TRUE(open(host));
    instance_.reset();  // the host destroys the plug-in with its editor open
    EXPECT_TRUE(host.descriptors.empty()) << "the editor closed with its plug-in";
    EXPECT_TRUE(host.timers.empty());
    EXPECT_EQ(editorWindow(), 0u);
}

// A host without timer and descriptor support gets no editor: the plug-in starts no thread of its
// own to serve one.
TEST_F(ClapEditor, WithoutTheHostsLoopThereIsNoEditor) {
    LoopHost host(false);
    instance_ = std::make_unique<Instance>();
    const clap::PluginFactory* factory = module().factory();
    const clap::Plugin* p = factory->createPlugin(factory, host.host(), "com.brixholde.lorimane");
    instance_->plugin = p;
    ASSERT_TRUE(p && p->init(p));
    auto* gui = static_cast<const clap::PluginGui*>(p->getExtension(p, clap::kExtGui));
    ASSERT_TRUE(gui);
    EXPECT_FALSE(gui->create(p, "x11", false));
    clap::Window w = parentWindow();
    EXPECT_FALSE(gui->setParent(p, &w));
    EXPECT_EQ(editorWindow(), 0u);
}
