#pragma once

#include <vector>

#include "framework/GenericPlugin.h"

// The order in which hosts are given the parameters, and which controls they should not offer for
// automation. Hosts cap the controls they automate (Ardour takes the first 512 it may automate), so
// the controls people automate come first and the XLFO step tables last, and the selectors nobody
// automates are marked not automatic, which keeps them out of that count. Every format lists its
// parameters in this order.
class HostParameterOrder {
public:
    // [any] From the plug-in's parameter list as constructed.
    explicit HostParameterOrder(GenericPlugin& plugin);

    // Every parameter's index, in the order hosts are given them.
    const std::vector<int>& parameters() const { return parameters_; }

    // Selectors nobody automates: what a slot or source listens to, how many members of a list are
    // active, controller numbers, the shape switches of the step tables.
    static bool notAutomatic(const AbstractPluginParameter& p);

private:
    std::vector<int> parameters_;
};
