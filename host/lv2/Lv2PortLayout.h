#pragma once

#include "host/common/HostParameterOrder.h"

// Where each parameter sits among the plug-in's LV2 control ports: the order every format gives
// hosts, the port of parameters()[k] being the k-th control port.
// Saved states and presets name ports by symbol, never by index, so the order can change between
// versions (with the plug-in's minor version).
class Lv2PortLayout : public HostParameterOrder {
public:
    using HostParameterOrder::HostParameterOrder;

    // Counts every change of the order; it moves the plug-in's LV2 minor version on.
    static constexpr int kRevision = 1;
};
