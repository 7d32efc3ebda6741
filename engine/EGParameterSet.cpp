/*
 * Sets up the envelope generator parameters and the list that holds every generator. Six time and
 * level parameters (hold, delay, attack, decay, sustain, release) take consecutive matrix targets
 * from firstTarget, while threshold and triggering take none. A helper gives each time parameter
 * the same plain 0..1 range and seconds unit, with its own taper and upper limit. The list builds,
 * names and configures each set.
 */
#include "engine/EGParameterSet.h"

#include "framework/ParameterUnits.h"
#include "framework/Tapers.h"
#include "modulation/ModulationMatrixOwner.h"

namespace {
// Maps the plain 0..1 knob, default 0, through the given taper onto 0..high seconds, so every time
// parameter here starts at zero seconds.
void configureTime(ModulationTargetParameter& p, FloatPluginParameter::Function taper,
                   FloatPluginParameter::Function inverse, float high, const char* help) {
    p.setRange(0.0f, 1.0f, 0.0f);
    p.setTaper(taper, inverse);
    p.setEngineRange(0.0f, high);
    p.setUnit(&SecParameterUnit::instance());
    p.setHelpText(help);
}
}  // namespace

EGParameterSet::EGParameterSet(GenericParameterOwner* owner, ModulationMatrixOwner* matrixOwner,
                               const std::string& name, int firstTarget)
    : PluginParameterSet(owner, name),
      hold(this, parameterName(" Hold"), matrixOwner, firstTarget),
      delay(this, parameterName(" Delay"), matrixOwner, firstTarget + 1),
      threshold(this, parameterName(" Threshold")),
      triggering(this, parameterName(" Triggering")),
      attack(this, parameterName(" Attack"), matrixOwner, firstTarget + 2),
      decay(this, parameterName(" Decay"), matrixOwner, firstTarget + 3),
      sustain(this, parameterName(" Sustain"), matrixOwner, firstTarget + 4),
      release(this, parameterName(" Release"), matrixOwner, firstTarget + 5) {}

void EGParameterSet::configure() {
    // Hold reaches 19 s and delay 5 s; both use the level taper rather than the envelope-time one.
    configureTime(hold, tapers::level, tapers::levelInverse, 19.0f,
                  "The Hold parameter sets the extra time that a key appears to be held down after you have "
                  "released it. With audio triggering it keeps the envelope open between notes.");
    configureTime(delay, tapers::level, tapers::levelInverse, 5.0f,
                  "The Delay parameter delays the start of the envelope after a key has been pressed.");

    // Not modulatable. The default of 0.3 is a plain value on the knob's 0..1 range, which the
    // level taper then shapes.
    threshold.setRange(0.0f, 1.0f, 0.3f);
    threshold.setTaper(tapers::level, tapers::levelInverse);
    threshold.setHelpText(
        "The Threshold knob determines the audio threshold level at which the envelope "
        "generator will start a new envelope.");

    // Three sources, indices 0..2 in the order of the names, with normal input as the default.
    triggering.setIndexRange(0, 2, 0);
    triggering.setItemNames("Normal Input,Side Chain,MIDI");
    triggering.setHelpText(
        "The Trigger setting determines the source that triggers the envelope generator, which "
        "can be either audio (from the normal or side chain input) or MIDI (note on events).");

    // Attack stops at 3 s, while decay and release reach 5 s.
    configureTime(
        attack, tapers::envelopeTime, tapers::envelopeTimeInverse, 3.0f,
        "The Attack parameter sets the attack time, which controls how long it takes for the signal to "
        "increase when you press a key.");
    configureTime(
        decay, tapers::envelopeTime, tapers::envelopeTimeInverse, 5.0f,
        "The Decay parameter controls how long it takes for the signal to decrease to sustain level, "
        "after the maximum value has been reached at the end of the attack stage.");

    // A linear 0..1 ratio shown in decibels: the default of 1 displays as 0 dB, and any lower
    // sustain shows as negative dB.
    sustain.setRange(0.0f, 1.0f, 1.0f);
    sustain.setUnit(&DBParameterUnit::instance());
    sustain.setDisplayFunctions(tapers::ratioToDecibel, tapers::decibelToRatio);
    sustain.setHelpText(
        "The Sustain parameter sets the level that is produced when both the attack and decay "
        "stages are over, but the key is still held down.");

    configureTime(
        release, tapers::envelopeTime, tapers::envelopeTimeInverse, 5.0f,
        "The Release parameter controls how long it takes for the signal to decrease from the current "
        "level to zero when you release a key and the hold time has elapsed.");
}

EGParameterSetList::EGParameterSetList(GenericParameterOwner* owner, ModulationMatrixOwner* matrixOwner)
    : SourceParameterSetList<EGParameterSet>(owner, "EGs", matrixOwner, kFirstTarget,
                                             EGParameterSet::kTargetsPerSet, kFirstSource, 1) {
    // The active set count runs 0..kSets with none by default. Set n gets the name EG n+1 and
    // targets from kFirstTarget + n * kTargetsPerSet.
    numActiveParameter().setIndexRange(0, kSets, 0);
    for (int n = 0; n < kSets; ++n)
        createSet(owner, matrixOwner, "EG " + std::to_string(n + 1),
                  kFirstTarget + n * EGParameterSet::kTargetsPerSet)
            .configure();
}
