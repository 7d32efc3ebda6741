#include "host/common/AdapterWorker.h"

#include "framework/ControlWordGuard.h"

AdapterWorker::AdapterWorker(std::function<void()> work) : work_(std::move(work)), thread_([this] { run(); }) {}

AdapterWorker::~AdapterWorker() {
    stopping_ = true;
    wake_.release();
    thread_.join();
}

void AdapterWorker::wake() {
    if (!woken_.exchange(true)) wake_.release();
}

void AdapterWorker::run() {
    // The plug-in's arithmetic runs with its own floating-point word on this thread too.
    ControlWordGuard controlWord;
    for (;;) {
        wake_.acquire();
        if (stopping_) return;
        // Cleared before the work is looked at: a hand-off from now on wakes the thread again.
        woken_ = false;
        work_();
    }
}
