/*
 * Feeds preset values by position into one collection's parameters: position i is
 * collection_.at(i), and valueCount gives the number of positions.
 */
#pragma once

#include "persistence/ParameterCollection.h"
#include "persistence/PresetLoader.h"

// Loads a component preset into the parameters of one section's collection. UI thread.
class CollectionPresetLoader : public PresetLoader {
public:
    CollectionPresetLoader(ParameterCollection& collection, std::string tag)
        : PresetLoader(collection.owner(), std::move(tag)), collection_(collection) {}

protected:
    int valueCount() override { return collection_.size(); }
    void resetValue(int position) override {
        AbstractPluginParameter* p = collection_.at(position);
        p->setValue(p->defaultValue(), 0);
    }
    // Loaded values use ExactValue; resets use flag 0.
    void applyValue(int position, float value) override { collection_.at(position)->setValue(value, ExactValue); }

private:
    ParameterCollection& collection_;
};
