#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ChildProcess.h"
#include "JackProbe.h"
#include "TemporaryFolder.h"
#include "TopLevelWindows.h"
#include "XvfbServer.h"
#include "persistence/AtomicFile.h"
#include "persistence/PersistenceGlobals.h"
#include "product/LorimaneProductPlugin.h"
#include "product/ProductPlugin.h"
#include "tools/lorimane-preset/PresetFile.h"
#include "tools/lorimane-render/RenderCommand.h"
#include "tools/lorimane/StandaloneState.h"

namespace {

// The longest any step may take before a test gives up: it bounds a failure and never paces a
// pass, so it is generous enough for a loaded machine.
constexpr int kDeadline = 60;

std::string readText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Drags delay 1's time knob in the editor window with xdotool: press on the knob's body, move
// upwards in small steps, release. Answers whether xdotool ran every step.
struct KnobPlace {
    int x, y, size;
};
constexpr KnobPlace kKnob{164, 68, 56};  // in the editor's (and so the window's) coordinates

bool dragTimeKnob(const gui::test::XvfbServer& x, unsigned long window) {
    // The knob's centre.
    const int cx = kKnob.x + kKnob.size / 2, cy = kKnob.y + kKnob.size / 2;
    std::vector<std::string> args = {"xdotool",
                                     "mousemove",
                                     "--window",
                                     std::to_string(window),
                                     std::to_string(cx),
                                     std::to_string(cy),
                                     "sleep",
                                     "0.3",
                                     "mousedown",
                                     "1"};
    for (int step = 1; step <= 8; ++step) {
        for (const char* a : {"sleep", "0.05", "mousemove", "--window"}) args.push_back(a);
        args.push_back(std::to_string(window));
        args.push_back(std::to_string(cx));
        args.push_back(std::to_string(cy - 5 * step));
    }
    for (const char* a : {"sleep", "0.1", "mouseup", "1", "sleep", "0.3"}) args.push_back(a);
    Child drag(args, {"DISPLAY=" + x.display()});
    return drag.wait(kDeadline) == 0;
}

// The program against JACK servers of the test's own. A plug-in instance lives with the fixture:
// it writes the presets the runs load, reads the states they leave, and names the state folder.
class LorimaneApp : public ::testing::Test {
protected:
    void SetUp() override {
        plugin_ = makeProductPlugin();
        product_ = dynamic_cast<LorimaneProductPlugin*>(plugin_.get());
        ASSERT_NE(product_, nullptr);
    }

    // Tests that start a server skip without one.
    static bool haveJackServer() { return onPath("jackd") && onPath("jack_wait"); }

    int parameter(const std::string& name) const {
        for (int i = 0; i < plugin_->getParameterCount(); ++i)
            if (plugin_->getParameter(i)->name() == name) return i;
        return -1;
    }
    // A preset file of the settings on top of "Default Setting".
    std::string writePreset(const std::string& name, const std::vector<std::string>& settings) {
        auto plugin = makeProductPlugin();
        auto& product = dynamic_cast<LorimaneProductPlugin&>(*plugin);
        std::string error, path = folder_ / name;
        for (const std::string& s : settings) EXPECT_TRUE(applySetting(product, s, error)) << error;
        EXPECT_TRUE(saveAnyPreset(product, path, -1, error)) << error;
        return path;
    }
    // The value a parameter has in the state the client left; NAN when the state cannot be read.
    float stateValue(const std::string& client, int index) {
        auto plugin = makeProductPlugin();
        std::string error;
        StandaloneState state(client);
        if (!state.restore(dynamic_cast<LorimaneProductPlugin&>(*plugin), error)) {
            ADD_FAILURE() << error;
            return NAN;
        }
        return plugin->getParameter(index)->value();
    }
    std::vector<std::string> app(const std::vector<std::string>& options) const {
        std::vector<std::string> args = {LORIMANE_APP};
        args.insert(args.end(), options.begin(), options.end());
        return args;
    }

    TemporaryFolder folder_;
    std::unique_ptr<GenericPlugin> plugin_;
    LorimaneProductPlugin* product_ = nullptr;
};

}  // namespace

// A click through a 100 ms echo comes back where the preset puts it; a controller moved during the
// run is in the state saved at SIGTERM, and a second run restores it (its own save would otherwise
// put the preset's value back).
TEST_F(LorimaneApp, PlaysTheEchoesOfItsPresetAndKeepsAMidiChangeAcrossRuns) {
    if (!haveJackServer()) GTEST_SKIP() << "jackd is not installed";
    std::string preset = writePreset("echo.bxp", {"Delay L Time=100 ms", "Delay R Time=100 ms",
                                                  "Filter 1 Enabled=Disabled", "Filter 2 Enabled=Disabled"});
    // Controller 21 drives the left feedback, as a map learned in an editor would.
    int feedback = parameter("Delay L Feedback");
    ASSERT_GE(feedback, 0);
    PersistenceGlobals& globals = *PersistenceGlobals::instance();
    globals.controllerMap().assignController(21, feedback);
    ASSERT_TRUE(globals.saveControllerMap());
    const std::string client = "lm_echo";
    std::filesystem::remove(StandaloneState(client).path());
    AbstractPluginParameter& p = *plugin_->getParameter(feedback);
    const float moved = p.maxValue();

    // JACK's clients now and then miss their start on a loaded machine: a fresh session is tried
    // before the test gives up.
    std::unique_ptr<JackProbe> probe;
    std::vector<float> clicks, heard;
    std::string failure;
    bool serverStarted = false, played = false;
    for (int attempt = 0; attempt < 5 && !played; ++attempt) {
        DummyJackServer server("echo" + std::to_string(attempt), folder_ / "jackd.log");
        if (!server.started()) continue;
        serverStarted = true;
        std::string log = folder_ / ("run1-" + std::to_string(attempt) + ".log");
        Child first(app({"--no-editor", "--name", client, "--preset", preset}), server.environment(), "",
                    log);
        probe = JackProbe::open(server.name(), 96000, 24000);
        const char* step = !probe                                 ? "the probe could not join the server"
                           : !probe->connectTo(client, kDeadline) ? "the application's ports did not appear"
                           : !probe->record(kDeadline)            ? "the recording did not fill"
                                                                  : nullptr;
        if (step) {
            failure +=
                std::string("attempt ") + std::to_string(attempt) + ": " + step + "; " + readText(log) + "\n";
            probe.reset();
            continue;
        }
        clicks = probe->clicks();
        heard = probe->heard();
        // The application takes the message in the cycle that carries it; sendMidi returns once
        // that cycle has passed through the application.
        ASSERT_TRUE(probe->sendMidi(0xB0, 21, 127, kDeadline));
        first.signal(SIGTERM);
        ASSERT_EQ(first.wait(kDeadline), 0) << readText(log);
        EXPECT_EQ(stateValue(client, feedback), moved);

        std::string log2 = folder_ / "run2.log";
        Child second(app({"--no-editor", "--name", client}), server.environment(), "", log2);
        ASSERT_TRUE(probe->waitForApp(client, kDeadline)) << readText(log2);
        second.signal(SIGTERM);
        ASSERT_EQ(second.wait(kDeadline), 0) << readText(log2);
        EXPECT_EQ(stateValue(client, feedback), moved);
        probe.reset();
        played = true;
    }
    if (!serverStarted) GTEST_SKIP() << "a JACK server cannot start here";
    ASSERT_TRUE(played) << failure;

    std::vector<size_t> sent = onsets(clicks, 0.25f), found = onsets(heard, 0.05f);
    ASSERT_GE(sent.size(), 3u) << "the click train was not recorded";
    constexpr size_t kEcho = 4800;  // 100 ms at 48 kHz
    for (size_t c : sent) {
        // The dry click, without latency, and its echo where the preset puts it.
        EXPECT_NE(std::find(found.begin(), found.end(), c), found.end()) << c;
        if (c + kEcho + 96 < heard.size()) {
            EXPECT_NE(std::find(found.begin(), found.end(), c + kEcho), found.end()) << c;
        }
    }
}

// Without a server the program says so in one line and ends with status 2 before it touches
// anything: the state of the last run is still there, byte for byte.
TEST_F(LorimaneApp, WithoutAServerSaysSoInOneLineAndLosesNoState) {
    const std::string client = "lm_none";
    std::string error;
    ASSERT_TRUE(applySetting(*product_, "Delay L Time=250 ms", error)) << error;
    StandaloneState state(client);
    ASSERT_TRUE(state.save(*product_, error)) << error;
    std::string before;
    ASSERT_TRUE(readWholeFile(state.path(), before, 1 << 20));

    std::string log = folder_ / "none.log";
    for (const std::vector<std::string>& options :
         std::vector<std::vector<std::string>>{{"--no-editor", "--name", client}, {"--name", client}}) {
        Child run(app(options), {"JACK_DEFAULT_SERVER=lorimane_none_" + std::to_string(getpid())}, "", log);
        EXPECT_EQ(run.wait(kDeadline), 2);
        std::string said = readText(log);
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_NE(said.find("no JACK server is running"), std::string::npos) << said;
        std::string after;
        ASSERT_TRUE(readWholeFile(state.path(), after, 1 << 20));
        EXPECT_EQ(after, before);
    }
}

// --connect joins the first physical capture and playback ports. A server that goes away under the
// running program: a clear message, a clean exit with status 1, the state saved.
TEST_F(LorimaneApp, ServerThatStopsEndsTheRunWithTheStateSaved) {
    if (!haveJackServer()) GTEST_SKIP() << "jackd is not installed";
    const std::string client = "lm_gone";
    StandaloneState state(client);
    std::filesystem::remove(state.path());
    std::string log = folder_ / "gone.log";
    DummyJackServer server("gone", folder_ / "jackd.log");
    if (!server.started()) GTEST_SKIP() << "a JACK server cannot start here";
    Child run(app({"--no-editor", "--name", client, "--fresh", "--connect"}), server.environment(), "", log);
    {
        auto probe = JackProbe::open(server.name(), 1, 24000);
        ASSERT_NE(probe, nullptr);
        ASSERT_TRUE(probe->waitForApp(client, kDeadline)) << readText(log);
        using Ports = std::vector<std::string>;
        EXPECT_TRUE(waitFor(
            [&] { return probe->connections(client + ":out_r") == Ports{"system:playback_2"}; }, kDeadline));
        EXPECT_EQ(probe->connections(client + ":in_l"), Ports{"system:capture_1"});
        EXPECT_EQ(probe->connections(client + ":out_l"), Ports{"system:playback_1"});
        EXPECT_TRUE(probe->connections(client + ":sidechain_l").empty());
    }
    server.stop();
    EXPECT_EQ(run.wait(kDeadline), 1) << readText(log);
    EXPECT_NE(readText(log).find("the JACK server stopped"), std::string::npos) << readText(log);
    EXPECT_TRUE(state.exists());
}

// The editor in a window of its own under an X server of the test's own: the window is found by
// its name, a knob is dragged, and the state saved when the run ends holds the run's values: at
// SIGTERM, when the window is closed as a window manager closes it, and when the display goes away.
TEST_F(LorimaneApp, EditorWindowRunSavesItsStateHoweverItEnds) {
    if (!haveJackServer()) GTEST_SKIP() << "jackd is not installed";
    if (!onPath("xdotool")) GTEST_SKIP() << "xdotool is not installed";
    DummyJackServer server("editor", folder_ / "jackd.log");
    if (!server.started()) GTEST_SKIP() << "a JACK server cannot start here";
    int time = parameter("Delay L Time");
    std::string preset = writePreset("editor.bxp", {"Delay L Time=300 ms"});
    float presetValue = -1.0f;
    {
        auto plugin = makeProductPlugin();
        std::string error;
        int kind = -1;
        ASSERT_TRUE(loadAnyPreset(dynamic_cast<LorimaneProductPlugin&>(*plugin), preset, kind, error))
            << error;
        presetValue = plugin->getParameter(time)->value();
    }
    const std::string client = "lm_editor";

    enum class End { Terminated, WindowClosed, DisplayGone };
    struct Case {
        End end;
        int status;
        const char* what;
    } cases[] = {{End::Terminated, 0, "SIGTERM"},
                 {End::WindowClosed, 0, "window closed"},
                 {End::DisplayGone, 1, "display gone"}};
    for (const Case& c : cases) {
        gui::test::XvfbServer x;
        std::string whyNot;
        if (!x.start(whyNot, 1280, 800)) GTEST_SKIP() << whyNot;
        auto windows = std::make_unique<TopLevelWindows>(x.display());
        ASSERT_TRUE(windows->connected());
        std::vector<std::string> environment = server.environment();
        environment.push_back("DISPLAY=" + x.display());
        std::filesystem::remove(StandaloneState(client).path());
        std::string log = folder_ / "editor.log";
        Child run(app({"--name", client, "--preset", preset}), environment, "", log);
        unsigned long window = 0;
        ASSERT_TRUE(
            waitFor([&] { return (window = windows->find("Lorimane (" + client + ")")) != 0; }, kDeadline))
            << readText(log);
        // The drag goes in once the window is shown, the program runs and the knob has been drawn
        // (two reads alike and not one flat colour); it has been taken once the knob looks different.
        std::vector<unsigned long> knob;
        auto drawn = [&] {
            std::vector<unsigned long> now =
                windows->pixels(window, kKnob.x, kKnob.y, kKnob.size, kKnob.size);
            bool settled = !now.empty() && now == knob &&
                           std::any_of(now.begin(), now.end(), [&](unsigned long p) { return p != now[0]; });
            knob = now;
            return settled;
        };
        ASSERT_TRUE(waitFor(
            [&] {
                return windows->viewable(window) &&
                       readText(log).find("running as JACK client") != std::string::npos && drawn();
            },
            kDeadline))
            << readText(log);
        ASSERT_TRUE(dragTimeKnob(x, window)) << "xdotool failed";
        EXPECT_TRUE(
            waitFor([&] { return windows->pixels(window, kKnob.x, kKnob.y, kKnob.size, kKnob.size) != knob; },
                    kDeadline))
            << "the knob never moved: " << readText(log);
        switch (c.end) {
            case End::Terminated:
                run.signal(SIGTERM);
                break;
            case End::WindowClosed:
                windows->askToClose(window);
                break;
            case End::DisplayGone:
                windows.reset();  // Xlib would end this process too
                x.stop();
                break;
        }
        ASSERT_EQ(run.wait(kDeadline), c.status) << c.what << ": " << readText(log);
        // Up lengthens the time; the state the run left holds the dragged value.
        EXPECT_GT(stateValue(client, time), presetValue + 0.01f) << c.what;
    }
}

// A state that cannot be read: the run says why in plain words (never the file's bytes, which here
// would retitle and clear the terminal), keeps the file aside under a name no earlier one has, and
// starts from "Default Setting". A folder where the state goes: a warning at the start, and at the
// end a status of its own, never the one for a stopped server.
TEST_F(LorimaneApp, UnreadableStatesAreEachKeptAndAStateThatCannotBeSavedHasItsOwnStatus) {
    if (!haveJackServer()) GTEST_SKIP() << "jackd is not installed";
    DummyJackServer server("state", folder_ / "jackd.log");
    if (!server.started()) GTEST_SKIP() << "a JACK server cannot start here";
    auto probe = JackProbe::open(server.name(), 1, 24000);
    ASSERT_NE(probe, nullptr);
    const std::string client = "lm_state";
    StandaloneState state(client);
    std::filesystem::remove_all(std::filesystem::path(state.path()).parent_path());
    std::filesystem::create_directories(std::filesystem::path(state.path()).parent_path());
    // Runs the program until it shows on the server, then stops it; answers its status and output.
    // The error stream goes to a file of its own (standard output would write over it in a shared one).
    auto runOnce = [&](std::string& said) {
        std::string errors = folder_ / "state-errors.log";
        std::vector<std::string> args = {"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>\"" + errors + "\""};
        for (const std::string& a : app({"--no-editor", "--name", client})) args.push_back(a);
        Child run(args, server.environment(), "", folder_ / "state.log");
        if (!probe->waitForApp(client, kDeadline)) {
            said = readText(folder_ / "state.log") + readText(errors);
            return -1;
        }
        run.signal(SIGTERM);
        int status = run.wait(kDeadline);
        said = readText(errors);
        return status;
    };
    auto clean = [](const std::string& text) {
        return std::all_of(text.begin(), text.end(), [](char c) {
            return c == '\n' || (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F);
        });
    };

    struct Case {
        std::string bytes, reason;
    };
    const Case cases[] = {
        {"\x1b]0;owned\x07\x1b[2J\x1b[31mnot a state at all\xff\xfe", "it is not a preset file"},
        {"BLm", "it is too short to be a state"},
        {std::string("BLms\x63\0\0\0\x02\0\0\0garbage", 19),
         "it holds a preset this version does not read (version 99)"},
    };
    std::vector<std::string> kept;
    for (const Case& c : cases) {
        ASSERT_TRUE(writeFileAtomically(state.path(), c.bytes));
        std::string said;
        ASSERT_EQ(runOnce(said), 0) << said;
        EXPECT_TRUE(clean(said)) << said;
        EXPECT_NE(said.find("cannot be read: " + c.reason), std::string::npos) << said;
        kept.push_back(c.bytes);
        // Every file kept so far is still there, each under its own name.
        for (size_t k = 0; k < kept.size(); ++k) {
            std::string name = state.path() + ".unreadable" + (k > 0 ? "." + std::to_string(k + 1) : "");
            std::string bytes;
            EXPECT_TRUE(readWholeFile(name, bytes, 1024)) << name;
            EXPECT_EQ(bytes, kept[k]) << name;
        }
        EXPECT_NE(said.find("kept as '" + state.path() + ".unreadable" +
                            (kept.size() > 1 ? "." + std::to_string(kept.size()) : "") + "'"),
                  std::string::npos)
            << said;
        EXPECT_EQ(stateValue(client, parameter("Delay L Time")),
                  product_->getParameter(parameter("Delay L Time"))->value())
            << "the run started from Default Setting and saved it";
    }

    std::filesystem::remove(state.path());
    std::filesystem::create_directories(state.path());
    std::string said;
    EXPECT_EQ(runOnce(said), 3) << said;
    EXPECT_NE(said.find("is a folder"), std::string::npos) << said;
    EXPECT_NE(said.find("the state was not saved"), std::string::npos) << said;
    EXPECT_TRUE(std::filesystem::is_directory(state.path()));
}
