#pragma once

#include <atomic>
#include <string>

#include "framework/GenericParameterOwner.h"

// Root of all automatable parameters. A parameter keeps its value in plain units and converts it to
// and from normalised values, display values, text and engine values. Values cross these operations
// as floats; indexed parameters pass their index as a float.
class AbstractPluginParameter {
public:
    enum Kind { Continuous = 0, Indexed = 1 };

    // Registers with the owner, which assigns the global index.
    AbstractPluginParameter(GenericParameterOwner* owner, std::string name, int kind)
        : name_(std::move(name)), owner_(owner), kind_(kind) {
        index_ = owner_ ? owner_->addParameter(this) : -1;
    }
    virtual ~AbstractPluginParameter() = default;
    AbstractPluginParameter(const AbstractPluginParameter&) = delete;
    AbstractPluginParameter& operator=(const AbstractPluginParameter&) = delete;

    virtual float displayToPlain(float display) const { return display; }
    virtual float plainToDisplay(float plain) const { return plain; }
    virtual float plainToNormalized(float plain) const = 0;
    virtual float plainToHostNormalized(float plain, int /*stepKey*/) const { return plainToNormalized(plain); }
    virtual float normalizedToPlain(float normalized) const = 0;
    // False, with the current value written out, when the text cannot be read.
    virtual bool textToPlain(const std::string& /*text*/, float& plain) const {
        plain = value();
        return false;
    }
    virtual bool hostNormalizedToPlain(float normalized, int /*stepKey*/, float& plain) const {
        plain = normalizedToPlain(normalized);
        return true;
    }
    virtual std::string plainToText(float plain) const = 0;
    virtual float defaultValue() const = 0;
    virtual int valueForKey(int /*key*/) const { return -1; }
    virtual float maxValue() const = 0;
    virtual float minValue() const = 0;
    virtual float value() const = 0;
    // [any], [audio] included (MIDI learn, LV2 control ports).
    virtual void setValue(float plain, int flags) = 0;
    virtual bool isNumeric() const = 0;
    // [audio] While the owner drains its parameter queue.
    virtual void applyToEngine(float /*plain*/) {}

    bool automatable() const { return automatable_; }
    // [any] Hosts and the editor read names at any time, while another thread may switch them; both
    // names are built before the plug-in is shared, so a reader always holds a whole string.
    const std::string& name() const {
        return useAlternateName_.load(std::memory_order_acquire) ? alternateName_ : name_;
    }
    // [construction] Before the plug-in is shared.
    void setName(std::string name) { name_ = std::move(name); }
    // [construction] A second name that a setting switches to (a delay's channel letter).
    void setAlternateName(std::string name) { alternateName_ = std::move(name); }
    // [any] Without allocating; a reader on another thread gets one name or the other.
    void useAlternateName(bool use) {
        useAlternateName_.store(use && !alternateName_.empty(), std::memory_order_release);
    }
    int index() const { return index_; }
    const std::string& helpText() const { return helpText_; }
    void setHelpText(std::string text) { helpText_ = std::move(text); }
    GenericParameterOwner* owner() const { return owner_; }
    int kind() const { return kind_; }

protected:
    bool automatable_ = true;
    std::string name_;
    std::string alternateName_;
    std::atomic<bool> useAlternateName_{false};
    int index_;
    std::string helpText_;
    GenericParameterOwner* owner_;
    int kind_;
};
