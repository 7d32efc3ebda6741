/*
 * Checks that the plug-in's LV2 state survives save and restore in three ways: through lilv with
 * the installed bundle, through the plug-in's own state interface with hand-written store and
 * retrieve callbacks, and from state files holding preset bytes of older versions. Hosted
 * instantiates the plug-in through lilv, gives each port a buffer it owns, and saves state with a
 * callback that reads port values by symbol. The tests set its world_ and floatType before they
 * call index or save. olderPreset builds preset bytes for a given tag and version, and stateFile
 * wraps them in a Turtle state file that Lv2Bundle restores, so the result can be compared with
 * what the plug-in's file loader gives for the same bytes.
 */
#include <gtest/gtest.h>
#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "ExternalHosts.h"
#include "Lv2Bundle.h"
#include "TemporaryFolder.h"
#include "framework/Tapers.h"
#include "host/lv2/Lv2Plugin.h"
#include "host/lv2/Lv2Turtle.h"
#include "product/LorimaneProductPlugin.h"
#include "product/ProductPlugin.h"
#include "tests/persistence/OldPresetWriter.h"

namespace fs = std::filesystem;

namespace {

// An instance with every port connected to buffers of its own, as a host runs it.
struct Hosted {
    // Instantiates at 48 kHz. Ports 0 to 5 get 64-sample audio buffers, the event port gets null,
    // and every other port reads its entry in values.
    Hosted(const LilvPlugin* plugin, TestUrids& urids) : plugin(plugin) {
        instance = lilv_plugin_instantiate(plugin, 48000.0, urids.features);
        uint32_t ports = lilv_plugin_get_num_ports(plugin);
        values.assign(ports, 0.0f);
        // Fills values with each port's default, so the controls start where a fresh host would
        // put them; the minimum and maximum arrays are not wanted.
        lilv_plugin_get_port_ranges_float(plugin, nullptr, nullptr, values.data());
        audio.assign(6, std::vector<float>(64, 0.0f));
        for (uint32_t p = 0; p < ports; ++p) {
            void* data = &values[p];
            if (p < 6) data = audio[p].data();
            if (p == Lv2Plugin::kEvents) data = nullptr;
            lilv_instance_connect_port(instance, p, data);
        }
        lilv_instance_activate(instance);
    }
    ~Hosted() {
        lilv_instance_deactivate(instance);
        lilv_instance_free(instance);
    }
    // Captures the instance's state with the port-value callback below, serialises it to Turtle
    // under a fixed subject URI and keeps the LilvState in last. The caller frees it.
    std::string save(LilvWorld* world, TestUrids& urids) {
        LilvState* state = lilv_state_new_from_instance(
            plugin, instance, &urids.map, nullptr, nullptr, nullptr, nullptr,
            [](const char* symbol, void* self, uint32_t* size, uint32_t* type) -> const void* {
                auto* h = static_cast<Hosted*>(self);
                int index = h->index(symbol);
                // The returned pointer must outlive the lambda, so the value lives in a static
                // that each call overwrites.
                static float value;
                // A symbol with no port on the plug-in contributes no value to the state.
                if (index < 0) return nullptr;
                value = h->values[index];
                *size = sizeof(float);
                *type = h->floatType;
                return &value;
            },
            this, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, nullptr);
        char* text =
            lilv_state_to_string(world, &urids.map, &urids.unmap, state, "urn:lorimane:test-state", nullptr);
        // A failed serialisation gives an empty string rather than a null pointer.
        std::string result = text ? text : "";
        lilv_free(text);
        last = state;
        return result;
    }
    // Port index of a symbol through the world in world_, or -1 when the plug-in has no such port.
    int index(const char* symbol) {
        LilvNode* s = lilv_new_string(world_, symbol);
        const LilvPort* port = lilv_plugin_get_port_by_symbol(plugin, s);
        lilv_node_free(s);
        return port ? static_cast<int>(lilv_port_get_index(plugin, port)) : -1;
    }
    const LilvPlugin* plugin;
    LilvInstance* instance;
    std::vector<float> values;
    std::vector<std::vector<float>> audio;
    LV2_URID floatType = 0;
    LilvWorld* world_ = nullptr;
    LilvState* last = nullptr;
};

}  // namespace

TEST(Lv2State, SaveRestoreSaveGivesTheSameStateThroughLilv) {
    LORIMANE_SKIP_WITHOUT_EXTERNAL_HOSTS();
    // The path must be set before lilv_world_load_all, or the world would not find this build's
    // bundle.
    setenv("LV2_PATH", LORIMANE_LV2_PATH, 1);
    TestUrids urids;
    LilvWorld* world = lilv_world_new();
    lilv_world_load_all(world);
    LilvNode* uri = lilv_new_uri(world, lv2turtle::kPluginUri);
    const LilvPlugin* plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), uri);
    lilv_node_free(uri);
    ASSERT_NE(plugin, nullptr);

    std::string first, second;
    {
        Hosted a(plugin, urids);
        a.world_ = world;
        a.floatType = urids.map.map(urids.map.handle, LV2_ATOM__Float);
        a.values[a.index("delay_l_time")] = 421.0f;
        a.values[a.index("delay_l_feedback")] = 0.375f;
        // One block of 64 frames, matching the audio buffers, so the plug-in takes up the changed
        // controls before the state is taken.
        lilv_instance_run(a.instance, 64);
        first = a.save(world, urids);
        // The plug-in's own preset property must be in the saved text; on failure the first 400
        // characters show what was saved instead.
        ASSERT_NE(first.find("preset"), std::string::npos) << first.substr(0, 400);

        Hosted b(plugin, urids);
        b.world_ = world;
        b.floatType = a.floatType;
        // Restores a's state into a second instance, writing port values through b's callback.
        // Running and saving b must then give the same text, so nothing is lost or changed in the
        // round trip.
        lilv_state_restore(
            a.last, b.instance,
            [](const char* symbol, void* self, const void* value, uint32_t size, uint32_t) {
                auto* h = static_cast<Hosted*>(self);
                int index = h->index(symbol);
                if (index >= 0 && size == sizeof(float)) h->values[index] = *static_cast<const float*>(value);
            },
            &b, 0, nullptr);
        lilv_instance_run(b.instance, 64);
        second = b.save(world, urids);
        // The states are freed inside the block, before a and b deactivate and free their
        // instances at its end.
        lilv_state_free(b.last);
        lilv_state_free(a.last);
    }
    EXPECT_EQ(first, second);
    lilv_world_free(world);
}

TEST(Lv2State, AStateThatCannotBeReadChangesNothing) {
    TestUrids urids;
    Lv2Plugin::setPluginFactory(&makeProductPlugin);
    std::string error;
    auto lv2 = Lv2Plugin::create(48000.0, urids.features, error);
    ASSERT_TRUE(lv2) << error;
    AbstractPluginParameter& time = *lv2->plugin().getParameter(0);
    time.setValue(time.normalizedToPlain(0.3f), 0);

    // An in-memory host store keyed by URID, each entry holding the bytes and their type.
    struct Store {
        std::map<uint32_t, std::pair<std::string, uint32_t>> values;
    } store;
    auto storeFn = [](LV2_State_Handle h, uint32_t key, const void* value, size_t size, uint32_t type,
                      uint32_t) {
        static_cast<Store*>(h)->values[key] = {std::string(static_cast<const char*>(value), size), type};
        return LV2_STATE_SUCCESS;
    };
    auto retrieveFn = [](LV2_State_Handle h, uint32_t key, size_t* size, uint32_t* type,
                         uint32_t* flags) -> const void* {
        auto& values = static_cast<Store*>(h)->values;
        auto it = values.find(key);
        if (it == values.end()) return nullptr;
        *size = it->second.first.size();
        *type = it->second.second;
        *flags = 0;
        return it->second.first.data();
    };
    // The state is saved with Time at 0.3 (normalised); Time is then moved to 0.6 so that any
    // restore would show in its value.
    ASSERT_EQ(lv2->saveState(storeFn, &store), LV2_STATE_SUCCESS);
    float changed = time.normalizedToPlain(0.6f);
    time.setValue(changed, 0);
    // Cut the preset bytes short: refused, and the value stays where it is.
    for (auto& [key, value] : store.values)
        if (value.first.size() > 16) value.first.resize(value.first.size() / 2);
    EXPECT_NE(lv2->restoreState(retrieveFn, &store), LV2_STATE_SUCCESS);
    EXPECT_FLOAT_EQ(time.value(), changed);
    // An empty store has no preset property at all, which gives a different status from the
    // refused bytes above.
    EXPECT_EQ(lv2->restoreState(retrieveFn, &(store = Store{})), LV2_STATE_ERR_NO_PROPERTY);
}

// A state saved by the build before the control ports were reordered: port values by symbol and the
// plug-in's own bytes. Every port it names still exists, and the plug-in comes back with the values
// those ports showed.
TEST(Lv2State, AStateSavedBeforeThePortOrderChangedRestoresTheSameValues) {
    Lv2Bundle bundle;
    ASSERT_NE(bundle.plugin(), nullptr);
    TestUrids urids;
    auto lv2 = productInstance(urids);
    ASSERT_TRUE(lv2);
    std::map<std::string, float> saved =
        bundle.restore(std::string(LORIMANE_LV2_FIXTURES) + "/state-before-reorder/state.ttl", *lv2, urids);
    ASSERT_FALSE(saved.empty());

    std::map<std::string, uint32_t> indices = bundle.indices();
    // Every symbol in the old state is still a port of the bundle, and every control input port
    // appears in the old state.
    for (const auto& [symbol, value] : saved) EXPECT_TRUE(indices.count(symbol)) << symbol;
    for (const BundlePort& port : bundle.ports())
        if (port.controlInput) {
            EXPECT_TRUE(saved.count(port.symbol)) << port.symbol;
        }

    std::map<std::string, float> restored = parameterPortValues(lv2->plugin());
    for (const auto& [symbol, value] : restored)
        EXPECT_NEAR(value, saved.at(symbol), 1e-5f * std::max(1.0f, std::fabs(value))) << symbol;
    // What the state was saved with: early and late controls, selectors among them.
    struct Case {
        const char* symbol;
        float value;
    };
    for (Case c :
         {Case{"delay_l_time", 421.0f}, Case{"filter_1_response", 2.0f}, Case{"xlfo_2_step_4_value", -0.5f},
          Case{"eg_5_attack", 1.25f}, Case{"slot_3_level", 0.625f}, Case{"slot_3_source", 4.0f},
          Case{"num_active_slots", 3.0f}, Case{"dry_enabled", 0.0f}})
        EXPECT_NEAR(restored[c.symbol], c.value, 1e-4f) << c.symbol;
}

namespace {

// A state file as hosts save them, holding the given preset bytes under the plug-in's key.
std::string stateFile(const fs::path& dir, const std::string& bytes) {
    // Writes a preset with the bytes as base64 under the plug-in's preset key and the name
    // "Restored", and returns the file's path.
    fs::create_directories(dir);
    std::ofstream(dir / "state.ttl") << "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n@prefix pset: "
                                        "<http://lv2plug.in/ns/ext/presets#> .\n"
                                     << "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n@prefix xsd: "
                                        "<http://www.w3.org/2001/XMLSchema#> .\n"
                                     << "<> a pset:Preset ;\n    lv2:appliesTo <" << lv2turtle::kPluginUri
                                     << "> ;\n    state:state [\n"
                                     << "        <" << lv2turtle::stateKey("preset") << "> \""
                                     << lv2turtle::base64(bytes) << "\"^^xsd:base64Binary ;\n"
                                     << "        <" << lv2turtle::stateKey("presetName")
                                     << "> \"Restored\"\n    ] .\n";
    return (dir / "state.ttl").string();
}

// The current value of every parameter, in parameter order.
std::vector<float> valuesOf(GenericPlugin& plugin) {
    std::vector<float> values;
    for (int i = 0; i < plugin.getParameterCount(); ++i) values.push_back(plugin.getParameter(i)->value());
    return values;
}

// The preset bytes of one version for the product: every value its default, active envelope follower
// 1 with two slots from it, one to the first delay's Feedback (which versions 3 and 4 stored at twice
// the level it means now) and one to the first delay's Time.
std::string olderPreset(LorimaneProductPlugin& plugin, const std::string& tag, int version) {
    // A version 3 preset has no freeze parameter, so it holds one value fewer than the plug-in has
    // parameters.
    const int count = plugin.getParameterCount(), freeze = plugin.delayFreeze.index();
    OldPresetWriter writer(tag, version, version == 3 ? count - 1 : count);
    // Parameters after freeze move one place down in version 3. For example, if freeze were index
    // 40, parameter 41 would be written at position 40.
    auto position = [&](int index) { return version == 3 && index > freeze ? index - 1 : index; };
    for (int i = 0; i < count; ++i)
        if (i != freeze || version != 3) writer.at(position(i), plugin.getParameter(i)->defaultValue());
    ModulationSlotParameterSet& first = plugin.slots.slotSet(0);
    ModulationSlotParameterSet& second = plugin.slots.slotSet(1);
    writer.at(position(plugin.efs.numActiveParameter().index()), 1.0f);
    writer.at(position(plugin.slots.numActiveParameter().index()), 2.0f);
    writer.at(position(first.source.index()), 21.0f).at(position(first.target.index()), 3.0f);
    writer.at(position(first.level.index()), 0.8f);
    writer.at(position(second.source.index()), 21.0f).at(position(second.target.index()), 1.0f);
    writer.at(position(second.level.index()), 0.8f);
    return writer.bytes();
}

}  // namespace

// A host's saved state is read the way a preset file is: through lilv, a version 3 or 4 state gets
// the conversions a preset file of that version gets (the envelope follower's feedback slot at half
// its level), value for value as the file loader gives them, and a state the file loader refuses
// (an unknown version, a wrong tag, a file cut short) is refused with nothing changed.
TEST(Lv2State, AStateIsReadAsAPresetFileOfItsVersionIs) {
    Lv2Bundle bundle;
    ASSERT_NE(bundle.plugin(), nullptr);
    TestUrids urids;
    TemporaryFolder folder;
    struct Case {
        const char* tag;
        int version;
        bool accepted;
        // Expected ratio of the first slot's tapered level to the stored level: 0.5 for versions 3
        // and 4, 1 for version 5.
        float firstSlotScale;  // of the engine level stored, after the load
    };
    for (Case c : {Case{"BLms", 5, true, 1.0f}, Case{"BLms", 4, true, 0.5f}, Case{"BLms", 3, true, 0.5f},
                   Case{"BLms", 0, false, 0}, Case{"BLms", 6, false, 0}, Case{"BLms", 99, false, 0},
                   Case{"BLor", 5, false, 0}, Case{"XXXX", 4, false, 0}}) {
        // Each case's failures are labelled with its tag and version.
        SCOPED_TRACE(std::string(c.tag) + " version " + std::to_string(c.version));
        auto lv2 = productInstance(urids);
        ASSERT_TRUE(lv2);
        auto& plugin = dynamic_cast<LorimaneProductPlugin&>(lv2->plugin());
        const std::string bytes = olderPreset(plugin, c.tag, c.version);
        // A value unlike the preset's defaults, so that a refused state can be seen to change
        // nothing.
        plugin.wetLevel.setValue(0.3f, 0);
        const std::vector<float> before = valuesOf(plugin);
        const std::string name = plugin.presetState().record().name;

        // Each case writes into its own folder, for example "BLms4".
        const fs::path dir = folder.path() / (std::string(c.tag) + std::to_string(c.version));
        bundle.restore(stateFile(dir, bytes), *lv2, urids);
        if (!c.accepted) {
            EXPECT_EQ(valuesOf(plugin), before);
            EXPECT_EQ(plugin.presetState().record().name, name);
            continue;
        }
        // The expected levels are compared after the taper. For version 4, slot 0 must come out at
        // half of tapers::level(0.8), while slot 1 keeps the full tapered level.
        const float stored = tapers::level(0.8f);
        EXPECT_NEAR(tapers::level(plugin.slots.slotSet(0).level.value()), c.firstSlotScale * stored, 1e-5f);
        EXPECT_NEAR(tapers::level(plugin.slots.slotSet(1).level.value()), stored,
                    1e-5f);  // to the Time: kept
        EXPECT_EQ(plugin.presetState().record().name, "Restored");

        // The preset file of the same bytes, loaded by the plug-in's file loader.
        auto reference = makeProductPlugin();
        const std::string path = (dir / "same.bxp").string();
        std::ofstream(path, std::ios::binary) << bytes;
        // The reference plug-in loads the same bytes from a file; an accepted state must leave
        // every parameter equal to the file loader's result.
        ASSERT_TRUE(reference->loadPreset({"same", path}));
        EXPECT_EQ(valuesOf(plugin), valuesOf(*reference));
    }

    // The state interface answers a refusal with a failure status.
    auto lv2 = productInstance(urids);
    auto& plugin = dynamic_cast<LorimaneProductPlugin&>(lv2->plugin());
    // Holds a single property: only the preset key is answered, as a chunk.
    struct Store {
        std::string bytes;
        LV2_URID key, type;
    } store{olderPreset(plugin, "BLms", 6),
            urids.map.map(urids.map.handle, lv2turtle::stateKey("preset").c_str()),
            urids.map.map(urids.map.handle, LV2_ATOM__Chunk)};
    auto retrieve = [](LV2_State_Handle h, uint32_t key, size_t* size, uint32_t* type,
                       uint32_t* flags) -> const void* {
        auto* s = static_cast<Store*>(h);
        if (key != s->key) return nullptr;
        *size = s->bytes.size();
        *type = s->type;
        *flags = 0;
        return s->bytes.data();
    };
    // Version 6 bytes are refused with LV2_STATE_ERR_UNKNOWN. The same instance then accepts
    // version 4 bytes, so the refusal left it able to restore.
    EXPECT_EQ(lv2->restoreState(retrieve, &store), LV2_STATE_ERR_UNKNOWN);
    store.bytes = olderPreset(plugin, "BLms", 4);
    EXPECT_EQ(lv2->restoreState(retrieve, &store), LV2_STATE_SUCCESS);
}
