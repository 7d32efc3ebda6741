/*
 * Loads the plug-in library through its exported entry points and acts as the host around it. The
 * factory's instance is kept as three interface pointers to one object and released with it. The
 * stream, parameter queues, event list and handler live in the test's own scope and ignore
 * reference counts. Before a process call, the test fills the input changes and events of its
 * buffers. Afterwards it reads the output changes back with find and clears them. All capacity is
 * set up when these objects are constructed.
 */
#pragma once

// A small VST3 host for tests: loads the bundle's library as hosts do (dlopen, ModuleEntry,
// GetPluginFactory), and gives the plug-in the objects a process call carries: a byte stream for
// state, parameter changes and an event list of fixed capacity (nothing of ours allocates while the
// plug-in processes), and a component handler that counts what it is told.
#include <dlfcn.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "host/vst3/sdk/Vst3Controller.h"

namespace vst3test {

using namespace vst3;

// An object of the test that lives on the stack: references are not counted.
template <typename Interface>
class Unowned : public Interface {
public:
    tresult queryInterface(const TUID iid, void** object) override {
        // Answers only for FUnknown and the one interface implemented; any other request gets null
        // and kNoInterface.
        if (FUnknown::iid == iid || Interface::iid == iid) {
            *object = this;
            return kResultOk;
        }
        *object = nullptr;
        return kNoInterface;
    }
    // The counts are fixed at 1 and no release frees anything, so the plug-in must not keep these
    // objects past the test scope that owns them.
    uint32_t addRef() override { return 1; }
    uint32_t release() override { return 1; }
};

class Module {
public:
    explicit Module(const std::string& path) {
        // RTLD_NOW resolves every symbol at load, so a missing one fails here. RTLD_LOCAL keeps
        // the library's symbols out of the global namespace.
        handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle_) {
            error_ = dlerror();
            return;
        }
        auto entry = reinterpret_cast<bool (*)(void*)>(dlsym(handle_, "ModuleEntry"));
        auto get = reinterpret_cast<IPluginFactory* (*)()>(dlsym(handle_, "GetPluginFactory"));
        exit_ = reinterpret_cast<bool (*)()>(dlsym(handle_, "ModuleExit"));
        // ModuleExit is required as well, and ModuleEntry gets the library handle. If any of them
        // is missing, or the entry fails, factory stays null and error says why.
        if (!entry || !get || !exit_ || !entry(handle_)) {
            error_ = "the library lacks an entry point or its start failed";
            return;
        }
        factory_ = get();
    }
    ~Module() {
        // The factory is released before ModuleExit runs.
        if (factory_) factory_->release();
        if (exit_) exit_();
        // The library stays loaded: its instances' threads and process-wide objects end with the
        // test program, as hosts commonly keep plug-in libraries until they quit.
    }
    IPluginFactory* factory() const { return factory_; }
    const std::string& error() const { return error_; }

private:
    void* handle_ = nullptr;
    bool (*exit_)() = nullptr;
    IPluginFactory* factory_ = nullptr;
    std::string error_;
};

class MemoryStream : public Unowned<IBStream> {
public:
    tresult read(void* buffer, int32_t bytes, int32_t* read) override {
        // Copies what remains from the position, at most the request. With 10 bytes at position 8,
        // a request of 4 reads 2; at the end, or for a negative request, it reads 0. It still
        // returns kResultOk either way, so a reader sees a short count, not an error.
        int32_t n = std::max(0, std::min<int32_t>(bytes, static_cast<int32_t>(data.size() - position)));
        std::memcpy(buffer, data.data() + position, static_cast<std::size_t>(n));
        position += static_cast<std::size_t>(n);
        if (read) *read = n;
        return kResultOk;
    }
    tresult write(void* buffer, int32_t bytes, int32_t* written) override {
        if (bytes < 0) return kInvalidArgument;
        // Overwrites from the position and grows the string for whatever runs past the end. With
        // 10 bytes at position 8, writing 4 replaces 2 and leaves 12 bytes.
        data.replace(position, std::min(data.size() - position, std::size_t(bytes)), static_cast<char*>(buffer),
                     static_cast<std::size_t>(bytes));
        position += static_cast<std::size_t>(bytes);
        if (written) *written = bytes;
        return kResultOk;
    }
    tresult seek(int64_t to, int32_t mode, int64_t* result) override {
        // Any mode other than kSeekSet or kSeekCur counts from the end. The target must stay
        // within 0 and the data's size.
        int64_t base = mode == kSeekSet ? 0 : mode == kSeekCur ? int64_t(position) : int64_t(data.size());
        if (base + to < 0 || base + to > int64_t(data.size())) return kInvalidArgument;
        position = static_cast<std::size_t>(base + to);
        if (result) *result = int64_t(position);
        return kResultOk;
    }
    tresult tell(int64_t* at) override {
        if (at) *at = int64_t(position);
        return kResultOk;
    }

    std::string data;
    std::size_t position = 0;
};

class ValueQueue : public Unowned<IParamValueQueue> {
public:
    ParamID getParameterId() override { return id; }
    int32_t getPointCount() override { return count; }
    tresult getPoint(int32_t index, int32_t& offset, ParamValue& value) override {
        if (index < 0 || index >= count) return kInvalidArgument;
        offset = points[std::size_t(index)].first;
        value = points[std::size_t(index)].second;
        return kResultOk;
    }
    tresult addPoint(int32_t offset, ParamValue value, int32_t& index) override {
        // Holds at most 16 points; when full, it returns kResultFalse and leaves the index
        // unchanged.
        if (count == int32_t(points.size())) return kResultFalse;
        index = count;
        points[std::size_t(count++)] = {offset, value};
        return kResultOk;
    }

    ParamID id = 0;
    int32_t count = 0;
    std::array<std::pair<int32_t, double>, 16> points{};
};

class ParameterChanges : public Unowned<IParameterChanges> {
public:
    int32_t getParameterCount() override { return count; }
    IParamValueQueue* getParameterData(int32_t index) override {
        return index >= 0 && index < count ? &queues[std::size_t(index)] : nullptr;
    }
    IParamValueQueue* addParameterData(const ParamID& id, int32_t& index) override {
        // One queue per parameter: a repeated identifier gets its existing queue back with its
        // points kept.
        for (int32_t i = 0; i < count; ++i)
            if (queues[std::size_t(i)].id == id) {
                index = i;
                return &queues[std::size_t(i)];
            }
        // All 4096 queues are made up front, so adding one only reuses a slot and resets its point
        // count. nullptr means every slot is taken.
        if (count == int32_t(queues.size())) return nullptr;
        index = count;
        ValueQueue& q = queues[std::size_t(count++)];
        q.id = id;
        q.count = 0;
        return &q;
    }
    // For the test's own use, outside process.
    void add(ParamID id, int32_t offset, double value) {
        int32_t index;
        // index is overwritten by addPoint with the point's position; the caller reads neither.
        addParameterData(id, index)->addPoint(offset, value, index);
    }
    const ValueQueue* find(ParamID id) const {
        for (int32_t i = 0; i < count; ++i)
            if (queues[std::size_t(i)].id == id) return &queues[std::size_t(i)];
        return nullptr;
    }
    // Only the count is reset. The slots keep their contents until addParameterData reuses them.
    void clear() { count = 0; }

    int32_t count = 0;
    std::vector<ValueQueue> queues = std::vector<ValueQueue>(4096);  // made before any process call
};

class EventList : public Unowned<IEventList> {
public:
    int32_t getEventCount() override { return count; }
    tresult getEvent(int32_t index, Event& e) override {
        if (index < 0 || index >= count) return kInvalidArgument;
        e = events[std::size_t(index)];
        return kResultOk;
    }
    tresult addEvent(Event& e) override {
        // A fixed array of 64 events; when full, it returns kResultFalse and stores nothing.
        if (count == int32_t(events.size())) return kResultFalse;
        events[std::size_t(count++)] = e;
        return kResultOk;
    }

    int32_t count = 0;
    std::array<Event, 64> events{};
};

class Handler : public Unowned<IComponentHandler> {
public:
    tresult beginEdit(ParamID) override { return kResultOk; }
    tresult performEdit(ParamID, ParamValue) override { return kResultOk; }
    tresult endEdit(ParamID) override { return kResultOk; }
    tresult restartComponent(int32_t flags) override {
        // Flags are ORed together, so a test can check whether a restart kind was requested at any
        // point since the handler was made.
        restarts |= flags;
        return kResultOk;
    }
    int32_t restarts = 0;
};

// One instance of the plug-in's class with the interfaces a host uses, released with the object.
struct Instance {
    IComponent* component = nullptr;
    IAudioProcessor* processor = nullptr;
    IEditController* controller = nullptr;

    Instance() = default;
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;
    ~Instance() {
        // Each pointer holds its own reference from creation or queryInterface. The component is
        // terminated before its last reference goes.
        if (controller) controller->release();
        if (processor) processor->release();
        if (component) {
            component->terminate();
            component->release();
        }
    }
};

}  // namespace vst3test
