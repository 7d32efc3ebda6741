#pragma once

// A validator-style LV2 host for the plug-in bundle in the build tree, loaded through lilv as hosts
// load it. Every block it writes a random value into every control input port (selectors, slot
// sources and targets included: within each port's range, now and then exactly at one of its ends),
// sends MIDI notes, controllers and program changes through the atom port, runs the plug-in under
// the allocation guard, serves the plug-in's worker requests as a host's worker does, and now and
// then saves the state through the state interface, restores it into a fresh instance and saves
// that again (the bytes must match), or restores a state saved earlier into the running instance.
//
// It fails on a non-finite, subnormal or louder than +24 dBFS output sample, a write past the block,
// an allocation or lock inside run, a worker request it cannot take, and a state round trip that
// is not byte-identical. A crash ends the process: the seed is printed before anything runs, and
// the same seed replays the same run exactly (the worker runs between blocks, on the host's thread).
// With LORIMANE_VALIDATOR_VERBOSE set, a failing output also prints every control port's value.

#include <lilv/lilv.h>

#include <cstdint>
#include <memory>
#include <string>

struct ValidatorConfig {
    double rate = 48000.0;
    int block = 64;
    long blocks = 100;     // blocks to run, unless seconds is set
    double seconds = 0.0;  // wall time to run instead of a block count
    uint32_t seed = 1;
    int stateEvery = 40;  // a state save, round trip or restore every this many blocks on average
};

struct ValidatorFigures {
    long instances = 0, blocks = 0, samples = 0, portWrites = 0, midiEvents = 0, programChanges = 0,
         workRuns = 0, roundTrips = 0, restores = 0;
    long allocations = 0, locks = 0;
    double wallSeconds = 0.0;
    float peak = 0.0f;  // the loudest output sample's magnitude

    void add(const ValidatorFigures& other);
    std::string summary() const;
};

class Lv2Validator {
public:
    // bundlePath: a folder of LV2 bundles (the build's lv2 folder). Loads the world through lilv.
    explicit Lv2Validator(const std::string& bundlePath);
    ~Lv2Validator();
    Lv2Validator(const Lv2Validator&) = delete;
    Lv2Validator& operator=(const Lv2Validator&) = delete;

    // The plug-in was found and its ports make sense to a host; else why not.
    bool ready(std::string& why) const;

    // One configuration. False with the first failure described (block number, what, where).
    bool run(const ValidatorConfig& config, ValidatorFigures& figures, std::string& failure);

    // The allocations the guard counts while the plug-in library makes an instance: more than 0
    // shows that the guard sees allocations made inside the library.
    long allocationsWhileInstantiating(double rate);

    // The seed of one configuration, derived from the run's seed, so that each can be replayed alone.
    static uint32_t configurationSeed(uint32_t seed, double rate, int block);

    struct Ports;

private:
    LilvWorld* world_ = nullptr;
    const LilvPlugin* plugin_ = nullptr;
    std::unique_ptr<Ports> ports_;
};
