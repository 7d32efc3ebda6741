/*
 * Declares the parameters of one delay line and configures their ranges, tapers, units, display
 * and help text. The constructor names each parameter after the set's name. The five modulatable
 * ones (time, offset, feedback, cross feedback and pan) take consecutive matrix targets from
 * firstTarget, while sync and feedback invert are plain and take no target. configure() then fills
 * in the ranges and defaults that the constructor leaves open.
 */
#include "engine/DelayParameterSet.h"

#include "framework/ParameterUnits.h"
#include "framework/Tapers.h"

namespace {
// Factor per feedbackInvert index: index 0 (Normal) keeps the fed-back signal, and index 1
// (Inverted) multiplies it by -1.
const float kInvertFactors[] = {1.0f, -1.0f};
}

DelayParameterSet::DelayParameterSet(GenericParameterOwner* owner, ModulationMatrixOwner* matrixOwner,
                                     const std::string& name, int firstTarget)
    : PluginParameterSet(owner, name),
      time(this, parameterName(" Time"), matrixOwner, firstTarget),
      offset(this, parameterName(" Offset"), matrixOwner, firstTarget + 1),
      sync(this, parameterName(" Sync")),
      feedback(this, parameterName(" Feedback"), matrixOwner, firstTarget + 2),
      crossFeedback(this, parameterName(" Cross Feedback"), matrixOwner, firstTarget + 3),
      feedbackInvert(this, parameterName(" Feedback Invert")),
      pan(this, parameterName(" Pan"), matrixOwner, firstTarget + 4) {}

void DelayParameterSet::configure() {
    time.setRange(0.0f, 1.0f);
    time.setTaper(tapers::level, tapers::levelInverse);
    time.setEngineRange(5.0f, 5000.0f);
    time.setUnit(&MsParameterUnit::instance());
    time.setFormat("%.1f");
    // The default is given as 350 ms and converted back through the taper to a plain 0..1 knob
    // position, so it stays 350 ms whatever the taper does.
    time.setDefault(time.plainForEngineValue(350.0f));
    time.setHelpText(
        "The Delay Time knob sets this delay line's time in free mode. Short times thicken the sound, "
        "long times give distinct echoes. Hold Alt to move both delay lines together.");

    // The plain range is -1..1 around a default of 0, paired with a power-of-two taper and its
    // logarithmic inverse.
    offset.setRange(-1.0f, 1.0f, 0.0f);
    offset.setTaper(tapers::exponentOfTwo, tapers::logarithmOfTwo);
    offset.setHelpText(
        "The Delay Offset knob scales a tempo-synchronised delay time between half and double; the dots "
        "around it jump to the usual factors. It has no effect in free mode.");

    // Five choices, indices 0 to 4 matching the five names in order, with Free as the default.
    sync.setIndexRange(0, 4, 0);
    sync.setItemNames("Free,Two Notes,Note,Half Note,Quarter Note");
    sync.setHelpText("The curved Delay Time Sync slider chooses Free, where the time knob sets the time, or a note "
                     "value that locks the delay time to the host's tempo.");

    // The engine scale reaches 2, as stored settings expect, but the feedback target's limits hold
    // the gain at 1, so the repeats never grow.
    feedback.setRange(0.0f, 1.0f, 0.0f);
    feedback.setTaper(tapers::level, tapers::levelInverse);
    feedback.setEngineRange(0.0f, 2.0f);
    feedback.setHelpText(
        "The Feedback knob sets how much of this delay's filtered output returns into its own input. "
        "Higher values give more repeats.");

    crossFeedback.setRange(0.0f, 1.0f, 0.0f);
    crossFeedback.setTaper(tapers::level, tapers::levelInverse);
    // Cross feedback's engine scale stops at 1, unlike feedback's scale, which reaches 2.
    crossFeedback.setEngineRange(0.0f, 1.0f);
    crossFeedback.setHelpText(
        "The Cross-Feedback knob sets how much of the other delay's filtered output feeds into this "
        "delay line, so echoes bounce between the channels.");

    feedbackInvert.setIndexRange(0, 1, 0);
    feedbackInvert.setItemNames("Normal,Inverted");
    feedbackInvert.setFactorTable(kInvertFactors);
    feedbackInvert.setHelpText(
        "The Feedback Phase Invert switch flips the polarity of the signal this delay feeds back, which "
        "hollows out the repeats.");

    // No taper or engine range is set here, only the -1..1 range with its centre at 0.
    pan.setRange(-1.0f, 1.0f, 0.0f);
    pan.setHelpText(
        "The Delay Pan knob moves this delay's output between the two channels. The centre sends it to "
        "its own channel and the other one. Hold Alt to move both delays' pans mirrored.");
}
