#pragma once

#include <atomic>
#include <functional>
#include <semaphore>
#include <thread>

// An instance's own non-audio thread: VST3 gives a plug-in no worker of the host's. The audio thread
// (or the host's main thread) wakes it without blocking or allocating; it then runs the work it was
// made with (a program's preset load, the plug-in's deferred work, reports of changes made on the
// audio thread).
class Vst3Worker {
public:
    // [ui]
    explicit Vst3Worker(std::function<void()> work);
    // [ui] Stops the thread; no work runs once it returns.
    ~Vst3Worker();
    Vst3Worker(const Vst3Worker&) = delete;
    Vst3Worker& operator=(const Vst3Worker&) = delete;

    // [any], [audio] included: never blocks or allocates. Wakes already pending are merged.
    void wake();

private:
    void run();

    std::function<void()> work_;
    std::counting_semaphore<> wake_{0};
    std::atomic<bool> woken_{false};
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};
