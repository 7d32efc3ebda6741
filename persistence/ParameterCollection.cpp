/*
 * Builds a position-ordered parameter list and turns it into preset bytes. serialize writes the
 * header, the count and one float32 per position, and saveToFile passes those bytes to the atomic
 * writer. captureValues, applyValues and matches work on value lists in that same order.
 */
#include "persistence/ParameterCollection.h"

#include <cmath>
#include <sstream>

#include "core/FloatEpsilon.h"
#include "persistence/AtomicFile.h"
#include "streams/BinaryDataWriter.h"

void ParameterCollection::addRange(int first, int count) {
    // Null parameters are skipped, so later ones move up a position; a count of zero or less adds
    // nothing.
    for (int i = first; i < first + count; ++i)
        if (AbstractPluginParameter* p = owner_.getParameter(i)) parameters_.push_back(p);
}

std::string ParameterCollection::serialize(int version) const {
    return serialize(version, captureValues());
}

std::string ParameterCollection::serialize(int version, const std::vector<float>& values) const {
    std::ostringstream out;
    BinaryDataWriter writer(out);
    writer.writeHeader(tag_, version);
    writer.writeInt32(size());
    for (std::size_t i = 0; i < parameters_.size(); ++i)
        writer.writeFloat32(i < values.size() ? values[i] : parameters_[i]->defaultValue());
    return out.str();
}

bool ParameterCollection::saveToFile(const std::string& path, int version) const {
    return writeFileAtomically(path, serialize(version));
}

std::vector<float> ParameterCollection::captureValues() const {
    std::vector<float> values;
    values.reserve(parameters_.size());
    for (AbstractPluginParameter* p : parameters_) values.push_back(p->value());
    return values;
}

void ParameterCollection::applyValues(const std::vector<float>& values) const {
    std::size_t n = std::min(values.size(), parameters_.size());
    for (std::size_t i = 0; i < n; ++i) parameters_[i]->setValue(values[i], ExactValue);
}

bool ParameterCollection::matches(const std::vector<float>& values) const {
    if (values.size() != parameters_.size()) return false;
    for (std::size_t i = 0; i < values.size(); ++i)
        if (!(std::fabs(parameters_[i]->value() - values[i]) <= kFloatEpsilon)) return false;
    return true;
}
