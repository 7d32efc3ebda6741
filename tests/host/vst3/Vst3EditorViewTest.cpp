// The editor as a VST3 view, in the in-tree host under an Xvfb of the test's own: the host's frame
// offers a run loop that waits on the descriptors the view registered and fires its timers, as a
// host's main loop does. The view opens under the host's window and paints, a click reaches the host
// as a gesture, a resize request reaches the frame, and removal leaves nothing registered.
#include <gtest/gtest.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "EditorPlaces.h"
#include "Vst3TestHost.h"
#include "OpenDescriptors.h"
#include "XWindowTree.h"
#include "XvfbServer.h"
#include "gui/Bitmap.h"
#include "host/vst3/Vst3Strings.h"
#include "host/vst3/sdk/Vst3View.h"
#include "interface/LorimaneInterface.h"
#include "tools/png-writer/PngWriter.h"

// After the rest: X11's macros (None, Status) would break gtest's headers.
// clang-format off
#include <X11/Xlib.h>
#include <X11/Xutil.h>
// clang-format on

using namespace vst3test;
namespace fs = std::filesystem;

namespace {

const std::string kLibrary = std::string(LORIMANE_VST3_BUNDLE) + "/Contents/x86_64-linux/Lorimane.so";

Module& module() {
    static Module m(kLibrary);
    return m;
}

using Clock = std::chrono::steady_clock;

// The host's frame and its main loop. Registrations hold a reference to their handler, as hosts
// do, and unregistering a handler ends all of its registrations.
class RunLoopFrame : public IPlugFrame, public IRunLoop {
public:
    explicit RunLoopFrame(bool offersRunLoop = true) : offersRunLoop_(offersRunLoop) {}

    tresult queryInterface(const TUID iid, void** object) override {
        *object = nullptr;
        if (FUnknown::iid == iid || IPlugFrame::iid == iid)
            *object = static_cast<IPlugFrame*>(this);
        else if (IRunLoop::iid == iid && offersRunLoop_)
            *object = static_cast<IRunLoop*>(this);
        if (!*object) return kNoInterface;
        ++references;
        return kResultOk;
    }
    uint32_t addRef() override { return ++references; }
    uint32_t release() override { return --references; }

    tresult resizeView(IPlugView* view, ViewRect* size) override {
        resizes.push_back(*size);
        return view->onSize(size);
    }

    tresult registerEventHandler(IEventHandler* handler, FileDescriptor fd) override {
        if (!handler || fd < 0) return kInvalidArgument;
        handler->addRef();
        descriptors.push_back({handler, fd});
        return kResultOk;
    }
    tresult unregisterEventHandler(IEventHandler* handler) override {
        auto gone = std::remove_if(descriptors.begin(), descriptors.end(), [&](const auto& d) { return d.first == handler; });
        if (gone == descriptors.end()) return kInvalidArgument;
        for (auto d = gone; d != descriptors.end(); ++d) handler->release();
        descriptors.erase(gone, descriptors.end());
        return kResultOk;
    }
    tresult registerTimer(ITimerHandler* handler, TimerInterval ms) override {
        if (!handler || ms == 0) return kInvalidArgument;
        handler->addRef();
        timers.push_back({handler, ms, Clock::now()});
        return kResultOk;
    }
    tresult unregisterTimer(ITimerHandler* handler) override {
        auto gone = std::find_if(timers.begin(), timers.end(), [&](const Timer& t) { return t.handler == handler; });
        if (gone == timers.end()) return kInvalidArgument;
        timers.erase(gone);
        handler->release();
        return kResultOk;
    }

    // One round of the loop: waits up to 5 ms on the descriptors, calls the handlers of the readable
    // ones, then the timers that are due. Handlers may unregister during the round.
    void round() {
        std::vector<pollfd> fds;
        for (const auto& d : descriptors) fds.push_back({d.second, POLLIN, 0});
        poll(fds.data(), fds.size(), 5);
        for (const pollfd& p : fds) {
            if (!(p.revents & (POLLIN | POLLHUP | POLLERR))) continue;
            auto d = std::find_if(descriptors.begin(), descriptors.end(), [&](const auto& r) { return r.second == p.fd; });
            if (d != descriptors.end()) d->first->onFDIsSet(p.fd);
        }
        const auto now = Clock::now();
        for (std::size_t i = 0; i < timers.size(); ++i) {
            if (now - timers[i].last < std::chrono::milliseconds(timers[i].ms)) continue;
            timers[i].last = now;
            timers[i].handler->onTimer();
        }
    }
    // Runs the loop until the predicate holds or the seconds pass.
    bool runUntil(const std::function<bool()>& done, double seconds) {
        const auto end = Clock::now() + std::chrono::duration<double>(seconds);
        while (Clock::now() < end) {
            round();
            if (done && done()) return true;
        }
        return done && done();
    }

    struct Timer {
        ITimerHandler* handler;
        TimerInterval ms;
        Clock::time_point last;
    };
    std::vector<std::pair<IEventHandler*, FileDescriptor>> descriptors;
    std::vector<Timer> timers;
    std::vector<ViewRect> resizes;
    int references = 0;

private:
    bool offersRunLoop_;
};

// A component handler that writes down the gestures it is told of ("begin 12", "perform 12 1",
// "end 12").
class GestureHandler : public Handler {
public:
    tresult beginEdit(ParamID id) override {
        sequence.push_back("begin " + std::to_string(id));
        return kResultOk;
    }
    tresult performEdit(ParamID id, ParamValue value) override {
        sequence.push_back("perform " + std::to_string(id) + " " + std::to_string(value));
        return kResultOk;
    }
    tresult endEdit(ParamID id) override {
        sequence.push_back("end " + std::to_string(id));
        return kResultOk;
    }
    std::vector<std::string> sequence;
};


class Vst3EditorView : public ::testing::Test {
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

        instance_ = std::make_unique<Instance>();
        IPluginFactory* factory = module().factory();
        PClassInfo info{};
        ASSERT_EQ(factory->getClassInfo(0, &info), kResultOk);
        void* object = nullptr;
        ASSERT_EQ(factory->createInstance(info.cid, IComponent::iid.bytes, &object), kResultOk);
        instance_->component = static_cast<IComponent*>(object);
        ASSERT_EQ(instance_->component->initialize(nullptr), kResultOk);
        instance_->component->queryInterface(IEditController::iid.bytes,
                                             reinterpret_cast<void**>(&instance_->controller));
        ASSERT_TRUE(instance_->controller);
        instance_->controller->setComponentHandler(&handler_);
    }
    void TearDown() override {
        if (view_) view_->release();
        instance_.reset();
        if (display_) XCloseDisplay(display_);
        unsetenv("DISPLAY");
    }

    IPlugView* createView() {
        view_ = instance_->controller->createView("editor");
        if (view_) view_->setFrame(&frame_);
        return view_;
    }
    void* parentHandle() const { return reinterpret_cast<void*>(parent_); }
    // Whether the editor is in its Wide layout (a setting, which a run of tests may have left so).
    bool wideNow() {
        ViewRect size{};
        view_->getSize(&size);
        return size.width() == LorimaneInterface::kWideWidth;
    }

    // The editor's window: the parent's only child.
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
    ParamID idOf(const std::string& title) {
        for (int32_t i = 0; i < instance_->controller->getParameterCount(); ++i) {
            ParameterInfo info{};
            instance_->controller->getParameterInfo(i, info);
            if (vst3text::fromUtf16(info.title, 128) == title) return info.id;
        }
        ADD_FAILURE() << "no parameter " << title;
        return 0;
    }
    bool click(int x, int y, Window window) {
        return x_.xdotool({"mousemove", "--window", std::to_string(window), std::to_string(x), std::to_string(y),
                           "click", "1"});
    }
    // The distinct colours of the editor window's picture.
    std::size_t coloursShown(gui::Bitmap& picture) {
        if (!grabWindow(x_.display(), editorWindow(), picture)) return 0;
        std::set<uint32_t> colours(picture.pixels().begin(), picture.pixels().end());
        return colours.size();
    }

    gui::test::XvfbServer x_;
    Display* display_ = nullptr;
    Window parent_ = 0;
    std::unique_ptr<Instance> instance_;
    GestureHandler handler_;
    RunLoopFrame frame_;
    IPlugView* view_ = nullptr;
};

}  // namespace

// The view embeds the editor in the host's window at the size it reported, registers the X
// connection and its other descriptors and one timer with the host's loop, and paints from that
// loop alone.
TEST_F(Vst3EditorView, OpensUnderTheHostWindowAndPaintsFromTheHostsLoop) {
    ASSERT_TRUE(createView());
    for (const auto& [type, supported] : std::vector<std::pair<const char*, bool>>{
             {"X11EmbedWindowID", true}, {"HWND", false}, {"NSView", false}, {nullptr, false}})
        EXPECT_EQ(view_->isPlatformTypeSupported(type) == kResultTrue, supported) << (type ? type : "null");
    ViewRect before{};
    ASSERT_EQ(view_->getSize(&before), kResultOk);
    EXPECT_TRUE(before.width() == LorimaneInterface::kNormalWidth || before.width() == LorimaneInterface::kWideWidth)
        << before.width();
    EXPECT_EQ(view_->attached(parentHandle(), "HWND"), kResultFalse);

    ASSERT_EQ(view_->attached(parentHandle(), kPlatformTypeX11EmbedWindowID), kResultOk);
    EXPECT_GE(frame_.descriptors.size(), 2u) << "the X connection and the editor's posted work";
    ASSERT_EQ(frame_.timers.size(), 1u);
    EXPECT_LE(frame_.timers[0].ms, 50u);
    const Window editor = editorWindow();
    ASSERT_NE(editor, 0u) << "the editor is a child of the host's window";
    EXPECT_EQ(sizeOf(editor), std::make_pair(int(before.width()), int(before.height())));
    EXPECT_EQ(view_->attached(parentHandle(), kPlatformTypeX11EmbedWindowID), kResultFalse) << "attached twice";

    gui::Bitmap picture;
    EXPECT_TRUE(frame_.runUntil([&] { return coloursShown(picture) > 50; }, 10)) << "the editor painted";
    if (const char* dir = std::getenv("LORIMANE_SHOT_DIR")) {
        fs::create_directories(dir);
        EXPECT_TRUE(writePng(picture, std::string(dir) + "/vst3-test-host.png"));
    }
    EXPECT_EQ(view_->removed(), kResultOk);
    EXPECT_EQ(editorWindow(), 0u);

    // The host's scale factor is taken while it is a usable one.
    IPlugViewContentScaleSupport* scale = nullptr;
    ASSERT_EQ(view_->queryInterface(IPlugViewContentScaleSupport::iid.bytes, reinterpret_cast<void**>(&scale)), kResultOk);
    for (const auto& [factor, result] : std::vector<std::pair<float, tresult>>{
             {2.0f, kResultOk}, {1.25f, kResultOk}, {0.0f, kInvalidArgument}, {-1.0f, kInvalidArgument},
             {std::numeric_limits<float>::quiet_NaN(), kInvalidArgument}})
        EXPECT_EQ(scale->setContentScaleFactor(factor), result) << factor;
    scale->release();
}

// A knob dragged while the host removes the view: the host hears the gesture's end, so it never
// keeps a parameter touched for ever.
TEST_F(Vst3EditorView, ARemovalInTheMiddleOfADragEndsTheGesture) {
    ASSERT_TRUE(createView());
    ASSERT_EQ(view_->attached(parentHandle(), kPlatformTypeX11EmbedWindowID), kResultOk);
    gui::Bitmap picture;
    ASSERT_TRUE(frame_.runUntil([&] { return coloursShown(picture) > 50; }, 10));
    const std::string knob = "Delay L Feedback";
    const EditorPlace place = placeOfParameter(knob, wideNow());
    ASSERT_TRUE(place.found);
    const std::string window = std::to_string(editorWindow());
    ASSERT_TRUE(x_.xdotool({"mousemove", "--window", window, std::to_string(place.x), std::to_string(place.y),
                            "mousedown", "1"}));
    for (int step = 1; step <= 4; ++step)
        ASSERT_TRUE(x_.xdotool(
            {"mousemove", "--window", window, std::to_string(place.x), std::to_string(place.y - 8 * step)}));
    const std::string p = std::to_string(idOf(knob));
    ASSERT_TRUE(frame_.runUntil([&] { return handler_.sequence.size() >= 2; }, 10));
    EXPECT_EQ(handler_.sequence.front(), "begin " + p);
    EXPECT_EQ(handler_.sequence[1].rfind("perform " + p + " ", 0), 0u) << handler_.sequence[1];

    EXPECT_EQ(view_->removed(), kResultOk);
    EXPECT_EQ(handler_.sequence.back(), "end " + p);
    x_.xdotool({"mouseup", "1"});
}

// A click on a switch reaches the host as one gesture on the switch's parameter, in the normalized
// value the parameter list gives; the value does not come back as an output parameter change.
TEST_F(Vst3EditorView, AClickReachesTheHostAsAGesture) {
    ASSERT_TRUE(createView());
    ASSERT_EQ(view_->attached(parentHandle(), kPlatformTypeX11EmbedWindowID), kResultOk);
    gui::Bitmap picture;
    ASSERT_TRUE(frame_.runUntil([&] { return coloursShown(picture) > 50; }, 10));

    const ParamID id = idOf("Auto Mute Self-Osc");
    const EditorPlace place = placeOfParameter("Auto Mute Self-Osc", wideNow());
    ASSERT_TRUE(place.found);
    ASSERT_TRUE(click(place.x, place.y, editorWindow()));
    ASSERT_TRUE(frame_.runUntil([&] { return !handler_.sequence.empty() && handler_.sequence.back().rfind("end", 0) == 0; }, 10));
    const std::string p = std::to_string(id);
    EXPECT_EQ(handler_.sequence,
              (std::vector<std::string>{"begin " + p, "perform " + p + " " + std::to_string(1.0), "end " + p}));
    EXPECT_EQ(instance_->controller->getParamNormalized(id), 1.0);

    // The next block tells the host nothing more about the switch.
    IAudioProcessor* processor = nullptr;
    instance_->component->queryInterface(IAudioProcessor::iid.bytes, reinterpret_cast<void**>(&processor));
    ASSERT_TRUE(processor);
    ParameterChanges out;
    ProcessData data{};
    data.symbolicSampleSize = kSample32;
    data.outputParameterChanges = &out;
    EXPECT_EQ(processor->process(data), kResultOk);
    EXPECT_EQ(out.find(id), nullptr) << "reported twice";
    processor->release();
    view_->removed();
}

// A value the host sets reaches the editor through the host's loop, and is not told back to the
// host as an edit.
TEST_F(Vst3EditorView, TheHostsChangesShowWithoutComingBack) {
    ASSERT_TRUE(createView());
    ASSERT_EQ(view_->attached(parentHandle(), kPlatformTypeX11EmbedWindowID), kResultOk);
    gui::Bitmap before;
    ASSERT_TRUE(frame_.runUntil([&] { return coloursShown(before) > 50; }, 10));
    const EditorPlace place = placeOfParameter("Auto Mute Self-Osc", wideNow());
    ASSERT_TRUE(place.found);
    // The switch's row of pixels, where its check mark appears.
    auto switchPixels = [&](const gui::Bitmap& picture) {
        std::vector<uint32_t> row;
        for (int x = std::max(0, place.x - 60); x < std::min(picture.width(), place.x + 60); ++x)
            for (int y = std::max(0, place.y - 6); y < std::min(picture.height(), place.y + 6); ++y)
                row.push_back(picture.pixel(x, y));
        return row;
    };

    ASSERT_EQ(instance_->controller->setParamNormalized(idOf("Auto Mute Self-Osc"), 1.0), kResultOk);
    gui::Bitmap after;
    EXPECT_TRUE(frame_.runUntil(
        [&] { return grabWindow(x_.display(), editorWindow(), after) && switchPixels(after) != switchPixels(before); },
        10))
        << "the switch shows the host's value";
    frame_.runUntil([] { return false; }, 0.2);
    EXPECT_TRUE(handler_.sequence.empty()) << handler_.sequence.front();
    view_->removed();
}

// A layout change asks the host for room through the frame, and the host's onSize gives the editor's
// window the new size: to the other layout and back (the layout is a setting that outlives the
// editor, so the test leaves it as it found it).
TEST_F(Vst3EditorView, ALayoutChangeAsksTheFrameForItsSize) {
    ASSERT_TRUE(createView());
    ASSERT_EQ(view_->attached(parentHandle(), kPlatformTypeX11EmbedWindowID), kResultOk);
    gui::Bitmap picture;
    ASSERT_TRUE(frame_.runUntil([&] { return coloursShown(picture) > 50; }, 10));
    const Window editor = editorWindow();
    const bool startsWide = wideNow();

    // The select's menu runs a loop of its own inside the view's callback: its entry is clicked from
    // beside the host's loop.
    auto chooseLayout = [&](bool wide) {
        const EditorPlace select = placeOfLayoutSelect(!wide), entry = placeOfMenuEntry(wide ? 1 : 0);
        ASSERT_TRUE(select.found);
        const std::size_t resizes = frame_.resizes.size();
        std::thread chooser([&] {
            Display* d = XOpenDisplay(x_.display().c_str());
            Window menu = 0;
            for (int i = 0; i < 100 && !(menu = gui::test::findByTitle(d, DefaultRootWindow(d), "menu")); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (menu) click(entry.x, entry.y, menu);
            XCloseDisplay(d);
        });
        EXPECT_TRUE(click(select.x, select.y, editor));
        frame_.runUntil([&] { return frame_.resizes.size() > resizes; }, 10);
        chooser.join();
        const int width = wide ? LorimaneInterface::kWideWidth : LorimaneInterface::kNormalWidth;
        ASSERT_EQ(frame_.resizes.size(), resizes + 1);
        EXPECT_EQ(frame_.resizes.back().width(), width);
        EXPECT_TRUE(frame_.runUntil([&] { return sizeOf(editor).first == width; }, 5));
        ViewRect now{};
        view_->getSize(&now);
        EXPECT_EQ(now.width(), width);
        ViewRect asked{10, 10, 500, 300};
        EXPECT_EQ(view_->checkSizeConstraint(&asked), kResultTrue);
        EXPECT_EQ(asked.width(), width) << "the editor's size is its own";
    };
    chooseLayout(!startsWide);
    chooseLayout(startsWide);
    view_->removed();
}

// Attaching and removing again and again leaves nothing registered with the host's loop, no
// reference to the host's objects and no descriptor open; a view released while attached, and an
// instance terminated under an attached view, close the editor as well.
TEST_F(Vst3EditorView, RemovalUnregistersEverythingEveryTime) {
    ASSERT_TRUE(createView());
    int descriptorsBefore = 0;
    for (int round = 0; round < 4; ++round) {
        ASSERT_EQ(view_->attached(parentHandle(), kPlatformTypeX11EmbedWindowID), kResultOk) << round;
        frame_.runUntil([] { return false; }, 0.2);
        EXPECT_EQ(view_->removed(), kResultOk);
        EXPECT_TRUE(frame_.descriptors.empty()) << round;
        EXPECT_TRUE(frame_.timers.empty()) << round;
        EXPECT_EQ(frame_.references, 1) << "only the view's reference to its frame is left";
        EXPECT_EQ(editorWindow(), 0u);
        // The first round opens what lives for the process (the fonts, the settings).
        if (round == 0) descriptorsBefore = openDescriptors();
    }
    EXPECT_EQ(openDescriptors(), descriptorsBefore);
    EXPECT_EQ(view_->removed(), kResultFalse) << "nothing to remove";

    ASSERT_EQ(view_->attached(parentHandle(), kPlatformTypeX11EmbedWindowID), kResultOk);
    view_->release();
    view_ = nullptr;
    EXPECT_TRUE(frame_.descriptors.empty());
    EXPECT_TRUE(frame_.timers.empty());
    EXPECT_EQ(frame_.references, 0);

    ASSERT_TRUE(createView());
    ASSERT_EQ(view_->attached(parentHandle(), kPlatformTypeX11EmbedWindowID), kResultOk);
    instance_->component->terminate();
    EXPECT_TRUE(frame_.descriptors.empty()) << "the editor closed with its plug-in";
    EXPECT_EQ(editorWindow(), 0u);
    instance_->component->initialize(nullptr);
}

// A host without a run loop, or without a frame, gets no editor: the view starts no thread of its
// own to serve one. Nor does an editor that cannot open leave anything behind.
TEST_F(Vst3EditorView, WithoutTheHostsRunLoopThereIsNoEditor) {
    view_ = instance_->controller->createView("editor");
    ASSERT_TRUE(view_);
    EXPECT_EQ(view_->attached(parentHandle(), kPlatformTypeX11EmbedWindowID), kResultFalse) << "no frame";
    RunLoopFrame bare(false);
    view_->setFrame(&bare);
    EXPECT_EQ(view_->attached(parentHandle(), kPlatformTypeX11EmbedWindowID), kResultFalse) << "no run loop";
    EXPECT_EQ(editorWindow(), 0u);
    view_->setFrame(nullptr);
    EXPECT_EQ(bare.references, 0);
    EXPECT_EQ(instance_->controller->createView("other"), nullptr);

    // A parent window that does not exist, a display the editor cannot reach: no editor, and nothing
    // left registered.
    view_->setFrame(&frame_);
    const Window gone = XCreateSimpleWindow(display_, parent_, 0, 0, 10, 10, 0, 0, 0);
    XDestroyWindow(display_, gone);
    XSync(display_, False);
    EXPECT_EQ(view_->attached(reinterpret_cast<void*>(gone), kPlatformTypeX11EmbedWindowID), kResultFalse);
    setenv("DISPLAY", ":4999", 1);
    EXPECT_EQ(view_->attached(parentHandle(), kPlatformTypeX11EmbedWindowID), kResultFalse);
    EXPECT_TRUE(frame_.descriptors.empty());
    EXPECT_TRUE(frame_.timers.empty());
    EXPECT_EQ(frame_.references, 1) << "only the view's reference to its frame";
}
