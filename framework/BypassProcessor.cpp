/*
 * Runs each sub-block of the plug-in's graph and mixes its channel outputs with the dry host input
 * by a 0-to-1 bypass ramp. setBypassed starts the ramp and requestJump finishes it early. process
 * advances the graph's cycle, renders the ramp and writes the blend into the host outputs.
 */
#include "framework/BypassProcessor.h"

#include <cmath>
#include <cstring>

#include "core/FloatEpsilon.h"
#include "framework/GenericPlugin.h"

BypassProcessor::BypassProcessor(GenericPlugin& plugin) : plugin_(plugin), ramp_(plugin.environment(), 0.0f) {
    ramp_.setRange(0.0f, 1.0f);
    // Leaving bypass resets the graph; the fade-in must survive that reset, so the ramp only
    // completes early through the jump flag that the frame's own reset sets.
    ramp_.setFollowsResets(false);
}

void BypassProcessor::setBypassed(bool bypassed) {
    // Repeating the current state leaves a fade in progress alone.
    if (bypassed == bypassed_) return;
    bypassed_ = bypassed;
    ramp_.rampTo(bypassed ? 1.0f : 0.0f, kFadeMs);
}

void BypassProcessor::process(int pos, int count, const float* const* inputs, int inputCount,
                              float* const* outputs, int outputCount) {
    wave::Environment& env = plugin_.environment();
    env.advanceCycle();
    // A pending jump lands the ramp on its target before this sub-block renders.
    if (jumpPending_) {
        jumpPending_ = false;
        ramp_.jumpTo(ramp_.target());
    }
    ramp_.advance();
    bool constant = false;
    const float* r = ramp_.render(count, constant);

    bool fullyBypassed = constant && std::fabs(r[0] - 1.0f) <= kFloatEpsilon;
    if (!fullyBypassed) {
        plugin_.getChannelOutputs(processed_, outputCount, count);
        env.process(count, 0);
    } else {
        // With the ramp standing at 1 the processed signal is unused, so the graph runs with
        // OutputNotNeeded.
        env.process(count, wave::OutputNotNeeded);
    }

    const float* zeros = env.zeroBuffer().samples();
    for (int c = 0; c < outputCount; ++c) {
        float* out = outputs[c] + pos;
        // A channel with no processed output mixes in silence.
        const float* processed = processed_[c] ? processed_[c] : zeros;
        if (constant && std::fabs(r[0]) <= kFloatEpsilon) {
            std::memcpy(out, processed, sizeof(float) * count);
            continue;
        }
        const float* in = c < inputCount && inputs[c] ? inputs[c] + pos : zeros;
        if (in != out) std::memcpy(out, in, sizeof(float) * count);
        if (!fullyBypassed) {
            // Ramp 0 gives processed and 1 gives dry. Example: r = 0.25, processed 0.8 and dry 0
            // give 0.8 + (0 - 0.8) x 0.25 = 0.6.
            for (int i = 0; i < count; ++i) out[i] = processed[i] + (out[i] - processed[i]) * r[i];
        }
    }
}
