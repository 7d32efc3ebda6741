/*
 * Drives the product's LV2 plug-in the way a host would, under random stress, to check that its
 * run call neither allocates nor locks and that its output stays finite, normal, within +24 dBFS
 * and inside the block. The constructor finds the plug-in through lilv and sorts its ports, and
 * ready checks that layout. run makes an Instance and connects its buffers, then repeats a cycle
 * for each block: random controls, audio from SignalMaker and MIDI from EventWriter, the block
 * under AudioThreadGuard, output and guard-band checks, then queued worker requests and, now and
 * then, a state save, round trip or restore. All instances in one run share a single UridTable, so
 * saved keys mean the same in each of them.
 */
#include "Lv2Validator.h"

#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>
#include <lv2/midi/midi.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>
#include <lv2/worker/worker.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <sstream>
#include <vector>

#include "AudioThreadGuard.h"

namespace {

using Clock = std::chrono::steady_clock;

// Length of every input buffer and of each output before its guard band; config.block must not
// exceed it.
constexpr int kLongestBlock = 4096;
// Each output is refilled with kGuardValue before every block, block and band alike, so any band
// sample that changes shows a write past frame n.
constexpr int kGuardSamples = 16;       // past the block: must stay untouched
// 20 * log10(15.848932) = 24, so any output sample with a magnitude above this fails the run.
constexpr float kLoudest = 15.848932f;  // +24 dBFS
constexpr float kGuardValue = 1234.5f;
// A three-byte MIDI event takes 16 header bytes plus 8 padded payload bytes, so the at most five
// events a block adds use a small part of this.
constexpr std::size_t kEventBytes = 8192;  // the atom input's capacity

// A host's URID map and unmap, shared by every instance the host makes, as a host's is.
struct UridTable {
    // Ids start at 1, and uris[id - 1] holds the URI for id; the first URI mapped gets 1 and is
    // stored in uris[0].
    std::map<std::string, LV2_URID> ids;
    std::vector<std::string> uris;
    LV2_URID_Map map{this, [](LV2_URID_Map_Handle h, const char* uri) {
                         auto* t = static_cast<UridTable*>(h);
                         // The candidate id is the next free one; when the URI is already present,
                         // emplace keeps the old entry, so mapping the same URI twice returns the
                         // same id.
                         auto [it, added] = t->ids.emplace(uri, static_cast<LV2_URID>(t->uris.size() + 1));
                         if (added) t->uris.push_back(uri);
                         return it->second;
                     }};
    LV2_URID_Unmap unmap{this, [](LV2_URID_Unmap_Handle h, LV2_URID id) {
                             auto* t = static_cast<UridTable*>(h);
                             // Id 0 and ids never handed out unmap to nullptr.
                             return id >= 1 && id <= t->uris.size() ? t->uris[id - 1].c_str() : nullptr;
                         }};
    LV2_URID id(const char* uri) { return map.map(map.handle, uri); }
};

// Requests (or responses) of any size, kept in a byte ring of fixed capacity that the audio thread
// writes without allocating; a request that does not fit is refused with "no space", as the worker
// extension allows.
class MessageQueue {
public:
    // Each message takes a 4-byte size header plus its payload rounded up to 8; a 5-byte message
    // uses 4 + 8 = 12 bytes.
    bool push(uint32_t size, const void* data) {
        const std::size_t need = sizeof(uint32_t) + padded(size);
        // The ring never wraps: space is freed only by drain, so a full 64 KiB queue refuses every
        // push until it is drained.
        if (used_ + need > bytes_.size()) return false;
        std::memcpy(bytes_.data() + used_, &size, sizeof size);
        if (size > 0 && data) std::memcpy(bytes_.data() + used_ + sizeof size, data, size);
        used_ += need;
        ++count_;
        return true;
    }
    // Calls f (size, data) for each message in order, then empties the queue. f may push into other
    // queues (a request's response, a response's new request), not into this one.
    template <typename F>
    void drain(F&& f) {
        // The walk steps by the same header-plus-padded-size stride that push used, so it lands on
        // each header in turn.
        for (std::size_t at = 0; at < used_;) {
            uint32_t size;
            std::memcpy(&size, bytes_.data() + at, sizeof size);
            f(size, static_cast<const void*>(bytes_.data() + at + sizeof size));
            at += sizeof size + padded(size);
        }
        // Resetting after every call has run means anything f pushed into this same queue would be
        // discarded.
        used_ = 0;
        count_ = 0;
    }
    int count() const { return count_; }

private:
    // Rounds up to a multiple of 8: 0 stays 0, 1 becomes 8, 8 stays 8 and 9 becomes 16.
    static std::size_t padded(uint32_t size) { return (std::size_t(size) + 7) & ~std::size_t(7); }
    std::array<uint8_t, 1 << 16> bytes_{};
    std::size_t used_ = 0;
    int count_ = 0;
};

// A saved state: the properties the plug-in stored, by key.
struct StoredProperty {
    // The value's raw bytes, held in a string so embedded zero bytes survive.
    std::string bytes;
    uint32_t type = 0, flags = 0;
    // The defaulted comparison covers bytes, type and flags, which is what a round trip must
    // reproduce.
    bool operator==(const StoredProperty&) const = default;
};
using SavedState = std::map<LV2_URID, StoredProperty>;

// Maps a fresh uniform draw from [0, 1) onto the span, consuming from the caller's generator, so
// it advances the shared random sequence.
float randomBetween(std::mt19937& random, float low, float high) {
    return low + (high - low) * std::uniform_real_distribution<float>(0.0f, 1.0f)(random);
}

// FLT_MIN is the smallest normal float, so this holds only for nonzero values below it in
// magnitude.
bool isSubnormal(float x) {
    return x != 0.0f && std::fabs(x) < FLT_MIN;
}

}  // namespace

// The ports as lilv describes them.
struct Lv2Validator::Ports {
    // Ranges and default are stored after the constructor has replaced undeclared (NaN) values;
    // integer also covers enumeration ports, and enabledSwitch marks the port designated
    // lv2:enabled.
    struct Control {
        uint32_t index;
        std::string symbol;
        float minimum, maximum, defaultValue;
        bool integer, toggled, enabledSwitch;
    };
    // otherOut collects every port the other lists do not take, such as output control ports; run
    // connects each of them to one float.
    std::vector<uint32_t> audioIn, audioOut, atomIn, otherOut;
    std::vector<Control> controls;
    uint32_t count = 0;
};

namespace {

// One plug-in instance with what the host keeps for it: its worker queues and extension interfaces.
class Instance {
public:
    // The feature list offers URID map, URID unmap and worker scheduling; its fourth slot stays
    // null as the terminator.
    Instance(const LilvPlugin* plugin, double rate, UridTable& urids) {
        features_[0] = {LV2_URID__map, &urids.map};
        features_[1] = {LV2_URID__unmap, &urids.unmap};
        features_[2] = {LV2_WORKER__schedule, &schedule_};
        for (int i = 0; i < 3; ++i) featureList_[i] = &features_[i];
        // A failed instantiation leaves instance_ null, which ok reports and the destructor skips.
        instance_ = lilv_plugin_instantiate(plugin, rate, featureList_);
        if (!instance_) return;
        // Either extension pointer stays null when the plug-in does not provide that interface;
        // hasWorker and save or restore check for this.
        worker_ = static_cast<const LV2_Worker_Interface*>(
            lilv_instance_get_extension_data(instance_, LV2_WORKER__interface));
        state_ = static_cast<const LV2_State_Interface*>(
            lilv_instance_get_extension_data(instance_, LV2_STATE__interface));
    }
    // Deactivation is called only after activate, matching the LV2 instance lifecycle.
    ~Instance() {
        if (!instance_) return;
        if (active_) lilv_instance_deactivate(instance_);
        lilv_instance_free(instance_);
    }
    // schedule_ and the feature list hold this instance's address, so copies are forbidden; the
    // deleted copy also stops any implicit move.
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    bool ok() const { return instance_ != nullptr; }
    LilvInstance* get() const { return instance_; }
    const LV2_State_Interface* state() const { return state_; }
    bool hasWorker() const { return worker_ != nullptr; }
    void activate() {
        lilv_instance_activate(instance_);
        active_ = true;
    }
    int refusedRequests() const { return refused_; }

    // [audio] The responses of the last work, then the block, then the end of the run.
    void runBlock(uint32_t frames) {
        // Responses that the previous work() call produced are handed back on the audio thread
        // before run, so the plug-in takes in its results at the start of the next block.
        if (worker_ && worker_->work_response)
            responses_.drain(
                [&](uint32_t size, const void* data) { worker_->work_response(handle(), size, data); });
        lilv_instance_run(instance_, frames);
        if (worker_ && worker_->end_run) worker_->end_run(handle());
    }
    // [worker] Every request the plug-in made since the last call; answers how many ran.
    int work() {
        // Requests run at once on the calling thread; each respond call lands in responses_, which
        // the next runBlock delivers.
        int done = 0;
        if (!worker_) return 0;
        requests_.drain([&](uint32_t size, const void* data) {
            worker_->work(handle(), &Instance::respond, this, size, data);
            ++done;
        });
        return done;
    }

    // The state interface, as a host saves and restores it.
    LV2_State_Status save(SavedState& out) {
        // out is cleared first, so a missing state interface or a failed save leaves it empty
        // rather than stale.
        out.clear();
        if (!state_) return LV2_STATE_ERR_NO_FEATURE;
        return state_->save(handle(), &Instance::store, &out, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE,
                            featureList_);
    }
    LV2_State_Status restore(const SavedState& state) {
        if (!state_) return LV2_STATE_ERR_NO_FEATURE;
        // The handle is a plain void pointer, hence the const_cast; retrieve only reads through
        // it.
        return state_->restore(handle(), &Instance::retrieve, const_cast<SavedState*>(&state),
                               LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, featureList_);
    }

private:
    LV2_Handle handle() const { return lilv_instance_get_handle(instance_); }

    // Refusals are counted, and run fails after the first block in which any occurred.
    static LV2_Worker_Status scheduleWork(LV2_Worker_Schedule_Handle h, uint32_t size, const void* data) {
        auto* self = static_cast<Instance*>(h);
        if (self->requests_.push(size, data)) return LV2_WORKER_SUCCESS;
        ++self->refused_;
        return LV2_WORKER_ERR_NO_SPACE;
    }
    static LV2_Worker_Status respond(LV2_Worker_Respond_Handle h, uint32_t size, const void* data) {
        auto* self = static_cast<Instance*>(h);
        return self->responses_.push(size, data) ? LV2_WORKER_SUCCESS : LV2_WORKER_ERR_NO_SPACE;
    }
    static LV2_State_Status store(LV2_State_Handle h, uint32_t key, const void* value, size_t size,
                                  uint32_t type, uint32_t flags) {
        auto& out = *static_cast<SavedState*>(h);
        // The value is copied into the map, so the plug-in's buffer need not outlive the call; a
        // repeated key overwrites the earlier value.
        out[key] = {std::string(static_cast<const char*>(value), size), type, flags};
        return LV2_STATE_SUCCESS;
    }
    // Returns nullptr for a key not saved; otherwise a pointer into the map's string, valid only
    // while that state object lives unchanged.
    static const void* retrieve(LV2_State_Handle h, uint32_t key, size_t* size, uint32_t* type,
                                uint32_t* flags) {
        auto& state = *static_cast<SavedState*>(h);
        auto it = state.find(key);
        if (it == state.end()) return nullptr;
        if (size) *size = it->second.bytes.size();
        if (type) *type = it->second.type;
        if (flags) *flags = it->second.flags;
        return it->second.bytes.data();
    }

    LilvInstance* instance_ = nullptr;
    const LV2_Worker_Interface* worker_ = nullptr;
    const LV2_State_Interface* state_ = nullptr;
    bool active_ = false;
    LV2_Worker_Schedule schedule_{this, &Instance::scheduleWork};
    LV2_Feature features_[3];
    const LV2_Feature* featureList_[4] = {};
    MessageQueue requests_, responses_;
    int refused_ = 0;
};

// The atom input: a sequence of MIDI events, rewritten before every block.
class EventWriter {
public:
    // Both type URIDs are resolved once, from the table shared with the instance, so they match
    // what the plug-in maps.
    explicit EventWriter(UridTable& urids)
        : sequenceType_(urids.id(LV2_ATOM__Sequence)), midiType_(urids.id(LV2_MIDI__MidiEvent)) {
        clear();
    }
    // An empty sequence's atom size counts only the body header (unit and pad); unit 0 means event
    // times are in audio frames.
    void clear() {
        auto* sequence = reinterpret_cast<LV2_Atom_Sequence*>(buffer_.data());
        sequence->atom.type = sequenceType_;
        sequence->atom.size = sizeof(LV2_Atom_Sequence_Body);
        sequence->body.unit = 0;
        sequence->body.pad = 0;
    }
    bool add(int64_t frame, std::initializer_list<uint8_t> bytes) {
        auto* sequence = reinterpret_cast<LV2_Atom_Sequence*>(buffer_.data());
        // The end of the data is the atom header plus atom.size; for an empty sequence that is 8 +
        // 8 = 16 bytes.
        const std::size_t used = sizeof(LV2_Atom) + sequence->atom.size;
        // Event header (frame time plus atom header, 16 bytes) plus the payload padded to 8; a
        // three-byte note takes 24, so the first event starts at 16 and the second at 40.
        const std::size_t need = sizeof(LV2_Atom_Event) + ((bytes.size() + 7) & ~std::size_t(7));
        // An event that would overflow the buffer is dropped and false is returned; the sequence
        // stays valid.
        if (used + need > buffer_.size()) return false;
        auto* event = reinterpret_cast<LV2_Atom_Event*>(buffer_.data() + used);
        event->time.frames = frame;
        event->body.type = midiType_;
        event->body.size = static_cast<uint32_t>(bytes.size());
        std::memcpy(event + 1, bytes.begin(), bytes.size());
        sequence->atom.size += static_cast<uint32_t>(need);
        return true;
    }
    void* data() { return buffer_.data(); }

private:
    // Atoms must be 64-bit aligned, so the buffer is too.
    alignas(8) std::array<uint8_t, kEventBytes> buffer_{};
    LV2_URID sequenceType_, midiType_;
};

// What the host sends as audio: kinds of signal that change now and then, main and side chain.
class SignalMaker {
public:
    // The generator is shared with run, so the signal, controls and MIDI are all drawn from one
    // seeded sequence.
    explicit SignalMaker(std::mt19937& random) : random_(random) {}
    // In roughly one call in 64, the channel switches to one of six kinds. which indexes four-slot
    // arrays, so it must be below 4. The phase advances on every sample whatever the kind, so a
    // sine resumes where it would have been.
    void fill(std::vector<float>& channel, int n, int which) {
        if (random_() % 64 == 0) kind_[which] = int(random_() % 6);
        const int kind = kind_[which];
        for (int i = 0; i < n; ++i) {
            phase_[which] += 0.0137f * float(which + 1);
            switch (kind) {
                case 0:
                    channel[std::size_t(i)] = 0.0f;
                    break;
                case 1:
                    channel[std::size_t(i)] = 0.5f * std::sin(phase_[which]);
                    break;  // -6 dBFS
                case 2:
                    channel[std::size_t(i)] = randomBetween(random_, -1.0f, 1.0f);
                    break;
                case 3:
                    channel[std::size_t(i)] = 1.0f;
                    break;
                case 4:
                    channel[std::size_t(i)] = randomBetween(random_, -1e-30f, 1e-30f);
                    break;  // decays into the subnormals
                default:
                    // An impulse at the first sample of each block, silence after it.
                    channel[std::size_t(i)] = i == 0 ? 1.0f : 0.0f;
                    break;
            }
        }
    }

private:
    std::mt19937& random_;
    // Channels start as sine, sine, noise and silence.
    std::array<int, 4> kind_{1, 1, 2, 0};
    std::array<float, 4> phase_{};
};

// Lists how b departs from a, key by key: keys missing from b, keys whose values differ, and keys
// only b has. For values that differ, the byte index of the first mismatch is given; "abc" against
// "abd" reports byte 2, and a value that is a prefix of the other reports the shorter length.
std::string describe(const SavedState& a, const SavedState& b, UridTable& urids) {
    std::ostringstream out;
    for (const auto& [key, value] : a) {
        auto it = b.find(key);
        const char* uri = urids.unmap.unmap(urids.unmap.handle, key);
        if (it == b.end()) {
            out << " missing " << (uri ? uri : "?") << ";";
            continue;
        }
        if (it->second == value) continue;
        std::size_t at = 0;
        while (at < value.bytes.size() && at < it->second.bytes.size() &&
               value.bytes[at] == it->second.bytes[at])
            ++at;
        out << " " << (uri ? uri : "?") << ": " << value.bytes.size() << " against "
            << it->second.bytes.size() << " bytes, first difference at byte " << at << ";";
    }
    for (const auto& [key, value] : b)
        if (!a.count(key)) out << " extra " << urids.unmap.unmap(urids.unmap.handle, key) << ";";
    return out.str();
}

}  // namespace

// --- figures ---------------------------------------------------------------------------------------

void ValidatorFigures::add(const ValidatorFigures& o) {
    // Counters add up across runs; peak alone takes the larger of the two.
    instances += o.instances;
    blocks += o.blocks;
    samples += o.samples;
    portWrites += o.portWrites;
    midiEvents += o.midiEvents;
    programChanges += o.programChanges;
    workRuns += o.workRuns;
    roundTrips += o.roundTrips;
    restores += o.restores;
    allocations += o.allocations;
    locks += o.locks;
    wallSeconds += o.wallSeconds;
    peak = std::max(peak, o.peak);
}

// The peak is printed in dBFS as 20 * log10(peak), so 0.5 prints -6.0 and a silent run prints
// -999.0; snprintf cuts the text at 399 characters.
std::string ValidatorFigures::summary() const {
    char text[400];
    std::snprintf(
        text, sizeof text,
        "%ld blocks, %ld samples, %ld port writes, %ld MIDI events (%ld program changes), %ld worker "
        "runs, %ld state round trips, %ld restores, %ld instances, peak %.1f dBFS, %.2f s",
        blocks, samples, portWrites, midiEvents, programChanges, workRuns, roundTrips, restores, instances,
        peak > 0.0f ? 20.0 * std::log10(double(peak)) : -999.0, wallSeconds);
    return text;
}

// --- the validator ----------------------------------------------------------------------------------

Lv2Validator::Lv2Validator(const std::string& bundlePath) : ports_(std::make_unique<Ports>()) {
    // lilv_world_load_all searches LV2_PATH, so pointing it at the bundle restricts discovery to
    // it; setenv changes it for the whole process.
    setenv("LV2_PATH", bundlePath.c_str(), 1);
    world_ = lilv_world_new();
    lilv_world_load_all(world_);
    LilvNode* uri = lilv_new_uri(world_, "urn:brixholde:lorimane:2");
    plugin_ = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world_), uri);
    lilv_node_free(uri);
    // Without the plug-in, plugin_ stays null and the port lists stay empty; ready reports this
    // case.
    if (!plugin_) return;

    Ports& p = *ports_;
    p.count = lilv_plugin_get_num_ports(plugin_);
    std::vector<float> minimum(p.count), maximum(p.count), defaults(p.count);
    // lilv writes NaN for any bound or default a port does not declare.
    lilv_plugin_get_port_ranges_float(plugin_, minimum.data(), maximum.data(), defaults.data());
    auto node = [&](const char* u) { return lilv_new_uri(world_, u); };
    LilvNode *input = node(LV2_CORE__InputPort), *output = node(LV2_CORE__OutputPort),
             *audio = node(LV2_CORE__AudioPort), *control = node(LV2_CORE__ControlPort),
             *atom = node(LV2_ATOM__AtomPort), *integer = node(LV2_CORE__integer),
             *enumeration = node(LV2_CORE__enumeration), *toggled = node(LV2_CORE__toggled),
             *designation = node(LV2_CORE__designation), *enabled = node(LV2_CORE_PREFIX "enabled");
    for (uint32_t i = 0; i < p.count; ++i) {
        const LilvPort* port = lilv_plugin_get_port_by_index(plugin_, i);
        const bool isInput = lilv_port_is_a(plugin_, port, input);
        if (lilv_port_is_a(plugin_, port, audio)) {
            (isInput ? p.audioIn : p.audioOut).push_back(i);
        } else if (lilv_port_is_a(plugin_, port, atom) && isInput) {
            p.atomIn.push_back(i);
        } else if (lilv_port_is_a(plugin_, port, control) && isInput) {
            LilvNodes* designations = lilv_port_get_value(plugin_, port, designation);
            bool isEnabled = designations && lilv_nodes_contains(designations, enabled);
            lilv_nodes_free(designations);
            // Undeclared bounds become 0 and 1, and an undeclared default becomes the lower bound.
            float low = std::isnan(minimum[i]) ? 0.0f : minimum[i];
            float high = std::isnan(maximum[i]) ? 1.0f : maximum[i];
            p.controls.push_back({i, lilv_node_as_string(lilv_port_get_symbol(plugin_, port)), low, high,
                                  std::isnan(defaults[i]) ? low : defaults[i],
                                  lilv_port_has_property(plugin_, port, integer) ||
                                      lilv_port_has_property(plugin_, port, enumeration),
                                  lilv_port_has_property(plugin_, port, toggled), isEnabled});
        } else {
            p.otherOut.push_back(i);
        }
    }
    for (LilvNode* n :
         {input, output, audio, control, atom, integer, enumeration, toggled, designation, enabled})
        lilv_node_free(n);
}

Lv2Validator::~Lv2Validator() {
    // plugin_ belongs to the world, so it is freed along with it.
    if (world_) lilv_world_free(world_);
}

bool Lv2Validator::ready(std::string& why) const {
    if (!plugin_) {
        why = "the plug-in was not found in " +
              std::string(std::getenv("LV2_PATH") ? std::getenv("LV2_PATH") : "");
        return false;
    }
    const Ports& p = *ports_;
    // run assumes exactly two audio outputs, one to four audio inputs (SignalMaker keeps state for
    // four channels), one atom input and at least one control; anything else fails here.
    if (p.audioOut.size() != 2 || p.audioIn.empty() || p.audioIn.size() > 4 || p.atomIn.size() != 1 ||
        p.controls.empty()) {
        why = "unexpected ports: " + std::to_string(p.audioIn.size()) + " audio inputs, " +
              std::to_string(p.audioOut.size()) + " audio outputs, " + std::to_string(p.atomIn.size()) +
              " atom inputs, " + std::to_string(p.controls.size()) + " control inputs";
        return false;
    }
    for (const Ports::Control& c : p.controls)
        if (!(c.minimum <= c.maximum)) {
            why = "port " + c.symbol + " has no range";
            return false;
        }
    return true;
}

long Lv2Validator::allocationsWhileInstantiating(double rate) {
    UridTable urids;
    AudioThreadGuard guard;
    Instance instance(plugin_, rate, urids);
    // -1 distinguishes a failed instantiation from a count of zero.
    return instance.ok() ? guard.allocations() : -1;
}

uint32_t Lv2Validator::configurationSeed(uint32_t seed, double rate, int block) {
    // The products of seed, truncated rate and block length are combined with xor, and the 64 bits
    // are then folded to 32; rates of 44100.0 and 44100.7 give the same seed.
    uint64_t h = seed * 0x9E3779B97F4A7C15ull ^ uint64_t(rate) * 0xC2B2AE3D27D4EB4Full ^
                 uint64_t(block) * 0x165667B19E3779F9ull;
    h ^= h >> 29;
    return uint32_t(h ^ (h >> 32));
}

// Every return goes through finish, so wall time is added whether the run passes or fails, and
// failure is set to a message prefixed with rate, block size, seed and block index.
bool Lv2Validator::run(const ValidatorConfig& config, ValidatorFigures& figures, std::string& failure) {
    const auto started = Clock::now();
    const Ports& ports = *ports_;
    // A block-counted run repeats exactly for a seed; a timed run draws the same sequence but
    // stops after however many blocks fit in the time.
    std::mt19937 random(config.seed);
    UridTable urids;
    auto where = [&](long block) {
        char text[160];
        std::snprintf(text, sizeof text, "%.0f Hz, blocks of %d, seed %u, block %ld: ", config.rate,
                      config.block, config.seed, block);
        return std::string(text);
    };
    auto finish = [&](bool ok) {
        figures.wallSeconds += std::chrono::duration<double>(Clock::now() - started).count();
        return ok;
    };

    Instance instance(plugin_, config.rate, urids);
    if (!instance.ok()) {
        failure = where(0) + "the plug-in did not instantiate";
        return finish(false);
    }
    ++figures.instances;

    // Buffers, with a guard band after each output.
    std::vector<std::vector<float>> in(ports.audioIn.size(), std::vector<float>(kLongestBlock));
    // Each output is longer than the longest block by the guard band.
    std::vector<std::vector<float>> out(2, std::vector<float>(kLongestBlock + kGuardSamples, kGuardValue));
    std::vector<float> controls(ports.controls.size());
    std::vector<float> otherOut(ports.otherOut.size());
    EventWriter events(urids);
    for (std::size_t c = 0; c < ports.audioIn.size(); ++c)
        lilv_instance_connect_port(instance.get(), ports.audioIn[c], in[c].data());
    for (std::size_t c = 0; c < 2; ++c)
        lilv_instance_connect_port(instance.get(), ports.audioOut[c], out[c].data());
    for (std::size_t c = 0; c < ports.controls.size(); ++c) {
        controls[c] = ports.controls[c].defaultValue;
        lilv_instance_connect_port(instance.get(), ports.controls[c].index, &controls[c]);
    }
    for (std::size_t c = 0; c < ports.otherOut.size(); ++c)
        lilv_instance_connect_port(instance.get(), ports.otherOut[c], &otherOut[c]);
    // The event buffer stays connected; EventWriter rewrites it in place before every block.
    lilv_instance_connect_port(instance.get(), ports.atomIn[0], events.data());
    instance.activate();

    auto randomControl = [&](const Ports::Control& c) -> float {
        // An enabled switch is off in about one block in 48, bypassing the plug-in for that block.
        if (c.enabledSwitch) return random() % 48 == 0 ? 0.0f : 1.0f;  // bypassed now and then
        // The exact minimum and the exact maximum each come up one time in 25; otherwise toggles
        // get 0 or 1, integers a value in the range, and the rest a uniform value.
        const uint32_t pick = random() % 25;
        if (pick == 0) return c.minimum;
        if (pick == 1) return c.maximum;
        if (c.toggled) return float(random() % 2);
        if (c.integer) {
            // Integer values run from ceil(minimum) to floor(maximum): with bounds 0.5 and 3 that
            // gives 1, 2 or 3. The max with 1 keeps the modulus nonzero.
            const long low = std::lround(std::ceil(c.minimum)), high = std::lround(std::floor(c.maximum));
            return float(low + long(random() % uint32_t(std::max(1L, high - low + 1))));
        }
        return randomBetween(random, c.minimum, c.maximum);
    };

    SignalMaker signals(random);
    SavedState earlier;  // a state saved before, to restore later
    const auto until = started + std::chrono::duration<double>(config.seconds);
    // A positive config.seconds makes the loop run by time; otherwise it runs for config.blocks
    // blocks.
    for (long b = 0; config.seconds > 0.0 ? Clock::now() < until : b < config.blocks; ++b) {
        // Block length: the configured one, and now and then a shorter one, as hosts do at loop
        // points and at the end of a region.
        int n = config.block;
        // About one block in 16 is shortened to a length between 1 and config.block; for a block
        // of 256 that is 1 to 256.
        if (config.block > 1 && random() % 16 == 0) n = 1 + int(random() % uint32_t(config.block));

        for (std::size_t c = 0; c < controls.size(); ++c) controls[c] = randomControl(ports.controls[c]);
        figures.portWrites += long(controls.size());
        for (std::size_t c = 0; c < in.size(); ++c) signals.fill(in[c], n, int(c));

        events.clear();
        std::vector<uint32_t> frames;
        // Up to three events fall at frames below n, sorted because a sequence's events must be in
        // time order; two may share a frame.
        for (int k = int(random() % 4); k > 0; --k) frames.push_back(random() % uint32_t(n));
        std::sort(frames.begin(), frames.end());
        for (uint32_t frame : frames) {
            // Events go to channel 1 (status nibble 0) except in about one case in 16, which picks
            // any of the 16 channels.
            const uint8_t channel = uint8_t(random() % 16 == 0 ? random() % 16 : 0);
            const uint8_t d1 = uint8_t(random() % 128), d2 = uint8_t(random() % 128);
            // Two of the five outcomes fall to the default, so control changes come twice as often
            // as note-on, note-off or pitch bend.
            switch (random() % 5) {
                case 0:
                    events.add(frame, {uint8_t(0x90 | channel), d1, d2});
                    break;
                case 1:
                    events.add(frame, {uint8_t(0x80 | channel), d1, 0});
                    break;
                case 2:
                    events.add(frame, {uint8_t(0xE0 | channel), d1, d2});
                    break;
                default:
                    events.add(frame, {uint8_t(0xB0 | channel), d1, d2});
                    break;
            }
            ++figures.midiEvents;
        }
        if (random() % 30 == 0) {
            // A program change at the last frame comes after every other event, whose frames are
            // all below n, so the sequence stays in time order.
            events.add(n - 1, {0xC0, uint8_t(random() % 128)});
            ++figures.midiEvents;
            ++figures.programChanges;
        }

        for (auto& channel : out) std::fill(channel.begin(), channel.end(), kGuardValue);
        {
            // The guard's scope covers only runBlock, which includes work_response and end_run as
            // well as run.
            AudioThreadGuard guard;
            instance.runBlock(uint32_t(n));
            figures.allocations += guard.allocations();
            figures.locks += guard.locks();
            if (guard.allocations() != 0 || guard.locks() != 0) {
                failure = where(b) + std::to_string(guard.allocations()) + " allocations and " +
                          std::to_string(guard.locks()) + " locks inside run";
                return finish(false);
            }
        }
        ++figures.blocks;
        figures.samples += n;
        for (std::size_t c = 0; c < 2; ++c) {
            for (int i = 0; i < n; ++i) {
                const float x = out[c][std::size_t(i)];
                // Non-finite is tested first, because a NaN fails every magnitude comparison;
                // subnormal is tested before loudness.
                const char* fault = !std::isfinite(x)         ? "a non-finite"
                                    : isSubnormal(x)          ? "a subnormal"
                                    : std::fabs(x) > kLoudest ? "a louder than +24 dBFS"
                                                              : nullptr;
                if (fault) {
                    // Setting this variable prints the control values of the failing block to
                    // stderr.
                    if (std::getenv("LORIMANE_VALIDATOR_VERBOSE"))
                        for (std::size_t k = 0; k < controls.size(); ++k)
                            std::fprintf(stderr, "%s = %g\n", ports.controls[k].symbol.c_str(),
                                         double(controls[k]));
                    char text[120];
                    std::snprintf(text, sizeof text, "%s output sample %g at channel %zu, sample %d", fault,
                                  double(x), c, i);
                    failure = where(b) + text;
                    return finish(false);
                }
                figures.peak = std::max(figures.peak, std::fabs(x));
            }
            // Any band sample that no longer holds kGuardValue means the plug-in wrote beyond n
            // frames.
            for (int i = n; i < n + kGuardSamples; ++i)
                if (out[c][std::size_t(i)] != kGuardValue) {
                    failure = where(b) + "the plug-in wrote past the block on output " + std::to_string(c);
                    return finish(false);
                }
        }
        // Refusals are checked after the block because the requests are made inside run.
        if (instance.refusedRequests() > 0) {
            failure = where(b) + "the plug-in scheduled more work than a host's worker queue takes";
            return finish(false);
        }
        // The host's worker, between blocks.
        figures.workRuns += instance.work();

        // A state test happens with probability 1 / stateEvery in each block; zero or less turns
        // them off.
        if (config.stateEvery > 0 && random() % uint32_t(config.stateEvery) == 0) {
            SavedState saved;
            // A save that succeeds but stores nothing also fails the run.
            if (instance.save(saved) != LV2_STATE_SUCCESS || saved.empty()) {
                failure = where(b) + "the state did not save";
                return finish(false);
            }
            // The round trip is chosen half of the time, and always while no earlier state exists
            // to restore.
            if (random() % 2 == 0 || earlier.empty()) {
                // Save, restore into a fresh instance, save again: the same bytes.
                Instance fresh(plugin_, config.rate, urids);
                ++figures.instances;
                SavedState again;
                if (!fresh.ok() || fresh.restore(saved) != LV2_STATE_SUCCESS ||
                    fresh.save(again) != LV2_STATE_SUCCESS) {
                    failure = where(b) + "a fresh instance did not restore and save the state";
                    return finish(false);
                }
                ++figures.roundTrips;
                // Maps compare key by key, including bytes, type and flags.
                if (again != saved) {
                    failure = where(b) +
                              "the state round trip is not byte-identical:" + describe(saved, again, urids);
                    return finish(false);
                }
            } else {
                // A state saved earlier comes back into the running instance, between two blocks.
                if (instance.restore(earlier) != LV2_STATE_SUCCESS) {
                    failure = where(b) + "a state saved earlier did not restore";
                    return finish(false);
                }
                ++figures.restores;
                figures.workRuns += instance.work();
            }
            // The next restore therefore uses a state saved at an earlier state test.
            earlier = std::move(saved);
        }
    }
    return finish(true);
}
