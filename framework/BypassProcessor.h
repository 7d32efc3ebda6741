#pragma once

#include "wave/SmoothedValue.h"

class GenericPlugin;

// The plug-in's bypass: cross-fades between the processed signal and the dry input over 50 ms when
// the bypass state changes, and skips processing entirely while fully bypassed. The frame owns one
// and runs every sub-block of a host block through it. [audio] throughout; never blocks or
// allocates.
class BypassProcessor {
public:
    static constexpr float kFadeMs = 50.0f;

    explicit BypassProcessor(GenericPlugin& plugin);
    void setBypassed(bool bypassed);
    bool bypassed() const { return bypassed_; }
    // The fade ends at once in the next sub-block (the frame's reset).
    void requestJump() { jumpPending_ = true; }
    // One sub-block of count samples at position pos of the host buffers: advances the graph's cycle,
    // pulls the channels' outputs unless fully bypassed, and writes the mix to the outputs.
    void process(int pos, int count, const float* const* inputs, int inputCount, float* const* outputs,
                 int outputCount);
    const SmoothedValue& ramp() const { return ramp_; }

private:
    GenericPlugin& plugin_;
    SmoothedValue ramp_;
    bool bypassed_ = false;
    bool jumpPending_ = false;
    const float* processed_[2] = {nullptr, nullptr};
};
