#pragma once

#include <atomic>
#include <functional>
#include <semaphore>
#include <thread>

// A plug-in instance's own non-audio thread, for host formats that give the plug-in no worker of the
// host's (VST3, CLAP). The audio thread (or the host's main thread) wakes it without blocking or
// allocating, and never calls into the host to do so; it then runs the work it was made with (a
// program's preset load, the plug-in's deferred work, reports of changes made on the audio thread).
class AdapterWorker {
public:
    // [ui]
    explicit AdapterWorker(std::function<void()> work);
    // [ui] Stops the thread; no work runs once it returns.
    ~AdapterWorker();
    AdapterWorker(const AdapterWorker&) = delete;
    AdapterWorker& operator=(const AdapterWorker&) = delete;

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
