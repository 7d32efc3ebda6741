#pragma once

// A small CLAP host for tests: loads the plug-in file as hosts do (dlopen, clap_entry, init, the
// plug-in factory) and gives the plug-in what a host gives: the host object with the parameter and
// state extensions (counting what it is told), event lists of fixed capacity (nothing of ours
// allocates while the plug-in processes) and byte streams for state.
#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "host/clap/sdk/ClapExtensions.h"
#include "host/clap/sdk/ClapPresetDiscovery.h"

namespace claptest {

class Module {
public:
    explicit Module(const std::string& path) {
        handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle_) {
            error_ = dlerror();
            return;
        }
        entry_ = static_cast<const clap::PluginEntry*>(dlsym(handle_, "clap_entry"));
        if (!entry_ || !clap::compatible(entry_->clapVersion) || !entry_->init(path.c_str())) {
            error_ = "the library lacks clap_entry or its start failed";
            entry_ = nullptr;
            return;
        }
        factory_ = static_cast<const clap::PluginFactory*>(entry_->getFactory(clap::kPluginFactoryId));
    }
    ~Module() {
        // The library stays loaded: its instances' threads and process-wide objects end with the
        // test program, as hosts commonly keep plug-in libraries until they quit.
        if (entry_) entry_->deinit();
    }
    const clap::PluginEntry* entry() const { return entry_; }
    const clap::PluginFactory* factory() const { return factory_; }
    const std::string& error() const { return error_; }

private:
    void* handle_ = nullptr;
    const clap::PluginEntry* entry_ = nullptr;
    const clap::PluginFactory* factory_ = nullptr;
    std::string error_;
};

// The host object; counts the calls the plug-in makes to it, from whatever thread.
class Host {
public:
    Host() {
        host_.clapVersion = clap::kVersion;
        host_.hostData = this;
        host_.name = "Lorimane test host";
        host_.vendor = "";
        host_.url = "";
        host_.version = "1.0";
        host_.getExtension = [](const clap::Host* h, const char* id) -> const void* {
            return self(h)->extension(id);
        };
        host_.requestRestart = [](const clap::Host* h) { ++self(h)->restarts; };
        host_.requestProcess = [](const clap::Host*) {};
        host_.requestCallback = [](const clap::Host* h) { ++self(h)->callbacks; };
        params_.rescan = [](const clap::Host* h, uint32_t flags) { self(h)->rescans |= flags; };
        params_.clear = [](const clap::Host*, clap::Id, uint32_t) {};
        params_.requestFlush = [](const clap::Host* h) { ++self(h)->flushRequests; };
        state_.markDirty = [](const clap::Host* h) { ++self(h)->dirtyMarks; };
        presetLoad_.onError = [](const clap::Host* h, uint32_t, const char*, const char*, int32_t, const char*) {
            ++self(h)->presetErrors;
        };
        presetLoad_.loaded = [](const clap::Host* h, uint32_t, const char*, const char*) { ++self(h)->presetsLoaded; };
    }
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    const clap::Host* host() const { return &host_; }

    std::atomic<int> restarts{0}, callbacks{0}, flushRequests{0}, dirtyMarks{0}, presetsLoaded{0}, presetErrors{0};
    std::atomic<uint32_t> rescans{0};

protected:
    virtual const void* extension(const char* id) {
        if (!std::strcmp(id, clap::kExtParams)) return &params_;
        if (!std::strcmp(id, clap::kExtState)) return &state_;
        if (!std::strcmp(id, clap::kExtPresetLoad)) return &presetLoad_;
        return nullptr;
    }

private:
    static Host* self(const clap::Host* h) { return static_cast<Host*>(h->hostData); }

    clap::Host host_{};
    clap::HostParams params_{};
    clap::HostState state_{};
    clap::HostPresetLoad presetLoad_{};
};

// Any of the events a test sends, kept in one slot.
union AnyEvent {
    clap::EventHeader header;
    clap::EventParam param;
    clap::EventNote note;
    clap::EventMidi midi;
};

class InputEvents {
public:
    InputEvents() {
        list_.context = this;
        list_.size = [](const clap::InputEvents* l) { return static_cast<InputEvents*>(l->context)->count; };
        list_.get = [](const clap::InputEvents* l, uint32_t i) -> const clap::EventHeader* {
            auto* self = static_cast<InputEvents*>(l->context);
            return i < self->count ? &self->events[i].header : nullptr;
        };
    }
    InputEvents(const InputEvents&) = delete;
    InputEvents& operator=(const InputEvents&) = delete;

    // For the test's own use, outside process; in time order as hosts send them.
    void param(uint16_t type, clap::Id id, uint32_t time, double value) {
        AnyEvent& e = add();
        e.param = {};
        e.param.header = {sizeof(clap::EventParam), time, clap::kCoreEventSpace, type, 0};
        e.param.paramId = id;
        e.param.noteId = -1;
        e.param.portIndex = e.param.channel = e.param.key = -1;
        e.param.value = value;
    }
    void value(clap::Id id, uint32_t time, double v) { param(clap::kEventParamValue, id, time, v); }
    void modulation(clap::Id id, uint32_t time, double amount) { param(clap::kEventParamMod, id, time, amount); }
    void note(bool on, uint32_t time, int16_t key, double velocity) {
        AnyEvent& e = add();
        e.note = {};
        e.note.header = {sizeof(clap::EventNote), time, clap::kCoreEventSpace,
                         static_cast<uint16_t>(on ? clap::kEventNoteOn : clap::kEventNoteOff), 0};
        e.note.noteId = -1;
        e.note.portIndex = 0;
        e.note.channel = 0;
        e.note.key = key;
        e.note.velocity = velocity;
    }
    void midi(uint32_t time, uint8_t status, uint8_t data1, uint8_t data2) {
        AnyEvent& e = add();
        e.midi = {};
        e.midi.header = {sizeof(clap::EventMidi), time, clap::kCoreEventSpace, clap::kEventMidi, 0};
        e.midi.data[0] = status;
        e.midi.data[1] = data1;
        e.midi.data[2] = data2;
    }
    void clear() { count = 0; }
    const clap::InputEvents* list() const { return &list_; }

    uint32_t count = 0;
    std::array<AnyEvent, 64> events{};

private:
    AnyEvent& add() { return events[count++]; }
    clap::InputEvents list_{};
};

// What the plug-in reports: parameter values and gestures, in order.
class OutputEvents {
public:
    struct Record {
        uint16_t type;
        clap::Id id;
        double value;  // of a value event
    };

    OutputEvents() {
        list_.context = this;
        list_.tryPush = [](const clap::OutputEvents* l, const clap::EventHeader* e) {
            auto* self = static_cast<OutputEvents*>(l->context);
            if (self->count == std::min(self->limit, self->records.size()) || e->spaceId != clap::kCoreEventSpace)
                return false;
            if (e->type == clap::kEventParamValue && e->size == sizeof(clap::EventParam)) {
                auto* v = reinterpret_cast<const clap::EventParam*>(e);
                self->records[self->count++] = {e->type, v->paramId, v->value};
                return true;
            }
            if ((e->type == clap::kEventParamGestureBegin || e->type == clap::kEventParamGestureEnd) &&
                e->size == sizeof(clap::EventParamGesture)) {
                self->records[self->count++] = {e->type, reinterpret_cast<const clap::EventParamGesture*>(e)->paramId, 0};
                return true;
            }
            return false;
        };
    }
    OutputEvents(const OutputEvents&) = delete;
    OutputEvents& operator=(const OutputEvents&) = delete;

    // The value reported for the parameter, null for none.
    const Record* find(clap::Id id) const {
        for (std::size_t i = 0; i < count; ++i)
            if (records[i].type == clap::kEventParamValue && records[i].id == id) return &records[i];
        return nullptr;
    }
    void clear() { count = 0; }
    const clap::OutputEvents* list() const { return &list_; }

    std::size_t count = 0;
    std::size_t limit = SIZE_MAX;  // a host's list that takes no more
    std::vector<Record> records = std::vector<Record>(4096);  // made before any process call

private:
    clap::OutputEvents list_{};
};

// A byte stream the plug-in writes its state to or reads it from; reads come in small pieces, as
// hosts may give them.
struct Stream {
    Stream() {
        out.context = in.context = this;
        out.write = [](const clap::OutputStream* s, const void* buffer, uint64_t size) -> int64_t {
            auto* self = static_cast<Stream*>(s->context);
            self->data.append(static_cast<const char*>(buffer), size);
            return static_cast<int64_t>(size);
        };
        in.read = [](const clap::InputStream* s, void* buffer, uint64_t size) -> int64_t {
            auto* self = static_cast<Stream*>(s->context);
            std::size_t n = std::min<std::size_t>({size, self->data.size() - self->position, 1000});
            std::memcpy(buffer, self->data.data() + self->position, n);
            self->position += n;
            return static_cast<int64_t>(n);
        };
    }
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    std::string data;
    std::size_t position = 0;
    clap::OutputStream out{};
    clap::InputStream in{};
};

// An instance made through the factory, destroyed with the object.
struct Instance {
    const clap::Plugin* plugin = nullptr;
    const clap::PluginParams* params = nullptr;
    const clap::PluginState* state = nullptr;

    Instance() = default;
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;
    ~Instance() {
        if (!plugin) return;
        plugin->stopProcessing(plugin);
        plugin->deactivate(plugin);
        plugin->destroy(plugin);
    }
};

}  // namespace claptest
