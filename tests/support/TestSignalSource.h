#pragma once

#include <functional>
#include <utility>

#include "wave/Producer.h"

// Plays a signal given as a function of the sample index (counted over the source's whole life);
// optionally marks every block constant. Counts its produce calls, so a test sees whether a node
// pulled it.
class TestSignalSource : public wave::Source {
public:
    TestSignalSource(wave::Environment& environment, std::function<float(long)> signal, bool constant = false)
        : wave::Source(environment), signal_(std::move(signal)), constant_(constant) {}
    // A constant value, every block marked constant.
    TestSignalSource(wave::Environment& environment, float value)
        : TestSignalSource(environment, [value](long) { return value; }, true) {}

    void setSignal(std::function<float(long)> signal) { signal_ = std::move(signal); }
    void setSignal(std::function<float(long)> signal, bool constant) {
        signal_ = std::move(signal);
        constant_ = constant;
    }
    void setValue(float value) {
        signal_ = [value](long) { return value; };
    }

    void produce(SampleBuffer& output, int count, int) override {
        ++calls_;
        for (int i = 0; i < count; ++i) output[i] = signal_(position_ + i);
        position_ += count;
        setOutputFlags(constant_ ? wave::ConstantBlock : 0);
    }

    int produceCalls() const { return calls_; }
    // The index of the next sample to play: how many it has played.
    long position() const { return position_; }

private:
    std::function<float(long)> signal_;
    bool constant_;
    long position_ = 0;
    int calls_ = 0;
};
