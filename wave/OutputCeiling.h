#pragma once

#include "wave/Producer.h"

namespace wave {

// The last node of a processed signal: holds every sample within +-ceiling (+24 dBFS unless set
// otherwise), so that no setting, however extreme, hands a host more than that. Samples within the
// ceiling pass bit for bit; a constant block passes by pointer.
class OutputCeiling : public Filter {
public:
    static constexpr float kDefaultCeiling = 15.848932f;  // +24 dBFS

    explicit OutputCeiling(Environment& environment) : Filter(environment) {}

    void setCeiling(float ceiling) { ceiling_ = ceiling; }
    float ceiling() const { return ceiling_; }

    // [audio] Never blocks or allocates.
    void filter(const float* input, SampleBuffer& output, int count, int flags) override;

private:
    float ceiling_ = kDefaultCeiling;
};

}  // namespace wave
