#pragma once

#include <string>

#include "game/Data/Model.h"

namespace Tamarind::Data {

// The settings record over the "config" dataset: server addresses, time-outs
// and PvP delays. Every accessor reads the JSON on each call, so a record
// rebuilt from a newer dataset is in force at once.
class Config : public Model {
public:
    Config() = default;
    explicit Config(NodePtr node) : Model(std::move(node)) {}
    // Loads the dataset (cached copy, else built-in), like the collections.
    explicit Config(const std::string& datasetName) : Model(datasetName) { Init(); }

    // Base address of the content host and game server, ending with "/".
    std::string host() const { return Get<std::string>("host"); }
    std::string wsUrl() const { return Get<std::string>("wsUrl"); }
    // Seconds.
    int connectionTimeout() const { return Get<int>("connectionTimeout"); }
    int inactiveSocketTimeout() const { return Get<int>("inactiveSocketTimeout"); }
    int disconnectedSocketTimeout() const { return Get<int>("disconnectedSocketTimeout"); }
    int pvpPendingCountdown() const { return Get<int>("pvpPendingCountdown"); }
    int pvpAutoCellDelay() const { return Get<int>("pvpAutoCellDelay"); }

    const PropertyTable* Properties() const override;
};

}  // namespace Tamarind::Data
