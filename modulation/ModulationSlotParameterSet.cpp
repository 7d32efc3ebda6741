/*
 * Builds one slot's parameter set (source, level, bypass, invert and target, named after the slot)
 * and pushes edited values to the engine. Each parameter fetches the engine's internal controller
 * through the matrix owner on every apply, so values applied before the matrix exists are not
 * sent. Numbers are offset by one: set "Slot 1" writes engine slot 0, and parameter index 0 for
 * source or target becomes -1, meaning none.
 */
#include "modulation/ModulationSlotParameterSet.h"

#include "framework/Tapers.h"
#include "modulation/InternalController.h"
#include "modulation/ModulationMatrix.h"
#include "modulation/ModulationMatrixOwner.h"

template <typename T>
InternalController* ModulationSlotParameterSet::Parameter<T>::controller() const {
    // Null without an owner or while the engine's matrix does not exist, and callers then skip the
    // engine.
    if (!matrixOwner_) return nullptr;
    ModulationMatrix* matrix = matrixOwner_->getMatrix();
    return matrix ? &matrix->internalController() : nullptr;
}

// Explicit instantiations for the bool and int parameter types.
template class ModulationSlotParameterSet::Parameter<bool>;
template class ModulationSlotParameterSet::Parameter<int>;

void ModulationSlotParameterSet::SourceParameter::applyToEngine(float plain) {
    // Raw index 3 sets engine source 2, and raw 0 sets -1.
    if (InternalController* c = controller()) c->setSource(slot_ - 1, rawOf(plain) - 1);
}

void ModulationSlotParameterSet::BypassParameter::applyToEngine(float plain) {
    if (InternalController* c = controller()) c->setBypassed(slot_ - 1, rawOf(plain) != 0);
}

void ModulationSlotParameterSet::InvertParameter::applyToEngine(float plain) {
    if (InternalController* c = controller()) c->setInverted(slot_ - 1, rawOf(plain) != 0);
}

void ModulationSlotParameterSet::TargetParameter::applyToEngine(float plain) {
    if (InternalController* c = controller()) c->setTarget(slot_ - 1, rawOf(plain) - 1);
}

ModulationSlotParameterSet::ModulationSlotParameterSet(GenericParameterOwner* owner,
                                                       ModulationMatrixOwner* matrixOwner, int slot,
                                                       int levelTarget,
                                                       const std::vector<std::string>* sourceItems,
                                                       const std::vector<std::string>* targetItems)
    : PluginParameterSet(owner, "Slot " + std::to_string(slot)),
      source(this, matrixOwner, slot, "Source"),
      level(this, parameterName(" Level"), matrixOwner, levelTarget),
      bypass(this, matrixOwner, slot, "Bypassed"),
      invert(this, matrixOwner, slot, "Inverted"),
      target(this, matrixOwner, slot, "Target"),
      slot_(slot),
      sourceItems_(sourceItems),
      targetItems_(targetItems) {
    configure();
}

void ModulationSlotParameterSet::configure() {
    // Index 0 is the default and maps to no source in the engine.
    source.setIndexRange(0, ModulationMatrix::kSourceCount, 0);
    source.shareItemNames(sourceItems_);

    // Plain range 0 to 1 with default 0.5, shaped by the level taper and its inverse.
    level.setRange(0.0f, 1.0f, 0.5f);
    level.setTaper(tapers::level, tapers::levelInverse);
    level.setEngineRange(0.0f, 1.0f);
    level.setFormat("%.3f");

    bypass.setIndexRange(0, 1, 0);
    bypass.setItemNames("Normal,Bypassed");
    invert.setIndexRange(0, 1, 0);
    invert.setItemNames("Normal,Inverted");

    // Index 0 is the default and maps to no target in the engine.
    target.setIndexRange(0, ModulationMatrix::kTargetCount, 0);
    target.shareItemNames(targetItems_);
}
