#include "host/vst3/Vst3Worker.h"

#include "framework/ControlWordGuard.h"

Vst3Worker::Vst3Worker(std::function<void()> work) : work_(std::move(work)), thread_([this] { run(); }) {}

Vst3Worker::~Vst3Worker() {
    stopping_ = true;
    wake_.release();
    thread_.join();
}

void Vst3Worker::wake() {
    if (!woken_.exchange(true)) wake_.release();
}

void Vst3Worker::run() {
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
