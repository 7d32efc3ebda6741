/*
 * Keeps the parameters that register through addParameter in call order and serves them by index,
 * while the ones the constructor makes are kept alive in a separate list. Update batches only move
 * a depth counter, which a harness reads to check that every begin had its end.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "framework/FloatPluginParameter.h"
#include "framework/GenericParameterOwner.h"

// A small parameter owner for the harnesses: n continuous parameters (range -1000 to 1000),
// built once and reused by every input.
class FuzzParameters : public GenericParameterOwner {
public:
    explicit FuzzParameters(int count) {
        for (int i = 0; i < count; ++i) {
            owned_.push_back(std::make_unique<FloatPluginParameter>(this, "P" + std::to_string(i)));
            // The third setRange value differs per parameter: 0 for P0, 3 for P3.
            owned_.back()->setRange(-1000.0f, 1000.0f, float(i));
        }
    }
    void beginUpdate() override { ++depth_; }
    void endUpdate() override { --depth_; }
    AbstractPluginParameter* getParameter(int index) override {
        // Out-of-range indices give null: with 16 registered, both -1 and 16 do.
        return index >= 0 && index < int(params_.size()) ? params_[std::size_t(index)] : nullptr;
    }
    int groupIndex() override { return 0; }
    int getParameterCount() override { return int(params_.size()); }
    void parameterChanged(int, float, int) override {}
    int addParameter(AbstractPluginParameter* p) override {
        params_.push_back(p);
        return int(params_.size()) - 1;
    }
    int registerGroup(const std::string&) override { return 0; }
    int depth() const { return depth_; }

private:
    std::vector<AbstractPluginParameter*> params_;
    std::vector<std::unique_ptr<FloatPluginParameter>> owned_;
    int depth_ = 0;
};
