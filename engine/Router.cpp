/*
 * Mixes a fixed number of producers into one output, each scaled by its own gain ramp, so that
 * changing the selection cross-fades instead of cutting. setInput and a change of selected set the
 * ramps and clear the settled state. produce then sums the inputs with their ramps until every
 * ramp stands still for a block. After that it forwards the input at full gain by pointer.
 */
#include "engine/Router.h"

#include <cmath>

#include "core/FloatEpsilon.h"
#include "wave/WeightedSum.h"

Router::Router(wave::Environment& environment, int inputs) : wave::Source(environment), selected(this, 0), inputs_(inputs) {
    for (int i = 0; i < inputs; ++i) {
        // Input 0 starts at gain 1 to match the initial selection of 0.
        inputs_[i].ramp = std::make_unique<SmoothedValue>(environment, i == 0 ? 1.0f : 0.0f);
        inputs_[i].ramp->setRange(0.0f, 1.0f);
    }
}

Router::~Router() = default;

void Router::setInput(int i, wave::Producer* input) {
    settled_ = false;
    inputs_[i].input = input;
    inputs_[i].ramp->jumpTo(i == selected.get() ? 1.0f : 0.0f);
}

void Router::propertyChanged(AbstractProperty* property) {
    if (property != &selected) return;
    settled_ = false;
    for (int i = 0; i < inputCount(); ++i) inputs_[i].ramp->rampTo(i == selected.get() ? 1.0f : 0.0f, kFadeMs);
}

void Router::produce(SampleBuffer& output, int count, int flags) {
    if (flags & wave::OutputNotNeeded) {
        // Skipping keeps the ramps in step with time even while nobody listens.
        for (Input& in : inputs_) in.ramp->skip(count);
        return;
    }
    if (settled_) {
        // What the weighted sum gives for one input at gain 1 and the rest at 0.
        if (settledInput_) {
            settledInput_->pull(count, 0);
            if (settledInput_->isSilent()) {
                publishSilence();
            } else {
                setCurrentOutput(settledInput_->currentOutput());
                setOutputFlags(settledInput_->outputFlags());
            }
        } else {
            publishSilence();
        }
        return;
    }
    wave::WeightedSum sum(output, count);
    bool steady = true;
    wave::Producer* atOne = nullptr;
    for (Input& in : inputs_) {
        const float* r = in.ramp->steadyBlock(count);
        bool constant = r != nullptr;
        if (!r) {
            steady = false;
            in.ramp->advance();
            r = in.ramp->render(count, constant);
        } else if (r[0] == 1.0f && in.input) {
            atOne = in.input;
        }
        // Unconnected inputs and inputs held at gain 0 are neither pulled nor added.
        if (!in.input || (constant && std::fabs(r[0]) <= kFloatEpsilon)) continue;
        sum.add(*in.input, in.input->pull(count, 0), r, constant);
    }
    sum.publish(*this);
    // Standing ramps sit exactly at their targets, 1 for the selected input and 0 for the others.
    if (steady) {
        settled_ = true;
        settledInput_ = atOne;
    }
}
