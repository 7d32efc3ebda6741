/*
 * Builds a two-channel delay engine in two stages. The BuildLater constructor creates every
 * parameter, in declaration order, with its range, item names and help text. build() then runs the
 * frame's initialize, creates the mid/side converters, the ModulationMatrix and the targets and
 * sources that read or feed it, builds the two LorimaneChannel objects and connects them to each
 * other, binds parameters to graph properties, and applies each parameter's value once. After
 * that, parameterApplied, propertyChanged and the note and transport callbacks adjust the graph:
 * the link and routing Properties re-point the channels, and the channel mode chooses which name
 * each delay parameter shows.
 */
#include "engine/LorimanePlugin.h"

#include <algorithm>

#include "engine/LorimaneSettings.h"
#include "framework/ParameterUnits.h"
#include "framework/Tapers.h"

namespace {

namespace layout = modulationlayout;
// Each constant is one mix control's matrix target index in MixTargets set 0. The same number goes
// to the parameter in the constructor and to the LevelPanTarget in createGraph, so both address
// the same matrix slot.
constexpr int kInputLevelTarget = layout::target(layout::MixTargets, 0, layout::InputLevel);
constexpr int kDryLevelTarget = layout::target(layout::MixTargets, 0, layout::DryLevel);
constexpr int kDryPanTarget = layout::target(layout::MixTargets, 0, layout::DryPan);
constexpr int kWetLevelTarget = layout::target(layout::MixTargets, 0, layout::WetLevel);
constexpr int kWetPanTarget = layout::target(layout::MixTargets, 0, layout::WetPan);
// Delay 1 and 2 are L and R in Left/Right mode, M and S in Mid/Side mode.
constexpr const char* kChannelLetters = "LRMS";
// The letter after "Delay " in every delay parameter name.
constexpr std::size_t kChannelLetterPosition = 6;

// Tables shared by all instances, built by the first one and read-only afterwards.
const MultiDesignFilter::Style& filterCharacteristics() {
    // A function-local static is initialized once, on the first call, even if several instances
    // make that call at once. The unique_ptr owns the table until program exit, so the returned
    // reference stays valid for every instance.
    static const std::unique_ptr<MultiDesignFilter::Style> style =
        MultiDesignFilter::Style::createCharacteristics();
    return *style;
}
const EnvelopeGenerator::CurveTables& envelopeCurves() {
    // Same pattern as the filter table: each EnvelopeVoice receives a pointer to this one shared
    // curve set in createSources.
    static const std::unique_ptr<EnvelopeGenerator::CurveTables> tables =
        EnvelopeGenerator::CurveTables::createShaped();
    return *tables;
}

// A level runs from 0 to 1 with default 1. It uses the gain taper pair and is shown through
// DBParameterUnit, with ratioToDecibel and decibelToRatio converting between the stored ratio and
// the displayed value.
void configureLevel(ModulationTargetParameter& p, const char* help) {
    p.setRange(0.0f, 1.0f, 1.0f);
    p.setTaper(tapers::gain, tapers::gainInverse);
    p.setUnit(&DBParameterUnit::instance());
    p.setDisplayFunctions(tapers::ratioToDecibel, tapers::decibelToRatio);
    p.setHelpText(help);
}

// Pan runs from -1 to 1, and the default 0 sits between the two channels.
void configurePan(ModulationTargetParameter& p, const char* help) {
    p.setRange(-1.0f, 1.0f, 0.0f);
    p.setHelpText(help);
}

// This is a template so one helper serves every PropPluginParameter type. The index range is 0 to
// maximum, so each literal item list passed here has maximum + 1 comma-separated names; for
// example, filterRouting passes 2 with three names.
template <typename P>
void configureSwitch(P& p, int maximum, int defaultIndex, const char* items, const char* help) {
    p.setIndexRange(0, maximum, defaultIndex);
    p.setItemNames(items);
    p.setHelpText(help);
}

}  // namespace

// The public constructor creates the parameters through the BuildLater constructor, then builds at
// once. A deriving class instead calls the protected constructor and runs build from its own
// constructor.
LorimanePlugin::LorimanePlugin() : LorimanePlugin(BuildLater{}) { build(); }

// Members are initialized in declaration order, not list order, and the header declares the
// parameters in global index order. Moving a declaration therefore changes parameter indices. The
// Property members get this as their owner, so their changes reach propertyChanged; they start as
// Separate, Serial and Free.
LorimanePlugin::LorimanePlugin(BuildLater)
    : delays(this, this),
      feedbackLink(this, "Feedback Link"),
      delayLink(this, "Delay Link"),
      delayReadStyle(this, "Delay Buffer Read Style"),
      delayFreeze(this, "Delay Freeze"),
      filters(this, this),
      filterRouting(this, "Filter Routing"),
      inputLevel(this, "Input Level", this, kInputLevelTarget),
      dryLevel(this, "Dry Level", this, kDryLevelTarget),
      dryPan(this, "Dry Pan", this, kDryPanTarget),
      wetLevel(this, "Wet Level", this, kWetLevelTarget),
      wetPan(this, "Wet Pan", this, kWetPanTarget),
      channelMode(this, "Channel Mode"),
      xyControllers(this, this),
      xlfos(this, this),
      egs(this, this),
      efs(this, this),
      midiSources(this, this),
      receiveMidiParameter(this, "Receive Midi"),
      slots(this, this, sourceNames(), targetNames()),
      autoMute(this, "Auto Mute Self-Osc"),
      auditionSignal(this, "Audition Signal"),
      dryEnabled(this, "Dry Enabled"),
      filterLinkFreq(*this, "Filter Link Freq"),
      filterLinkPeak(*this, "Filter Link Peak"),
      delayLinkState(this, LinkSeparate),
      feedbackLinkState(this, LinkSeparate),
      filterRoutingState(this, RoutingSerial),
      syncState0_(this, SyncFree),
      syncState1_(this, SyncFree) {
    configureSwitch(feedbackLink, 1, 0, "Separate,Linked",
                    "The Feedback Link switch makes the second delay line use the first one's feedback and "
                    "cross feedback.");
    configureSwitch(delayLink, 1, 0, "Separate,Linked",
                    "The Delay Link switch makes the second delay line follow the first one's delay time.");
    configureSwitch(
        delayReadStyle, 1, 0, DelayLine::kReadTypeNames,
        "The Delay Style switch toggles between classic tape delay behavior, and time-stretching "
        "behavior: Tape bends the pitch while the delay time changes, Stretch keeps it.");
    configureSwitch(
        delayFreeze, 1, 0, "Off,On",
        "The Delay Freeze button keeps repeating what the delay lines hold, without decay, and "
        "takes in no new input.");
    configureSwitch(filterRouting, 2, 0, "Serial,Parallel,Per Channel",
                    "The Filter Routing button chooses Serial (filter 1 into filter 2), Parallel (both "
                    "mixed) or Per Channel (one filter for each channel).");

    // Unlike configureLevel, the input level is stored in decibels (±kInputGainRangeDb, default
    // 0). For that reason the taper pair is decibelToRatio with its inverse rather than the gain
    // pair.
    inputLevel.setRange(-layout::kInputGainRangeDb, layout::kInputGainRangeDb, 0.0f);
    inputLevel.setTaper(tapers::decibelToRatio, tapers::ratioToDecibel);
    inputLevel.setUnit(&DBParameterUnit::instance());
    inputLevel.setDisplayFunctions(tapers::ratioToDecibel, tapers::decibelToRatio);
    inputLevel.setHelpText(
        "The Input Gain knob sets the level of the signal that enters the delay lines. The dry "
        "signal is not affected.");
    configureLevel(dryLevel, "The Dry Level knob sets the level of the unprocessed input in the output.");
    configurePan(dryPan, "The Dry Pan ring moves the unprocessed input between the two output channels.");
    configureLevel(wetLevel, "The Wet Level knob sets the level of the echoes in the output.");
    configurePan(wetPan, "The Wet Pan ring moves the echoes between the two output channels.");
    configureSwitch(channelMode, 1, 0, "Left/Right,Mid/Side",
                    "Left/Right delays the left and right channels. Mid/Side delays their sum and difference "
                    "instead.");
    configureSwitch(receiveMidiParameter, 1, 0, "Enabled,Disabled",
                    "Disabled ignores incoming MIDI notes, controllers and program changes.");
    configureSwitch(autoMute, 1, 0, "Off,On",
                    "On silences filters that ring on their own while no input arrives.");
    configureSwitch(auditionSignal, 2, 0, "Output,Input,Side Chain",
                    "Lets you listen to the plug-in's input or its side chain instead of its output.");
    // This is the only switch whose default is index 1 (Enabled). Its preset-independence comes
    // from being added to keptParameters in bindParameters.
    configureSwitch(
        dryEnabled, 1, 1, "Disabled,Enabled",
        "The Dry Enabled switch removes the unprocessed input from the output when off. It keeps its "
        "setting when a preset is loaded.");

    // Help text goes on every slot set the list holds, not only the active ones.
    for (int i = 0; i < slots.slotSetCount(); ++i) {
        ModulationSlotParameterSet& slot = slots.slotSet(i);
        slot.source.setHelpText("The modulation source of this slot.");
        slot.level.setHelpText(
            "How strongly the source moves the target. Other slots can modulate this level.");
        slot.bypass.setHelpText("Bypassed keeps the slot's settings but stops its modulation.");
        slot.invert.setHelpText(
            "Inverted turns the source's signal upside down before it reaches the target.");
        slot.target.setHelpText("The parameter this slot modulates.");
    }
    xyControllers.numActiveParameter().setHelpText("How many XY controllers are in use.");
    xlfos.numActiveParameter().setHelpText("How many XLFOs are in use.");
    // Each XLFO owns a step list with its own count parameter, separate from the list-wide count
    // set just above.
    for (int n = 0; n < kXLFOs; ++n)
        xlfos.set(n).steps.numActiveParameter().setHelpText("How many steps make up one cycle of this XLFO.");
    egs.numActiveParameter().setHelpText("How many envelope generators are in use.");
    efs.numActiveParameter().setHelpText("How many envelope followers are in use.");
    midiSources.numActiveParameter().setHelpText("How many MIDI sources are in use.");
    slots.numActiveParameter().setHelpText("How many modulation slots are in use.");

    // Each link parameter collects the same parameter of both filter sets as members: frequency
    // from sets 0 and 1, then peak from sets 0 and 1.
    filterLinkFreq.addMember(&filters.set(0).freq);
    filterLinkFreq.addMember(&filters.set(1).freq);
    filterLinkPeak.addMember(&filters.set(0).peak);
    filterLinkPeak.addMember(&filters.set(1).peak);
}

// The order matters. initialize comes first. createSources needs matrix_ and the two peak mixers
// from createGraph. The channels are constructed after the parallel units and the graph, and
// bindParameters needs the channels and every voice.
void LorimanePlugin::build() {
    initialize("Lorimane");
    createGraph();
    createSources();

    // Both parallel units share the one static characteristics table.
    for (int f = 0; f < 2; ++f)
        parallelUnits_[std::size_t(f)] =
            std::make_unique<MultiDesignFilter::ParallelUnit>(environment(), filterCharacteristics());
    for (int c = 0; c < 2; ++c) channels_[std::size_t(c)] = std::make_unique<LorimaneChannel>(*this, c);
    // The connection is made in both directions, so each channel holds the other one.
    channels_[0]->connectTo(*channels_[1]);
    channels_[1]->connectTo(*channels_[0]);

    bindParameters();

    // Bring the graph and the parameter names in line with the parameters, then drop the changes
    // that construction queued: they were just applied.
    for (int i = 0; i < getParameterCount(); ++i) {
        // applyToEngine pushes the current value into the bound properties. parameterApplied then
        // runs the follow-up work, such as source types and trigger settings, that normal
        // application would trigger.
        AbstractPluginParameter* p = getParameter(i);
        p->applyToEngine(p->value());
        parameterApplied(i);
    }
    // Both names of each delay parameter are built here, once: switching modes only picks one.
    for (int d = 0; d < 2; ++d)
        for (AbstractPluginParameter* p : delays.set(d).parameters()) {
            // Position 6 is the character after "Delay ". Set 0 gets 'L' in the name and 'M' in
            // the alternate; set 1 gets 'R' and 'S'. For example, a name "Delay 1 …" of set 0
            // becomes "Delay L …", with the alternate "Delay M …".
            std::string name = p->name();
            // Names too short to hold a character at position 6 are left unchanged rather than
            // written out of range.
            if (kChannelLetterPosition >= name.size()) continue;
            name[kChannelLetterPosition] = kChannelLetters[d];
            p->setName(name);
            name[kChannelLetterPosition] = kChannelLetters[2 + d];
            p->setAlternateName(std::move(name));
        }
    // Chooses the name set that matches the stored channel mode before the queued changes are
    // handled.
    renameDelayParameters(channelMode.rawValue());
    applyParameterChanges();
}

LorimanePlugin::~LorimanePlugin() {
    // Counts the instance out before the graph goes (a deriving class that overrides the
    // process-wide operations has done so already, while its overrides existed).
    releaseInstance();
    // The graph goes before the matrix it reads and the environment it lives in.
    channels_ = {};
    // Release runs in reverse dependency order. The MIDI sources go before the cache they were
    // built on. Each VoiceController goes before the LevelPanTarget it wraps. Every object that
    // took a matrix target controller goes before matrix_, and the converters go last.
    parallelUnits_ = {};
    midiSources_ = {};
    midiCache_.reset();
    efVoices_ = {};
    egVoices_ = {};
    xlfoVoices_ = {};
    xyAxes_ = {};
    analyzer_.reset();
    sideChainPeak_.reset();
    inputPeak_.reset();
    delayPan_ = {};
    wetVoice_.reset();
    wetTarget_.reset();
    dryVoice_.reset();
    dryTarget_.reset();
    filterFreqVoices_ = {};
    filterFreqTargets_ = {};
    matrix_.reset();
    outputConverter_.reset();
    inputConverter_.reset();
}

// The input converter encodes and the output converter decodes. The matrix must exist before any
// target or pan controller asks it for target controllers.
void LorimanePlugin::createGraph() {
    wave::Environment& env = environment();
    inputConverter_ = std::make_unique<MidSideConverter>(env);
    inputConverter_->mode.set(MidSideConverter::Encode);
    outputConverter_ = std::make_unique<MidSideConverter>(env);
    outputConverter_->mode.set(MidSideConverter::Decode);

    matrix_ = std::make_unique<ModulationMatrix>(env);
    configureMatrix(*matrix_);

    for (int f = 0; f < 2; ++f) {
        // Filter f pairs its frequency target with its pan target in SumAndDifference mode; the
        // dry and wet mixes below pair level and pan in Balance mode.
        filterFreqTargets_[std::size_t(f)] = std::make_unique<LevelPanTarget>(
            env, *matrix_, layout::target(layout::FilterTargets, f, layout::FilterFreq),
            layout::target(layout::FilterTargets, f, layout::FilterPan), LevelPanTarget::SumAndDifference);
        filterFreqVoices_[std::size_t(f)] =
            std::make_unique<LevelPanTarget::VoiceController>(*filterFreqTargets_[std::size_t(f)]);
    }
    dryTarget_ = std::make_unique<LevelPanTarget>(env, *matrix_, kDryLevelTarget, kDryPanTarget,
                                                  LevelPanTarget::Balance);
    dryVoice_ = std::make_unique<LevelPanTarget::VoiceController>(*dryTarget_);
    wetTarget_ = std::make_unique<LevelPanTarget>(env, *matrix_, kWetLevelTarget, kWetPanTarget,
                                                  LevelPanTarget::Balance);
    wetVoice_ = std::make_unique<LevelPanTarget::VoiceController>(*wetTarget_);

    for (int d = 0; d < 2; ++d)
        delayPan_[std::size_t(d)] = std::make_unique<DelayPanController>(
            env, matrix_->getTargetController(layout::target(layout::DelayTargets, d, layout::DelayPan)));

    // Each peak mixer has two inputs combined by Peak. The analyzer reads the input mixer, and the
    // envelope generators and followers choose between the two mixers.
    inputPeak_ = std::make_unique<Mixer>(env, 2);
    inputPeak_->combineType.set(Mixer::Peak);
    sideChainPeak_ = std::make_unique<Mixer>(env, 2);
    sideChainPeak_->combineType.set(Mixer::Peak);
    analyzer_ = std::make_unique<FilterAnalyzer>(env);
    analyzer_->setInput(inputPeak_.get());
}

// Matrix source indices are laid out as follows: the XY axes take sources 0 through kXYAxes - 1,
// and each other kind starts at its list's kFirstSource plus its number.
void LorimanePlugin::createSources() {
    wave::Environment& env = environment();
    ModulationMatrix& m = *matrix_;

    for (int a = 0; a < kXYAxes; ++a) {
        xyAxes_[std::size_t(a)] = std::make_unique<FloatParameterSource>(env, 0.0f);
        xyAxes_[std::size_t(a)]->setRange(-1.0f, 1.0f);
        m.setSourceProducer(a, xyAxes_[std::size_t(a)].get());
    }

    for (int n = 0; n < kXLFOs; ++n) {
        auto voice = std::make_unique<XLFOVoice>(env);
        // Each XLFO owns kTargetsPerSet consecutive targets: the first feeds frequency, +1 glide
        // offset and +2 phase offset. For n = 2, the block starts at kFirstTarget + 2 *
        // kTargetsPerSet.
        int target = XLFOParameterSetList::kFirstTarget + XLFOParameterSet::kTargetsPerSet * n;
        // The XLFO takes its frequency from its own controller, which in turn reads the matrix
        // frequency target.
        voice->xlfo.setFrequencyInput(&voice->frequency);
        voice->frequency.setFrequencyTarget(m.getTargetController(target));
        voice->xlfo.setGlideOffsetInput(m.getTargetController(target + 1));
        voice->xlfo.setPhaseOffsetInput(m.getTargetController(target + 2));
        m.setSourceProducer(XLFOParameterSetList::kFirstSource + n, &voice->xlfo);
        // The table holds plain pointers; the voice in xlfoVoices_ owns the object. The table is a
        // member array, so the pointer from data() stays valid for the parameter list.
        xlfoTable_[std::size_t(n)] = &voice->xlfo;
        xlfoVoices_[std::size_t(n)] = std::move(voice);
    }
    xlfos.addProducerTable(xlfoTable_.data());

    const EnvelopeGenerator::CurveTables* curves = &envelopeCurves();
    for (int n = 0; n < kEGs; ++n) {
        auto voice = std::make_unique<EnvelopeVoice>(env, curves);
        int target = EGParameterSetList::kFirstTarget + EGParameterSet::kTargetsPerSet * n;
        // Envelope input k reads target + k, so the inputs map one-to-one onto the set's
        // consecutive targets.
        for (int k = 0; k < EnvelopeGenerator::InputCount; ++k)
            voice->generator.setInput(EnvelopeGenerator::Input(k), m.getTargetController(target + k));
        // The selector was built with three inputs but only 0 and 1 are connected.
        // applyTriggerSettings picks input 2 for MIDI triggering, which the header describes as
        // silence.
        voice->levelSelector.setInput(0, inputPeak_.get());
        voice->levelSelector.setInput(1, sideChainPeak_.get());
        voice->trigger.setLevelInput(&voice->levelSelector);
        voice->generator.setTrigger(&voice->trigger);
        m.setSourceProducer(EGParameterSetList::kFirstSource + n, &voice->generator);
        egTable_[std::size_t(n)] = &voice->generator;
        egVoices_[std::size_t(n)] = std::move(voice);
    }
    egs.addProducerTable(egTable_.data());

    for (int n = 0; n < kEFs; ++n) {
        auto voice = std::make_unique<FollowerVoice>(env);
        int target = EFParameterSetList::kFirstTarget + EFParameterSet::kTargetsPerSet * n;
        // The follower's selector chooses the input peak (0) or the side-chain peak (1); the EF
        // input parameter is bound to its selected property.
        voice->inputSelector.setInput(0, inputPeak_.get());
        voice->inputSelector.setInput(1, sideChainPeak_.get());
        voice->follower.setInput(&voice->inputSelector);
        voice->follower.setAttackInput(m.getTargetController(target));
        voice->follower.setReleaseInput(m.getTargetController(target + 1));
        m.setSourceProducer(EFParameterSetList::kFirstSource + n, &voice->follower);
        efVoices_[std::size_t(n)] = std::move(voice);
    }

    // One cache is registered with every channel receiver that exists (empty entries are skipped),
    // and all MIDI sources are built on it.
    midiCache_ = std::make_unique<MidiModSource::Cache>();
    for (auto& receiver : eventReceiver().channelReceivers)
        if (receiver.get()) receiver.get()->addMidiListener(midiCache_.get());
    for (int n = 0; n < kMidiSources; ++n) {
        midiSources_[std::size_t(n)] = std::make_unique<MidiModSource>(env, *midiCache_);
        m.setSourceProducer(MidiSourceParameterSetList::kFirstSource + n, midiSources_[std::size_t(n)].get());
    }
    // Velocity and keyboard tracking start at their centre values.
    midiCache_->noteOn(48, 0.5f);
}

// Plugin-wide parameters such as delayReadStyle, channelMode and auditionSignal are bound inside
// the channel loop, once per channel. Each one therefore reaches the matching property in both
// channels.
void LorimanePlugin::bindParameters() {
    for (int c = 0; c < 2; ++c) {
        LorimaneChannel& ch = *channels_[std::size_t(c)];
        DelayParameterSet& d = delays.set(c);
        // Channel 0's sync parameter drives syncState0_ and channel 1's drives syncState1_.
        // propertyChanged copies the value into that channel's time controller.
        d.sync.bind(c == 0 ? &syncState0_ : &syncState1_);
        d.feedbackInvert.bind(&ch.gainAdjuster().gain());
        delayReadStyle.bind(&ch.delayLine().readType);
        delayFreeze.bind(&ch.freezeRouter().selected);
        channelMode.bind(&ch.inputModeRouter().selected);
        channelMode.bind(&ch.outputModeRouter().selected);
        auditionSignal.bind(&ch.auditionRouter().selected);
        dryEnabled.bind(&ch.dryGate().gainSource().value());
        // Each channel has two filter combos, each with two filters. Filter set f therefore drives
        // filter f in four combos, and autoMute and filterRouting reach eight filters and four
        // combos respectively.
        for (LorimaneChannel::FilterCombo* combo : {&ch.feedbackCombo(), &ch.outputCombo()}) {
            filterRouting.bind(&combo->routing);
            for (int f = 0; f < 2; ++f) {
                FilterParameterSet& s = filters.set(f);
                MultiDesignFilter& filter = combo->filter(f);
                s.characteristic.bind(&filter.characteristic);
                s.response.bind(&filter.response);
                s.slope.bind(&filter.slope);
                s.enabled.bind(&filter.wetSource().value());
                autoMute.bind(&filter.peakMultiplierEnabled);
            }
        }
    }
    // The combos reconnect before the channels follow their outputs.
    filterRouting.bind(&filterRoutingState);
    // The links are bound to plugin Properties rather than to graph nodes, so the rewiring they
    // need happens in propertyChanged.
    delayLink.bind(&delayLinkState);
    feedbackLink.bind(&feedbackLinkState);

    // Axes come in pairs: axis a belongs to controller a / 2, with even axes horizontal and odd
    // axes vertical. Axis 5, for example, is controller 2's ver, and eight axes make four
    // controllers.
    for (int a = 0; a < kXYAxes; ++a) {
        XYParameterSet& xy = xyControllers.set(a / 2);
        (a % 2 == 0 ? xy.hor : xy.ver).bind(&xyAxes_[std::size_t(a)]->value());
    }
    for (int n = 0; n < kXLFOs; ++n) {
        XLFOParameterSet& s = xlfos.set(n);
        XLFOVoice& v = *xlfoVoices_[std::size_t(n)];
        s.frequencyOffset.bind(&v.frequency.defaultOffsetFactor().value());
        s.balance.bind(&v.xlfo.balance);
        s.syncMode.bind(&v.frequency.syncMode);
        s.midiTrigger.bind(&v.xlfo.midiTrigger);
        s.snap.bind(&v.xlfo.snap);
        // The step list's count parameter drives xlfo.stepCount. The loop below binds all
        // kMaxSteps steps whatever that count is.
        s.steps.numActiveParameter().bind(&v.xlfo.stepCount);
        for (int k = 0; k < XLFO::kMaxSteps; ++k) {
            XLFOParameterSet::StepParameterSet& step = s.steps.set(k);
            step.value.bind(&v.xlfo.step(k).value);
            step.glide.bind(&v.xlfo.step(k).glide);
            step.glideFunction.bind(&v.xlfo.step(k).curve);
            step.random.bind(&v.xlfo.step(k).random);
        }
    }
    for (int n = 0; n < kEGs; ++n) {
        EnvelopeVoice& v = *egVoices_[std::size_t(n)];
        // The threshold feeds the audio trigger. The triggering property is what
        // applyTriggerSettings and the note handlers read.
        egs.set(n).threshold.bind(&v.trigger.threshold);
        egs.set(n).triggering.bind(&v.triggering);
    }
    for (int n = 0; n < kEFs; ++n) efs.set(n).input.bind(&efVoices_[std::size_t(n)]->inputSelector.selected);
    for (int n = 0; n < kMidiSources; ++n) {
        MidiSourceParameterSet& s = midiSources.set(n);
        MidiModSource& source = *midiSources_[std::size_t(n)];
        s.input.bind(&source.midiInput);
        s.controllerNumber.bind(&source.controllerNumber);
        s.responseCurve.bind(&source.responseCurve);
    }

    // The receive-MIDI parameter goes to the frame. dryEnabled joins keptParameters, which the
    // help text says keeps its setting across preset loads.
    setMidiReceiveParameter(&receiveMidiParameter);
    keptParameters().push_back(&dryEnabled);
}

// --- frame overrides -----------------------------------------------------------------------------

std::unique_ptr<GenericPlugin::Settings> LorimanePlugin::createSettings() {
    // Without a version record, the settings get a default-constructed one.
    const VersionRecord* version = versionRecord();
    return std::make_unique<LorimaneSettings>(version ? *version : VersionRecord{});
}

int LorimanePlugin::getEditorHeight() const {
    // settings() is non-const, hence the const_cast. If the cast to LorimaneSettings fails, the
    // height falls back to 321, the same as with showModulation off; with it on, the height is
    // 514.
    auto* s = dynamic_cast<LorimaneSettings*>(&const_cast<LorimanePlugin*>(this)->settings());
    return s && s->showModulation.get() ? 514 : 321;
}

int LorimanePlugin::getEditorWidth() const {
    auto* s = dynamic_cast<LorimaneSettings*>(&const_cast<LorimanePlugin*>(this)->settings());
    // The width is 926 only when interfaceLayout is 1; otherwise, or if the cast fails, it is 640.
    return s && s->interfaceLayout.get() == 1 ? 926 : 640;
}

// The base handles the index first. Any XLFO parameter then re-sets the type of all kXLFOs
// sources, snapped or plain. Any EG parameter re-sets all EG source types and re-applies the
// trigger settings.
void LorimanePlugin::parameterApplied(int index) {
    ModulationMatrixPlugin::parameterApplied(index);
    if (xlfos.containsParameter(index)) {
        for (int n = 0; n < kXLFOs; ++n)
            matrix_->setSourceType(XLFOParameterSetList::kFirstSource + n,
                                   xlfos.set(n).snap.rawValue() ? SnappedXLFOSource : XLFOSource);
    }
    if (egs.containsParameter(index)) {
        for (int n = 0; n < kEGs; ++n) matrix_->setSourceType(EGParameterSetList::kFirstSource + n, EGSource);
        applyTriggerSettings();
    }
}

// The incoming value is the new channel mode: 0 shows the L/R names and any other value shows the
// M/S names.
void LorimanePlugin::parameterWillChange(int index, float value, int) {
    // Compared by address: the parameters built before the channel mode call this while it does not
    // exist yet. Switching names is safe on any thread (the audio thread included).
    if (getParameter(index) == &channelMode) renameDelayParameters(static_cast<int>(value));
}

void LorimanePlugin::parameterReported(int index) {
    // An index of -1 also re-reads the channel mode, as does a report for the channel mode itself.
    if (index == channelMode.index() || index == -1) renameDelayParameters(channelMode.rawValue());
}

// For non-MIDI triggering, the triggering value itself is the selector input index. MIDI selects
// input 2 and also disables the audio trigger.
void LorimanePlugin::applyTriggerSettings() {
    for (auto& voice : egVoices_) {
        Triggering t = voice->triggering.get();
        // MIDI-triggered envelopes read silence, so audio never starts them.
        voice->levelSelector.selected.set(t == Midi ? 2 : int(t));
        voice->trigger.enabled.set(t == Midi ? 0 : 1);
    }
}

// Only the displayed name changes; both names were stored once in build.
void LorimanePlugin::renameDelayParameters(int mode) {
    for (int d = 0; d < 2; ++d)
        for (AbstractPluginParameter* p : delays.set(d).parameters()) p->useAlternateName(mode != 0);
}

// heldNotes_ counts held notes. Note 0 clears the count and releases only MIDI-triggered
// envelopes. Any other note restarts every XLFO and starts the MIDI-triggered envelopes.
void LorimanePlugin::noteOn(int note, float) {
    if (note == 0) {
        // Note 0 is the "release everything" note of the MIDI decoder.
        heldNotes_ = 0;
        for (auto& voice : egVoices_)
            if (voice->triggering.get() == Midi) voice->generator.noteOff();
        return;
    }
    ++heldNotes_;
    for (auto& voice : xlfoVoices_) voice->xlfo.noteOn();
    for (auto& voice : egVoices_)
        if (voice->triggering.get() == Midi) voice->generator.noteOn();
}

// The note number is ignored. A note-off arriving when the count is 0 is dropped, so the count
// never goes negative. Releasing the last held note sends noteOff to every envelope, not only the
// MIDI-triggered ones.
void LorimanePlugin::noteOff(int, float) {
    if (heldNotes_ <= 0) return;
    if (--heldNotes_ == 0)
        for (auto& voice : egVoices_) voice->generator.noteOff();
}

// Clears the count and releases every envelope, whatever its triggering.
void LorimanePlugin::allNotesOff(float) {
    heldNotes_ = 0;
    for (auto& voice : egVoices_) voice->generator.noteOff();
}

void LorimanePlugin::transportChanged(double tempo, double position) {
    // A tempo of 0 becomes 120 for the XLFOs only; the channels' time controllers receive the raw
    // tempo.
    float beats = tempo == 0.0 ? 120.0f : float(tempo);
    for (auto& voice : xlfoVoices_) voice->frequency.transportChanged(beats, float(position));
    for (auto& c : channels_) c->timeController().retarget(tempo);
}

// Only the MIDI sources report a display value. Any index outside the kMidiSources range starting
// at kFirstSource returns 0.
float LorimanePlugin::getSourceDisplayValue(int source) {
    if (source >= MidiSourceParameterSetList::kFirstSource &&
        source < MidiSourceParameterSetList::kFirstSource + kMidiSources)
        return midiSources_[std::size_t(source - MidiSourceParameterSetList::kFirstSource)]->displayValue();
    return 0.0f;
}

void LorimanePlugin::propertyChanged(AbstractProperty* property) {
    // Each sync Property updates only its own channel's syncIndex.
    if (property == &syncState0_ || property == &syncState1_) {
        int c = property == &syncState0_ ? 0 : 1;
        DelaySync sync = c == 0 ? syncState0_.get() : syncState1_.get();
        channels_[std::size_t(c)]->timeController().syncIndex.set(int(sync));
    } else if (property == &delayLinkState) {
        // Channel 0 always uses its own time controller. With the link on, channel 1 uses channel
        // 0's time controller, so it follows the first line's delay time.
        channels_[0]->setTimeSource(&channels_[0]->timeController());
        channels_[1]->setTimeSource(delayLinkState.get() == LinkLinked ? &channels_[0]->timeController()
                                                                       : &channels_[1]->timeController());
    } else if (property == &feedbackLinkState) {
        bool linked = feedbackLinkState.get() == LinkLinked;
        // A linked second line reads the first line's feedback targets.
        for (int c = 0; c < 2; ++c) {
            // With the link on, set is 0 for both channels, so channel 1 reads delay set 0's
            // feedback and cross-feedback targets.
            int set = linked ? 0 : c;
            channels_[std::size_t(c)]->setFeedbackTargets(
                layout::target(layout::DelayTargets, set, layout::DelayFeedback),
                layout::target(layout::DelayTargets, set, layout::DelayCrossFeedback));
        }
    } else if (property == &filterRoutingState) {
        // Both channels are told after the combos' routing properties, because filterRouting was
        // bound to those before this Property.
        for (auto& c : channels_) c->routingChanged();
    }
}
