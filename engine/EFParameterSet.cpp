/*
 * Sets up the envelope follower parameters: each set has an input choice and modulatable attack
 * and release times, and the list builds and configures every set. Attack and release take
 * consecutive matrix targets from firstTarget, and input takes none. The list spaces the sets'
 * targets kTargetsPerSet apart.
 */
#include "engine/EFParameterSet.h"

#include "framework/ParameterUnits.h"
#include "framework/Tapers.h"
#include "modulation/ModulationMatrixOwner.h"

EFParameterSet::EFParameterSet(GenericParameterOwner* owner, ModulationMatrixOwner* matrixOwner,
                               const std::string& name, int firstTarget)
    : PluginParameterSet(owner, name),
      input(this, parameterName(" Input")),
      attack(this, parameterName(" Attack"), matrixOwner, firstTarget),
      release(this, parameterName(" Release"), matrixOwner, firstTarget + 1) {}

void EFParameterSet::configure() {
    input.setIndexRange(0, 1, 0);
    input.setItemNames("Normal Input,Side Chain");
    input.setHelpText(
        "The Input setting determines the input audio source which is used to generate the "
        "envelope.");

    attack.setRange(0.0f, 1.0f, 0.0f);
    attack.setTaper(tapers::envelopeTime, tapers::envelopeTimeInverse);
    // Attack runs from 1 ms to 1 s in seconds; release below runs from 50 ms to 5 s.
    attack.setEngineRange(0.001f, 1.0f);
    attack.setUnit(&SecParameterUnit::instance());
    attack.setHelpText(
        "The Attack knob sets the attack time, which controls how long it takes for the envelope "
        "follower to react to peaks in the audio signal.");

    release.setRange(0.0f, 1.0f, 0.0f);
    release.setTaper(tapers::envelopeTime, tapers::envelopeTimeInverse);
    release.setEngineRange(0.05f, 5.0f);
    release.setUnit(&SecParameterUnit::instance());
    release.setHelpText(
        "The Release knob controls how long it takes for the envelope follower to decrease its "
        "output level after a peak in the signal.");
}

EFParameterSetList::EFParameterSetList(GenericParameterOwner* owner, ModulationMatrixOwner* matrixOwner)
    : SourceParameterSetList<EFParameterSet>(owner, "EFs", matrixOwner, kFirstTarget,
                                             EFParameterSet::kTargetsPerSet, kFirstSource, 1) {
    // The count of active sets goes from 0 to kSets and defaults to none.
    numActiveParameter().setIndexRange(0, kSets, 0);
    // Set n is named from 1 (EF 1, EF 2, ...), and its targets start at kFirstTarget + n *
    // kTargetsPerSet, so set 1 begins right after set 0's block. Each set is configured as soon as
    // it is created.
    for (int n = 0; n < kSets; ++n)
        createSet(owner, matrixOwner, "EF " + std::to_string(n + 1),
                  kFirstTarget + n * EFParameterSet::kTargetsPerSet)
            .configure();
}
