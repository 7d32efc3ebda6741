#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "XvfbServer.h"
#include "gui/ValueControl.h"
#include "gui/gl/AcceleratedRenderer.h"
#include "gui/native/x11/X11WindowSystem.h"
#include "host/aax/AaxPluginAdapter.h"
#include "host/aax/AaxWindowsEditor.h"
#include "interface/GenericPluginInterface.h"
#include "product/ProductPlugin.h"
#include "tools/aax-test-host/AaxTestHost.h"

// The editor's threads against the host's: the plug-in processes on one thread and the host's
// automation changes its parameters on another, while the UI thread opens and closes the editor
// over and over and its OpenGL render thread draws. Run under the tsan preset, this is the test of
// the threads' contracts; in every other build it shows that no combination hangs, crashes or
// leaves the editor showing stale values.

namespace {

// A thread that runs a step over and over until it is stopped, counting the rounds done.
class RepeatingThread {
public:
    explicit RepeatingThread(std::function<void()> step)
        : step_(std::move(step)), thread_([this] { run(); }) {}
    ~RepeatingThread() { stop(); }
    void stop() {
        stopping_.store(true);
        if (thread_.joinable()) thread_.join();
    }
    int rounds() const { return rounds_.load(); }

private:
    void run() {
        while (!stopping_.load()) {
            step_();
            rounds_.fetch_add(1);
        }
    }
    std::function<void()> step_;
    std::atomic<bool> stopping_{false};
    std::atomic<int> rounds_{0};
    std::thread thread_;
};

TEST(AaxEditorConcurrency, OpensAndClosesWithItsRenderThreadWhileThePluginProcessesAndTheHostAutomates) {
    alarm(600);  // a deadlock ends the test instead of the run's time limit
    gui::test::XvfbServer server;
    std::string why;
    if (!server.start(why, 1024, 768)) GTEST_SKIP() << why;
    // Each editor connects to the display itself, as in a host, and the host's idle call pumps it.
    setenv("DISPLAY", server.display().c_str(), 1);
    AaxWindowsEditor::setWindowSystem(nullptr);
    auto system = gui::native::X11WindowSystem::open(server.display().c_str());
    ASSERT_TRUE(system);

    AaxPluginAdapter::setPluginFactory(&makeProductPlugin);
    AaxTestHost host(&GetEffectDescriptions);
    ASSERT_EQ(host.describe(), AAX_SUCCESS);
    std::string error;
    auto instance = host.createInstance(0, 48000.0f, error);
    ASSERT_TRUE(instance) << error;
    GenericPlugin* plugin = static_cast<AaxPluginAdapter&>(instance->effect()).plugin();
    std::vector<std::string> automatable;
    for (int i = 0; i < plugin->getParameterCount(); ++i)
        if (plugin->getParameter(i)->automatable()) automatable.push_back(std::to_string(i));
    ASSERT_FALSE(automatable.empty());

    // The audio thread: blocks of a tone, every output sample checked. The short pause after each
    // block leaves the two cores of a loaded machine to the other threads.
    constexpr int kBlock = 256;
    std::vector<std::vector<float>> in(3, std::vector<float>(kBlock)), out(2, std::vector<float>(kBlock));
    std::vector<const float*> inputs{in[0].data(), in[1].data(), in[2].data()};
    std::vector<float*> outputs{out[0].data(), out[1].data()};
    std::atomic<bool> nonFinite{false};
    long sample = 0;
    RepeatingThread audio([&] {
        for (int i = 0; i < kBlock; ++i, ++sample)
            for (auto& channel : in) channel[size_t(i)] = 0.25f * std::sin(float(sample) * 0.05f);
        instance->render(inputs.data(), outputs.data(), kBlock);
        for (const auto& channel : out)
            for (float s : channel)
                if (!std::isfinite(s)) nonFinite.store(true);
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    });
    // The host's automation thread: random values for random automatable parameters.
    std::mt19937 random(37);
    RepeatingThread automation([&] {
        const std::string& id = automatable[random() % automatable.size()];
        instance->automate(id, std::uniform_real_distribution<double>(0.0, 1.0)(random));
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    });

    // The host's UI thread: open, keep open until the render thread has drawn while blocks were
    // processed and values changed, close; again.
    constexpr int kCycles = 6;
    for (int cycle = 0; cycle <= kCycles; ++cycle) {
        SCOPED_TRACE("cycle " + std::to_string(cycle));
        AaxTestHost::EditorView view(*instance, *system);
        ASSERT_EQ(view.open(), AAX_SUCCESS);
        auto& editor = static_cast<AaxWindowsEditor&>(*view.gui());
        ASSERT_NE(editor.window(), nullptr) << "the editor made no window";
        auto* renderer = dynamic_cast<gui::AcceleratedRenderer*>(editor.window()->renderer());
        if (!renderer) GTEST_SKIP() << "no usable OpenGL through GLX: the editor draws in software";
        auto pumpUntil = [&](const std::function<bool()>& done) {
            const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(300);
            while (!done()) {
                if (std::chrono::steady_clock::now() > limit) return false;
                system->processEvents(5);
                view.idle();
            }
            return true;
        };
        const int blocks = audio.rounds(), changes = automation.rounds();
        ASSERT_TRUE(pumpUntil([&] {
            return renderer->thread().framesDrawn() >= 3 && audio.rounds() >= blocks + 20 &&
                   automation.rounds() >= changes + 50;
        }));

        if (cycle == kCycles) {
            // Once the host stops changing values, the editor comes to show each as the plug-in
            // holds it.
            automation.stop();
            GenericPluginInterface& face = *editor.editor();
            auto showsEveryValue = [&] {
                for (int i = 0; i < plugin->getParameterCount(); ++i) {
                    AbstractPluginParameter* p = plugin->getParameter(i);
                    for (const gui::ValueControl* control : face.boundControls(i))
                        if (control->value != control->fromNormalized(p->plainToNormalized(p->value())))
                            return false;
                }
                return true;
            };
            EXPECT_TRUE(pumpUntil(showsEveryValue));
        }
        view.close();
    }
    automation.stop();
    audio.stop();
    EXPECT_FALSE(nonFinite.load());
    alarm(0);
}

}  // namespace
