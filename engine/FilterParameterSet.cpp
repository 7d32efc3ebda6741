/*
 * Declares one filter's parameters and their ranges, display and help. Frequency, pan and peak
 * take consecutive matrix targets from firstTarget, while characteristic, response, slope and
 * enabled are plain choices. Pan is stored in octaves and shown scaled through a pair of inverse
 * functions.
 */
#include "engine/FilterParameterSet.h"

#include "framework/ParameterUnits.h"
#include "wave/filters/MultiDesignFilter.h"

namespace {
// Stored pan spans -3.5..3.5 octaves, and multiplying by 0.2857143 (1 / 3.5) shows it as -1..1.
// For example, 1.75 octaves displays as 0.5, and panFromDisplay multiplies back by 3.5.
float panToDisplay(float octaves) {
    return octaves * 0.2857143f;
}
float panFromDisplay(float display) {
    return display * 3.5f;
}
}  // namespace

FilterParameterSet::FilterParameterSet(GenericParameterOwner* owner, ModulationMatrixOwner* matrixOwner,
                                       const std::string& name, int firstTarget)
    : PluginParameterSet(owner, name),
      freq(this, parameterName(" Freq"), matrixOwner, firstTarget),
      pan(this, parameterName(" Pan"), matrixOwner, firstTarget + 1),
      peak(this, parameterName(" Peak"), matrixOwner, firstTarget + 2),
      characteristic(this, parameterName(" Characteristic")),
      response(this, parameterName(" Response")),
      slope(this, parameterName(" Slope")),
      enabled(this, parameterName(" Enabled")) {}

void FilterParameterSet::configure() {
    // The default of 1 is the top of the plain range, which maps to the highest filter octave, so
    // a new filter starts fully open.
    freq.setRange(0.0f, 1.0f, 1.0f);
    freq.setEngineRange(modulationlayout::kLowestFilterOctave, modulationlayout::kHighestFilterOctave);
    freq.setUnit(&ExpFreqParameterUnit::instance());
    freq.setHelpText(
        "The Filter Frequency knob sets this filter's cut-off. Fully open, a low pass leaves the "
        "echoes untouched.");

    pan.setRange(-3.5f, 3.5f, 0.0f);
    pan.setDisplayFunctions(panToDisplay, panFromDisplay);
    pan.setHelpText(
        "The Filter Panning ring spreads the cut-off of the two channels apart: one channel's filter "
        "moves up while the other's moves down.");

    peak.setRange(0.0f, 1.0f, 0.0f);
    peak.setHelpText(
        "The Filter Peak knob sets this filter's resonance. High values emphasise the cut-off frequency "
        "and can make the filter ring.");

    // Eleven characteristics taken from the filter's own name list, with index 1 rather than 0 as
    // the default.
    characteristic.setIndexRange(0, 10, 1);
    characteristic.setItemNames(MultiDesignFilter::kCharacteristicNames);
    characteristic.setHelpText(
        "The Filter Characteristic button chooses the filter's character, from smooth and gentle to raw "
        "and overdriven. Clean is a plain filter without colouring.");

    response.setIndexRange(0, 2, 0);
    response.setItemNames("LP,HP,BP");
    response.setHelpText(
        "The Filter Response switch chooses low pass (removes highs), high pass (removes lows) or band "
        "pass (keeps a band around the cut-off).");

    // Slope indices run 1..3 rather than starting from 0, with a default of 1 and three names.
    slope.setIndexRange(1, 3, 1);
    slope.setItemNames("12,24,48");
    slope.setHelpText("The Filter Slope switch sets how steeply the filter cuts beyond its cut-off, in "
                      "decibels per octave.");

    enabled.setIndexRange(0, 1, 1);
    enabled.setItemNames("Disabled,Enabled");
    enabled.setHelpText("The Filter Enabled button switches this filter in or out.");
}
