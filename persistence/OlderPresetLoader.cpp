/*
 * Connects the loader's hooks to OlderPresetFormats for versions 1 to 4. expectedTag and
 * acceptsVersion ask the formats for the version's layout, and acceptsVersion turns its positions
 * into entries. prepareLoad resets every parameter and the captures before the values are applied,
 * and finishLoad hands the captures back for conversion.
 */
#include "persistence/OlderPresetLoader.h"

std::string OlderPresetLoader::expectedTag(int version) {
    OlderPresetFormats::Layout layout;
    // Outside the older range, or for a version the formats refuse, the loader's own current tag
    // is expected.
    if (version < kOldestVersion || version > kNewestOlderVersion || !formats_.layout(version, layout))
        return tag_;
    return layout.tag;
}

bool OlderPresetLoader::acceptsVersion(int version) {
    OlderPresetFormats::Layout layout;
    if (version < kOldestVersion || version > kNewestOlderVersion || !formats_.layout(version, layout))
        return false;
    int parameters = target_.getParameterCount();
    int captures = static_cast<int>(captures_.size());
    // The entries are built in a local list and stored only after every position has passed its
    // check, so a refused layout leaves the previous mapping and state untouched.
    std::vector<Entry> entries(layout.positions.size());
    for (std::size_t i = 0; i < layout.positions.size(); ++i) {
        int p = layout.positions[i];
        if (OlderPresetFormats::isCapture(p)) {
            int slot = OlderPresetFormats::captureSlot(p);
            if (slot >= captures) return false;
            // captures_ is sized once at construction, so these pointers into it stay valid for
            // the loader's lifetime.
            entries[i].capture = &captures_[static_cast<std::size_t>(slot)];
        } else if (p != OlderPresetFormats::kDropped) {
            if (p >= parameters) return false;
            entries[i].parameter = target_.getParameter(p);
        }
    }
    entries_ = std::move(entries);
    uncovered_.clear();
    mappedVersion_ = version;
    return true;
}

void OlderPresetLoader::prepareLoad(int version) {
    int n = target_.getParameterCount();
    for (int i = 0; i < n; ++i)
        if (AbstractPluginParameter* p = target_.getParameter(i)) p->setValue(p->defaultValue(), 0);
    std::fill(captures_.begin(), captures_.end(), 0.0f);
    // The formats run after the zeroing, so whatever they seed (version 1's pans) is what the
    // file's values then overwrite or leave.
    formats_.prepareLoad(version, captures_);
}

void OlderPresetLoader::finishLoad(int version) {
    formats_.finishLoad(version, captures_);
}
