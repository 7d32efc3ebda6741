// The delay's own older layouts (versions 1 to 4 with their conversions and slot remapping) on the
// real plug-in: every input starts from the same state, and the loader must neither crash nor leave
// an update batch open, whatever the bytes.

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "persistence/OlderPresetLoader.h"
#include "persistence/TemporaryHome.h"
#include "product/LorimaneProductPlugin.h"
#include "streams/BinaryDataReader.h"

namespace {
// The plug-in reads settings and presets at construction: give it an empty home of its own.
LorimaneProductPlugin& plugin() {
    static TemporaryHome home("lorimane-fuzz", {.createFolders = true});
    if (!home.ok()) std::abort();
    static LorimaneProductPlugin* instance = new LorimaneProductPlugin;  // lives for the whole run
    return *instance;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    LorimaneProductPlugin& p = plugin();
    static LorimanePresetFormats formats(p, p, {&p.xlfos, &p.egs, &p.midiSources});
    static const std::vector<float> start = p.presets().allParameters().captureValues();
    p.presets().allParameters().applyValues(start);
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    BinaryDataReader reader(in);
    OlderPresetLoader(p, "BLms", formats).load(reader, -1);
    for (int i = 0; i < p.getParameterCount(); ++i) {
        AbstractPluginParameter* q = p.getParameter(i);
        if (!(q->value() >= q->minValue() && q->value() <= q->maxValue())) std::abort();  // also NaN
    }
    return 0;
}
